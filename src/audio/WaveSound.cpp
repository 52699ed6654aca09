/*
 * Keeps a wave file's raw bytes in memory and interprets them only when asked. Format queries,
 * data copies and playback all go through findChunk, so lengths in the file are checked in one
 * place. Playback decodes the data chunk to floats, hands them to the shared AudioOutput and
 * records the returned id together with the owning object. That record is shared by every
 * CWaveSound and lets Free stop a sound that came from its own image. Load must succeed before
 * anything but the static functions has something to work on.
 */
#include "audio/WaveSound.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <chrono>
#include <limits>
#include <thread>

#include "audio/AudioOutput.h"
#include "platform/Path.h"

namespace {

// Assembles the value from little-endian bytes, so neither the host's byte order nor the alignment
// of p matters. The bytes are widened before the shift because p[3] << 24 could overflow a signed
// int.
std::uint32_t u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// The id of the sound last started from any CWaveSound, so that freeing an
// image stops only a sound that came from it.
struct PlayingImage {
    const void* owner = nullptr;
    std::uint64_t id = 0;
};
// A function-local static gives all CWaveSound objects the same record. Play fills it, and Free
// and Stop reset it.
PlayingImage& playing() {
    static PlayingImage p;
    return p;
}

}  // namespace

// Freeing here also clears the playing record when it names this object, so no pointer to a
// destroyed sound stays behind to match a later one at the same address.
CWaveSound::~CWaveSound() { Free(); }

// The old image goes first, so a failed load leaves the object empty rather than holding the
// previous sound.
bool CWaveSound::Load(const std::string& path) {
    Free();
    std::ifstream in(pv::path::resolve(path), std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    // tellg gives -1 on failure. The upper limit of 2147483647 bytes also means that a clipped
    // chunk length from such an image fits in 32 bits.
    if (length < 0 || static_cast<unsigned long long>(length) > std::numeric_limits<std::int32_t>::max())
        return false;
    in.seekg(0, std::ios::beg);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    if (length > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), length)) return false;
    image_ = std::move(bytes);
    loaded_ = true;  // any file loads, even an empty one; the chunk walk judges it
    return true;
}

// On false, offset and length keep whatever the caller put in them. The first chunk with the id
// wins.
bool CWaveSound::findChunk(const std::uint8_t* image, std::size_t size, const char id[4],
                           std::size_t& offset, std::uint32_t& length, bool clip) {
    if (!image || size < 12) return false;
    if (std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "WAVE", 4) != 0) return false;
    // The form's own length is often wrong in files from recorders; the walk
    // is bounded by the bytes really there.
    std::size_t pos = 12;
    // A chunk header needs 8 bytes. With a 16-byte "fmt " chunk at 12, its body starts at 20, the
    // next header is at 36 and that chunk's body is at 44.
    while (pos + 8 <= size) {
        const std::uint32_t len = u32(image + pos + 4);
        const std::size_t body = pos + 8;
        const std::size_t left = size - body;
        if (std::memcmp(image + pos, id, 4) == 0) {
            if (len > left) {
                if (!clip) return false;
                length = static_cast<std::uint32_t>(left);
            } else {
                length = len;
            }
            offset = body;
            return true;
        }
        // Chunks are padded to an even length.
        const std::size_t skip = static_cast<std::size_t>(len) + (len & 1u);
        if (skip > left) return false;  // a chunk running past the end: nothing behind it
        pos = body + skip;
    }
    return false;
}

bool CWaveSound::GetFormat(WaveFormatRecord& format) const {
    if (isEmpty()) return false;
    std::size_t off = 0;
    std::uint32_t len = 0;
    // Clipping is off here, so a successful find with at least 16 bytes guarantees that the reads
    // up to p + 15 stay inside the image.
    if (!findChunk(image_.data(), image_.size(), "fmt ", off, len, false) || len < 16) return false;
    const std::uint8_t* p = image_.data() + off;
    format.formatTag = u16(p);
    format.channels = u16(p + 2);
    format.samplesPerSec = u32(p + 4);
    format.avgBytesPerSec = u32(p + 8);
    format.blockAlign = u16(p + 12);
    format.bitsPerSample = u16(p + 14);
    format.extraSize = len >= 18 ? u16(p + 16) : 0;
    return true;
}

std::uint32_t CWaveSound::GetDataSize() const {
    if (isEmpty()) return 0;
    std::size_t off = 0;
    std::uint32_t len = 0;
    if (!findChunk(image_.data(), image_.size(), "data", off, len, true)) return 0;
    return len;
}

bool CWaveSound::GetData(void* buffer) const {
    if (isEmpty() || !buffer) return false;
    std::size_t off = 0;
    std::uint32_t len = 0;
    if (!findChunk(image_.data(), image_.size(), "data", off, len, true)) return false;
    if (len > 0) std::memcpy(buffer, image_.data() + off, len);
    return true;
}

bool CWaveSound::Free() {
    if (isEmpty()) return false;
    // Only the sound last started is on record. If another object has played since, this one just
    // releases its bytes.
    PlayingImage& p = playing();
    if (p.owner == this) {
        pv::audio::AudioOutput::instance().stop(p.id);
        p = PlayingImage{};
    }
    // Swapping with an empty vector gives the memory back, whereas clear() would keep the
    // capacity.
    std::vector<std::uint8_t>().swap(image_);
    loaded_ = false;
    return true;
}

