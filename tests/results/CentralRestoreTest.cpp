// A central server restored from a backup, and a server set up anew, against
// real PostgreSQL clusters of the test's own: the records that a computer
// holds of sessions the server no longer has are brought back to the server
// under their listener's session of the same name, or named at every
// Synchronize, and never filed under another listener or another session.
#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTimer>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/MessageSink.h"
#include "results/AccountDesk.h"
#include "results/DataMirror.h"
#include "support/CentralComputer.h"
#include "support/CentralLogIn.h"
#include "support/LocalServerSettings.h"
#include "support/PgCluster.h"

namespace {

pvtest::PgCluster*& cluster = pvtest::ClusterSuite::cluster;

class CentralRestore : public pvtest::ClusterSuite {};

using Computer = pvtest::CentralComputer;

// The rows of `sql` (first column) on `server` as the listener `account` (password "pw").
std::vector<std::string> asListener(pvtest::PgCluster& server, const std::string& account, const std::string& sql) {
    std::string error;
    PGconn* c = server.connectAs(account, "pw", error);
    if (!c) return {"ERROR: " + error};
    std::vector<std::string> rows = pvtest::query(c, sql);
    PQfinish(c);
    return rows;
}

// What Synchronize from the Server menu tells the user.
std::vector<std::string> synchronize(Computer& pc) {
    pc.sink->clear();
    pc.doc->OnSynchronize();
    return pc.sink->texts();
}

const char* const Same =
    "The Central Server and the Local PC already hold the same data: nothing was to be synchronized.";

// Bea's session "Monday" and its two records (one sent at the end of its
// run, one kept on this computer only) are younger than the backup that the
// clinic restores; the restored server gives Monday's number to the next new
// session, another listener's or Bea's own. Bea's next Synchronize sends both
// records under a session "Monday" of hers that the server makes anew, once
// (or under the one another computer of hers made anew already, which holds
// the record it brought back), and files them here under it; the listener
// who got the number receives none of them. When the server can make her no
// session, the records are named at every Synchronize and the success
// message never comes.
TEST_F(CentralRestore, RecordsOfASessionTheBackupLostGoBackUnderTheListenersSessionOfThatName) {
    struct Case {
        const char* what;
        const char* bea;
        const char* taker;  // whose new session takes Monday's number
        const char* takersSession;
        bool noNewSession;  // Bea's account has taken as many session numbers as it may
        bool broughtBack;   // another computer of Bea's made Monday anew with the run it held
    };
    for (const Case& c : {Case{"another listener", "bea1", "cy1", "Tuesday", false, false},
                          Case{"the same listener", "bea2", "bea2", "Friday", false, false},
                          Case{"no session can be made", "bea3", "cy3", "Tuesday", true, false},
                          Case{"brought back by another computer", "bea4", "cy4", "Tuesday", false, true}}) {
        SCOPED_TRACE(c.what);
        const std::string bea = c.bea, taker = c.taker;
        ASSERT_TRUE(cluster->addListener(bea, "B", "Bea", "pw"));
        if (taker != bea) {
            ASSERT_TRUE(cluster->addListener(taker, "C", "Cy", "pw"));
        }
        Computer pc(cluster->port());
        ASSERT_TRUE(pc.logIn(bea, "pw", "Early")) << pc.error;
        ASSERT_EQ(pc.finishRun(50.0, 2), 1);
        ASSERT_TRUE(cluster->backUp("clinic.dump"));

        ASSERT_TRUE(pc.logIn(bea, "pw", "Monday")) << pc.error;
        const int32_t monday = pc.doc->CurrentSessionId;
        ASSERT_EQ(pc.finishRun(70.0, 3), 1);
        pc.keepLocally(bea, monday, 75.0f);  // a run the server did not get
        ASSERT_TRUE(cluster->restore("clinic.dump"));
        if (c.noNewSession) {
            ASSERT_EQ(cluster->superExec("SELECT setval(('pravolin.session_ids_of_' || oid)::regclass, 100000)"
                                         " FROM pg_roles WHERE rolname = $1;",
                                         {bea}),
                      "");
        }
        ASSERT_TRUE(pc.logIn(taker, "pw", c.takersSession)) << pc.error;
        ASSERT_EQ(pc.doc->CurrentSessionId, monday) << "the restored server gave the number to another session";
        if (taker == bea) {
            ASSERT_EQ(pc.finishRun(90.0, 4), 1);
        }

        if (c.broughtBack) {
            const std::vector<std::string> uid = pc.localColumn(
                "SELECT k.UID FROM RecordKey k JOIN Test t ON k.KIND = 0 AND k.RECORDID = t.TESTID WHERE t.PCTCORRECT = 70;");
            ASSERT_EQ(uid.size(), 1u);
            const std::vector<std::string> made =
                asListener(*cluster, bea, "INSERT INTO pravolin.session(name) VALUES ('Monday') RETURNING sessionid;");
            ASSERT_EQ(made.size(), 1u);
            ASSERT_FALSE(pvtest::refused(made)) << made[0];
            const std::vector<std::string> sent =
                asListener(*cluster, bea, "INSERT INTO pravolin.test(uid, sessionid, taskid, matrix, correct, time)"
                                          " VALUES ('" + uid[0] + "', " + made[0] + ", 701, '3 1 0 3', 70, 120);");
            ASSERT_TRUE(sent.empty()) << sent[0];
        }
        ASSERT_TRUE(pc.logIn(bea, "pw", "Early")) << pc.error;
        const std::string beasRows = "SELECT s.name || ' ' || t.correct FROM pravolin.test t JOIN pravolin.session s"
                                     " USING (sessionid) ORDER BY t.id;";
        if (c.noNewSession) {
            for (int round = 0; round < 2; ++round) {
                const std::vector<std::string> told = synchronize(pc);
                ASSERT_EQ(told.size(), 1u);
                EXPECT_EQ(told[0].rfind("Not all the data could be synchronized", 0), 0u) << told[0];
                EXPECT_NE(told[0].find("2 of the 2 records of this account that the central server lacked could not be"
                                       " sent"),
                          std::string::npos)
                    << told[0];
                EXPECT_NE(told[0].find("the test of task 701 in the session \"Monday\", score 70.0 %: the central "
                                       "server no longer holds its session, and could not make the session "
                                       "\"Monday\" anew"),
                          std::string::npos)
                    << told[0];
                EXPECT_NE(told[0].find("score 75.0 %"), std::string::npos) << told[0];
            }
            EXPECT_EQ(asListener(*cluster, bea, beasRows), std::vector<std::string>{"Early 50"});
        } else {
            EXPECT_EQ(synchronize(pc),
                      std::vector<std::string>{
                          "The data have been successfully synchronized between the Central Server and the Local "
                          "PC!\n" +
                          std::string(c.broughtBack ? "1 record" : "2 records") +
                          " sent to the central server, no records copied from it to this computer.\n\n"
                          "The central server no longer held these sessions of this account (as after a restore from "
                          "a backup); their records on this computer went to its session of the same name:\n- " +
                          (c.broughtBack ? "\"Monday\" (1 record)" : "\"Monday\" (2 records, the session made anew)")});
            std::vector<std::string> expected{"Early 50", "Monday 70", "Monday 75"};
            if (taker == bea) expected.insert(expected.begin() + 1, "Friday 90");
            EXPECT_EQ(asListener(*cluster, bea, beasRows), expected);
            EXPECT_EQ(synchronize(pc), std::vector<std::string>{Same});
            // Here too both records are the server's Monday's.
            EXPECT_EQ(pc.localColumn("SELECT SESSIONID FROM Test WHERE ACCOUNTID = '" + bea +
                                     "' AND PCTCORRECT IN (70, 75) GROUP BY SESSIONID;"),
                      asListener(*cluster, bea, "SELECT sessionid FROM pravolin.session WHERE name = 'Monday';"));
        }
        // The session that took the number holds nothing of Bea's lost session, here or on the server.
        const std::string onTheNumber = "SELECT accountid || ' ' || correct FROM pravolin.test WHERE sessionid = " +
                                        std::to_string(monday) + " ORDER BY id;";
        std::vector<std::string> takersOwn;
        if (taker == bea) takersOwn = {bea + " 90"};
        pvtest::PgCluster& server = *cluster;
        EXPECT_EQ(asListener(server, taker, onTheNumber), takersOwn);
        EXPECT_EQ(pc.localColumn("SELECT ACCOUNTID || ' ' || PCTCORRECT FROM Test WHERE SESSIONID = " +
                                 std::to_string(monday) + " ORDER BY TESTID;"),
                  takersOwn.empty() ? std::vector<std::string>{} : std::vector<std::string>{bea + " 90.0"});
        // Nothing was lost on this computer, and nothing is there twice.
        EXPECT_EQ(pc.localColumn("SELECT count(*) || ' ' || count(DISTINCT PCTCORRECT) FROM Test;"),
                  std::vector<std::string>{taker == bea ? "4 4" : "3 3"});
    }
}

// Dee's session of a trial server waits on this computer, with the record
// that server has not got yet, when the clinic moves to its own server:
// Synchronize with the new server sends it nothing of the trial server's,
// and says how many records wait and for which server: only the one that the
// trial server was not seen to hold, not those sent there at the end of a
// run or copied from there. Back on the trial server, the record goes there,
// and nothing is said to wait for the clinic's server, which took its run.
TEST_F(CentralRestore, ACopyOfAnotherServersSessionWaitsForItAndSynchronizeSaysHowManyAndForWhichServer) {
    pvtest::PgCluster trial;
    ASSERT_TRUE(trial.running());
    ASSERT_TRUE(trial.addListener("dee", "D", "Dee", "pw"));
    ASSERT_TRUE(cluster->addListener("dee", "D", "Dee", "pw"));
    const std::vector<std::string> trialIdentity = asListener(trial, "dee", "SELECT serverid FROM pravolin.server;");
    ASSERT_EQ(trialIdentity.size(), 1u);

    Computer pc(trial.port());
    ASSERT_TRUE(pc.logIn("dee", "pw", "Monday")) << pc.error;
    ASSERT_EQ(pc.finishRun(60.0, 3), 1);
    // A run of Dee's that another computer brought to the trial server, copied here.
    const std::vector<std::string> other =
        asListener(trial, "dee", "INSERT INTO pravolin.test(uid, sessionid, taskid, matrix, correct, time) VALUES "
                                 "('elsewhere', " + std::to_string(pc.doc->CurrentSessionId) +
                                     ", 701, '3 1 0 3', 62, 120);");
    ASSERT_TRUE(other.empty()) << other[0];
    ASSERT_EQ(synchronize(pc),
              std::vector<std::string>{"The data have been successfully synchronized between the Central Server and "
                                       "the Local PC!\nno records sent to the central server, 1 record copied from "
                                       "it to this computer."});
    pc.keepLocally("dee", pc.doc->CurrentSessionId, 65.0f);

    pvtest::pointAtServer(*pc.folder, cluster->port(), 3);
    ASSERT_TRUE(pc.logIn("dee", "pw", "Monday")) << pc.error;
    ASSERT_EQ(pc.finishRun(80.0, 4), 1);
    const std::string waiting = "\n\nThis computer still holds 1 record of this account in sessions of another "
                                "central server, the one whose identity is " +
                                trialIdentity[0] +
                                ", which is not known to be on that server. It is not sent to this server: it "
                                "waits here for its own and goes to it at a Synchronize with it.";
    for (int round = 0; round < 2; ++round) EXPECT_EQ(synchronize(pc), std::vector<std::string>{Same + waiting});
    EXPECT_EQ(asListener(*cluster, "dee", "SELECT correct FROM pravolin.test ORDER BY id;"),
              std::vector<std::string>{"80"});

    pvtest::pointAtServer(*pc.folder, trial.port(), 3);
    ASSERT_TRUE(pc.logIn("dee", "pw", "Monday")) << pc.error;
    EXPECT_EQ(synchronize(pc),
              std::vector<std::string>{"The data have been successfully synchronized between the Central Server and "
                                       "the Local PC!\n1 record sent to the central server, no records copied from "
                                       "it to this computer."});
    EXPECT_EQ(asListener(trial, "dee", "SELECT correct FROM pravolin.test ORDER BY id;"),
              (std::vector<std::string>{"60", "62", "65"}));
    // A record made here since waits for the trial server again.
    pc.keepLocally("dee", pc.doc->CurrentSessionId, 66.0f);
    pvtest::pointAtServer(*pc.folder, cluster->port(), 3);
    ASSERT_TRUE(pc.logIn("dee", "pw", "Monday")) << pc.error;
    const std::vector<std::string> told = synchronize(pc);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("This computer still holds 1 record of this account in sessions of another central "
                           "server, the one whose identity is " + trialIdentity[0] + ", which is not known"),
              std::string::npos)
        << told[0];
}

