#pragma once
// The results store: our own keeper of the results database, an SQLite file in
// WAL mode. Each object opens the file for its calls and closes it when it is
// destroyed; every statement is parameterised.
//
// Layout (schema version 2, kept in PRAGMA user_version):
//   Task(TASKID key, TESTFLAG, TITLE, CATEGORY)
//   Test(TESTID key in storing order, ACCOUNTID, SESSIONID, TASKID, MATRIX, TYPE,
//        PCTCORRECT, TIME, MODULE, PROGRAM, SNR, STDEV, DATE, Notes)
//   Training(TRAININGID key in storing order, ACCOUNTID, SESSIONID, TASKID, LEVEL,
//        PCTCORRECT, TIME, MODULE, DATE)
//   views TestResultBySession and TestResultBySessionAndTask over Test.
// Version 1 files lack Test.Notes and the two views; UpgradeResultsDatabase
// brings them to version 2. A missing or empty file is created at version 2.
//
// Beside the layout, kept in every version and made where missing:
//   Account(ACCOUNTID key, LASTNAME, FIRSTNAME, PWHASH)  local-PC accounts
//   Session(SESSIONID key, ACCOUNTID, NAME, CENTRAL, SERVER, CENTRALID)
//        sessions of local accounts and copies of central servers' sessions
//        (CENTRAL 1): SERVER is the identity of the server it came from (""
//        when not known: copies kept before the servers were told apart, a
//        server set up without one), CENTRALID its id there. A copy holds its
//        own id here (SESSIONID = CENTRALID) unless a session of another
//        server or account took that id since: it is then kept under an id of
//        the Local PC mode's range until its own server lists it again.
//   RecordKey(KIND 0 test / 1 training, RECORDID, UID)    the key that names a
//        record alike in every copy, so copying between the local database
//        and the central server never stores a record twice.
//   RecordHeld(KIND, RECORDID, SERVER)   a record of a central session that
//        its server (SERVER, its identity) was seen to hold: sent there,
//        copied from there or found there by a Synchronize.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "results/ResultsDatabase.h"

struct sqlite3;

// One record with its account and its key, as copied between databases.
struct StoredRecord {
    enum Kind { Test = 0, Training = 1 };
    int kind = Test;
    std::string uid;
    std::string accountId;
    ResultRecord record;
};

struct TaskDefinition {
    int32_t taskId = 0;
    int16_t testFlag = 0;
    std::string title;
    std::string category;
};

namespace pv {
struct XmlColumn;
// The sum of the matrices (texts of "%d " counts, oldest first); the latest
// non-empty one decides the size and earlier ones of another size are left out.
std::vector<long long> sumMatrices(const std::vector<std::string>& texts);
// The count-then-values protocol of the matrix read over a computed sum.
int copyMatrixValues(const std::vector<long long>& sum, int32_t& count, int32_t* buffer);
// A fresh random record key (32 hexadecimal digits).
std::string newRecordUid();
}  // namespace pv

class CResultsStore {
public:
    static constexpr int SchemaVersion = 2;

    explicit CResultsStore(std::string databasePath);
    ~CResultsStore();
    CResultsStore(const CResultsStore&) = delete;
    CResultsStore& operator=(const CResultsStore&) = delete;

