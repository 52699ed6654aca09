#include "results/ReportFilesAppend.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/CNumbers.h"
#include "platform/Path.h"

namespace pv {
namespace {

std::string systemError(int err) { return std::strerror(err); }

bool writeAll(int fd, const char* data, std::size_t size, int& err) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool syncFolderOf(const std::string& file) {
    std::string folder = path::folderOf(file);
    if (folder.empty()) folder = ".";
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return false;
    bool ok = ::fsync(dfd) == 0;
    ::close(dfd);
    return ok;
}

// Reads a marker: the file's length before the record and the record's size
// ("<length> <size>\n"; a marker of the length alone has size -1, unknown).
// False when the marker is incomplete (the process died while writing it,
// before the record was started).
bool readMarker(const std::string& marker, off_t& length, off_t& size) {
    // Non-blocking: a pipe put in the marker's place must not hang the append.
    int fd = ::open(marker.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    char buf[64];
    ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 1 || buf[n - 1] != '\n') return false;
    buf[n - 1] = '\0';
    int blanks = 0;
    for (ssize_t i = 0; i < n - 1; ++i) {
        if (buf[i] == ' ' && i > 0 && buf[i - 1] != ' ') ++blanks;
        else if (buf[i] < '0' || buf[i] > '9') return false;
    }
    if (blanks > 1 || buf[n - 2] == ' ') return false;
    char* end = nullptr;
    length = static_cast<off_t>(std::strtoll(buf, &end, 10));
    size = blanks ? static_cast<off_t>(std::strtoll(end, nullptr, 10)) : off_t(-1);
    return true;
}

}  // namespace

std::string pendingAppendMarker(const std::string& resolvedPath) {
    std::string folder = path::folderOf(resolvedPath);
    std::string name = "." + path::fileName(resolvedPath) + ".pending";
    return folder.empty() ? name : folder + "/" + name;
}

namespace {

// Cuts off an interrupted record of the open, locked file.
bool recoverLocked(int fd, const std::string& resolvedPath) {
    const std::string marker = pendingAppendMarker(resolvedPath);
    struct stat st {};
    if (::stat(marker.c_str(), &st) != 0) return true;  // nothing pending
    off_t length = 0, size = -1;
    if (readMarker(marker, length, size)) {
        struct stat fs {};
        if (::fstat(fd, &fs) != 0) return false;
        // A record that reached the file whole (the writer died only before
        // removing the marker) stays; anything shorter is cut off.
        // Compared without adding, so that no marker value can overflow.
        const bool whole = size >= 0 && fs.st_size >= length && fs.st_size - length >= size;
        if (fs.st_size > length && !whole) {
            if (::ftruncate(fd, length) != 0 || ::fsync(fd) != 0) return false;
        }
    }
    return ::unlink(marker.c_str()) == 0 || errno == ENOENT;
}

// Opens the file for appending and locks it against other writers of the
// program; the lock goes with the process, so a killed writer leaves none.
int openLocked(const std::string& resolvedPath, int flags) {
    int fd = ::open(resolvedPath.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        const int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

}  // namespace

bool recoverInterruptedAppend(const std::string& resolvedPath) {
    struct stat st {};
    if (::stat(pendingAppendMarker(resolvedPath).c_str(), &st) != 0) return true;
    int fd = openLocked(resolvedPath, O_WRONLY);
    if (fd < 0) {
        // No file to cut: the marker alone is stale.
        if (errno != ENOENT) return false;
        return ::unlink(pendingAppendMarker(resolvedPath).c_str()) == 0 || errno == ENOENT;
    }
    const bool ok = recoverLocked(fd, resolvedPath);
    ::close(fd);
    return ok;
}

bool appendRecord(const std::string& resolvedPath, const std::string& record, std::string& error) {
    error.clear();
    int fd = openLocked(resolvedPath, O_WRONLY | O_APPEND | O_CREAT);
    if (fd < 0) {
        error = systemError(errno);
        return false;
    }
    if (!recoverLocked(fd, resolvedPath)) {
        error = "an earlier interrupted write could not be undone";
        ::close(fd);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = systemError(errno);
        ::close(fd);
        return false;
    }
    const off_t before = st.st_size;

    // Note the length before the record; it must be on disk before the record is.
    const std::string marker = pendingAppendMarker(resolvedPath);
    int mfd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (mfd < 0) {
        error = systemError(errno);
        ::close(fd);
        return false;
    }
    const std::string noted =
        pv::format("%lld %lld\n", static_cast<long long>(before), static_cast<long long>(record.size()));
    int err = 0;
    bool ok = writeAll(mfd, noted.data(), noted.size(), err) && ::fsync(mfd) == 0;
    if (!ok && err == 0) err = errno;
    ::close(mfd);
    if (ok) syncFolderOf(marker);
    if (!ok) {
        ::unlink(marker.c_str());
        ::close(fd);
        error = systemError(err);
        return false;
    }

    ok = writeAll(fd, record.data(), record.size(), err);
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        err = errno;
    }
    bool undone = true;
    if (!ok) {
        // Take the partial record back out again.
        undone = ::ftruncate(fd, before) == 0 && ::fsync(fd) == 0;
    }
    // When the partial record could not be cut off, the marker stays so that
    // the next append removes it.
    if (undone) ::unlink(marker.c_str());
    ::close(fd);
    if (!ok) {
        error = systemError(err);
        return false;
    }
    return true;
}

}  // namespace pv
