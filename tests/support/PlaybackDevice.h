#pragma once
// A test sound device: points ALSA's default PCM at a raw file (through the
// null device, so nothing is heard), optionally through a pacer that
// consumes the stream in real time, or at a device that does not exist.
// The wave output is restarted so that it reads this configuration.
#include <cstdint>
#include <string>
#include <vector>

namespace pvtest {

class PlaybackDevice {
public:
    enum class Kind { File, Paced, Missing };
    // `pacedBytesPerSecond` is the byte rate of the stream the pacer consumes
    // (our output is stereo 32-bit float: rate * 8).
    explicit PlaybackDevice(Kind kind, long pacedBytesPerSecond = 0);
    ~PlaybackDevice();
    PlaybackDevice(const PlaybackDevice&) = delete;
    PlaybackDevice& operator=(const PlaybackDevice&) = delete;

    const std::string& outputFile() const { return output_; }
    // The interleaved stereo floats written to the device so far.
    std::vector<float> samples() const;
    // The written samples from the first frame that is not silence.
    std::vector<float> signal() const;

private:
    std::string folder_;
    std::string output_;
    std::string previousConfig_;
    bool hadConfig_ = false;
};

}  // namespace pvtest
