// The channel vocoder, the filtering-and-smearing path and the custom
// parameter vocoder.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "audio/Butterworth.h"
#include "audio/Parallel.h"
#include "audio/Smearing.h"
#include "audio/SpeechProcessor.h"
#include "audio/SpeechProcessorCache.h"
#include "audio/WaveFileIO.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "platform/Random.h"

using pv::dsp::butterworthBandPass;
using pv::dsp::butterworthHighPass;
using pv::dsp::butterworthLowPass;
using pv::dsp::runCascade;

namespace {

// 1/32767: the uniform noise of narrow-band carriers and white noise.
constexpr double InvRandMax = 0.00003051850947599719;

void scale(std::vector<double>& v, double g)
{
    for (double& x : v)
        x *= g;
}

// x negated when flip is 1 (the random sign of a noise carrier): the sign
// bit is flipped without a branch, which random signs would defeat.
inline double flipSign(double x, std::uint8_t flip)
{
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits ^= static_cast<std::uint64_t>(flip & 1u) << 63;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// Spread sines over a block of len samples: every carrier j is driven by
// the sum of all envelopes weighted by their gains,
// o += s_j * (sum over c of g[j][c] * w_c), the sum taken in channel order.
// Sixteen samples at a time in four accumulators of four lanes (two SSE2
// registers each, or one AVX register where the processor has it; the same
// IEEE operations either way, no fused multiply-add).
// Four doubles anywhere in a buffer of doubles (any 8-byte alignment).
typedef double Lanes4 __attribute__((vector_size(32), aligned(8), may_alias));
#define PV_LANES4(p) (*reinterpret_cast<const Lanes4*>(p))
// Two doubles: one SSE2 register on every x86-64.
typedef double Lanes2 __attribute__((vector_size(16), aligned(8), may_alias));

struct SpreadMix {
    const double* const* envelopes;  // per channel, at the block's start
    std::size_t channels;
    const double* const* carriers;   // per carrier, at the block's start
    std::size_t carrierCount;
    const double* gains;             // [carrier * channels + channel]
};

inline __attribute__((always_inline)) void mixSpreadImpl(const SpreadMix& m, double* o, std::size_t len)
{
    std::size_t k = 0;
    for (; k + 16 <= len; k += 16) {
        for (std::size_t j = 0; j < m.carrierCount; ++j) {
            const double* g = m.gains + j * m.channels;
            Lanes4 e0 = {}, e1 = {}, e2 = {}, e3 = {};
            for (std::size_t c = 0; c < m.channels; ++c) {
                const double* w = m.envelopes[c] + k;
                e0 += g[c] * PV_LANES4(w);
                e1 += g[c] * PV_LANES4(w + 4);
                e2 += g[c] * PV_LANES4(w + 8);
                e3 += g[c] * PV_LANES4(w + 12);
            }
            const double* sj = m.carriers[j] + k;
            Lanes4* ok = reinterpret_cast<Lanes4*>(o + k);
            ok[0] = ok[0] + PV_LANES4(sj) * e0;
            ok[1] = ok[1] + PV_LANES4(sj + 4) * e1;
            ok[2] = ok[2] + PV_LANES4(sj + 8) * e2;
            ok[3] = ok[3] + PV_LANES4(sj + 12) * e3;
        }
    }
    for (; k < len; ++k) {
        for (std::size_t j = 0; j < m.carrierCount; ++j) {
            const double* g = m.gains + j * m.channels;
            double e = 0;
            for (std::size_t c = 0; c < m.channels; ++c)
                e += g[c] * m.envelopes[c][k];
            o[k] += m.carriers[j][k] * e;
        }
    }
}

void mixSpreadDefault(const SpreadMix& m, double* o, std::size_t len) { mixSpreadImpl(m, o, len); }

__attribute__((target("avx"))) void mixSpreadAvx(const SpreadMix& m, double* o, std::size_t len)
{
    mixSpreadImpl(m, o, len);
}

const bool HasAvx = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}();

void mixSpread(const SpreadMix& m, double* o, std::size_t len)
{
    if (HasAvx)
        mixSpreadAvx(m, o, len);
    else
        mixSpreadDefault(m, o, len);
}

// Samples are split into blocks for the summing stage.
constexpr std::size_t SumBlock = 1024;

}  // namespace

// ---- Filter routines over WorkSamples ----

void CSpeechProcessor::RunFilterSections(int n, const double* b, const double* a, int order)
{
    pv::dsp::runSection(WorkSamples, n, b, a, order);
}

