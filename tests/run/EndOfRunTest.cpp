// The end of a run over the document with a recording host: the order of its
// steps, what a saved run stores (notes, database record, result files) and
// what an unsaved one does not, the localisation score, the task list, the
// next project of the project list, and the level change saved under the
// project that was run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "EndOfRunSupport.h"
#include "document/PravolinDoc.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "results/ReportFiles.h"
#include "run/EndOfRun.h"
#include "support/TestFolder.h"

namespace {

using pvtest::RecordingHost;

// Every test here starts with project 0 of the syllable fixture loaded and a host bound to that
// document. The tests change switches on `doc` or callbacks on `host`, call `finishRun()`, then
// read the recorded calls, the messages in `sink`, the database records and the files under
// `result/`.
class EndOfRun : public ::testing::Test {
protected:
    void SetUp() override {
        pvtest::writeSyllableTokens(folder);
        doc = std::make_unique<CPravolinDoc>();
        ASSERT_TRUE(pvtest::loadSyllables(*doc, folder));
        CPravolinDoc& d = *doc;
        // Must be set before the sequence is built: the scripted listener errs on token 1, and the
        // tests count on tokens being presented in the order 0 to 3.
        d.PageShow.RandomOrder = 0;
        ASSERT_TRUE(d.BuildTrialSequence());
        d.ServerMode = 0;
        d.CurrentSessionName = "morning";
        d.CurrentAccountId = "acc7";
        d.CurrentSessionId = 12;
        d.SubjectConfigDlg.ShowTestNotes = 1;
        d.SubjectConfigDlg.TestIdCode = 41;
        d.PageShow.AutomaticSubject = 0;
        d.PageShow.AutoPrint = 0;
        host = std::make_unique<RecordingHost>(d);
        // Drops whatever loading the project reported, so that a test sees just the messages of
        // its own run.
        sink->clear();
    }
    // Answers the four trials by the rule, which gets token 1 wrong, so a run scores 3 of 4, 75
    // percent. `answerAllTrials` rebuilds the sequence, so this can be called repeatedly, also
    // after another project has been read.
    void finishRun() {
        pvtest::answerAllTrials(*doc);
        pv::runEndOfRun(*doc, *host);
    }
    // A run of an adaptive training with three levels, no notes asked, that
    // steps the level up.
    void finishTrainingRun() {
        CPravolinDoc& d = *doc;
        d.SubjectConfigDlg.ShowTestNotes = 0;
        d.PageTetris.AdaptiveTraining = 1;
        // The score of 75 passes this threshold, so the run moves `CurrentLevelRow` up by one row.
        d.PageTetris.ScoreToNextLevel = 70.0;
        d.LevelTableRows = 3;
        d.TestCodeOn = 1;
        d.CurrentTaskGroup = 0;
        finishRun();
    }
    // Fetches by the document's current session, so the records of several projects run in one
    // session are told apart by `taskId`, the project's test code.
    std::vector<ResultRecord> testRecords(int taskId) {
        std::vector<ResultRecord> list;
        doc->ResultsDatabase.FetchTestRecords(doc->CurrentSessionId, taskId, list);
        return list;
    }
    std::string resultFile(const std::string& name) const { return folder.read("result/" + name); }

