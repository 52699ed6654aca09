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

}  // namespace pvtest
