// A central server that stops answering while the connection stays open
// (its processes stopped with SIGSTOP on a real PostgreSQL cluster of the
// test's own): Synchronize and the reads wait no longer than the server
// timeout with the events pumped, say so once, work on this computer's copy,
// and everything works again once the server answers.
#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

#include "document/PravolinDoc.h"
#include "platform/IniStore.h"
#include "platform/MessageSink.h"
#include "results/AccountDesk.h"
#include "results/CentralServer.h"
#include "results/DataMirror.h"
#include "support/LocalServerSettings.h"
#include "support/PgCluster.h"
#include "support/StoppedProcesses.h"
#include "support/TestFolder.h"

namespace {

// The suite's cluster, for the helpers below as for the tests.
pvtest::PgCluster*& cluster = pvtest::ClusterSuite::cluster;

constexpr int Timeout = 2;  // ServerTimeout of these tests, in seconds

class CentralServerSilent : public pvtest::ClusterSuite {};

// One computer logged in to the test cluster as `account`.
struct Computer {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    std::unique_ptr<CPravolinDoc> doc;

    // Logged in unless `logIn` is false (then only the program is there).
    explicit Computer(const std::string& account, bool logIn = true) {
        folder.write("Pravolin.ini", pvtest::localServerIni(cluster->port(), Timeout));
        pv::resetStores();
        doc = std::make_unique<CPravolinDoc>();
        doc->ChoiceCount = 2;
        doc->TestCode = 701;
        doc->TestName = "LONGVOWELS";
        doc->ChoiceLabels[0] = "a";
        doc->ChoiceLabels[1] = "e";
        if (!logIn) return;
        CAccountDesk::SetPicker([account](CAccountDesk& desk) {
            std::string e;
            int32_t id = 0;
            return desk.SignIn(account, "pw", e) && desk.CreateSession("Monday", id, e) && desk.ChooseSession(id) ? 1
                                                                                                                 : 0;
        });
        doc->OnLogIn();
        CAccountDesk::SetPicker({});
    }
    ~Computer() {
        CAccountDesk().LogOut();
        doc.reset();
        pv::resetStores();
    }
    int finishRun(double score) {
        doc->RunScore = score;
        doc->ConfusionMatrix[0][0] = 3;
        doc->ConfusionMatrix[1][1] = 3;
        return doc->SaveRunToResultsDatabase(120);
    }
};

int serverTests(const std::string& account) {
    std::string error;
    PGconn* c = cluster->connectAs(account, "pw", error);
    if (!c) return -1;
    PGresult* r = PQexec(c, "SELECT count(*) FROM pravolin.test;");
    const int n = PQresultStatus(r) == PGRES_TUPLES_OK ? std::atoi(PQgetvalue(r, 0, 0)) : -1;
    PQclear(r);
    PQfinish(c);
    return n;
}

// The server processes of `account`'s connections.
std::vector<int> backendsOf(const std::string& account) {
    const std::string port = std::to_string(cluster->port());
    const char* keys[] = {"host", "port", "dbname", "user", nullptr};
    const char* values[] = {cluster->socketDir().c_str(), port.c_str(), "pravolin", "postgres", nullptr};
    PGconn* c = PQconnectdbParams(keys, values, 0);
    const char* name = account.c_str();
    PGresult* r = PQexecParams(c, "SELECT pid FROM pg_stat_activity WHERE usename = $1;", 1, nullptr, &name, nullptr,
                               nullptr, 0);
    std::vector<int> pids;
    if (PQresultStatus(r) == PGRES_TUPLES_OK)
        for (int i = 0; i < PQntuples(r); ++i) pids.push_back(std::atoi(PQgetvalue(r, i, 0)));
    PQclear(r);
    PQfinish(c);
    return pids;
}

// Runs `action` with a timer of 20 ms firing meanwhile (`onTick` with the
// tick count); returns the seconds it took and the ticks.
std::pair<double, int> timed(const std::function<void()>& action, const std::function<void(int)>& onTick = {}) {
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (onTick) onTick(ticks);
    });
    timer.start(20);
    const auto began = std::chrono::steady_clock::now();
    action();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return {seconds, ticks};
}

// The same, also timing the wait for the server alone: from the first to the
// last tick seen while the connection waited, without the work on this
// computer around it, which a busy machine may slow by seconds.
struct ServerWait {
    double seconds;        // the whole action
    double serverSeconds;  // the wait for the server
    int ticks;
};
ServerWait timedServerWait(const std::function<void()>& action) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point first{}, last{};
    const auto [seconds, ticks] = timed(action, [&](int) {
        if (!CAccountDesk::Server() || !CAccountDesk::Server()->Waiting()) return;
        last = Clock::now();
        if (first == Clock::time_point{}) first = last;
    });
    return {seconds, std::chrono::duration<double>(last - first).count(), ticks};
}

// One wait of the timeout and a cancel request of at most half a second,
// with a second to spare for a loaded machine; a second wait of the timeout
// in the same action passes two timeouts.
constexpr double OneWait = Timeout + 0.5 + 1.0;
static_assert(OneWait < 2 * Timeout);
// Only a wait without the limit comes near this.
constexpr double FarPastTheTimeout = 30.0;

}  // namespace

