/*
 * Keeps test and training records, task definitions and the keys that identify records in one
 * SQLite file. An operation that touches the file starts with open, which closes an earlier
 * handle, checks the layout version and, for writing, adds missing tables. Record writers then
 * work inside one BEGIN IMMEDIATE transaction that commitOrRollBack ends, so a batch is stored
 * whole or not at all. Failures are kept in failure_ and error_ until the next open, and the
 * operations report them as 0. Lists of records leave as XML, while matrices are parsed and summed
 * here, with helpers that also serve texts from the central server.
 */
#include "results/ResultsStore.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <QString>
#include <sodium.h>
#include <sqlite3.h>
#include <vector>

#include "platform/CNumbers.h"
#include "platform/Text1252.h"
#include "results/PasswordHash.h"
#include "results/ResultsSqlite.h"
#include "results/ResultsStoreXml.h"
#include "results/StoredRecordColumns.h"

// AUTOINCREMENT keeps SQLite from giving a deleted row's id to a new one, which matters because
// RecordKey and RecordHeld refer to records by kind and id. DATE has no NOT NULL, so a record
// without a valid date can be kept. TASKID must stay the primary key: the upsert in
// StoreTaskDefinition names it as its conflict target.
const char* const CResultsStore::CreateTablesSql =
    "CREATE TABLE IF NOT EXISTS Task ("
    " TASKID INTEGER PRIMARY KEY, TESTFLAG INTEGER NOT NULL, TITLE TEXT NOT NULL DEFAULT '',"
    " CATEGORY TEXT NOT NULL DEFAULT '');"
    "CREATE TABLE IF NOT EXISTS Test ("
    " TESTID INTEGER PRIMARY KEY AUTOINCREMENT, ACCOUNTID TEXT NOT NULL DEFAULT '',"
    " SESSIONID INTEGER NOT NULL, TASKID INTEGER NOT NULL, MATRIX TEXT NOT NULL DEFAULT '',"
    " TYPE INTEGER NOT NULL DEFAULT 0, PCTCORRECT REAL NOT NULL DEFAULT 0, TIME INTEGER NOT NULL DEFAULT 0,"
    " MODULE INTEGER NOT NULL DEFAULT 0, PROGRAM INTEGER NOT NULL DEFAULT 1, SNR REAL NOT NULL DEFAULT 80,"
    " STDEV REAL NOT NULL DEFAULT 0, DATE REAL, Notes TEXT DEFAULT '');"
    "CREATE TABLE IF NOT EXISTS Training ("
    " TRAININGID INTEGER PRIMARY KEY AUTOINCREMENT, ACCOUNTID TEXT NOT NULL DEFAULT '',"
    " SESSIONID INTEGER NOT NULL, TASKID INTEGER NOT NULL, LEVEL INTEGER NOT NULL DEFAULT 0,"
    " PCTCORRECT REAL NOT NULL DEFAULT 0, TIME INTEGER NOT NULL DEFAULT 0, MODULE INTEGER NOT NULL DEFAULT 0,"
    " DATE REAL);"
    "CREATE INDEX IF NOT EXISTS TestBySession ON Test(SESSIONID, TASKID);"
    "CREATE INDEX IF NOT EXISTS TrainingBySession ON Training(SESSIONID, TASKID);";

// Tables beside the versioned results layout: the local accounts and
// sessions, and the key that names each record the same in every copy of it
// (the local database and the central server). They are made wherever they
// are missing and never change the layout version.
const char* const CResultsStore::CreateSideTablesSql =
    "CREATE TABLE IF NOT EXISTS Account ("
    " ACCOUNTID TEXT PRIMARY KEY, LASTNAME TEXT NOT NULL DEFAULT '', FIRSTNAME TEXT NOT NULL DEFAULT '',"
    " PWHASH TEXT NOT NULL DEFAULT '');"
    "CREATE TABLE IF NOT EXISTS Session ("
    " SESSIONID INTEGER PRIMARY KEY, ACCOUNTID TEXT NOT NULL, NAME TEXT NOT NULL, CENTRAL INTEGER NOT NULL DEFAULT 0,"
    " SERVER TEXT NOT NULL DEFAULT '', CENTRALID INTEGER NOT NULL DEFAULT 0,"
    " UNIQUE(ACCOUNTID, NAME, CENTRAL, SERVER, CENTRALID));"
    "CREATE TABLE IF NOT EXISTS RecordKey ("
    " KIND INTEGER NOT NULL, RECORDID INTEGER NOT NULL, UID TEXT NOT NULL UNIQUE, PRIMARY KEY(KIND, RECORDID));"
    "CREATE TABLE IF NOT EXISTS RecordHeld ("
    " KIND INTEGER NOT NULL, RECORDID INTEGER NOT NULL, SERVER TEXT NOT NULL, PRIMARY KEY(KIND, RECORDID));";

// A Session table written before the copies of central sessions named their
// server gets the two columns, in a table made anew (a name is then unique
// per account and server): the copies kept so far are of a server not known,
// each under its own id.
namespace {
// The table is rebuilt because SQLite's ALTER TABLE cannot add a UNIQUE constraint. A central
// session with id 12 gets CENTRALID 12, a local one gets 0. The script has no transaction of its
// own and must run inside one, as sessionOrigin does it, or a failure halfway could leave the
// sessions in SessionBefore.
const char* const SessionOriginSql =
    "ALTER TABLE Session RENAME TO SessionBefore;"
    "CREATE TABLE Session ("
    " SESSIONID INTEGER PRIMARY KEY, ACCOUNTID TEXT NOT NULL, NAME TEXT NOT NULL, CENTRAL INTEGER NOT NULL DEFAULT 0,"
    " SERVER TEXT NOT NULL DEFAULT '', CENTRALID INTEGER NOT NULL DEFAULT 0,"
    " UNIQUE(ACCOUNTID, NAME, CENTRAL, SERVER, CENTRALID));"
    "INSERT INTO Session(SESSIONID, ACCOUNTID, NAME, CENTRAL, SERVER, CENTRALID)"
    " SELECT SESSIONID, ACCOUNTID, NAME, CENTRAL, '', CASE WHEN CENTRAL=1 THEN SESSIONID ELSE 0 END"
    " FROM SessionBefore;"
    "DROP TABLE SessionBefore;";
}  // namespace