    // Destruction goes in reverse order: the host, which holds a reference to the document, goes
    // first, and the folder with the files goes last. Keep this order when adding members.
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    std::unique_ptr<CPravolinDoc> doc;
    std::unique_ptr<RecordingHost> host;
};

TEST_F(EndOfRun, ASavedTestRunsEveryStepInOrder) {
    std::vector<std::string> points;
    host->onCheckpoint = [&points](const char* p) { points.emplace_back(p); };
    finishRun();
    EXPECT_EQ(doc->RunsFinished, 1);
    // The host's calls show nothing of the three result files, because the end of run writes them
    // without asking the host. The checkpoints below cover those steps.
    EXPECT_EQ(host->calls, (std::vector<std::string>{"stop", "end", "screen 2", "notes", "database", "comment 75.00",
                                                     "progress"}));
    // No "level" point appears, since adaptive training is not switched on here.
    EXPECT_EQ(points, (std::vector<std::string>{"stopped", "screen", "notes", "database", "session-report",
                                                "backup-report", "response-list", "done"}));
    // The streamed `front()` is evaluated only when the expectation fails, that is when there is
    // at least one text, so it is never called on an empty list.
    EXPECT_TRUE(sink->texts().empty()) << sink->texts().front();
}

TEST_F(EndOfRun, ASavedTestIsStoredOnceWithTheNotesAndItsMatrix) {
    host->notes = [](CTestNotesDlg& n) {
        EXPECT_EQ(n.TestIdCode, 41);  // the project's code, notes emptied
        EXPECT_EQ(n.TestNotes, "");
        n.TestIdCode = 77;
        n.TestNotes = "quiet room";
        return true;
    };
    // Left over on purpose: the callback above expects empty notes, so the old text has to be
    // cleared before the dialog is shown.
    doc->TestNotesDlg.TestNotes = "from an earlier run";
    finishRun();
    // Accepting the dialog writes the entered code back to the project's settings, and the
    // record's `TypeOrLevel` takes it from there on.
    EXPECT_EQ(doc->SubjectConfigDlg.TestIdCode, 77);
    const auto records = testRecords(301);
    ASSERT_EQ(records.size(), 1u);
    const ResultRecord& r = records[0];
    EXPECT_EQ(r.SessionId, 12);
    EXPECT_EQ(r.TaskId, 301);
    EXPECT_EQ(r.TypeOrLevel, 77);
    // Rows: correct choice; columns: answer. "da" was taken for "ba" once.
    EXPECT_EQ(r.Matrix, "2 0 0 1 0 0 0 0 1");
    EXPECT_FLOAT_EQ(r.Correct, 75.0f);
    // 95 s is 1.58 minutes and is stored as 2; cutting off the fraction would give 1.
    EXPECT_EQ(r.Time, 2);  // 95 s
    EXPECT_EQ(r.Program, 1);
    EXPECT_FLOAT_EQ(r.Snr, 80.0f);
    EXPECT_EQ(r.Notes, "quiet room");
}

TEST_F(EndOfRun, CancelledNotesKeepTheProjectsCodeAndStoreNoNotes) {
    host->notes = [](CTestNotesDlg& n) {
        (void)n;
        return false;
    };
    // Cancelling must not bring this text back: the record's notes are expected to be empty, not
    // those of the earlier run.
    doc->TestNotesDlg.TestNotes = "from an earlier run";
    finishRun();
    EXPECT_EQ(doc->SubjectConfigDlg.TestIdCode, 41);
    const auto records = testRecords(301);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].TypeOrLevel, 41);
    EXPECT_EQ(records[0].Notes, "");
}

TEST_F(EndOfRun, WithoutTheNotesSwitchNoDialogIsShown) {
    doc->SubjectConfigDlg.ShowTestNotes = 0;
    finishRun();
    EXPECT_EQ(std::count(host->calls.begin(), host->calls.end(), "notes"), 0);
    EXPECT_EQ(testRecords(301).size(), 1u);
}

// The notes belong to the run they were taken for: the next run, which asks
// for none, records an empty code and no comments anywhere.
TEST_F(EndOfRun, ARunThatAsksForNoNotesRecordsNoneOfTheRunBefore) {
    host->notes = [](CTestNotesDlg& n) {
        n.TestIdCode = 7;
        n.TestNotes = "loudspeaker moved";
        return true;
    };
    finishRun();
    doc->SubjectConfigDlg.ShowTestNotes = 0;
    finishRun();
    const std::string hyphens(78, '-');
    const std::string session = resultFile("MORNING.PVR");
    const std::string all = resultFile("OVELK_ALL.PVR");
    // Starting the search past the first 78 characters skips the hyphen line that opens the file,
    // so the match lies behind the first record's opening.
    const std::size_t second = session.find(hyphens, hyphens.size());
    ASSERT_NE(second, std::string::npos);
    EXPECT_NE(session.find("Code and Notes:       7 loudspeaker moved\r\n"), std::string::npos);
    EXPECT_NE(session.find("Code and Notes:       \r\n", second), std::string::npos) << session.substr(second);
    // `rfind` gives the ruler of the last record, which limits the search to the second run. If no
    // ruler were found, this check would pass by itself, but the next one would then fail.
    EXPECT_EQ(all.find("loudspeaker", all.rfind("----------------")), std::string::npos);
    EXPECT_NE(all.find("Code and Note: \r\n", all.rfind("----------------")), std::string::npos);
    const auto records = testRecords(301);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].TypeOrLevel, 7);
    // The empty code that the report files show as blank is stored as 0 in the database's numeric
    // field.
    EXPECT_EQ(records[1].TypeOrLevel, 0);
    EXPECT_EQ(records[1].Notes, "");
}

