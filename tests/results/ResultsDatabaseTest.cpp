// The results database: records stored and read back through the XML record
// lists, the matrix read, and the failures that must not touch the layout.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sqlite3.h>

#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "results/ResultsDatabase.h"
#include "results/ResultsStore.h"
#include "results/ResultsStoreXml.h"
#include "support/TestFolder.h"

namespace {

// The layout of the first program version: no notes column, no record views.
const char* const OlderLayout =
    "CREATE TABLE Task(TASKID INTEGER PRIMARY KEY, TESTFLAG INTEGER NOT NULL, TITLE TEXT NOT NULL DEFAULT '',"
    " CATEGORY TEXT NOT NULL DEFAULT '');"
    "CREATE TABLE Test(TESTID INTEGER PRIMARY KEY AUTOINCREMENT, ACCOUNTID TEXT NOT NULL DEFAULT '',"
    " SESSIONID INTEGER NOT NULL, TASKID INTEGER NOT NULL, MATRIX TEXT NOT NULL DEFAULT '', TYPE INTEGER NOT NULL,"
    " PCTCORRECT REAL NOT NULL, TIME INTEGER NOT NULL, MODULE INTEGER NOT NULL, PROGRAM INTEGER NOT NULL,"
    " SNR REAL NOT NULL, STDEV REAL NOT NULL, DATE REAL);"
    "CREATE TABLE Training(TRAININGID INTEGER PRIMARY KEY AUTOINCREMENT, ACCOUNTID TEXT NOT NULL DEFAULT '',"
    " SESSIONID INTEGER NOT NULL, TASKID INTEGER NOT NULL, LEVEL INTEGER NOT NULL, PCTCORRECT REAL NOT NULL,"
    " TIME INTEGER NOT NULL, MODULE INTEGER NOT NULL, DATE REAL);"
    "INSERT INTO Test(SESSIONID, TASKID, MATRIX, TYPE, PCTCORRECT, TIME, MODULE, PROGRAM, SNR, STDEV, DATE)"
    " VALUES(5, 900001, '1 0 0 1', 3, 50.0, 2, 4, 1, 80, 0, 45000.5);"
    "PRAGMA user_version=1;";

// Compared as a whole with the recorded messages, so line breaks and blanks must match exactly.
const char* const Upgraded = "Database has been successfully upgraded and \nthe current data have been saved to the database.";
// The message for an upgrade that was tried and failed. A locked, read-only or newer database gets
// a message of its own instead.
const char* const Warning =
    "Warning: The data can not saved to the database and \nthe current database can not be automatically updated. "
    "\nPlease contact the developer to solve the problem.";

// A second connection beside the class under test, for preparing or inspecting the file. SQLite
// creates a missing file here, and the caller has to close the handle.
sqlite3* openRaw(const std::string& path) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    return db;
}

// Runs several statements in one text. A failed ASSERT leaves only this helper, not the test that
// called it, so the test goes on with the failure recorded.
void exec(sqlite3* db, const char* sql) { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db); }

// The layout as a test sees it: version, columns of Test, names of the views.
struct Layout {
    // Stays -1 when no version can be read, which no expected version equals.
    int version = -1;
    std::set<std::string> testColumns;
    std::set<std::string> views;
};

// Reads through its own connection, so it sees what was committed to the file and not what another
// connection still holds open. A missing Test table simply gives an empty column set.
Layout layoutOf(const std::string& path) {
    Layout l;
    sqlite3* db = openRaw(path);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version;", -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW) l.version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('Test');", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) l.testColumns.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='view';", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) l.views.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    // Each statement is finalized before the close; sqlite3_close refuses to close a connection
    // with statements left and the file would stay open.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return l;
}

// Leaves a version 1 file with one Test record for session 5 and task 900001. It must run before
// anything else creates these tables, since CREATE TABLE fails on an existing one.
void makeOlderDatabase(const std::string& path) {
    sqlite3* db = openRaw(path);
    exec(db, OlderLayout);
    sqlite3_close(db);
}