// The two record-list queries. Views take no parameters: the session and task
// are given in the WHERE clause of the query over the view.
const char* const CResultsStore::CreateViewsSql =
    "CREATE VIEW TestResultBySession AS SELECT Test.TESTID AS id, Test.SESSIONID, Test.TASKID, Test.MATRIX,"
    " Test.TYPE, Test.PCTCORRECT AS \"Correct(%)\", Test.TIME, Test.MODULE, Test.PROGRAM, Test.SNR, Test.STDEV,"
    " Test.DATE, Test.Notes FROM Test ORDER BY Test.TASKID, Test.DATE;"
    "CREATE VIEW TestResultBySessionAndTask AS SELECT TESTID AS id, SESSIONID, TASKID, MATRIX, TYPE,"
    " PCTCORRECT AS \"Correct(%)\", TIME, MODULE, PROGRAM, SNR, STDEV, DATE, Notes FROM Test ORDER BY DATE;";

using Statement = pv::SqlStatement;

// The low byte of an extended result code is its primary code, so the mask folds the variants
// together: SQLITE_BUSY_SNAPSHOT, 517, is 2 * 256 + 5 and becomes SQLITE_BUSY, 5. The Schema
// result matters most, since SaveRun upgrades the database for it.
StoreFailure storeFailureOf(int code) {
    switch (code & 0xFF) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW: return StoreFailure::None;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return StoreFailure::Busy;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return StoreFailure::ReadOnly;
    case SQLITE_FULL: return StoreFailure::Full;
    case SQLITE_CANTOPEN: return StoreFailure::CantOpen;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return StoreFailure::NotDatabase;
    case SQLITE_TOOBIG:
    case SQLITE_RANGE:
    case SQLITE_MISMATCH:
    case SQLITE_CONSTRAINT: return StoreFailure::BadValue;
    case SQLITE_ERROR: return StoreFailure::Schema;  // no such table or column
    default: return StoreFailure::Other;
    }
}

// Only the path is kept here; the file is first touched by the operation that calls open.
CResultsStore::CResultsStore(std::string databasePath) : path_(std::move(databasePath)) {}

CResultsStore::~CResultsStore() {
    // A handle can exist even after a failed sqlite3_open_v2 and must be closed as well, so the
    // test is on db_ and not on the last failure.
    if (db_) sqlite3_close_v2(db_);
}

// Returns false in every case, so that `return fail(...)` records the reason and ends a bool
// method with false or an int method with 0.
bool CResultsStore::fail(StoreFailure why, const std::string& error) {
    failure_ = why;
    error_ = error;
    return false;
}

// Without a connection there is no message to ask for, so the general text of the code is used.
bool CResultsStore::failSqlite(int rc) {
    return fail(storeFailureOf(rc), db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
}

bool CResultsStore::createSchema() {
    std::string sql = std::string("BEGIN IMMEDIATE;") + CreateTablesSql + CreateViewsSql +
                      pv::format("PRAGMA user_version=%d;COMMIT;", SchemaVersion);
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // The reason is taken before the ROLLBACK, which would replace the connection's error
        // message.
        failSqlite(rc);
        sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
        return false;
    }
    return true;
}

