#include "results/LocalAccounts.h"

#include <sqlite3.h>

#include <unordered_map>

#include "platform/Text1252.h"
#include "results/AccountCodeCase.h"
#include "results/PasswordHash.h"
#include "results/ResultsDatabase.h"
#include "results/ResultsSqlite.h"
#include "results/ResultsStore.h"

namespace {

std::string databaseProblem(const CResultsStore& store) {
    std::string text = StoreFailureText(store.LastFailure());
    if (text.empty()) text = "The results database velk.mdb cannot be used.";
    // The store's text speaks of a run's data; here nothing was being saved.
    const std::string run = "\nThe data of this run were not saved to the database, and the database was not changed.";
    if (const auto p = text.find(run); p != std::string::npos) text.erase(p, run.size());
    return text + "\n(" + store.LastError() + ")";
}

// account_key(name) in SQL, over the stored UTF-8 text: names of one key
// are one account (the files kept under a name are found regardless of case).
void accountKeyFunction(sqlite3_context* context, int, sqlite3_value** values) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    const auto bytes = static_cast<std::size_t>(sqlite3_value_bytes(values[0]));
    const std::string key = pv::utf8From1252(pv::accountCodeKey(pv::latinFromUtf8(text ? text : "", text ? bytes : 0)));
    sqlite3_result_text(context, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

sqlite3* openDatabase(CResultsStore& store, std::string& error) {
    sqlite3* db = store.OpenForAccounts();
    if (!db) {
        error = databaseProblem(store);
        return nullptr;
    }
    if (sqlite3_create_function_v2(db, "account_key", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   accountKeyFunction, nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = std::string("The results database velk.mdb cannot be used.\n(") + sqlite3_errmsg(db) + ")";
        return nullptr;
    }
    return db;
}

bool sqlFailed(sqlite3* db, std::string& error) {
    error = std::string("The results database velk.mdb cannot be used.\n(") + sqlite3_errmsg(db) + ")";
    return false;
}

}  // namespace

std::string accountTextProblem(const std::string& what, const std::string& text) {
    if (text.empty()) return "Please enter the " + what + ".";
    if (text.size() > MaxAccountText) return "The " + what + " is too long (at most 254 characters).";
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return "The " + what + " may not hold control characters.";
    return std::string();
}

bool CLocalAccounts::List(std::vector<AccountInfo>& out, std::string& error) {
    CResultsStore store(path_);
    sqlite3* db = openDatabase(store, error);
    if (!db) return false;
    pv::SqlStatement st(db, "SELECT ACCOUNTID, LASTNAME, FIRSTNAME, PWHASH <> '' FROM Account ORDER BY LASTNAME, FIRSTNAME, ACCOUNTID;");
    if (st.prepared() != SQLITE_OK) return sqlFailed(db, error);
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) out.push_back(AccountInfo{st.text(0), st.text(1), st.text(2), st.integer(3) != 0});
    return rc == SQLITE_DONE ? true : sqlFailed(db, error);
}

bool CLocalAccounts::Create(const AccountInfo& account, const std::string& password, std::string& error) {
    for (const auto& [what, text] : {std::pair<std::string, std::string>{"account name", account.accountId},
                                     {"last name", account.lastName},
                                     {"first name", account.firstName}}) {
        error = accountTextProblem(what, text);
        if (!error.empty()) return false;
    }
    std::string hash;
    if (!password.empty()) {
        hash = pv::hashPassword(password);
        if (hash.empty()) {
            error = "The password could not be protected (not enough memory?). The account was not made.";
            return false;
        }
    }
    CResultsStore store(path_);
    sqlite3* db = openDatabase(store, error);
    if (!db) return false;
    // A name is one account whatever the case of its letters: the check and
    // the insert are one statement, so that two programs making "x01" and
    // "X01" at once cannot both succeed.
    pv::SqlStatement st(db, "INSERT INTO Account(ACCOUNTID, LASTNAME, FIRSTNAME, PWHASH) SELECT ?1, ?2, ?3, ?4"
                            " WHERE NOT EXISTS (SELECT 1 FROM Account WHERE account_key(ACCOUNTID)=account_key(?1));");
    if (st.prepared() != SQLITE_OK) return sqlFailed(db, error);
    st.bindText(1, account.accountId);
    st.bindText(2, account.lastName);
    st.bindText(3, account.firstName);
    st.bindRaw(4, hash);
    const int rc = st.step();
    if ((rc & 0xFF) == SQLITE_CONSTRAINT || (rc == SQLITE_DONE && sqlite3_changes(db) == 0)) {
        error = "An account of that name exists already.";
        return false;
    }
    return rc == SQLITE_DONE ? true : sqlFailed(db, error);
}

std::string sameNameAccountsProblem(const std::vector<std::string>& accountIds) {
    std::string names;
    for (std::size_t i = 0; i < accountIds.size(); ++i) {
        if (i > 0) names += i + 1 == accountIds.size() ? " and " : ", ";
        names += "\"" + accountIds[i] + "\"";
    }
    return "The accounts " + names +
           " differ only in the case of their letters. This program keeps a listener's saved training and "
           "reports under the account name whatever its case, so these accounts would share one listener's "
           "files; none of them can sign in.\nPlease ask the administrator to rename or remove " +
           std::string(accountIds.size() > 2 ? "all but one" : "one") +
           " of them in this computer's results database (velk.mdb).";
}

bool CLocalAccounts::Verify(const std::string& accountId, const std::string& password, AccountInfo& out,
                            std::string& error) {
    CResultsStore store(path_);
    sqlite3* db = openDatabase(store, error);
    if (!db) return false;
    // The account of that name in any case of its letters, as it is stored.
    pv::SqlStatement st(db, "SELECT ACCOUNTID, LASTNAME, FIRSTNAME, PWHASH FROM Account"
                            " WHERE account_key(ACCOUNTID)=account_key(?1) ORDER BY ACCOUNTID;");
    if (st.prepared() != SQLITE_OK) return sqlFailed(db, error);
    st.bindText(1, accountId);
    struct Found {
        AccountInfo account;
        std::string hash;
    };
    std::vector<Found> found;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) found.push_back(Found{AccountInfo{st.text(0), st.text(1), st.text(2), false}, st.raw(3)});
    if (rc != SQLITE_DONE) return sqlFailed(db, error);
    if (found.size() > 1) {
        // Made before names were told apart regardless of case: none of
        // them is taken for another's files.
        std::vector<std::string> names;
        for (const Found& f : found) names.push_back(f.account.accountId);
        error = sameNameAccountsProblem(names);
        return false;
    }
    const std::string wrong = "The account name or the password is not correct.";
    if (found.empty()) {
        // The same answer as for a wrong password, after the same work.
        pv::verifyPassword(pv::hashPassword("-"), password);
        error = wrong;
        return false;
    }
    const std::string& hash = found[0].hash;
    const bool ok = hash.empty() ? password.empty() : pv::verifyPassword(hash, password);
    if (!ok) {
        error = wrong;
        return false;
    }
    out = found[0].account;
    out.hasPassword = !hash.empty();
    return true;
}