void CSpeechProcessor::ButterworthLowPass(int n, double fc, int order, double fs)
{
    if (n > 0 && static_cast<std::size_t>(n) <= WorkSamples.size())
        runCascade(WorkSamples.data(), static_cast<std::size_t>(n), butterworthLowPass(fc, order, fs));
}

void CSpeechProcessor::ButterworthHighPass(int n, double fc, int order, double fs)
{
    if (n > 0 && static_cast<std::size_t>(n) <= WorkSamples.size())
        runCascade(WorkSamples.data(), static_cast<std::size_t>(n), butterworthHighPass(fc, order, fs));
}

void CSpeechProcessor::ButterworthBandPass(int n, double lo, double hi, int order, double fs)
{
    if (n > 0 && static_cast<std::size_t>(n) <= WorkSamples.size())
        runCascade(WorkSamples.data(), static_cast<std::size_t>(n), butterworthBandPass(lo, hi, order, fs));
}

void CSpeechProcessor::SmearSpectrum(int n, double fs)
{
    if (n <= 0)
        return;
    const std::size_t count = std::min(static_cast<std::size_t>(n), PcmSamples.size());
    WorkSamples.assign(static_cast<std::size_t>(n), 0.0);
    pv::dsp::smearSpectrum(PcmSamples.data(), count, fs, SmearingMm, WorkSamples.data());
}

// ---- The filtered input (smearing, then the "Step X" filter) ----

void CSpeechProcessor::buildFiltered(const std::vector<std::int16_t>& pcm, double fs, std::vector<double>& f)
{
    const std::size_t n = pcm.size();
    f.assign(n, 0.0);
    if (SmearingMm > 0)
        pv::dsp::smearSpectrum(pcm.data(), n, fs, SmearingMm, f.data());
    else
        for (std::size_t i = 0; i < n; ++i)
            f[i] = pcm[i];
    const double ny = fs / 2;
    const double lo = PreFilterLowHz, hi = PreFilterHighHz;
    const int order = pv::dsp::orderFromSlope(PreFilterSlope);
    if (lo <= 0 && hi <= 0)
        return;
    if (lo > 0) {
        // An upper edge of 0 means "none": a high-pass, not a band-pass
        // with a negative width.
        if (hi > 0 && hi < ny)
            runCascade(f.data(), n, butterworthBandPass(lo, hi, order, fs));
        else
            runCascade(f.data(), n, butterworthHighPass(lo, order, fs));
    } else if (hi < ny) {
        runCascade(f.data(), n, butterworthLowPass(hi, order, fs));
    }
}

// ---- Channel loop ----
//
// Stage 1 (serial): which channels run, and the random draws of the noise
// carriers in channel order, exactly as a channel-by-channel loop draws them.
// Stage 2 (parallel over groups of four channels, the groups fixed by
// channel order): analysis band-pass, rectification, envelope, and the
// channel's own carrier work.
// Stage 3 (parallel over blocks of samples): each output sample is the sum of
// the channels' contributions in a fixed order (for spread sines: per
// carrier, the envelopes weighted in channel order), so the result is the
// same whatever the number of threads.

