// Level measurement, normalisation, roving and spectrum splitting.
#include <algorithm>
#include <cmath>
#include <new>

#include "audio/Butterworth.h"
#include "audio/SpeechProcessor.h"
#include "audio/WaveFileIO.h"
#include "platform/CNumbers.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "platform/Random.h"

using namespace pv::wave;

namespace {

// Loading for the measure and the normalisation: a file that cannot be
// loaded (or holds no wave) fails quietly, another format says so.
bool loadChecked(const std::string& path, CheckedFile& f)
{
    const CheckedResult r = readChecked(pv::path::resolve(path), f);
    if (r == CheckedResult::NotSupported)
        pv::messageBox(MsgFormatNotSupported);
    return r == CheckedResult::Ok;
}

}  // namespace

// Averages the squared samples over consecutive windows and turns each mean into decibels relative
// to one sample step, so a steady value of 100 gives 40 dB. Mode 0 returns the loudest window, 1
// the quietest, 2 the mean of the window levels, and any other mode the level of the whole file. A
// failed load, an empty file and silence all give 0.0.
double CSpeechProcessor::MeasureRms(const std::string& path, double windowMs, std::int32_t mode)
{
    CheckedFile f;
    try {
        if (!loadChecked(path, f))
            return 0.0;
    } catch (const std::bad_alloc&) {
        pv::messageBox(MsgNoMemory);
        return 0.0;
    }
    const std::vector<std::int16_t>& x = f.samples;
    const std::size_t n = x.size();
    if (n == 0)
        return 0.0;
    const double fs = f.format.sampleRate;
    // At 16000 Hz a window of 20 ms is 320 samples. A file of 1000 samples then has 3 whole
    // windows, and modes 0 to 2 leave out its last 40 samples.
    const double gd = std::trunc(fs * windowMs * 0.001);
    // 0 ms (or nonsense) measures the whole file; a window longer than the
    // file too (no whole window fits).
    std::size_t g = (gd >= 1 && gd <= static_cast<double>(n)) ? static_cast<std::size_t>(gd) : n;
    std::size_t w = n / g;
    if (w == 0) {
        w = 1;
        g = n;
    }
    if (mode < 0 || mode > 2) {
        double s = 0;
        for (std::size_t i = 0; i < n; ++i)
            s += static_cast<double>(x[i]) * x[i];
        const double m = s / static_cast<double>(n);
        return m >= 1 ? 10.0 * std::log10(m) : 0.0;
    }
    // The minimum starts at 9999, above any level that 16-bit samples can reach (about 90.3 dB),
    // so the first window replaces it.
    double result = mode == 0 ? 0.0 : (mode == 1 ? 9999.0 : 0.0);
    double sumLevels = 0;
    for (std::size_t k = 0; k < w; ++k) {
        double s = 0;
        for (std::size_t i = k * g; i < (k + 1) * g; ++i)
            s += static_cast<double>(x[i]) * x[i];
        // The samples are integers, so s is either 0 or at least 1; the test keeps a silent window
        // from taking the logarithm of zero.
        const double lv = s >= 1 ? 10.0 * std::log10(s / static_cast<double>(g)) : 0.0;
        if (mode == 0 && lv > result)
            result = lv;
        if (mode == 1 && lv < result)
            result = lv;
        sumLevels += lv;
    }
    if (mode == 2)
        result = sumLevels / static_cast<double>(w);
    return result;
}

bool CSpeechProcessor::NormalizeLevel(const std::string& inputPath, const std::string& outputPath, double targetDb)
{
    // The results of an earlier call are cleared before loading, so they do not survive a load
    // that fails.
    LastOutputSilent = false;
    LastClippedSamples = 0;
    LastPeakDb = 0.0;
    CheckedFile f;
    try {
        if (!loadChecked(inputPath, f))
            return false;
        const double l = level(f.samples);
        std::vector<std::int16_t> out(f.samples.size(), 0);
        if (std::isfinite(l)) {
            // The factor 0.05 is 1/20, as the gain applies to amplitudes: a target of 60 dB and a
            // level of 54 dB give 10^0.3, about 1.995.
            const double g = std::pow(10.0, (targetDb - l) * 0.05);
            double peak = 0.0;
            for (std::size_t i = 0; i < out.size(); ++i) {
                const double v = f.samples[i] * g;
                out[i] = toPcmLimited(v);
                // Held at full scale (+-32767), as the limiter does.
                if (std::fabs(v) > 32767.0)
                    ++LastClippedSamples;
                // The peak is taken before limiting, so LastPeakDb turns positive when the gain
                // drives samples past full scale: a peak of 65534 gives about 6.02 dB.
                peak = std::max(peak, std::fabs(v));
            }
            LastPeakDb = peak > 0 ? 20.0 * std::log10(peak / 32767.0) : 0.0;
        } else {
            // Silence has no level to adjust: it stays silence.
            LastOutputSilent = true;
        }
        return writeWave(pv::path::resolve(outputPath), f.format.sampleRate, 1, out);
    } catch (const std::bad_alloc&) {
        pv::messageBox(MsgNoMemory);
        return false;
    }
}

