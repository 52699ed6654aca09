#include "results/AccountDesk.h"

#include <iostream>

namespace {
bool notAvailableYet(const char* what) {
    std::cerr << what << " is not available yet\n";
    return false;
}
}  // namespace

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