bool CSpeechProcessor::runChannelLoop(const std::vector<std::int16_t>& pcm, double fs, std::vector<double>& out)
{
    carriers_->trim();
    const std::size_t n = pcm.size();
    const int channels = std::max(0, std::min<int>(ChannelCount, MaxBands));
    const double ny = fs / 2;
    const double mu = fs * 0.0005;
    const bool threeTones = CarrierType == 1 && Comodulation && !SplittingMode;
    const bool spread = CarrierType == 1 && !threeTones;
    const bool narrow = CarrierType == 2;
    const bool bandNoise = CarrierType != 1 && CarrierType != 2;

    std::vector<int> active;
    for (int i = 0; i < channels; ++i)
        if (AnalysisLowerEdges[i] < ny - mu && CarrierLowerEdges[i] < ny - mu)
            active.push_back(i);

    // Random draws, channel by channel.
    pv::Random15& rng = random();
    std::vector<std::vector<double>> noise(active.size());
    std::vector<std::vector<std::uint8_t>> signs(active.size());
    for (std::size_t c = 0; c < active.size(); ++c) {
        if (bandNoise) {
            signs[c].resize(n);
            for (std::size_t k = 0; k < n; ++k)
                signs[c][k] = rng.next() >= 16383 ? 1 : 0;
        } else if (narrow) {
            noise[c].resize(n);
            for (std::size_t k = 0; k < n; ++k)
                noise[c][k] = (rng.next() * InvRandMax - 0.5) * 10.0;
        }
    }

    // Carriers: the spread-sine carriers of every channel below Nyquist
    // (each driven by every envelope through the gain matrix), or the three
    // tones of each channel.
    std::vector<const double*> spreadCarriers;
    std::vector<double> spreadGains;  // [carrier * active.size() + channel]
    std::vector<std::array<const double*, 3>> tones(active.size());
    std::vector<std::uint8_t> contributes(active.size(), 1);
    if (spread) {
        std::vector<double> centre(channels);
        for (int j = 0; j < channels; ++j)
            centre[j] = std::sqrt(CarrierLowerEdges[j] * CarrierUpperEdges[j]);
        for (int j = 0; j < channels; ++j) {
            const double cj = centre[j];
            if (!(cj < ny))
                continue;
            spreadCarriers.push_back(sineCarrier(cj, fs, n).data());
            for (std::size_t c = 0; c < active.size(); ++c) {
                const double ci = centre[active[c]];
                const double q = cj > ci ? cj / ci : ci / cj;
                spreadGains.push_back(std::pow(10.0, -std::log10(q) * CarrierSlope * 0.05 / std::log10(2.0)));
            }
        }
    } else if (threeTones) {
        for (std::size_t c = 0; c < active.size(); ++c) {
            const int i = active[c];
            const double lower = CarrierLowerEdges[i];
            const double rho = CarrierUpperEdges[i] / lower;
            const double f1 = lower * std::pow(rho, 0.16666666666666666);
            const double f2 = lower * std::pow(rho, 0.5);
            const double f3 = lower * std::pow(rho, 0.8333333333333334);
            if (f3 < ny) {
                tones[c] = {sineCarrier(f3, fs, n).data(), sineCarrier(f2, fs, n).data(),
                            sineCarrier(f1, fs, n).data()};
            } else {
                // No carrier fits below Nyquist: the channel adds nothing
                // (its bare envelope would be a low-frequency rumble).
                contributes[c] = 0;
            }
        }
    }

    // Channels four at a time, block by block: a block of the group goes
    // through analysis, rectification, envelope and noise carrier filter
    // while it is in the cache.
    using pv::dsp::CascadeLanes;
    using pv::dsp::FilterCascade;
    constexpr std::size_t L = CascadeLanes::Lanes, B = CascadeLanes::MaxFrames;
    // The work buffers are kept for the next call up to a size; beyond it
    // (very long files) they are freed on return.
    constexpr std::size_t KeptWorkValues = std::size_t{8} << 20;
    std::vector<double> oneCall;
    std::vector<double>& workStore = active.size() * n <= KeptWorkValues ? carriers_->work : oneCall;
    if (workStore.size() < active.size() * n)
        workStore.resize(active.size() * n);
    std::vector<double*> work(active.size());
    for (std::size_t c = 0; c < active.size(); ++c)
        work[c] = workStore.data() + c * n;
    const FilterCascade envelope = butterworthLowPass(EnvelopeCutoffHz, pv::dsp::orderFromSlope(EnvelopeSlope), fs);
    const std::size_t groups = (active.size() + L - 1) / L;
    pv::dsp::parallelFor(groups, threads_, [&](std::size_t grp) {
        const std::size_t first = grp * L, count = std::min(active.size(), first + L) - first;
        FilterCascade analysisBands[L], envelopes[L], carrierBands[L];
        for (std::size_t l = 0; l < count; ++l) {
            const int i = active[first + l];
            const double upper = AnalysisUpperEdges[i] < ny ? AnalysisUpperEdges[i] : ny;
            analysisBands[l] = butterworthBandPass(AnalysisLowerEdges[i], upper, pv::dsp::orderFromSlope(AnalysisSlope), fs);
            envelopes[l] = envelope;
            if (bandNoise) {
                const double cu = CarrierUpperEdges[i] < ny ? CarrierUpperEdges[i] : ny;
                carrierBands[l] = butterworthBandPass(CarrierLowerEdges[i], cu, pv::dsp::orderFromSlope(CarrierSlope), fs);
            }
        }
        CascadeLanes analysis(analysisBands, count), smoothing(envelopes, count), carrier;
        if (bandNoise)
            carrier = CascadeLanes(carrierBands, count);
        // Every lane gets the input; lanes without a channel are not kept.
        alignas(32) double block[L * B];
        for (std::size_t from = 0; from < n; from += B) {
            const std::size_t len = std::min(B, n - from);
            for (std::size_t j = 0; j < len; ++j) {
                const double v = pcm[from + j];
                for (std::size_t l = 0; l < L; ++l)
                    block[L * j + l] = v;
            }
            analysis.run(block, len);
            // Half-wave rectification: negative values become 0.
            for (std::size_t k = 0; k < L * len; k += 2) {
                Lanes2& v = *reinterpret_cast<Lanes2*>(block + k);
                v = v < 0.0 ? Lanes2{} : v;
            }
            smoothing.run(block, len);
            if (bandNoise) {
                for (std::size_t l = 0; l < count; ++l) {
                    const std::uint8_t* sg = signs[first + l].data() + from;
                    for (std::size_t j = 0; j < len; ++j)
                        block[L * j + l] = flipSign(block[L * j + l], sg[j]);
                }
                carrier.run(block, len);
            }
            for (std::size_t l = 0; l < count; ++l) {
                double* w = work[first + l] + from;
                for (std::size_t j = 0; j < len; ++j)
                    w[j] = block[L * j + l];
            }
        }
        if (!narrow)
            return;
        // Narrow-band noise: the noise of each channel is filtered around
        // the channel's centre, then multiplied by its envelope.
        double* noiseBuffers[L];
        FilterCascade lowPasses[L], highPasses[L];
        std::size_t filtered = 0;
        const int m = pv::dsp::orderFromSlope(CarrierSlope);
        int lowOrder = m, highOrder = m;
        if (Comodulation && !SplittingMode) {
            const int dOrder = pv::dsp::orderFromSlope(std::fabs(F0Hz));
            if (F0Hz > 0)
                lowOrder = dOrder;
            else
                highOrder = dOrder;
        }
        for (std::size_t l = 0; l < count; ++l) {
            const int i = active[first + l];
            const double ci = std::sqrt(CarrierLowerEdges[i] * CarrierUpperEdges[i]);
            if (ci >= ny) {
                contributes[first + l] = 0;
                continue;
            }
            noiseBuffers[filtered] = noise[first + l].data();
            lowPasses[filtered] = butterworthLowPass(ci, lowOrder, fs);
            highPasses[filtered] = butterworthHighPass(ci, highOrder, fs);
            ++filtered;
        }
        pv::dsp::runCascades(noiseBuffers, lowPasses, filtered, n);
        pv::dsp::runCascades(noiseBuffers, highPasses, filtered, n);
        for (std::size_t l = 0; l < count; ++l) {
            if (!contributes[first + l])
                continue;
            double* w = work[first + l];
            const double* v = noise[first + l].data();
            for (std::size_t k = 0; k < n; ++k)
                w[k] = v[k] * w[k];
            std::vector<double>().swap(noise[first + l]);
        }
    });

    const std::size_t blocks = (n + SumBlock - 1) / SumBlock;
    pv::dsp::parallelFor(blocks, threads_, [&](std::size_t blk) {
        const std::size_t from = blk * SumBlock, to = std::min(n, from + SumBlock);
        double* __restrict o = out.data() + from;
        const std::size_t len = to - from;
        if (spread) {
            std::vector<const double*> w(active.size()), s(spreadCarriers.size());
            for (std::size_t c = 0; c < active.size(); ++c)
                w[c] = work[c] + from;
            for (std::size_t j = 0; j < spreadCarriers.size(); ++j)
                s[j] = spreadCarriers[j] + from;
            mixSpread({w.data(), w.size(), s.data(), s.size(), spreadGains.data()}, o, len);
            return;
        }
        for (std::size_t c = 0; c < active.size(); ++c) {
            if (!contributes[c])
                continue;
            const double* __restrict w = work[c] + from;
            if (threeTones) {
                const double* __restrict s3 = tones[c][0] + from;
                const double* __restrict s2 = tones[c][1] + from;
                const double* __restrict s1 = tones[c][2] + from;
                for (std::size_t k = 0; k < len; ++k)
                    o[k] += w[k] * (s3[k] + s2[k] + s1[k]);
            } else {
                for (std::size_t k = 0; k < len; ++k)
                    o[k] += w[k];
            }
        }
    });
    return true;
}

