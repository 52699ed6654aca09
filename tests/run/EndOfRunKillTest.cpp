// The program killed (SIGKILL) during the end of a run, at each point between
// its steps: the earlier runs' database records, report files and task status
// file stay whole, every report file holds whole records only, and whatever
// the killed run got to write is whole too.
//
// The killed end of run runs in a child process: the test re-executes itself
// (death test, "threadsafe" style) with the folder and the point in the
// environment, and the child's checkpoint raises SIGKILL.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <regex>

#include "EndOfRunSupport.h"
#include "document/PravolinDoc.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "results/ReportFilesAppend.h"
#include "run/EndOfRun.h"
#include "support/TestFolder.h"

namespace {

constexpr const char* kFolderVar = "PV_TEST_ENDRUN_KILL_FOLDER";
const char* const kReportFiles[] = {"MORNING.PVR", "OVELK_BACKUP.PVR", "OVELK_ALL.PVR"};

// The document of the syllable test with adaptive levels, saved under a test code.
void prepare(CPravolinDoc& d, const pvtest::TestFolder* folder) {
    if (folder) {
        ASSERT_TRUE(pvtest::loadSyllables(d, *folder));
    } else {
        d.SubjectConfigDlg.ConfigFile = pv::path::join(pv::path::programFolder(), "endrun.PV");
        ASSERT_TRUE(d.SubjectConfigDlg.ReadProjectList());
        d.SubjectConfigDlg.ChosenProject = 0;
        ASSERT_TRUE(d.ReadConfiguration());
    }
    d.PageShow.RandomOrder = 0;
    d.ServerMode = 0;
    d.CurrentSessionName = "morning";
    d.CurrentAccountId = "acc7";
    d.CurrentSessionId = 12;
    d.SubjectConfigDlg.ShowTestNotes = 1;
    d.PageTetris.AdaptiveTraining = 1;
    d.PageTetris.ScoreToNextLevel = 70.0;
    d.LevelTableRows = 5;
    d.TestCodeOn = 1;
}

// Runs one whole run and its end; `killAt` names the point to die at.
void runOnce(CPravolinDoc& d, const char* killAt) {
    pvtest::answerAllTrials(d);
    pvtest::RecordingHost host(d);
    host.notes = [](CTestNotesDlg& n) {
        n.TestNotes = "run notes";
        return true;
    };
    std::string point = killAt ? killAt : "";
    host.onCheckpoint = [point](const char* p) {
        if (point == p) std::raise(SIGKILL);
    };
    pv::runEndOfRun(d, host);
}

// The child: the folder of the parent, the level it left, and one more run.
[[noreturn]] void killedRun(const std::string& folder, const char* point) {
    if (::chdir(folder.c_str()) != 0) std::_Exit(3);
    pv::path::setProgramFolder(folder);
    pv::ScopedRecordingSink sink;
    auto d = std::make_unique<CPravolinDoc>();
    prepare(*d, nullptr);
    d->CurrentLevelRow = 2;
    runOnce(*d, point);
    std::_Exit(0);  // the point was never reached
}

std::string masked(const std::string& text) {
    return std::regex_replace(text, std::regex("(Data Collection Time: |Date: )[^\r\n]*"), "$1<time>");
}

class EndOfRunKill : public ::testing::TestWithParam<const char*> {};

TEST_P(EndOfRunKill, LeavesEarlierRunsAndWholeRecordsOnly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* point = GetParam();
    if (const char* childFolder = std::getenv(kFolderVar)) killedRun(childFolder, point);

    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    pvtest::writeSyllableTokens(folder);
    auto d = std::make_unique<CPravolinDoc>();
    prepare(*d, &folder);
    runOnce(*d, nullptr);
    runOnce(*d, nullptr);
    ASSERT_EQ(d->CurrentLevelRow, 2);
    const std::string statusFile = pv::taskStatusFilePath(*d);
    ASSERT_TRUE(pv::path::exists(statusFile));
    std::vector<std::string> before;
    for (const char* f : kReportFiles) before.push_back(folder.read(std::string("result/") + f));
    std::vector<ResultRecord> earlier;
    ASSERT_EQ(d->ResultsDatabase.FetchTestRecords(12, 301, earlier), 1);
    ASSERT_EQ(earlier.size(), 2u);
    d.reset();

    setenv(kFolderVar, folder.path().c_str(), 1);
    EXPECT_EXIT(killedRun(folder.path(), point), ::testing::KilledBySignal(SIGKILL), "");
    unsetenv(kFolderVar);

    // What the killed run has written by its point, in the order of the steps.
    const std::vector<std::string> order = {"stopped", "notes", "database", "session-report", "backup-report",
                                            "response-list", "level"};
    const auto reached = [&](const char* step) {
        const auto at = std::find(order.begin(), order.end(), std::string(point));
        const auto s = std::find(order.begin(), order.end(), std::string(step));
        return s <= at;
    };

    CPravolinDoc after;
    std::vector<ResultRecord> records;
    ASSERT_EQ(after.ResultsDatabase.FetchTestRecords(12, 301, records), 1);
    ASSERT_EQ(records.size(), reached("database") ? 3u : 2u);
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].Matrix, earlier[0].Matrix);
        EXPECT_EQ(records[i].Notes, "run notes");
        EXPECT_FLOAT_EQ(records[i].Correct, 75.0f);
        if (i < 2) {
            EXPECT_EQ(records[i].Id, earlier[i].Id);
        }
    }

    const char* steps[] = {"session-report", "backup-report", "response-list"};
    for (int f = 0; f < 3; ++f) {
        const std::string name = std::string("result/") + kReportFiles[f];
        const std::string now = folder.read(name);
        SCOPED_TRACE(name);
        ASSERT_EQ(now.compare(0, before[static_cast<std::size_t>(f)].size(), before[static_cast<std::size_t>(f)]), 0);
        const std::string added = now.substr(before[static_cast<std::size_t>(f)].size());
        // Each earlier run wrote the same record (but for the time); the
        // killed run added one more whole record or nothing.
        const std::string one = masked(before[static_cast<std::size_t>(f)].substr(0, before[static_cast<std::size_t>(f)].size() / 2));
        EXPECT_EQ(masked(added), reached(steps[f]) ? one : std::string());
        EXPECT_FALSE(pv::path::exists(pv::pendingAppendMarker(folder.file(name))));
    }

    // The task status file loads, with the level of the killed run once it
    // got past the level change.
    CPravolinDoc reloaded;
    ASSERT_TRUE(reloaded.LoadStatusFile(statusFile));
    EXPECT_EQ(reloaded.CurrentLevelRow, reached("level") ? 3 : 2);
}

INSTANTIATE_TEST_SUITE_P(Points, EndOfRunKill,
                         ::testing::Values("stopped", "notes", "database", "session-report", "backup-report",
                                           "response-list", "level"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             std::string n = i.param;
                             n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
                             return n;
                         });

}  // namespace
