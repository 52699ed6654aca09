// The central server's work at scale, on a real PostgreSQL cluster of the
// tests' own (tests/support/PgCluster: initdb and pg_ctl on 127.0.0.1, the
// project's schema), as the program does it:
//   1. Synchronize for a listener with 100,000 sessions of the listener's
//      own: the first on a computer that holds none of the sessions yet,
//      then one with nothing to do.
//   2. The same server set up anew (a new identity, the same session ids):
//      the first Synchronize moves the 100,000 copies of the old server's
//      sessions aside.
//   3. A restore that lost 1,000 sessions of one listener, each with a
//      record this computer holds: the Synchronize that refiles them (makes
//      each session anew on the server, sends its record there and files it
//      here under the new session).
//   4. A record's INSERT and a listener's read of its records, and the
//      session list and the record list as the program reads them for a
//      listener (CCentralServer), beside 100 sessions of other listeners and
//      beside 300,000, most of them with a test and a training record (the
//      row policies).
// Each Synchronize is timed as a whole on this thread (the window's, in the
// program), with the longest time that thread went without serving its
// events (a timer of 10 ms): the time the window would stand still. Not a
// Google Benchmark: one timing run, as it takes a cluster and a program
// folder of its own.
//
//   build/bench/synchronize_sessions [sessions]   (default 100000)
//
// Every figure is printed beside the ServerTimeout it ran with.
#include <QCoreApplication>
#include <QTimer>

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "results/AccountDesk.h"
#include "results/CentralServer.h"
#include "results/DataMirror.h"
#include "results/LocalAccounts.h"
#include "support/ClinicComputer.h"
#include "support/LocalServerSettings.h"
#include "support/PgCluster.h"
#include "support/UserApart.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsOf(const Clock::time_point& start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

const int Timeout = 5;  // the default ServerTimeout

// The longest time between two ticks of a 10 ms timer of this thread while it lives.
class StandStill {
public:
    StandStill() : last_(Clock::now()) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start(10);
    }
    double longest() {
        tick();
        return longest_;
    }

private:
    void tick() {
        const Clock::time_point now = Clock::now();
        longest_ = std::max(longest_, std::chrono::duration<double>(now - last_).count());
        last_ = now;
    }
    QTimer timer_;
    Clock::time_point last_;
    double longest_ = 0;
};

// Synchronize for `account`, timed: whether it went well.
bool synchronize(const std::string& account, const char* which, MirrorCounts& counts) {
    std::string error;
    const Clock::time_point start = Clock::now();
    StandStill still;
    QCoreApplication::processEvents();
    const bool ok = CDataMirror::Mirror(account, counts, error);
    const double seconds = secondsOf(start);
    std::printf("%s: %.2f s, the window's thread stood still %.2f s at most (ServerTimeout %d s)%s\n", which,
                seconds, still.longest(), Timeout, ok ? "" : ", FAILED");
    if (!ok) std::fprintf(stderr, "%s\n", error.c_str());
    return ok;
}

bool logIn(pvtest::ClinicComputer& pc, const std::string& account) {
    std::string error;
    const bool in = pc.logInBy(
        [&](CAccountDesk& desk) {
            std::vector<SessionInfo> list;
            return desk.SignIn(account, "pw", error) && desk.Sessions(list, error) && !list.empty() &&
                           desk.ChooseSession(list.front().id)
                       ? 1
                       : 0;
        },
        account);
    if (!in) std::fprintf(stderr, "the log-in of %s failed: %s\n", account.c_str(), error.c_str());
    return in;
}

bool superExec(pvtest::PgCluster& cluster, const std::string& sql) {
    const std::string failed = cluster.superExec(sql);
    if (!failed.empty()) std::fprintf(stderr, "%s\n  failed: %s\n", sql.c_str(), failed.c_str());
    return failed.empty();
}

// `sessions` sessions of `account` made by the superuser, named "<prefix> n".
bool makeSessions(pvtest::PgCluster& cluster, const std::string& account, int sessions, const std::string& prefix) {
    return superExec(cluster, "INSERT INTO pravolin.session(accountid, name) SELECT '" + account + "', '" + prefix +
                                  " ' || n FROM generate_series(1, " + std::to_string(sessions) + ") n;");
}

// A test and a training record in each session of `account` named "<prefix> n".
bool recordEach(pvtest::PgCluster& cluster, const std::string& account, const std::string& prefix) {
    for (const char* table : {"test", "training"})
        if (!superExec(cluster, std::string("INSERT INTO pravolin.") + table +
                                    "(uid, accountid, sessionid, taskid, correct, time) SELECT '" + account +
                                    "-' || sessionid, accountid, sessionid, 701, 50, 2 FROM pravolin.session"
                                    " WHERE accountid = '" + account + "' AND name LIKE '" + prefix + " %';"))
            return false;
    return true;
}