bool CSpeechProcessor::VocodeSamples(const std::vector<std::int16_t>& input, double fs, std::vector<double>& out,
                                     bool* silent)
{
    if (CustomLoaded && AnalysisAllocation == 2 && ProcessingEnabled)
        return VocodeCustomSamples(input, fs, out, silent);
    if (silent)
        *silent = false;
    if (!BandEdgesValid)
        return false;
    const std::size_t n = input.size();
    out.assign(n, 0.0);
    const double lin = pv::wave::level(input);
    if (!std::isfinite(lin) || !(fs > 0)) {
        // Digital silence has no level to restore: the output is silence.
        if (silent)
            *silent = true;
        return true;
    }
    std::vector<double> filtered;
    switch (ProcessorType) {
    case 1:
        buildFiltered(input, fs, out);
        break;
    case 3: {
        buildFiltered(input, fs, filtered);
        std::vector<std::int16_t> pcm(n);
        for (std::size_t k = 0; k < n; ++k)
            pcm[k] = pv::wave::toPcmTruncated(filtered[k]);
        runChannelLoop(pcm, fs, out);
        break;
    }
    default:
        runChannelLoop(input, fs, out);
        break;
    }
    if (ProcessorType == 2) {
        // Both parts enter the sum at the input's level.
        const double l = pv::wave::level(out);
        if (std::isfinite(l))
            scale(out, std::pow(10.0, (lin - l) * 0.05));
        else
            out.assign(n, 0.0);
        buildFiltered(input, fs, filtered);
        const double lf = pv::wave::level(filtered);
        if (std::isfinite(lf)) {
            const double gf = std::pow(10.0, (lin - lf) * 0.05);
            for (std::size_t k = 0; k < n; ++k)
                out[k] += filtered[k] * gf;
        }
    }
    const double lout = pv::wave::level(out);
    if (!std::isfinite(lout)) {
        out.assign(n, 0.0);
        if (silent)
            *silent = true;
        return true;
    }
    const double g = (ProcessorType == 1 && NoLevelAdjust) ? 1.0 : std::pow(10.0, (lin - lout) * 0.05);
    scale(out, g);
    return true;
}

