// A listener logged in to a real central server (a temporary PostgreSQL
// cluster) takes a whole test on the run screen; the server stops in the
// middle of a second run, whose record is kept here and reaches the server
// at the next Synchronize, once, which says so.
#include <gtest/gtest.h>

#include <libpq-fe.h>

#include "frame/ui/MainFrame.h"
#include "platform/IniStore.h"
#include "results/AccountDesk.h"
#include "run/ui/RunTestSupport.h"
#include "support/CentralLogIn.h"
#include "support/PgCluster.h"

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

TEST(CentralRun, AListenersRunsReachTheServerAlsoWhenItStopsDuringOne) {
    pvtest::PgCluster cluster;
    if (!cluster.available()) GTEST_SKIP() << cluster.why();
    ASSERT_TRUE(cluster.running());
    ASSERT_TRUE(cluster.addListener("lena", "Lind", "Lena", "lena's pw"));

    pvtest::RunFixture f;
    pvtest::pointAtServer(f.folder, cluster.port(), 3);
    CPravolinDoc& d = *f.doc;
    pvtest::serverModeLoggedOut(d);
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
    CAccountDesk().LogOut();
}
