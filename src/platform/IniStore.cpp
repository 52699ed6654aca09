#include "platform/IniStore.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/CNumbers.h"
#include "platform/FileLock.h"
#include "platform/Path.h"
#include "platform/ReplaceFile.h"
#include "platform/TextLines.h"

namespace pv {

namespace {

// The line reader's limit, which the store's lines are read up to.
constexpr std::size_t MaxLineLength = 1u << 20;

// The mark that an editor may put at the start of a UTF-8 text file.
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// Values are kept on one line: a backslash, a line feed and a carriage return
// are written as "\\", "\n" and "\r". Any other backslash reads as itself, so
// a hand-written "C:\data" stays what it says.
std::string escapeValue(const std::string& v) {
    std::string out;
    out.reserve(v.size());
    for (char c : v) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out.push_back(c);
    }
    return out;
}

std::string unescapeValue(const std::string& v) {
    std::string out;
    out.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size()) {
            char n = v[i + 1];
            if (n == '\\') { out.push_back('\\'); ++i; continue; }
            if (n == 'n') { out.push_back('\n'); ++i; continue; }
            if (n == 'r') { out.push_back('\r'); ++i; continue; }
        }
        out.push_back(v[i]);
    }
    return out;
}

// Names are written on one line and must not end a section header or hold
// the "=" that ends a key.
std::string cleanName(const std::string& name, bool isKey) {
    std::string out;
    for (char c : name) {
        if (c == '\n' || c == '\r') continue;
        if (isKey && c == '=') continue;
        if (!isKey && c == ']') continue;
        out.push_back(c);
    }
    return trim(out);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A line of the file as the line reader reads it: cut at its limit, or else
// its "\r" dropped.
std::string asRead(std::string line) {
    if (line.size() > MaxLineLength)
        line.resize(MaxLineLength);
    else if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// The lines of a store's file as they stand, each without its "\n" (a "\r"
// before it kept), edited one key at a time: every other line stays as it is.
// A byte-order mark at the start is no text of the first line, and is kept.
class FileLines {
public:
    explicit FileLines(const std::string& text) {
        std::size_t from = 0;
        if (text.starts_with(ByteOrderMark)) {
            mark_ = ByteOrderMark;
            from = ByteOrderMark.size();
        }
        while (from < text.size()) {
            const std::size_t end = text.find('\n', from);
            if (end == std::string::npos) {
                lines_.push_back(text.substr(from));
                endsWithNewline_ = false;
                break;
            }
            lines_.push_back(text.substr(from, end - from));
            from = end + 1;
        }
        // New lines take the file's own line ends.
        crlf_ = !lines_.empty() && !lines_[0].empty() && lines_[0].back() == '\r';
    }

    // Every line of the key in the sections of that name takes the value; a
    // key the file lacks is added at the end of the last such section, or
    // in a new section at the end of the file.
    void set(const std::string& section, const std::string& key, const std::string& value) {
        std::size_t last = std::string::npos;
        bool found = false;
        forEachLine(section, [&](std::size_t i, bool isKey) {
            last = i;
            if (!isKey || !isLineOf(i, key)) return;
            std::string& line = lines_[i];
            const bool cr = !line.empty() && line.back() == '\r';
            line = line.substr(0, line.find('=') + 1) + escapeValue(value) + (cr ? "\r" : "");
            found = true;
        });
        if (found) return;
        const std::string entry = key + "=" + escapeValue(value) + eol();
        if (last != std::string::npos) {
            insert(last + 1, {entry});
            return;
        }
        std::vector<std::string> added;
        if (!lines_.empty() && !trim(lines_.back()).empty()) added.push_back(eol());
        added.push_back("[" + section + "]" + eol());
        added.push_back(entry);
        insert(lines_.size(), added);
    }

    // Every line of the key in the sections of that name goes.
    void remove(const std::string& section, const std::string& key) {
        std::vector<std::size_t> gone;
        forEachLine(section, [&](std::size_t i, bool isKey) {
            if (isKey && isLineOf(i, key)) gone.push_back(i);
        });
        for (auto it = gone.rbegin(); it != gone.rend(); ++it)
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*it));
    }

    const std::vector<std::string>& lines() const { return lines_; }

    std::string text() const {
        std::string out(mark_);
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            out += lines_[i];
            if (i + 1 < lines_.size() || endsWithNewline_) out += '\n';
        }
        return out;
    }

