// Multi-channel output: time from the play request of a 2-second token on
// 24 loudspeaker channels to its first sample at the device, with the
// stream kept open (as the engine does while it is enabled) against a
// stream opened for each token. Both include the preparation of the 24
// columns (level, gain, ramps). "At the device" is the moment the stream
// callback copies the first frame plus the output latency the library
// reports for that buffer.
//
// The device is an ALSA PCM that plays through the null device, paced in
// real time by the test suite's pacer, so buffers are taken as a sound card
// takes them.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/ASIOSignal.h"
#include "audio/AudioOutput.h"
#include "audio/MultiChannelOutput.h"
#include "audio/WaveFileIO.h"

namespace {

using Clock = std::chrono::steady_clock;
using pv::audio::MultiChannelOutput;
constexpr int Channels = 24;
constexpr int Rate = 44100;
constexpr const char* DeviceName = "pravolin_bench_speakers";

struct Device {
    std::string folder;
    Device() {
        std::string t = (std::filesystem::temp_directory_path() / "pvbench-XXXXXX").string();
        folder = mkdtemp(t.data());
        const long bytes = static_cast<long>(Rate) * Channels * 4;
        std::ofstream(folder + "/asound.conf")
            << "</usr/share/alsa/alsa.conf>\n!@hooks []\n"  // never ~/.asoundrc
            << "pcm." << DeviceName << " { type file slave.pcm \"null\" file \"|exec " << PV_ALSA_PACER
            << " /dev/null " << bytes << "\" format \"raw\" }\n"
            << "pcm.!default { type hw card 97 device 0 }\nctl.!default { type hw card 97 }\n";
        setenv("ALSA_CONFIG_PATH", (folder + "/asound.conf").c_str(), 1);
        pv::audio::AudioOutput::instance().restart();
    }
    ~Device() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// A speech-like 2-second token.
std::vector<std::int16_t> token() {
    std::vector<std::int16_t> x(2 * Rate);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        x[i] = static_cast<std::int16_t>(6000.0 * std::sin(2 * M_PI * 220 * t) * (0.6 + 0.4 * std::sin(2 * M_PI * 3 * t)));
    }
    return x;
}

// What the engine computes before it starts a token: one calibrated,
// ramped column per channel, interleaved.
std::vector<float> prepare(const std::vector<std::int16_t>& x) {
    const double g = pv::asio::gainTo(55.0, pv::wave::level(x));
    std::vector<double> y(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) y[i] = g * x[i] / 32767.0;
    pv::asio::applyRamps(y.data(), y.size(), pv::asio::rampWidth(Rate));
    std::vector<float> out(y.size() * Channels);
    for (std::size_t i = 0; i < y.size(); ++i)
        for (int c = 0; c < Channels; ++c) out[i * Channels + static_cast<std::size_t>(c)] = static_cast<float>(y[i] * (0.5 + c / 48.0));
    return out;
}

std::vector<int> routes() {
    std::vector<int> r(Channels);
    for (int c = 0; c < Channels; ++c) r[static_cast<std::size_t>(c)] = c;
    return r;
}

int findDevice(MultiChannelOutput& out) {
    out.initialize(true);
    return out.findDevice(DeviceName, -1);
}

// Waits for the first frame and gives request-to-device seconds; adds the
// output latency the library reported for that buffer to `latencySum`.
double firstSampleSeconds(MultiChannelOutput& out, Clock::time_point request, double& latencySum) {
    Clock::time_point at;
    double latency = 0;
    while (!out.firstFrame(at, latency)) std::this_thread::sleep_for(std::chrono::microseconds(50));
    latencySum += latency;
    return std::chrono::duration<double>(at - request).count() + latency;
}

void BM_Preparation(benchmark::State& state) {
    const std::vector<std::int16_t> x = token();
    for (auto _ : state) benchmark::DoNotOptimize(prepare(x));
}

void BM_FirstSample_StreamKeptOpen(benchmark::State& state) {
    Device device;
    MultiChannelOutput out;
    const int index = findDevice(out);
    std::string why;
    if (index < 0 || !out.open(index, Rate, Channels, why)) {
        state.SkipWithError("no test device");
        return;
    }
    const std::vector<std::int16_t> x = token();
    double latency = 0, device_latency = 0;
    for (auto _ : state) {
        const Clock::time_point request = Clock::now();
        out.play(prepare(x), Channels, routes(), false);
        const double s = firstSampleSeconds(out, request, device_latency);
        state.SetIterationTime(s);
        out.stop();
        latency += s;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ms_to_device"] = benchmark::Counter(latency * 1000.0 / n);
    state.counters["ms_output_latency"] = benchmark::Counter(device_latency * 1000.0 / n);
}

void BM_FirstSample_StreamOpenedPerToken(benchmark::State& state) {
    Device device;
    MultiChannelOutput out;
    const int index = findDevice(out);
    if (index < 0) {
        state.SkipWithError("no test device");
        return;
    }
    const std::vector<std::int16_t> x = token();
    double latency = 0, device_latency = 0;
    for (auto _ : state) {
        const Clock::time_point request = Clock::now();
        std::vector<float> samples = prepare(x);
        std::string why;
        if (!out.open(index, Rate, Channels, why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        out.play(std::move(samples), Channels, routes(), false);
        const double s = firstSampleSeconds(out, request, device_latency);
        state.SetIterationTime(s);
        out.close();
        latency += s;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ms_to_device"] = benchmark::Counter(latency * 1000.0 / n);
    state.counters["ms_output_latency"] = benchmark::Counter(device_latency * 1000.0 / n);
}

}  // namespace

BENCHMARK(BM_Preparation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstSample_StreamKeptOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_FirstSample_StreamOpenedPerToken)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

BENCHMARK_MAIN();
