#pragma once
// The program's one way of writing a whole file: under a temporary name
// beside it, renamed over it once complete, so no half-written file is ever
// left. A file kept elsewhere by a symbolic link (a clinic's shared
// settings, a listener's state on a shared folder) is written where the link
// leads, and the link stays. The new file keeps the mode, owner and group of
// the one it replaces, as far as this process may set them.
#include <string>
#include <string_view>

namespace pv {

// The file that `path` names once every symbolic link on the way to it is
// followed (a link's relative target read from the link's own folder): the
// path itself when it is no link, the end of the chain when that does not
// exist (yet). Empty when the links go round or the chain is too long.
std::string linkTarget(const std::string& path);

enum class Durability {
    // The file and its rename are flushed to the disk before the writer
    // returns: a state that must survive a power cut.
    Synced,
    // Left to the system (the temporary sounds of a trial).
    Unsynced,
};

// Writes `bytes` as the whole new content of the file `path` names, through
// its links. False (the file as it was, no temporary left) when it cannot be
// written.
bool replaceFile(const std::string& path, std::string_view bytes, Durability durability = Durability::Synced);

}  // namespace pv
