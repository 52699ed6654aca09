// Synchronize for a listener with 100,000 sessions of the listener's own on a
// real PostgreSQL cluster of the tests' own (tests/support/PgCluster: initdb
// and pg_ctl on 127.0.0.1, the project's schema), as the Server menu's
// command runs it: the first Synchronize on a computer that holds none of
// the sessions yet, then one with nothing to do, each timed as a whole on
// this thread (the window's, in the program). Not a Google Benchmark: one
// timing run, as it takes a cluster and a program folder of its own.
//
//   build/bench/synchronize_sessions [sessions]   (default 100000)
//
// It prints each Synchronize's time beside the ServerTimeout it ran with.
#include <QCoreApplication>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "results/AccountDesk.h"
#include "results/DataMirror.h"
#include "results/LocalAccounts.h"
#include "support/ClinicComputer.h"
#include "support/PgCluster.h"
#include "support/UserApart.h"

namespace {

double secondsOf(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
    if (!cluster.addListener("bench", "B", "Bench", "pw")) return 1;
    auto start = std::chrono::steady_clock::now();
    const std::string made = cluster.superExec("INSERT INTO pravolin.session(accountid, name) SELECT 'bench', "
                                               "'Session ' || n FROM generate_series(1, " +
                                               std::to_string(sessions) + ") n;");
    if (!made.empty()) {
        std::fprintf(stderr, "the sessions were not made: %s\n", made.c_str());
        return 1;
    }
    std::printf("%d sessions made on the server in one INSERT: %.2f s\n", sessions, secondsOf(start));

    const int timeout = 5;  // the default ServerTimeout
    pvtest::ClinicComputer pc(cluster.port());
    pvtest::pointMachineStoreAt(cluster.port(), timeout);
    std::string error;
    const bool in = pc.logInBy(
        [&](CAccountDesk& desk) {
            std::vector<SessionInfo> list;
            return desk.SignIn("bench", "pw", error) && desk.Sessions(list, error) && !list.empty() &&
                           desk.ChooseSession(list.front().id)
                       ? 1
                       : 0;
        },
        "bench");
    if (!in) {
        std::fprintf(stderr, "the log-in failed: %s\n", error.c_str());
        return 1;
    }
    int status = 0;
    for (const char* which : {"first Synchronize (every session copied to this computer)",
                              "second Synchronize (nothing to do)"}) {
        MirrorCounts counts;
        start = std::chrono::steady_clock::now();
        const bool ok = CDataMirror::Mirror("bench", counts, error);
        const double seconds = secondsOf(start);
        std::printf("%s: %.2f s (ServerTimeout %d s)%s\n", which, seconds, timeout, ok ? "" : ", FAILED");
        if (!ok) {
            std::fprintf(stderr, "%s\n", error.c_str());
            status = 1;
        }
    }
    std::vector<SessionInfo> copies;
    CLocalAccounts(pc.folder->file("velk.mdb")).Sessions("bench", true, copies, error);
    std::printf("session copies on this computer: %zu\n", copies.size());
    return copies.size() == static_cast<std::size_t>(sessions) ? status : 1;
}
