#pragma once
// A multi-channel test device for the loudspeaker engine: a sound card of 24
// channels that plays in real time at 44100 Hz, 32-bit float (the "ringcap"
// ALSA plug-in built with the tests), under the PCM name "pravolin_speakers".
// It is the card itself, as a many-channel interface is opened (hw:N): the
// library reports its real channel count and it takes no other rate, so
// nothing converts what the engine sends. (ALSA's plug in front would offer
// any channel count and fold the extra ones onto the card's through 16-bit
// integers.) The card appends every frame it is given to a file of
// interleaved floats: the file holds what the loudspeakers would play, frame
// for frame, silence between sounds included (the engine keeps its stream
// running). The machine settings name it as the engine's device, and the
// wave output is restarted so the library reads this configuration.
#include <string>
#include <vector>

#include "support/AlsaConfig.h"

namespace pvtest {

class SpeakerDevice {
public:
    static constexpr const char* Name = "pravolin_speakers";
    static constexpr int Rate = 44100;
    static constexpr int Channels = 24;

    SpeakerDevice();
    ~SpeakerDevice();
    SpeakerDevice(const SpeakerDevice&) = delete;
    SpeakerDevice& operator=(const SpeakerDevice&) = delete;

    int channels() const { return Channels; }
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
};

}  // namespace pvtest