// The session list and the record list (tests and training runs) as the
// program reads them for the listener `account` over its own connection
// (CCentralServer::Sessions and ListRecords, at a Sign In and a
// Synchronize): the mean of `rounds` of each, in milliseconds.
bool programReads(int port, const std::string& account, const char* beside) {
    std::string error;
    const std::unique_ptr<CCentralServer> server =
        CCentralServer::Connect(pvtest::localServerSettings(port, Timeout), account, "pw", error);
    if (!server) {
        std::fprintf(stderr, "%s cannot sign in: %s\n", account.c_str(), error.c_str());
        return false;
    }
    const int rounds = 50;
    double sessionsMs = 0, recordsMs = 0;
    std::size_t sessions = 0, records = 0;
    for (int i = 0; i < rounds; ++i) {
        std::vector<SessionInfo> list;
        Clock::time_point start = Clock::now();
        const bool listed = server->Sessions(list, error);
        sessionsMs += secondsOf(start) * 1000;
        std::vector<StoredRecord> stored;
        start = Clock::now();
        const bool read = listed && server->ListRecords(stored, error);
        recordsMs += secondsOf(start) * 1000;
        if (!read) {
            std::fprintf(stderr, "the program's reads failed: %s\n", error.c_str());
            return false;
        }
        sessions = list.size();
        records = stored.size();
    }
    std::printf("beside %s: the session list (%zu sessions) %.2f ms, the record list (%zu records) %.2f ms, as the "
                "program reads them (mean of %d; ServerTimeout %d s)\n",
                beside, sessions, sessionsMs / rounds, records, recordsMs / rounds, rounds, Timeout);
    return true;
}