// Synchronize does its work on this computer's database off the window's
// thread: while that database is held by another of its users (here the
// test's own connection, as long work of Synchronize's own would hold it),
// the window's thread goes on serving its events, and the work goes on once
// the database is free again.
TEST_F(CentralRestore, TheWindowAnswersWhileSynchronizeWaitsForThisComputersDatabase) {
    ASSERT_TRUE(cluster->addListener("eve", "E", "Eve", "pw"));
    Computer pc(cluster->port());
    ASSERT_TRUE(pc.logIn("eve", "pw", "Monday")) << pc.error;
    ASSERT_EQ(pc.finishRun(55.0, 2), 1);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(pc.folder->file("velk.mdb").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    bool synchronizing = false, answered = false, held = true;
    // Well within the second that this computer's database waits for a writer.
    QTimer::singleShot(100, [&] {
        answered = synchronizing;
        held = sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK;
    });
    synchronizing = true;
    const std::vector<std::string> told = synchronize(pc);
    synchronizing = false;
    if (held) sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_TRUE(answered) << "the window's thread stood still while Synchronize waited for the database";
    EXPECT_EQ(told, std::vector<std::string>{Same});
}

// A Synchronize that refiles 200 sessions a restore lost, each with a run of
// its own, killed (SIGKILL) once the server has made the sessions anew, or
// once it has taken some of the runs: the next Synchronize brings every run
// to the server once, under its session of the right name, and this computer
// still holds each once, filed under that session.
TEST_F(CentralRestore, AKillDuringTheRefilingLosesNothing) {
    struct Case {
        const char* account;
        const char* killWhen;  // what the server holds when the killing begins (a count of it above 0)
    };
    for (const Case& c :
         {Case{"kim1", "SELECT count(*) FROM pravolin.session WHERE accountid = 'kim1' AND name LIKE 'Day %'"},
          Case{"kim2", "SELECT count(*) FROM pravolin.test WHERE accountid = 'kim2' AND uid LIKE 'kim2-%'"}}) {
        SCOPED_TRACE(c.account);
        const std::string kim = c.account;
        const int lost = 200;
        ASSERT_TRUE(cluster->addListener(kim, "K", "Kim", "pw"));
        ASSERT_EQ(cluster->superExec("INSERT INTO pravolin.session(accountid, name) SELECT $1, 'Day ' || n"
                                     " FROM generate_series(1, " + std::to_string(lost) + ") n;",
                                     {kim}),
                  "");
        ASSERT_EQ(cluster->superExec("INSERT INTO pravolin.test(uid, accountid, sessionid, taskid, matrix, correct,"
                                     " time) SELECT $1 || '-' || name, $1, sessionid, 701, '1 0 0 1',"
                                     " substr(name, 5)::real, 2 FROM pravolin.session WHERE accountid = $1;",
                                     {kim}),
                  "");
        Computer pc(cluster->port());
        ASSERT_TRUE(pc.logIn(kim, "pw", "Day 1")) << pc.error;
        MirrorCounts counts;
        std::string error;
        ASSERT_TRUE(CDataMirror::Mirror(kim, counts, error)) << error;
        ASSERT_EQ(counts.received, lost);
        // The restore: the sessions and their runs are gone from the server.
        for (const char* sql : {"DELETE FROM pravolin.test WHERE accountid = $1;",
                                "DELETE FROM pravolin.session WHERE accountid = $1;",
                                "INSERT INTO pravolin.session(accountid, name) VALUES ($1, 'Later');"})
            ASSERT_EQ(cluster->superExec(sql, {kim}), "") << sql;
        ASSERT_TRUE(pc.logIn(kim, "pw", "Later")) << pc.error;

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            MirrorCounts refiled;
            std::string why;
            CDataMirror::Mirror(kim, refiled, why);
            ::_exit(0);
        }
        bool killed = false;
        for (int i = 0; i < 6000 && !killed; ++i) {
            int status = 0;
            if (::waitpid(child, &status, WNOHANG) == child) break;  // done before it could be killed
            const std::vector<std::string> n = asListener(*cluster, kim, c.killWhen);
            if (n.size() == 1 && n[0] != "0") killed = ::kill(child, SIGKILL) == 0;
            else std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (killed) ::waitpid(child, nullptr, 0);
        EXPECT_TRUE(killed) << "the Synchronize ended before the server held anything of it";

        ASSERT_TRUE(pc.logIn(kim, "pw", "Later")) << pc.error;
        counts = MirrorCounts{};
        EXPECT_TRUE(CDataMirror::Mirror(kim, counts, error)) << error;
        // Each run once on the server, in its session of the right name.
        EXPECT_EQ(asListener(*cluster, kim,
                             "SELECT count(*) || ' ' || count(DISTINCT t.uid) || ' ' || count(DISTINCT s.name) || ' ' ||"
                             " sum((s.name = 'Day ' || t.correct)::int) FROM pravolin.test t JOIN pravolin.session s"
                             " USING (sessionid);"),
                  std::vector<std::string>{"200 200 200 200"});
        EXPECT_EQ(asListener(*cluster, kim, "SELECT count(*) FROM pravolin.session WHERE name LIKE 'Day %';"),
                  std::vector<std::string>{"200"});
        // Each once here, under the server's session of its name.
        EXPECT_EQ(pc.localColumn("SELECT count(*) || ' ' || sum(s.CENTRALID = s.SESSIONID AND s.NAME = 'Day ' ||"
                                 " CAST(CAST(t.PCTCORRECT AS INTEGER) AS TEXT)) FROM Test t JOIN Session s"
                                 " ON s.SESSIONID = t.SESSIONID WHERE t.ACCOUNTID = '" + kim + "';"),
                  std::vector<std::string>{"200 200"});
        counts = MirrorCounts{};
        EXPECT_TRUE(CDataMirror::Mirror(kim, counts, error)) << error;
        EXPECT_EQ(counts.sent + counts.received, 0);
        EXPECT_TRUE(counts.rehomed.empty());
    }
}

}  // namespace