// Opens the file for one operation and makes sure that its layout is at least `minimumVersion`.
// Callers pass 1 when they use nothing that a later layout added, and SchemaVersion when they need
// the Notes column or the views. On false, failure_ and error_ tell why.
bool CResultsStore::open(Need need, int minimumVersion) {
    failure_ = StoreFailure::None;
    error_.clear();
    // An object may be used for several operations. Each starts with a new connection, so a handle
    // or statement from an earlier one must not be used any more.
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    // Only a writer may create the file: a read of a missing one fails and leaves no empty file
    // behind. With NOMUTEX SQLite does not guard the connection, so two threads must not use it at
    // the same time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (need == Need::Write ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) return failSqlite(rc);
    sqlite3_extended_result_codes(db_, 1);
    // A lock held by another program is waited for up to 1000 ms before SQLite gives up and the
    // failure becomes Busy.
    sqlite3_busy_timeout(db_, 1000);

    int version = 0, tables = 0;
    {
        // SQLite does not read the file on opening, so one that is no database is noticed here.
        // Each query has its own block: its statement is finalised before the journal mode changes
        // below, which SQLite refuses within a transaction.
        Statement st(db_, "PRAGMA user_version;");
        if (st.prepared() != SQLITE_OK) return failSqlite(st.prepared());
        rc = st.step();
        if (rc != SQLITE_ROW) return failSqlite(rc);
        version = sqlite3_column_int(st.get(), 0);
    }
    {
        Statement st(db_, "SELECT count(*) FROM sqlite_master;");
        if (st.prepared() != SQLITE_OK) return failSqlite(st.prepared());
        rc = st.step();
        if (rc != SQLITE_ROW) return failSqlite(rc);
        tables = sqlite3_column_int(st.get(), 0);
    }
    if (need == Need::Write) {
        // WAL keeps readers and the writer apart; a file that cannot take it
        // (read-only) fails later at the first write with its own reason.
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
    }
    // Version 0 alone does not mean a new file. Without any schema entry it is empty and gets the
    // current layout; with tables in it, it falls through to the minimum check and is refused as
    // Schema.
    if (version == 0 && tables == 0) {
        if (need == Need::Read) return fail(StoreFailure::Other, "the results database holds no records yet");
        if (!createSchema()) return false;
        version = SchemaVersion;
    }
    // Both version checks come before the side tables, so a file that is refused gets no tables
    // added.
    if (version > SchemaVersion)
        return fail(StoreFailure::Newer, pv::format("schema version %d is newer than this program's", version));
    if (version < minimumVersion)
        return fail(StoreFailure::Schema, pv::format("schema version %d is older than this program's", version));
    if (need == Need::Write) {
        // Runs at every opening for writing and does nothing where the tables exist. A Session
        // table of the earlier form also counts as existing, which is why sessionOrigin has to
        // follow.
        rc = sqlite3_exec(db_, CreateSideTablesSql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return failSqlite(rc);
        if (!sessionOrigin()) return false;
    }
    return true;
}

// Brings an earlier Session table to the form with SERVER and CENTRALID and makes the index on the
// latter. Returns true also for a file that cannot be written, so that its contents stay readable.
bool CResultsStore::sessionOrigin() {
    auto known = [this] {
        Statement st(db_, "SELECT 1 FROM pragma_table_info('Session') WHERE name='CENTRALID';");
        return st.prepared() == SQLITE_OK && st.step() == SQLITE_ROW;
    };
    // A file that cannot be written is read as it is; what would write it fails with its own reason.
    auto readOnly = [](int rc) { return storeFailureOf(rc) == StoreFailure::ReadOnly; };
    if (!known()) {
        // The write lock is taken before the second look at the columns: another program may have
        // converted the table between the first look and this line, and the script must not run
        // twice.
        int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
        if (readOnly(rc)) return true;
        if (rc != SQLITE_OK) return failSqlite(rc);
        if (!known()) rc = sqlite3_exec(db_, SessionOriginSql, nullptr, nullptr, nullptr);
        // Reached also when the second look found the columns; the transaction is then empty and
        // just releases the lock.
        if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT;", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            failSqlite(rc);
            sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
            return false;
        }
    }
    // The copy of a server's session is looked up by its id there.
    const int rc = sqlite3_exec(db_, "CREATE INDEX IF NOT EXISTS SessionByCentralId ON Session(CENTRALID);",
                                nullptr, nullptr, nullptr);
    // The index can be made only now, because it names a column that the earlier table lacked.
    // failSqlite returns false, so the last term records the reason and gives the result in one
    // go.
    return rc == SQLITE_OK || readOnly(rc) || failSqlite(rc);
}

// Version 1 is enough, so the definition can be stored even in a file whose layout is too old for
// test records.
int CResultsStore::StoreTaskDefinition(int32_t taskId, int16_t testFlag, const std::string& taskTitle,
                                       const std::string& categoryText) {
    if (!open(Need::Write, 1)) return 0;
    // A known TASKID has its other columns replaced in place, so storing the same definition again
    // leaves one row. The single statement is its own transaction.
    Statement st(db_, "INSERT INTO Task(TASKID, TESTFLAG, TITLE, CATEGORY) VALUES(?1, ?2, ?3, ?4)"
                      " ON CONFLICT(TASKID) DO UPDATE SET TESTFLAG=excluded.TESTFLAG, TITLE=excluded.TITLE,"
                      " CATEGORY=excluded.CATEGORY;");
    if (st.prepared() != SQLITE_OK) return failSqlite(st.prepared());
    st.bind(1, static_cast<long long>(taskId));
    st.bind(2, static_cast<long long>(testFlag));
    st.bindText(3, taskTitle);
    st.bindText(4, categoryText);
    const int rc = st.step();
    return rc == SQLITE_DONE ? 1 : failSqlite(rc);
}

namespace {

// The fields that tests and training runs share.
StoredRecord newRecord(int kind, const std::string& accountId, int16_t typeOrLevel, int16_t time, int16_t module,
                       float correct, double date, int32_t taskId, int32_t sessionId, const std::string* uid) {
    StoredRecord s;
    s.kind = kind;
    s.accountId = accountId;
    // A null or empty `uid` leaves the key empty, and insertRecord then makes one.
    if (uid) s.uid = *uid;
    ResultRecord& r = s.record;
    r.TypeOrLevel = typeOrLevel;
    r.Time = time;
    r.Module = module;
    r.Correct = correct;
    r.Date.days = date;
    // The NaN that stands for no date is turned into the valid flag here; storedDate makes it NaN
    // again for binding.
    r.Date.valid = !std::isnan(date);
    r.TaskId = taskId;
    r.SessionId = sessionId;
    return s;
}

}  // namespace

// `uid` works both ways: a key given in it is used for the record, and after a success it holds
// the key that was used.
int CResultsStore::StoreTestResult(int16_t type, int16_t time, int16_t module, float correct, double date,
                                   const std::string& matrix, int16_t program, float snr, float stdev,
                                   const std::string& notes, int32_t taskId, int32_t sessionId,
                                   const std::string& accountId, std::string* uid) {
    StoredRecord s =
        newRecord(StoredRecord::Test, accountId, type, time, module, correct, date, taskId, sessionId, uid);
    s.record.Matrix = matrix;
    s.record.Program = program;
    s.record.Snr = snr;
    s.record.Stdev = stdev;
    s.record.Notes = notes;
    return storeNew(s, uid);
}

