/*
 * Takes a user from sign-in to a chosen session and holds the process-wide settings and the live
 * server connection behind it. PickSession clears the pending state and runs the installed picker,
 * which calls back into SignIn, then Sessions or CreateSession, then ChooseSession; the pending
 * members carry the account, its connection and its sessions from step to step. ChooseSession
 * alone moves the pending connection into the shared settings, so a dialog that ends earlier
 * leaves the former connection in place. In server mode 1 sign-in goes to the central server, in
 * other modes to the local database.
 */
#include "results/AccountDesk.h"

#include <algorithm>
#include <cstring>

#include "results/CentralServer.h"
#include "results/ResultsDatabase.h"

namespace {

struct DeskSettings {
    std::string keyPath;
    int serverMode = 1;
    std::string helpAddress;
    CAccountDesk::Picker picker;
    // The signed-in user's connection, shared with the work that uses it
    // (Synchronize), which it outlives.
    std::shared_ptr<CCentralServer> server;
    // Connections closed while one of their exchanges still waited (an event
    // handler run during the wait logged out or signed in anew): kept until
    // the wait below is over.
    std::vector<std::shared_ptr<CCentralServer>> closing;
};

DeskSettings& settings() {
    static DeskSettings s;
    return s;
}

// Closes a connection; one that waits is destroyed only after its wait, and
// one that work still holds once the work lets it go.
template <typename Pointer>
void drop(Pointer& server) {
    auto& closing = settings().closing;
    closing.erase(std::remove_if(closing.begin(), closing.end(), [](const auto& c) { return !c->Waiting(); }),
                  closing.end());
    if (!server) return;
    server->Close();
    // A unique_ptr (the pending connection) becomes a shared_ptr on its way into the list. The
    // waiting call further up the stack still uses the object, so it must outlive this function;
    // the reset below then finds an empty pointer.
    if (server->Waiting()) closing.push_back(std::move(server));
    server.reset();
}

// Callers append "\Users\..." to the key, so "Clinic\" is stored as "Clinic"; a key made of
// separators alone becomes empty.
std::string withoutTrailingSeparator(std::string key) {
    while (!key.empty() && (key.back() == '\\' || key.back() == '/')) key.pop_back();
    return key;
}

}  // namespace

CAccountDesk::CAccountDesk() = default;
CAccountDesk::~CAccountDesk() = default;

bool CAccountDesk::SetKeyPath(const std::string& keyPath) {
    settings().keyPath = withoutTrailingSeparator(keyPath);
    return true;
}

bool CAccountDesk::SetServerMode(int serverMode) {
    DeskSettings& s = settings();
    // The comparison must come before the assignment; setting the mode already in force keeps the
    // connection.
    if (s.serverMode != serverMode) drop(s.server);  // a connection of the other mode is of no use
    s.serverMode = serverMode;
    return true;
}

bool CAccountDesk::SetHelpAddress(const std::string& address) {
    settings().helpAddress = address;
    return true;
}

const std::string& CAccountDesk::KeyPath() { return settings().keyPath; }
int CAccountDesk::ServerMode() { return settings().serverMode; }
const std::string& CAccountDesk::HelpAddress() { return settings().helpAddress; }
void CAccountDesk::SetPicker(Picker picker) { settings().picker = std::move(picker); }
CCentralServer* CAccountDesk::Server() { return settings().server.get(); }
std::shared_ptr<CCentralServer> CAccountDesk::HeldServer() { return settings().server; }
std::string CAccountDesk::ServerAccount() { return Server() ? Server()->AccountId() : std::string(); }

void CAccountDesk::copyOut(const std::string& text, char* buffer, int& size) {
    if (!buffer || size <= 0) {
        size = 0;
        return;
    }
    // `size` comes in as the capacity and goes out as the length without the terminator: "Smith"
    // with size 4 copies min(5, 3) = 3 characters, giving "Smi" and size 3.
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    size = static_cast<int>(n);
}

int CAccountDesk::PickSession() {
    signedIn_ = false;
    pending_ = AccountInfo{};
    drop(pendingServer_);
    pendingSessions_.clear();
    picked_ = false;
    const Picker& picker = settings().picker;
    const int result = picker ? picker(*this) : 0;
    const bool chosen = picked_;
    picked_ = false;
    signedIn_ = false;
    // After a successful ChooseSession the pending pointer is empty, so this closes just the
    // connection of a dialog that ended without a choice.
    drop(pendingServer_);
    // A picker that returns 1 without a successful ChooseSession yields 0, as does having no
    // picker.
    return result == 1 && chosen ? 1 : 0;
}

