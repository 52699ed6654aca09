#pragma once
// A test sound device that keeps every sound: ALSA's default PCM becomes a
// file device on the null device that does not truncate, so each stream the
// wave output opens (one per sound played) lands in a file of its own
// (out.raw, out.raw.0001, ...). Tokens written with a constant marker sample
// are then told apart by their level.
#include <string>
#include <vector>

namespace pvtest {

class CaptureDevice {
public:
    CaptureDevice();
    ~CaptureDevice();
    CaptureDevice(const CaptureDevice&) = delete;
    CaptureDevice& operator=(const CaptureDevice&) = delete;

    // The sounds played so far, in order: for each, the largest absolute
    // sample of its left channel.
    std::vector<float> soundPeaks() const;
    // The marker number of each sound so far (peak * 32768 / 1000, rounded).
    std::vector<int> markers() const;

private:
    std::string folder_;
    std::string output_;
    std::string previousConfig_;
    bool hadConfig_ = false;
};

// Writes a mono 16-bit wave file of `frames` samples all equal to `value`.
void writeMarkerWave(const std::string& path, int value, int frames = 2205, int rate = 44100);

}  // namespace pvtest
