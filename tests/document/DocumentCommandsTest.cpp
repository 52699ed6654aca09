// The document's commands apart from their windows: training mode, the
// Options sheet's preparation and follow-up, the level row, the close prompt
// and the batch re-save of status files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "document/PravolinDoc.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "support/TestFolder.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Keeps the arguments of each refresh the document asks of its view, so a test can check how often
// and with what the pane was redrawn.
struct RecordingHost : DocViewHost {
    std::vector<std::array<int, 3>> refreshes;
    void RefreshPane(int outer, int row, int repaint) override { refreshes.push_back({outer, row, repaint}); }
};

std::array<int, 5> trainingSwitches(const CPageTrain& t) {
    return {t.RepeatConfusedPair, t.ShowMessageWindow, t.ShowRightWrong, t.ShowCorrectAnswer,
            t.ShowPercentCorrect};
}

// The new common value is the opposite of RepeatConfusedPair, and the other four switches follow
// it. From start 0 the first toggle gives five ones and the second five zeros, so a switch that
// differed at the beginning does not get its old value back.
TEST(TrainingMode, TwoTogglesLeaveEverySwitchAtTheFirstValue) {
    pvtest::TestFolder folder;
    for (int start : {0, 1}) {
        CPravolinDoc doc;
        doc.PageTrain.RepeatConfusedPair = start;
        // Set opposite to the leading switch: if each switch were flipped for itself, this one
        // would end at start and not at 1 - start.
        doc.PageTrain.ShowRightWrong = 1 - start;
        doc.OnTrainingMode();
        EXPECT_EQ(trainingSwitches(doc.PageTrain), (std::array<int, 5>{1 - start, 1 - start, 1 - start, 1 - start,
                                                                       1 - start}));
        doc.OnTrainingMode();
        EXPECT_EQ(trainingSwitches(doc.PageTrain), (std::array<int, 5>{start, start, start, start, start}));
    }
}

TEST(TrainingMode, OfferedOnlyWithAProjectAndALogIn) {
    pvtest::TestFolder folder;
    CPravolinDoc doc;
    for (int loaded : {0, 1})
        for (int logged : {0, 1}) {
            doc.ProjectLoaded = loaded;
            doc.LoggedIn = logged;
            EXPECT_EQ(doc.TrainingModeEnabled(), loaded && logged);
        }
}

// A word training document filled by hand, without reading a configuration. The folder is declared
// first because members are built in this order, and it must exist before the document that works
// inside it.
class WordTrainingDoc : public ::testing::Test {
protected:
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    CPravolinDoc doc;
    RecordingHost host;

    void SetUp() override {
        doc.SetViewHost(&host);
        doc.WordTraining = 1;
        doc.LevelControlOn = 1;
        doc.LevelTableHasScore = 1;
        doc.LevelTableRows = 3;
        // A level row holds the level index, the level mode, the similar phoneme, three position
        // modes and the score to the next level, in that order. Row 1 thus asks for index 2, mode
        // 1, phoneme 2, modes 0, 1, 2 and a score of 55.
        doc.LevelTable[0] = {0, 0, 0, 2, 2, 2, 40, 0, 0, 0};
        doc.LevelTable[1] = {2, 1, 2, 0, 1, 2, 55, 0, 0, 0};
        doc.LevelTable[2] = {9, 2, 7, 5, 1, 0, 70, 0, 0, 0};  // out-of-range numbers
        doc.CurrentLevelRow = 1;
        doc.CategoryRowsOverThree = 1;
        doc.CategoryValueCount[3] = 2;
        doc.CategoryValueNames[3][0] = "Ann";
        doc.CategoryValueNames[3][1] = "Bob";
        doc.CategoryNames[0] = "Initial";
        doc.FeatureNames[2] = "Final Consonant";
        doc.FeatureOn = 1;
        doc.MatrixCodeOn = 1;
    }
    // The host is declared after the document and so is destroyed first; without this the document
    // would hold a pointer to a dead host during its own destruction.
    void TearDown() override { doc.SetViewHost(nullptr); }
};