int CAccountDesk::LogOut() {
    DeskSettings& s = settings();
    if (!s.server) return 0;
    drop(s.server);
    return 1;
}

bool CAccountDesk::LocalAccounts(std::vector<AccountInfo>& out, std::string& error) const {
    return CLocalAccounts(CResultsDatabase::DatabasePath()).List(out, error);
}

bool CAccountDesk::CreateLocalAccount(const AccountInfo& account, const std::string& password, std::string& error) {
    return CLocalAccounts(CResultsDatabase::DatabasePath()).Create(account, password, error);
}

bool CAccountDesk::SignIn(const std::string& accountId, const std::string& password, std::string& error) {
    // Cleared first and set again at the end, so a sign-in that fails does not leave the earlier
    // one standing.
    signedIn_ = false;
    drop(pendingServer_);
    pendingSessions_.clear();
    error = accountTextProblem("account name", accountId);
    if (!error.empty()) return false;
    if (ServerMode() == 1) {
        auto server = CCentralServer::Connect(ServerSettings::FromMachineStore(KeyPath()), accountId, password, error);
        if (!server) return false;
        AccountInfo account{accountId, "", "", true};
        if (!server->ReadAccount(account.lastName, account.firstName, error)) return false;
        pending_ = account;
        drop(pendingServer_);  // a sign-in run by an event handler during this one's waits
        pendingServer_ = std::move(server);
    } else {
        AccountInfo account;
        if (!CLocalAccounts(CResultsDatabase::DatabasePath()).Verify(accountId, password, account, error)) return false;
        pending_ = account;
    }
    signedIn_ = true;
    return true;
}

bool CAccountDesk::Sessions(std::vector<SessionInfo>& out, std::string& error) {
    if (!signedIn_) {
        error = "Please sign in first.";
        return false;
    }
    std::vector<SessionInfo> sessions;
    const bool ok = pendingServer_ ? pendingServer_->Sessions(sessions, error)
                                   : CLocalAccounts(CResultsDatabase::DatabasePath())
                                         .Sessions(pending_.accountId, false, sessions, error);
    if (!ok) return false;
    // ChooseSession accepts an id from this list alone, so a session has to be listed or created
    // before it can be chosen.
    pendingSessions_ = sessions;
    out = std::move(sessions);
    return true;
}

bool CAccountDesk::CreateSession(const std::string& name, int32_t& id, std::string& error) {
    if (!signedIn_) {
        error = "Please sign in first.";
        return false;
    }
    const bool ok = pendingServer_ ? pendingServer_->CreateSession(name, id, error)
                                   : CLocalAccounts(CResultsDatabase::DatabasePath())
                                         .CreateSession(pending_.accountId, name, id, error);
    if (ok) pendingSessions_.push_back(SessionInfo{id, name});
    return ok;
}

bool CAccountDesk::ChooseSession(int32_t sessionId) {
    if (!signedIn_) return false;
    auto it = std::find_if(pendingSessions_.begin(), pendingSessions_.end(),
                           [sessionId](const SessionInfo& s) { return s.id == sessionId; });
    if (it == pendingSessions_.end()) return false;
    if (pendingServer_) {
        // The local copy of the session lets the local database keep the
        // session's records while the server cannot be reached.
        std::string ignored;
        // The outcome is dropped: a failed local copy does not stop the choice.
        CLocalAccounts(CResultsDatabase::DatabasePath())
            .PutCentralSession(pending_.accountId, pendingServer_->Identity(), *it, ignored);
    }
    chosen_ = Chosen{it->id, it->name, pending_.accountId, pending_.lastName, pending_.firstName};
    // The former connection is closed before the new one takes its place; after a local sign-in
    // the pending pointer is empty and the setting ends up null.
    drop(settings().server);
    settings().server = std::move(pendingServer_);
    // Catches a mode that changed between the central sign-in and the choice.
    if (ServerMode() != 1) drop(settings().server);
    picked_ = true;
    return true;
}