// A record's INSERT and a read of the records of its session, as the
// listener `account` does them over its own connection: the mean of `rounds`
// of each, in milliseconds.
bool listenerWork(pvtest::PgCluster& cluster, const std::string& account, const char* beside) {
    std::string error;
    PGconn* c = cluster.connectAs(account, "pw", error);
    if (!c) {
        std::fprintf(stderr, "%s cannot connect: %s\n", account.c_str(), error.c_str());
        return false;
    }
    const std::vector<std::string> session =
        pvtest::query(c, "SELECT sessionid FROM pravolin.session ORDER BY sessionid LIMIT 1;");
    if (session.size() != 1 || pvtest::refused(session)) {
        std::fprintf(stderr, "%s has no session\n", account.c_str());
        PQfinish(c);
        return false;
    }
    const std::vector<std::string> before =
        pvtest::query(c, "SELECT count(*) FROM pravolin.test WHERE sessionid = $1;", {session[0]});
    const std::size_t held = before.size() == 1 && !pvtest::refused(before) ? std::stoul(before[0]) : 0;
    const int rounds = 200;
    static int made = 0;
    double insertMs = 0, readMs = 0;
    bool ok = true;
    for (int i = 0; i < rounds && ok; ++i) {
        const std::string uid = account + "-" + std::to_string(++made);
        Clock::time_point start = Clock::now();
        const std::vector<std::string> in = pvtest::query(
            c, "INSERT INTO pravolin.test(uid, sessionid, taskid, matrix, correct, time) VALUES ($1, $2, 701, "
               "'1 0 0 1', 50, 2);",
            {uid, session[0]});
        insertMs += secondsOf(start) * 1000;
        start = Clock::now();
        const std::vector<std::string> read = pvtest::query(
            c, "SELECT correct FROM pravolin.test WHERE sessionid = $1 AND taskid = 701 ORDER BY id;", {session[0]});
        readMs += secondsOf(start) * 1000;
        ok = !pvtest::refused(in) && !pvtest::refused(read) && read.size() == held + static_cast<std::size_t>(i + 1);
        if (!ok) std::fprintf(stderr, "the listener's work failed: %s\n", (in.empty() ? read : in)[0].c_str());
    }
    PQfinish(c);
    if (ok)
        std::printf("beside %s: a record's INSERT %.2f ms, a read of its session's records %.2f ms (mean of %d; "
                    "ServerTimeout %d s)\n",
                    beside, insertMs / rounds, readMs / rounds, rounds, Timeout);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const int sessions = argc > 1 ? std::atoi(argv[1]) : 100000;
    if (sessions < 1 || sessions > CCentralServer::MaxSessions) {
        std::fprintf(stderr, "usage: %s [sessions, 1 to %d]\n", argv[0], CCentralServer::MaxSessions);
        return 2;
    }
    setenv("PV_MASTER_MIXER", "none", 1);
    pvtest::UserApart userApart;
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");

    pvtest::PgCluster cluster;
    if (!cluster.available() || !cluster.running()) {
        std::fprintf(stderr, "no test cluster: %s\n", cluster.why().c_str());
        return 1;
    }
    int status = 0;

    // 4, beside few sessions of others: before anything else is on the server.
    // The viewer's own rows stay as they are: a session with 10 records of each kind.
    if (!cluster.addListener("reader", "R", "Reader", "pw") || !cluster.addListener("others", "O", "Others", "pw") ||
        !cluster.addListener("viewer", "V", "Viewer", "pw") || !makeSessions(cluster, "viewer", 1, "Own") ||
        !superExec(cluster, "INSERT INTO pravolin.test(uid, accountid, sessionid, taskid, correct, time) SELECT"
                            " 'viewer-' || n, 'viewer', s.sessionid, 701, 50, 2 FROM pravolin.session s,"
                            " generate_series(1, 10) n WHERE s.accountid = 'viewer';"
                            " INSERT INTO pravolin.training(uid, accountid, sessionid, taskid, correct, time) SELECT"
                            " 'viewer-' || n, 'viewer', s.sessionid, 701, 50, 2 FROM pravolin.session s,"
                            " generate_series(1, 10) n WHERE s.accountid = 'viewer';") ||
        !makeSessions(cluster, "reader", 1, "Own") || !makeSessions(cluster, "others", 100, "Other") ||
        !recordEach(cluster, "others", "Other") || !superExec(cluster, "ANALYZE;") ||
        !listenerWork(cluster, "reader", "100 sessions of another listener") ||
        !programReads(cluster.port(), "viewer", "100 sessions of another listener, each with 2 records"))
        status = 1;

    // 1.
    if (!cluster.addListener("bench", "B", "Bench", "pw")) return 1;
    Clock::time_point start = Clock::now();
    if (!makeSessions(cluster, "bench", sessions, "Session")) return 1;
    std::printf("%d sessions made on the server in one INSERT: %.2f s\n", sessions, secondsOf(start));

    pvtest::ClinicComputer pc(cluster.port());
    pvtest::pointMachineStoreAt(cluster.port(), Timeout);
    if (!logIn(pc, "bench")) return 1;
    for (const char* which : {"first Synchronize (every session copied to this computer)",
                              "second Synchronize (nothing to do)"}) {
        MirrorCounts counts;
        if (!synchronize("bench", which, counts)) status = 1;
    }
    std::vector<SessionInfo> copies;
    std::string error;
    CLocalAccounts(pc.folder->file("velk.mdb")).Sessions("bench", true, copies, error);
    std::printf("session copies on this computer: %zu\n", copies.size());
    if (copies.size() != static_cast<std::size_t>(sessions)) status = 1;

    // 2.
    if (!superExec(cluster, "UPDATE pravolin.server SET serverid = gen_random_uuid()::text;") || !logIn(pc, "bench"))
        return 1;
    {
        MirrorCounts counts;
        if (!synchronize("bench", "first Synchronize with the server set up anew (the old copies moved aside)",
                         counts))
            status = 1;
    }

    // 3.
    const int lost = 1000;
    if (!cluster.addListener("lost", "L", "Lost", "pw") || !makeSessions(cluster, "lost", lost, "Day") ||
        !superExec(cluster, "INSERT INTO pravolin.test(uid, accountid, sessionid, taskid, matrix, correct, time)"
                            " SELECT 'lost-' || sessionid, 'lost', sessionid, 701, '1 0 0 1', 60, 2"
                            " FROM pravolin.session WHERE accountid = 'lost';") ||
        !logIn(pc, "lost"))
        return 1;
    {
        MirrorCounts counts;
        if (!synchronize("lost", "Synchronize copying 1,000 sessions with a record each", counts) ||
            counts.received != lost)
            status = 1;
    }
    if (!superExec(cluster, "DELETE FROM pravolin.test WHERE accountid = 'lost';"
                            " DELETE FROM pravolin.session WHERE accountid = 'lost';") ||
        !makeSessions(cluster, "lost", 1, "After the restore") || !logIn(pc, "lost"))
        return 1;
    {
        MirrorCounts counts;
        if (!synchronize("lost", "Synchronize after a restore that lost those 1,000 sessions (refiled)", counts) ||
            counts.sent != lost || counts.rehomed.size() != static_cast<std::size_t>(lost)) {
            std::fprintf(stderr, "sent %d, sessions refiled %zu\n", counts.sent, counts.rehomed.size());
            status = 1;
        }
    }
    {
        MirrorCounts counts;
        if (!synchronize("lost", "the Synchronize after it (nothing to do)", counts) || counts.sent != 0 ||
            counts.received != 0 || !counts.rehomed.empty())
            status = 1;
    }

    // 4, beside many sessions of others: 300,000 in all, "bench"'s and "lost"'s among them.
    const int others = 300000;
    // (The reader and the viewer are among each other's others.)
    const int more = others - 100 - sessions - 1 - 1;
    if (!makeSessions(cluster, "others", more, "More") || !recordEach(cluster, "others", "More") ||
        !superExec(cluster, "ANALYZE;"))
        return 1;
    if (!listenerWork(cluster, "reader", "300,000 sessions of other listeners")) status = 1;
    const std::string beside = "300,000 sessions of other listeners, " + std::to_string(more + 100) +
                               " of them with 2 records";
    if (!programReads(cluster.port(), "viewer", beside.c_str())) status = 1;
    return status;
}
