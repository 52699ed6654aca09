// The training level after a run: the decision as a table of scores against
// level tables, its application to the document with the dialog or message of
// each case, and the re-saved task status file that brings the new level back.
#include <gtest/gtest.h>

#include <memory>

#include "EndOfRunSupport.h"
#include "document/PravolinDoc.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "run/EndOfRun.h"
#include "run/LevelPolicy.h"
#include "support/TestFolder.h"

namespace {

using pv::LevelMove;

// Five rows; row r targets 60 + 5r and, where used, has the lower bound 40 + 5r.
std::array<pv::LevelRow, 5> fiveRows() {
    std::array<pv::LevelRow, 5> t{};
    // Columns 0 to 5 hold the level's settings, column 6 the row's own target and column 7 its own
    // lower bound. The moduli make neighbouring rows differ: row 3 is {3, 3, 0, 0, 1, 2, 75, 55,
    // 0, 0}, while row 4 wraps round to 0 in column 1 and to 1 in column 2.
    for (int r = 0; r < 5; ++r) t[static_cast<std::size_t>(r)] = {r, r % 4, r % 3, 0, 1, 2, 60 + 5 * r, 40 + 5 * r, 0, 0};
    return t;
}

// The cases fill this by position, so the order of the fields matters: first the inputs of the
// decision, then from move onwards what it must return.
struct PolicyCase {
    const char* name;
    double score, target;
    int row, rows;
    // With a flag off, the matching table column must be ignored even though fiveRows fills it.
    // Row 2 then keeps the target 80 instead of its own 70, and the bound 64 instead of its own
    // 50.
    bool rowTargets, rowBounds;
    LevelMove move;
    // Rows count from 0. At the last row an upward move still reports Up, and only the maximum
    // flag tells that the row did not change.
    int newRow;
    bool maximum;
    // Without row bounds the lower bound is 0.8 of the target the run was played against: 64 for
    // 80 and 56 for 70. The new target differs from the old one only when the row moves and the
    // rows carry targets.
    double bound, newTarget;
};

// Holds no state of its own; it only ties PolicyCase to the parameterised test below.
class LevelPolicyTable : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(LevelPolicyTable, DecidesTheMoveTheRowAndTheNewTarget) {
    const PolicyCase& c = GetParam();
    // The input keeps just a pointer to the rows, so the table has to be a named local that
    // outlives the call to decideLevel.
    const auto table = fiveRows();
    pv::LevelInput in;
    in.score = c.score;
    in.target = c.target;
    in.row = c.row;
    in.rows = c.rows;
    in.rowsHaveTarget = c.rowTargets;
    in.rowsHaveLowerBound = c.rowBounds;
    in.table = table.data();
    const pv::LevelDecision d = pv::decideLevel(in);
    EXPECT_EQ(d.move, c.move);
    EXPECT_EQ(d.newRow, c.newRow);
    EXPECT_EQ(d.maximumReached, c.maximum);
    // The bound can be a product with 0.8, so it is compared with the few units in the last place
    // that this macro allows.
    EXPECT_DOUBLE_EQ(d.lowerBound, c.bound);
    EXPECT_DOUBLE_EQ(d.newTarget, c.newTarget);
}

// Both edges are inclusive: a score equal to the target goes up, and one equal to the bound is
// kept. The lambda turns each name into part of the test's name, so names must be unique and
// contain only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Scores, LevelPolicyTable,
    ::testing::Values(
        // T = 80 without lower bounds: B = 64.
        PolicyCase{"AtTargetGoesUp", 80.0, 80.0, 2, 5, false, false, LevelMove::Up, 3, false, 64.0, 80.0},
        PolicyCase{"AtBoundIsKept", 64.0, 80.0, 2, 5, false, false, LevelMove::Kept, 2, false, 64.0, 80.0},
        PolicyCase{"BelowBoundGoesDown", 63.9, 80.0, 2, 5, false, false, LevelMove::Down, 1, false, 64.0, 80.0},
        PolicyCase{"BelowBoundAtFloorStays", 63.9, 80.0, 0, 5, false, false, LevelMove::FloorThanks, 0, false, 64.0,
                   80.0},
        PolicyCase{"AboveTargetAtLastRowStays", 100.0, 80.0, 4, 5, false, false, LevelMove::Up, 4, true, 64.0, 80.0},
        // A score that is the bound but for the last bit of a sum.
        PolicyCase{"RoundingBelowTargetStillUp", 80.0 - 1e-12, 80.0, 1, 5, false, false, LevelMove::Up, 2, false,
                   64.0, 80.0},
        // Rows with their own targets: the new row's target is used afterwards.
        PolicyCase{"UpTakesTheNewRowsTarget", 70.0, 70.0, 2, 5, true, false, LevelMove::Up, 3, false, 56.0, 75.0},
        PolicyCase{"DownTakesTheNewRowsTarget", 10.0, 70.0, 2, 5, true, false, LevelMove::Down, 1, false, 56.0,
                   65.0},
        PolicyCase{"KeptKeepsTheTarget", 60.0, 70.0, 2, 5, true, false, LevelMove::Kept, 2, false, 56.0, 70.0},
        // Rows with their own lower bounds (row 2: 50).
        PolicyCase{"OwnBoundKeeps", 50.0, 80.0, 2, 5, false, true, LevelMove::Kept, 2, false, 50.0, 80.0},
        PolicyCase{"BelowOwnBoundGoesDown", 49.5, 80.0, 2, 5, false, true, LevelMove::Down, 1, false, 50.0, 80.0},
        // A table of no rows counts as one; a row beyond the table is its last row.
        PolicyCase{"NoRowsIsOneRow", 90.0, 80.0, 0, 0, false, false, LevelMove::Up, 0, true, 64.0, 80.0},
        PolicyCase{"RowBeyondTableIsLastRow", 70.0, 80.0, 9, 5, false, false, LevelMove::Kept, 4, false, 64.0,
                   80.0}),
    [](const ::testing::TestParamInfo<PolicyCase>& i) { return std::string(i.param.name); });

