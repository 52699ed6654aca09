#include "platform/IniStore.h"

#include <cstdlib>
#include <cstdio>

#include "platform/Archive.h"
#include "platform/CNumbers.h"
#include "platform/Path.h"
#include "platform/TextLines.h"

namespace pv {

namespace {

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

}  // namespace

IniStore::IniStore(std::string resolvedPath) : path_(std::move(resolvedPath)) {}

bool IniStore::load() {
    sections_.clear();
    if (path_.empty() || !path::exists(path_)) return true;
    if (path::isDirectory(path_)) return false;
    std::vector<std::string> lines;
    if (!readLines(path_, lines, 1u << 20, MaxSettingsBytes)) return false;
    // The current section is held by its name: adding a section moves the
    // others in memory.
    std::string current;
    bool inSection = false;
    for (const std::string& raw : lines) {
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
        std::size_t rawEq = raw.find('=');
        std::string value = raw.substr(rawEq + 1);
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.pop_back();
        setString(current, key, unescapeValue(value));
    }
    return true;
}

bool IniStore::save() const {
    if (path_.empty()) return false;
    std::string folder = path::folderOf(path_);
    if (!folder.empty() && !path::ensureFolder(folder)) return false;
    std::string text;
    bool first = true;
    for (const Section& s : sections_) {
        if (!first) text += "\n";
        first = false;
        text += "[" + s.name + "]\n";
        for (const Entry& e : s.entries) text += e.key + "=" + escapeValue(e.value) + "\n";
    }
    ArchiveWriter out;
    out.writeBytes(text.data(), text.size());
    return out.saveToFile(path_);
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

void IniStore::setString(const std::string& section, const std::string& key, const std::string& value) {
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

void IniStore::remove(const std::string& section, const std::string& key) {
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
