#include "results/AccountDesk.h"

#include "platform/MessageSink.h"

using pv::notAvailableYet;

bool CAccountDesk::SetKeyPath(const std::string& keyPath) {
    return notAvailableYet("The account service (key path)");
}

bool CAccountDesk::SetServerMode(int serverMode) { return false; }

bool CAccountDesk::SetHelpAddress(const std::string& address) { return false; }

int CAccountDesk::PickSession() {
    notAvailableYet("Logging in to a session");
    return 0;
}

int CAccountDesk::LogOut() { return 0; }
