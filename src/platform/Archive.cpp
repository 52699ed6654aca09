/*
 * Encodes values into a growing byte buffer and decodes them again, least significant byte first
 * whatever the machine's own byte order. The writer only appends, and saveToFile passes the whole
 * buffer on at once. In the reader, take() checks the remaining length and clears ok_ on a
 * shortfall; the position moves only after that check. The data carries no tags or field names, so
 * reads must follow the order and widths of the writes.
 */
#include "platform/Archive.h"

#include <cstdio>
#include <cstring>

#include "platform/RegularFile.h"
#include "platform/ReplaceFile.h"

namespace pv {

namespace {
// A logical font's face name holds at most 31 characters (32 with its
// terminator); longer names are cut when written and when read.
constexpr std::size_t MaxFaceName = 31;
}  // namespace

void ArchiveWriter::writeInt(std::int32_t v) {
    // Shifting the unsigned value keeps the two's complement bits of a negative number: -2 is
    // stored as FE FF FF FF.
    auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) data_.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

void ArchiveWriter::writeDouble(double v) {
    std::uint64_t u;
    static_assert(sizeof u == sizeof v);
    // The bit pattern is copied, not the value converted, so -0.0 and NaN survive too; 1.0 becomes
    // six 00 bytes, then F0 3F.
    std::memcpy(&u, &v, sizeof u);
    for (int i = 0; i < 8; ++i) data_.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

void ArchiveWriter::writeByte(std::uint8_t v) { data_.push_back(v); }

void ArchiveWriter::writeString(const std::string& s) {
    const std::size_t n = s.size();
    if (n < 0xFF) {
        writeByte(static_cast<std::uint8_t>(n));
    } else if (n < 0xFFFE) {
        // A length of 300 (0x012C) is stored as FF 2C 01.
        writeByte(0xFF);
        writeByte(static_cast<std::uint8_t>(n));
        writeByte(static_cast<std::uint8_t>(n >> 8));
    } else {
        // This form starts at 0xFFFE because readString takes that 16-bit value as the
        // wide-character marker and 0xFFFF as the sign that four length bytes follow.
        writeByte(0xFF);
        writeByte(0xFF);
        writeByte(0xFF);
        writeInt(static_cast<std::int32_t>(static_cast<std::uint32_t>(n)));
    }
    writeBytes(s.data(), n);
}

// readFont must take the members in this same order and with these widths; a change to one alone
// shifts everything read afterwards.
void ArchiveWriter::writeFont(const LogFont& f) {
    // The members in the alphabetical order of their classic names.
    writeByte(f.charSet);
    writeByte(f.clipPrecision);
    writeInt(f.escapement);
    writeString(f.faceName.substr(0, MaxFaceName));
    writeInt(f.height);
    writeByte(f.italic);
    writeInt(f.orientation);
    writeByte(f.outPrecision);
    writeByte(f.pitchAndFamily);
    writeByte(f.quality);
    writeByte(f.strikeOut);
    writeByte(f.underline);
    writeInt(f.weight);
    writeInt(f.width);
}

void ArchiveWriter::writeBytes(const void* data, std::size_t n) {
    if (n == 0) return;
    const auto* p = static_cast<const std::uint8_t*>(data);
    data_.insert(data_.end(), p, p + n);
}

bool ArchiveWriter::saveToFile(const std::string& resolvedPath) const {
    return replaceFile(resolvedPath,
                       std::string_view(reinterpret_cast<const char*>(data_.data()), data_.size()));
}

bool ArchiveReader::loadFile(const std::string& resolvedPath) {
    data_.clear();
    pos_ = 0;
    ok_ = true;
    std::FILE* f = openRegularFile(resolvedPath, MaxArchiveBytes);
    if (!f) {
        ok_ = false;
        return false;
    }
    std::uint8_t buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data_.insert(data_.end(), buffer, buffer + n);
    // fread returns 0 both at the end of the file and on an error, so only ferror tells them
    // apart, and it must be asked before fclose. A partly read file is then dropped, not decoded
    // as a shorter one.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        data_.clear();
        ok_ = false;
        return false;
    }
    return true;
}

bool ArchiveReader::take(std::size_t n) {
    if (!ok_) return false;
    // Comparing with what remains avoids pos_ + n, which could wrap for a huge n. The subtraction
    // cannot wrap, as pos_ never passes the size.
    if (n > data_.size() - pos_) {
        ok_ = false;
        return false;
    }
    return true;
}

bool ArchiveReader::readInt(std::int32_t& v) {
    if (!take(4)) return false;
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(data_[pos_ + i]) << (8 * i);
    pos_ += 4;
    v = static_cast<std::int32_t>(u);
    return true;
}

bool ArchiveReader::readDouble(double& v) {
    if (!take(8)) return false;
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= static_cast<std::uint64_t>(data_[pos_ + i]) << (8 * i);
    pos_ += 8;
    std::memcpy(&v, &u, sizeof v);
    return true;
}

bool ArchiveReader::readByte(std::uint8_t& v) {
    if (!take(1)) return false;
    v = data_[pos_++];
    return true;
}

bool ArchiveReader::readString(std::string& s) {
    // The whole item is checked before anything is consumed for good, so a
    // failed read leaves `s` as it was.
    if (!ok_) return false;
    std::size_t start = pos_;
    std::uint8_t b;
    std::size_t n = 0;
    if (!readByte(b)) return false;
    if (b < 0xFF) {
        n = b;
    } else {
        std::uint8_t lo, hi;
        if (!readByte(lo) || !readByte(hi)) return false;
        std::uint16_t w = static_cast<std::uint16_t>(lo | (hi << 8));
        if (w == 0xFFFE) {
            // The marker of a wide-character string, which this program
            // never writes: refused.
            ok_ = false;
            // The position returns to the length byte, so position() names the start of the
            // refused string.
            pos_ = start;
            return false;
        }
        if (w < 0xFFFF) {
            n = w;
        } else {
            std::int32_t d;
            if (!readInt(d)) return false;
            // Going through the unsigned type keeps a length with the top bit set from turning
            // negative: FF FF FF FF means 4294967295, which take() then holds against the
            // remaining data.
            n = static_cast<std::uint32_t>(d);
        }
    }
    if (!take(n)) return false;
    s.assign(reinterpret_cast<const char*>(data_.data() + pos_), n);
    pos_ += n;
    return true;
}

bool ArchiveReader::readFont(LogFont& f) {
    // Members are decoded into a temporary, so f changes only when all of them were read; the &&
    // chain stops at the first failure.
    LogFont t;
    std::string face;
    bool ok = readByte(t.charSet) && readByte(t.clipPrecision) && readInt(t.escapement) &&
              readString(face) && readInt(t.height) && readByte(t.italic) && readInt(t.orientation) &&
              readByte(t.outPrecision) && readByte(t.pitchAndFamily) && readByte(t.quality) &&
              readByte(t.strikeOut) && readByte(t.underline) && readInt(t.weight) && readInt(t.width);
    if (!ok) return false;
    if (face.size() > MaxFaceName) face.resize(MaxFaceName);
    t.faceName = face;
    f = t;
    return true;
}

bool ArchiveReader::readBytes(void* out, std::size_t n) {
    if (!take(n)) return false;
    if (n) std::memcpy(out, data_.data() + pos_, n);
    pos_ += n;
    return true;
}

}  // namespace pv
