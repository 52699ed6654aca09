#pragma once
// The multi-channel output: one PortAudio output stream on a chosen device,
// opened once and kept running (it plays silence between sounds), so a
// sound starts at the next buffer. A sound is a block of interleaved float
// columns, each column routed to one channel of the device by our own buffer
// layout; the stream has the channels its caller asks for, never more than
// the device offers (nor MaxStreamChannels).
//
// The stream callback only copies: it takes the sound through an atomic
// pointer, never allocates, locks or computes. The controlling thread frees a
// sound only once the callback has let go of it.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pv::audio {

class MultiChannelOutput {
public:
    static constexpr int MaxStreamChannels = 32;
    static constexpr int FramesPerBuffer = 64;

    struct Device {
        int index = -1;
        std::string name;
        std::string hostApi;
        int maxOutputChannels = 0;
        double lowLatency = 0.0;  // seconds
    };

    MultiChannelOutput();
    ~MultiChannelOutput();
    MultiChannelOutput(const MultiChannelOutput&) = delete;
    MultiChannelOutput& operator=(const MultiChannelOutput&) = delete;

    // Starts the library (once); `restart` closes the stream and starts it
    // again, so the device list is read afresh. False when it cannot start.
    bool initialize(bool restart = false);
    bool initialized() const { return initialized_; }
    static int versionNumber();
    static std::string versionText();

    // The library's device count (negative: its error code).
    int deviceCount() const;
    bool device(int index, Device& out) const;
    int defaultOutputDevice() const;
    // The device of this name: the one at `hint` when it has the name, else
    // the first of that name; -1 when none has it.
    int findDevice(const std::string& name, int hint) const;

    // The channels the sound card behind `device` really has, -1 when that
    // cannot be told. Through ALSA's plug (a "default" device, say) the
    // library reports any count up to its limit, and plug routes a wider
    // stream through 16-bit integers, dropping the channels the card has
    // not; the card's count is then read with plug's channel conversion off.
    int deviceChannels(int index) const;

    // Opens (or keeps) the stream on `device` at `sampleRate` with
    // `channels` channels (1 .. usableChannels of the device). A stream
    // already open there at that rate and width and still running is kept.
    // False with the reason in `error`.
    bool open(int device, int sampleRate, int channels, std::string& error);
    void close();
    bool isOpen() const { return stream_ != nullptr; }
    int streamDevice() const { return device_; }
    int streamRate() const { return rate_; }
    int streamChannels() const { return channels_; }
    // Channels a device reporting `maxOutputChannels` offers a stream.
    static int usableChannels(int maxOutputChannels);

    // Plays `frames` frames of `columns` interleaved columns; column j goes
    // to device channel `routes[j]` (each below streamChannels()). Replaces
    // whatever plays. `looped` repeats until stop(). False when no stream is
    // open or a route is outside it.
    bool play(std::vector<float> samples, int columns, std::vector<int> routes, bool looped);
    // Whether the sound last started has been handed to the device whole.
    bool finished() const;
    // Silences the output at the next buffer and releases the sound.
    void stop();
    // When the callback first copied the sound's first frame, and the
    // stream's output latency then (seconds from the buffer to the device).
    bool firstFrame(std::chrono::steady_clock::time_point& at, double& latency) const;

    // Called on the library's thread.
    struct Sound;
    struct Shared;

private:
    void releaseSound();

    bool initialized_ = false;
    void* stream_ = nullptr;
    int device_ = -1;
    int rate_ = 0;
    int channels_ = 0;
    std::unique_ptr<Shared> shared_;
    std::unique_ptr<Sound> sound_;  // the sound handed to the callback
};

}  // namespace pv::audio