// ---- applied to the document --------------------------------------------------

class LevelChange : public ::testing::Test {
protected:
    // Sets up a run at row 2 of 5 with target 80, so scores from 64 up to just below 80 keep the
    // level. Each test then changes only what its case needs.
    void SetUp() override {
        doc = std::make_unique<CPravolinDoc>();
        CPravolinDoc& d = *doc;
        const auto rows = fiveRows();
        for (int r = 0; r < 5; ++r)
            std::copy(rows[static_cast<std::size_t>(r)].begin(), rows[static_cast<std::size_t>(r)].end(),
                      d.LevelTable[static_cast<std::size_t>(r)].begin());
        d.LevelTableRows = 5;
        // While this is 0 the table's own targets stay unused, and a move leaves ScoreToNextLevel
        // at 80.
        d.LevelTableHasScore = 0;
        d.LevelTableHasEighth = 0;
        d.CurrentLevelRow = 2;
        d.PageTetris.AdaptiveTraining = 1;
        d.PageTetris.ScoreToNextLevel = 80.0;
        d.WordTraining = 1;
        d.PageNoise.NoiseEnabled = 0;
        // The status file is written only with this on; the test without a test code turns it off.
        d.TestCodeOn = 1;
        d.TestCode = 501;
        d.CurrentAccountId = "acc7";
        d.CurrentSessionName = "morning";
        d.SelectedModule = 1;
        // The file name carries this code, 12, and not the module's index, 1.
        d.ModuleCodes[1] = 12;
        d.OpenedTaskGroup = 3;  // the task that is open
        d.CurrentTask = 0;
        // Drops messages recorded during setup, because the tests compare the complete list of
        // texts.
        sink->clear();
    }
    // The name built from codes is in capitals, so account "acc7" appears as ACC7.
    std::string statusFile() const { return folder.file("status/ACC7_MORNING_MODULE12_GROUP3_CODE501_STATUS.PVS"); }
    // Members are destroyed in reverse order, so the document goes before the sink and the folder.
    // The tests that expect no status file rely on this folder starting without one.
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    std::unique_ptr<CPravolinDoc> doc;
    pvtest::RecordingLevelDialogs dialogs;
};

TEST_F(LevelChange, UpAppliesTheNextRowWelcomesAndSavesTheLevelForTheNextStart) {
    doc->RunScore = 85.0;
    const auto d = pv::changeTrainingLevel(*doc, dialogs);
    EXPECT_EQ(d.move, LevelMove::Up);
    EXPECT_EQ(doc->CurrentLevelRow, 3);
    // The dialog counts levels from 1: new row 3 of 5 rows is shown as 4/5.
    EXPECT_EQ(dialogs.calls, (std::vector<std::string>{"welcome 4/5"}));
    EXPECT_TRUE(sink->texts().empty());
    // Row 3: choices index 3, difficulty 3, similarity 0, positions 0 1 2.
    EXPECT_EQ(doc->PageTetris.LevelIndex, 3);
    EXPECT_EQ(doc->PageTetris.LevelMode, 3);
    EXPECT_EQ(doc->PageTetris.SimilarPhoneme, 0);
    EXPECT_EQ(doc->PageTetris.PositionModes, (std::array<int, 3>{0, 1, 2}));

    // The re-saved status file brings the new level back into a fresh document.
    ASSERT_TRUE(pv::path::exists(statusFile()));
    // A second document proves that the level came from the file and not from state left in the
    // first one.
    CPravolinDoc reloaded;
    ASSERT_TRUE(reloaded.LoadStatusFile(statusFile()));
    EXPECT_EQ(reloaded.CurrentLevelRow, 3);
    EXPECT_EQ(reloaded.PageTetris.LevelIndex, 3);
    EXPECT_EQ(reloaded.PageTetris.LevelMode, 3);
    // Still 80 and not row 3's 75, since the table's targets are switched off here.
    EXPECT_DOUBLE_EQ(reloaded.PageTetris.ScoreToNextLevel, 80.0);
}

