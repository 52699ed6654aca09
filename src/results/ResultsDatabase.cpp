/*
 * Saves finished runs and reads them back, with a local SQLite file as the base and the central
 * server as an addition. A save goes through SaveRun: the task definition first, then the record
 * into the local store, and after that the same record under the same key to the server. Reads ask
 * a usable server first and turn to the local file when the server gave no answer; a failure the
 * server did answer is final. Each local operation builds its own CResultsStore, so the failure
 * reason has to be copied out before that object goes away.
 */
#include "results/ResultsDatabase.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "platform/MessageSink.h"
#include "results/AccountDesk.h"
#include "results/CentralServer.h"
#include "results/LocalAccounts.h"
#include "platform/Path.h"
#include "results/ResultsStore.h"
#include "results/ResultsStoreXml.h"

namespace {

// Passes a store's result through and hands out its failure reason. The store comes in by
// reference and is asked in the body, after the call that produced `result` has finished, so
// LastFailure belongs to that call.
int report(StoreFailure* why, const CResultsStore& store, int result) {
    if (why) *why = result ? StoreFailure::None : store.LastFailure();
    return result;
}

// An invalid date travels to the store as NaN, which SqlStatement::bind finally writes as SQL
// NULL.
double dateValue(const ResultDate& d) { return d.valid ? d.days : std::numeric_limits<double>::quiet_NaN(); }

// Appends the rows of a record-list XML to the caller's vector. One ResultRecord serves all rows,
// so a field that `read` leaves alone keeps the value of the row before.
template <typename Reader>
int readRecords(int result, const std::string& xml, std::vector<ResultRecord>& records, Reader read) {
    if (!result) return 0;
    auto rs = pv::OpenRecordsetFromXml(xml);
    // Without a recordset the read fails, whereas a recordset with no rows returns 1 and adds
    // nothing.
    if (!rs) return 0;
    ResultRecord record;
    record.Date.days = 0.0;  // a null first date is 30 December 1899
    while (!rs->IsEOF()) {
        if (!read(*rs, record)) return 0;  // records read so far stay
        records.push_back(record);
        rs->MoveNext();
    }
    return 1;
}

}  // namespace

// Despite its extension the file is an SQLite database: CResultsStore opens it with
// sqlite3_open_v2.
std::string CResultsDatabase::DatabasePath() { return pv::path::resolve("velk.mdb"); }

namespace {

// The central connection when the signed-in account's records go there,
// held for as long as the caller uses it.
std::shared_ptr<CCentralServer> centralFor(const std::string& accountId) {
    // A connection signed in under another account does not count, so a record is not sent through
    // the wrong log-in. The shared_ptr keeps the connection alive until the caller is done with
    // it.
    std::shared_ptr<CCentralServer> server = CAccountDesk::ServerMode() == 1 ? CAccountDesk::HeldServer() : nullptr;
    return server && server->AccountId() == accountId ? server : nullptr;
}

// The central connection for reading, when it works.
std::shared_ptr<CCentralServer> centralForReading() {
    // The reason that Usable may give is dropped, because a reader falls back to the local file
    // without telling the user.
    std::shared_ptr<CCentralServer> server = CAccountDesk::ServerMode() == 1 ? CAccountDesk::HeldServer() : nullptr;
    std::string ignored;
    return server && server->Usable(ignored) ? server : nullptr;
}

// The record is one of a central session of its account (this computer's
// copy of the session tells).
bool ofCentralSession(const StoredRecord& record) {
    // A record without an account and a session list that cannot be read both count as not
    // central, and sendToServer then stays silent.
    if (CAccountDesk::ServerMode() != 1 || record.accountId.empty()) return false;
    std::vector<SessionInfo> sessions;
    std::string ignored;
    if (!CLocalAccounts(CResultsDatabase::DatabasePath()).Sessions(record.accountId, true, sessions, ignored))
        return false;
    return std::any_of(sessions.begin(), sessions.end(),
                       [&record](const SessionInfo& s) { return s.id == record.record.SessionId; });
}

// A record kept on this computer goes to the central server too; when it
// cannot, `serverProblem` says so (the next Synchronize brings it there).
// So does a record of a central session while nobody is signed in to the
// server (after Log Out).
void sendToServer(const StoredRecord& record, std::string* serverProblem) {
    // Without a matching connection the record just stays local. That is worth a message for a
    // central session alone; a run of a local session ends here silently.
    std::shared_ptr<CCentralServer> server = centralFor(record.accountId);
    if (!server) {
        if (serverProblem && ofCentralSession(record))
            *serverProblem = "Nobody is signed in to the central server. Please log in again before the Synchronize.";
        return;
    }
    std::string error;
    if (server->Usable(error) && server->StoreRecord(record, error)) {
        // Known to be there: not counted as waiting for that server once another is used.
        CResultsStore(CResultsDatabase::DatabasePath()).MarkHeld(server->Identity(), {record});
        return;
    }
    if (serverProblem) *serverProblem = error;
}

}  // namespace