TEST_F(EndOfRun, TheThreeResultFilesGetOneRecordEach) {
    finishRun();
    const std::string hyphens(78, '-');
    const std::string session = resultFile("MORNING.PVR");
    const std::string backup = resultFile("OVELK_BACKUP.PVR");
    const std::string all = resultFile("OVELK_ALL.PVR");
    // `rfind(text, 0) == 0` is a test for "starts with": the search may match at position 0 only.
    EXPECT_EQ(session.rfind(hyphens + "\r\n[SUBJECT_INFORMATION]\r\n", 0), 0u);
    EXPECT_EQ(session, backup);
    EXPECT_NE(session.find("Number of Trials:     4 out of 4 finished.\r\n"), std::string::npos);
    // The blank after 41 separates the code from the notes, which are empty here.
    EXPECT_NE(session.find("Code and Notes:       41 \r\n"), std::string::npos);
    EXPECT_NE(session.find("Percent Correct:      75.00\r\n"), std::string::npos);
    EXPECT_EQ(all.rfind("\r\n\r\n----------------\r\n", 0), 0u);
    EXPECT_NE(all.find("Total Trials: 4\r\n"), std::string::npos);

    // A second run appends whole records behind the first ones.
    doc->RunScore = 0;
    finishRun();
    // The old content has to be an unchanged prefix of the new one, which rules out both rewriting
    // the file and inserting ahead of earlier records.
    EXPECT_EQ(resultFile("MORNING.PVR").rfind(session, 0), 0u);
    EXPECT_EQ(resultFile("OVELK_ALL.PVR").rfind(all, 0), 0u);
    // Sizes are compared rather than text, because the time in the second record may differ while
    // its length stays the same.
    EXPECT_EQ(resultFile("MORNING.PVR").size(), 2 * session.size());
    EXPECT_EQ(testRecords(301).size(), 2u);
}

TEST_F(EndOfRun, SessionNamesCannotTakeTheResultFilesOutOfTheResultFolder) {
    doc->ServerMode = 1;
    doc->CurrentAccountId = "../../escape";
    doc->CurrentSessionName = "/tmp/x";
    finishRun();
    // The expected name comes from the same function that builds it, so the test does not fix how
    // characters are replaced, just that neither a slash nor ".." remains and that the file turns
    // up in `result/`.
    const std::string name = pv::sessionResultFileName(1, doc->CurrentAccountId, doc->CurrentSessionName);
    EXPECT_EQ(name.find('/'), std::string::npos);
    EXPECT_EQ(name.find(".."), std::string::npos);
    EXPECT_FALSE(resultFile(name).empty());
    EXPECT_FALSE(pv::path::exists(folder.file("escape_.PVR")));
    EXPECT_FALSE(pv::path::exists("/tmp/x.PVR"));
}

TEST_F(EndOfRun, ADatabaseThatCannotBeUsedIsToldAndTheRunStillGoesToTheFiles) {
    folder.write("velk.mdb", std::string(4096, 'x'));  // not a database
    doc->PageTetris.AdaptiveTraining = 1;
    doc->PageTetris.ScoreToNextLevel = 70.0;
    doc->LevelTableRows = 3;
    finishRun();
    ASSERT_EQ(sink->texts().size(), 1u);
    EXPECT_EQ(sink->texts()[0].rfind("Sorry! I can not save the Results into the DATABASE!", 0), 0u) << sink->texts()[0];
    EXPECT_NE(resultFile("MORNING.PVR").find("Percent Correct:      75.00"), std::string::npos);
    EXPECT_NE(resultFile("OVELK_ALL.PVR").find("Total Trials: 4"), std::string::npos);
    // The failed database save does not hold back the level change: 75 passes the threshold of 70,
    // so the row goes from 0 to 1.
    EXPECT_EQ(doc->CurrentLevelRow, 1);
    // The unusable file must be left byte for byte as it was, not replaced by a new database.
    EXPECT_EQ(folder.read("velk.mdb"), std::string(4096, 'x'));
}