// At the last row the message and the welcome dialog both appear, and the status file is saved
// although the row stays the same.
TEST_F(LevelChange, UpAtTheLastLevelSaysSoAndWelcomesToTheSameLevel) {
    doc->CurrentLevelRow = 4;
    doc->RunScore = 95.0;
    pv::changeTrainingLevel(*doc, dialogs);
    EXPECT_EQ(doc->CurrentLevelRow, 4);
    EXPECT_EQ(sink->texts(),
              (std::vector<std::string>{"Maximum Level is Reached. Thank you very much for your hard working!"}));
    EXPECT_EQ(dialogs.calls, (std::vector<std::string>{"welcome 5/5"}));
    EXPECT_TRUE(pv::path::exists(statusFile()));
}

// With noise on, the message takes the place of the welcome dialog. The score equals the target,
// so this also runs the inclusive upper edge on the document.
TEST_F(LevelChange, UpWithAdaptiveNoiseTellsTheNextSignalToNoiseRatio) {
    doc->PageNoise.NoiseEnabled = 1;
    doc->RunScore = 80.0;
    pv::changeTrainingLevel(*doc, dialogs);
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(sink->texts(), (std::vector<std::string>{"Thank you for using Adaptive Noise Procedure\n\nCurrent "
                                                        "Signal-to-Noise Ratio:   14\nNext Signal-to-Noise Ratio:   12"}));
    EXPECT_TRUE(pv::path::exists(statusFile()));
}

// 64 is exactly 0.8 of 80, the lowest score that keeps the level. The dialog gets the level
// counted from 1, the target and the score; with nothing changed, no file is written.
TEST_F(LevelChange, KeptThanksWithLevelTargetAndScoreAndSavesNothing) {
    doc->RunScore = 64.0;
    pv::changeTrainingLevel(*doc, dialogs);
    EXPECT_EQ(doc->CurrentLevelRow, 2);
    EXPECT_EQ(dialogs.calls, (std::vector<std::string>{"thanks 3 80 64"}));
    EXPECT_FALSE(pv::path::exists(statusFile()));
}

// The bound comes from the target the run was played with, 0.8 * 80 = 64, so 63.9 goes down. Row
// 2's own target of 70 would give 56 and keep the level.
TEST_F(LevelChange, DownShowsTheOldLevelThenAppliesThePreviousRowAndSaves) {
    doc->LevelTableHasScore = 1;
    doc->RunScore = 63.9;
    pv::changeTrainingLevel(*doc, dialogs);
    // The old level, row 2 counted from 1, although the document has moved to row 1 by the time
    // the call returns.
    EXPECT_EQ(dialogs.calls, (std::vector<std::string>{"adjust 3"}));
    EXPECT_EQ(doc->CurrentLevelRow, 1);
    // The target of the new row: 60 + 5 * 1.
    EXPECT_DOUBLE_EQ(doc->PageTetris.ScoreToNextLevel, 65.0);
    EXPECT_EQ(doc->PageTetris.LevelIndex, 1);
    CPravolinDoc reloaded;
    ASSERT_TRUE(reloaded.LoadStatusFile(statusFile()));
    EXPECT_EQ(reloaded.CurrentLevelRow, 1);
    EXPECT_DOUBLE_EQ(reloaded.PageTetris.ScoreToNextLevel, 65.0);
}

// The same score that goes down from row 2 has no lower row to go to here, so a plain message
// replaces the dialogs and nothing is saved.
TEST_F(LevelChange, BelowTheBoundAtTheFirstLevelOnlyThanks) {
    doc->CurrentLevelRow = 0;
    doc->RunScore = 63.9;
    pv::changeTrainingLevel(*doc, dialogs);
    EXPECT_EQ(doc->CurrentLevelRow, 0);
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(sink->texts(),
              (std::vector<std::string>{"Thank you very much for your hard working!\n\nCorvenal Technology Pravolin!"}));
    EXPECT_FALSE(pv::path::exists(statusFile()));
}