bool CLocalAccounts::Sessions(const std::string& accountId, bool central, std::vector<SessionInfo>& out,
                              std::string& error) {
    CResultsStore store(path_);
    sqlite3* db = openDatabase(store, error);
    if (!db) return false;
    pv::SqlStatement st(db, "SELECT SESSIONID, NAME FROM Session WHERE ACCOUNTID=?1 AND CENTRAL=?2 ORDER BY SESSIONID;");
    if (st.prepared() != SQLITE_OK) return sqlFailed(db, error);
    st.bindText(1, accountId);
    st.bind(2, static_cast<long long>(central ? 1 : 0));
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) out.push_back(SessionInfo{static_cast<int32_t>(st.integer(0)), st.text(1)});
    return rc == SQLITE_DONE ? true : sqlFailed(db, error);
}

bool CLocalAccounts::CreateSession(const std::string& accountId, const std::string& name, int32_t& id,
                                   std::string& error) {
    error = accountTextProblem("session name", name);
    if (!error.empty()) return false;
    CResultsStore store(path_);
    sqlite3* db = openDatabase(store, error);
    if (!db) return false;
    pv::SqlStatement st(db, "INSERT INTO Session(SESSIONID, ACCOUNTID, NAME, CENTRAL)"
                            " SELECT max(?3, coalesce(max(SESSIONID) + 1, ?3)), ?1, ?2, 0 FROM Session WHERE SESSIONID >= ?3;");
    if (st.prepared() != SQLITE_OK) return sqlFailed(db, error);
    st.bindText(1, accountId);
    st.bindText(2, name);
    st.bind(3, static_cast<long long>(FirstLocalSessionId));
    const int rc = st.step();
    if ((rc & 0xFF) == SQLITE_CONSTRAINT) {
        error = "This account has a session of that name already.";
        return false;
    }
    if (rc != SQLITE_DONE) return sqlFailed(db, error);
    id = static_cast<int32_t>(sqlite3_last_insert_rowid(db));
    return true;
}

