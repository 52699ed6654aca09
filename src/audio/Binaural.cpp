// Rendering with head-related impulse responses and the stereo files.
#include <cmath>
#include <cstring>
#include <utility>
#include <new>

#include "audio/SpeechProcessor.h"
#include "audio/WaveFileIO.h"
#include "platform/CNumbers.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"

using namespace pv::wave;

namespace {

// Takes an elevation that is a multiple of 10 from -40 to 90; a value outside that range would
// index past the table, so HrtfFileName clamps first. Elevation 0 gives index 4, so 72 azimuths,
// one each 5 degrees.
int azimuthCount(int elevation)
{
    static const int counts[14] = {56, 60, 72, 72, 72, 72, 72, 60, 56, 45, 36, 24, 12, 1};
    return counts[(elevation + 40) / 10];
}

}  // namespace

// Builds the path from the clamped elevation, the ear (0 is left, any other value right) and the
// nearest measured azimuth. Elevation 0, azimuth -90 and ear 0 give "elev0/L0e270a.wav" in the
// folder.
std::string CSpeechProcessor::HrtfFileName(const std::string& folder, int ear) const
{
    int e = (Elevation / 10) * 10;
    // Both limits keep azimuthCount inside its table.
    if (e < -40)
        e = -40;
    if (e > 90)
        e = 90;
    const int count = azimuthCount(e);
    const double step = 360.0 / count;
    // Azimuths are on a circle: a negative one counts back from 360 before
    // it is rounded to the nearest measured one (-90 is 270), and 360 (or
    // beyond) is 0 again.
    int azimuth = SpeechAzimuth % 360;
    if (azimuth < 0)
        azimuth += 360;
    // Adding 0.5 before truncation rounds to the nearest step; this works because azimuth is no
    // longer negative here.
    const int k = static_cast<int>(std::trunc(azimuth / step + 0.5));
    // The step need not be a whole number, so the angle is rounded again for the name. The modulo
    // closes the circle: at 5-degree steps, 358 gives k = 72, thus 360, which must be named 000.
    const int a = static_cast<int>(std::trunc(step * k + 0.5)) % 360;
    const char side = ear == 0 ? 'L' : 'R';
    return pv::path::join(folder, pv::format("elev%d/%c%de%03da.wav", e, side, e, a));
}

// Convolves the mono input with one ear's impulse response and writes a mono file. One call
// handles one ear.
bool CSpeechProcessor::ApplyHrtf(const std::string& folder, const std::string& inputPath,
                                 const std::string& outputPath, int ear)
{
    try {
        // Both files must be 16-bit mono; another format is said so.
        const auto readMono16 = [](const std::string& path, CheckedFile& file) {
            const CheckedResult r = readChecked(pv::path::resolve(path), file);
            // Only an unsupported format is announced here; other read failures just return false.
            if (r == CheckedResult::NotSupported) pv::messageBox(MsgFormatNotSupported);
            return r == CheckedResult::Ok;
        };
        CheckedFile response;
        if (!readMono16(HrtfFileName(folder, ear), response)) return false;
        CheckedFile input;
        if (!readMono16(inputPath, input)) return false;
        // Responses measured at another rate would place the source at the
        // wrong spectral position and length: refused.
        if (response.format.sampleRate != input.format.sampleRate) {
            pv::messageBox(pv::format("The head-related impulse responses (%u Hz) do not match the sample rate "
                                      "of the sound (%u Hz).",
                                      response.format.sampleRate, input.format.sampleRate));
            return false;
        }
        const std::size_t m = response.samples.size(), k = input.samples.size();
        // With an empty side there is nothing to convolve, and k + m - 1 would wrap around if both
        // were 0, so a wave without samples is written instead.
        if (m == 0 || k == 0) {
            return writeWave(pv::path::resolve(outputPath), input.format.sampleRate, 1, {});
        }
        std::vector<double> h(m);
        for (std::size_t i = 0; i < m; ++i)
            h[i] = response.samples[i] * 0.00012206286237412267;
        // The full convolution keeps the tail of the response: 3 input samples and a response of 2
        // give 4 output samples.
        const std::size_t len = k + m - 1;
        std::vector<double> y(len, 0.0);
        for (std::size_t i = 0; i < k; ++i) {
            const double xv = input.samples[i];
            // A zero sample adds nothing to the sums, so silence skips the whole inner loop.
            if (xv == 0)
                continue;
            double* yo = y.data() + i;
            for (std::size_t j = 0; j < m; ++j)
                yo[j] += xv * h[j];
        }
        // Conversion to 16 bits waits until the sums are complete, so overlapping contributions
        // add up in double precision.
        std::vector<std::int16_t> out(len);
        for (std::size_t i = 0; i < len; ++i)
            out[i] = toPcmLimited(y[i]);
        return writeWave(pv::path::resolve(outputPath), input.format.sampleRate, 1, out);
    } catch (const std::bad_alloc&) {
        pv::messageBox(MsgNoMemorySorry);
        return false;
    }
}

