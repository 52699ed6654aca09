// Progress data of the logged-in listener read back from the results
// database, the progress charts command, the previous evaluation level and
// the comment page chosen by a score.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "document/PravolinDoc.h"
#include "platform/MessageSink.h"
#include "results/AccountDesk.h"
#include "results/ResultGraphs.h"
#include "results/ResultScreenText.h"
#include "results/ResultsDatabase.h"
#include "platform/RegularFile.h"
#include "support/TestFolder.h"

namespace {

// Checks how a document reads a listener's stored runs back and what it then shows from them. The
// fixture gives every test a logged-in listener with an open project and local mode; most tests
// store runs through the helpers, call one document method and read the fields it filled. Rows are
// found by account, session and task code, so the values a test stores must agree with those set
// in the document. The sink records messages, which lets a test tell a silent outcome from one
// reported to the user.
struct ProgressFixture : ::testing::Test {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    CPravolinDoc doc;

    // The mode is set on the account desk through a static call and again in the document, so that
    // both agree. The account A1 is the one the store helpers write under; with another one the
    // stored rows would not belong to this listener.
    ProgressFixture() {
        CAccountDesk::SetServerMode(0);
        doc.ServerMode = 0;
        doc.LoggedIn = 1;
        // 1 << 30 is 1073741824: a large session number that still leaves room for s + 1 in 32
        // bits.
        doc.CurrentSessionId = 1 << 30;
        doc.CurrentAccountId = "A1";
        doc.TestCode = 701;
        doc.ProjectLoaded = 1;
    }
    // The account desk's mode outlives the fixture, so it is put back to 1 here; otherwise local
    // mode would leak into later tests of the same program.
    ~ProgressFixture() override { CAccountDesk::SetServerMode(1); }

    // A failed ASSERT leaves only this helper, not the calling test, which then runs on without
    // the row. Dates are day numbers whose fraction is the time of day, so 46000.25 is six in the
    // morning.
    void storeTest(int32_t session, int32_t task, int16_t type, float score, double date) {
        ResultRecord r;
        r.SessionId = session;
        r.TaskId = task;
        r.TypeOrLevel = type;
        r.Correct = score;
        r.Date.days = date;
        r.Matrix = "1 0 0 1";
        ASSERT_EQ(doc.ResultsDatabase.StoreTestResult("A1", r), 1);
    }
    // The field that holds the type of a test holds the level of a training run.
    void storeTraining(int32_t session, int32_t task, int16_t level, float score, double date = 46000) {
        ResultRecord r;
        r.SessionId = session;
        r.TaskId = task;
        r.TypeOrLevel = level;
        r.Correct = score;
        r.Date.days = date;
        ASSERT_EQ(doc.ResultsDatabase.StoreTrainingResult("A1", r), 1);
    }
};

}  // namespace

// Both rows that must be left out are dated between the first and the second matching run, so a
// missing filter would put 99 or 98 in the middle of the list. The scores and dates are exact in
// binary, which is why they can be compared for equality.
TEST_F(ProgressFixture, TestProgressHoldsTheSessionsRunsOfTheTaskOldestFirst) {
    const int32_t s = doc.CurrentSessionId;
    storeTest(s, 701, 1, 40.0f, 46000.25);
    storeTest(s + 1, 701, 9, 99.0f, 46000.5);  // another session
    storeTest(s, 702, 9, 98.0f, 46000.6);      // another task
    storeTest(s, 701, 2, 55.5f, 46001.0);
    storeTest(s, 701, -3, 70.0f, 46002.75);
    ASSERT_TRUE(doc.LoadTestProgress());
    EXPECT_EQ(doc.ProgressCount, 3);
    EXPECT_EQ(doc.ProgressLevels, (std::vector<int32_t>{1, 2, -3}));
    EXPECT_EQ(doc.ProgressScores, (std::vector<double>{40.0, 55.5, 70.0}));
    EXPECT_EQ(doc.FirstTestScore, 40.0);
    EXPECT_EQ(doc.LastTestScore, 70.0);
    EXPECT_EQ(doc.FirstTestDate.days, 46000.25);
    EXPECT_EQ(doc.LastTestDate.days, 46002.75);

    // Not logged in: nothing is read and nothing changes.
    doc.LoggedIn = 0;
    // The call returns before touching the fields, so the three runs loaded above are still there.
    EXPECT_FALSE(doc.LoadTestProgress());
    EXPECT_EQ(doc.ProgressCount, 3);
    // A task without runs: nothing loaded.
    doc.LoggedIn = 1;
    doc.TestCode = 703;
    // Unlike the refused call above, this one does read: it clears the earlier list and sets the
    // scores to -100, a value no percentage can take.
    EXPECT_FALSE(doc.LoadTestProgress());
    EXPECT_EQ(doc.ProgressCount, 0);
    EXPECT_EQ(doc.FirstTestScore, -100.0);
    EXPECT_EQ(doc.LastTestScore, -100.0);
}