namespace {

// Putting copies of a server's sessions: the statements of the common steps,
// prepared once for a whole list of sessions (a server set up anew may have
// every copy here move aside).
class SessionCopies {
public:
    explicit SessionCopies(sqlite3* db)
        : db_(db),
          // The local id of the copy of the server's session: one of that
          // server under the same name (a session of another name that got
          // the id, as after a restore from a backup, is another session),
          // else one kept before the servers were told apart whose name
          // agrees too; the one at its own id first. A server without an
          // identity tells its sessions by id and account only. Found by the
          // central id (the index SessionByCentralId), however many sessions
          // the account has.
          copy_(db, "SELECT SESSIONID FROM Session WHERE CENTRAL=1 AND CENTRALID=?1 AND +ACCOUNTID=?2"
                    " AND ((SERVER=?3 AND (?3='' OR NAME=?4)) OR (SERVER='' AND NAME=?4))"
                    " ORDER BY SERVER<>?3, SESSIONID<>?1 LIMIT 1;"),
          held_(db, "SELECT 1 FROM Session WHERE SESSIONID=?1 AND SESSIONID<>?2;"),
          update_(db, "UPDATE Session SET NAME=?3, SERVER=?4 WHERE SESSIONID=?1;"),
          insert_(db, "INSERT INTO Session(SESSIONID, ACCOUNTID, NAME, CENTRAL, SERVER, CENTRALID)"
                      " VALUES(?1, ?2, ?3, 1, ?4, ?1);"),
          // Moving the copy at ?1 and its account's records to ?2.
          moveTests_(db, "UPDATE Test SET SESSIONID=?2 WHERE SESSIONID=?1"
                         " AND ACCOUNTID=(SELECT ACCOUNTID FROM Session WHERE SESSIONID=?1);"),
          moveTrainings_(db, "UPDATE Training SET SESSIONID=?2 WHERE SESSIONID=?1"
                             " AND ACCOUNTID=(SELECT ACCOUNTID FROM Session WHERE SESSIONID=?1);"),
          moveSession_(db, "UPDATE Session SET SESSIONID=?2 WHERE SESSIONID=?1;"),
          nextAside_(db, "SELECT max(?1, coalesce(max(SESSIONID) + 1, ?1)) FROM Session WHERE SESSIONID >= ?1;") {}

    int prepared() const {
        for (const pv::SqlStatement* st :
             {&copy_, &held_, &update_, &insert_, &moveTests_, &moveTrainings_, &moveSession_, &nextAside_})
            if (st->prepared() != SQLITE_OK) return st->prepared();
        return SQLITE_OK;
    }