// The level goes into TypeOrLevel, the field that holds the notes code for tests; the record's
// kind decides which column it reaches.
int CResultsStore::StoreTrainingResult(int16_t level, int16_t time, int16_t module, float correct, double date,
                                       int32_t taskId, int32_t sessionId, const std::string& accountId,
                                       std::string* uid) {
    StoredRecord s =
        newRecord(StoredRecord::Training, accountId, level, time, module, correct, date, taskId, sessionId, uid);
    return storeNew(s, uid);
}

// The key is handed back only after a commit. On failure the caller's string stays as it was, so
// it does not name a record that was not stored.
int CResultsStore::storeNew(StoredRecord& s, std::string* uid) {
    const int result = insertRecord(s);
    if (result && uid) *uid = s.uid;
    return result;
}

namespace {

// SqlStatement::bind writes NaN as NULL, so an invalid date leaves the DATE column empty.
double storedDate(const ResultDate& d) { return d.valid ? d.days : std::nan(""); }

}  // namespace

// Ends the open transaction: committed when everything in it went well
// (`rc` SQLITE_OK), else rolled back with the reason kept.
bool CResultsStore::commitOrRollBack(int rc) {
    // A COMMIT can itself fail, for instance on a full disk. It then takes the same way as an
    // earlier error, and the transaction does not stay open.
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT;", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return true;
    failSqlite(rc);
    sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
    return false;
}

// Stores one record in a transaction of its own. The key is written into `s`, from where storeNew
// passes it on to the caller.
int CResultsStore::insertRecord(StoredRecord& s) {
    const bool test = s.kind == StoredRecord::Test;
    // A test needs the current layout because its INSERT names the Notes column. The Training
    // table is used as version 1 has it, so training runs need no upgrade.
    if (!open(Need::Write, test ? SchemaVersion : 1)) return 0;
    if (s.uid.empty()) s.uid = pv::newRecordUid();
    // IMMEDIATE takes the write lock before insertOne looks for the key, so no other program can
    // add the same key between the look and the insert.
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failSqlite(rc);
    rc = insertOne(s);
    return commitOrRollBack(rc) ? 1 : 0;
}

