#pragma once
// The archive codec of every binary state file: status files, task settings,
// layouts, calibration tables and user files. Little-endian, no padding,
// encoded byte by byte.
//
// Reading never throws and never reads past the end: every read returns false
// once the data runs out (and stays failed), so a caller decodes a whole file
// into a staging copy and applies it only when everything was read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/LogFont.h"

namespace pv {

class ArchiveWriter {
public:
    void writeInt(std::int32_t v);
    void writeDouble(double v);
    void writeByte(std::uint8_t v);
    // Length below 255: one byte; 255..65533: 0xFF then 2 bytes; longer:
    // 0xFF, 0xFFFF, then 4 bytes.
    void writeString(const std::string& s);
    void writeFont(const LogFont& f);
    void writeBytes(const void* data, std::size_t n);

    const std::vector<std::uint8_t>& bytes() const { return data_; }
    std::size_t size() const { return data_.size(); }
    // Writes the file whole through replaceFile (platform/ReplaceFile.h):
    // flushed, under a temporary name renamed over the file where its links
    // lead. False (and the target untouched) when anything fails.
    bool saveToFile(const std::string& resolvedPath) const;

private:
    std::vector<std::uint8_t> data_;
};

class ArchiveReader {
public:
    ArchiveReader() = default;
    explicit ArchiveReader(std::vector<std::uint8_t> data) : data_(std::move(data)) {}
    // Reads a whole file; false when it cannot be read.
    bool loadFile(const std::string& resolvedPath);

    bool readInt(std::int32_t& v);
    bool readDouble(double& v);
    bool readByte(std::uint8_t& v);
    // Also refuses a length that runs past the end of the data.
    bool readString(std::string& s);
    bool readFont(LogFont& f);
    bool readBytes(void* out, std::size_t n);

    // True while no read has failed.
    bool ok() const { return ok_; }
    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return data_.size() - pos_; }
    bool atEnd() const { return pos_ >= data_.size(); }
    std::size_t size() const { return data_.size(); }

private:
    bool take(std::size_t n);
    std::vector<std::uint8_t> data_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace pv