TEST_F(WordTrainingDoc, OptionsGiveThePagesWhatTheyShow) {
    // Beyond the two talkers of category row 3, so the preparation has to bring it down to 1, the
    // index of the last.
    doc.PageTrain.PreviewTalker = 7;
    doc.PrepareOptionsPages();
    const CPageTetris& w = doc.PageTetris;
    EXPECT_EQ(w.LevelsAvailable, 1);
    EXPECT_EQ(w.LevelScoreFixed, 1);
    EXPECT_EQ(w.LevelCount, 3);
    EXPECT_EQ(w.LevelRows[1], (std::array<int, 6>{2, 1, 2, 0, 1, 2}));
    EXPECT_EQ(w.CurrentLevel, 1);
    EXPECT_EQ(w.ScoreToNextLevel, 55.0);
    EXPECT_EQ(w.PositionNames[0], "Initial");
    EXPECT_EQ(w.PositionCaptions[2], "Final Consonant");
    EXPECT_EQ(w.PositionButtonsOn, 1);
    const CPageTrain& t = doc.PageTrain;
    EXPECT_EQ(t.TalkerListOn, 1);
    EXPECT_EQ(t.TalkerCount, 2);
    EXPECT_EQ(t.PreviewTalker, 1);
    EXPECT_EQ(t.TalkerNames[1], "Bob");
    EXPECT_EQ(t.FoilsFromConfusionsOn, 1);
}

TEST_F(WordTrainingDoc, AfterOkTheChosenLevelIsAppliedAndTheViewRefreshed) {
    doc.PageTetris.AdaptiveTraining = 1;
    doc.PageTetris.CurrentLevel = 9;  // beyond the last row
    doc.PageLayout.ShortcutMap = "asdf";
    doc.PageVolume.WaveLeftVolume = 1000;
    doc.PageVolume.WaveRightVolume = 2000;
    doc.FinishOptions();
    EXPECT_EQ(doc.PageLayout.ShortcutMap, "ASDF");
    // 9 is held at the last row, 3 - 1 = 2, which is {9, 2, 7, 5, 1, 0, 70}. Of its numbers 9 is
    // cut to 6, 7 to 3 and 5 to 2, while the others pass unchanged.
    EXPECT_EQ(doc.CurrentLevelRow, 2);
    // The row's numbers, each held within what the program can use.
    EXPECT_EQ(doc.PageTetris.LevelIndex, 6);
    EXPECT_EQ(doc.PageTetris.LevelMode, 2);
    EXPECT_EQ(doc.PageTetris.SimilarPhoneme, 3);
    EXPECT_EQ(doc.PageTetris.PositionModes, (std::array<int, 3>{2, 1, 0}));
    EXPECT_EQ(doc.PageTetris.ScoreToNextLevel, 70.0);
    ASSERT_TRUE(doc.WaveVolume);
    EXPECT_EQ(doc.WaveVolume->GetChannelVolume(0), 1000);
    EXPECT_EQ(doc.WaveVolume->GetChannelVolume(1), 2000);
    ASSERT_EQ(host.refreshes.size(), 1u);
    EXPECT_EQ(host.refreshes[0], (std::array<int, 3>{1, 0, 1}));
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(WordTrainingDoc, WithoutAdaptiveTrainingTheLevelStays) {
    doc.PageTetris.AdaptiveTraining = 0;
    // Differs from row 1 in force, so a row taken over without asking AdaptiveTraining would show.
    doc.PageTetris.CurrentLevel = 0;
    doc.FinishOptions();
    EXPECT_EQ(doc.CurrentLevelRow, 1);
}

TEST_F(WordTrainingDoc, ARowBeyondTheProjectsTableIsHeldAtItsLastRow) {
    // A status file of a project with more levels.
    doc.CurrentLevelRow = 40;
    // Row 40 holds usable numbers on purpose. Reading it would give index 1 and score 99, while
    // the expected 6 and 70 come from row 2, the last of the project's three.
    doc.LevelTable[40] = {1, 1, 1, 1, 1, 1, 99, 0, 0, 0};
    doc.ApplyLevelSettings();
    EXPECT_EQ(doc.PageTetris.LevelIndex, 6);
    EXPECT_EQ(doc.PageTetris.SimilarPhoneme, 3);
    EXPECT_EQ(doc.PageTetris.ScoreToNextLevel, 70.0);
    EXPECT_EQ(doc.CurrentLevelRow, 40);  // the file's row is kept
}

class ClosePrompt : public ::testing::Test {
protected:
    pvtest::TestFolder folder;
    // Messages are recorded here, and questions take their answers from a queue in the order they
    // were put in. An answer must therefore be queued before the call that asks.
    pv::ScopedRecordingSink sink;
    CPravolinDoc doc;

    void SetUp() override {
        doc.SubjectConfigDlg.SubjectLastName = "Doe";
        doc.SubjectConfigDlg.SubjectFirstName = "Jane";
        doc.TestCode = 12;
        // The test code, the module code and the open group return in the default file name as
        // CODE12, MODULE3 and GROUP2.
        doc.ModuleCodes[0] = 3;
        doc.SelectedModule = 0;
        doc.OpenedTaskGroup = 2;  // the task that is open
        doc.CurrentTask = 0;
        doc.TaskGroups[2].TaskStatusFiles[0] = "";
    }
    // The error code keeps a missing folder from throwing: the loop then runs over nothing. "No
    // file saved" and "folder not there" therefore look the same to the callers.
    std::vector<std::string> statusFolder() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder.file("status"), ec)) names.push_back(e.path().filename());
        return names;
    }
};