    // The copies of the server's sessions that hold their own ids already, by id, with their names.
    int inPlace(const std::string& accountId, const std::string& server) {
        pv::SqlStatement st(db_, "SELECT SESSIONID, NAME FROM Session WHERE ACCOUNTID=?1 AND CENTRAL=1 AND SERVER=?2"
                                 " AND CENTRALID=SESSIONID;");
        if (st.prepared() != SQLITE_OK) return st.prepared();
        st.bindText(1, accountId);
        st.bindRaw(2, server);
        int rc;
        while ((rc = st.step()) == SQLITE_ROW) inPlace_.emplace(st.integer(0), st.text(1));
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    int put(const std::string& accountId, const std::string& server, const SessionInfo& session) {
        const long long id = session.id;
        if (const auto it = inPlace_.find(id); it != inPlace_.end() && it->second == session.name) return SQLITE_OK;
        long long copy = 0;
        copy_.reset();
        copy_.bind(1, id);
        copy_.bindText(2, accountId);
        copy_.bindRaw(3, server);
        copy_.bindText(4, session.name);
        int rc = copy_.step();
        if (rc == SQLITE_ROW) copy = copy_.integer(0);
        else if (rc != SQLITE_DONE) return rc;
        copy_.reset();
        // Whatever else holds the session's id moves aside.
        held_.reset();
        held_.bind(1, id);
        held_.bind(2, copy);
        rc = held_.step();
        held_.reset();
        if (rc == SQLITE_ROW) rc = moveAside(id);
        else if (rc == SQLITE_DONE) rc = SQLITE_OK;
        if (rc == SQLITE_OK && copy != 0 && copy != id) rc = move(copy, id);
        if (rc != SQLITE_OK) return rc;
        pv::SqlStatement& st = copy != 0 ? update_ : insert_;
        st.reset();
        st.bind(1, id);
        st.bindText(2, accountId);
        st.bindText(3, session.name);
        st.bindRaw(4, server);
        rc = st.step();
        st.reset();
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

private:
    // Moves the copy at `from` and its account's records to `to` (in the open transaction).
    int move(long long from, long long to) {
        for (pv::SqlStatement* st : {&moveTests_, &moveTrainings_, &moveSession_}) {
            st->reset();
            st->bind(1, from);
            st->bind(2, to);
            const int rc = st->step();
            st->reset();
            if (rc != SQLITE_DONE) return rc;
        }
        return SQLITE_OK;
    }

    // The copy at `id` moves aside with its records to the next free id of
    // the Local PC mode's range (looked up once: this transaction alone
    // gives ids meanwhile).
    int moveAside(long long id) {
        if (nextFree_ == 0) {
            nextAside_.reset();
            nextAside_.bind(1, static_cast<long long>(FirstLocalSessionId));
            const int rc = nextAside_.step();
            if (rc != SQLITE_ROW) return rc;
            nextFree_ = nextAside_.integer(0);
            nextAside_.reset();
        }
        return move(id, nextFree_++);
    }

    sqlite3* db_;
    pv::SqlStatement copy_, held_, update_, insert_, moveTests_, moveTrainings_, moveSession_, nextAside_;
    std::unordered_map<long long, std::string> inPlace_;
    long long nextFree_ = 0;
};

}  // namespace

bool CLocalAccounts::PutCentralSession(const std::string& accountId, const std::string& server,
                                      const SessionInfo& session, std::string& error) {
    return PutCentralSessions(accountId, server, {session}, error);
}

bool CLocalAccounts::PutCentralSessions(const std::string& accountId, const std::string& server,
                                       const std::vector<SessionInfo>& sessions, std::string& error) {
    CResultsStore store(path_);
    sqlite3* db = openDatabase(store, error);
    if (!db) return false;
    if (sqlite3_exec(db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) != SQLITE_OK) return sqlFailed(db, error);
    int rc = SQLITE_OK;
    {
        SessionCopies copies(db);
        rc = copies.prepared();
        // A list is checked against the copies in place in one read; a single session is looked up by its id.
        if (rc == SQLITE_OK && sessions.size() > 1) rc = copies.inPlace(accountId, server);
        for (std::size_t i = 0; rc == SQLITE_OK && i < sessions.size(); ++i) rc = copies.put(accountId, server, sessions[i]);
    }
    if (rc == SQLITE_OK && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    sqlFailed(db, error);
    sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
    return false;
}
