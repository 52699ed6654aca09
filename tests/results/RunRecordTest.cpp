// The database record of a finished run, filled from the document and stored
// in the program folder's database with the test notes.
#include <gtest/gtest.h>

#include <cmath>
#include <sqlite3.h>

#include "document/PravolinDoc.h"
#include "platform/MessageSink.h"
#include "support/TestFolder.h"

namespace {

class RunRecord : public ::testing::Test {
protected:
    void SetUp() override {
        doc = std::make_unique<CPravolinDoc>();
        sink->clear();
        doc->ChoiceCount = 4;
        for (int i = 0; i < 4; ++i) {
            doc->ChoiceLabels[i] = std::string(1, static_cast<char>('a' + i));
            for (int j = 0; j < 4; ++j) doc->ConfusionMatrix[i][j] = i * 4 + j;
        }
        doc->ConfusionMatrix[0][4] = 99;  // outside the choices: not stored
        doc->TestCode = 4711;
        doc->TestName = "CONSONANTS";
        doc->CurrentSessionId = 5;
        doc->CurrentAccountId = "acc";
        doc->RunScore = 81.25;
        doc->SelectedModule = 1;
        doc->ModuleCodes[1] = 23;
        doc->TestNotesDlg.TestIdCode = 321;
        doc->TestNotesDlg.TestNotes = "second session, tired";
    }
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    std::unique_ptr<CPravolinDoc> doc;
};

TEST_F(RunRecord, TestRecordHoldsMatrixCodeNotesAndMinutes) {
    doc->PageNoise.NoiseEnabled = 0;
    const ResultRecord r = doc->RunResultRecord(29, 46000.5);
    EXPECT_EQ(r.Matrix, "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15");
    EXPECT_EQ(r.TypeOrLevel, 321);
    EXPECT_EQ(r.Notes, "second session, tired");
    EXPECT_EQ(r.TaskId, 4711);
    EXPECT_EQ(r.SessionId, 5);
    EXPECT_EQ(r.Module, 23);
    EXPECT_EQ(r.Program, 1);
    EXPECT_FLOAT_EQ(r.Snr, 80.0f);
    EXPECT_FLOAT_EQ(r.Correct, 81.25f);
    EXPECT_DOUBLE_EQ(r.Date.days, 46000.5);
    EXPECT_EQ(doc->ResultCategoryText(), " a b c d ");

    struct Minutes {
        long long seconds;
        int minutes;
    } cases[] = {{0, 0}, {29, 0}, {30, 1}, {89, 1}, {90, 2}, {3600, 60}, {7200, 60}};
    for (const Minutes& m : cases) EXPECT_EQ(doc->RunResultRecord(m.seconds, 0).Time, m.minutes) << m.seconds;

    doc->PageNoise.NoiseEnabled = 1;
    doc->PageNoise.NoiseSnrDb = -4.5;
    EXPECT_FLOAT_EQ(doc->RunResultRecord(0, 0).Snr, -4.5f);
}

TEST_F(RunRecord, ScoreThatIsNoNumberIsStoredAsZeroNotLost) {
    doc->RunScore = std::nan("");
    ASSERT_EQ(doc->SaveRunToResultsDatabase(60), 1);
    EXPECT_TRUE(sink->entries().empty());
    std::vector<ResultRecord> list;
    ASSERT_EQ(doc->ResultsDatabase.FetchTestRecords(5, 4711, list), 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FLOAT_EQ(list[0].Correct, 0.0f);
    EXPECT_EQ(list[0].Matrix, "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15");
}

TEST_F(RunRecord, TrainingRecordHoldsTheLevelAndNoMatrix) {
    doc->WordTraining = 1;
    doc->CurrentLevelRow = 3;
    doc->PageTetris.AdaptiveTraining = 1;
    EXPECT_EQ(doc->RunResultRecord(0, 0).TypeOrLevel, 4);
    EXPECT_EQ(doc->RunResultRecord(0, 0).Matrix, "");
    EXPECT_EQ(doc->ResultCategoryText(), " ");
    doc->PageTetris.AdaptiveTraining = 0;
    EXPECT_EQ(doc->RunResultRecord(0, 0).TypeOrLevel, 0);
}

TEST_F(RunRecord, SavedRunReadsBackWithItsNotes) {
    ASSERT_EQ(doc->SaveRunToResultsDatabase(125), 1);
    EXPECT_TRUE(sink->entries().empty());
    std::vector<ResultRecord> list;
    ASSERT_EQ(doc->ResultsDatabase.FetchTestRecords(5, 4711, list), 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].TypeOrLevel, 321);
    EXPECT_EQ(list[0].Notes, "second session, tired");
    EXPECT_EQ(list[0].Time, 2);
    EXPECT_TRUE(list[0].Date.days > 40000.0);

    // The program folder's database, in WAL mode.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(folder.file("velk.mdb").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA journal_mode;", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "SELECT TITLE, CATEGORY, TESTFLAG FROM Task WHERE TASKID=4711;", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "CONSONANTS");
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), " a b c d ");
    EXPECT_EQ(sqlite3_column_int(st, 2), 1);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST_F(RunRecord, UnusableDatabaseIsReportedAndTheRunGoesOn) {
    folder.write("velk.mdb", std::string(4096, 'x'));
    EXPECT_EQ(doc->SaveRunToResultsDatabase(60), 0);
    ASSERT_EQ(sink->entries().size(), 1u);
    EXPECT_TRUE(sink->contains("Sorry! I can not save the Results into the DATABASE!"));
    EXPECT_TRUE(sink->contains("not a results database"));
    EXPECT_EQ(folder.read("velk.mdb"), std::string(4096, 'x'));
}

}  // namespace
