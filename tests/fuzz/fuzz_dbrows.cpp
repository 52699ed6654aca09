// The results database as a file another tool wrote: the program's own
// layout holding rows whose values are of any type and size. Each line of
// the input is one row: its table ("test", "training", "account" or
// "session"), then its columns in the table's order, separated by '|' (the
// test and training record keys are left to the database). An empty column
// is NULL, "x:" makes the rest a blob, and any other text is stored as text
// for the column's own type to take (so "1e10" is a number in a REAL column
// and "abc" stays text there). Columns a line leaves out keep their defaults.
//
// Session 3, task 7 is then read back the ways the program reads it: the
// record lists, the accumulated matrix, the level of the last evaluation
// test, the progress charts of the tests and of the training runs, and the
// log-in of every account. Scores drawn on the chart stay in its frame and a
// previous level taken from the database is a percentage.
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "document/PravolinDoc.h"
#include "platform/Path.h"
#include "results/LocalAccounts.h"
#include "results/ResultGraphs.h"
#include "results/ResultsDatabase.h"
#include "results/ResultsStore.h"

namespace {

constexpr int Session = 3;
constexpr int Task = 7;

struct Table {
    const char* kind;
    const char* name;
    std::vector<const char*> columns;
};

const std::vector<Table>& tables() {
    static const std::vector<Table> all = {
        {"test", "Test",
         {"ACCOUNTID", "SESSIONID", "TASKID", "MATRIX", "TYPE", "PCTCORRECT", "TIME", "MODULE", "PROGRAM", "SNR",
          "STDEV", "DATE", "Notes"}},
        {"training", "Training", {"ACCOUNTID", "SESSIONID", "TASKID", "LEVEL", "PCTCORRECT", "TIME", "MODULE", "DATE"}},
        {"account", "Account", {"ACCOUNTID", "LASTNAME", "FIRSTNAME", "PWHASH"}},
        {"session", "Session", {"SESSIONID", "ACCOUNTID", "NAME", "CENTRAL"}},
    };
    return all;
}

// Stores one line; false when it names no table. A row the database
// refuses (a NOT NULL or UNIQUE column) is left out, as it would be.
bool storeRow(sqlite3* db, const std::string& line, std::vector<std::string>& accounts) {
    std::vector<std::string> fields = pvfuzz::split(reinterpret_cast<const std::uint8_t*>(line.data()), line.size(), "|");
    const Table* table = nullptr;
    for (const Table& t : tables())
        if (fields[0] == t.kind) table = &t;
    if (!table) return false;
    fields.erase(fields.begin());
    if (fields.size() > table->columns.size()) fields.resize(table->columns.size());
    std::string sql = std::string("INSERT INTO ") + table->name + "(";
    std::string values;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        sql += std::string(i ? "," : "") + table->columns[i];
        values += i ? ",?" : "?";
    }
    sql = fields.empty() ? std::string("INSERT INTO ") + table->name + " DEFAULT VALUES" : sql + ") VALUES(" + values + ")";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return true;
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string& f = fields[i];
        const int at = static_cast<int>(i) + 1;
        if (f.empty())
            sqlite3_bind_null(st, at);
        else if (f.rfind("x:", 0) == 0)
            sqlite3_bind_blob(st, at, f.data() + 2, static_cast<int>(f.size() - 2), SQLITE_TRANSIENT);
        else
            sqlite3_bind_text(st, at, f.data(), static_cast<int>(f.size()), SQLITE_TRANSIENT);
    }
    if (sqlite3_step(st) == SQLITE_DONE && std::string(table->kind) == "account" && !fields.empty())
        accounts.push_back(fields[0]);
    sqlite3_finalize(st);
    return true;
}

pv::GraphMetrics fixedMetrics() {
    pv::GraphMetrics m;
    m.width = [](pv::GraphFont, const std::string& s) { return static_cast<int>(s.size()) * 8; };
    m.height = [](pv::GraphFont) { return 16; };
    return m;
}

// The chart of the progress loaded into the document: its score curve (the
// first curve after the grid) lies within the plot frame.
void checkChart(const CPravolinDoc& doc) {
    const pv::GraphDrawing chart = pv::scoresOverTimeDrawing(doc, 800, 600, fixedMetrics());
    const bool second = doc.PageTetris.AdaptiveTraining != 0;
    const std::size_t curves = second ? 2 : 1;
    if (chart.lines.size() < curves) return;
    const pv::GraphLine& scores = chart.lines[chart.lines.size() - curves];
    for (const auto& point : scores.points)
        pvfuzz::check(point[1] >= chart.top && point[1] <= chart.bottom, "a stored score is drawn within the chart");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pvfuzz::Environment& env = pvfuzz::Environment::get();
    env.beginInput();
    const std::string path = CResultsDatabase::DatabasePath();
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(path + suffix);
    {
        // The program's own layout.
        CResultsStore store(path);
        pvfuzz::check(store.StoreTaskDefinition(Task, 0, "fuzz", "") != 0, "a new results database is made");
    }
    std::vector<std::string> accounts;
    {
        sqlite3* db = nullptr;
        pvfuzz::check(sqlite3_open(path.c_str(), &db) == SQLITE_OK, "the new results database opens");
        int rows = 0;
        for (const std::string& line : pvfuzz::split(data, size, "\n"))
            if (storeRow(db, line, accounts) && ++rows >= 64) break;
        sqlite3_close(db);
    }

    CResultsDatabase results;
    std::vector<ResultRecord> records;
    (void)results.FetchTestRecords(Session, Task, records);
    (void)results.FetchTrainingRecords(Session, Task, records);
    std::vector<std::int32_t> matrix;
    (void)results.FetchMatrix(Session, Task, matrix);
    double level = 0;
    (void)results.FetchTestLevel(Session, Task, level);

    // One document for every input (making one costs far more than the
    // reading): each input sets what the reading depends on.
    static CPravolinDoc* const doc = new CPravolinDoc();
    doc->ServerMode = 0;
    doc->LoggedIn = 1;
    doc->CurrentSessionId = Session;
    doc->CurrentSessionName = "fuzz";
    doc->TestCode = Task;
    doc->CurrentTaskGroup = 0;
    doc->TaskGroups[0].EvaluationCode = Task;
    doc->WordTraining = 0;
    doc->PageTetris.AdaptiveTraining = 0;
    if (doc->LoadTestProgress()) checkChart(*doc);
    doc->WordTraining = 1;
    doc->PageTetris.AdaptiveTraining = 1;
    doc->LevelTableRows = 10;
    if (doc->LoadTrainingProgress()) checkChart(*doc);
    doc->GetPreviousTestLevel();
    pvfuzz::check(!doc->PreviousLevelValid || (doc->PreviousLevel >= 0 && doc->PreviousLevel <= 100),
                  "a previous level read back is a percentage");
    doc->LoggedIn = 0;

    CLocalAccounts local(path);
    std::string error;
    std::vector<AccountInfo> listed;
    (void)local.List(listed, error);
    if (accounts.size() > 4) accounts.resize(4);
    for (const std::string& id : accounts) {
        AccountInfo info;
        (void)local.Verify(id, "fuzz", info, error);
        std::vector<SessionInfo> sessions;
        (void)local.Sessions(id, false, sessions, error);
    }
    return 0;
}