TEST_F(ClosePrompt, DefaultStatusFileNames) {
    EXPECT_EQ(pv::path::fileName(doc.DefaultTaskStatusFile()), "DOE_JANE_MODULE3_GROUP2_CODE12_STATUS.PVS");
    doc.TaskGroups[2].TaskStatusFiles[0] = "Vowels.PVS";
    // The subject's names stand in front as typed, whereas the name built from the codes has them
    // in capitals.
    EXPECT_EQ(pv::path::fileName(doc.DefaultTaskStatusFile()), "Doe_Jane_Vowels.PVS");
    // A name with folders in it still lands in the status folder.
    doc.TaskGroups[2].TaskStatusFiles[0] = "../../Vowels.PVS";
    doc.SubjectConfigDlg.SubjectLastName = "../x";
    EXPECT_EQ(pv::path::folderOf(doc.DefaultTaskStatusFile()), pv::path::join(doc.ProgramFolder, "status"));
}

TEST_F(ClosePrompt, DuringARunNoKeepsTheProgramAndYesQuitsWithoutSaving) {
    doc.Running = 1;
    // The document is modified and has a test code, which outside a run leads to the offer to
    // save. During a run the quit question takes its place, so Yes closes with nothing written.
    doc.TestCodeOn = 1;
    doc.SetModifiedFlag();
    sink->queueAnswer(pv::IdNo);
    EXPECT_FALSE(doc.SaveModified());
    sink->queueAnswer(pv::IdYes);
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_TRUE(sink->contains("Are you sure that you want to quit the program during the test???"));
    EXPECT_TRUE(statusFolder().empty());
}

