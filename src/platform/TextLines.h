#pragma once
// Line-oriented reading of the program's 8-bit text files.
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/RegularFile.h"

namespace pv {

// Reads a text file line by line as bytes. A line longer than the limit is
// cut at the limit and the rest of that line is skipped (like a fixed buffer
// of limit+1 characters); a trailing "\r" is dropped.
class LineReader {
public:
    LineReader() = default;
    explicit LineReader(const std::string& resolvedPath, std::size_t maxLength = 1023);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Opens only a regular file of at most maxFileBytes; refusal() says why not.
    bool open(const std::string& resolvedPath, std::size_t maxLength = 1023,
              std::uint64_t maxFileBytes = NoSizeLimit);
    FileRefusal refusal() const { return refusal_; }
    bool isOpen() const { return file_ != nullptr; }
    // False at the end of the file.
    bool readLine(std::string& line);
    // Back to the first line.
    void rewind();
    void close();
    // 1-based number of the line last read.
    int lineNumber() const { return lineNumber_; }

private:
    std::FILE* file_ = nullptr;
    std::size_t maxLength_ = 1023;
    int lineNumber_ = 0;
    FileRefusal refusal_ = FileRefusal::None;
};

// Whole file as lines (same rules as LineReader); false when it cannot be
// opened or is refused (`why` tells which).
bool readLines(const std::string& resolvedPath, std::vector<std::string>& lines,
               std::size_t maxLength = 1023, std::uint64_t maxFileBytes = NoSizeLimit, FileRefusal* why = nullptr);

// The file's bytes, at most `maxBytes` + 1 of them (so a caller can tell a
// file over its limit); false when it cannot be read or is not a regular
// file (a folder, a device, a pipe).
bool readFileBytes(const std::string& resolvedPath, std::string& bytes, std::size_t maxBytes);

// Blanks (space, tab, CR, LF) removed at both ends.
std::string trim(const std::string& s);
std::string toUpperAscii(std::string s);
std::string toLowerAscii(std::string s);
bool equalsNoCase(const std::string& a, const std::string& b);

// The key-in-line rule of configuration and module files: the key's text,
// "=" included and in the case written, is found anywhere in the line; the
// value is the line with every occurrence of that text removed, trimmed.
bool matchKey(const std::string& line, const std::string& key, std::string* value = nullptr);

// A "[NAME]" section header: true and the name (trimmed, case kept) when the
// trimmed line starts with "[" and holds "]".
bool isSectionHeader(const std::string& line, std::string* name = nullptr);

}  // namespace pv