bool CSpeechProcessor::runCustomLoop(const std::vector<std::int16_t>& pcm, double fs, std::vector<double>& out)
{
    carriers_->trim();
    const std::size_t n = pcm.size();
    const double ny = fs / 2;
    const double mu = fs * 0.0005;
    const int rows = std::max(0, std::min<int>(CustomChannelCount, MaxCustomRows));
    std::vector<int> active;
    for (int r = 0; r < rows; ++r)
        if (CustomColumns[0][r] < ny - mu && CustomColumns[5][r] < ny - mu)
            active.push_back(r);
    pv::Random15& rng = random();
    std::vector<std::vector<std::uint8_t>> signs(active.size());
    std::vector<const std::vector<double>*> carrier(active.size(), nullptr);
    for (std::size_t c = 0; c < active.size(); ++c) {
        const int r = active[c];
        if (CustomCarrierKind[r] == 1) {
            const double centre = std::sqrt(CustomColumns[5][r] * CustomColumns[6][r]);
            if (centre < ny)
                carrier[c] = &sineCarrier(centre, fs, n);
        } else {
            signs[c].resize(n);
            for (std::size_t k = 0; k < n; ++k)
                signs[c][k] = rng.next() >= 16383 ? 1 : 0;
        }
    }
    std::vector<std::vector<double>> work(active.size());
    std::vector<std::uint8_t> contributes(active.size(), 1);
    using pv::dsp::orderFromSlope;
    pv::dsp::parallelFor(active.size(), threads_, [&](std::size_t c) {
        const int r = active[c];
        std::vector<double>& w = work[c];
        w.resize(n);
        for (std::size_t k = 0; k < n; ++k)
            w[k] = pcm[k];
        const double upper = CustomColumns[1][r] < ny ? CustomColumns[1][r] : ny;
        runCascade(w.data(), n,
                   butterworthBandPass(CustomColumns[0][r], upper, orderFromSlope(CustomColumns[2][r]), fs));
        for (double& x : w)
            if (x < 0)
                x = 0;
        runCascade(w.data(), n, butterworthLowPass(CustomColumns[3][r], orderFromSlope(CustomColumns[4][r]), fs));
        if (CustomCarrierKind[r] == 1) {
            if (!carrier[c]) {
                // No carrier below Nyquist: the channel adds nothing.
                contributes[c] = 0;
                return;
            }
            const double* s = carrier[c]->data();
            for (std::size_t k = 0; k < n; ++k)
                w[k] *= s[k];
        } else {
            const auto& sg = signs[c];
            for (std::size_t k = 0; k < n; ++k)
                w[k] = flipSign(w[k], sg[k]);
            const double cu = CustomColumns[6][r] < ny ? CustomColumns[6][r] : ny;
            runCascade(w.data(), n,
                       butterworthBandPass(CustomColumns[5][r], cu, orderFromSlope(CustomColumns[7][r]), fs));
        }
    });
    const std::size_t blocks = (n + SumBlock - 1) / SumBlock;
    pv::dsp::parallelFor(blocks, threads_, [&](std::size_t blk) {
        const std::size_t from = blk * SumBlock, to = std::min(n, from + SumBlock);
        for (std::size_t c = 0; c < active.size(); ++c) {
            if (!contributes[c])
                continue;
            const double* w = work[c].data();
            for (std::size_t k = from; k < to; ++k)
                out[k] += w[k];
        }
    });
    return true;
}