// One record and its key, in the open transaction; a key here already stores nothing.
int CResultsStore::insertOne(const StoredRecord& s) {
    // Returns an SQLite code and not 1 or 0: SQLITE_OK means stored or already here, and any other
    // value makes the caller roll back. Neither this method nor its early returns end the
    // transaction.
    const bool test = s.kind == StoredRecord::Test;
    int rc;
    {
        // A copy of a record already here (by its key) is not stored twice.
        Statement st(db_, "SELECT 1 FROM RecordKey WHERE UID=?1;");
        if (st.prepared() != SQLITE_OK) return st.prepared();
        st.bindRaw(1, s.uid);
        rc = st.step();
        // A repeated record counts as success, so a copy can be sent again after an interrupted
        // transfer. The fields of the stored record are not updated.
        if (rc == SQLITE_ROW) return SQLITE_OK;
        if (rc != SQLITE_DONE) return rc;
    }
    const ResultRecord& r = s.record;
    if (test) {
        Statement st(db_, "INSERT INTO Test(ACCOUNTID, SESSIONID, TASKID, MATRIX, TYPE, PCTCORRECT, TIME, MODULE,"
                          " PROGRAM, SNR, STDEV, DATE, Notes) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13);");
        if (st.prepared() != SQLITE_OK) return st.prepared();
        st.bindText(1, s.accountId);
        st.bind(2, static_cast<long long>(r.SessionId));
        st.bind(3, static_cast<long long>(r.TaskId));
        st.bindText(4, r.Matrix);
        st.bind(5, static_cast<long long>(r.TypeOrLevel));
        st.bind(6, static_cast<double>(r.Correct));
        st.bind(7, static_cast<long long>(r.Time));
        st.bind(8, static_cast<long long>(r.Module));
        st.bind(9, static_cast<long long>(r.Program));
        st.bind(10, static_cast<double>(r.Snr));
        st.bind(11, static_cast<double>(r.Stdev));
        st.bind(12, storedDate(r.Date));
        st.bindText(13, r.Notes);
        rc = st.step();
    } else {
        Statement st(db_, "INSERT INTO Training(ACCOUNTID, SESSIONID, TASKID, LEVEL, PCTCORRECT, TIME, MODULE, DATE)"
                          " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8);");
        if (st.prepared() != SQLITE_OK) return st.prepared();
        st.bindText(1, s.accountId);
        st.bind(2, static_cast<long long>(r.SessionId));
        st.bind(3, static_cast<long long>(r.TaskId));
        st.bind(4, static_cast<long long>(r.TypeOrLevel));
        st.bind(5, static_cast<double>(r.Correct));
        st.bind(6, static_cast<long long>(r.Time));
        st.bind(7, static_cast<long long>(r.Module));
        st.bind(8, storedDate(r.Date));
        rc = st.step();
    }
    if (rc != SQLITE_DONE) return rc;
    // The id has to be read before the next INSERT, because the RecordKey row would replace it as
    // the last inserted one.
    const long long id = sqlite3_last_insert_rowid(db_);
    Statement st(db_, "INSERT INTO RecordKey(KIND, RECORDID, UID) VALUES(?1, ?2, ?3);");
    if (st.prepared() != SQLITE_OK) return st.prepared();
    // The kind is part of the key because tests and trainings number their rows separately: test 5
    // and training 5 may both exist.
    st.bind(1, static_cast<long long>(s.kind));
    st.bind(2, id);
    st.bindRaw(3, s.uid);
    rc = st.step();
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Stores all records or none. An empty list succeeds without opening the file, and a single test
// among the records is enough to require the current layout.
int CResultsStore::InsertStoredRecords(const std::vector<StoredRecord>& records) {
    if (records.empty()) return 1;
    const bool tests = std::any_of(records.begin(), records.end(),
                                   [](const StoredRecord& r) { return r.kind == StoredRecord::Test; });
    if (!open(Need::Write, tests ? SchemaVersion : 1)) return 0;
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failSqlite(rc);
    for (std::size_t i = 0; rc == SQLITE_OK && i < records.size(); ++i) {
        if (!records[i].uid.empty()) {
            rc = insertOne(records[i]);
        } else {
            // The input is const, so the key goes into a copy. The caller does not learn it, and
            // the same list passed again would store such a record a second time.
            StoredRecord keyed = records[i];  // a record without a key gets one
            keyed.uid = pv::newRecordUid();
            rc = insertOne(keyed);
        }
    }
    return commitOrRollBack(rc) ? 1 : 0;
}

// Appends the account's records in sessions copied from `server`, tests first, each kind in the
// order of storing. It opens for writing although it lists, because missing keys are added on the
// way. After a failure `out` may already hold some rows.
int CResultsStore::ListCentralRecords(const std::string& accountId, const std::string& server,
                                      std::vector<StoredRecord>& out) {
    if (!open(Need::Write, 1)) return 0;
    // Records stored before keys were kept get theirs now, once.
    const char* const keyMissing =
        "BEGIN IMMEDIATE;"
        "INSERT INTO RecordKey(KIND, RECORDID, UID) SELECT 0, TESTID, lower(hex(randomblob(16))) FROM Test"
        " WHERE TESTID NOT IN (SELECT RECORDID FROM RecordKey WHERE KIND=0);"
        "INSERT INTO RecordKey(KIND, RECORDID, UID) SELECT 1, TRAININGID, lower(hex(randomblob(16))) FROM Training"
        " WHERE TRAININGID NOT IN (SELECT RECORDID FROM RecordKey WHERE KIND=1);"
        "COMMIT;";
    // The SQL makes keys of the same form as newRecordUid: 16 random bytes as 32 lower-case hex
    // digits. Rows that have a key are left out, so a key stays the same from its first use on.
    int rc = sqlite3_exec(db_, keyMissing, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
        return failSqlite(rc);
    }
    // The file may be of an earlier layout here, as version 1 was enough to open it, and its Test
    // table may lack this column.
    const bool hasNotes = [this] {
        Statement st(db_, "SELECT 1 FROM pragma_table_info('Test') WHERE name='Notes';");
        return st.prepared() == SQLITE_OK && st.step() == SQLITE_ROW;
    }();
    // The copies of the server's sessions, at their own ids or moved aside.
    const char* const centralSessions =
        "SELECT SESSIONID FROM Session WHERE ACCOUNTID=?1 AND CENTRAL=1 AND SERVER=?2";
    // Each kind's records: the key, then the kind's own columns.
    struct Listing {
        // The SQL, its column order and the reader belong together: column 0 is the key, and the
        // reader is given 1 as the place where the record's own columns begin. A change to one
        // needs the same change in the others.
        int kind;
        std::string sql;
        void (*read)(const Statement&, int, ResultRecord&);
    };
    // When the Notes column is missing, an empty literal takes its place, so the reader finds the
    // same number of columns. The numbers ?1 and ?2 also occur in the inner query on sessions, so
    // binding each once serves both places.
    const Listing listings[] = {
        {StoredRecord::Test,
         std::string("SELECT k.UID, t.SESSIONID, t.TASKID, t.MATRIX, t.TYPE, t.PCTCORRECT, t.TIME,"
                     " t.MODULE, t.PROGRAM, t.SNR, t.STDEV, t.DATE, ") +
             (hasNotes ? "t.Notes" : "''") +
             " FROM Test t JOIN RecordKey k ON k.KIND=0 AND k.RECORDID=t.TESTID"
             " WHERE t.ACCOUNTID=?1 AND t.SESSIONID IN (" + std::string(centralSessions) + ") ORDER BY t.TESTID;",
         &pv::readTestColumns<Statement>},
        {StoredRecord::Training,
         std::string("SELECT k.UID, t.SESSIONID, t.TASKID, t.LEVEL, t.PCTCORRECT, t.TIME, t.MODULE, t.DATE"
                     " FROM Training t JOIN RecordKey k ON k.KIND=1 AND k.RECORDID=t.TRAININGID"
                     " WHERE t.ACCOUNTID=?1 AND t.SESSIONID IN (") +
             centralSessions + ") ORDER BY t.TRAININGID;",
         &pv::readTrainingColumns<Statement>},
    };
    for (const Listing& l : listings) {
        Statement st(db_, l.sql.c_str());
        if (st.prepared() != SQLITE_OK) return failSqlite(st.prepared());
        st.bindText(1, accountId);
        st.bindRaw(2, server);
        // The loop ends at the last row or at an error, and the check after it tells which;
        // without it a list cut short would pass as complete.
        while ((rc = st.step()) == SQLITE_ROW) {
            StoredRecord s;
            s.kind = l.kind;
            s.accountId = accountId;
            s.uid = st.raw(0);
            l.read(st, 1, s.record);
            out.push_back(std::move(s));
        }
        if (rc != SQLITE_DONE) return failSqlite(rc);
    }
    return 1;
}

// The record is taken by value, so a key made during the insert does not reach the caller.
int CResultsStore::InsertStoredRecord(StoredRecord record) { return insertRecord(record); }

// Files all records under one session by repeating its id for each of them.
int CResultsStore::MoveRecords(const std::vector<StoredRecord>& records, int32_t sessionId) {
    return MoveRecords(records, std::vector<int32_t>(records.size(), sessionId));
}

// Entry i of `sessionIds` is the new session of record i; differing lengths are refused before the
// file is opened. Either every record moves or none does.
int CResultsStore::MoveRecords(const std::vector<StoredRecord>& records, const std::vector<int32_t>& sessionIds) {
    if (sessionIds.size() != records.size()) return fail(StoreFailure::Other, "a record without its session");
    if (!open(Need::Write, 1)) return 0;
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failSqlite(rc);
    {
        // Each record by its key, only from the session and account it was listed under.
        Statement tests(db_, "UPDATE Test SET SESSIONID=?4 WHERE ACCOUNTID=?1 AND SESSIONID=?2"
                             " AND TESTID=(SELECT RECORDID FROM RecordKey WHERE KIND=0 AND UID=?3);");
        Statement trainings(db_, "UPDATE Training SET SESSIONID=?4 WHERE ACCOUNTID=?1 AND SESSIONID=?2"
                                 " AND TRAININGID=(SELECT RECORDID FROM RecordKey WHERE KIND=1 AND UID=?3);");
        // The loop below starts only when both statements are prepared; otherwise the failing code
        // goes straight to commitOrRollBack.
        rc = tests.prepared() != SQLITE_OK ? tests.prepared() : trainings.prepared();
        bool missing = false;
        for (std::size_t i = 0; rc == SQLITE_OK && !missing && i < records.size(); ++i) {
            const StoredRecord& r = records[i];
            Statement& st = r.kind == StoredRecord::Test ? tests : trainings;
            // A statement that has run must be reset before SQLite accepts new bindings. On its
            // first use this has no effect.
            st.reset();
            st.bindText(1, r.accountId);
            st.bind(2, static_cast<long long>(r.record.SessionId));
            st.bindRaw(3, r.uid);
            st.bind(4, static_cast<long long>(sessionIds[i]));
            rc = st.step();
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
            // An UPDATE that matches nothing is no error to SQLite, so the row count tells that
            // the key is unknown or the record has left the session. If the second of three
            // records is missing, the move of the first is undone too.
            missing = rc == SQLITE_OK && sqlite3_changes(db_) != 1;
        }
        if (missing) {
            sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
            return fail(StoreFailure::Other, "a record to be filed under another session is no longer there");
        }
    }
    return commitOrRollBack(rc) ? 1 : 0;
}

// Notes for each record which server holds it. A record has one mark, so a later server replaces
// an earlier one.
int CResultsStore::MarkHeld(const std::string& server, const std::vector<StoredRecord>& records) {
    if (records.empty()) return 1;
    if (!open(Need::Write, 1)) return 0;
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failSqlite(rc);
    {
        // The row is built from RecordKey, so a key that is not in this file adds nothing and is
        // no error. The last condition skips the write when the mark already names this server.
        Statement st(db_, "INSERT INTO RecordHeld(KIND, RECORDID, SERVER) SELECT KIND, RECORDID, ?2 FROM RecordKey"
                          " WHERE UID=?1 AND KIND=?3 ON CONFLICT(KIND, RECORDID) DO UPDATE SET SERVER=excluded.SERVER"
                          " WHERE SERVER<>excluded.SERVER;");
        rc = st.prepared();
        for (std::size_t i = 0; rc == SQLITE_OK && i < records.size(); ++i) {
            st.reset();
            st.bindRaw(1, records[i].uid);
            st.bindRaw(2, server);
            st.bind(3, static_cast<long long>(records[i].kind));
            rc = st.step();
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
    }
    return commitOrRollBack(rc) ? 1 : 0;
}

// Appends a pair of server and record count for each other server of which this account still has
// unmarked records here, ordered by server.
int CResultsStore::CountRecordsOfOtherServers(const std::string& accountId, const std::string& server,
                                              std::vector<std::pair<std::string, int>>& out) {
    if (!open(Need::Read, 1)) return failure_ == StoreFailure::Other ? 1 : 0;  // no database yet: no record
    // Those that their server was seen to hold are not counted.
    const bool marks = [this] {
        // Opening for reading makes no side tables, so RecordHeld can be missing. Naming it in the
        // query would then make the whole count fail.
        Statement st(db_, "SELECT 1 FROM sqlite_master WHERE type='table' AND name='RecordHeld';");
        return st.prepared() == SQLITE_OK && st.step() == SQLITE_ROW;
    }();
    const std::string test = marks ? " AND NOT EXISTS (SELECT 1 FROM RecordHeld h WHERE h.KIND=0 AND h.RECORDID=t.TESTID"
                                     " AND h.SERVER=s.SERVER)"
                                   : "";
    const std::string training = marks ? " AND NOT EXISTS (SELECT 1 FROM RecordHeld h WHERE h.KIND=1"
                                         " AND h.RECORDID=t.TRAININGID AND h.SERVER=s.SERVER)"
                                       : "";
    // The inner query adds up tests and trainings over all sessions of a server: one session with
    // 3 tests and 1 training and another with 2 tests give 6. When all six are marked as held by
    // that server, n is 0 and the server is left out.
    const std::string sql =
        "SELECT SERVER, n FROM (SELECT s.SERVER, sum("
        "(SELECT count(*) FROM Test t WHERE t.SESSIONID=s.SESSIONID AND t.ACCOUNTID=s.ACCOUNTID" + test + ") +"
        " (SELECT count(*) FROM Training t WHERE t.SESSIONID=s.SESSIONID AND t.ACCOUNTID=s.ACCOUNTID" + training + "))"
        " AS n FROM Session s WHERE s.ACCOUNTID=?1 AND s.CENTRAL=1 AND s.SERVER<>?2 GROUP BY s.SERVER)"
        " WHERE n > 0 ORDER BY SERVER;";
    Statement st(db_, sql.c_str());
    if (st.prepared() != SQLITE_OK) return failSqlite(st.prepared());
    st.bindText(1, accountId);
    st.bindRaw(2, server);
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) out.emplace_back(st.raw(0), static_cast<int>(st.integer(1)));
    return rc == SQLITE_DONE ? 1 : failSqlite(rc);
}

int CResultsStore::ListTaskDefinitions(std::vector<TaskDefinition>& out) {
    if (!open(Need::Read, 1)) return failure_ == StoreFailure::Other ? 1 : 0;  // no database yet: no task
    // Rows are appended in the order of their ids; what `out` held before stays.
    Statement st(db_, "SELECT TASKID, TESTFLAG, TITLE, CATEGORY FROM Task ORDER BY TASKID;");
    if (st.prepared() != SQLITE_OK) return failSqlite(st.prepared());
    int rc;
    while ((rc = st.step()) == SQLITE_ROW)
        out.push_back(TaskDefinition{static_cast<int32_t>(st.integer(0)), static_cast<int16_t>(st.integer(1)),
                                     st.text(2), st.text(3)});
    return rc == SQLITE_DONE ? 1 : failSqlite(rc);
}

// The store keeps the ownership of the handle. It is valid until the next operation on this object
// or its destruction, and the caller must not close it. Null means that opening failed.
sqlite3* CResultsStore::OpenForAccounts() {
    if (!open(Need::Write, 1)) return nullptr;
    return db_;
}

namespace {

// Reads each whole number in the text and steps over everything else one character at a time: "3 x
// -4" gives 3 and -4, and "2,5" gives 2 and 5. A text without digits gives an empty list, which
// sumMatrices skips.
std::vector<long long> parseMatrix(const std::string& matrixText) {
    std::vector<long long> values;
    const char* p = matrixText.c_str();
    while (*p) {
        char* end = nullptr;
        const long long v = std::strtoll(p, &end, 10);
        if (end == p) {
            ++p;  // skip anything that is not a number
            continue;
        }
        values.push_back(v);
        p = end;
    }
    return values;
}

}  // namespace

namespace pv {

std::vector<long long> sumMatrices(const std::vector<std::string>& texts) {
    std::vector<std::vector<long long>> matrices;
    for (const std::string& t : texts) matrices.push_back(parseMatrix(t));
    // The latest record decides the size; earlier ones of another size are left out.
    std::vector<long long> sum;
    // Going backwards lets the last text with any numbers set the size. For "1 0 0 1", then one of
    // nine numbers, then "2 1 0 3", the size is 4, the middle one is left out and the sum is 3 1 0
    // 4. Callers must therefore pass the texts oldest first.
    for (auto it = matrices.rbegin(); it != matrices.rend(); ++it) {
        if (it->empty()) continue;
        if (sum.empty()) sum.assign(it->size(), 0);
        if (it->size() != sum.size()) continue;
        // Sums saturate: a damaged record cannot wrap the matrix around.
        for (std::size_t i = 0; i < sum.size(); ++i)
            if (__builtin_add_overflow(sum[i], (*it)[i], &sum[i]))
                sum[i] = (*it)[i] < 0 ? LLONG_MIN : LLONG_MAX;
    }
    return sum;
}

// Has two modes. Without a buffer it sets `count` to the size of the sum; with one it reads
// `count` as the buffer's capacity and leaves it unchanged. Either way 0 means that there was
// nothing to give.
int copyMatrixValues(const std::vector<long long>& sum, int32_t& count, int32_t* buffer) {
    if (!buffer) {
        count = static_cast<int32_t>(sum.size());
        return sum.empty() ? 0 : 1;
    }
    // The smaller of the two sizes is copied, so a sum that grew since the first call does not
    // overrun the buffer. A negative count is taken as 0.
    const std::size_t n = std::min(sum.size(), static_cast<std::size_t>(std::max(count, 0)));
    // Values outside 32 bits are held at the limit: 3000000000 becomes 2147483647.
    for (std::size_t i = 0; i < n; ++i)
        buffer[i] = static_cast<int32_t>(std::clamp<long long>(sum[i], INT32_MIN, INT32_MAX));
    return n > 0 ? 1 : 0;
}

// Makes a key of 16 random bytes, written as 32 hex digits. Two digits per byte keep the length
// fixed, so the byte 10 gives "0a". libsodium has to be initialised before its generator is used,
// hence the first call.
std::string newRecordUid() {
    pv::sodiumReady();
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    std::string uid;
    for (unsigned char b : bytes) uid += pv::format("%02x", b);
    return uid;
}

}  // namespace pv

// Meant to be called twice: with a null buffer for the size, then with a buffer of that size. In
// the first mode each failure sets `count` to 0, so the caller does not size a buffer by an old
// value.
int CResultsStore::FetchMatrix(int32_t sessionId, int32_t code, int32_t& count, int32_t* buffer) {
    if (!open(Need::Read, 1)) {
        if (!buffer) count = 0;
        return 0;
    }
    // The order matters: sumMatrices takes the matrix size from the last text, which has to be the
    // record stored last.
    Statement st(db_, "SELECT MATRIX FROM Test WHERE SESSIONID=?1 AND TASKID=?2 ORDER BY TESTID;");
    if (st.prepared() != SQLITE_OK) {
        if (!buffer) count = 0;
        return failSqlite(st.prepared());
    }
    st.bind(1, static_cast<long long>(sessionId));
    st.bind(2, static_cast<long long>(code));
    std::vector<std::string> matrices;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) matrices.push_back(st.raw(0));
    if (rc != SQLITE_DONE) {
        if (!buffer) count = 0;
        return failSqlite(rc);
    }
    const std::vector<long long> sum = pv::sumMatrices(matrices);
    return pv::copyMatrixValues(sum, count, buffer);
}

