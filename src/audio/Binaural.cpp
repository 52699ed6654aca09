// Rendering with head-related impulse responses and the stereo files.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "audio/SpeechProcessor.h"
#include "audio/WaveFileIO.h"
#include "platform/CNumbers.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"

using namespace pv::wave;

namespace {

int azimuthCount(int elevation)
{
    static const int counts[14] = {56, 60, 72, 72, 72, 72, 72, 60, 56, 45, 36, 24, 12, 1};
    return counts[(elevation + 40) / 10];
}

struct FileCloser {
    void operator()(std::FILE* f) const
    {
        if (f)
            std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Reads up to `count` 16-bit samples (fewer when the file ends early).
std::vector<std::int16_t> readSamples(std::FILE* f, std::size_t count)
{
    std::vector<std::uint8_t> bytes(count * 2);
    const std::size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
    std::vector<std::int16_t> s(got / 2);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::int16_t>(getU16(bytes.data() + 2 * i));
    return s;
}

}  // namespace

std::string CSpeechProcessor::HrtfFileName(const std::string& folder, int ear) const
{
    int e = (Elevation / 10) * 10;
    if (e < -40)
        e = -40;
    if (e > 90)
        e = 90;
    const int count = azimuthCount(e);
    const double step = 360.0 / count;
    const int k = static_cast<int>(std::trunc(SpeechAzimuth / step + 0.5));
    int a = static_cast<int>(std::trunc(step * k + 0.5));
    // Azimuths are on a circle: 360 (or beyond) is 0 again, a negative one counts back from 360.
    a %= 360;
    if (a < 0)
        a += 360;
    const char side = ear == 0 ? 'L' : 'R';
    return pv::path::join(folder, pv::format("elev%d/%c%de%03da.wav", e, side, e, a));
}

bool CSpeechProcessor::ApplyHrtf(const std::string& folder, const std::string& inputPath,
                                 const std::string& outputPath, int ear)
{
    try {
        // Both files must be 16-bit mono; another format is said so.
        const auto readMono16 = [](const std::string& path, CheckedFile& file) {
            const CheckedResult r = readChecked(pv::path::resolve(path), file);
            if (r == CheckedResult::NotMono16) pv::messageBox(MsgFormatNotSupported);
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
        if (m == 0 || k == 0) {
            std::vector<std::int16_t> none;
            const Header h = canonicalHeader(input.format, 0);
            return writeFile(pv::path::resolve(outputPath), h, none);
        }
        std::vector<double> h(m);
        for (std::size_t i = 0; i < m; ++i)
            h[i] = response.samples[i] * 0.00012206286237412267;
        const std::size_t len = k + m - 1;
        std::vector<double> y(len, 0.0);
        for (std::size_t i = 0; i < k; ++i) {
            const double xv = input.samples[i];
            if (xv == 0)
                continue;
            double* yo = y.data() + i;
            for (std::size_t j = 0; j < m; ++j)
                yo[j] += xv * h[j];
        }
        std::vector<std::int16_t> out(len);
        for (std::size_t i = 0; i < len; ++i)
            out[i] = toPcmLimited(y[i]);
        Format f = input.format;
        const Header hdr = canonicalHeader(f, static_cast<std::uint32_t>(2 * len));
        return writeFile(pv::path::resolve(outputPath), hdr, out);
    } catch (const std::bad_alloc&) {
        pv::messageBox(MsgNoMemorySorry);
        return false;
    }
}

bool CSpeechProcessor::MergeToStereo(const std::string& leftPath, const std::string& rightPath,
                                     const std::string& outputPath, std::int32_t mode, double leftGainDb,
                                     double rightGainDb)
{
    FilePtr lf(std::fopen(pv::path::resolve(leftPath).c_str(), "rb"));
    if (!lf) {
        pv::messageBox(withPath(MsgCannotOpen, leftPath));
        return false;
    }
    FilePtr rf(std::fopen(pv::path::resolve(rightPath).c_str(), "rb"));
    if (!rf) {
        pv::messageBox(withPath(MsgCannotOpen, rightPath));
        return false;
    }
    std::uint8_t lh[48] = {}, rh[48] = {};
    if (std::fread(lh, 1, 44, lf.get()) != 44) {
        pv::messageBox(withPath(MsgCannotOpen, leftPath));
        return false;
    }
    Header out{};
    std::size_t frames = 0;
    if (getU32(lh + 16) == 16) {
        if (std::fread(rh, 1, 44, rf.get()) != 44 || getU32(lh + 40) != getU32(rh + 40)) {
            pv::messageBox(" The file size is different. ");
            return false;
        }
        const std::uint32_t d = getU32(lh + 40);
        std::memcpy(out.data(), lh, 44);
        putU32(out.data() + 4, 2 * d + 36);
        putU32(out.data() + 28, getU32(lh + 28) * 2);
        putU16(out.data() + 22, 2);
        putU16(out.data() + 32, 4);
        putU32(out.data() + 40, 2 * d);
        frames = d / 2;
    } else {
        // An 18-byte format chunk: the samples start at byte 48 here.
        if (std::fread(lh + 44, 1, 4, lf.get()) != 4 || std::fread(rh, 1, 48, rf.get()) != 48 ||
            getU32(lh + 4) != getU32(rh + 4) || getU32(lh + 4) < 38) {
            pv::messageBox(" The file size is different. ");
            return false;
        }
        frames = (getU32(lh + 4) - 38) / 2;
        std::memcpy(out.data(), lh, 44);
        putU32(out.data() + 16, 16);
        putU16(out.data() + 22, 2);
        putU16(out.data() + 32, 4);
        putU32(out.data() + 28, getU32(lh + 28) * 2);
        std::memcpy(out.data() + 36, "data", 4);
        putU32(out.data() + 40, static_cast<std::uint32_t>(4 * frames));
        putU32(out.data() + 4, static_cast<std::uint32_t>(4 * frames + 36));
    }
    std::vector<std::int16_t> left = readSamples(lf.get(), frames);
    std::vector<std::int16_t> right = readSamples(rf.get(), frames);
    left.resize(frames, 0);
    right.resize(frames, 0);
    const double gl = std::pow(10.0, leftGainDb * 0.05), gr = std::pow(10.0, rightGainDb * 0.05);
    std::vector<std::int16_t> pcm(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        std::int16_t l = 0, r = 0;
        if (mode == 0) {
            l = left[i];
        } else if (mode == 1) {
            r = right[i];
        } else {
            l = leftGainDb == 0 ? left[i] : toPcmTruncated(left[i] * gl);
            r = rightGainDb == 0 ? right[i] : toPcmTruncated(right[i] * gr);
        }
        pcm[2 * i] = l;
        pcm[2 * i + 1] = r;
    }
    lf.reset();
    rf.reset();
    if (!writeFile(pv::path::resolve(outputPath), out, pcm)) {
        pv::messageBox(withPath(MsgCannotOpen, outputPath));
        return false;
    }
    return true;
}

bool CSpeechProcessor::ApplyStereoWeights(const std::string& inputPath, const std::string& outputPath, double w1,
                                          double w2, double w3, double w4)
{
    RawFile raw;
    if (!readRaw(pv::path::resolve(inputPath), raw)) {
        pv::messageBox(withPath(" I can not open the following input file: %s", inputPath));
        return false;
    }
    if (getU16(raw.header.data() + 22) != 2) {
        pv::messageBox("Note that Stereo File is Required for This Function!");
        return false;
    }
    const std::size_t frames = raw.samples.size() / 2;
    std::vector<std::int16_t> out(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double l = raw.samples[2 * i], r = raw.samples[2 * i + 1];
        out[2 * i] = toPcmTruncated((l * w1 + r * w2) * 0.01);
        out[2 * i + 1] = toPcmTruncated((l * w3 + r * w4) * 0.01);
    }
    if (!writeFile(pv::path::resolve(outputPath), raw.header, out)) {
        pv::messageBox(withPath(" I can not open the following output file: %s", outputPath));
        return false;
    }
    return true;
}

bool CSpeechProcessor::MakeCalibrationStereo(const std::string& inputPath, const std::string& outputPath,
                                             std::int32_t condition)
{
    RawFile raw;
    if (!readRaw(pv::path::resolve(inputPath), raw)) {
        pv::messageBox(withPath(MsgCannotOpen, inputPath));
        return false;
    }
    if (getU16(raw.header.data() + 22) == 2) {
        pv::messageBox(" Please use MONO signal for this calibration.");
        return false;
    }
    if (getU32(raw.header.data() + 16) != 16) {
        pv::messageBox(" Sound File Format is not Supported.");
        return false;
    }
    const std::vector<std::int16_t>& x = raw.samples;
    const std::size_t frames = x.size();
    std::vector<std::int16_t> pcm;
    pcm.reserve(condition == 3 ? 4 * frames : 2 * frames);
    auto put = [&](std::int16_t l, std::int16_t r) {
        pcm.push_back(l);
        pcm.push_back(r);
    };
    if (condition == 3) {
        for (std::int16_t v : x)
            put(v, 0);
        for (std::int16_t v : x)
            put(0, v);
    } else {
        for (std::int16_t v : x) {
            if (condition == 0)
                put(v, 0);
            else if (condition == 1)
                put(0, v);
            else
                put(v, v);
        }
    }
    Header h = raw.header;
    const std::uint32_t data = static_cast<std::uint32_t>(pcm.size() * 2);
    putU16(h.data() + 22, 2);
    putU16(h.data() + 32, 4);
    putU32(h.data() + 28, getU32(raw.header.data() + 28) * 2);
    putU32(h.data() + 40, data);
    putU32(h.data() + 4, data + 36);
    if (!writeFile(pv::path::resolve(outputPath), h, pcm)) {
        pv::messageBox(withPath(MsgCannotOpen, outputPath));
        return false;
    }
    return true;
}
