#pragma once
// A short token for the targets that vocode with the band tables they read:
// a tenth of a second of two tones at 16 kHz.
#include <cmath>
#include <cstdint>
#include <vector>

namespace pvfuzz {

inline constexpr double TokenRate = 16000.0;

inline const std::vector<std::int16_t>& shortToken() {
    static const std::vector<std::int16_t> token = [] {
        std::vector<std::int16_t> t(1600);
        for (std::size_t i = 0; i < t.size(); ++i) {
            const double x = static_cast<double>(i) / TokenRate;
            t[i] = static_cast<std::int16_t>(8000.0 * std::sin(2 * M_PI * 440.0 * x) +
                                             4000.0 * std::sin(2 * M_PI * 2500.0 * x));
        }
        return t;
    }();
    return token;
}

}  // namespace pvfuzz