void CWaveSound::Stop() {
    pv::audio::AudioOutput::instance().stop();
    // Resetting the record keeps a later Free from stopping by an id that is no longer current.
    playing() = PlayingImage{};
}

namespace {


// Converts the data chunk to floats in -1..1; false for a format we do not play.
bool decode(const WaveFormatRecord& f, const std::uint8_t* data, std::uint32_t size, std::vector<float>& out) {
    const std::uint16_t tag = f.formatTag;
    if (f.channels < 1 || f.channels > 2) return false;
    if (f.samplesPerSec < CWaveSound::LowestRate || f.samplesPerSec > CWaveSound::HighestRate) return false;
    const unsigned bytes = f.bitsPerSample / 8u;
    if (f.bitsPerSample % 8u != 0 || bytes == 0 || bytes > 4) return false;
    // The frame size comes from the bits and channels, not from the header's blockAlign. A
    // trailing partial frame is dropped: 7 bytes of 16-bit stereo give one 4-byte frame, so two
    // values.
    const std::size_t frameBytes = static_cast<std::size_t>(bytes) * f.channels;
    const std::size_t frames = size / frameBytes;
    out.resize(frames * f.channels);
    const std::size_t n = out.size();
    if (tag == 3) {
        if (bytes != 4) return false;
        for (std::size_t i = 0; i < n; ++i) {
            std::uint32_t bits = u32(data + 4 * i);
            float v;
            std::memcpy(&v, &bits, 4);
            // Float samples may lie outside full scale (or be no number at
            // all); the output never goes beyond what a 16-bit file can give.
            out[i] = std::isnan(v) ? 0.0f : std::clamp(v, -1.0f, 1.0f);
        }
        return true;
    }
    if (tag != 1) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* p = data + bytes * i;
        switch (bytes) {
        // 8-bit wave samples are unsigned with silence at 128, so 0 gives -1.0 and 255 gives about
        // 0.992. The wider formats are signed.
        case 1: out[i] = static_cast<float>((static_cast<int>(p[0]) - 128) / 128.0); break;
        case 2: out[i] = static_cast<float>(static_cast<std::int16_t>(u16(p)) / 32768.0); break;
        case 3: {
            // The three bytes go into the top of a 32-bit word, and the shift back by 8 carries
            // the sign down: FF FF FF becomes -1 rather than 16777215.
            std::int32_t v = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 |
                                                       static_cast<std::uint32_t>(p[1]) << 16 |
                                                       static_cast<std::uint32_t>(p[2]) << 24) >> 8;
            out[i] = static_cast<float>(v / 8388608.0);
            break;
        }
        default: out[i] = static_cast<float>(static_cast<std::int32_t>(u32(p)) / 2147483648.0); break;
        }
    }
    return true;
}

}  // namespace

std::uint16_t CWaveSound::SampleFormatTag() const {
    WaveFormatRecord f;
    if (!GetFormat(f)) return 0;
    // The extensible format names its real format in the first two bytes of
    // its sub-format id.
    std::size_t off = 0;
    std::uint32_t len = 0;
    // The tag lies at bytes 24 and 25 of the chunk, hence the minimum length of 26. A shorter
    // extensible record keeps 0xFFFE, which decode refuses.
    if (f.formatTag == 0xFFFE && findChunk(image_.data(), image_.size(), "fmt ", off, len, false) && len >= 26)
        return u16(image_.data() + off + 24);
    return f.formatTag;
}

bool CWaveSound::decodeForPlay(std::vector<float>& samples, WaveFormatRecord& f) const {
    if (isEmpty() || !GetFormat(f)) return false;
    std::size_t off = 0;
    std::uint32_t len = 0;
    if (!findChunk(image_.data(), image_.size(), "data", off, len, true)) return false;
    // Replacing the tag lets decode treat extensible files as plain PCM or float.
    f.formatTag = SampleFormatTag();
    return decode(f, image_.data() + off, len, samples);
}

// Runs the same full decoding as Play and throws the samples away, so the two agree on the format,
// but a call costs time and memory in proportion to the data.
bool CWaveSound::IsPlayable() const {
    std::vector<float> samples;
    WaveFormatRecord f;
    return decodeForPlay(samples, f);
}

bool CWaveSound::Play(bool asynchronous, bool looped) {
    // Cleared first, so a start that fails does not leave the id of an earlier sound.
    playId_ = 0;
    std::vector<float> samples;
    WaveFormatRecord f;
    if (!decodeForPlay(samples, f)) return false;
    auto& output = pv::audio::AudioOutput::instance();
    // Must be worked out before samples is moved into the output. decode has already ensured that
    // neither divisor is zero; 22050 frames at 44100 Hz give 500 ms, so the wait below ends after
    // 2500 ms at the latest.
    const auto durationMs = static_cast<long long>(samples.size() / f.channels * 1000 / f.samplesPerSec);
    const std::uint64_t id = output.play(std::move(samples), f.channels, static_cast<int>(f.samplesPerSec), looped);
    if (id == 0) return false;
    playing() = PlayingImage{this, id};
    playId_ = id;
    if (!asynchronous && !looped) {
        // A device that stops consuming must not hang the caller.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(durationMs + 2000);
        while (output.isPlaying(id) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