// Sets every field but Id, which the database assigns. The type argument doubles as the level when
// the record goes to the training table.
ResultRecord testRecord(int session, int task, int16_t type, const std::string& matrix, float score,
                        const std::string& notes, double date) {
    ResultRecord r;
    r.SessionId = session;
    r.TaskId = task;
    r.TypeOrLevel = type;
    r.Matrix = matrix;
    r.Correct = score;
    r.Time = 3;
    // Whole days plus the fraction of a day, so 46000.25 is six in the morning.
    r.Date.days = date;
    r.Module = 7;
    r.Program = 1;
    // 5.5, like the scores used here, is exact in binary, so passing through float and text costs
    // no digits.
    r.Snr = 5.5f;
    r.Stdev = 0.0f;
    r.Notes = notes;
    return r;
}

class ResultsDatabase : public ::testing::Test {
protected:
    // db is given no path, yet what it stores is read back through this one, so the name has to be
    // the file db itself uses.
    std::string dbPath() const { return folder.file("velk.mdb"); }
    // Declared first and so destroyed last: db and the message sink are gone before the folder is.
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    CResultsDatabase db;
};

TEST_F(ResultsDatabase, TestRecordsComeBackWithEveryFieldInStoringOrder) {
    // Dates out of order on purpose: the list keeps the order of storing.
    ASSERT_EQ(db.StoreTestResult("acc", testRecord(5, 900001, 12, "1 2 3 4", 62.5f, "first\nline \xe9&<'\"", 46000.25)), 1);
    // This record shares only the session and the next only the task. A fetch that filtered on one
    // of the two keys would return three records instead of two.
    ASSERT_EQ(db.StoreTestResult("acc", testRecord(5, 42, 1, "9", 10.0f, "other task", 46000.5)), 1);
    ASSERT_EQ(db.StoreTestResult("acc", testRecord(6, 900001, 1, "9", 10.0f, "other session", 46000.5)), 1);
    ASSERT_EQ(db.StoreTestResult("acc", testRecord(5, 900001, 13, "0 1 0 1", 75.0f, "", 45999.0)), 1);

    std::vector<ResultRecord> list;
    ASSERT_EQ(db.FetchTestRecords(5, 900001, list), 1);
    ASSERT_EQ(list.size(), 2u);
    const ResultRecord& a = list[0];
    // The Id comes from the database and grows with each store, which the comparison of the two
    // Ids below relies on.
    EXPECT_GT(a.Id, 0);
    EXPECT_EQ(a.SessionId, 5);
    EXPECT_EQ(a.TaskId, 900001);
    EXPECT_EQ(a.TypeOrLevel, 12);
    EXPECT_EQ(a.Matrix, "1 2 3 4");
    EXPECT_FLOAT_EQ(a.Correct, 62.5f);
    EXPECT_EQ(a.Time, 3);
    EXPECT_EQ(a.Module, 7);
    EXPECT_EQ(a.Program, 1);
    EXPECT_FLOAT_EQ(a.Snr, 5.5f);
    EXPECT_FLOAT_EQ(a.Stdev, 0.0f);
    EXPECT_DOUBLE_EQ(a.Date.days, 46000.25);
    EXPECT_EQ(a.Notes, "first\nline \xe9&<'\"");
    EXPECT_EQ(list[1].TypeOrLevel, 13);
    EXPECT_GT(list[1].Id, a.Id);

    // Appends to what the caller already holds.
    ASSERT_EQ(db.FetchTestRecords(5, 900001, list), 1);
    // The second fetch adds the same two records again, so a caller who wants a fresh list must
    // clear it first.
    EXPECT_EQ(list.size(), 4u);
    std::vector<ResultRecord> none;
    // Finding nothing is still a success: the result is 1 and the list stays empty.
    EXPECT_EQ(db.FetchTestRecords(99, 900001, none), 1);
    EXPECT_TRUE(none.empty());
}