bool CSpeechProcessor::VocodeCustomSamples(const std::vector<std::int16_t>& input, double fs,
                                           std::vector<double>& out, bool* silent)
{
    if (silent)
        *silent = false;
    const std::size_t n = input.size();
    out.assign(n, 0.0);
    const double lin = pv::wave::level(input);
    if (!std::isfinite(lin) || !(fs > 0)) {
        if (silent)
            *silent = true;
        return true;
    }
    runCustomLoop(input, fs, out);
    const double lout = pv::wave::level(out);
    if (!std::isfinite(lout)) {
        out.assign(n, 0.0);
        if (silent)
            *silent = true;
        return true;
    }
    scale(out, std::pow(10.0, (lin - lout) * 0.05));
    return true;
}

namespace {

// Checked reading, processing and writing shared by Vocode and VocodeCustom.
// `writeFailed` is set when only the writing failed.
template <class Process>
int vocodeFile(const std::string& inputPath, const std::string& outputPath, bool& silentOut, bool& writeFailed,
               Process&& process)
{
    pv::wave::CheckedFile raw;
    writeFailed = false;
    try {
        const pv::wave::CheckedResult read = pv::wave::readChecked(pv::path::resolve(inputPath), raw);
        if (read != pv::wave::CheckedResult::Ok) {
            pv::messageBox(pv::wave::readFailureMessage(read, inputPath));
            return 0;
        }
        std::vector<double> out;
        bool silent = false;
        if (!process(raw.samples, static_cast<double>(raw.format.sampleRate), out, &silent))
            return 0;
        silentOut = silent;
        std::vector<std::int16_t> pcm(out.size());
        for (std::size_t k = 0; k < out.size(); ++k)
            pcm[k] = pv::wave::toPcmLimited(out[k]);
        if (pv::wave::writeWave(pv::path::resolve(outputPath), raw.format.sampleRate, 1, pcm))
            return 1;
        writeFailed = true;
        return 0;
    } catch (const std::bad_alloc&) {
        pv::messageBox(pv::wave::MsgNoMemory);
        return 0;
    }
}

}  // namespace

bool CSpeechProcessor::refuseSettingsFor(double fs)
{
    const std::string problem = SettingsProblem(fs);
    if (problem.empty())
        return false;
    pv::messageBox(problem);
    return true;
}

int CSpeechProcessor::Vocode(const std::string& inputPath, const std::string& outputPath)
{
    if (CustomLoaded && AnalysisAllocation == 2 && ProcessingEnabled)
        return VocodeCustom(inputPath, outputPath);
    LastOutputSilent = false;
    LastWriteFailed = false;
    if (!BandEdgesValid)
        return 0;
    return vocodeFile(inputPath, outputPath, LastOutputSilent, LastWriteFailed,
                      [this](const std::vector<std::int16_t>& in, double fs, std::vector<double>& out, bool* s) {
                          return !refuseSettingsFor(fs) && VocodeSamples(in, fs, out, s);
                      });
}

int CSpeechProcessor::VocodeCustom(const std::string& inputPath, const std::string& outputPath)
{
    LastOutputSilent = false;
    return vocodeFile(inputPath, outputPath, LastOutputSilent, LastWriteFailed,
                      [this](const std::vector<std::int16_t>& in, double fs, std::vector<double>& out, bool* s) {
                          return !refuseSettingsFor(fs) && VocodeCustomSamples(in, fs, out, s);
                      });
}
