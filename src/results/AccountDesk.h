#pragma once
// The account service: the log-in and session dialog, the chosen session and
// the user's names, in local-PC mode over the local results database and in
// central-server mode over the clinic's central server.
//
// The dialog itself is a window of the GUI, installed as the picker; it walks
// through the steps below (sign in, list or create sessions, choose one).
// Without a picker nothing can be chosen.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "results/LocalAccounts.h"

class CCentralServer;

class CAccountDesk {
public:
    CAccountDesk();
    ~CAccountDesk();
    CAccountDesk(const CAccountDesk&) = delete;
    CAccountDesk& operator=(const CAccountDesk&) = delete;

    // Class-wide settings given at start-up and on each mode switch.
    static bool SetKeyPath(const std::string& keyPath);
    static bool SetServerMode(int serverMode);
    static bool SetHelpAddress(const std::string& address);
    static const std::string& KeyPath();
    static int ServerMode();
    static const std::string& HelpAddress();

    // The log-in dialog: returns 1 when it chose a session.
    using Picker = std::function<int(CAccountDesk&)>;
    static void SetPicker(Picker picker);

    // 1 when a session was chosen; anything else leaves the chosen session,
    // and the central connection, as they were.
    int PickSession();
    int32_t SessionId() const { return chosen_.sessionId; }
    // Each copies a zero-terminated text into `buffer` of `size` characters
    // (cut to fit) and sets `size` to the length copied.
    void SessionName(char* buffer, int& size) const { copyOut(chosen_.sessionName, buffer, size); }
    void AccountId(char* buffer, int& size) const { copyOut(chosen_.accountId, buffer, size); }
    void LastName(char* buffer, int& size) const { copyOut(chosen_.lastName, buffer, size); }
    void FirstName(char* buffer, int& size) const { copyOut(chosen_.firstName, buffer, size); }
    // Non-zero when the user was signed out (the central connection closed).
    int LogOut();

    // --- the steps of the dialog ---
    // Local-PC accounts, for the dialog's list.
    bool LocalAccounts(std::vector<AccountInfo>& out, std::string& error) const;
    bool CreateLocalAccount(const AccountInfo& account, const std::string& password, std::string& error);
    // Signs in to the account of the current mode. Nothing is chosen yet.
    // Passwords are UTF-8; names are the program's 8-bit text.
    bool SignIn(const std::string& accountId, const std::string& password, std::string& error);
    bool SignedIn() const { return signedIn_; }
    const AccountInfo& SignedInAccount() const { return pending_; }
    bool Sessions(std::vector<SessionInfo>& out, std::string& error);
    bool CreateSession(const std::string& name, int32_t& id, std::string& error);
    // Chooses a session of the signed-in account: false when it is none of
    // its sessions.
    bool ChooseSession(int32_t sessionId);

    // The central connection of the signed-in user (nullptr in local-PC mode,
    // before a central log-in and after a log-out).
    static CCentralServer* Server();
    // The same, held: it lives for as long as the caller holds it, also past
    // a log-out (which closes it: nothing more is sent over it).
    static std::shared_ptr<CCentralServer> HeldServer();
    // The account whose records the connection may hold ("" without one).
    static std::string ServerAccount();

private:
    struct Chosen {
        int32_t sessionId = 0;
        std::string sessionName, accountId, lastName, firstName;
    };
    static void copyOut(const std::string& text, char* buffer, int& size);

    Chosen chosen_;
    bool picked_ = false;
    // The dialog's state until a session is chosen.
    bool signedIn_ = false;
    AccountInfo pending_;
    std::unique_ptr<CCentralServer> pendingServer_;
    std::vector<SessionInfo> pendingSessions_;
};
