// Runs every kind of filter section through the four-lane cascades of the
// vocoder, built with the undefined-behaviour sanitizer (see
// tests/CMakeLists.txt): any pointer arithmetic outside the buffers, any
// signed overflow, ends the program with an error.
#include <cstdio>
#include <vector>

#include "audio/Butterworth.h"

int main()
{
    using namespace pv::dsp;
    const double fs = 16000;
    // Band-pass orders 1 to 5 (fourth- and second-order sections), low- and
    // high-pass orders 1 to 5 (second- and first-order sections).
    for (int order = 1; order <= 5; ++order) {
        const FilterCascade designs[3] = {butterworthBandPass(300, 3000, order, fs),
                                          butterworthLowPass(1000, order, fs),
                                          butterworthHighPass(1000, order, fs)};
        for (const FilterCascade& c : designs) {
            const FilterCascade four[4] = {c, c, c, c};
            CascadeLanes lanes(four, 4);
            alignas(32) double block[4 * CascadeLanes::MaxFrames];
            for (int round = 0; round < 3; ++round) {
                for (std::size_t i = 0; i < 4 * CascadeLanes::MaxFrames; ++i)
                    block[i] = (i * 7919 % 2000) - 1000.0;
                lanes.run(block, round == 1 ? 5 : CascadeLanes::MaxFrames);
            }
            std::vector<double> x(1000, 1.0);
            runCascade(x.data(), x.size(), c);
        }
    }
    std::puts("filters ran clean");
    return 0;
}