// Inserts or overwrites the row of `taskId`, so a changed title or category list replaces the
// stored one at the next run.
int CResultsDatabase::StoreTaskDefinition(int32_t taskId, int16_t testFlag, const std::string& taskTitle,
                                          const std::string& categoryText, StoreFailure* why) {
    CResultsStore store(DatabasePath());
    // Only on this computer: the central server's definitions are written by
    // its testers and administrator.
    return report(why, store, store.StoreTaskDefinition(taskId, testFlag, taskTitle, categoryText));
}

// Stores locally first and sends to the server afterwards. The return value and `why` speak of the
// local store alone: a server failure shows up in `serverProblem` and leaves the result at
// success.
int CResultsDatabase::StoreTestResult(const std::string& accountId, const ResultRecord& r, StoreFailure* why,
                                      std::string* serverProblem) {
    std::string uid;
    int result;
    {
        // The block closes this store before sendToServer opens the same file through another
        // object. `uid` receives the key made by the store, and the server gets the record under
        // it, so both copies can be matched.
        CResultsStore store(DatabasePath());
        result = report(why, store,
                        store.StoreTestResult(r.TypeOrLevel, r.Time, r.Module, r.Correct, dateValue(r.Date), r.Matrix,
                                              r.Program, r.Snr, r.Stdev, r.Notes, r.TaskId, r.SessionId, accountId,
                                              &uid));
    }
    if (result) sendToServer(StoredRecord{StoredRecord::Test, uid, accountId, r}, serverProblem);
    return result;
}

// Works as StoreTestResult does, but hands the local store no matrix, program, ratio, deviation or
// notes, for which the Training table has no columns.
int CResultsDatabase::StoreTrainingResult(const std::string& accountId, const ResultRecord& r, StoreFailure* why,
                                          std::string* serverProblem) {
    std::string uid;
    int result;
    {
        CResultsStore store(DatabasePath());
        result = report(why, store,
                        store.StoreTrainingResult(r.TypeOrLevel, r.Time, r.Module, r.Correct, dateValue(r.Date),
                                                  r.TaskId, r.SessionId, accountId, &uid));
    }
    if (result) sendToServer(StoredRecord{StoredRecord::Training, uid, accountId, r}, serverProblem);
    return result;
}

// Appends the sum of the matrices stored for the session and code. Either source is used in two
// steps: a call without a buffer yields the count, then a buffer of that size is filled. With no
// numbers to sum it returns 0 and leaves `values` alone.
int CResultsDatabase::FetchMatrix(int32_t sessionId, int32_t matrixCode, std::vector<int32_t>& values) {
    int32_t count = 0;
    std::vector<int32_t> buffer;
    std::shared_ptr<CCentralServer> server = centralForReading();
    std::vector<std::string> texts;
    // The server is given up only when it failed without answering. After an answered failure the
    // server branch goes on with the texts at hand; if there are none, the count is 0 and so is
    // the result.
    if (server && !server->FetchMatrixTexts(sessionId, matrixCode, texts) && !server->Answered())
        server = nullptr;  // read from this computer's copy instead
    if (server) {
        const std::vector<long long> sum = pv::sumMatrices(texts);
        if (!pv::copyMatrixValues(sum, count, nullptr) || count <= 0) return 0;
        buffer.assign(static_cast<std::size_t>(count), 0);
        pv::copyMatrixValues(sum, count, buffer.data());
    } else {
        {
            CResultsStore store(DatabasePath());
            if (!store.FetchMatrix(sessionId, matrixCode, count, nullptr) || count <= 0) return 0;
        }
        buffer.assign(static_cast<std::size_t>(count), 0);
        // This opens the file a second time. The fill is bounded by `count`, so a matrix that grew
        // in between cannot run past the buffer.
        CResultsStore store(DatabasePath());
        store.FetchMatrix(sessionId, matrixCode, count, buffer.data());
    }
    values.insert(values.end(), buffer.begin(), buffer.end());
    return 1;
}

int CResultsDatabase::FetchTestLevel(int32_t sessionId, int32_t evaluationCode, double& level) {
    if (std::shared_ptr<CCentralServer> server = centralForReading()) {
        const int result = server->FetchTestLevel(sessionId, evaluationCode, level);
        // An answered failure is returned as it is, without a look at the local file.
        if (result || server->Answered()) return result;
    }
    CResultsStore store(DatabasePath());
    return store.FetchTestLevel(sessionId, evaluationCode, level);
}

int CResultsDatabase::FetchTestRecords(int32_t sessionId, int32_t taskId, std::vector<ResultRecord>& records) {
    std::string xml;
    int result = 0;
    std::shared_ptr<CCentralServer> server = centralForReading();
    // The assignment runs only with a usable server. When the server answered with a failure,
    // `result` stays 0 and readRecords returns at once without parsing the XML.
    if (server && !(result = server->FetchRecordsXml(StoredRecord::Test, sessionId, taskId, xml)) &&
        !server->Answered())
        server = nullptr;  // read from this computer's copy instead
    if (!server) {
        CResultsStore store(DatabasePath());
        result = store.FetchTestRecords(sessionId, taskId, xml);
    }
    return readRecords(result, xml, records, pv::ReadTestRecord);
}

