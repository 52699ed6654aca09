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
    // A new account; an empty password makes an account without one. A
    // name that an account holds already, in any case of its letters, is
    // refused.
    bool Create(const AccountInfo& account, const std::string& password, std::string& error);
    // Checks the password (accounts without one take an empty password).
    // The account is found whatever the case of the name's letters (those
    // of the program's character set, as the central server folds them), and
    // `out` holds its name as it is stored. Accounts whose names differ in
    // case alone (a database of an earlier version) are refused, all named.
    bool Verify(const std::string& accountId, const std::string& password, AccountInfo& out, std::string& error);
    bool Sessions(const std::string& accountId, bool central, std::vector<SessionInfo>& out, std::string& error);
    bool CreateSession(const std::string& accountId, const std::string& name, int32_t& id, std::string& error);
    // Keeps a copy of a session of the central server whose identity is
    // `server` ("" for a server without one) under the session's own id, so
    // that the records of a run in it are filed here under it. A copy of
    // another server's or another account's session that holds that id is
    // moved aside with its records (to an id of the Local PC mode's range),
    // and one of this session that was moved aside comes back. So is a copy
    // of another session of the same server, account and id but another name
    // (a session lost with a server restored from a backup, whose id went to
    // a new session). A copy kept before the servers were told apart is
    // taken for this session when id, account and name agree. (A server
    // without an identity tells its sessions by id and account only.)
    bool PutCentralSession(const std::string& accountId, const std::string& server, const SessionInfo& session,
                           std::string& error);
    // The same for a whole list of sessions, in one transaction; a copy
    // that holds its own id and name already is left as it is.
    bool PutCentralSessions(const std::string& accountId, const std::string& server,
                            const std::vector<SessionInfo>& sessions, std::string& error);

private:
    std::string path_;
};

// A check of a name typed for an account or a session: "" when it can be
// used, else the reason.
std::string accountTextProblem(const std::string& what, const std::string& text);

// The refusal of a sign-in to one of `accountIds`, names that differ only in
// the case of their letters: they would share the files kept under a name.
std::string sameNameAccountsProblem(const std::vector<std::string>& accountIds);
