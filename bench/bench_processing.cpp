// Speed of the processing chain on a 2-second 44.1 kHz token.
//
// PV_BENCH_TOKEN may name a 16-bit mono raw file (the comparison script
// passes the token it also gives the scipy reference); otherwise a
// synthetic speech-like token is made.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "audio/SpeechProcessor.h"
#include "platform/Random.h"

namespace {

constexpr double Rate = 44100;

std::vector<std::int16_t> token()
{
    std::vector<std::int16_t> s;
    if (const char* path = std::getenv("PV_BENCH_TOKEN")) {
        std::ifstream in(path, std::ios::binary);
        char b[2];
        while (in.read(b, 2))
            s.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(b[0]) | (static_cast<unsigned char>(b[1]) << 8)));
        if (!s.empty())
            return s;
    }
    pv::Random15 r(7);
    s.resize(static_cast<std::size_t>(2 * Rate));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = i / Rate;
        const double am = 0.6 + 0.4 * std::sin(2 * M_PI * 3.0 * t);
        s[i] = static_cast<std::int16_t>(am * (4000 * std::sin(2 * M_PI * 310 * t) + 3000 * std::sin(2 * M_PI * 1270 * t) +
                                               2000 * std::sin(2 * M_PI * 3150 * t)) +
                                         (r.next() - 16384) * 0.05);
    }
    return s;
}

CSpeechProcessor configured(int channels, int slope, int threads)
{
    CSpeechProcessor p;
    p.SetDefaults();
    p.ChannelCount = channels;
    p.AnalysisSlope = p.CarrierSlope = slope;
    p.ComputeBandEdges();
    p.Ears[0] = p.Ears[1] = p.WorkingSettings();
    p.SetThreadCount(threads);
    return p;
}

// Default vocoder: 8 channels, 24 dB/octave, sine carriers, one ear.
void BM_DefaultVocoder(benchmark::State& state)
{
    const auto in = token();
    CSpeechProcessor p = configured(8, 24, static_cast<int>(state.range(0)));
    std::vector<double> out;
    for (auto _ : state) {
        p.VocodeSamples(in, Rate, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_DefaultVocoder)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Worst setting: 22 channels, 240 dB/octave, both ears.
void BM_WorstBothEars(benchmark::State& state)
{
    const auto in = token();
    CSpeechProcessor p = configured(22, 240, static_cast<int>(state.range(0)));
    std::vector<double> left, right;
    for (auto _ : state) {
        p.LoadLeftEarSettings();
        p.VocodeSamples(in, Rate, left);
        p.LoadRightEarSettings();
        p.VocodeSamples(in, Rate, right);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
}
BENCHMARK(BM_WorstBothEars)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Band-pass noise carriers (one random draw per sample and channel).
void BM_NoiseCarrier(benchmark::State& state)
{
    const auto in = token();
    CSpeechProcessor p = configured(8, 24, 1);
    p.CarrierType = 0;
    pv::Random15 r(1);
    p.SetRandom(&r);
    std::vector<double> out;
    for (auto _ : state) {
        p.VocodeSamples(in, Rate, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_NoiseCarrier)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