// The first and the last run describe the list loaded last: the training's
// own runs, none when it has none, never the test loaded before.
TEST_F(ProgressFixture, TrainingProgressTakesTheLevelsAndAnEmptyListIsNoFailure) {
    // A test run is loaded first so that the fields hold something the empty training list has to
    // clear.
    storeTest(doc.CurrentSessionId, 701, 1, 40.0f, 46000.0);
    ASSERT_TRUE(doc.LoadTestProgress());
    ASSERT_EQ(doc.FirstTestScore, 40.0);
    // An empty list counts as success for training, while LoadTestProgress returns false for it.
    // Callers must look at ProgressCount to know whether there is anything to draw.
    EXPECT_TRUE(doc.LoadTrainingProgress());  // no training run yet
    EXPECT_EQ(doc.ProgressCount, 0);
    EXPECT_EQ(doc.FirstTestScore, -100.0);
    EXPECT_EQ(doc.LastTestScore, -100.0);
    EXPECT_FALSE(doc.FirstTestDate.valid);
    EXPECT_FALSE(doc.LastTestDate.valid);
    storeTraining(doc.CurrentSessionId, 701, 3, 60.0f, 46003.5);
    storeTraining(doc.CurrentSessionId, 701, 4, 85.0f, 46004.5);
    ASSERT_TRUE(doc.LoadTrainingProgress());
    EXPECT_EQ(doc.ProgressCount, 2);
    EXPECT_EQ(doc.ProgressLevels, (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(doc.ProgressScores, (std::vector<double>{60.0, 85.0}));
    EXPECT_EQ(doc.FirstTestScore, 60.0);
    EXPECT_EQ(doc.LastTestScore, 85.0);
    EXPECT_EQ(doc.FirstTestDate.days, 46003.5);
    EXPECT_TRUE(doc.LastTestDate.valid);
    EXPECT_EQ(doc.LastTestDate.days, 46004.5);
}

// Each case after the first changes one condition of "all set", so a wrong result points to that
// condition. Mode 9 is the charts screen; a refused command leaves the mode as it was, 123 for the
// task list.
TEST_F(ProgressFixture, ProgressChartsShowTheScreenOnlyWhenEverythingIsInPlace) {
    storeTest(doc.CurrentSessionId, 701, 1, 40.0f, 46000.0);
    struct Case {
        const char* what;
        int loaded, running, mode, loggedIn, regular, wordTraining;
        int expectedMode;
    };
    // The last case asks for training progress while only a test run is stored. Loading that empty
    // list succeeds, yet the screen must not open.
    for (const Case& c : std::vector<Case>{{"all set", 1, 0, 1, 1, 1, 0, 9},
                                           {"no project", 0, 0, 1, 1, 1, 0, 1},
                                           {"a run", 1, 1, 1, 1, 1, 0, 1},
                                           {"task list", 1, 0, 123, 1, 1, 0, 123},
                                           {"no log-in", 1, 0, 1, 0, 1, 0, 1},
                                           {"task-bar interface", 1, 0, 1, 1, 0, 0, 1},
                                           {"training without runs", 1, 0, 1, 1, 1, 1, 1}}) {
        doc.ProjectLoaded = c.loaded;
        doc.Running = c.running;
        doc.DisplayMode = c.mode;
        doc.LoggedIn = c.loggedIn;
        doc.RegularInterface = c.regular;
        doc.WordTraining = c.wordTraining;
        // An offset other than zero shows both outcomes: opening the charts resets it to 0, a
        // refusal leaves -30.
        doc.ScrollOffsetX = doc.ScrollOffsetY = -30;
        doc.OnProgressCharts();
        EXPECT_EQ(doc.DisplayMode, c.expectedMode) << c.what;
        EXPECT_EQ(doc.ScrollOffsetX, c.expectedMode == 9 ? 0 : -30) << c.what;
        // Of these conditions only the log-in decides whether the command is enabled, so it can be
        // enabled and still do nothing, as in the case without a project.
        EXPECT_EQ(doc.ProgressChartsEnabled(), c.loggedIn == 1) << c.what;
    }
}

// A results database another tool wrote may hold scores the program never
// writes: read back, they are held to 0 .. 100 before the chart and the
// previous level are made of them.
TEST_F(ProgressFixture, ScoresOutOfRangeInTheDatabaseAreHeldToPercents) {
    doc.CurrentSessionId = 3;
    doc.TestCode = 7;
    // One ordinary row goes in through the program's own store; the others are written by SQL
    // straight into the database file, past whatever StoreTestResult does to a score.
    storeTest(3, 7, 1, 40.0f, 46000.0);
    std::ifstream in(pvtest::fixturePath("results/chart_score_1e10.sql"));
    const std::string sql((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(folder.file("velk.mdb").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    // An infinite score (9e999 reads as infinity) and then -1e10.
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO Test(ACCOUNTID, SESSIONID, TASKID, MATRIX, TYPE, PCTCORRECT, TIME, MODULE,"
                               " PROGRAM, SNR, STDEV, DATE, Notes) VALUES('A1', 3, 7, '1', 2, 9e999, 1, 2, 3, 0, 0,"
                               " 46001, ''), ('A1', 3, 7, '1', 2, -1e10, 1, 2, 3, 0, 0, 46001, '');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    ASSERT_TRUE(doc.LoadTestProgress());
    // The stored 40 stays, infinity becomes 100 and -1e10 becomes 0. The last two share the date
    // 46001 and still come back in the order they were inserted.
    EXPECT_EQ(doc.ProgressScores, (std::vector<double>{40.0, 100.0, 0.0}));
    EXPECT_EQ(doc.LastTestScore, 0.0);
    pv::GraphMetrics m;
    // Fixed text sizes, 10 for each byte and 20 for the height, keep the layout independent of
    // installed fonts.
    m.width = [](pv::GraphFont, const std::string& s) { return static_cast<int>(s.size()) * 10; };
    m.height = [](pv::GraphFont) { return 20; };
    const pv::GraphDrawing g = pv::scoresOverTimeDrawing(doc, 1000, 700, m);
    const pv::GraphLine* scores = nullptr;
    // The score curve is recognised as the solid blue line; dotted lines are passed over.
    for (const pv::GraphLine& l : g.lines)
        if (!l.dotted && l.color == pv::ScreenBlue) scores = &l;
    ASSERT_NE(scores, nullptr);
    ASSERT_EQ(scores->points.size(), 3u);
    // Index 1 of a point is its vertical position: the score held to 100 lies on the top edge of
    // the plot and the one held to 0 on the bottom edge.
    EXPECT_EQ(scores->points[1][1], g.top);
    EXPECT_EQ(scores->points[2][1], g.bottom);

    // The evaluation test's last score, -1e10, is held to 0.
    doc.CurrentTaskGroup = 0;
    // The evaluation code is the task code of the rows above, so the previous level comes from the
    // same three runs.
    doc.TaskGroups[0].EvaluationCode = 7;
    doc.GetPreviousTestLevel();
    // The flag tells a real level of 0 from no level at all, which also leaves PreviousLevel at 0.
    EXPECT_EQ(doc.PreviousLevelValid, 1);
    EXPECT_EQ(doc.PreviousLevel, 0);
    EXPECT_TRUE(sink->entries().empty());
}

TEST_F(ProgressFixture, PreviousLevelIsTheLastEvaluationScoreCutToAnInteger) {
    doc.CurrentTaskGroup = 1;
    // Code 0 means the group has no evaluation test, so no level is valid.
    doc.TaskGroups[1].EvaluationCode = 0;
    doc.GetPreviousTestLevel();
    EXPECT_EQ(doc.PreviousLevelValid, 0);
    doc.TaskGroups[1].EvaluationCode = 5;
    doc.GetPreviousTestLevel();  // no stored evaluation test
    EXPECT_EQ(doc.PreviousLevelValid, 0);
    EXPECT_EQ(doc.PreviousLevel, 0);
    storeTest(doc.CurrentSessionId, 5, 0, 40.0f, 46000.0);
    storeTest(doc.CurrentSessionId, 5, 0, 66.9f, 46001.0);
    doc.GetPreviousTestLevel();
    EXPECT_EQ(doc.PreviousLevelValid, 1);
    // 66.9 is cut to 66, where rounding would give 67; the older run with 40 is ignored.
    EXPECT_EQ(doc.PreviousLevel, 66);
    doc.LoggedIn = 0;
    doc.GetPreviousTestLevel();
    // Logging out clears the level found before instead of leaving 66 in place.
    EXPECT_EQ(doc.PreviousLevelValid, 0);
    EXPECT_EQ(doc.PreviousLevel, 0);
}

// The first line whose bounds hold the score names the page; a line that is
// not two bounds and a page ends the search.
TEST_F(ProgressFixture, CommentPageIsChosenByTheScoreAtAndAroundEachThreshold) {
    doc.CurrentTaskGroup = 0;
    doc.CurrentTask = 1;
    // The name has a backslash and other capitals than the file written below, so finding it
    // depends on both being resolved.
    doc.TaskGroups[0].TaskCommentFiles[1] = "Comments\\Long.TXT";
    // The lines mix line endings, tabs and runs of spaces, and one page name contains a space.
    // "100 200" has no page and stops the search, so 160 shows nothing although the next line, 150
    // to 300, would hold it.
    folder.write("comments/long.txt", "0 60 pages/low.htm\r\n60\t80   pages/mid page.htm\n80 100 pages/HIGH.HTML\n"
                                      "100 200\n150 300 pages/never.htm\n");
    for (const char* p : {"pages/low.htm", "pages/mid page.htm", "pages/HIGH.HTML"}) folder.write(p, "<p>x</p>");
    struct Case {
        double score;
        const char* page;  // "" nothing shown
    };
    // Both bounds belong to a line and the first match wins: 60 fits the first two lines and takes
    // low.htm, 60.01 fits only the second.
    for (const Case& c : std::vector<Case>{{-0.1, ""},
                                           {0.0, "pages/low.htm"},
                                           {59.9, "pages/low.htm"},
                                           {60.0, "pages/low.htm"},
                                           {60.01, "pages/mid page.htm"},
                                           {75.0, "pages/mid page.htm"},
                                           {80.0, "pages/mid page.htm"},
                                           {80.5, "pages/HIGH.HTML"},
                                           {100.0, "pages/HIGH.HTML"},
                                           {100.5, ""},
                                           {160.0, ""}}) {
        // The marker text shows whether the page was left alone, which an empty string could not
        // tell from a cleared one.
        doc.HtmlPage = "before";
        doc.HtmlNavigatePending = 0;
        doc.ShowScoreComment(c.score);
        if (*c.page) {
            EXPECT_EQ(doc.HtmlPage, folder.file(c.page)) << c.score;
            EXPECT_EQ(doc.HtmlNavigatePending, 1) << c.score;
        } else {
            EXPECT_EQ(doc.HtmlPage, "before") << c.score;
            EXPECT_EQ(doc.HtmlNavigatePending, 0) << c.score;
        }
    }
    EXPECT_TRUE(sink->entries().empty());

    // An empty line ends the search; a page that is no web page is not shown.
    folder.write("comments/long.txt", "0 10 pages/low.htm\n\n10 100 pages/mid page.htm\n");
    doc.HtmlPage = "before";
    // 50 lies within the third line's 10 to 100, but the empty second line ends the search before
    // it.
    doc.ShowScoreComment(50.0);
    EXPECT_EQ(doc.HtmlPage, "before");
    // The bounds hold the score here, so the .txt ending alone keeps the page from being shown.
    folder.write("comments/long.txt", "0 100 pages/notes.txt\n");
    doc.ShowScoreComment(50.0);
    EXPECT_EQ(doc.HtmlPage, "before");
    // No mapping file: nothing, no message.
    doc.TaskGroups[0].TaskCommentFiles[1] = "missing.txt";
    doc.ShowScoreComment(50.0);
    EXPECT_EQ(doc.HtmlPage, "before");
    EXPECT_TRUE(sink->entries().empty());
    // A file far longer than any mapping (line feeds without end) is not read, and said so.
    doc.TaskGroups[0].TaskCommentFiles[1] = "feeds.txt";
    // The first line would match 50, so an unchanged page proves the file was not used. Its 20
    // bytes come on top of MaxParameterBytes line feeds, which puts the file just over the limit.
    folder.write("feeds.txt", "0 100 pages/low.htm\n" + std::string(static_cast<std::size_t>(pv::MaxParameterBytes), '\n'));
    doc.ShowScoreComment(50.0);
    EXPECT_EQ(doc.HtmlPage, "before");
    ASSERT_EQ(sink->texts().size(), 1u);
    EXPECT_NE(sink->texts()[0].find("feeds.txt is larger than 1024 KB and is not read."), std::string::npos);
}

TEST_F(ProgressFixture, AdaptiveTrainingChoosesTheCommentByTheLevelRow) {
    doc.TaskGroups[0].TaskCommentFiles[0] = "levels.txt";
    // Neither page is written to the folder; the path is formed from the mapping line alone.
    folder.write("levels.txt", "0 1 a.htm\n2 3.9 b.htm\n");
    doc.PageTetris.AdaptiveTraining = 1;
    struct Case {
        int row;
        const char* page;
    };
    // The row is looked up like a score: 3 lies within 2 to 3.9, while 4 is beyond the last bound
    // and shows nothing.
    for (const Case& c : std::vector<Case>{{0, "a.htm"}, {1, "a.htm"}, {2, "b.htm"}, {3, "b.htm"}, {4, ""}}) {
        doc.CurrentLevelRow = c.row;
        doc.HtmlPage.clear();
        doc.ShowScoreComment(1000.0);  // the score plays no part
        EXPECT_EQ(doc.HtmlPage, *c.page ? folder.file(c.page) : "") << c.row;
    }
}