bool CSpeechProcessor::ApplyRoving(const std::string& inputPath, const std::string& outputPath)
{
    try {
        CheckedFile in;
        const CheckedResult read = readChecked(pv::path::resolve(inputPath), in);
        if (read != CheckedResult::Ok) {
            pv::messageBox(readFailureMessage(read, inputPath));
            return false;
        }
        // Drawn once, after the read has succeeded, so all samples share one gain and a failed
        // read uses up no random number. With a range of 6 dB, r = 16384 gives about -3 dB, a gain
        // of 0.708, while r = 32767 leaves the level as it is.
        const int r = random().next();
        const double g = std::pow(10.0, (r / 32767.0 - 1.0) * RovingRangeDb() * 0.05);
        std::vector<std::int16_t> out(in.samples.size());
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = toPcmTruncated(in.samples[i] * g);
        return writeWave(pv::path::resolve(outputPath), in.format.sampleRate, 1, out);
    } catch (const std::bad_alloc&) {
        pv::messageBox(MsgNoMemory);
        return false;
    }
}

bool CSpeechProcessor::SplitBands(const std::string& inputPath, const std::string& outputPath, std::int32_t part,
                                  double splitHz)
{
    LastOutputSilent = false;
    // Set again only by the write at the end, so a caller that gets false can tell a failed write
    // from the other failures.
    LastWriteFailed = false;
    try {
        CheckedFile raw;
        const CheckedResult read = readChecked(pv::path::resolve(inputPath), raw);
        if (read != CheckedResult::Ok) {
            pv::messageBox(readFailureMessage(read, inputPath));
            return false;
        }
        const double fs = raw.format.sampleRate;
        const std::size_t n = raw.samples.size();
        WorkSamples.assign(n, 0.0);
        for (std::size_t i = 0; i < n; ++i)
            WorkSamples[i] = raw.samples[i];
        const double lin = level(raw.samples);
        const double guard = F0Hz;
        // With Comodulation the low band is part 1 instead of part 0; any other part number gives
        // the high band.
        const bool low = Comodulation ? part == 1 : part == 0;
        // A split of 500 Hz with an F0 of 100 Hz gives a low-pass at 400 Hz or a high-pass at 600
        // Hz, one F0 away from the split on either side. With an F0 of 600 Hz the cut-offs are 500
        // Hz and 600 Hz.
        const double cutoff = low ? (guard <= splitHz ? splitHz - guard : splitHz)
                                  : (guard <= splitHz ? splitHz + guard : guard);
        // A cut-off at 0 or at half the sample rate and beyond leaves no band.
        if (!(cutoff > 0 && cutoff < fs / 2)) {
            pv::messageBox(pv::format("The Split Freq (Hz) of %.10g Hz with the F0 of %.10g Hz gives a %s cut-off of "
                                      "%.10g Hz, which must lie above 0 Hz and below half the sample rate of the "
                                      "sound (%.10g Hz).",
                                      splitHz, guard, low ? "low-pass" : "high-pass", cutoff, fs / 2));
            return false;
        }
        if (low)
            pv::dsp::runCascade(WorkSamples.data(), n, pv::dsp::butterworthLowPass(cutoff, 40, fs));
        else
            pv::dsp::runCascade(WorkSamples.data(), n, pv::dsp::butterworthHighPass(cutoff, 40, fs));
        const double lout = level(WorkSamples);
        std::vector<std::int16_t> out(n, 0);
        if (std::isfinite(lin) && std::isfinite(lout)) {
            // Makes up for the level lost in filtering, so before limiting the band is as loud as
            // the whole input was.
            const double g = std::pow(10.0, (lin - lout) * 0.05);
            for (std::size_t i = 0; i < n; ++i)
                out[i] = toPcmLimited(WorkSamples[i] * g);
        } else {
            LastOutputSilent = true;
        }
        // Swapping with an empty vector gives the memory back, which clear() would keep as
        // capacity.
        std::vector<double>().swap(WorkSamples);
        LastWriteFailed = !writeWave(pv::path::resolve(outputPath), raw.format.sampleRate, 1, out);
        return !LastWriteFailed;
    } catch (const std::bad_alloc&) {
        pv::messageBox(MsgNoMemory);
        return false;
    }
}
