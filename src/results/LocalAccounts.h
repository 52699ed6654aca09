#pragma once
// The accounts and sessions of local-PC mode, kept in the local results
// database beside the records, and the local copies of central-server
// sessions. Names are the program's 8-bit text and are stored as they are.
#include <cstdint>
#include <string>
#include <vector>

struct AccountInfo {
    std::string accountId;
    std::string lastName;
    std::string firstName;
    bool hasPassword = false;
};

struct SessionInfo {
    int32_t id = 0;
    std::string name;
};

// Longest account, session and user name (the account service hands names
// out through 255-character buffers).
inline constexpr std::size_t MaxAccountText = 254;
// Local-PC sessions are numbered from here, so that they never share an id
// with a session of the central server copied into the same database.
inline constexpr int32_t FirstLocalSessionId = 1 << 30;

class CLocalAccounts {
public:
    explicit CLocalAccounts(std::string databasePath) : path_(std::move(databasePath)) {}

    // All return false with a message for the user in `error` on failure.
    bool List(std::vector<AccountInfo>& out, std::string& error);
    // A new account; an empty password makes an account without one.
    bool Create(const AccountInfo& account, const std::string& password, std::string& error);
    // Checks the password (accounts without one take an empty password).
    bool Verify(const std::string& accountId, const std::string& password, AccountInfo& out, std::string& error);
    bool Sessions(const std::string& accountId, bool central, std::vector<SessionInfo>& out, std::string& error);
    bool CreateSession(const std::string& accountId, const std::string& name, int32_t& id, std::string& error);
    // Keeps a copy of a central-server session under its own id.
    // `heldElsewhere` (when given) tells that this computer holds the id for
    // another account or a Local PC session, which are left as they are.
    bool PutCentralSession(const std::string& accountId, const SessionInfo& session, std::string& error,
                           bool* heldElsewhere = nullptr);

private:
    std::string path_;
};

// A check of a name typed for an account or a session: "" when it can be
// used, else the reason.
std::string accountTextProblem(const std::string& what, const std::string& text);
