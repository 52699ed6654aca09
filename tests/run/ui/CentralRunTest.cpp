// A listener logged in to a real central server (a temporary PostgreSQL
// cluster) takes a whole test on the run screen; the server stops in the
// middle of a second run, whose record is kept here and reaches the server
// at the next Synchronize, once, which says so. Log Out and the server modes
// wait for the end of a run. A computer that kept another listener's session of an earlier
// server under the same id keeps the two apart.
#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QMenu>
#include <QMenuBar>

#include "frame/ui/MainFrame.h"
#include "platform/IniStore.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "results/AccountDesk.h"
#include "results/ResultsDatabase.h"
#include "results/ResultsStore.h"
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

// The first values of the rows of `sql` in the SQLite database at `path`.
std::vector<std::string> localColumn(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    std::vector<std::string> out;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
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
    // Synchronize from the menu.
    void synchronize() {
        QAction* sync = f.frame->action(pvcmd::Synchronize);
        f.frame->updateCommandStates();
        ASSERT_TRUE(sync->isEnabled());
        sync->trigger();
    }
    // The menu bar's menu that holds `item`, opened by its key and `item`
    // chosen by its key, as typed; the menu is closed afterwards.
    void chooseByKeys(QAction* item, Qt::Key menuKey, Qt::Key itemKey) {
        QMenu* menu = nullptr;
        for (QAction* a : f.frame->menuBar()->actions())
            if (a->menu() && a->menu()->actions().contains(item)) menu = a->menu();
        ASSERT_NE(menu, nullptr);
        auto letter = [](Qt::Key k) { return QString(QChar('a' + (k - Qt::Key_A))); };
        pvtest::queueKey(menuKey, Qt::AltModifier, letter(menuKey), f.frame->windowHandle());
        QTest::qWait(200);
        pvtest::queueKey(itemKey, Qt::NoModifier, letter(itemKey), menu->windowHandle());
        QTest::qWait(200);
        menu->hide();
        QApplication::processEvents();
    }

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
    ASSERT_NO_FATAL_FAILURE(synchronize());
    EXPECT_EQ(f.sink->texts(), std::vector<std::string>{kSentOne});
    c = cluster.connectAs("lena", "lena's pw", error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(column(c, "SELECT count(*) FROM pravolin.test;"), std::vector<std::string>{"2"});
    f.sink->clear();
    ASSERT_NO_FATAL_FAILURE(synchronize());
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
    int loggedOut = 0;
    QObject::connect(logOut, &QAction::triggered, [&loggedOut] { ++loggedOut; });
    // File > "Log Out (Central Server Version)" by the menu's keys, as typed.
    auto chooseLogOut = [&] { chooseByKeys(logOut, Qt::Key_F, Qt::Key_O); };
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
    ASSERT_NO_FATAL_FAILURE(synchronize());
    EXPECT_EQ(f.sink->texts(), std::vector<std::string>{kSentOne});
    EXPECT_EQ(column(c, "SELECT count(*) FROM pravolin.test;"), std::vector<std::string>{"2"});
    PQfinish(c);
}

// Server > "Local PC" and "Central Server" chosen by their keys between two
// tokens of a central run are refused, as Log In and Log Out are: the mode
// stays, the run reaches the server and its report goes to the account's
// file. After the run "Local PC" is taken, asked first.
TEST_F(CentralRun, TheServerModeStaysForTheWholeRun) {
    ASSERT_NO_FATAL_FAILURE(pvtest::logInToServer(d, "lena", "lena's pw"));
    QAction* localPc = f.frame->action(pvcmd::LocalPC);
    QAction* central = f.frame->action(pvcmd::CentralServer);
    int chosen = 0;
    for (QAction* a : {localPc, central}) QObject::connect(a, &QAction::triggered, [&chosen] { ++chosen; });
    std::string error;
    PGconn* c = cluster.connectAs("lena", "lena's pw", error);
    ASSERT_TRUE(c) << error;
    const std::string accountReport = f.folder.file("result/" + d.SessionResultFileName());

    ASSERT_TRUE(f.frame->commands().dispatch(CPravolinView::BeginTestId));
    f.click(f.answerOf(0));
    ASSERT_EQ(d.Running, 1);
    chooseByKeys(localPc, Qt::Key_S, Qt::Key_L);
    chooseByKeys(central, Qt::Key_S, Qt::Key_C);
    EXPECT_EQ(chosen, 0) << "a server mode was taken during the run";
    f.frame->updateCommandStates();
    for (int id : {pvcmd::LocalPC, pvcmd::CentralServer}) {
        EXPECT_FALSE(f.frame->action(id)->isEnabled()) << id;
        EXPECT_FALSE(f.frame->commands().dispatch(id)) << id;
    }
    d.OnLocalPC();
    EXPECT_TRUE(f.sink->entries().empty()) << f.sink->texts().front();
    EXPECT_EQ(d.ServerMode, 1);
    EXPECT_EQ(d.LoggedIn, 1);
    for (int p = 1; p < d.TrialCount && d.Running; ++p) f.click(f.answerOf(p));
    ASSERT_EQ(d.Running, 0);
    EXPECT_TRUE(f.sink->entries().empty()) << f.sink->texts().front();
    EXPECT_EQ(column(c, "SELECT count(*) FROM pravolin.test;"), std::vector<std::string>{"1"});
    EXPECT_EQ(pv::path::fileName(accountReport).rfind("LENA_", 0), 0u) << accountReport;
    EXPECT_NE(pvtest::readFile(accountReport).find("Lind"), std::string::npos) << accountReport;
    PQfinish(c);

    // Between runs the mode is switched, asked first.
    f.sink->queueAnswer(pv::IdOk);
    chooseByKeys(localPc, Qt::Key_S, Qt::Key_L);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(f.sink->texts(), std::vector<std::string>{"Do you really want to switch to Local Server Version?"});
    EXPECT_EQ(d.ServerMode, 0);
    EXPECT_EQ(d.LoggedIn, 0);
}

// Bob used the clinic's first server on this computer: his central session 1
// and a record of it are kept in velk.mdb (written before the computers told
// servers apart). The clinic sets its server up anew, where Lena's first
// session also gets id 1. Lena logs in to it here: Synchronize brings her
// record, her run is filed under her session, and read on this computer
// (the server stopped) her session holds her two records and none of Bob's,
// whose session and record stay his.
TEST_F(CentralRun, ASessionOfAServerSetUpAnewIsKeptApartFromAnotherServersOfTheSameId) {
    const std::string task = std::to_string(d.TestCode);
    std::string error;
    PGconn* c = cluster.connectAs("lena", "lena's pw", error);
    ASSERT_TRUE(c) << error;
    ASSERT_EQ(column(c, "INSERT INTO pravolin.session(name) VALUES ('Monday') RETURNING sessionid;"),
              std::vector<std::string>{"1"});
    ASSERT_EQ(pvtest::query(c, "INSERT INTO pravolin.test(uid, sessionid, taskid, correct, date) VALUES"
                               " ('lenas-first', 1, $1, 75, 46000.5) RETURNING 1;",
                            {task}),
              std::vector<std::string>{"1"});
    PQfinish(c);

    const std::string velk = f.folder.file("velk.mdb");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(velk.c_str(), &db), SQLITE_OK);
        const std::string sql =
            std::string(CResultsStore::CreateTablesSql) + CResultsStore::CreateViewsSql +
            "PRAGMA user_version=2;"
            "CREATE TABLE Session (SESSIONID INTEGER PRIMARY KEY, ACCOUNTID TEXT NOT NULL, NAME TEXT NOT NULL,"
            " CENTRAL INTEGER NOT NULL DEFAULT 0, UNIQUE(ACCOUNTID, NAME, CENTRAL));"
            "INSERT INTO Session VALUES (1, 'bob', 'Tuesday', 1);"
            "INSERT INTO Test(ACCOUNTID, SESSIONID, TASKID, PCTCORRECT, DATE) VALUES ('bob', 1, " + task + ", 10, 45000);";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    CAccountDesk::SetPicker([&](CAccountDesk& desk) {
        std::vector<SessionInfo> sessions;
        return desk.SignIn("lena", "lena's pw", error) && desk.Sessions(sessions, error) && desk.ChooseSession(1) ? 1
                                                                                                                 : 0;
    });
    d.OnLogIn();
    CAccountDesk::SetPicker({});
    ASSERT_EQ(d.LoggedIn, 1) << error;
    ASSERT_EQ(d.CurrentSessionId, 1);

    f.sink->clear();
    ASSERT_NO_FATAL_FAILURE(synchronize());
    EXPECT_EQ(f.sink->texts().size(), 1u) << ::testing::PrintToString(f.sink->texts());
    EXPECT_TRUE(f.sink->contains("successfully synchronized")) << ::testing::PrintToString(f.sink->texts());
    f.sink->clear();

    ASSERT_TRUE(f.frame->commands().dispatch(CPravolinView::BeginTestId));
    answerEveryTrial(f);
    ASSERT_EQ(d.Running, 0);
    EXPECT_TRUE(f.sink->entries().empty()) << f.sink->texts().front();

    // Every record is filed under a session of its own listener.
    EXPECT_EQ(localColumn(velk, "SELECT t.ACCOUNTID || ' ' || s.ACCOUNTID || ' ' || s.NAME || ' ' || t.PCTCORRECT"
                                " FROM Test t LEFT JOIN Session s ON s.SESSIONID = t.SESSIONID ORDER BY t.TESTID;"),
              (std::vector<std::string>{"bob bob Tuesday 10.0", "lena lena Monday 75.0", "lena lena Monday 100.0"}));
    ASSERT_TRUE(cluster.stop());
    std::vector<ResultRecord> records;
    EXPECT_EQ(CResultsDatabase().FetchTestRecords(1, d.TestCode, records), 1);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Correct, 75.0f);
    EXPECT_EQ(records[1].Correct, 100.0f);
}
