/*
 * Converts sounds with an external Python resampler and measures how closely a capture follows the
 * result. heardInOrder drives the rest: it reads each file, has referenceResample convert it, and
 * lets bestMatch slide the result over the capture, scoring every offset with correlation. The
 * samples pass to and from Python as raw float files in a temporary folder.
 */
#include "support/ReferenceResampler.h"

#include <QProcess>
#include <QStringList>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "audio/DspTestUtil.h"
#include "audio/WaveFileIO.h"

namespace pvtest {

bool referenceResample(const std::vector<float>& in, int channels, int inRate, int outRate, std::vector<float>& out,
                       std::string& error) {
    std::string pattern = (std::filesystem::temp_directory_path() / "pv_resample_XXXXXX").string();
    // mkdtemp replaces the X characters in place, so from here on pattern is the folder's real
    // path.
    if (!mkdtemp(pattern.data())) {
        error = "no temporary folder";
        return false;
    }
    // Removes the folder on every return below, failures included. The error_code form keeps the
    // destructor from throwing.
    struct Remove {
        std::string folder;
        ~Remove() {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
    } remove{pattern};
    const std::string src = pattern + "/in.f32", dst = pattern + "/out.f32";
    // The unnamed stream is closed at the end of this statement, so the samples are on disk before
    // Python starts.
    std::ofstream(src, std::ios::binary)
        .write(reinterpret_cast<const char*>(in.data()), static_cast<std::streamsize>(in.size() * sizeof(float)));
    QProcess p;
    p.start(dsptest::referencePython(),
            QStringList{QString::fromStdString(std::string(PV_SOURCE_DIR) + "/tools/reference/resample_reference.py"),
                        QString::fromStdString(src), QString::number(channels), QString::number(inRate),
                        QString::number(outRate), QString::fromStdString(dst)});
    // The wait is also false when the program could not start or is still running after two
    // minutes; the error then falls back to a fixed text if nothing was printed.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error = p.readAllStandardError().toStdString();
        if (error.empty()) error = "the reference resampler did not run";
        return false;
    }
    std::ifstream r(dst, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(r)), std::istreambuf_iterator<char>());
    out.resize(bytes.size() / sizeof(float));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return true;
}

// Means are removed and the result is normalised, so volume and a constant offset do not count:
// {1, 2, 3} against {2, 4, 6} gives 4 / sqrt(2 * 8) = 1. A constant input, such as silence, gives
// 0 instead of a division by zero.
double correlation(const float* a, const float* b, std::size_t n) {
    if (n == 0) return 0.0;
    double ma = 0, mb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ma += a[i];
        mb += b[i];
    }
    ma /= static_cast<double>(n);
    mb /= static_cast<double>(n);
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = a[i] - ma, y = b[i] - mb;
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

Match bestMatch(const std::vector<float>& captured, int channels, int channel, const std::vector<float>& expected,
                std::size_t around, std::size_t reach) {
    Match best;
    const std::size_t frames = captured.size() / static_cast<std::size_t>(channels);
    std::vector<float> part(expected.size());
    // Clamped because the offsets are unsigned: around 100 with reach 441 searches from 0 to 541.
    const std::size_t from = around > reach ? around - reach : 0;
    for (std::size_t start = from; start <= around + reach; ++start) {
        // Later offsets would overrun the capture too. If none fits, the default Match with
        // correlation -1 is returned.
        if (start + expected.size() > frames) break;
        for (std::size_t i = 0; i < expected.size(); ++i)
            part[i] = captured[(start + i) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)];
        const double c = correlation(part.data(), expected.data(), expected.size());
        if (c > best.correlation) best = Match{start, c};
    }
    return best;
}

Heard heardInOrder(const std::vector<float>& captured, int cardRate, const std::vector<std::string>& waveFiles) {
    Heard h;
    h.receivedFrames = captured.size() / 2;
    // A hundredth of a second: 441 frames at 44100 Hz.
    const auto period = static_cast<std::size_t>(cardRate) / 100;
    for (const std::string& file : waveFiles) {
        pv::wave::CheckedFile wave;
        if (pv::wave::readChecked(file, wave, 1) != pv::wave::CheckedResult::Ok) {
            h.error = "cannot read " + file;
            return h;
        }
        std::vector<float> mono(wave.samples.size());
        for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = static_cast<float>(wave.samples[i] / 32768.0);
        std::vector<float> expected;
        if (!referenceResample(mono, 1, static_cast<int>(wave.format.sampleRate), cardRate, expected, h.error)) return h;
        // expectedFrames is still the sum of the earlier files here, which is where this one
        // should begin, so it grows only afterwards. After a first file of 1000 frames the second
        // is sought around frame 1000.
        h.correlations.push_back(bestMatch(captured, 2, 0, expected, h.expectedFrames, period).correlation);
        h.expectedFrames += expected.size();
    }
    return h;
}

}  // namespace pvtest
