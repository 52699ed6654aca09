/*
 * Opens and reads files only after checking the type and size of what was opened.
 * readRegularFile() gets its stream from openRegularFile() and applies the limit again as data
 * arrives. Both report a reason through an optional pointer, which refusalMessage() can turn into
 * text.
 */
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/CNumbers.h"

namespace pv {

// The checks use the open descriptor, not the path, so the file measured is the one later read. A
// file of exactly maxBytes is accepted. The caller must fclose() the result.
std::FILE* openRegularFile(const std::string& resolvedPath, std::uint64_t maxBytes, FileRefusal* why) {
    FileRefusal refusal = FileRefusal::None;
    std::FILE* file = nullptr;
    // Non-blocking, so that opening a pipe without a writer returns at once.
    const int fd = ::open(resolvedPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0) {
        refusal = FileRefusal::CannotOpen;
    } else if (::fstat(fd, &st) != 0) {
        refusal = FileRefusal::CannotOpen;
    } else if (!S_ISREG(st.st_mode)) {
        refusal = FileRefusal::NotRegular;
    } else if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        refusal = FileRefusal::TooLarge;
    } else {
        // Non-blocking mode was needed only for the open; the stream gets ordinary blocking reads.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        file = ::fdopen(fd, "rb");
        if (!file) refusal = FileRefusal::CannotOpen;
    }
    // After a successful fdopen() the stream owns the descriptor, so it is closed here only when
    // there is no stream.
    if (!file && fd >= 0) ::close(fd);
    if (why) *why = refusal;
    return file;
}

bool readRegularFile(const std::string& resolvedPath, std::uint64_t maxBytes, std::string& bytes,
                     FileRefusal* why) {
    bytes.clear();
    std::FILE* f = openRegularFile(resolvedPath, maxBytes, why);
    if (!f) return false;
    char buffer[65536];
    std::size_t n;
    bool tooLarge = false;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        // The file may have grown since it was measured.
        if (bytes.size() + n > maxBytes) {
            tooLarge = true;
            break;
        }
        bytes.append(buffer, n);
    }
    // fread() returns 0 at the end and on an error alike; the error flag must be read before
    // fclose().
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (tooLarge || failed) {
        // Drops the partial data, so a failed read leaves the output empty.
        bytes.clear();
        if (why) *why = tooLarge ? FileRefusal::TooLarge : FileRefusal::CannotOpen;
        return false;
    }
    return true;
}

std::string refusalMessage(FileRefusal why, const std::string& path, std::uint64_t maxBytes) {
    switch (why) {
    case FileRefusal::NotRegular:
        return format("The file %s is not a regular file and is not read.", path.c_str());
    case FileRefusal::TooLarge:
        return format("The file %s is larger than %llu KB and is not read.", path.c_str(),
                      static_cast<unsigned long long>(maxBytes / 1024));
    default:
        return {};
    }
}

}  // namespace pv
