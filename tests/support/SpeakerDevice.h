#pragma once
// A multi-channel test device for the loudspeaker engine: an ALSA PCM named
// "pravolin_speakers" that plays through the null device into a raw file of
// interleaved 32-bit floats, paced in real time (the engine keeps its stream
// running, so an unpaced device would fill the disk with silence). The
// machine settings name it as the engine's device, and the wave output is
// restarted so the library reads this configuration.
//
// The engine uses MultiChannelOutput::MaxStreamChannels of the device's
// channels, so the file holds that many per frame.
#include <string>
#include <vector>

#include "support/AlsaConfig.h"

namespace pvtest {

class SpeakerDevice {
public:
    static constexpr const char* Name = "pravolin_speakers";
    static constexpr int Rate = 44100;

    SpeakerDevice();
    ~SpeakerDevice();
    SpeakerDevice(const SpeakerDevice&) = delete;
    SpeakerDevice& operator=(const SpeakerDevice&) = delete;

    int channels() const { return channels_; }
    const std::string& outputFile() const { return output_; }
    // Every frame the device received (read once the stream is closed).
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
    int channels_;
};

}  // namespace pvtest
