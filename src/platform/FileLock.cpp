#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/ReplaceFile.h"

namespace pv {

namespace {
// How often a held lock is tried again.
constexpr std::chrono::milliseconds RetryStep{2};
}  // namespace

std::string FileLock::lockFileOf(const std::string& path) {
    const std::string target = linkTarget(path);
    if (target.empty()) return std::string();
    const std::string::size_type slash = target.find_last_of('/');
    if (slash == std::string::npos) return "." + target + ".lock";
    return target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".lock";
}

FileLock::FileLock(const std::string& path, int waitMs) {
    const std::string lockFile = lockFileOf(path);
    if (lockFile.empty()) return;
    int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    // One made by another user may be open to this one for reading only,
    // which is enough for the lock.
    if (fd < 0) fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        if (std::chrono::steady_clock::now() >= until) {
            timedOut_ = true;
            break;
        }
        std::this_thread::sleep_for(RetryStep);
    }
    ::close(fd);
}

FileLock::~FileLock() {
    // Closing the lock file lets the lock go.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace pv
