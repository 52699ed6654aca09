#pragma once
// A multi-channel test device for the loudspeaker engine, under the PCM name
// "pravolin_speakers", in one of three kinds:
// - Card: a sound card of 24 channels that plays in real time at 44100 Hz,
//   32-bit float only (the "ringcap" ALSA plug-in built with the tests). It
//   is the card itself, as a many-channel interface is opened (hw:N): the
//   library reports its real channel count and it takes no other rate.
// - BehindPlug: the same card behind ALSA's plug, as a clinic's "default"
//   device usually is. The library then reports any channel count up to its
//   limit; plug routes a stream wider than the card through 16-bit integers
//   and drops the channels beyond the card's.
// - Untold: ALSA's plug in front of a paced file of `channels` channels, a
//   PCM that takes any channel count, so none can be told from it.
// The device appends every frame it is given to a file of interleaved
// floats: the file holds what the loudspeakers would play, frame for frame,
// silence between sounds included (the engine keeps its stream running).
// The machine settings name it as the engine's device, and the wave output is
// restarted so the library reads this configuration.
#include <string>
#include <vector>

#include "support/AlsaConfig.h"

namespace pvtest {

class SpeakerDevice {
public:
    static constexpr const char* Name = "pravolin_speakers";
    static constexpr int Rate = 44100;
    static constexpr int Channels = 24;

    enum class Kind { Card, BehindPlug, Untold };

    // `channels` sets the file's frame width of an Untold device only.
    explicit SpeakerDevice(Kind kind = Kind::Card, int channels = Channels);
    ~SpeakerDevice();
    SpeakerDevice(const SpeakerDevice&) = delete;
    SpeakerDevice& operator=(const SpeakerDevice&) = delete;

    int channels() const { return channels_; }
    const std::string& outputFile() const { return output_; }
    // Every frame the card received (read once the stream is closed).
    std::vector<float> frames() const;
    // One channel of it.
    std::vector<float> channel(int c) const;
    // One channel from the first frame in which any channel is not silent,
    // `length` values long (shorter when the file ends).
    std::vector<float> channelFromSignal(int c, std::size_t length) const;
    // Index of the first frame in which any channel is not silent (the
    // frame count when all are).
    std::size_t firstSoundingFrame() const;

private:
    AlsaConfig alsa_;
    std::string output_;
    int channels_ = Channels;
};

}  // namespace pvtest
