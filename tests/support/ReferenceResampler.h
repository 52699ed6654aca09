#pragma once
// What a listener should hear of a sound played on a card of another rate:
// the sound converted exactly by an independent resampler (scipy's
// resample_poly through Python), and the measure that compares it with what
// a device received.
#include <cstddef>
#include <string>
#include <vector>

namespace pvtest {

// `in` (interleaved, `channels` per frame) converted from `inRate` to
// `outRate`; false (and why in `error`) when the reference could not run.
bool referenceResample(const std::vector<float>& in, int channels, int inRate, int outRate, std::vector<float>& out,
                       std::string& error);

// The correlation coefficient of a[0..n) and b[0..n).
double correlation(const float* a, const float* b, std::size_t n);

// Where `expected` (mono) lies in one channel of `captured` (interleaved,
// `channels` per frame): the frame offset within `around` ± `reach` frames
// whose correlation with `expected` is highest, and that correlation.
struct Match {
    std::size_t frame = 0;
    double correlation = -1.0;
};
Match bestMatch(const std::vector<float>& captured, int channels, int channel, const std::vector<float>& expected,
                std::size_t around, std::size_t reach);

// How sounds played one after the other were heard on a card of
// `cardRate` Hz that received `captured` (interleaved stereo): each mono
// 16-bit wave file converted exactly to the card's rate, looked for on the
// left channel within one period of where it should begin (right after the
// one before).
struct Heard {
    std::vector<double> correlations;  // one per file, in order
    std::size_t expectedFrames = 0;    // all files at the card's rate
    std::size_t receivedFrames = 0;
    std::string error;                 // a file that could not be read or converted
};
Heard heardInOrder(const std::vector<float>& captured, int cardRate, const std::vector<std::string>& waveFiles);

}  // namespace pvtest