TEST_F(ClosePrompt, ModifiedSettingsAreOfferedForTheTasksStatusFile) {
    bool frameworkAsked = false;
    const auto framework = [&] {
        frameworkAsked = true;
        return true;
    };
    EXPECT_TRUE(doc.SaveModified(framework));  // nothing changed: no question
    EXPECT_TRUE(sink->entries().empty());

    doc.SetModifiedFlag();
    doc.TestCodeOn = 1;
    sink->queueAnswer(pv::IdCancel);
    EXPECT_FALSE(doc.SaveModified(framework));
    sink->queueAnswer(pv::IdNo);
    EXPECT_TRUE(doc.SaveModified(framework));
    EXPECT_TRUE(statusFolder().empty());

    // Changed without setting the flag again: the question that follows depends on the modified
    // flag having outlived both Cancel and No.
    doc.PageShow.PreTestDelay = 4321;
    sink->queueAnswer(pv::IdYes);
    EXPECT_TRUE(doc.SaveModified(framework));
    EXPECT_FALSE(frameworkAsked);
    ASSERT_EQ(statusFolder(), std::vector<std::string>{"DOE_JANE_MODULE3_GROUP2_CODE12_STATUS.PVS"});
    CPravolinDoc reread;
    ASSERT_TRUE(reread.LoadStatusFile(doc.DefaultTaskStatusFile()));
    EXPECT_EQ(reread.PageShow.PreTestDelay, 4321);

    doc.SetModifiedFlag();
    doc.TestCodeOn = 0;
    sink->queueAnswer(pv::IdYes);
    EXPECT_TRUE(doc.SaveModified(framework));
    EXPECT_TRUE(frameworkAsked);
}

// A source folder with five status files and one other file. The target is only named, not made,
// so the batch has to create it.
class Resave : public ::testing::Test {
protected:
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    CPravolinDoc doc;
    std::string source, target;

    void SetUp() override {
        source = folder.file("old");
        target = folder.file("new");
        fs::create_directories(source);
        folder.copyFixture("document/fresh.pvs", "old/fresh.pvs");
        // The capital extension checks that files are found whatever its case, and that the stored
        // copy keeps the name as it was.
        folder.copyFixture("document/distinct.pvs", "old/distinct.PVS");
        folder.copyFixture("invalid/status/cut_in_font.pvs", "old/broken.pvs");
        // Written by this program, with settings of its own.
        CPravolinDoc writer;
        writer.PageShow.PreTestDelay = 2222;
        writer.PageLayout.Rows = 5;
        ASSERT_TRUE(writer.SaveStatusFile(source + "/ours.pvs"));
        // An older version: the file ends after the speech settings.
        Bytes older = writer.StatusFileBytes();
        // Cuts off exactly the blocks after the speech settings. The number has to follow any
        // change to the size of those blocks, or the file would end inside an item and be refused.
        older.resize(older.size() - 547);
        // The stream is a temporary, so it is flushed and closed at the end of the statement,
        // before a test reads the file.
        std::ofstream(source + "/older.pvs", std::ios::binary).write(reinterpret_cast<const char*>(older.data()),
                                                                      static_cast<std::streamsize>(older.size()));
        folder.write("old/notes.txt", "not a status file");
    }

    // The settings a file gives when it is loaded as the re-save loads it.
    static Bytes settingsOf(const std::string& path) {
        pv::ScopedRecordingSink quiet;
        // Settings are compared through a fresh document and not as raw files: older.pvs is stored
        // again with the blocks it lacked, so its bytes change although its settings do not.
        CPravolinDoc d;
        d.RelocateConfigOnLoad = 1;
        EXPECT_TRUE(d.LoadStatusFile(path)) << path;
        return d.StatusFileBytes();
    }
};