    // All calls return non-zero for success.
    int StoreTaskDefinition(int32_t taskId, int16_t testFlag, const std::string& taskTitle,
                            const std::string& categoryText);
    // `date` is days since 30 December 1899; NaN stores no date.
    int StoreTestResult(int16_t type, int16_t time, int16_t module, float correct, double date,
                        const std::string& matrix, int16_t program, float snr, float stdev,
                        const std::string& notes, int32_t taskId, int32_t sessionId,
                        const std::string& accountId, std::string* uid = nullptr);
    // `uid`, when given, names the record (a fresh key when empty) and
    // receives the key it was stored under.
    int StoreTrainingResult(int16_t level, int16_t time, int16_t module, float correct, double date,
                            int32_t taskId, int32_t sessionId, const std::string& accountId,
                            std::string* uid = nullptr);
    // The accumulated matrix of the session's tests of task `code` (the sum of
    // their matrices). Without a buffer: `count` receives the number of values
    // (0 and result 0 when there is none). With a buffer of `count` values: it
    // is filled row by row.
    int FetchMatrix(int32_t sessionId, int32_t code, int32_t& count, int32_t* buffer);
    // The score of the session's latest test of task `evaluationCode`.
    int FetchTestLevel(int32_t sessionId, int32_t evaluationCode, double& level);
    // The session's records of the task as XML text, in storing order.
    int FetchTestRecords(int32_t sessionId, int32_t taskId, std::string& xml);
    int FetchTrainingRecords(int32_t sessionId, int32_t taskId, std::string& xml);

    // Every record of the account's sessions of the central server `server`
    // (its identity; the local copies of them, at their own ids or moved
    // aside) with its key, oldest first (tests, then training runs); records
    // without a key get one. Records of a Local PC account of the same name,
    // or of another server's sessions, are not among them.
    int ListCentralRecords(const std::string& accountId, const std::string& server, std::vector<StoredRecord>& out);
    // Stores a copy of a record under its key; a key already present stores
    // nothing and succeeds.
    int InsertStoredRecord(StoredRecord record);
    // The same for a list of records with their keys, in one transaction (all or none).
    int InsertStoredRecords(const std::vector<StoredRecord>& records);
    // Files the records (each by its kind and key, as listed: under its
    // account and session) under another session, all or none.
    int MoveRecords(const std::vector<StoredRecord>& records, int32_t sessionId);
    // The same with a session for each record (`sessionIds`, as many), in one transaction.
    int MoveRecords(const std::vector<StoredRecord>& records, const std::vector<int32_t>& sessionIds);
    // Notes that the central server `server` (its identity) holds these
    // records (by kind and key): one sent there, copied from there, or
    // found there.
    int MarkHeld(const std::string& server, const std::vector<StoredRecord>& records);
    // How many records the account holds here in copies of sessions of
    // central servers other than `server`, by the identity of each ("" for
    // copies kept before the servers were told apart), leaving out those
    // that their server was seen to hold (MarkHeld).
    int CountRecordsOfOtherServers(const std::string& accountId, const std::string& server,
                                   std::vector<std::pair<std::string, int>>& out);
    int ListTaskDefinitions(std::vector<TaskDefinition>& out);
    // The open database for the account tables (nullptr on failure; see
    // LastFailure). It stays owned by this object.
    sqlite3* OpenForAccounts();

    // Why the last call failed.
    StoreFailure LastFailure() const { return failure_; }
    const std::string& LastError() const { return error_; }

    // Schema statements shared with the upgrade.
    static const char* const CreateTablesSql;  // version 2 tables, views excluded
    static const char* const CreateViewsSql;   // the two views
    static const char* const CreateSideTablesSql;

private:
    enum class Need { Read, Write };
    bool open(Need need, int minimumVersion);
    bool fail(StoreFailure why, const std::string& error);
    bool failSqlite(int rc);
    bool commitOrRollBack(int rc);
    bool createSchema();
    bool sessionOrigin();
    int insertRecord(StoredRecord& record);
    int insertOne(const StoredRecord& record);
    int storeNew(StoredRecord& record, std::string* uid);
    // The records of a session and task that `sql` selects (?1, ?2), as XML.
    int fetchRecordsXml(const char* sql, int32_t sessionId, int32_t taskId, const std::vector<pv::XmlColumn>& columns,
                        std::string& xml);

    std::string path_;
    sqlite3* db_ = nullptr;
    StoreFailure failure_ = StoreFailure::None;
    std::string error_;
};

// Maps an SQLite result code to the reason shown to the user.
StoreFailure storeFailureOf(int sqliteCode);
