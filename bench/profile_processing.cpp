// One run of a processing setting, for instruction counts under
// valgrind --tool=callgrind:
//
//   valgrind --tool=callgrind --toggle-collect='measured*'
//            bench/profile_processing default|worst|noise [threads [repeats]]
//
// The first call fills the caches (sine carriers, filter designs) and is
// not counted; the second, made through measured(), is the steady state of
// a run that presents one token after another.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/SpeechProcessor.h"
#include "platform/Random.h"

namespace {

constexpr double Rate = 44100;

std::vector<std::int16_t> token()
{
    pv::Random15 r(7);
    std::vector<std::int16_t> s(static_cast<std::size_t>(2 * Rate));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = i / Rate;
        const double am = 0.6 + 0.4 * std::sin(2 * M_PI * 3.0 * t);
        s[i] = static_cast<std::int16_t>(am * (4000 * std::sin(2 * M_PI * 310 * t) + 3000 * std::sin(2 * M_PI * 1270 * t) +
                                               2000 * std::sin(2 * M_PI * 3150 * t)) +
                                         (r.next() - 16384) * 0.05);
    }
    return s;
}

struct Setting {
    int channels;
    int slope;
    int carrier;
    int ears;
};

void runSetting(CSpeechProcessor& p, const Setting& s, const std::vector<std::int16_t>& in,
                std::vector<double>& left, std::vector<double>& right)
{
    p.LoadLeftEarSettings();
    p.VocodeSamples(in, Rate, left);
    if (s.ears == 2) {
        p.LoadRightEarSettings();
        p.VocodeSamples(in, Rate, right);
    }
}

}  // namespace

// Not static and not inlined, so callgrind can toggle on it by name.
__attribute__((noinline)) void measured(CSpeechProcessor& p, const Setting& s, const std::vector<std::int16_t>& in,
                                        std::vector<double>& left, std::vector<double>& right)
{
    runSetting(p, s, in, left, right);
}

int main(int argc, char** argv)
{
    const char* name = argc > 1 ? argv[1] : "default";
    Setting s{8, 24, 1, 1};
    if (std::strcmp(name, "worst") == 0)
        s = {22, 240, 1, 2};
    else if (std::strcmp(name, "noise") == 0)
        s = {8, 24, 0, 1};
    else if (std::strcmp(name, "default") != 0) {
        std::fprintf(stderr, "usage: %s default|worst|noise [threads]\n", argv[0]);
        return 2;
    }
    const int threads = argc > 2 ? std::atoi(argv[2]) : 1;
    CSpeechProcessor p;
    p.SetDefaults();
    p.ChannelCount = s.channels;
    p.AnalysisSlope = p.CarrierSlope = s.slope;
    p.CarrierType = s.carrier;
    p.ComputeBandEdges();
    p.Ears[0] = p.Ears[1] = p.WorkingSettings();
    p.SetThreadCount(threads);
    pv::Random15 r(1);
    p.SetRandom(&r);
    const auto in = token();
    std::vector<double> left, right;
    runSetting(p, s, in, left, right);
    // Wall-clock as a second check: the best of `repeats` measured runs.
    const int repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
    double best = 1e300;
    for (int r = 0; r < repeats; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        measured(p, s, in, left, right);
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    double sum = 0;
    for (double v : left)
        sum += v * v;
    std::printf("%s: %.2f ms, rms %.17g\n", name, best, std::sqrt(sum / static_cast<double>(left.size())));
    return 0;
}