int CResultsDatabase::FetchTrainingRecords(int32_t sessionId, int32_t taskId, std::vector<ResultRecord>& records) {
    std::string xml;
    int result = 0;
    std::shared_ptr<CCentralServer> server = centralForReading();
    if (server && !(result = server->FetchRecordsXml(StoredRecord::Training, sessionId, taskId, xml)) &&
        !server->Answered())
        server = nullptr;  // read from this computer's copy instead
    if (!server) {
        CResultsStore store(DatabasePath());
        result = store.FetchTrainingRecords(sessionId, taskId, xml);
    }
    return readRecords(result, xml, records, pv::ReadTrainingRecord);
}

std::string CentralNotReachedText(const std::string& serverProblem) {
    return "The results of this run are saved on this computer, but they could not be sent to the central server.\n"
           "They will be sent by the next \"Synchronize the data between Central Server and Local PC\".\n\n" +
           serverProblem;
}

// SaveRun relies on the empty text: after a failed task definition it then adds no reason, and for
// a record the Schema case goes to the upgrade instead of this text.
std::string StoreFailureText(StoreFailure why) {
    const std::string unchanged = "\nThe data of this run were not saved to the database, and the database was not changed.";
    switch (why) {
    case StoreFailure::None:
    case StoreFailure::Schema: return std::string();
    case StoreFailure::Busy:
        return "The results database velk.mdb is locked: another program is using it." + unchanged +
               "\nPlease close the other program before the next run.";
    case StoreFailure::ReadOnly:
        return "The results database velk.mdb is read-only: it or its folder cannot be written." + unchanged;
    case StoreFailure::Full: return "The disk that holds the results database velk.mdb is full." + unchanged;
    case StoreFailure::CantOpen: return "The results database velk.mdb cannot be opened or created." + unchanged;
    case StoreFailure::NotDatabase:
        return "The file velk.mdb is not a results database or it is damaged." + unchanged;
    case StoreFailure::Newer:
        return "The results database velk.mdb was made by a newer version of this program." + unchanged;
    case StoreFailure::BadValue: return "A value of this run does not fit the results database." + unchanged;
    case StoreFailure::Other: break;
    }
    return "The data of this run could not be saved to the results database velk.mdb." + unchanged;
}

// A file of an older layout usually passes the first step, because the store asks for version 1
// there, and is refused at a test record, which needs the current version. That refusal arrives as
// Schema and is the one reason that starts the upgrade.
int CResultsDatabase::SaveRun(int32_t taskId, bool training, const std::string& taskTitle,
                              const std::string& categoryText, const std::string& accountId,
                              const ResultRecord& record) {
    // A server that does not answer is waited for once in this save.
    CCentralServer::Attempt attempt;
    static const char* const warning =
        "Warning: The data can not saved to the database and \nthe current database can not be automatically "
        "updated. \nPlease contact the developer to solve the problem.";
    StoreFailure why = StoreFailure::None;
    // The flag is 1 for tests and 0 for training. A failure here ends the save: neither the record
    // nor an upgrade is tried.
    if (!StoreTaskDefinition(taskId, training ? 0 : 1, taskTitle, categoryText, &why)) {
        std::string text = "Sorry! I can not save the Results into the DATABASE!";
        const std::string reason = StoreFailureText(why);
        if (!reason.empty()) text += "\n\n" + reason;
        pv::messageBox(text, pv::MbOk | pv::MbIconWarning);
        return 0;
    }
    std::string serverProblem;
    // Runs at most twice. Clearing the text first keeps a server problem of one try from being
    // reported after the next.
    auto store = [&] {
        serverProblem.clear();
        return training ? StoreTrainingResult(accountId, record, &why, &serverProblem)
                        : StoreTestResult(accountId, record, &why, &serverProblem);
    };
    // Kept on this computer but not on the central server: said once the save is done.
    auto tellServerProblem = [&] {
        if (!serverProblem.empty()) pv::messageBox(CentralNotReachedText(serverProblem), pv::MbOk | pv::MbIconWarning);
    };
    if (store()) {
        tellServerProblem();
        return 1;
    }
    if (why != StoreFailure::Schema) {
        // Locked, read-only, full or missing: an upgrade would not help and must not run.
        pv::messageBox(StoreFailureText(why), pv::MbOk | pv::MbIconWarning);
        return 0;
    }
    // No store of this class is open at this point, since each try closed its own, so the upgrade
    // does not compete with them for the file.
    if (!UpgradeResultsDatabase(DatabasePath())) {
        pv::messageBox(warning, pv::MbOk | pv::MbIconWarning);
        return 0;
    }
    // There is no third try: a second failure, whatever its reason, ends with the general warning.
    if (store()) {
        pv::messageBox("Database has been successfully upgraded and \nthe current data have been saved to the database.",
                       pv::MbOk | pv::MbIconInformation);
        tellServerProblem();
        return 1;
    }
    pv::messageBox(warning, pv::MbOk | pv::MbIconWarning);
    return 0;
}

bool pv::storedScore(double value, double& score) {
    if (!std::isfinite(value)) return false;
    score = std::clamp(value, 0.0, 100.0);
    return true;
}
