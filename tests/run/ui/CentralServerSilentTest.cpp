// The listener's server process on a real central server (a temporary
// PostgreSQL cluster) stops answering while its connection stays open: the
// end of a run waits no longer than the server timeout with the window
// answering all the while, refuses a Synchronize pressed during the wait
// (shown disabled, and nothing done), says once that the server did not
// answer, keeps the run here, and the next Synchronize after the server is
// back brings the run there.
#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QTimer>
#include <chrono>

#include "frame/ui/MainFrame.h"
#include "platform/IniStore.h"
#include "results/AccountDesk.h"
#include "results/CentralServer.h"
#include "run/ui/RunTestSupport.h"
#include "support/CentralLogIn.h"
#include "support/PgCluster.h"
#include "support/StoppedProcesses.h"

namespace {

using pvtest::column;

int localTests(const std::string& database) {
    sqlite3* db = nullptr;
    sqlite3_open(database.c_str(), &db);
    sqlite3_stmt* st = nullptr;
    int n = -1;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM Test;", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

}  // namespace

TEST(CentralServerSilent, ARunEndingWhileTheServerIsSilentWaitsTheTimeoutWithTheWindowAnsweringAndIsKeptHere) {
    pvtest::PgCluster cluster;
    if (!cluster.available()) GTEST_SKIP() << cluster.why();
    ASSERT_TRUE(cluster.running());
    ASSERT_TRUE(cluster.addListener("mira", "Moll", "Mira", "mira's pw"));

    pvtest::RunFixture f;
    pvtest::pointAtServer(f.folder, cluster.port(), 2);
    CPravolinDoc& d = *f.doc;
    pvtest::serverModeLoggedOut(d);
    ASSERT_NO_FATAL_FAILURE(pvtest::logInToServer(d, "mira", "mira's pw"));
    ASSERT_TRUE(CAccountDesk::Server());

    // The run, its last answer given while the listener's server process is stopped.
    ASSERT_TRUE(f.frame->commands().dispatch(CPravolinView::BeginTestId));
    for (int p = 0; p + 1 < d.TrialCount; ++p) f.click(f.answerOf(p));
    ASSERT_TRUE(f.sink->entries().empty()) << f.sink->texts().front();
    pvtest::StoppedProcesses frozen({PQbackendPID(CAccountDesk::Server()->Connection())});
    ASSERT_EQ(frozen.count(), 1u);

    // A timer of the window goes on firing during the wait, and a Synchronize
    // pressed meanwhile (shown disabled by then) is refused without touching
    // the waiting connection.
    // The ticks seen while the connection waits span the wait for the server
    // itself, without the saving on this computer around it, which a busy
    // disk may slow by seconds.
    QAction* sync = f.frame->action(pvcmd::Synchronize);
    int ticks = 0, waitingTicks = 0;
    bool syncPressed = false, syncOffered = false;
    using Clock = std::chrono::steady_clock;
    Clock::time_point firstWaitingTick{}, lastWaitingTick{};
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (CAccountDesk::Server() && CAccountDesk::Server()->Waiting()) {
            lastWaitingTick = Clock::now();
            if (firstWaitingTick == Clock::time_point{}) firstWaitingTick = lastWaitingTick;
            if (++waitingTicks == 6) {
                syncPressed = true;
                syncOffered = sync->isEnabled();
                sync->trigger();
            }
        }
    });
    timer.start(20);
    const auto began = Clock::now();
    f.click(f.answerOf(d.TrialCount - 1));
    const double waited = std::chrono::duration<double>(Clock::now() - began).count();
    const double waitedForServer = std::chrono::duration<double>(lastWaitingTick - firstWaitingTick).count();
    timer.stop();
    ASSERT_EQ(d.Running, 0);

    // One wait of the timeout and a cancel request of at most half a second,
    // with a second to spare for a loaded machine: a second wait of the
    // timeout in the same run's end would pass 2 x 2 seconds. A frozen server
    // without the limit is never left.
    EXPECT_LT(waitedForServer, 2.0 + 0.5 + 1.0) << "the end of the run waited the server timeout more than once";
    EXPECT_LT(waited, 30.0) << "the end of the run waited far past the server timeout";
    EXPECT_GT(ticks, 10) << "the window did not answer during the wait";
    ASSERT_TRUE(syncPressed);
    EXPECT_FALSE(syncOffered) << "Synchronize was offered during the wait";
    const std::vector<std::string> texts = f.sink->texts();
    ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
    EXPECT_EQ(texts[0].rfind("The results of this run are saved on this computer, but they could not be sent to the "
                             "central server.",
                             0),
              0u)
        << texts[0];
    EXPECT_NE(texts[0].find("The central server 127.0.0.1:" + std::to_string(cluster.port()) +
                            "/pravolin did not answer within 2 seconds."),
              std::string::npos)
        << texts[0];
    EXPECT_EQ(localTests(f.folder.file("velk.mdb")), 1);

    // The server answers again: the next Synchronize sends the run, once.
    frozen.thaw();
    f.sink->clear();
    f.frame->updateCommandStates();
    ASSERT_TRUE(sync->isEnabled());
    sync->trigger();
    ASSERT_EQ(f.sink->texts().size(), 1u) << ::testing::PrintToString(f.sink->texts());
    EXPECT_NE(f.sink->texts()[0].find("1 record sent to the central server"), std::string::npos)
        << f.sink->texts()[0];
    std::string error;
    PGconn* c = cluster.connectAs("mira", "mira's pw", error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(column(c, "SELECT count(*) FROM pravolin.test;"), std::vector<std::string>{"1"});
    sync->trigger();
    EXPECT_EQ(column(c, "SELECT count(*) FROM pravolin.test;"), std::vector<std::string>{"1"});
    PQfinish(c);
    CAccountDesk().LogOut();
}
