#pragma once
// A test sound device: points ALSA's default PCM at a raw file (through the
// null device, so nothing is heard), optionally through a pacer that
// consumes the stream in real time, through a converter that takes 16-bit
// integer samples only (a device without float), or at a device that does
// not exist. The real-time card is a stereo card of one rate, behind ALSA's
// `plug` as a real card is, whose hardware pointer follows the clock: it
// plays each sound at its own pace and appends every frame it plays to the
// file, so the file holds every sound played, one after the other, exactly
// as a listener hears them.
// The wave output is restarted so that it reads this configuration.
//
// The wave output opens one stream per sound. The plain file device starts
// its file afresh for each, so it holds the last sound; the device that
// keeps each sound does not truncate, and every stream lands in a file of
// its own (out.raw, out.raw.0001, ...).
#include <cstdint>
#include <string>
#include <vector>

#include "support/AlsaConfig.h"

namespace pvtest {

class PlaybackDevice {
public:
    enum class Kind { File, Paced, Integer16, Missing };
    // The real-time card, running at `rate` Hz.
    // `failing`: a card that fails every frame it is given (its file is
    // /dev/full).
    struct Card {
        int rate = 44100;
        bool failing = false;
    };
    enum class Keep { LastSound, EachSound };
    // `pacedBytesPerSecond` is the byte rate of the stream the pacer consumes
    // (our output is stereo 32-bit float: rate * 8). `keep` applies to the
    // file device.
    explicit PlaybackDevice(Kind kind, long pacedBytesPerSecond = 0, Keep keep = Keep::LastSound);
    explicit PlaybackDevice(Card card);
    ~PlaybackDevice();
    PlaybackDevice(const PlaybackDevice&) = delete;
    PlaybackDevice& operator=(const PlaybackDevice&) = delete;

    const std::string& outputFile() const { return output_; }
    // The bytes of the last sound as the device received them (Integer16:
    // interleaved stereo 16-bit samples).
    std::string bytes() const;
    // The interleaved stereo floats of the last sound written to the device.
    std::vector<float> samples() const;
    // The real-time card's rate (0 for the other kinds).
    int cardRate() const { return cardRate_; }
    // The last sound's samples from the first frame that is not silence.
    std::vector<float> signal() const;
    // Every sound the device keeps, in the order played, as interleaved
    // stereo floats (the plain file device keeps only the last one).
    std::vector<std::vector<float>> sounds() const;
    // For each kept sound, the largest absolute sample of its left channel.
    std::vector<float> soundPeaks() const;

private:
    AlsaConfig alsa_;
    std::string output_;
    int cardRate_ = 0;
};

}  // namespace pvtest