struct UnsavedCase {
    const char* name;
    int preview, automatic;
};

// `EndOfRun` is a plain fixture, so the parameter is added through `WithParamInterface`;
// `TestWithParam` would bring in a second `Test` base.
class UnsavedRun : public EndOfRun, public ::testing::WithParamInterface<UnsavedCase> {};

TEST_P(UnsavedRun, IsCountedStoppedAndShownButStoresNothingAndKeepsTheLevel) {
    // The host's `StopRun` sets `PreviewRunning` to 0, and "stop" is the first call. The end of
    // run therefore has to note that this was a preview before it stops the run, or the preview
    // would be saved.
    doc->PreviewRunning = GetParam().preview;
    doc->PageShow.AutomaticSubject = GetParam().automatic;
    doc->PageTetris.AdaptiveTraining = 1;
    // Far below the 75 that the listener scores, so the level would step up if an unsaved run were
    // allowed to change it.
    doc->PageTetris.ScoreToNextLevel = 10.0;
    doc->LevelTableRows = 3;
    doc->TestCodeOn = 1;
    finishRun();
    EXPECT_EQ(doc->RunsFinished, 1);
    EXPECT_EQ(host->calls, (std::vector<std::string>{"stop", "end", "screen 2", "progress"}));
    EXPECT_TRUE(testRecords(301).empty());
    EXPECT_FALSE(pv::path::exists(folder.file("result/MORNING.PVR")));
    EXPECT_FALSE(pv::path::exists(folder.file("result/OVELK_ALL.PVR")));
    EXPECT_EQ(doc->CurrentLevelRow, 0);
    EXPECT_TRUE(host->dialogs.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnsavedRun,
                         ::testing::Values(UnsavedCase{"Preview", 1, 0}, UnsavedCase{"AutomaticSubject", 0, 1}),
                         [](const ::testing::TestParamInfo<UnsavedCase>& i) { return std::string(i.param.name); });

TEST_F(EndOfRun, ResultScreensByKindOfRun) {
    doc->StoryListsOn = 1;
    finishRun();
    // Index 2 follows "stop" and "end". With story lists on the screen is 0, where the fixture's
    // plain test shows 2.
    EXPECT_EQ(host->calls[2], "screen 0");
}

TEST_F(EndOfRun, LocalizationScoreIsTheRmsErrorAndIsWhatGetsPrinted) {
    doc->LocalizationTest = 1;
    doc->SpeakerLocation = 1;
    doc->ASIOControl.SpeakerSeparation = 15.0;
    doc->PageShow.AutoPrint = 1;
    finishRun();
    // One answer one loudspeaker off over four trials: sqrt(15^2 / 4).
    EXPECT_DOUBLE_EQ(doc->RunScore, 7.5);
    EXPECT_DOUBLE_EQ(host->scoreWhenPrinted, 7.5);
    // Printed after the run's end time was taken, and after the run was
    // saved (notes, database, files, the score's comment).
    EXPECT_EQ(host->endTimeWhenPrinted, "10:01:35");
    const auto print = std::find(host->calls.begin(), host->calls.end(), "print");
    ASSERT_NE(print, host->calls.end());
    // Stepping back one is valid because "print" was found and "stop" always precedes it.
    EXPECT_EQ(*(print - 1), "comment 7.50");
    // For this kind of test the record's `Correct` field holds the error in degrees, not a
    // percentage.
    EXPECT_FLOAT_EQ(testRecords(301).at(0).Correct, 7.5f);
}

TEST_F(EndOfRun, LeftRightLocalizationKeepsThePercentCorrect) {
    doc->LocalizationTest = 1;
    doc->SpeakerLocation = 2;
    doc->ASIOControl.SpeakerSeparation = 15.0;
    finishRun();
    // The RMS formula would have given 7.5 for the same answers, so 75 shows that it was not
    // applied for this `SpeakerLocation`.
    EXPECT_DOUBLE_EQ(doc->RunScore, 75.0);
}

TEST_F(EndOfRun, GoTasksOpensTheTaskListAfterTheSaveAndAgainAfterLaterRuns) {
    doc->OpenedTaskGroup = 4;  // the group of the task that ran
    host->notes = [](CTestNotesDlg& n) {
        n.GoToTasks = 1;
        return true;
    };
    finishRun();
    EXPECT_EQ(std::count(host->calls.begin(), host->calls.end(), "tasks 4"), 1);
    const auto database = std::find(host->calls.begin(), host->calls.end(), "database");
    // If "database" were missing, `find` would return `end()` and the comparison would fail, so
    // this also checks that the save took place.
    EXPECT_LT(database, std::find(host->calls.begin(), host->calls.end(), "tasks 4"));
    // The request stays while the dialog is not shown again.
    doc->SubjectConfigDlg.ShowTestNotes = 0;
    // Without clearing, the count below would include the first run's "tasks 4".
    host->calls.clear();
    finishRun();
    EXPECT_EQ(std::count(host->calls.begin(), host->calls.end(), "tasks 4"), 1);
    // Showing the dialog again clears it, also when it is cancelled.
    doc->SubjectConfigDlg.ShowTestNotes = 1;
    host->notes = [](CTestNotesDlg& n) {
        (void)n;
        return false;
    };
    host->calls.clear();
    finishRun();
    EXPECT_EQ(std::count(host->calls.begin(), host->calls.end(), "tasks 4"), 0);
}

// ---- the project list, run in turn ---------------------------------------------------

TEST_F(EndOfRun, ProjectsRunInTurnAndStartOverAfterTheLast) {
    doc->SubjectConfigDlg.RunAllProjects = 1;
    doc->SubjectConfigDlg.ShowTestNotes = 0;
    finishRun();
    // The message counts from 1 while `ChosenProject` counts from 0: it names project 1 of 3 for
    // index 0, the project just finished.
    EXPECT_EQ(sink->texts(), (std::vector<std::string>{
                                 "Thank you very much for your hardworking.\n\nCurrent Project Number is 1 and the "
                                 "Total Project Number is 3\n\nAfter pressing OK, please continue the next project by "
                                 "pressing Start.\n"}));
    EXPECT_EQ(doc->SubjectConfigDlg.ChosenProject, 1);
    EXPECT_EQ(doc->TestCode, 302);  // the next project was read
    EXPECT_EQ(doc->ProjectLoaded, 1);
    EXPECT_EQ(host->calls.back(), "project 1");

    sink->clear();
    finishRun();
    EXPECT_EQ(doc->SubjectConfigDlg.ChosenProject, 2);
    EXPECT_EQ(doc->TestCode, 303);
    sink->clear();
    finishRun();
    EXPECT_EQ(sink->texts(), (std::vector<std::string>{
                                 " Thank you very much for your hardworking!\n All projects are done! Contact with "
                                 "your experimenter now! \n Note: the current project will be reset to the first "
                                 "one."}));
    EXPECT_EQ(doc->SubjectConfigDlg.ChosenProject, 0);
    EXPECT_EQ(doc->TestCode, 301);
    // Each run was stored under its own project.
    EXPECT_EQ(testRecords(301).size(), 1u);
    // Reading the next project leaves the session id alone, so all three records are found under
    // the same session, one for each test code.
    EXPECT_EQ(testRecords(302).size(), 1u);
    EXPECT_EQ(testRecords(303).size(), 1u);
}

TEST_F(EndOfRun, TheLevelIsChangedAndSavedUnderTheProjectThatWasRun) {
    CPravolinDoc& d = *doc;
    d.SubjectConfigDlg.RunAllProjects = 1;
    finishTrainingRun();
    // The dialog counts levels from 1: row 1 of a table of three rows is shown as level 2 of 3.
    ASSERT_EQ(host->dialogs.calls, (std::vector<std::string>{"welcome 2/3"}));
    EXPECT_EQ(d.CurrentLevelRow, 1);
    // Saved with the code of the project just run, before the next was read.
    const std::string file = folder.file("status/ACC7_MORNING_MODULE0_GROUP0_CODE301_STATUS.PVS");
    ASSERT_TRUE(pv::path::exists(file));
    EXPECT_FALSE(pv::path::exists(folder.file("status/ACC7_MORNING_MODULE0_GROUP0_CODE302_STATUS.PVS")));
    CPravolinDoc reloaded;
    ASSERT_TRUE(reloaded.LoadStatusFile(file));
    EXPECT_EQ(reloaded.CurrentLevelRow, 1);
    // The file holds project 0 while the document in memory has already moved on to 1, so the
    // state was written before the project was advanced.
    EXPECT_EQ(reloaded.SubjectConfigDlg.ChosenProject, 0);
    EXPECT_EQ(d.SubjectConfigDlg.ChosenProject, 1);
    // The level dialog came before the next project's message.
    const auto level = std::find(host->calls.begin(), host->calls.end(), "progress");
    EXPECT_LT(level, std::find(host->calls.begin(), host->calls.end(), "project 1"));
}

// A listener's state kept on a shared folder, the status folder's file a
// link to it: the next level step writes the shared file, the link stays,
// and the file keeps the mode the clinic gave it.
TEST_F(EndOfRun, TheLevelStepWritesTheListenersStateWhereItsLinkLeads) {
    CPravolinDoc& d = *doc;
    finishTrainingRun();
    const std::string file = folder.file("status/ACC7_MORNING_MODULE0_GROUP0_CODE301_STATUS.PVS");
    ASSERT_TRUE(pv::path::exists(file));
    const std::string shared = folder.file("shared/ACC7_STATUS.PVS");
    std::filesystem::create_directories(folder.file("shared"));
    std::filesystem::rename(file, shared);
    // A relative link target is resolved from the folder of the link, here `status/`, so
    // `../shared` leads to the folder created above.
    std::filesystem::create_symlink("../shared/ACC7_STATUS.PVS", file);
    std::filesystem::permissions(shared, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                             std::filesystem::perms::group_read);
    // Differs from the row 1 saved by the training run, so reading 2 back proves that the shared
    // file was really rewritten.
    d.CurrentLevelRow = 2;
    ASSERT_TRUE(d.SaveListenerState(file));
    // `is_symlink` looks at the link itself. A save that renames a new file over this path would
    // turn it into a regular file and leave the shared one stale.
    EXPECT_TRUE(std::filesystem::is_symlink(file)) << "the link was replaced";
    CPravolinDoc reloaded;
    ASSERT_TRUE(reloaded.LoadStatusFile(shared));
    EXPECT_EQ(reloaded.CurrentLevelRow, 2);
    EXPECT_EQ(std::filesystem::status(shared).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
    EXPECT_TRUE(sink->entries().empty()) << sink->texts().back();
}

TEST(LocalizationError, OnlyAnsweredTrialsCountAndNoTrialsGiveZero) {
    pvtest::TestFolder folder;
    CPravolinDoc d;
    d.ASIOControl.SpeakerSeparation = 10.0;
    d.TrialCount = 4;
    d.CurrentTrial = 0;
    // With no trial answered there is nothing to average; the result has to be 0, not a division
    // by zero.
    EXPECT_DOUBLE_EQ(pv::localizationRmsError(d), 0.0);
    for (int t = 0; t < 4; ++t) {
        d.TrialOrder[t] = t;
        d.TokenAnswer[t] = t;
        d.Responses[t] = t;
    }
    d.Responses[1] = 3;   // two loudspeakers off: 20 degrees
    // Counting this would add an error of 27 positions, 270 degrees, and swamp the result.
    d.Responses[3] = 30;  // never answered
    // Trials 0 and 1 count as answered. Their errors are 0 and 20 degrees, so the mean square is
    // 400 / 2 and the result about 14.14; dividing by all four trials would give 10.
    d.CurrentTrial = 2;
    EXPECT_DOUBLE_EQ(pv::localizationRmsError(d), std::sqrt(400.0 / 2.0));
}

}  // namespace