// Notes keep every character stored, control characters (which XML 1.0
// cannot carry) too.
TEST_F(ResultsDatabase, NotesComeBackWithEveryCharacter) {
    std::string notes = "start";
    // Covers 1 to 31, tab and line breaks included. An XML reader turns those into blanks inside
    // an attribute unless they are escaped, so they are at risk as well.
    for (int c = 1; c < 0x20; ++c) notes += static_cast<char>(c);
    // The bytes from 0x80 up do not form valid UTF-8, so they come back only if they are converted
    // on the way in and out.
    notes += "\x7f\x80\xe9\xff end";
    ASSERT_EQ(db.StoreTestResult("acc", testRecord(5, 1, 2, "4 0 0 4", 100.0f, notes, 46000.0)), 1);
    ASSERT_EQ(db.StoreTestResult("acc", testRecord(5, 1, 3, "4 0 0 4", 100.0f, "\x1b[2J\x07", 46000.0)), 1);
    std::vector<ResultRecord> list;
    ASSERT_EQ(db.FetchTestRecords(5, 1, list), 1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Notes, notes);
    EXPECT_EQ(list[1].Notes, "\x1b[2J\x07");
}

TEST_F(ResultsDatabase, RecordListIsTheXmlPersistenceFormat) {
    ASSERT_EQ(db.StoreTestResult("acc", testRecord(5, 1, 2, "4 0 0 4", 100.0f, "n", 46000.0)), 1);
    // Goes one layer below db, to the store that hands over the XML text before it is parsed into
    // records.
    CResultsStore store(dbPath());
    std::string xml;
    ASSERT_EQ(store.FetchTestRecords(5, 1, xml), 1);
    // Each part is searched for on its own, so the order of attributes is free but their spelling
    // and single quotes are not. "CORRECT(%)" is no legal XML name, which is why the schema has to
    // carry it in rs:name. The date 46000.0 has no fraction and so appears as midnight.
    for (const char* part : {"xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'", "xmlns:rs='urn:schemas-microsoft-com:rowset'",
                             "xmlns:z='#RowsetSchema'", "<s:Schema id='RowsetSchema'>", "<s:AttributeType name='ID'",
                             "rs:name='CORRECT(%)'", "<rs:data>", "<z:row ", "MATRIX='4 0 0 4'",
                             "DATE='2025-12-09T00:00:00'", "dt:type='dateTime'", "dt:type='i2'", "dt:type='r4'"})
        EXPECT_NE(xml.find(part), std::string::npos) << part;
    // The same text must also be readable by the parser; the ASSERT on the result keeps a failed
    // parse from being dereferenced.
    auto rs = pv::OpenRecordsetFromXml(xml);
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->RecordCount(), 1u);
    for (const char* field : {"ID", "SESSIONID", "TASKID", "TYPE", "MATRIX", "CORRECT(%)", "TIME", "DATE", "MODULE",
                              "PROGRAM", "SNR", "STDEV", "NOTES"})
        EXPECT_TRUE(rs->HasField(field)) << field;
}

TEST_F(ResultsDatabase, TextThatIsNotUtf8DoesNotLoseTheList) {
    ASSERT_EQ(db.StoreTestResult("acc", testRecord(5, 1, 2, "1", 50.0f, "kept", 46000.0)), 1);
    ASSERT_EQ(db.StoreTestResult("acc", testRecord(5, 1, 3, "1", 60.0f, "", 46000.5)), 1);
    // Another tool wrote raw 8-bit bytes into the second record's notes.
    sqlite3* raw = openRaw(dbPath());
    // The cast labels the bytes as text without checking them. E9 announces a longer UTF-8
    // sequence that 74 does not continue, so the stored note is malformed.
    exec(raw, "UPDATE Test SET Notes=CAST(X'72E974' AS TEXT) WHERE TYPE=3;");
    sqlite3_close(raw);
    std::vector<ResultRecord> list;
    ASSERT_EQ(db.FetchTestRecords(5, 1, list), 1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Notes, "kept");
    // Only the bad byte is replaced, by a question mark; its neighbours, the other fields and the
    // record before it survive.
    EXPECT_EQ(list[1].Notes, "r?t");
    EXPECT_FLOAT_EQ(list[1].Correct, 60.0f);
}

TEST_F(ResultsDatabase, TrainingRecordsComeBackInStoringOrder) {
    ResultRecord r = testRecord(5, 700, 4, "", 80.0f, "", 46001.0);
    ASSERT_EQ(db.StoreTrainingResult("acc", r), 1);
    // The same record is stored again with its date unchanged, so the order of the list can come
    // only from the order of storing.
    r.TypeOrLevel = 5;
    r.Correct = 90.0f;
    ASSERT_EQ(db.StoreTrainingResult("acc", r), 1);
    std::vector<ResultRecord> list;
    ASSERT_EQ(db.FetchTrainingRecords(5, 700, list), 1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].TypeOrLevel, 4);
    EXPECT_EQ(list[1].TypeOrLevel, 5);
    EXPECT_FLOAT_EQ(list[1].Correct, 90.0f);
    EXPECT_EQ(list[1].Module, 7);
    EXPECT_DOUBLE_EQ(list[1].Date.days, 46001.0);
}