// The level is the score of the test stored last, found by the highest TESTID and not by date.
// `level` is written only on success.
int CResultsStore::FetchTestLevel(int32_t sessionId, int32_t evaluationCode, double& level) {
    if (!open(Need::Read, 1)) return 0;
    Statement st(db_, "SELECT PCTCORRECT FROM Test WHERE SESSIONID=?1 AND TASKID=?2 ORDER BY TESTID DESC LIMIT 1;");
    if (st.prepared() != SQLITE_OK) return failSqlite(st.prepared());
    st.bind(1, static_cast<long long>(sessionId));
    st.bind(2, static_cast<long long>(evaluationCode));
    const int rc = st.step();
    // No row is a normal end to SQLite, so this case gets a reason of its own.
    if (rc == SQLITE_DONE) return fail(StoreFailure::Other, "no test of that task in the session");
    if (rc != SQLITE_ROW) return failSqlite(rc);
    level = sqlite3_column_double(st.get(), 0);
    return 1;
}

namespace {

// Runs a record-list query and writes its rows as XML; the columns of the
// query are given in order with their types.
int queryToXml(sqlite3_stmt* st, const std::vector<pv::XmlColumn>& columns, std::string& xml, int& rc) {
    std::vector<std::vector<std::optional<std::string>>> rows;
    // `rc` belongs to the caller, which needs the code of the step that ended the loop to name the
    // failure.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::vector<std::optional<std::string>> row(columns.size());
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const int c = static_cast<int>(i);
            // A NULL leaves the optional empty and so stays distinct from a zero or an empty text
            // in the XML.
            if (sqlite3_column_type(st, c) == SQLITE_NULL) continue;
            switch (columns[i].type) {
            case pv::XmlFieldType::Int32:
            case pv::XmlFieldType::Int16:
                row[i] = pv::format("%lld", static_cast<long long>(sqlite3_column_int64(st, c)));
                break;
            case pv::XmlFieldType::Float:
                // The column holds a double that came from a float. Nine significant digits are
                // enough to get the same float back: 66.7 is written as 66.6999969.
                row[i] = pv::format("%.9g", static_cast<double>(static_cast<float>(sqlite3_column_double(st, c))));
                break;
            // Dates are doubles, for which 17 significant digits give the exact value back.
            case pv::XmlFieldType::Date: row[i] = pv::format("%.17g", sqlite3_column_double(st, c)); break;
            case pv::XmlFieldType::Text: {
                // Text that is not valid UTF-8 (a file edited by another tool)
                // would make the whole list unreadable: bad bytes become
                // replacement characters instead.
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                row[i] = QString::fromUtf8(t ? t : "", sqlite3_column_bytes(st, c)).toUtf8().toStdString();
                break;
            }
            }
        }
        rows.push_back(std::move(row));
    }
    // After an error `xml` is left untouched, so no partial list gets out.
    if (rc != SQLITE_DONE) return 0;
    xml = pv::writeRecordsetXml(columns, rows);
    return 1;
}

}  // namespace

