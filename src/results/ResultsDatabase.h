#pragma once
// The document's gateway to the results database ("velk.mdb" in the program
// folder). The object holds no data: every operation opens a short-lived
// CResultsStore, makes one call and closes it again. In central-server mode
// the records also go to, and are read from, the central server.
#include <cstdint>
#include <string>
#include <vector>

// A date as stored with a record: days since 30 December 1899, the fraction
// being the time of day, and whether the value is valid.
struct ResultDate {
    double days = 0.0;
    bool valid = true;
};

// One stored run, in the order of the record lists.
struct ResultRecord {
    int32_t Id = 0;            // ID: key in the database (set by the database)
    int32_t SessionId = 0;     // SESSIONID
    int32_t TaskId = 0;        // TASKID
    int16_t TypeOrLevel = 0;   // TYPE (tests: notes code) or LEVEL (training)
    std::string Matrix;        // MATRIX: "%d " counts row by row, trimmed (tests only)
    float Correct = 0.0f;      // CORRECT(%): the run score
    int16_t Time = 0;          // TIME: whole minutes, at most 60
    ResultDate Date;           // DATE
    int16_t Module = 0;        // MODULE: code of the task module
    int16_t Program = 1;       // PROGRAM: always 1
    float Snr = 80.0f;         // SNR in dB, 80 without noise
    float Stdev = 0.0f;        // STDEV
    std::string Notes;         // NOTES: the test notes text
};

// Why the last store failed, so that only a failure about the database's
// layout leads to an upgrade.
enum class StoreFailure {
    None,
    Schema,      // the file's tables are of an older layout: an upgrade may help
    Busy,        // another program holds the database locked
    ReadOnly,    // the file or its folder cannot be written
    Full,        // the disk is full
    CantOpen,    // the file cannot be opened or created
    NotDatabase, // the file is not a database or is damaged
    Newer,       // the file was made by a newer version of the program
    BadValue,    // a value does not fit its field
    Other,
};

class CResultsDatabase {
public:
    CResultsDatabase() = default;

    // The database file: the program folder's "velk.mdb".
    static std::string DatabasePath();

    // Every operation returns non-zero for success. When `why` is given it
    // receives the reason of a failure (StoreFailure::None on success).
    int StoreTaskDefinition(int32_t taskId, int16_t testFlag, const std::string& taskTitle,
                            const std::string& categoryText, StoreFailure* why = nullptr);
    // The record is kept in the local database; in central-server mode it is
    // also sent to the server, and `serverProblem` receives why when that
    // failed (the record stays local until the next Synchronize).
    int StoreTestResult(const std::string& accountId, const ResultRecord& record,
                        StoreFailure* why = nullptr, std::string* serverProblem = nullptr);
    int StoreTrainingResult(const std::string& accountId, const ResultRecord& record,
                            StoreFailure* why = nullptr, std::string* serverProblem = nullptr);
    // The reads go to the central server while a central log-in is open and
    // the server answers, else to the local database.
    // Appends the accumulated matrix of (session, code) to `values`, row by row.
    int FetchMatrix(int32_t sessionId, int32_t matrixCode, std::vector<int32_t>& values);
    int FetchTestLevel(int32_t sessionId, int32_t evaluationCode, double& level);
    // Append the session's records of the task, oldest first.
    int FetchTestRecords(int32_t sessionId, int32_t taskId, std::vector<ResultRecord>& records);
    int FetchTrainingRecords(int32_t sessionId, int32_t taskId, std::vector<ResultRecord>& records);

    // The whole save of a finished run: the task definition, then the record
    // (training or test), upgrading the database once and retrying when the
    // record could not be stored because of an older layout. Every outcome
    // that is not a plain success is told to the user. Returns 1 when the
    // record was stored.
    int SaveRun(int32_t taskId, bool training, const std::string& taskTitle,
                const std::string& categoryText, const std::string& accountId,
                const ResultRecord& record);
};

// Upgrades the database file at `path` to the current layout in one
// transaction: the notes column of the test table and the two record-list
// views. Returns 1 when the file holds the current layout afterwards, 0
// otherwise (the file is then unchanged; `why` tells the reason); shows
// nothing. A missing file is not created.
int UpgradeResultsDatabase(const std::string& path, StoreFailure* why = nullptr);

namespace pv {
// The page of the first line of a score-to-page file whose bounds hold the
// value (integers compared with the level row when `levels`); "" when no
// line matches or a line without two bounds and a page ends the search.
std::string scoreCommentPage(const std::vector<std::string>& lines, bool levels, int levelRow, double value);

// A percent correct read back from the database or the central server, which
// may hold what the program never writes: false when it is no finite number,
// otherwise `score` is the value within 0 to 100.
bool storedScore(double value, double& score);
}  // namespace pv

// The message for a run kept locally that did not reach the central server.
std::string CentralNotReachedText(const std::string& serverProblem);

// The message that tells the user why a store failed for a reason other than
// the layout ("" for None and Schema).
std::string StoreFailureText(StoreFailure why);
