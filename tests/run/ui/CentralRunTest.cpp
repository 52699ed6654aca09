// A listener logged in to a real central server (a temporary PostgreSQL
// cluster) takes a whole test on the run screen; the server stops in the
// middle of a second run, whose record is kept here and reaches the server
// at the next Synchronize, once, which says so. Log Out waits for the end of
// a run.
#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <QMenu>
#include <QMenuBar>

#include "frame/ui/MainFrame.h"
#include "platform/IniStore.h"
#include "results/AccountDesk.h"
#include "run/ui/RunTestSupport.h"
#include "support/CentralLogIn.h"
#include "support/PgCluster.h"
#include "support/WindowInput.h"

namespace {

using pvtest::column;

// What Synchronize says when it sent one run, and when it had nothing to do.
const char* const kSentOne =
    "The data have been successfully synchronized between the Central Server and the Local PC!\n"
    "1 record sent to the central server, no records copied from it to this computer.";
const char* const kNothingToDo =
    "The Central Server and the Local PC already hold the same data: nothing was to be synchronized.";

void answerEveryTrial(pvtest::RunFixture& f) {
    for (int p = 0; p < f.doc->TrialCount && f.doc->Running; ++p) f.click(f.answerOf(p));
}

}  // namespace

// Lena on a real central server, not logged in yet, and a loaded test in
// the main window.
class CentralRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (!cluster.available()) GTEST_SKIP() << cluster.why();
        ASSERT_TRUE(cluster.running());
        ASSERT_TRUE(cluster.addListener("lena", "Lind", "Lena", "lena's pw"));
        pvtest::pointAtServer(f.folder, cluster.port(), 3);
        pvtest::serverModeLoggedOut(d);
    }
    void TearDown() override { CAccountDesk().LogOut(); }

    pvtest::PgCluster cluster;
    pvtest::RunFixture f;
    CPravolinDoc& d = *f.doc;
};

