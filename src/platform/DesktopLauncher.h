#pragma once
// Files and web addresses the program hands to the desktop's own programs
// (a browser, an editor) go through the desktop's launcher. When nothing
// takes them the listener is told what could not be opened and why.
#include <string>

namespace pv {

// Why the desktop opened nothing, as a clause: its launcher is not
// installed, or it refused.
std::string launcherFailure();
// Says in a message what could not be opened ("The module file could not
// be opened in a text editor") and why, naming `target` (the file or the
// address) on a line of its own.
void sayNotOpened(const std::string& notOpened, const std::string& target);

}  // namespace pv