private:
    std::string eol() const { return crlf_ ? "\r" : ""; }

    void insert(std::size_t at, const std::vector<std::string>& added) {
        if (at >= lines_.size() && !endsWithNewline_) {
            // The last line gets the line end it lacked.
            if (crlf_) lines_.back() += '\r';
            endsWithNewline_ = true;
        }
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
    }

    // The key of a line as the store reads it.
    bool isLineOf(std::size_t i, const std::string& key) const {
        const std::string line = trim(asRead(lines_[i]));
        return equalsNoCase(cleanName(line.substr(0, line.find('=')), true), key);
    }

    // Calls `f`(index, holds a key) for the header and every line other than
    // a blank or a comment in the sections named `section`, as the store
    // reads the file.
    template <class F>
    void forEachLine(const std::string& section, F f) const {
        bool inside = false;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const std::string line = trim(asRead(lines_[i]));
            if (line.empty() || line[0] == ';' || line[0] == '#') continue;
            std::string name;
            if (isSectionHeader(line, &name)) {
                inside = equalsNoCase(cleanName(name, false), section);
                if (inside) f(i, false);
                continue;
            }
            if (inside) f(i, line.find('=') != std::string::npos);
        }
    }

    std::string_view mark_;
    std::vector<std::string> lines_;
    bool endsWithNewline_ = true;
    bool crlf_ = false;
};

}  // namespace

IniStore::IniStore(std::string resolvedPath) : path_(std::move(resolvedPath)) {}

bool IniStore::readNow(std::string& text) const {
    text.clear();
    if (path_.empty() || !path::exists(path_)) return true;
    if (path::isDirectory(path_)) return false;
    return readFileBytes(path_, text, MaxSettingsBytes) && text.size() <= MaxSettingsBytes;
}

void IniStore::parse(const std::string& text) {
    sections_.clear();
    // The current section is held by its name: adding a section moves the
    // others in memory.
    std::string current;
    bool inSection = false;
    const FileLines lines(text);
    for (const std::string& fileLine : lines.lines()) {
        const std::string raw = asRead(fileLine);
        std::string line = trim(raw);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        std::string name;
        if (isSectionHeader(line, &name)) {
            current = cleanName(name, false);
            inSection = true;
            if (!findSection(current)) sections_.push_back(Section{current, {}});
            continue;
        }
        std::size_t eq = line.find('=');
        if (eq == std::string::npos || !inSection) continue;
        std::string key = trim(line.substr(0, eq));
        // The value is taken from the raw line so blanks inside it are kept.
        std::string value = raw.substr(raw.find('=') + 1);
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.pop_back();
        put(current, key, unescapeValue(value));
    }
}

bool IniStore::load() {
    sections_.clear();
    changes_.clear();
    std::string text;
    if (!readNow(text)) return false;
    parse(text);
    return true;
}

bool IniStore::refresh() {
    std::string text;
    if (!readNow(text)) return false;
    parse(text);
    for (const Change& c : changes_) {
        if (c.value)
            put(c.section, c.key, *c.value);
        else
            erase(c.section, c.key);
    }
    return true;
}

bool IniStore::save() {
    saveProblem_.clear();
    if (path_.empty()) return false;
    const std::string cannot = path_ + " cannot be written";
    std::string folder = path::folderOf(path_);
    if (!folder.empty() && !path::ensureFolder(folder)) {
        saveProblem_ = cannot;
        return false;
    }
    // Another program's save of the same file is let finish first: what it
    // wrote is read and stays.
    const FileLock lock(path_, LockWaitMs);
    if (!lock.held()) {
        saveProblem_ = lock.timedOut() ? path_ + format(" is being saved by another program, which did not finish "
                                                        "within %d seconds",
                                                        LockWaitMs / 1000)
                                       : cannot;
        return false;
    }
    std::string now;
    if (!readNow(now)) {
        saveProblem_ = cannot;
        return false;
    }
    const bool existed = path::exists(path_);
    if (changes_.empty() && existed) {
        parse(now);
        return true;
    }
    FileLines lines(now);
    for (const Change& c : changes_) {
        if (c.value)
            lines.set(c.section, c.key, *c.value);
        else
            lines.remove(c.section, c.key);
    }
    const std::string text = lines.text();
    if (!replaceFile(path_, text)) {
        saveProblem_ = cannot;
        return false;
    }
    changes_.clear();
    parse(text);
    return true;
}

IniStore::Section* IniStore::findSection(const std::string& name) {
    for (Section& s : sections_)
        if (equalsNoCase(s.name, name)) return &s;
    return nullptr;
}

const IniStore::Section* IniStore::findSection(const std::string& name) const {
    for (const Section& s : sections_)
        if (equalsNoCase(s.name, name)) return &s;
    return nullptr;
}