// The listener's own server process stopped, or the whole server (its
// postmaster too, so that neither a new connection nor a cancel request is
// answered).
TEST_F(CentralServerSilent, SynchronizeAndReadsWaitTheTimeoutAtMostAndWorkAgainWhenTheServerAnswers) {
    struct Case {
        const char* account;
        bool wholeServer;
    };
    for (const Case& c : {Case{"silva", false}, Case{"sten", true}}) {
        SCOPED_TRACE(c.account);
        ASSERT_TRUE(cluster->addListener(c.account, "S", "Sil", "pw"));
        Computer pc(c.account);
        ASSERT_EQ(pc.doc->LoggedIn, 1) << ::testing::PrintToString(pc.sink->texts());
        ASSERT_EQ(pc.finishRun(60.0), 1);
        ASSERT_TRUE(pc.sink->entries().empty()) << pc.sink->texts().front();
        std::vector<int> pids{PQbackendPID(CAccountDesk::Server()->Connection())};
        if (c.wholeServer) pids.push_back(pvtest::postmasterPid(*cluster));
        pvtest::StoppedProcesses frozen(pids);
        ASSERT_EQ(frozen.count(), pids.size());

        const ServerWait sync = timedServerWait([&] { pc.doc->OnSynchronize(); });
        EXPECT_LT(sync.serverSeconds, OneWait) << "Synchronize waited the server timeout more than once";
        EXPECT_LT(sync.seconds, FarPastTheTimeout);
        EXPECT_GT(sync.ticks, 10) << "no events were pumped during the wait";
        ASSERT_EQ(pc.sink->entries().size(), 1u) << ::testing::PrintToString(pc.sink->texts());
        const std::string& text = pc.sink->entries()[0].text;
        EXPECT_EQ(text.rfind("The data could not be synchronized between the Central Server and the Local PC.", 0), 0u)
            << text;
        EXPECT_NE(text.find("did not answer within 2 seconds."), std::string::npos) << text;

        // Reading: this computer's copy when the server does not answer.
        pc.sink->clear();
        std::vector<ResultRecord> records;
        const ServerWait read = timedServerWait(
            [&] { EXPECT_EQ(pc.doc->ResultsDatabase.FetchTestRecords(pc.doc->CurrentSessionId, 701, records), 1); });
        EXPECT_LT(read.serverSeconds, OneWait) << "the read waited the server timeout more than once";
        EXPECT_LT(read.seconds, FarPastTheTimeout);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_FLOAT_EQ(records[0].Correct, 60.0f);
        EXPECT_TRUE(pc.sink->entries().empty());

        // The server answers again: the same connection is opened anew.
        frozen.thaw();
        pc.sink->clear();
        pc.doc->OnSynchronize();
        EXPECT_EQ(pc.sink->texts(), std::vector<std::string>{"The Central Server and the Local PC already hold the "
                                                             "same data: nothing was to be synchronized."});
        pc.sink->clear();
        ASSERT_EQ(pc.finishRun(70.0), 1);
        EXPECT_TRUE(pc.sink->entries().empty()) << pc.sink->texts().front();
        EXPECT_EQ(serverTests(c.account), 2);
    }
}

// Logging out from an event handler run while Synchronize waits closes the
// connection once the wait is over; nothing else is sent over it.
TEST_F(CentralServerSilent, ALogOutDuringAWaitClosesTheConnectionAfterTheWait) {
    ASSERT_TRUE(cluster->addListener("luna", "L", "Luna", "pw"));
    Computer pc("luna");
    ASSERT_EQ(pc.doc->LoggedIn, 1);
    CCentralServer* server = CAccountDesk::Server();
    pvtest::StoppedProcesses frozen({PQbackendPID(server->Connection())});
    ASSERT_EQ(frozen.count(), 1u);
    int loggedOut = -1;
    bool waitingThen = false;
    timed([&] { pc.doc->OnSynchronize(); },
          [&](int tick) {
              if (tick != 3) return;
              waitingThen = server->Waiting();
              loggedOut = CAccountDesk().LogOut();
          });
    EXPECT_TRUE(waitingThen);
    EXPECT_EQ(loggedOut, 1);
    EXPECT_FALSE(CAccountDesk::Server());
    ASSERT_EQ(pc.sink->entries().size(), 1u);
    EXPECT_NE(pc.sink->entries()[0].text.find("did not answer within 2 seconds."), std::string::npos);
    frozen.thaw();
    // Runs are kept here until the next log-in.
    pc.sink->clear();
    ASSERT_EQ(pc.finishRun(50.0), 1);
    EXPECT_EQ(serverTests("luna"), 0);
}

// New Session in the log-in window that got no answer in time does not give
// the server up for good: once it answers, the next exchange opens the
// connection anew and the sessions are listed and made.
TEST_F(CentralServerSilent, NewSessionWorksAgainOnceTheServerAnswers) {
    ASSERT_TRUE(cluster->addListener("nils", "N", "Nils", "pw"));
    Computer pc("nils", false);
    CAccountDesk desk;
    std::string error;
    ASSERT_TRUE(desk.SignIn("nils", "pw", error)) << error;
    pvtest::StoppedProcesses frozen(backendsOf("nils"));
    ASSERT_EQ(frozen.count(), 1u);
    int32_t id = 0;
    const double waited = timed([&] { EXPECT_FALSE(desk.CreateSession("Monday", id, error)); }).first;
    EXPECT_LT(waited, Timeout + 0.5 + 2.5);
    EXPECT_NE(error.find("did not answer within 2 seconds."), std::string::npos) << error;

    frozen.thaw();
    std::vector<SessionInfo> sessions;
    EXPECT_TRUE(desk.Sessions(sessions, error)) << error;
    ASSERT_TRUE(desk.CreateSession("Tuesday", id, error)) << error;
    EXPECT_GT(id, 0);
    EXPECT_TRUE(desk.ChooseSession(id));
    EXPECT_TRUE(pc.sink->entries().empty()) << pc.sink->texts().front();
}
