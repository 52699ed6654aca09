/*
 * Builds the warning for a target the desktop did not open, choosing the reason by whether
 * xdg-open can be found at the time of the message.
 */
#include "platform/DesktopLauncher.h"

#include <QStandardPaths>

#include "platform/MessageSink.h"

namespace pv {

std::string launcherFailure() {
    if (QStandardPaths::findExecutable("xdg-open").isEmpty())
        return "the desktop's launcher xdg-open is not installed (Debian package xdg-utils)";
    return "the desktop's launcher refused it";
}

void sayNotOpened(const std::string& notOpened, const std::string& target) {
    messageBox(notOpened + ": " + launcherFailure() + ".\n\n" + target, MbOk | MbIconWarning);
}

}  // namespace pv
