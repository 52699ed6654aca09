// The link to the central server against servers that misbehave (a stand-in
// of the test's own that floods the client with notices or rows) and against
// a real PostgreSQL cluster: the deadline holds whatever the socket does, one
// answer takes bounded memory, notices go to the program's log, text with a
// NUL reaches the server whole, and every server timeout gives a connection.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QLoggingCategory>
#include <QTimer>
#include <chrono>
#include <climits>
#include <fstream>
#include <functional>
#include <memory>

#include "platform/IniStore.h"
#include "results/CentralServer.h"
#include "support/FakePgServer.h"
#include "support/LocalServerSettings.h"
#include "support/PgCluster.h"
#include "support/TestFolder.h"

namespace {

using Mode = pvtest::FakePgServer::Mode;

constexpr int Timeout = 3;  // ServerTimeout of these tests, in seconds

ServerSettings settingsFor(int port, int timeout = Timeout) { return pvtest::localServerSettings(port, timeout); }

// The process's resident memory, in bytes.
long long residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// The program's log lines of the central server, for as long as it lives.
class ServerLog {
public:
    ServerLog() {
        lines_ = &lines;
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
            if (lines_ && context.category && QLatin1String(context.category) == QLatin1String("pravolin.server"))
                lines_->push_back(text.toStdString());
        });
    }
    ~ServerLog() {
        qInstallMessageHandler(previous_);
        lines_ = nullptr;
    }
    ServerLog(const ServerLog&) = delete;
    ServerLog& operator=(const ServerLog&) = delete;
    std::vector<std::string> lines;

private:
    inline static std::vector<std::string>* lines_ = nullptr;
    QtMessageHandler previous_ = nullptr;
};

// What a wait cost: its seconds and the most the resident memory grew while
// it lasted (sampled by a timer of 20 ms, which also shows that the events
// were pumped).
struct Cost {
    double seconds = 0;
    long long memoryGrowth = 0;
    int ticks = 0;
};

Cost measured(const std::function<void()>& action) {
    Cost cost;
    const long long before = residentBytes();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++cost.ticks;
        cost.memoryGrowth = std::max(cost.memoryGrowth, residentBytes() - before);
    });
    timer.start(20);
    const auto began = std::chrono::steady_clock::now();
    action();
    cost.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    cost.memoryGrowth = std::max(cost.memoryGrowth, residentBytes() - before);
    return cost;
}

// The messages of a server that was given up.
bool givenUp(const std::string& error) {
    return error.find("did not answer within 3 seconds.") != std::string::npos ||
           error.find("sent more than 128 MB in one answer") != std::string::npos;
}

// The suite's cluster, for the helpers below as for the tests.
pvtest::PgCluster*& cluster = pvtest::ClusterSuite::cluster;

class CentralServerLink : public pvtest::ClusterSuite {};

}  // namespace