TEST_F(LevelChange, WithoutATestCodeTheLevelChangesButNoStatusFileIsWritten) {
    doc->TestCodeOn = 0;
    doc->RunScore = 90.0;
    pv::changeTrainingLevel(*doc, dialogs);
    EXPECT_EQ(doc->CurrentLevelRow, 3);
    EXPECT_FALSE(pv::path::exists(statusFile()));
}

TEST_F(LevelChange, RowValuesTheStatusFileWouldRefuseAreHeldInRange) {
    // Row 3 is the one an upward move from row 2 applies. Index 40 is held to 6, similarity 9 to
    // 3, and positions 7 and -1 to 2 and 0; the last position, 2, is already in range.
    doc->LevelTable[3] = {40, 1, 9, 7, -1, 2, 0, 0, 0, 0};
    doc->RunScore = 90.0;
    pv::changeTrainingLevel(*doc, dialogs);
    EXPECT_EQ(doc->PageTetris.LevelIndex, 6);
    EXPECT_EQ(doc->PageTetris.SimilarPhoneme, 3);
    EXPECT_EQ(doc->PageTetris.PositionModes, (std::array<int, 3>{2, 0, 2}));
    CPravolinDoc reloaded;
    // Loading must succeed, or the level would be lost at the next start.
    EXPECT_TRUE(reloaded.LoadStatusFile(statusFile()));
    EXPECT_EQ(reloaded.CurrentLevelRow, 3);
}

// ---- the task status file's name ------------------------------------------------

TEST_F(LevelChange, StatusFileNamesFollowTheTasksSavedNameOrItsCodes) {
    EXPECT_EQ(pv::taskStatusFileName(*doc), "ACC7_MORNING_MODULE12_GROUP3_CODE501_STATUS.PVS");
    // The predefined status file the task opens with does not name the saved one.
    doc->TaskGroups[3].TaskStatusFiles[0] = "Predefined.PVS";
    EXPECT_EQ(pv::taskStatusFileName(*doc), "ACC7_MORNING_MODULE12_GROUP3_CODE501_STATUS.PVS");
    doc->TaskGroups[3].TaskBackupNames[0] = "VOWELS.PVS";
    // A name built from the task's saved name keeps the case of account and session, unlike the
    // name built from codes.
    EXPECT_EQ(pv::taskStatusFileName(*doc), "acc7_morning_VOWELS.PVS");
    doc->TaskGroups[3].TaskBackupNames[0] = "VOWELS";  // no ".PVS": named by codes
    EXPECT_EQ(pv::taskStatusFileName(*doc), "ACC7_MORNING_MODULE12_GROUP3_CODE501_STATUS.PVS");
}

TEST_F(LevelChange, NamesFromAccountsSessionsAndTasksCannotLeaveTheStatusFolder) {
    const std::string statusFolder = pv::path::join(pv::path::programFolder(), "status");
    struct Names {
        const char* account;
        const char* session;
        const char* task;
    };
    // The cases cover parent folders, an absolute path, backslashes, bare dots, a drive letter and
    // a line break. An empty task name sends the first two through the name built from codes.
    for (const Names& n : {Names{"../../x", "s", ""}, Names{"a", "/etc/passwd", ""}, Names{"a", "b", "..\\..\\evil.PVS"},
                           Names{"..", "..", "../.PVS"}, Names{"C:", "x\ny", "sub/dir.PVS"}}) {
        doc->CurrentAccountId = n.account;
        doc->CurrentSessionName = n.session;
        doc->TaskGroups[3].TaskBackupNames[0] = n.task;
        const std::string file = pv::taskStatusFilePath(*doc);
        // The file must lie directly in the status folder; a subfolder, as "sub/dir.PVS" asks for,
        // fails too.
        EXPECT_EQ(pv::path::folderOf(file), statusFolder) << file;
        EXPECT_EQ(pv::taskStatusFileName(*doc).find('/'), std::string::npos) << file;
        EXPECT_EQ(pv::taskStatusFileName(*doc).find(".."), std::string::npos) << file;
    }
    // Session and task still hold the last case's values, so the save below has to create a file
    // from three awkward names at once.
    doc->CurrentAccountId = "../../x";
    doc->RunScore = 90.0;
    pv::changeTrainingLevel(*doc, dialogs);
    EXPECT_TRUE(pv::path::exists(pv::taskStatusFilePath(*doc)));
}

}  // namespace