std::optional<std::string> IniStore::value(const std::string& section, const std::string& key) const {
    const Section* s = findSection(cleanName(section, false));
    if (!s) return std::nullopt;
    std::string k = cleanName(key, true);
    for (const Entry& e : s->entries)
        if (equalsNoCase(e.key, k)) return e.value;
    return std::nullopt;
}

std::string IniStore::getString(const std::string& section, const std::string& key,
                                const std::string& fallback) const {
    std::optional<std::string> v = value(section, key);
    return v ? *v : fallback;
}

int IniStore::getInt(const std::string& section, const std::string& key, int fallback) const {
    std::optional<std::string> v = value(section, key);
    return v ? toInt(*v) : fallback;
}

void IniStore::put(const std::string& section, const std::string& key, const std::string& value) {
    std::string sname = cleanName(section, false);
    std::string k = cleanName(key, true);
    if (k.empty()) return;
    Section* s = findSection(sname);
    if (!s) {
        sections_.push_back(Section{sname, {}});
        s = &sections_.back();
    }
    for (Entry& e : s->entries) {
        if (equalsNoCase(e.key, k)) {
            e.value = value;
            return;
        }
    }
    s->entries.push_back(Entry{k, value});
}

void IniStore::note(const std::string& section, const std::string& key, std::optional<std::string> value) {
    const std::string sname = cleanName(section, false);
    const std::string k = cleanName(key, true);
    if (k.empty()) return;
    std::erase_if(changes_, [&](const Change& c) { return equalsNoCase(c.section, sname) && equalsNoCase(c.key, k); });
    changes_.push_back(Change{sname, k, std::move(value)});
}

void IniStore::setString(const std::string& section, const std::string& key, const std::string& value) {
    put(section, key, value);
    note(section, key, value);
}

void IniStore::setInt(const std::string& section, const std::string& key, int value) {
    setString(section, key, format("%d", value));
}

std::optional<std::vector<unsigned char>> IniStore::getBinary(const std::string& section,
                                                              const std::string& key) const {
    std::optional<std::string> v = value(section, key);
    if (!v) return std::nullopt;
    std::string hex = trim(*v);
    if (hex.size() % 2 != 0) return std::nullopt;
    std::vector<unsigned char> data;
    data.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        data.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return data;
}

void IniStore::setBinary(const std::string& section, const std::string& key,
                         const std::vector<unsigned char>& data) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(data.size() * 2);
    for (unsigned char b : data) {
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 0xF]);
    }
    setString(section, key, hex);
}

void IniStore::erase(const std::string& section, const std::string& key) {
    Section* s = findSection(cleanName(section, false));
    if (!s) return;
    std::string k = cleanName(key, true);
    for (auto it = s->entries.begin(); it != s->entries.end(); ++it) {
        if (equalsNoCase(it->key, k)) {
            s->entries.erase(it);
            return;
        }
    }
}

void IniStore::remove(const std::string& section, const std::string& key) {
    erase(section, key);
    note(section, key, std::nullopt);
}

std::vector<std::string> IniStore::keys(const std::string& section) const {
    std::vector<std::string> out;
    const Section* s = findSection(cleanName(section, false));
    if (s)
        for (const Entry& e : s->entries) out.push_back(e.key);
    return out;
}

namespace {

std::string userStorePath() {
    const char* folder = std::getenv("PV_CONFIG_HOME");
    std::string base;
    if (folder && *folder) {
        base = folder;
    } else if ((folder = std::getenv("XDG_CONFIG_HOME")) && *folder) {
        base = folder;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : path::tempFolder().c_str()) + "/.config";
    }
    return path::toSlashes(base + "/Corvenal Technology/Pravolin.ini");
}

// The stores live for the whole program; resetStores() empties them in place
// so references taken earlier stay valid and see the re-read values.
struct CachedStore {
    IniStore store;
    bool ready = false;
};

CachedStore& machineCache() {
    static CachedStore c;
    return c;
}

CachedStore& userCache() {
    static CachedStore c;
    return c;
}

IniStore& ready(CachedStore& c, const std::string& path) {
    if (!c.ready) {
        c.store = IniStore(path);
        c.store.load();
        c.ready = true;
    }
    return c.store;
}

}  // namespace

IniStore& machineStore() {
    CachedStore& c = machineCache();
    return ready(c, c.ready ? std::string() : path::programFolder() + "/Pravolin.ini");
}

IniStore& userStore() {
    CachedStore& c = userCache();
    return ready(c, c.ready ? std::string() : userStorePath());
}

void resetStores() {
    machineCache().store = IniStore();
    machineCache().ready = false;
    userCache().store = IniStore();
    userCache().ready = false;
}

}  // namespace pv