TEST_F(ResultsDatabase, MatrixIsCountedThenRead) {
    // The -1 shows that FetchMatrix appends: it must still lead the list after the failed call and
    // the successful one.
    std::vector<int32_t> values{-1};
    EXPECT_EQ(db.FetchMatrix(5, 900001, values), 0);  // no database yet
    ASSERT_EQ(db.StoreTestResult("acc", testRecord(5, 900001, 0, "1 2 3 4", 50.0f, "", 46000.0)), 1);
    ASSERT_EQ(db.StoreTestResult("acc", testRecord(5, 900001, 0, "0 1 0 1", 50.0f, "", 46000.1)), 1);
    // Another task in the same session; its sevens would show up in the sums if the task were
    // ignored.
    ASSERT_EQ(db.StoreTestResult("acc", testRecord(5, 31, 0, "7 7 7 7", 50.0f, "", 46000.1)), 1);
    ASSERT_EQ(db.FetchMatrix(5, 900001, values), 1);
    // The matrices of both matching records are added place by place: 1+0, 2+1, 3+0 and 4+1 give
    // 1, 3, 3, 5 after the old -1.
    EXPECT_EQ(values, (std::vector<int32_t>{-1, 1, 3, 3, 5}));
    CResultsStore store(dbPath());
    int32_t count = 0;
    // Without a buffer the call only reports how many numbers there are, so that the caller can
    // make room before reading them.
    EXPECT_EQ(store.FetchMatrix(5, 900001, count, nullptr), 1);
    EXPECT_EQ(count, 4);
    std::vector<int32_t> empty;
    // Unlike FetchTestRecords, no matching record gives 0 here, and the list is left as it was.
    EXPECT_EQ(db.FetchMatrix(5, 12345, empty), 0);
    EXPECT_TRUE(empty.empty());
    double level = -1;
    // Returns the score of the task's one record; for a task without records the result is 0.
    EXPECT_EQ(db.FetchTestLevel(5, 31, level), 1);
    EXPECT_DOUBLE_EQ(level, 50.0);
    EXPECT_EQ(db.FetchTestLevel(5, 32, level), 0);
}

TEST_F(ResultsDatabase, OlderLayoutIsUpgradedOnceAndTheRecordSaved) {
    makeOlderDatabase(dbPath());
    const ResultRecord r = testRecord(5, 900001, 8, "2 0 0 2", 100.0f, "after upgrade", 46002.0);
    // One call has to find the old layout, upgrade it and then store the record that could not be
    // saved at first.
    ASSERT_EQ(db.SaveRun(900001, false, "VOWEL", " a b ", "acc", r), 1);
    // Compares the complete list of messages, so a warning shown before the upgrade succeeded
    // would fail the test.
    EXPECT_EQ(sink->texts(), std::vector<std::string>{Upgraded});
    const Layout l = layoutOf(dbPath());
    EXPECT_EQ(l.version, CResultsStore::SchemaVersion);
    EXPECT_TRUE(l.testColumns.count("Notes"));
    // Both record views must exist and nothing besides them.
    EXPECT_EQ(l.views, (std::set<std::string>{"TestResultBySession", "TestResultBySessionAndTask"}));

    std::vector<ResultRecord> list;
    ASSERT_EQ(db.FetchTestRecords(5, 900001, list), 1);
    // The old layout's own record has the same session and task, so it comes back ahead of the new
    // one.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Matrix, "1 0 0 1");  // the record from before the upgrade
    EXPECT_EQ(list[0].Notes, "");
    EXPECT_EQ(list[1].Notes, "after upgrade");

    // The next save needs no upgrade and says nothing.
    sink->clear();
    ASSERT_EQ(db.SaveRun(900001, false, "VOWEL", " a b ", "acc", r), 1);
    // A second message would mean that the upgrade runs again on every save.
    EXPECT_TRUE(sink->entries().empty());
}