TEST_F(CentralRun, AListenersRunsReachTheServerAlsoWhenItStopsDuringOne) {
    f.frame->updateCommandStates();
    EXPECT_FALSE(f.frame->commands().state(CPravolinView::BeginTestId).enabled);
    ASSERT_NO_FATAL_FAILURE(pvtest::logInToServer(d, "lena", "lena's pw"));
    ASSERT_TRUE(f.frame->commands().state(CPravolinView::BeginTestId).enabled);

    ASSERT_TRUE(f.frame->commands().dispatch(CPravolinView::BeginTestId));
    answerEveryTrial(f);
    ASSERT_EQ(d.Running, 0);
    EXPECT_EQ(d.RunScore, 100.0);
    EXPECT_TRUE(f.sink->entries().empty()) << f.sink->texts().front();

    std::string error;
    PGconn* c = cluster.connectAs("lena", "lena's pw", error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(column(c, "SELECT correct FROM pravolin.test;"), std::vector<std::string>{"100"});
    PQfinish(c);

    // The second run: the server stops before the last answer.
    ASSERT_TRUE(f.frame->commands().dispatch(CPravolinView::BeginTestId));
    for (int p = 0; p + 1 < d.TrialCount; ++p) f.click(f.answerOf(p));
    ASSERT_TRUE(cluster.stop());
    f.sink->clear();
    f.click(f.answerOf(d.TrialCount - 1));
    ASSERT_EQ(d.Running, 0);
    EXPECT_TRUE(f.sink->contains("could not be sent to the central server")) << ::testing::PrintToString(f.sink->texts());

    ASSERT_TRUE(cluster.start());
    f.sink->clear();
    QAction* sync = f.frame->action(pvcmd::Synchronize);
    f.frame->updateCommandStates();
    ASSERT_TRUE(sync->isEnabled());
    sync->trigger();
    EXPECT_EQ(f.sink->texts(), std::vector<std::string>{kSentOne});
    c = cluster.connectAs("lena", "lena's pw", error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(column(c, "SELECT count(*) FROM pravolin.test;"), std::vector<std::string>{"2"});
    f.sink->clear();
    sync->trigger();
    EXPECT_EQ(f.sink->texts(), std::vector<std::string>{kNothingToDo});
    EXPECT_EQ(column(c, "SELECT count(*) FROM pravolin.test;"), std::vector<std::string>{"2"});
    PQfinish(c);
}

// Log Out chosen from the File menu by its key between two tokens of a run is
// refused, as Log In is: the listener stays signed in and the run reaches the
// server. Chosen after the run it signs the listener out; the next run is
// kept here and says so, and the next log-in's Synchronize sends it.
TEST_F(CentralRun, LogOutWaitsForTheEndOfTheRunAndARunWithNobodySignedInSaysItWasNotSent) {
    ASSERT_NO_FATAL_FAILURE(pvtest::logInToServer(d, "lena", "lena's pw"));
    QAction* logOut = f.frame->action(pvcmd::LogOut);
    QMenu* fileMenu = nullptr;
    for (QAction* a : f.frame->menuBar()->actions())
        if (a->menu() && a->menu()->actions().contains(logOut)) fileMenu = a->menu();
    ASSERT_NE(fileMenu, nullptr);
    int loggedOut = 0;
    QObject::connect(logOut, &QAction::triggered, [&loggedOut] { ++loggedOut; });
    // File > "Log Out (Central Server Version)" by the menu's keys, as typed.
    auto chooseLogOut = [&] {
        QWindow* window = f.frame->windowHandle();
        pvtest::queueKey(Qt::Key_F, Qt::AltModifier, "f", window);
        QTest::qWait(200);
        pvtest::queueKey(Qt::Key_O, Qt::NoModifier, "o", fileMenu->windowHandle());
        QTest::qWait(200);
        fileMenu->hide();
        QApplication::processEvents();
    };
    std::string error;
    PGconn* c = cluster.connectAs("lena", "lena's pw", error);
    ASSERT_TRUE(c) << error;

    ASSERT_TRUE(f.frame->commands().dispatch(CPravolinView::BeginTestId));
    f.click(f.answerOf(0));
    ASSERT_EQ(d.Running, 1);
    chooseLogOut();
    EXPECT_EQ(loggedOut, 0) << "Log Out was taken during the run";
    EXPECT_FALSE(f.frame->commands().dispatch(pvcmd::LogOut));
    d.OnLogOut();
    EXPECT_TRUE(CAccountDesk::Server()) << "the listener was signed out during the run";
    for (int p = 1; p < d.TrialCount && d.Running; ++p) f.click(f.answerOf(p));
    ASSERT_EQ(d.Running, 0);
    EXPECT_TRUE(f.sink->entries().empty()) << f.sink->texts().front();
    EXPECT_EQ(column(c, "SELECT count(*) FROM pravolin.test;"), std::vector<std::string>{"1"});

    // Between runs Log Out is taken.
    chooseLogOut();
    EXPECT_EQ(loggedOut, 1);
    EXPECT_FALSE(CAccountDesk::Server());
    EXPECT_EQ(f.sink->texts(), std::vector<std::string>{"The user has been successfully signed out!"});
    f.sink->clear();
    ASSERT_TRUE(f.frame->commands().dispatch(CPravolinView::BeginTestId));
    answerEveryTrial(f);
    ASSERT_EQ(d.Running, 0);
    ASSERT_EQ(f.sink->texts().size(), 1u) << ::testing::PrintToString(f.sink->texts());
    const std::string notSent = f.sink->texts()[0];
    EXPECT_EQ(notSent.rfind("The results of this run are saved on this computer, but they could not be sent to the "
                            "central server.",
                            0),
              0u)
        << notSent;
    EXPECT_NE(notSent.find("Nobody is signed in to the central server."), std::string::npos) << notSent;
    EXPECT_EQ(column(c, "SELECT count(*) FROM pravolin.test;"), std::vector<std::string>{"1"});

    f.sink->clear();
    ASSERT_NO_FATAL_FAILURE(pvtest::logInToServer(d, "lena", "lena's pw"));
    f.frame->updateCommandStates();
    f.frame->action(pvcmd::Synchronize)->trigger();
    EXPECT_EQ(f.sink->texts(), std::vector<std::string>{kSentOne});
    EXPECT_EQ(column(c, "SELECT count(*) FROM pravolin.test;"), std::vector<std::string>{"2"});
    PQfinish(c);
}
