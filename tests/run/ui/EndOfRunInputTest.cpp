// The end of a run keeps to itself: Begin Test, Log In, Log Out, the server
// modes and the task commands wait until it has written the run's files, and
// a click that the tester makes on the toolbar while the end waits for a
// server that does not answer meets the message that follows, as Qt blocks
// it: the finished run is filed under its own listener, whole, and no run
// starts inside its end. The main window closed meanwhile closes once the
// end is over.
#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <QAction>
#include <QElapsedTimer>
#include <QTimer>
#include <QToolBar>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "frame/ui/MainFrame.h"
#include "platform/IniStore.h"
#include "results/AccountDesk.h"
#include "results/CentralServer.h"
#include "run/ui/LevelDialogs.h"
#include "run/ui/RunTestSupport.h"
#include "support/ModalMessages.h"
#include "support/CentralLogIn.h"
#include "support/PgCluster.h"
#include "support/StoppedProcesses.h"
#include "support/WindowInput.h"

namespace {

using pvtest::readFile;

struct EndCommand {
    const char* name;
    int id;
};

const EndCommand kEndCommands[] = {
    {"BeginTest", CPravolinView::BeginTestId},
    {"LogIn", pvcmd::LogIn},
    {"LogOut", pvcmd::LogOut},
    {"CentralServer", pvcmd::CentralServer},
    {"LocalPC", pvcmd::LocalPC},
    {"TaskList", CPravolinView::TaskListRegularId + 1},
};

class EndOfRunRefuses : public ::testing::TestWithParam<EndCommand> {};

// At every step of the end, from the test notes to the level change, the
// command is disabled where the menus and the toolbar show it, and refused
// when dispatched; once the end is over it is offered again.
TEST_P(EndOfRunRefuses, TheCommandUntilTheRunsFilesAreWritten) {
    const EndCommand c = GetParam();
    pvtest::RunFixture f;
    CPravolinDoc& d = *f.doc;
    d.ServerMode = 1;  // Log Out is offered
    d.SubjectConfigDlg.ShowTestNotes = 1;
    CPravolinView& v = f.view();
    v.TestNotesOverride = [](CTestNotesDlg&) { return true; };
    int seen = 0, enabledDuring = 0, dispatchedDuring = 0;
    int handled = 0;
    v.EndOfRunHook = [&](const char* point) {
        if (std::strcmp(point, "notes") != 0 && std::strcmp(point, "database") != 0 &&
            std::strcmp(point, "response-list") != 0)
            return;
        ++seen;
        f.frame->updateCommandStates();
        if (QAction* a = f.frame->action(c.id); a && a->isEnabled()) ++enabledDuring;
        if (f.frame->commands().state(c.id).enabled) ++enabledDuring;
        if (point == std::string("response-list") && f.frame->commands().dispatch(c.id)) ++dispatchedDuring;
    };
    // A dispatch that would change the listener does nothing here.
    CAccountDesk::SetPicker([&handled](CAccountDesk&) {
        ++handled;
        return 0;
    });
    ASSERT_TRUE(f.frame->commands().dispatch(CPravolinView::BeginTestId));
    for (int p = 0; p < d.TrialCount; ++p) f.click(f.answerOf(p));
    CAccountDesk::SetPicker({});
    ASSERT_EQ(seen, 3);
    EXPECT_EQ(enabledDuring, 0) << "offered during the end of the run";
    EXPECT_EQ(dispatchedDuring, 0) << "taken during the end of the run";
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(d.ServerMode, 1);
    EXPECT_EQ(d.Running, 0);
    EXPECT_EQ(d.RunsFinished, 1);
    f.frame->updateCommandStates();
    EXPECT_TRUE(f.frame->commands().state(c.id).enabled) << "not offered again after the end";
}

INSTANTIATE_TEST_SUITE_P(Commands, EndOfRunRefuses, ::testing::ValuesIn(kEndCommands),
                         [](const ::testing::TestParamInfo<EndCommand>& i) { return i.param.name; });

// The toolbar button that the tester clicks during the end of the run.
class ClickDuringAFailingSave : public ::testing::TestWithParam<EndCommand> {};

TEST_P(ClickDuringAFailingSave, IsBlockedByTheMessageAndTheRunIsFiledUnderItsListener) {
    const EndCommand c = GetParam();
    pvtest::PgCluster cluster;
    if (!cluster.available()) GTEST_SKIP() << cluster.why();
    ASSERT_TRUE(cluster.running());
    ASSERT_TRUE(cluster.addListener("mira", "Moll", "Mira", "mira's pw"));

    pvtest::RunFixture f;
    pvtest::pointAtServer(f.folder, cluster.port(), 3);
    CPravolinDoc& d = *f.doc;
    pvtest::serverModeLoggedOut(d);
    ASSERT_NO_FATAL_FAILURE(pvtest::logInToServer(d, "mira", "mira's pw"));
    ASSERT_TRUE(CAccountDesk::Server());
    // From now on a log-in only counts.
    int logIns = 0;
    CAccountDesk::SetPicker([&logIns](CAccountDesk&) {
        ++logIns;
        return 0;
    });
    const std::string report = f.folder.file("result/" + d.SessionResultFileName());

    ASSERT_TRUE(f.frame->commands().dispatch(CPravolinView::BeginTestId));
    for (int p = 0; p + 1 < d.TrialCount; ++p) f.click(f.answerOf(p));
    ASSERT_TRUE(f.sink->entries().empty()) << f.sink->texts().front();
    pvtest::StoppedProcesses frozen({PQbackendPID(CAccountDesk::Server()->Connection())});
    ASSERT_EQ(frozen.count(), 1u);

    // The "could not be sent" message is a real modal window, open 0.6 s.
    pvtest::ScopedModalMessages messages(600);
    QAction* action = f.frame->action(c.id);
    ASSERT_NE(action, nullptr);
    QWidget* button = f.frame->ToolBar()->widgetForAction(action);
    ASSERT_NE(button, nullptr);
    int runsStarted = 0;
    QObject::connect(action, &QAction::triggered, [&runsStarted, &d] { runsStarted += d.Running; });
    QTimer::singleShot(900, button, [button] { pvtest::queueClick(button); });
    f.click(f.answerOf(d.TrialCount - 1));
    // Whatever the click would still do is done by now.
    QTest::qWait(300);
    frozen.thaw();

    EXPECT_EQ(logIns, 0) << "the Log In window opened inside the end of the run";
    EXPECT_EQ(runsStarted, 0);
    EXPECT_EQ(d.Running, 0) << "a new run started inside the end of the run";
    EXPECT_EQ(d.RunsFinished, 1);
    ASSERT_EQ(messages->texts.size(), 1u) << ::testing::PrintToString(messages->texts);
    EXPECT_NE(messages->texts[0].find("could not be sent"), std::string::npos) << messages->texts[0];
    // The run's files, under its listener and with its answers.
    const std::string text = readFile(report);
    EXPECT_NE(text.find("Moll"), std::string::npos) << report;
    const std::string trials = std::to_string(d.TrialCount);
    EXPECT_NE(text.find(trials + " out of " + trials + " finished."), std::string::npos) << text;
    const std::string all = readFile(f.folder.file("result/OVELK_ALL.PVR"));
    EXPECT_NE(all.find("Account: Moll, Mira"), std::string::npos) << all;
    CAccountDesk::SetPicker({});
    CAccountDesk().LogOut();
}

INSTANTIATE_TEST_SUITE_P(Toolbar, ClickDuringAFailingSave,
                         ::testing::Values(EndCommand{"LogIn", pvcmd::LogIn},
                                           EndCommand{"BeginTest", CPravolinView::BeginTestId}),
                         [](const ::testing::TestParamInfo<EndCommand>& i) { return i.param.name; });

// A training whose server is slow at its end (frozen for 1.6 s of a 5 s
// time-out): the save succeeds, and the Begin Test clicked meanwhile meets the
// level window that follows; no new run starts behind it.
TEST(ClickDuringASlowSave, MeetsTheLevelWindowAndNoRunStartsBehindIt) {
    pvtest::PgCluster cluster;
    if (!cluster.available()) GTEST_SKIP() << cluster.why();
    ASSERT_TRUE(cluster.running());
    ASSERT_TRUE(cluster.addListener("mira", "Moll", "Mira", "mira's pw"));

    pvtest::RunFixture f("run/words.PV", 10);
    pvtest::pointAtServer(f.folder, cluster.port(), 5);
    CPravolinDoc& d = *f.doc;
    d.PageTetris.AdaptiveTraining = 1;
    d.PageTetris.TrialsPerSession = 2;
    d.PageShow.PresentationCount = 1;
    pvtest::serverModeLoggedOut(d);
    ASSERT_NO_FATAL_FAILURE(pvtest::logInToServer(d, "mira", "mira's pw"));
    ASSERT_TRUE(CAccountDesk::Server());

    ASSERT_TRUE(f.frame->commands().dispatch(CPravolinView::BeginTestId));
    f.click(f.answerOf(0));
    ASSERT_TRUE(f.sink->entries().empty()) << f.sink->texts().front();
    auto frozen = std::make_unique<pvtest::StoppedProcesses>(
        std::vector<int>{PQbackendPID(CAccountDesk::Server()->Connection())});
    ASSERT_EQ(frozen->count(), 1u);
    QTimer::singleShot(1600, f.frame.get(), [&frozen] { frozen->thaw(); });

    QAction* begin = f.frame->action(CPravolinView::BeginTestId);
    QWidget* button = f.frame->ToolBar()->widgetForAction(begin);
    ASSERT_NE(button, nullptr);
    QTimer::singleShot(900, button, [button] { pvtest::queueClick(button); });
    // The level window, a real modal one, open for 0.6 s; what it blocked
    // is seen by then.
    int levelWindows = 0, runningBehind = 0;
    QTimer closer;
    closer.setInterval(20);
    qint64 openedAt = -1;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        auto* dlg = qobject_cast<QDialog*>(w);
        const bool level = qobject_cast<CWelcomeLevelDlg*>(w) || qobject_cast<CThanksDlg*>(w) ||
                           qobject_cast<CLevelAdjustmentDlg*>(w);
        if (!dlg || !level) return;
        if (openedAt < 0) {
            openedAt = clock.elapsed();
            ++levelWindows;
        }
        if (clock.elapsed() - openedAt < 600) return;
        runningBehind += d.Running;
        openedAt = -1;
        dlg->accept();
    });
    closer.start();
    f.click(f.answerOf(1));
    QTest::qWait(300);
    closer.stop();
    frozen->thaw();

    EXPECT_EQ(levelWindows, 1);
    EXPECT_EQ(runningBehind, 0) << "a new run started behind the level window";
    EXPECT_EQ(d.Running, 0) << "a new run started inside the end of the run";
    EXPECT_EQ(d.RunsFinished, 1);
    EXPECT_TRUE(f.sink->entries().empty()) << f.sink->texts().front();
    const std::string text = readFile(f.folder.file("result/" + d.SessionResultFileName()));
    EXPECT_NE(text.find("2 out of " + std::to_string(d.TrialCount) + " finished."), std::string::npos) << text;
    CAccountDesk().LogOut();
}

