// Brings a results database of an older layout to the current one.
#include <set>
#include <sqlite3.h>

#include "platform/CNumbers.h"
#include "platform/TextLines.h"
#include "results/ResultsDatabase.h"
#include "results/ResultsStore.h"

namespace {

// Opens an existing SQLite file and, inside one write transaction, either creates the layout in an
// empty file or adds what an older test table lacks, then stamps the schema version. Connection
// owns the handle and the transaction, and the upgrade function runs its checks and statements
// through it. An early return after the transaction has begun leaves it open, so the destructor
// rolls back whatever was done; 1 is returned only after a successful commit.
class Connection {
public:
    explicit Connection(const std::string& path) {
        // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database. NOMUTEX
        // drops the per-connection lock, so two threads must not use this object at the same time.
        rc_ = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        // A failed open can still hand back a handle, so the pointer is tested here, not rc_, and
        // the destructor closes it either way.
        if (db_) {
            sqlite3_extended_result_codes(db_, 1);
            sqlite3_busy_timeout(db_, 1000);
        }
    }
    ~Connection() {
        if (inTransaction_) sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int openResult() const { return rc_; }
    int exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }
    int begin() {
        // IMMEDIATE takes the write lock at once, so no other connection can change the version or
        // layout between the checks and the writes.
        const int rc = exec("BEGIN IMMEDIATE;");
        inTransaction_ = rc == SQLITE_OK;
        return rc;
    }
    int commit() {
        const int rc = exec("COMMIT;");
        // After a failed commit, such as a busy one, the flag stays set and the destructor still
        // rolls back.
        if (rc == SQLITE_OK) inTransaction_ = false;
        return rc;
    }
    // One integer from a query; the result code in rc.
    int queryInt(const char* sql, int& rc) {
        sqlite3_stmt* st = nullptr;
        int value = 0;
        rc = sqlite3_prepare_v2(db_, sql, -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(st);
            // A query that yields no row leaves SQLITE_DONE in rc, which callers comparing with
            // SQLITE_OK treat as a failure.
            if (rc == SQLITE_ROW) {
                value = sqlite3_column_int(st, 0);
                rc = SQLITE_OK;
            }
        }
        sqlite3_finalize(st);
        return value;
    }
    // Upper-cased column names of a table (empty when it does not exist).
    std::set<std::string> columns(const char* table, int& rc) {
        std::set<std::string> names;
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(db_, "SELECT name FROM pragma_table_info(?1);", -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_text(st, 1, table, -1, SQLITE_STATIC);
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                names.insert(pv::toUpperAscii(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
        sqlite3_finalize(st);
        return names;
    }

private:
    sqlite3* db_ = nullptr;
    int rc_ = SQLITE_OK;
    bool inTransaction_ = false;
};

int failed(StoreFailure* why, StoreFailure reason) {
    if (why) *why = reason;
    return 0;
}

int failedSqlite(StoreFailure* why, int rc) { return failed(why, storeFailureOf(rc)); }

}  // namespace

int UpgradeResultsDatabase(const std::string& path, StoreFailure* why) {
    if (why) *why = StoreFailure::None;
    Connection db(path);
    if (db.openResult() != SQLITE_OK) return failedSqlite(why, db.openResult());
    int rc = db.begin();
    if (rc != SQLITE_OK) return failedSqlite(why, rc);

    const int version = db.queryInt("PRAGMA user_version;", rc);
    if (rc != SQLITE_OK) return failedSqlite(why, rc);
    if (version > CResultsStore::SchemaVersion) return failed(why, StoreFailure::Newer);
    const int objects = db.queryInt("SELECT count(*) FROM sqlite_master;", rc);
    if (rc != SQLITE_OK) return failedSqlite(why, rc);

    if (objects == 0) {
        // An empty file gets the whole current layout.
        rc = db.exec(std::string(CResultsStore::CreateTablesSql) + CResultsStore::CreateViewsSql);
        if (rc != SQLITE_OK) return failedSqlite(why, rc);
    } else {
        // Only a test table of the older layout is upgraded; a file of any other
        // layout is left alone.
        const std::set<std::string> test = db.columns("Test", rc);
        if (rc != SQLITE_OK) return failedSqlite(why, rc);
        for (const char* needed : {"TESTID", "SESSIONID", "TASKID", "MATRIX", "TYPE", "PCTCORRECT", "TIME", "MODULE",
                                   "PROGRAM", "SNR", "STDEV", "DATE"})
            if (!test.count(needed)) return failed(why, StoreFailure::Schema);
        // SQLite rejects adding a column that already exists, hence the test. Rows already in the
        // table read the new column as an empty string.
        if (!test.count("NOTES")) {
            rc = db.exec("ALTER TABLE Test ADD COLUMN Notes TEXT DEFAULT '';");
            if (rc != SQLITE_OK) return failedSqlite(why, rc);
        }
        // The two views are dropped before the view statements run, so that old definitions give
        // way to the current ones.
        rc = db.exec(std::string(CResultsStore::CreateTablesSql) +
                     "DROP VIEW IF EXISTS TestResultBySession;DROP VIEW IF EXISTS TestResultBySessionAndTask;" +
                     CResultsStore::CreateViewsSql);
        if (rc != SQLITE_OK) return failedSqlite(why, rc);
    }
    rc = db.exec(pv::format("PRAGMA user_version=%d;", CResultsStore::SchemaVersion));
    if (rc != SQLITE_OK) return failedSqlite(why, rc);
    rc = db.commit();
    if (rc != SQLITE_OK) return failedSqlite(why, rc);
    return 1;
}