// A server that keeps sending, during the log-in or in answer to a request:
// the wait ends at the timeout (a generous margin for a busy machine: the
// fault waited as long as the server sent, 20 seconds here), the memory stays
// bounded, and the notices go to the log, a few of them.
TEST(CentralServerFlood, AServerThatKeepsSendingIsWaitedOnForTheTimeoutAtMost) {
    struct Case {
        const char* what;
        Mode mode;
        bool paced;  // a message every 2 ms: the deadline ends the wait, else the amount may
    };
    for (const Case& c : {Case{"notices at the log-in", Mode::NoticesAtLogIn, true},
                          Case{"a stream of notices at the log-in", Mode::NoticesAtLogIn, false},
                          Case{"notices to a request", Mode::NoticesToRequest, true},
                          Case{"a stream of notices to a request", Mode::NoticesToRequest, false},
                          Case{"rows to a request", Mode::RowsToRequest, true},
                          Case{"a stream of rows to a request", Mode::RowsToRequest, false}}) {
        SCOPED_TRACE(c.what);
        // The fault followed the flood to its end: it is kept to 20 seconds
        // and 600 MB here.
        pvtest::FakePgServer fake(c.mode, c.paced, 20.0, std::size_t(600) << 20);
        ASSERT_GT(fake.port(), 0);
        ServerLog log;
        std::string error;
        std::unique_ptr<CCentralServer> server;
        std::string last, first;
        bool read = false;
        const Cost cost = measured([&] {
            server = CCentralServer::Connect(settingsFor(fake.port()), "flo", "pw", error);
            if (server) read = server->ReadAccount(last, first, error);
        });
        EXPECT_EQ(c.mode == Mode::NoticesAtLogIn, server == nullptr) << error;
        EXPECT_FALSE(read);
        EXPECT_TRUE(givenUp(error)) << error;
        if (c.paced) {
            EXPECT_NE(error.find("did not answer within 3 seconds."), std::string::npos) << error;
            EXPECT_GT(cost.ticks, 25) << "no events were pumped during the wait";
        }
        // The timeout, a cancel request of at most half a second, the moment
        // past the deadline and a margin.
        EXPECT_LT(cost.seconds, Timeout + 0.5 + 5.5) << error;
        EXPECT_LT(cost.memoryGrowth, 400LL << 20);
        if (c.mode != Mode::RowsToRequest) {
            // The first notices, and a count of the rest.
            EXPECT_LE(log.lines.size(), 11u);
            EXPECT_GE(log.lines.size(), 2u);
            if (log.lines.size() >= 2) {
                EXPECT_NE(log.lines.front().find("the fake server keeps talking"), std::string::npos) << log.lines.front();
                EXPECT_NE(log.lines.back().find("more notices"), std::string::npos) << log.lines.back();
            }
        }
        server.reset();
    }
}

// Notes with a NUL (and another control character) reach the server whole
// and come back whole.
TEST_F(CentralServerLink, NotesWithANulReachTheServerWholeAndComeBackWhole) {
    ASSERT_TRUE(cluster->addListener("nula", "N", "Nula", "pw"));
    std::string error;
    auto server = CCentralServer::Connect(settingsFor(cluster->port()), "nula", "pw", error);
    ASSERT_TRUE(server) << error;
    int32_t session = 0;
    ASSERT_TRUE(server->CreateSession("Monday", session, error)) << error;
    StoredRecord s;
    s.uid = "nul-notes";
    s.record.SessionId = session;
    s.record.TaskId = 701;
    s.record.Matrix = "1 0 0 1";
    s.record.Correct = 50.0f;
    static const char notes[] = "before\0after\x01 the end";
    s.record.Notes = std::string(notes, sizeof notes - 1);
    ASSERT_TRUE(server->StoreRecord(s, error)) << error;
    std::vector<StoredRecord> records;
    ASSERT_TRUE(server->ListRecords(records, error)) << error;
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].record.Notes, s.record.Notes);
    // On the server, the NUL stands in its private-use form.
    EXPECT_EQ(pvtest::column(server->Connection(), "SELECT notes FROM pravolin.test;"),
              std::vector<std::string>{"before\xEE\x80\x80" "after\x01 the end"});
}

// The longest server timeout that Pravolin.ini takes gives a working
// connection; so do timeouts given directly past what the system's
// keepalives and the server's statement timeout take, up to the largest
// number the settings hold.
TEST_F(CentralServerLink, EveryServerTimeoutGivesAWorkingConnection) {
    ASSERT_TRUE(cluster->addListener("tim", "T", "Tim", "pw"));
    for (const int value : {0, 40000, 1073742, 2147483647}) {
        SCOPED_TRACE(value);
        pvtest::TestFolder folder;
        folder.write("Pravolin.ini", pvtest::localServerIni(cluster->port(), 1, "ServerTimeout=600\n"));
        pv::resetStores();
        ServerSettings settings = ServerSettings::FromMachineStore("Software\\Corvenal Technology\\OVELK");
        EXPECT_EQ(settings.timeoutSeconds, ServerSettings::MaxTimeoutSeconds);
        EXPECT_EQ(settings.problem, "");
        if (value != 0) settings.timeoutSeconds = value;
        std::string error;
        auto server = CCentralServer::Connect(settings, "tim", "pw", error);
        ASSERT_TRUE(server) << error;
        std::string last, first;
        EXPECT_TRUE(server->ReadAccount(last, first, error)) << error;
        EXPECT_EQ(first, "Tim");
        pv::resetStores();
    }
}
