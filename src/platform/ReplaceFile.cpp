#include "platform/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

namespace pv {

namespace {

// As many links as the system itself follows in one path.
constexpr int MaxLinks = 40;

std::string folderOf(const std::string& file) {
    const std::string::size_type slash = file.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return file.substr(0, slash);
}

// The text of the link `link`; empty when it cannot be read.
std::string readLink(const std::string& link) {
    std::string to(PATH_MAX, '\0');
    const ssize_t n = ::readlink(link.c_str(), to.data(), to.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= to.size()) return std::string();
    to.resize(static_cast<std::size_t>(n));
    return to;
}

// The process's file creation mask, read where the system tells it, so
// that no other thread's file is made while the mask is changed to learn it.
mode_t creationMask() {
    static const mode_t mask = [] {
        if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
            char line[256];
            unsigned value = 0;
            bool found = false;
            while (!found && std::fgets(line, sizeof line, f)) found = std::sscanf(line, "Umask: %o", &value) == 1;
            std::fclose(f);
            if (found) return static_cast<mode_t>(value);
        }
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    return mask;
}

// The new file `fd` takes the owner, group and mode of the one it replaces
// (`old`), each as far as this process may give them: a group it may not
// give takes its rights with it, so no one gets to read the file who could
// not before. A new file gets the mode of any file the process creates.
void takeOver(int fd, const struct stat* old) {
    if (!old) {
        ::fchmod(fd, 0666 & ~creationMask());
        return;
    }
    mode_t mode = old->st_mode & 07777;
    if (::fchown(fd, old->st_uid, old->st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), old->st_gid) != 0)
        mode &= static_cast<mode_t>(~(S_IRWXG | S_ISGID));
    ::fchmod(fd, mode);
}

bool writeAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string linkTarget(const std::string& path) {
    std::string at = path;
    for (int hop = 0; hop <= MaxLinks; ++hop) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        std::string to = readLink(at);
        if (to.empty()) return std::string();
        at = to[0] == '/' ? to : folderOf(at) + "/" + to;
    }
    return std::string();
}

bool replaceFile(const std::string& path, std::string_view bytes, Durability durability) {
    if (path.empty()) return false;
    const std::string target = linkTarget(path);
    if (target.empty()) return false;
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    // A folder or a device in the file's place is not replaced.
    if (replacing && !S_ISREG(old.st_mode)) return false;
    std::string temp = target + ".tmp-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = writeAll(fd, bytes);
    if (ok) takeOver(fd, replacing ? &old : nullptr);
    const bool synced = durability == Durability::Synced;
    if (ok && synced && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(temp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    if (synced) {
        // Make the rename itself durable.
        const int folder = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    }
    return true;
}

}  // namespace pv
