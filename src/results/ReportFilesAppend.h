#pragma once
// Appending whole records to the program's cumulative text files.
//
// A record is built completely in memory and appended with one write() and an
// fsync. Because a killed process can still leave a short write behind (the
// kernel may stop a multi-page write between pages), the length of the file
// before the append and the size of the record are first noted in a small side
// file ("." + name + ".pending" next to it). The side file is removed once the
// record is on disk; when it is found later, a record that did not reach the
// file whole is cut off again (one that did, its writer having died just
// before removing the side file, stays). A record is therefore either in the
// file whole or not at all. Writers of the program
// hold an exclusive lock (flock) on the file while they append, so one never
// cuts off the record another is still writing.
#include <string>

namespace pv {

// Appends `record` to the file at `resolvedPath` (created when missing).
// Returns false with a readable reason in `error` when it cannot be done; the
// file is then as it was before.
bool appendRecord(const std::string& resolvedPath, const std::string& record, std::string& error);

// Cuts off a record whose append was interrupted (see above). Returns false
// only when a pending record was found and could not be removed.
bool recoverInterruptedAppend(const std::string& resolvedPath);

// Path of the side file that notes an append in progress.
std::string pendingAppendMarker(const std::string& resolvedPath);

}  // namespace pv
