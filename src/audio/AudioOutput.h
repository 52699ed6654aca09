#pragma once
// Our wave output: one output stream at a time on the default ALSA device,
// playing a sound held in memory. Every sound leaves as stereo; a mono sound
// goes to both channels. Each channel is scaled by the wave-output gain of
// that channel:
//     out = float(double(x) * volume / 65535.0)
// where x is the sample as a float in -1..1 (a 16-bit sample s gives s/32768
// exactly). The gain is read for every period written, so a volume change is
// heard within the device's buffer.
//
// A sound's own samples are the first the device receives: the stream is
// opened for the sound and filled with it before it starts, so its first
// sample is heard as soon as the device starts, not after a buffer of
// silence. A writer thread keeps the buffer filled until the sound ends,
// then waits until the device has played the last frame (still ending at
// once on a stop) before the stream is closed.
//
// The stream runs at the sound's own rate when the device takes it;
// otherwise at the rate the device runs at (ALSA's own rate converter is
// not used), and the sound is converted to it by our Resampler. A sound at
// the device's rate reaches it sample for sample. The device's periods are
// whole frames at the rate it runs at.
//
// A device that fails while a sound plays ends that sound, and the output
// says so once (NoDeviceMessage does for a device that cannot be opened).
//
// When no device can be opened the output says so once, in one message, and
// every later call simply reports that nothing plays.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pv::audio {

class AudioOutput {
public:
    // The one wave output of the program.
    static AudioOutput& instance();

    // What became of a sound started by play().
    enum class State {
        Playing,   // still sounding
        Finished,  // played to its end
        Ended,     // stopped, replaced by another sound, or never started
    };

    // Plays `samples` (interleaved, 1 or 2 channels, values in -1..1) at
    // `sampleRate`. Replaces whatever was playing. Returns the id of the
    // sound, or 0 when nothing could be played (no device, bad arguments).
    std::uint64_t play(std::vector<float> samples, int channels, int sampleRate, bool looped);
    // Stops whatever plays.
    void stop();
    // Stops the sound `id` when it is the one playing.
    void stop(std::uint64_t id);
    State state(std::uint64_t id);
    bool isPlaying(std::uint64_t id) { return state(id) == State::Playing; }

    // Wave-output volume per channel (0 left, 1 right), 0..65535.
    void setChannelVolume(int channel, int volume);
    int channelVolume(int channel) const;
    static double gainOf(int volume) { return static_cast<double>(volume) / 65535.0; }

    // Whether a device could be opened so far (false before the first sound
    // and after a failure).
    bool deviceOpened() const { return deviceOpened_; }
    // Whether the "no sound device" message has been given.
    bool noDeviceReported() const { return noDeviceReported_; }
    // The rate the device ran at for the last sound opened (0 before any).
    int deviceRate() const { return deviceRate_; }

    // Closes the stream and forgets the ALSA configuration, so the next sound starts afresh and reads the
    // configuration named by ALSA_CONFIG_PATH again. Also forgets that the
    // missing device was reported. Used when the device setting changes.
    void restart();

    // The message given once when no output device can be opened.
    static const char* NoDeviceMessage;
    // The message given when the device fails while a sound plays.
    static const char* DeviceFailedMessage;

    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Shared with the writer thread.
    struct Shared;
    // One sound on its stream, with its writer thread.
    struct Playback;

private:
    AudioOutput();
    ~AudioOutput();
    void closeStream();
    void reportNoDevice(const std::string& detail);
    // The failure of the sound that played last, once; empty when none.
    std::string takeFailure();

    std::mutex mutex_;
    bool deviceOpened_ = false;
    bool noDeviceReported_ = false;
    std::atomic<int> deviceRate_{0};
    std::unique_ptr<Playback> playback_;
    std::uint64_t nextId_ = 1;
    std::uint64_t currentId_ = 0;
    Shared* shared_;
};

}  // namespace pv::audio