// Works on the connection that the calling method has just opened. The SQL must take the session
// as ?1 and the task as ?2 and select its columns in the order of `columns`, since values are
// matched by position.
int CResultsStore::fetchRecordsXml(const char* sql, int32_t sessionId, int32_t taskId,
                                   const std::vector<pv::XmlColumn>& columns, std::string& xml) {
    Statement st(db_, sql);
    if (st.prepared() != SQLITE_OK) return failSqlite(st.prepared());
    st.bind(1, static_cast<long long>(sessionId));
    st.bind(2, static_cast<long long>(taskId));
    int rc = SQLITE_OK;
    return queryToXml(st.get(), columns, xml, rc) ? 1 : failSqlite(rc);
}

int CResultsStore::FetchTestRecords(int32_t sessionId, int32_t taskId, std::string& xml) {
    // The query uses a view and the Notes column, so an earlier layout is refused here as Schema
    // instead of failing in the middle of the query.
    if (!open(Need::Read, SchemaVersion)) return 0;
    // The view sorts by date, but the outer ORDER BY decides: rows come in the order in which they
    // were stored, even if the computer's clock was changed.
    return fetchRecordsXml("SELECT id, SESSIONID, TASKID, MATRIX, TYPE, \"Correct(%)\", TIME, MODULE, PROGRAM, SNR,"
                           " STDEV, DATE, Notes FROM TestResultBySessionAndTask WHERE SESSIONID=?1 AND TASKID=?2"
                           " ORDER BY id;",
                           sessionId, taskId, pv::TestRecordColumns(), xml);
}

int CResultsStore::FetchTrainingRecords(int32_t sessionId, int32_t taskId, std::string& xml) {
    // Reads the table itself and not a view, so every layout from version 1 on will do.
    if (!open(Need::Read, 1)) return 0;
    return fetchRecordsXml("SELECT TRAININGID, SESSIONID, TASKID, LEVEL, PCTCORRECT, TIME, MODULE, DATE FROM Training"
                           " WHERE SESSIONID=?1 AND TASKID=?2 ORDER BY TRAININGID;",
                           sessionId, taskId, pv::TrainingRecordColumns(), xml);
}