TEST_F(Resave, EveryFileIsStoredAgainAndTheBrokenOneIsReportedAndSkipped) {
    // The batch loads the files into this same document, so an unsaved change is made first to
    // show that it survives.
    doc.PageShow.PreTestDelay = 777;
    doc.SetModifiedFlag();
    const Bytes before = doc.StatusFileBytes();
    std::vector<std::string> progress;
    const auto counts = doc.ResaveStatusFiles(source, target, [&](int done, int total, const std::string& name) {
        EXPECT_EQ(total, 5);
        EXPECT_EQ(done, static_cast<int>(progress.size()) + 1);
        progress.push_back(name);
    });
    EXPECT_EQ(counts.processed, 5);
    EXPECT_EQ(counts.saved, 4);
    EXPECT_EQ(counts.failed, std::vector<std::string>{"broken.pvs"});
    EXPECT_EQ(progress.size(), 5u);
    EXPECT_TRUE(sink->contains("broken.pvs"));
    EXPECT_TRUE(sink->contains("Total Number of PVS Files Found = 5\nTotal Number of PVS Files Saved = 4"));
    EXPECT_FALSE(pv::path::exists(target + "/broken.pvs"));
    EXPECT_FALSE(pv::path::exists(target + "/notes.txt"));
    for (const char* name : {"fresh.pvs", "distinct.PVS", "ours.pvs", "older.pvs"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(pv::path::exists(target + "/" + name));
        EXPECT_EQ(settingsOf(target + "/" + name), settingsOf(source + "/" + name));
    }
    EXPECT_EQ(settingsOf(target + "/ours.pvs").size(), settingsOf(target + "/older.pvs").size());
    // The settings in force are back.
    EXPECT_EQ(doc.StatusFileBytes(), before);
    EXPECT_EQ(doc.PageShow.PreTestDelay, 777);
    // A successful save clears this flag. Unless the batch restores it, the change to 777 could be
    // lost at closing without a question.
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(Resave, FilesAlreadyInTheTargetAreLeftAndBothCountsReported) {
    fs::remove(source + "/broken.pvs");
    doc.ResaveStatusFiles(source, target);
    EXPECT_TRUE(sink->contains("Total Number of PVS Files Processed = 4"));
    const auto stamp = fs::last_write_time(target + "/ours.pvs");
    sink->clear();
    const auto counts = doc.ResaveStatusFiles(source, target);
    EXPECT_EQ(counts.saved, 0);
    EXPECT_EQ(counts.skipped, 4);
    EXPECT_TRUE(sink->contains("Total Number of PVS Files Found = 4\nTotal Number of PVS Files Saved = 0\n\nNote: "
                               "Some files have been be skipped"));
    EXPECT_EQ(fs::last_write_time(target + "/ours.pvs"), stamp);
}

// Restoring settings that name no project adds no message of its own: a
// clean batch ends with its one count.
TEST_F(Resave, ACleanBatchEndsWithItsCountAlone) {
    // The broken file would add its own report to the list compared below. The message that
    // remains comes from distinct.PVS, whose C:\cfg\test.pv is looked for as test.pv in the
    // program folder.
    fs::remove(source + "/broken.pvs");
    doc.ResaveStatusFiles(source, target);
    // Each file is loaded as File>Open loads it: the one whose configuration
    // is not in this program folder says so.
    EXPECT_EQ(sink->texts(), (std::vector<std::string>{"Can not open the file " + folder.file("test.pv"),
                                                       "Total Number of PVS Files Processed = 4"}));
}

// The batch passes files through the document: a listener's level in force
// stays the listener's, and Save still writes the task's level afterwards.
TEST_F(Resave, AListenersLevelInForceStaysTheListeners) {
    fs::remove(source + "/broken.pvs");
    ASSERT_EQ(doc.CurrentLevelRow, 0);
    // Remembers row 0 as the task's level. It has to come before the step to 2, or the step would
    // be taken for the task's own level.
    doc.KeepTaskLevel();
    doc.CurrentLevelRow = 2;  // a level step
    doc.ResaveStatusFiles(source, target);
    EXPECT_EQ(doc.CurrentLevelRow, 2);
    // Writes the remembered row 0 but leaves row 2 in force; the next line and the reread below
    // check the two sides.
    ASSERT_TRUE(doc.SaveTaskSettingsFile(folder.file("task.pvs")));
    EXPECT_EQ(doc.CurrentLevelRow, 2);
    pv::ScopedRecordingSink quiet;
    CPravolinDoc saved;
    ASSERT_TRUE(saved.LoadStatusFile(folder.file("task.pvs")));
    EXPECT_EQ(saved.CurrentLevelRow, 0);
}

TEST_F(Resave, AFolderWithoutStatusFilesIsReported) {
    fs::create_directories(folder.file("empty"));
    const auto counts = doc.ResaveStatusFiles(folder.file("empty"), target);
    EXPECT_EQ(counts.processed, 0);
    EXPECT_TRUE(sink->contains("There is no status file"));
    // The target is made only when there is something to store.
    EXPECT_FALSE(pv::path::exists(target));
}

}  // namespace
