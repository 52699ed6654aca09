/*
 * Reads 8-bit text files by line or as a whole, and takes keys and section names out of their
 * lines. Both ways of reading open the file through openRegularFile, and readLines is a loop over
 * LineReader, so the cutting and line-end rules stand in one place. The text helpers below work on
 * bytes and ASCII letters only, whatever the locale.
 */
#include "platform/TextLines.h"

#include <algorithm>

namespace pv {

LineReader::LineReader(const std::string& resolvedPath, std::size_t maxLength) {
    open(resolvedPath, maxLength);
}

LineReader::~LineReader() { close(); }

bool LineReader::open(const std::string& resolvedPath, std::size_t maxLength, std::uint64_t maxFileBytes) {
    // Lets one reader be used for file after file without leaking the earlier handle.
    close();
    maxLength_ = maxLength;
    lineNumber_ = 0;
    file_ = openRegularFile(resolvedPath, maxFileBytes, &refusal_);
    return file_ != nullptr;
}

bool LineReader::readLine(std::string& line) {
    line.clear();
    if (!file_) return false;
    bool any = false;
    bool cut = false;
    int c;
    while ((c = std::getc(file_)) != EOF) {
        any = true;
        if (c == '\n') break;
        // Past the limit the loop still reads up to the newline, so the next call starts at a true
        // line start.
        if (line.size() < maxLength_)
            line.push_back(static_cast<char>(c));
        else
            cut = true;
    }
    // An empty line has read its '\n' and counts; only the end of the file reads nothing. "a\n\nb"
    // gives three lines, and a final '\n' adds none.
    if (!any) return false;
    // In a cut line the last character kept is not the line's end, so a '\r' there is content and
    // stays.
    if (!cut && !line.empty() && line.back() == '\r') line.pop_back();
    ++lineNumber_;
    return true;
}

void LineReader::rewind() {
    if (file_) std::rewind(file_);
    lineNumber_ = 0;
}

void LineReader::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

bool readFileBytes(const std::string& resolvedPath, std::string& bytes, std::size_t maxBytes) {
    bytes.clear();
    // Only a regular file: a pipe would block, a device never end.
    std::FILE* f = openRegularFile(resolvedPath, NoSizeLimit);
    if (!f) return false;
    char buffer[65536];
    std::size_t n;
    // With maxBytes 10 and a file of 25 bytes, the first read appends 11 and the loop ends, which
    // shows the caller that the file is too long.
    while (bytes.size() <= maxBytes && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, std::min(n, maxBytes + 1 - bytes.size()));
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) bytes.clear();
    return !failed;
}

bool readLines(const std::string& resolvedPath, std::vector<std::string>& lines, std::size_t maxLength,
               std::uint64_t maxFileBytes, FileRefusal* why) {
    lines.clear();
    LineReader reader;
    const bool opened = reader.open(resolvedPath, maxLength, maxFileBytes);
    // Set before the return, so that the caller learns the reason for a failed open too.
    if (why) *why = reader.refusal();
    if (!opened) return false;
    std::string line;
    while (reader.readLine(line)) lines.push_back(line);
    return true;
}

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

std::string trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::string toUpperAscii(std::string s) {
    for (char& c : s) c = upper(c);
    return s;
}

std::string toLowerAscii(std::string s) {
    for (char& c : s) c = lower(c);
    return s;
}

bool equalsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool matchKey(const std::string& line, const std::string& key, std::string* value) {
    std::size_t pos = line.find(key);
    // An empty key is found in every line, and its value is then the whole line, trimmed.
    if (pos == std::string::npos) return false;
    if (value) {
        // Every occurrence of the key's text is removed, not only the first.
        std::string rest;
        std::size_t from = 0;
        // The search runs over the untouched line, so text that only a removal joins is not taken
        // for the key. For "A=", the line "A=1 A=2" leaves "1 " and "2", so the value is "1 2".
        for (; pos != std::string::npos && !key.empty(); pos = line.find(key, from)) {
            rest.append(line, from, pos - from);
            from = pos + key.size();
        }
        rest.append(line, from, std::string::npos);
        *value = trim(rest);
    }
    return true;
}

bool isSectionHeader(const std::string& line, std::string* name) {
    std::string t = trim(line);
    if (t.empty() || t[0] != '[') return false;
    std::size_t close = t.find(']');
    if (close == std::string::npos) return false;
    // Text after the first "]" is ignored: "[ A ]x" gives "A", and "[]" is a header with an empty
    // name.
    if (name) *name = trim(t.substr(1, close - 1));
    return true;
}

}  // namespace pv