TEST_F(ResultsDatabase, UpgradeOfCurrentMissingOrForeignFiles) {
    ASSERT_EQ(db.StoreTaskDefinition(1, 1, "t", " "), 1);  // creates the current layout
    EXPECT_EQ(UpgradeResultsDatabase(dbPath()), 1);          // views made again
    // The views are replaced, not added to, so upgrading a current file leaves two of them.
    EXPECT_EQ(layoutOf(dbPath()).views.size(), 2u);

    const std::string missing = folder.file("none.mdb");
    EXPECT_EQ(UpgradeResultsDatabase(missing), 0);
    // SQLite's default open can create a missing file, so the upgrade must not leave an empty
    // database behind for a wrong path.
    EXPECT_FALSE(pv::path::exists(missing));

    const std::string text = folder.write("text.mdb", "this is not a database at all, just some text....");
    // Starts as None so that the check below proves the call filled in the reason.
    StoreFailure why = StoreFailure::None;
    EXPECT_EQ(UpgradeResultsDatabase(text, &why), 0);
    EXPECT_EQ(why, StoreFailure::NotDatabase);

    // A file of some other layout is left alone.
    const std::string other = folder.file("other.mdb");
    sqlite3* raw = openRaw(other);
    // Carries the old version number but not the old columns, so the version alone must not decide
    // that a file can be upgraded.
    exec(raw, "CREATE TABLE Test(x INTEGER); PRAGMA user_version=1;");
    sqlite3_close(raw);
    EXPECT_EQ(UpgradeResultsDatabase(other), 0);
    EXPECT_EQ(layoutOf(other).testColumns, (std::set<std::string>{"x"}));
}

// The upgrade has to be one transaction. SQLite can roll back added columns, views and
// user_version together, so a step that fails halfway leaves the file at version 1 with its old
// columns.
TEST_F(ResultsDatabase, FailedUpgradeChangesNothing) {
    makeOlderDatabase(dbPath());
    // A table in the place of a record view: the view cannot be made.
    sqlite3* raw = openRaw(dbPath());
    // Tables and views share one set of names in SQLite, so this table makes the later CREATE VIEW
    // fail.
    exec(raw, "CREATE TABLE TestResultBySession(x INTEGER);");
    sqlite3_close(raw);
    EXPECT_EQ(db.SaveRun(900001, false, "VOWEL", " ", "acc", testRecord(5, 900001, 0, "1", 1.0f, "", 46000.0)), 0);
    EXPECT_EQ(sink->texts(), std::vector<std::string>{Warning});
    const Layout l = layoutOf(dbPath());
    EXPECT_EQ(l.version, 1);
    EXPECT_FALSE(l.testColumns.count("Notes"));  // the column came back out with the rest
    // The second view, whose name was free, must not be left behind either.
    EXPECT_TRUE(l.views.empty());
}

TEST_F(ResultsDatabase, DatabaseThatCannotBeOpenedIsSaidSo) {
    // SQLite cannot open a folder as a database, so the save fails at the first step, before any
    // layout can be judged.
    ASSERT_TRUE(pv::path::ensureFolder(dbPath()));  // a folder where the file should be
    EXPECT_EQ(db.SaveRun(1, true, "t", " ", "acc", testRecord(5, 1, 0, "", 1.0f, "", 46000.0)), 0);
    ASSERT_EQ(sink->entries().size(), 1u);
    EXPECT_TRUE(sink->contains("cannot be opened"));
}