// The main window closed while the end of the run waits for a server that
// does not answer: the close is kept, and once the run's files are written
// and the "could not be sent" message is answered the window closes, its
// close prompt asked then, once.
TEST(CloseDuringAFailingSave, ComesOnceTheRunsFilesAreWrittenAndItsMessageIsAnswered) {
    pvtest::PgCluster cluster;
    if (!cluster.available()) GTEST_SKIP() << cluster.why();
    ASSERT_TRUE(cluster.running());
    ASSERT_TRUE(cluster.addListener("mira", "Moll", "Mira", "mira's pw"));

    pvtest::RunFixture f;
    pvtest::pointAtServer(f.folder, cluster.port(), 3);
    CPravolinDoc& d = *f.doc;
    pvtest::serverModeLoggedOut(d);
    ASSERT_NO_FATAL_FAILURE(pvtest::logInToServer(d, "mira", "mira's pw"));
    ASSERT_TRUE(CAccountDesk::Server());
    const std::string report = f.folder.file("result/" + d.SessionResultFileName());

    ASSERT_TRUE(f.frame->commands().dispatch(CPravolinView::BeginTestId));
    for (int p = 0; p + 1 < d.TrialCount; ++p) f.click(f.answerOf(p));
    ASSERT_TRUE(f.sink->entries().empty()) << f.sink->texts().front();
    pvtest::StoppedProcesses frozen({PQbackendPID(CAccountDesk::Server()->Connection())});
    ASSERT_EQ(frozen.count(), 1u);

    pvtest::ScopedModalMessages messages(600);
    // At each close prompt: how many messages had come, and whether the run's report was written.
    std::vector<std::pair<std::size_t, bool>> prompts;
    f.frame->setCloseGuard([&] {
        prompts.emplace_back(messages->texts.size(), readFile(report).find("Moll") != std::string::npos);
        return true;
    });
    CMainFrame& frame = *f.frame;
    QTimer::singleShot(900, &frame, [&frame] { pvtest::queueClose(&frame); });
    f.click(f.answerOf(d.TrialCount - 1));
    frozen.thaw();

    ASSERT_EQ(messages->texts.size(), 1u) << ::testing::PrintToString(messages->texts);
    EXPECT_NE(messages->texts[0].find("could not be sent"), std::string::npos) << messages->texts[0];
    EXPECT_TRUE(QTest::qWaitFor([&frame] { return !frame.isVisible(); }, 10000)) << "the close was lost";
    EXPECT_EQ(prompts, (std::vector<std::pair<std::size_t, bool>>{{1u, true}}));
    EXPECT_EQ(d.RunsFinished, 1);
    CAccountDesk().LogOut();
}

}  // namespace
