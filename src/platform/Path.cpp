#include "platform/Path.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/Text1252.h"
#include "platform/TextLines.h"

namespace fs = std::filesystem;

namespace pv::path {

namespace {

std::mutex& folderMutex() {
    static std::mutex m;
    return m;
}

std::string& folderStorage() {
    static std::string folder;
    return folder;
}

bool folderSet = false;

std::string withoutTrailingSlash(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

bool hasDriveLetter(const std::string& p) {
    return p.size() >= 2 && p[1] == ':' &&
           ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

bool existsExactly(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

std::vector<std::string> splitParts(const std::string& p) {
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < p.size()) {
        std::size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        if (j > i) parts.push_back(p.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

// The entry of `folder` whose name equals `name` regardless of ASCII case.
// When several do (possible on this file system), the smallest by byte order
// is taken so the choice never depends on the directory's order.
bool findNoCase(const std::string& folder, const std::string& name, std::string& found) {
    DIR* dir = ::opendir(folder.empty() ? "/" : folder.c_str());
    if (!dir) return false;
    bool any = false;
    while (dirent* e = ::readdir(dir)) {
        std::string entry = e->d_name;
        if (entry == "." || entry == "..") continue;
        if (!equalsNoCase(entry, name)) continue;
        if (!any || entry < found) found = entry;
        any = true;
    }
    ::closedir(dir);
    return any;
}

// A part written on Windows in code page 1252, as its UTF-8 name on disk:
// exactly, else regardless of ASCII case.
bool findAs1252(const std::string& folder, const std::string& part, std::string& found) {
    const std::string utf8 = utf8From1252(part);
    if (utf8 == part) return false;  // nothing but ASCII
    if (existsExactly(folder + "/" + utf8)) {
        found = utf8;
        return true;
    }
    return findNoCase(folder, utf8, found);
}

// Walks an absolute "/"-path part by part. A part that does not exist with
// its exact name is looked up regardless of case; from the first part that
// cannot be found at all the rest is kept as written, so a file about to be
// created still lands in the existing (re-cased) folder.
std::string resolveAbsolute(const std::string& abs) {
    std::vector<std::string> parts = splitParts(abs);
    std::string current;  // "" stands for the root
    std::size_t i = 0;
    for (; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        std::string candidate = current + "/" + part;
        if (part == "." || part == ".." || existsExactly(candidate)) {
            current = candidate;
            continue;
        }
        std::string match;
        if (!findNoCase(current, part, match) && !findAs1252(current, part, match)) break;
        current += "/" + match;
    }
    for (; i < parts.size(); ++i) current += "/" + parts[i];
    return current.empty() ? std::string("/") : current;
}

}  // namespace

std::string currentFolder() {
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    return ec ? std::string(".") : withoutTrailingSlash(cwd.native());
}

const std::string& programFolder() {
    std::lock_guard<std::mutex> lock(folderMutex());
    if (!folderSet) {
        folderStorage() = currentFolder();
        folderSet = true;
    }
    return folderStorage();
}

void setProgramFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(folderMutex());
    folderStorage() = withoutTrailingSlash(toSlashes(folder));
    folderSet = true;
}

bool isAbsolute(const std::string& p) {
    if (p.empty()) return false;
    // A leading "\" is a root-relative Windows path; it is "/" here.
    if (p[0] == '/' || p[0] == '\\') return true;
    return p.find(':') != std::string::npos;
}

std::string toSlashes(const std::string& p) {
    std::string out;
    out.reserve(p.size());
    for (char c : p) {
        if (c == '\\') c = '/';
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out.push_back(c);
    }
    return out;
}

std::string join(const std::string& base, const std::string& rel) {
    if (isAbsolute(rel) || base.empty()) return toSlashes(rel);
    if (rel.empty()) return withoutTrailingSlash(toSlashes(base));
    return toSlashes(base + "/" + rel);
}

std::string absolute(const std::string& stored, const std::string& base) {
    return join(base.empty() ? programFolder() : base, stored);
}

// A drive-letter path ("C:\x\y") cannot exist here. It is tried as the same
// path below "/" ("/x/y", names matched regardless of case), and used so when
// that exists; otherwise the converted name ("C:/x/y") is returned so that
// the open fails with the name the file gave.
std::string resolve(const std::string& stored, const std::string& base) {
    if (stored.empty()) return std::string();
    std::string abs = absolute(stored, base);
    if (hasDriveLetter(abs)) {
        std::string rest = abs.substr(2);
        if (!rest.empty() && rest[0] == '/') {
            std::string mapped = resolveAbsolute(rest);
            if (existsExactly(mapped)) return mapped;
        }
        return abs;
    }
    if (abs.empty() || abs[0] != '/') return abs;  // some other "x:" form
    return resolveAbsolute(abs);
}

std::string makeRelative(const std::string& p, const std::string& folder) {
    if (folder.empty() || p.size() <= folder.size()) return p;
    if (p.compare(0, folder.size(), folder) != 0) return p;
    char next = p[folder.size()];
    if (next != '/' && next != '\\') return p;
    return p.substr(folder.size() + 1);
}

QString shown(const std::string& stored) { return fromEightBit(stored); }

std::string toStored(const QString& text, const std::string& was) {
    if (text == shown(was)) return was;
    return text.toUtf8().toStdString();
}

std::string fileName(const std::string& p) {
    std::size_t i = p.find_last_of("/\\");
    return i == std::string::npos ? p : p.substr(i + 1);
}

std::string folderOf(const std::string& p) {
    std::size_t i = p.find_last_of("/\\");
    return i == std::string::npos ? std::string() : p.substr(0, i);
}

std::string extension(const std::string& p) {
    std::string name = fileName(p);
    std::size_t i = name.rfind('.');
    return i == std::string::npos ? std::string() : name.substr(i);
}

bool exists(const std::string& resolvedPath) {
    struct stat st;
    return !resolvedPath.empty() && ::stat(resolvedPath.c_str(), &st) == 0;
}

bool isDirectory(const std::string& resolvedPath) {
    struct stat st;
    return !resolvedPath.empty() && ::stat(resolvedPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ensureFolder(const std::string& resolvedPath) {
    if (resolvedPath.empty()) return false;
    std::error_code ec;
    fs::create_directories(resolvedPath, ec);
    return isDirectory(resolvedPath);
}

std::string tempFolder() {
    const char* t = std::getenv("TMPDIR");
    std::string folder = (t && *t) ? std::string(t) : std::string("/tmp");
    return withoutTrailingSlash(folder);
}

std::string mapFallback(const std::string& windowsPath) {
    std::string p = toSlashes(windowsPath);
    if (hasDriveLetter(p) && p.size() > 3 && p[2] == '/') {
        std::vector<std::string> parts = splitParts(p.substr(3));
        // A file at the root of a drive.
        if (parts.size() == 1) return tempFolder() + "/" + parts[0];
        // A file in the Windows temporary folder.
        if (parts.size() == 3 && equalsNoCase(parts[1], "temp") &&
            (equalsNoCase(parts[0], "windows") || equalsNoCase(parts[0], "winnt")))
            return tempFolder() + "/" + parts[2];
    }
    return resolve(windowsPath);
}

OpenedFile::~OpenedFile() { close(); }

OpenedFile::OpenedFile(OpenedFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

OpenedFile& OpenedFile::operator=(OpenedFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

OpenedFile OpenedFile::forReading(const std::string& resolvedPath) {
    if (resolvedPath.empty()) return {};
    // Non-blocking, so that a pipe without a writer is refused at once.
    const int fd = ::open(resolvedPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {};
    }
    return OpenedFile(fd);
}

OpenedFile OpenedFile::forWriting(const std::string& resolvedPath) {
    if (resolvedPath.empty()) return {};
    const int fd = ::open(resolvedPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return fd < 0 ? OpenedFile() : OpenedFile(fd);
}

QString OpenedFile::qtName() const {
    return fd_ < 0 ? QString() : QStringLiteral("/proc/self/fd/%1").arg(fd_);
}

QUrl OpenedFile::qtUrl() const { return fd_ < 0 ? QUrl() : QUrl::fromLocalFile(qtName()); }

void OpenedFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

QUrl fileUrl(const std::string& resolvedPath, const std::string& fragment) {
    QByteArray encoded = "file://" + QByteArray::fromStdString(resolvedPath).toPercentEncoding("/");
    if (!fragment.empty()) encoded += "#" + QByteArray::fromStdString(fragment).toPercentEncoding();
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

std::string pathOf(const QUrl& url) {
    if (!url.isLocalFile()) return std::string();
    // Fully encoded, every byte that is not ASCII is "%xx" again, whether the
    // URL holds it undecoded (not UTF-8) or as a character.
    std::string path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
    const QString host = url.host(QUrl::FullyEncoded);
    if (!host.isEmpty()) path = "//" + host.toStdString() + path;
    return path;
}

std::string pathOfFileAddress(const std::string& address) {
    // Bytes a URL cannot hold as written are percent-encoded first, so the
    // URL keeps them; "%" itself stays, as the address's own escapes.
    QByteArray encoded;
    for (const char c : address) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 || b <= 0x20 || b == 0x7F) encoded += "%" + QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
        else encoded += c;
    }
    return pathOf(QUrl::fromEncoded(encoded, QUrl::TolerantMode));
}

}  // namespace pv::path
