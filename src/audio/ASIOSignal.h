#pragma once
// Level arithmetic shared by every loudspeaker playback: the reference gain,
// the roving factor and the 20 ms raised-cosine ramps.
#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/Random.h"

namespace pv::asio {

inline constexpr double Pi = 3.14159265358979323846;
inline constexpr int Rate = 44100;

// Gain that brings a block of level `level` dB (re one 16-bit step) to
// `targetDb`; 0 for silence, which no gain can bring anywhere.
inline double gainTo(double targetDb, double level) {
    if (!std::isfinite(level)) return 0.0;
    return std::pow(10.0, (targetDb - level) / 20.0);
}

// One draw of the level roving: 10^((rand()/16384 - 1) * range / 20), a
// factor between -range and +range dB.
inline double rovingFactor(double rangeDb) {
    const double r = pv::pvRand() / 16384.0 - 1.0;
    return std::pow(10.0, r * rangeDb / 20.0);
}

// Raised-cosine onset and offset over `width` samples each (limited to the
// block's length): the first value and the last become 0.
template <typename T>
void applyRamps(T* y, std::size_t n, std::size_t width) {
    if (width == 0) return;
    for (std::size_t i = 0; i < width && i < n; ++i)
        y[i] = static_cast<T>(y[i] * (1.0 - std::cos(Pi * static_cast<double>(i) / static_cast<double>(width))) / 2.0);
    for (std::size_t m = 0; m < width; ++m) {
        if (n + m < width) continue;  // before the start of a short block
        const std::size_t i = n - width + m;
        y[i] = static_cast<T>(y[i] * (1.0 - std::cos(Pi * static_cast<double>(width - 1 - m) / static_cast<double>(width))) /
                              2.0);
    }
}

inline std::size_t rampWidth(int sampleRate) { return static_cast<std::size_t>(std::trunc(sampleRate * 0.02)); }

}  // namespace pv::asio