// Interleaves two recordings of equal length into left and right. Both files are read and compared
// in length even when the mode uses only one of them.
bool CSpeechProcessor::MergeToStereo(const std::string& leftPath, const std::string& rightPath,
                                     const std::string& outputPath, std::int32_t mode, double leftGainDb,
                                     double rightGainDb)
{
    // Cleared on entry and set only when writing fails, so a false result with this flag still
    // false means the failure came earlier.
    LastWriteFailed = false;
    try {
        CheckedFile left, right;
        for (auto [path, file] : {std::pair{&leftPath, &left}, std::pair{&rightPath, &right}}) {
            const CheckedResult read = readChecked(pv::path::resolve(*path), *file);
            if (read != CheckedResult::Ok) {
                pv::messageBox(readFailureMessage(read, *path));
                return false;
            }
        }
        const std::string out = pv::path::resolve(outputPath);
        if (left.samples.size() != right.samples.size()) {
            pv::messageBox(" The file size is different. ");
            return false;
        }
        const std::size_t frames = left.samples.size();
        // Decibels become amplitude factors: 20 dB gives 10, 0 dB gives 1. Modes 0 and 1 do not
        // use them.
        const double gl = std::pow(10.0, leftGainDb * 0.05), gr = std::pow(10.0, rightGainDb * 0.05);
        std::vector<std::int16_t> pcm(2 * frames);
        for (std::size_t i = 0; i < frames; ++i) {
            std::int16_t l = 0, r = 0;
            if (mode == 0) {
                l = left.samples[i];
            } else if (mode == 1) {
                r = right.samples[i];
            } else {
                // At 0 dB the sample is copied as it is, without a trip through floating point.
                l = leftGainDb == 0 ? left.samples[i] : toPcmTruncated(left.samples[i] * gl);
                r = rightGainDb == 0 ? right.samples[i] : toPcmTruncated(right.samples[i] * gr);
            }
            pcm[2 * i] = l;
            pcm[2 * i + 1] = r;
        }
        if (!writeWave(out, left.format.sampleRate, 2, pcm)) {
            pv::messageBox(withPath(MsgCannotOpen, outputPath));
            LastWriteFailed = true;
            return false;
        }
        return true;
    } catch (const std::bad_alloc&) {
        pv::messageBox(MsgNoMemory);
        return false;
    }
}

// Mixes each output channel from both inputs, with weights in percent: w1 and w2 make the left, w3
// and w4 the right. Weights 0, 100, 100, 0 swap the channels.
bool CSpeechProcessor::ApplyStereoWeights(const std::string& inputPath, const std::string& outputPath, double w1,
                                          double w2, double w3, double w4)
{
    try {
        CheckedFile in;
        const CheckedResult read = readChecked(pv::path::resolve(inputPath), in, 0);
        if (read != CheckedResult::Ok) {
            pv::messageBox(readFailureMessage(read, inputPath, " I can not open the following input file: %s"));
            return false;
        }
        if (in.format.channels != 2) {
            pv::messageBox("Note that Stereo File is Required for This Function!");
            return false;
        }
        const std::size_t frames = in.samples.size() / 2;
        std::vector<std::int16_t> out(2 * frames);
        for (std::size_t i = 0; i < frames; ++i) {
            // Both inputs are taken before either output is computed. With l = 1000, r = 2000 and
            // w1 = w2 = 50, the left output is 1500.
            const double l = in.samples[2 * i], r = in.samples[2 * i + 1];
            out[2 * i] = toPcmTruncated((l * w1 + r * w2) * 0.01);
            out[2 * i + 1] = toPcmTruncated((l * w3 + r * w4) * 0.01);
        }
        if (!writeWave(pv::path::resolve(outputPath), in.format.sampleRate, 2, out)) {
            pv::messageBox(withPath(" I can not open the following output file: %s", outputPath));
            return false;
        }
        return true;
    } catch (const std::bad_alloc&) {
        pv::messageBox(MsgNoMemory);
        return false;
    }
}

// Spreads a mono signal over two channels according to the condition and keeps its sample rate.
bool CSpeechProcessor::MakeCalibrationStereo(const std::string& inputPath, const std::string& outputPath,
                                             std::int32_t condition)
{
    try {
        CheckedFile in;
        const CheckedResult read = readChecked(pv::path::resolve(inputPath), in, 0);
        if (read == CheckedResult::CannotLoad) {
            pv::messageBox(withPath(MsgCannotOpen, inputPath));
            return false;
        }
        // Stereo input is tested before the general format check, which would otherwise catch it
        // with a less helpful message.
        if (read == CheckedResult::Ok && in.format.channels == 2) {
            pv::messageBox(" Please use MONO signal for this calibration.");
            return false;
        }
        if (read != CheckedResult::Ok || in.format.channels != 1) {
            pv::messageBox(" Sound File Format is not Supported.");
            return false;
        }
        const std::vector<std::int16_t>& x = in.samples;
        std::vector<std::int16_t> pcm;
        // Condition 3 plays the signal twice, so it needs twice the frames of the others.
        pcm.reserve(condition == 3 ? 4 * x.size() : 2 * x.size());
        auto put = [&](std::int16_t l, std::int16_t r) {
            pcm.push_back(l);
            pcm.push_back(r);
        };
        // Left ear first, then right: samples 5, 7 become the pairs (5,0), (7,0), (0,5), (0,7).
        if (condition == 3) {
            for (std::int16_t v : x)
                put(v, 0);
            for (std::int16_t v : x)
                put(0, v);
        } else {
            for (std::int16_t v : x) {
                // Any condition other than 0, 1 and 3 reaches the last branch and sounds in both
                // ears.
                if (condition == 0)
                    put(v, 0);
                else if (condition == 1)
                    put(0, v);
                else
                    put(v, v);
            }
        }
        if (!writeWave(pv::path::resolve(outputPath), in.format.sampleRate, 2, pcm)) {
            pv::messageBox(withPath(MsgCannotOpen, outputPath));
            return false;
        }
        return true;
    } catch (const std::bad_alloc&) {
        pv::messageBox(MsgNoMemory);
        return false;
    }
}