TEST_F(ResultsDatabase, LockedDatabaseFailsClearlyWithoutUpgrade) {
    makeOlderDatabase(dbPath());
    sqlite3* holder = openRaw(dbPath());
    // The exclusive transaction stays open while the saves below are tried, so db can neither read
    // nor write the file until the holder lets go.
    exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; INSERT INTO Task VALUES(1, 1, 'x', 'y');");

    const ResultRecord r = testRecord(5, 900001, 8, "2 0 0 2", 100.0f, "n", 46002.0);
    EXPECT_EQ(db.SaveRun(900001, false, "VOWEL", " a b ", "acc", r), 0);
    // One failure gives one message: a lock must be reported as a lock and not lead on to an
    // upgrade attempt with a second text.
    ASSERT_EQ(sink->entries().size(), 1u);
    EXPECT_TRUE(sink->contains("locked"));
    EXPECT_FALSE(sink->contains("upgraded"));
    StoreFailure why = StoreFailure::None;
    // The single store call shows no text to compare but hands the cause back through its last
    // argument.
    EXPECT_EQ(db.StoreTestResult("acc", r, &why), 0);
    EXPECT_EQ(why, StoreFailure::Busy);

    exec(holder, "ROLLBACK;");
    // In exclusive locking mode a connection keeps its lock after the rollback, so the holder has
    // to be closed before layoutOf can read the file.
    sqlite3_close(holder);
    const Layout l = layoutOf(dbPath());
    EXPECT_EQ(l.version, 1);
    EXPECT_FALSE(l.testColumns.count("Notes"));
    EXPECT_TRUE(l.views.empty());
}

TEST_F(ResultsDatabase, ReadOnlyDatabaseFailsClearlyWithoutUpgrade) {
    makeOlderDatabase(dbPath());
    // The header's write version above 2 makes SQLite open the file read-only,
    // whoever runs the test (file modes do not bind the superuser).
    {
        // Opened for both reading and writing because output alone would empty the file. The block
        // closes the stream, so the byte is on disk before db opens the database.
        std::fstream f(dbPath(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(18);
        f.put(static_cast<char>(3));
    }
    const ResultRecord r = testRecord(5, 900001, 8, "2 0 0 2", 100.0f, "n", 46002.0);
    EXPECT_EQ(db.SaveRun(900001, false, "VOWEL", " a b ", "acc", r), 0);
    ASSERT_EQ(sink->entries().size(), 1u);
    EXPECT_TRUE(sink->contains("read-only"));
    // The upgrade warning would send the user after the wrong problem, so it must not appear for a
    // file that cannot be written.
    EXPECT_FALSE(sink->contains(Warning));
    StoreFailure why = StoreFailure::None;
    // The upgrade called directly reports the same cause, so both ways in tell read-only apart
    // from an unsuitable layout.
    EXPECT_EQ(UpgradeResultsDatabase(dbPath(), &why), 0);
    EXPECT_EQ(why, StoreFailure::ReadOnly);
    {
        std::fstream f(dbPath(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(18);
        // Puts back the ordinary write version 1, so the file is again as it was made when its
        // layout is read.
        f.put(static_cast<char>(1));
    }
    const Layout l = layoutOf(dbPath());
    EXPECT_EQ(l.version, 1);
    EXPECT_FALSE(l.testColumns.count("Notes"));
}

TEST_F(ResultsDatabase, NewerLayoutIsNeitherWrittenNorUpgraded) {
    // Creates a file in the current layout; raising its version to 9 afterwards makes it look like
    // the work of a later program.
    ASSERT_EQ(db.StoreTaskDefinition(1, 1, "t", " "), 1);
    sqlite3* raw = openRaw(dbPath());
    exec(raw, "PRAGMA user_version=9;");
    sqlite3_close(raw);
    EXPECT_EQ(db.SaveRun(1, false, "t", " ", "acc", testRecord(5, 1, 0, "1", 1.0f, "", 46000.0)), 0);
    EXPECT_TRUE(sink->contains("newer version"));
    // Still 9: an upgrade would have set the number back to this program's own version and hidden
    // the newer layout.
    EXPECT_EQ(layoutOf(dbPath()).version, 9);
}

TEST_F(ResultsDatabase, SqlTextInValuesIsStoredAsData) {
    // Pasted into a statement, this text would close the string and run the DROP. It goes in as
    // title, category, account and notes, so each of these has to be handled as plain data.
    const std::string evil = "x'); DROP TABLE Test; --";
    ASSERT_EQ(db.StoreTaskDefinition(3, 1, evil, evil), 1);
    ASSERT_EQ(db.StoreTestResult(evil, testRecord(5, 3, 0, "1", 1.0f, evil, 46000.0)), 1);
    std::vector<ResultRecord> list;
    // The fetch itself shows that the Test table still exists, and the one record shows that the
    // text ended no statement early.
    ASSERT_EQ(db.FetchTestRecords(5, 3, list), 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Notes, evil);
}

}  // namespace
