/*
 * Loads 16-bit PCM wave files into samples, writes samples back as wave files, and supplies the
 * level and rounding arithmetic the vocoder uses around its processing. Reading goes through
 * CWaveSound, then a format check, then a copy into host integers. Writing goes from writeWave
 * through canonicalHeader to writeFile, which assembles the whole file in memory before handing it
 * to replaceFile. The get and put helpers handle bytes one at a time, lowest first, so the host's
 * byte order does not matter.
 */
#include "audio/WaveFileIO.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "audio/WaveSound.h"
#include "platform/Path.h"
#include "platform/ReplaceFile.h"

namespace pv::wave {

std::string temporaryPath(const char* name) { return pv::path::join(pv::path::programFolder(), name); }

std::string rootFallbackPath(const char* name) { return pv::path::mapFallback(std::string("C:\\") + name); }

std::string tempFallbackPath(const char* name, int index)
{
    return pv::path::mapFallback(std::string(index == 0 ? "C:\\windows\\temp\\" : "C:\\winnt\\temp\\") + name);
}

std::uint32_t getU32(const std::uint8_t* p)
{
    // Each byte is widened to unsigned before its shift, since a byte promoted to int could be
    // shifted into the sign bit by 24. Bytes 44 AC 00 00 (hex) give 0xAC44, which is 44100.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t getU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

void putU32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

void putU16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

Header canonicalHeader(const Format& f, std::uint32_t dataSize)
{
    Header h{};
    std::memcpy(h.data(), "RIFF", 4);
    // The RIFF size leaves out its own tag and size field: 44 header bytes minus 8 is 36, so 1000
    // data bytes give 1036. The sum wraps for a dataSize near the 32-bit limit, so the caller must
    // bound it first, as writeWave does.
    putU32(h.data() + 4, 36 + dataSize);
    std::memcpy(h.data() + 8, "WAVE", 4);
    std::memcpy(h.data() + 12, "fmt ", 4);
    putU32(h.data() + 16, 16);
    putU16(h.data() + 20, f.tag);
    putU16(h.data() + 22, f.channels);
    putU32(h.data() + 24, f.sampleRate);
    putU32(h.data() + 28, f.bytesPerSecond);
    putU16(h.data() + 32, f.blockAlign);
    // The depth is fixed at 16 whatever f.bitsPerSample holds, because the samples are written as
    // 16-bit values.
    putU16(h.data() + 34, 16);
    std::memcpy(h.data() + 36, "data", 4);
    putU32(h.data() + 40, dataSize);
    return h;
}

CheckedResult readChecked(const std::string& path, CheckedFile& out, std::uint16_t channels)
{
    // The whole file is loaded and its chunks walked by the wave-sound
    // class, which checks every length against the bytes really there.
    CWaveSound sound;
    if (!sound.Load(path))
        return CheckedResult::CannotLoad;
    WaveFormatRecord fmt;
    std::size_t dataAt = 0;
    std::uint32_t dataLength = 0;
    if (!sound.GetFormat(fmt) ||
        !CWaveSound::findChunk(sound.image(), sound.size(), "data", dataAt, dataLength, true))
        return CheckedResult::NotWave;
    // The format is filled in before it is judged, so a caller can still inspect it after
    // NotSupported.
    out.format.tag = fmt.formatTag;
    out.format.channels = fmt.channels;
    out.format.sampleRate = fmt.samplesPerSec;
    out.format.bytesPerSecond = fmt.avgBytesPerSec;
    out.format.blockAlign = fmt.blockAlign;
    out.format.bitsPerSample = fmt.bitsPerSample;
    // Passing 0 for channels accepts any nonzero channel count.
    if (fmt.bitsPerSample != 16 || sound.SampleFormatTag() != 1 || fmt.channels == 0 ||
        (channels != 0 && fmt.channels != channels) || fmt.samplesPerSec < CWaveSound::LowestRate ||
        fmt.samplesPerSec > CWaveSound::HighestRate)
        return CheckedResult::NotSupported;
    // Whole frames only: a data chunk cut short ends with the last complete one.
    const std::size_t frameBytes = 2u * fmt.channels;
    // With two channels and 10 data bytes, frameBytes is 4, two whole frames remain and count is 4
    // samples; the last 2 bytes are dropped.
    const std::size_t count = dataLength / frameBytes * fmt.channels;
    out.dataSize = static_cast<std::uint32_t>(count * 2);
    out.samples.resize(count);
    const std::uint8_t* p = sound.image() + dataAt;
    for (std::size_t i = 0; i < count; ++i)
        out.samples[i] = static_cast<std::int16_t>(getU16(p + 2 * i));
    return CheckedResult::Ok;
}

std::string readFailureMessage(CheckedResult r, const std::string& path, const char* cannotOpen)
{
    if (r == CheckedResult::CannotLoad)
        return withPath(cannotOpen ? cannotOpen : MsgCannotOpen, path);
    return MsgFormatNotSupported;
}

// Mean power in decibels relative to a sample value of 1: a constant 1000 gives 60. All-zero input
// gives minus infinity through log10(0), the same as empty input, so callers test the result with
// isfinite before computing a gain.
double level(const std::int16_t* x, std::size_t n)
{
    if (n == 0)
        return -std::numeric_limits<double>::infinity();
    double s = 0;
    for (std::size_t i = 0; i < n; ++i)
        s += static_cast<double>(x[i]) * x[i];
    return 10.0 * std::log10(s / static_cast<double>(n));
}

double level(const double* x, std::size_t n)
{
    if (n == 0)
        return -std::numeric_limits<double>::infinity();
    double s = 0;
    for (std::size_t i = 0; i < n; ++i)
        s += x[i] * x[i];
    return 10.0 * std::log10(s / static_cast<double>(n));
}

std::int16_t toPcmLimited(double v)
{
    // NaN would pass both range tests below, and converting it to an integer is undefined.
    if (std::isnan(v))
        return 0;
    if (v > 32767.0)
        v = 32767.0;
    // The limits are symmetric, so -32768 is never produced here, unlike in toPcmTruncated.
    if (v < -32767.0)
        v = -32767.0;
    return static_cast<std::int16_t>(std::trunc(v));
}

std::int16_t toPcmTruncated(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 32767.0)
        return 32767;
    if (v <= -32768.0)
        return -32768;
    return static_cast<std::int16_t>(std::trunc(v));
}

bool writeFile(const std::string& path, const std::uint8_t* header, std::size_t headerSize,
               const std::vector<std::int16_t>& samples)
{
    std::string bytes(headerSize + samples.size() * 2, '\0');
    auto* out = reinterpret_cast<std::uint8_t*>(bytes.data());
    // A headerSize of 0 writes bare samples, and header is then not read.
    if (headerSize)
        std::memcpy(out, header, headerSize);
    for (std::size_t i = 0; i < samples.size(); ++i)
        putU16(out + headerSize + 2 * i, static_cast<std::uint16_t>(samples[i]));
    // The program's own sounds, made again whenever needed: no flush to the disk.
    return pv::replaceFile(path, bytes, pv::Durability::Unsynced);
}

bool writeFile(const std::string& path, const Header& header, const std::vector<std::int16_t>& samples)
{
    return writeFile(path, header.data(), header.size(), samples);
}

bool writeWave(const std::string& path, std::uint32_t sampleRate, std::uint16_t channels,
               const std::vector<std::int16_t>& samples)
{
    // The RIFF size (36 + data) must fit its 32 bits.
    if (channels == 0 || samples.size() > (std::size_t{0xFFFFFFFFu} - 36) / 2)
        return false;
    Format f;
    f.tag = 1;
    f.channels = channels;
    f.sampleRate = sampleRate;
    f.blockAlign = static_cast<std::uint16_t>(2 * channels);
    f.bytesPerSecond = sampleRate * f.blockAlign;
    const std::size_t frames = samples.size() / channels;
    // Incomplete frames are refused: 5 samples in 2 channels make 2 frames, and 4 differs from 5.
    if (frames * channels != samples.size())
        return false;
    return writeFile(path, canonicalHeader(f, static_cast<std::uint32_t>(samples.size() * 2)), samples);
}

std::string withPath(const char* text, const std::string& path)
{
    std::string s(text);
    // Only the first %s is replaced, and the path goes in as plain text, so percent signs in it
    // are harmless. Text without %s comes back unchanged.
    const auto at = s.find("%s");
    if (at != std::string::npos)
        s.replace(at, 2, path);
    return s;
}

}  // namespace pv::wave
