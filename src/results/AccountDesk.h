#pragma once
// The account and session service: log-in dialog, the chosen session and the
// user's names. Not wired up yet: every call reports that it is not
// available and fails, so no session is ever chosen.
#include <string>

class CAccountDesk {
public:
    // Class-wide settings given at start-up and on each mode switch.
    static bool SetKeyPath(const std::string& keyPath);
    static bool SetServerMode(int serverMode);
    static bool SetHelpAddress(const std::string& address);

    // 1 when a session was chosen.
    int PickSession();
    int SessionId() const { return 0; }
    // Non-zero when the user was signed out.
    int LogOut();
};
