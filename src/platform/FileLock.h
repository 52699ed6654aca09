#pragma once
// A lock that programs writing one file take before they read it, change it
// and rename the new text over it, so that none writes over what another has
// just saved. It is held on a small lock file beside the file (where its
// links lead, so programs reaching it by different links share it), never on
// the file itself, which the rename replaces; it goes with its holder, so a
// program that dies leaves none behind.
#include <string>

namespace pv {

class FileLock {
public:
    // Takes the lock of the file `path`, waiting at most `waitMs` for another
    // holder to let it go.
    FileLock(const std::string& path, int waitMs);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // The lock was had (false: it was held by another all the while, or no
    // lock file could be made beside the file).
    bool held() const { return fd_ >= 0; }
    // Another held it for longer than the wait.
    bool timedOut() const { return timedOut_; }

    // "." + name + ".lock" beside the file that `path` leads to.
    static std::string lockFileOf(const std::string& path);

private:
    int fd_ = -1;
    bool timedOut_ = false;
};

}  // namespace pv
