// Central-server mode against a real PostgreSQL cluster of the test's own:
// SCRAM log-ins, row-level security also against SQL sent by a listener,
// the tester's reading role, unreachable and stopped servers, and the mirror
// between the local database and the server.
#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "document/PravolinDoc.h"
#include "platform/IniStore.h"
#include "platform/MessageSink.h"
#include "results/AccountDesk.h"
#include "results/CentralServer.h"
#include "results/DataMirror.h"
#include "results/LocalAccounts.h"
#include "results/ResultsDatabase.h"
#include "results/ResultsStore.h"
#include "support/CentralComputer.h"
#include "support/LocalServerSettings.h"
#include "support/PgCluster.h"
#include "support/ServerScript.h"
#include "support/TestFolder.h"

namespace {

// The suite's cluster, for the helpers below as for the tests.
pvtest::PgCluster*& cluster = pvtest::ClusterSuite::cluster;


class CentralServer : public pvtest::ClusterSuite {};

using Computer = pvtest::CentralComputer;

using pvtest::query;
using pvtest::refused;

// psql as the superuser in database `db` of the test cluster: its output
// (unaligned, tuples only) and messages.
std::string superPsql(const std::string& db, const std::string& sql) {
    pvtest::TestFolder folder;
    const std::string cmd = "psql -X -q -At -v ON_ERROR_STOP=1 -h " + cluster->socketDir() + " -p " +
                            std::to_string(cluster->port()) + " -U postgres -d " + db + " -f " +
                            folder.write("run.sql", sql) + " 2>&1";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
        pclose(p);
    }
    return out;
}

bool roleExists(const std::string& role) {
    return cluster->superExec("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '" + role +
                              "') THEN RAISE EXCEPTION 'missing'; END IF; END $$;") == "";
}

// scripts/server-account.sh against the test cluster, with no terminal (a
// session of its own) and `input` as its standard input; the exit code, and
// what it wrote to standard error in `messages`.
int accountCommand(const std::string& arguments, const std::string& input, std::string& messages) {
    const pvtest::ScriptRun run = pvtest::runScript(
        "server-account.sh",
        "--host " + cluster->socketDir() + " --port " + std::to_string(cluster->port()) + " " + arguments, input);
    messages = run.messages;
    return run.status;
}

// scripts/server-setup.sh against database `database` of the test cluster: its exit code.
int setUp(const std::string& database) {
    return pvtest::runScript("server-setup.sh", "--host " + cluster->socketDir() + " --port " +
                                                    std::to_string(cluster->port()) + " --database " + database)
        .status;
}

}  // namespace

// Each listener signs in with its own password and runs a test; neither can
// read or change the other's rows, also with SQL of its own over its own
// connection; the tester given to both reads both.
TEST_F(CentralServer, TwoListenersKeepToTheirOwnRowsAndTheTesterReadsBoth) {
    const std::string ann = "ann";
    const std::string bob = "Bob O'Hara; -- \xc3\xa9";  // a role name with quotes, semicolon and non-ASCII (UTF-8)
    ASSERT_TRUE(cluster->addListener(ann, "Alpha", "Ann", "ann's secret"));
    ASSERT_TRUE(cluster->addListener(bob, "O'Hara", "Bob", "bob; DROP TABLE x"));
    ASSERT_TRUE(cluster->addTester("tess", "tess pw"));
    ASSERT_TRUE(cluster->assign("tess", ann));
    ASSERT_TRUE(cluster->assign("tess", bob));

    int32_t annSession = 0, bobSession = 0;
    {
        Computer pc(cluster->port());
        ASSERT_TRUE(pc.logIn(ann, "ann's secret", "Monday")) << pc.error;
        annSession = pc.doc->CurrentSessionId;
        EXPECT_EQ(pc.doc->SubjectConfigDlg.SubjectLastName, "Alpha");
        ASSERT_EQ(pc.finishRun(75.0, 3), 1);
        EXPECT_TRUE(pc.sink->entries().empty()) << pc.sink->texts().front();
        // Ann's wrong password for Bob's account does not get in.
        Computer other(cluster->port());
        EXPECT_FALSE(other.logIn(bob, "ann's secret", "Monday"));
        EXPECT_NE(other.error.find(pvtest::UncheckedRefusal), std::string::npos) << other.error;
    }
    {
        // The program keeps Bob's names as its 8-bit text.
        const std::string bobLatin = "Bob O'Hara; -- \xe9";
        Computer pc(cluster->port());
        ASSERT_TRUE(pc.logIn(bobLatin, "bob; DROP TABLE x", "it's \"Tuesday\"; \xfc")) << pc.error;
        bobSession = pc.doc->CurrentSessionId;
        EXPECT_EQ(pc.doc->CurrentSessionName, "it's \"Tuesday\"; \xfc");
        EXPECT_EQ(pc.doc->SubjectConfigDlg.SubjectLastName, "O'Hara");
        ASSERT_EQ(pc.finishRun(50.0, 2), 1);
        // Read back through the program: only Bob's own record.
        std::vector<ResultRecord> records;
        ASSERT_EQ(pc.doc->ResultsDatabase.FetchTestRecords(bobSession, 701, records), 1);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_FLOAT_EQ(records[0].Correct, 50.0f);
        records.clear();
        EXPECT_EQ(pc.doc->ResultsDatabase.FetchTestRecords(annSession, 701, records), 1);
        EXPECT_TRUE(records.empty());
        std::vector<int32_t> matrix;
        EXPECT_EQ(pc.doc->ResultsDatabase.FetchMatrix(annSession, 701, matrix), 0);
        // The names came back as they were stored.
        EXPECT_EQ(pc.doc->CurrentAccountId, bobLatin);
    }
    ASSERT_NE(annSession, bobSession);

    std::string error;
    PGconn* a = cluster->connectAs(ann, "ann's secret", error);
    ASSERT_TRUE(a) << error;
    const std::string bobS = std::to_string(bobSession), annS = std::to_string(annSession);
    EXPECT_EQ(query(a, "SELECT correct FROM pravolin.test;"), std::vector<std::string>{"75"});
    EXPECT_EQ(query(a, "SELECT count(*) FROM pravolin.test WHERE accountid = $1;", {bob}), std::vector<std::string>{"0"});
    EXPECT_EQ(query(a, "SELECT accountid FROM pravolin.account;"), std::vector<std::string>{ann});
    EXPECT_EQ(query(a, "SELECT sessionid FROM pravolin.session;"), std::vector<std::string>{annS});
    // Changing, removing or adding rows of another account, or leaving the policies aside.
    for (const std::string& sql : std::vector<std::string>{
          std::string("UPDATE pravolin.test SET correct = 0;"), std::string("DELETE FROM pravolin.test;"),
          std::string("UPDATE pravolin.session SET name = 'x';"),
          "INSERT INTO pravolin.test(uid, accountid, sessionid, taskid) VALUES ('u1', '" + std::string("ann") + "', " +
              bobS + ", 701);",
          // A record of her own (the account the server gives) in another listener's session.
          "INSERT INTO pravolin.test(uid, sessionid, taskid) VALUES ('u3', " + bobS + ", 701);",
          "INSERT INTO pravolin.training(uid, sessionid, taskid) VALUES ('u3', " + bobS + ", 701);",
          std::string("INSERT INTO pravolin.session(accountid, name) VALUES ('x', 'y');"), std::string("SET ROLE tess;"),
          std::string("SET row_security = off; SELECT count(*) FROM pravolin.test;"),
          std::string("TRUNCATE pravolin.test;"), std::string("ALTER TABLE pravolin.test DISABLE ROW LEVEL SECURITY;"),
          std::string("SELECT pravolin.add_listener('mallory', 'm', 'm');")}) {
        EXPECT_TRUE(refused(query(a, sql))) << sql;
        query(a, "RESET ALL;");
    }
    EXPECT_TRUE(refused(query(a, "INSERT INTO pravolin.test(uid, accountid, sessionid, taskid) VALUES ('u2', $1, $2, 701);",
                              {bob, bobS})));
    PQfinish(a);

    PGconn* b = cluster->connectAs(bob, "bob; DROP TABLE x", error);
    ASSERT_TRUE(b) << error;
    EXPECT_EQ(query(b, "SELECT correct FROM pravolin.test;"), std::vector<std::string>{"50"});
    EXPECT_EQ(query(b, "SELECT name FROM pravolin.session;"), std::vector<std::string>{"it's \"Tuesday\"; \xc3\xbc"});
    PQfinish(b);

    PGconn* t = cluster->connectAs("tess", "tess pw", error);
    ASSERT_TRUE(t) << error;
    EXPECT_EQ(query(t, "SELECT correct FROM pravolin.test ORDER BY correct;"), (std::vector<std::string>{"50", "75"}));
    EXPECT_EQ(query(t, "SELECT count(*) FROM pravolin.session;"), std::vector<std::string>{"2"});
    EXPECT_TRUE(refused(query(t, "INSERT INTO pravolin.session(accountid, name) VALUES ('tess', 'x');")));
    EXPECT_TRUE(refused(query(t, "DELETE FROM pravolin.test;")));
    PQfinish(t);
    EXPECT_FALSE(cluster->connectAs("tess", "wrong", error));
}

// A wrong password and an unreachable server are told clearly and change
// nothing; a computer that requires TLS does not talk to a server without it.
TEST_F(CentralServer, WrongPasswordUnreachableServerAndMissingTlsAreToldClearly) {
    ASSERT_TRUE(cluster->addListener("carl", "C", "Carl", "right"));
    {
        Computer pc(cluster->port());
        EXPECT_FALSE(pc.logIn("carl", "wrong", "Monday"));
        EXPECT_NE(pc.error.find(pvtest::UncheckedRefusal), std::string::npos) << pc.error;
        EXPECT_FALSE(pc.logIn("nobody", "right", "Monday"));
        EXPECT_NE(pc.error.find(pvtest::UncheckedRefusal), std::string::npos) << pc.error;
        EXPECT_EQ(pc.doc->LoggedIn, 0);
    }
    {
        Computer pc(1);  // nothing listens there
        EXPECT_FALSE(pc.logIn("carl", "right", "Monday"));
        EXPECT_EQ(pc.error.rfind("The central server 127.0.0.1:1/pravolin cannot be reached.", 0), 0u) << pc.error;
        EXPECT_EQ(pc.doc->LoggedIn, 0);
    }
    {
        Computer pc(cluster->port(), "ServerRequireTls=1\n");
        EXPECT_FALSE(pc.logIn("carl", "right", "Monday"));
        EXPECT_NE(pc.error.find("offers no encrypted connection (TLS)"), std::string::npos) << pc.error;
    }
    {
        // A database without the schema is not taken for a results server.
        ASSERT_EQ(cluster->superExec("CREATE ROLE plain LOGIN PASSWORD 'pw';"), "");
        Computer pc(cluster->port());
        EXPECT_FALSE(pc.logIn("plain", "pw", "Monday"));
        EXPECT_NE(pc.error.find("is not set up for Pravolin accounts"), std::string::npos) << pc.error;
    }
}

// The server stops in the middle of a run: the record is kept locally with a
// clear message, and the next Synchronize brings it to the server once.
TEST_F(CentralServer, ARunEndingWhileTheServerIsDownReachesItAtTheNextSynchronize) {
    ASSERT_TRUE(cluster->addListener("dora", "D", "Dora", "pw"));
    Computer pc(cluster->port());
    ASSERT_TRUE(pc.logIn("dora", "pw", "Monday")) << pc.error;
    ASSERT_EQ(pc.finishRun(60.0, 3), 1);  // reaches the server at once
    ASSERT_TRUE(cluster->stop());
    pc.sink->clear();
    ASSERT_EQ(pc.finishRun(80.0, 4), 1);
    ASSERT_EQ(pc.sink->entries().size(), 1u);
    EXPECT_EQ(pc.sink->entries()[0].text.rfind("The results of this run are saved on this computer, but they could not "
                                               "be sent to the central server.",
                                               0),
              0u)
        << pc.sink->entries()[0].text;
    EXPECT_EQ(pc.localCount(), 2);
    // Synchronize while the server is still down: told, nothing lost.
    pc.sink->clear();
    pc.doc->OnSynchronize();
    ASSERT_EQ(pc.sink->entries().size(), 1u);
    EXPECT_NE(pc.sink->entries()[0].text.find("could not be synchronized"), std::string::npos);
    // Reading falls back to this computer's copy.
    std::vector<ResultRecord> records;
    EXPECT_EQ(pc.doc->ResultsDatabase.FetchTestRecords(pc.doc->CurrentSessionId, 701, records), 1);
    EXPECT_EQ(records.size(), 2u);

    ASSERT_TRUE(cluster->start());
    pc.sink->clear();
    pc.doc->OnSynchronize();
    EXPECT_EQ(pc.sink->texts(), std::vector<std::string>{"The data have been successfully synchronized between the "
                                                         "Central Server and the Local PC!\n1 record sent to the "
                                                         "central server, no records copied from it to this computer."});
    std::string error;
    PGconn* c = cluster->connectAs("dora", "pw", error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(query(c, "SELECT correct FROM pravolin.test ORDER BY id;"), (std::vector<std::string>{"60", "80"}));
    // Once more: nothing changes on either side.
    MirrorCounts counts;
    ASSERT_TRUE(CDataMirror::Mirror("dora", counts, error)) << error;
    EXPECT_EQ(counts.sent, 0);
    EXPECT_EQ(counts.received, 0);
    EXPECT_EQ(query(c, "SELECT count(*) FROM pravolin.test;"), std::vector<std::string>{"2"});
    EXPECT_EQ(pc.localCount(), 2);
    PQfinish(c);
}

// Two computers of one listener: each Synchronize copies what the other
// side lacks, in both directions, and a second run changes nothing.
TEST_F(CentralServer, MirrorCopiesBothWaysAndRunningItTwiceChangesNothing) {
    ASSERT_TRUE(cluster->addListener("eve", "E", "Eve", "pw"));
    Computer first(cluster->port());
    ASSERT_TRUE(first.logIn("eve", "pw", "Monday")) << first.error;
    ASSERT_EQ(first.finishRun(40.0, 1), 1);
    first.doc->WordTraining = 1;
    ASSERT_EQ(first.finishRun(55.0, 1), 1);  // a training record
    first.doc->WordTraining = 0;
    const int32_t session = first.doc->CurrentSessionId;
    CAccountDesk().LogOut();

    Computer second(cluster->port());
    ASSERT_TRUE(second.logIn("eve", "pw", "Monday")) << second.error;
    EXPECT_EQ(second.doc->CurrentSessionId, session);
    ASSERT_EQ(second.finishRun(90.0, 5), 1);
    std::string error;
    MirrorCounts counts;
    ASSERT_TRUE(CDataMirror::Mirror("eve", counts, error)) << error;
    EXPECT_EQ(counts.sent, 0);  // it went to the server when it was stored
    EXPECT_EQ(counts.received, 2);
    EXPECT_EQ(second.localCount("Test"), 2);
    EXPECT_EQ(second.localCount("Training"), 1);
    counts = {};
    ASSERT_TRUE(CDataMirror::Mirror("eve", counts, error)) << error;
    EXPECT_EQ(counts.sent + counts.received, 0);
    EXPECT_EQ(second.localCount("Test"), 2);
    // The copies read back from the local database in the order this
    // computer stored them: its own run, then the copy.
    CAccountDesk().LogOut();
    std::vector<ResultRecord> records;
    ASSERT_EQ(second.doc->ResultsDatabase.FetchTestRecords(session, 701, records), 1);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_FLOAT_EQ(records[0].Correct, 90.0f);
    EXPECT_FLOAT_EQ(records[1].Correct, 40.0f);
    EXPECT_EQ(records[1].Matrix, "1 1 0 1");
    // Without a log-in there is nothing to synchronize with.
    EXPECT_FALSE(CDataMirror::Mirror("eve", counts, error));
    EXPECT_EQ(error, "Please log in to the central server first.");
}

TEST_F(CentralServer, LogOutClosesTheConnectionAndSaysSo) {
    ASSERT_TRUE(cluster->addListener("fay", "F", "Fay", "pw"));
    Computer pc(cluster->port());
    ASSERT_TRUE(pc.logIn("fay", "pw", "Monday")) << pc.error;
    ASSERT_TRUE(CAccountDesk::Server());
    pc.sink->clear();
    pc.doc->OnLogOut();
    EXPECT_EQ(pc.sink->texts(), std::vector<std::string>{"The user has been successfully signed out!"});
    EXPECT_FALSE(CAccountDesk::Server());
    EXPECT_EQ(pc.doc->LoggedIn, 1);  // the document keeps the session
    pc.sink->clear();
    pc.doc->OnLogOut();  // nobody is signed in any more
    EXPECT_TRUE(pc.sink->entries().empty());
    // Switching to the local PC drops a central connection too.
    ASSERT_TRUE(pc.logIn("fay", "pw", "Monday"));
    pc.sink->queueAnswer(pv::IdOk);
    pc.doc->OnLocalPC();
    EXPECT_FALSE(CAccountDesk::Server());
}

// The documented set-up command makes the database and can be run again.
TEST_F(CentralServer, TheSetUpCommandIsRepeatable) {
    for (int i = 0; i < 2; ++i) EXPECT_EQ(setUp("clinic2"), 0) << "run " << i;
    EXPECT_EQ(cluster->superExec("SELECT 1 FROM pravolin.test;"), "");
}

// Another listener's row under the key of a record still to be sent keeps it
// from nobody: the key is the account's own, and Synchronize counts a record
// as sent only when the server holds it.
TEST_F(CentralServer, AnotherAccountsRowUnderTheSameKeyDoesNotKeepARecordOffTheServer) {
    ASSERT_TRUE(cluster->addListener("hal", "H", "Hal", "pw"));
    ASSERT_TRUE(cluster->addListener("ida", "I", "Ida", "pw"));
    Computer pc(cluster->port());
    ASSERT_TRUE(pc.logIn("hal", "pw", "Monday")) << pc.error;
    const std::string uid = pc.keepLocally("hal", pc.doc->CurrentSessionId, 65.0f);

    // Ida read the key from the shared computer's velk.mdb.
    std::string error;
    PGconn* i = cluster->connectAs("ida", "pw", error);
    ASSERT_TRUE(i) << error;
    const std::vector<std::string> idaSession =
        query(i, "INSERT INTO pravolin.session(name) VALUES ('x') RETURNING sessionid;");
    ASSERT_EQ(idaSession.size(), 1u);
    query(i, "INSERT INTO pravolin.test(uid, sessionid, taskid, correct) VALUES ($1, $2, 701, 1);",
          {uid, idaSession[0]});
    PQfinish(i);

    MirrorCounts counts;
    const bool mirrored = CDataMirror::Mirror("hal", counts, error);
    PGconn* h = cluster->connectAs("hal", "pw", error);
    ASSERT_TRUE(h) << error;
    const std::vector<std::string> onServer = query(h, "SELECT correct FROM pravolin.test WHERE uid = $1;", {uid});
    PQfinish(h);
    EXPECT_TRUE(mirrored) << error;
    EXPECT_EQ(counts.sent, 1);
    EXPECT_EQ(onServer, std::vector<std::string>{"65"});

    // A server that still keeps keys unique across accounts (as an earlier
    // set-up did) takes nothing under a key another account holds: Hal is told.
    const std::string taken = pc.keepLocally("hal", pc.doc->CurrentSessionId, 85.0f);
    ASSERT_EQ(cluster->superExec("INSERT INTO pravolin.test(uid, accountid, sessionid, taskid) VALUES ($1, 'ida', $2,"
                                 " 701);",
                                 {taken, idaSession[0]}),
              "");
    ASSERT_EQ(cluster->superExec("CREATE UNIQUE INDEX earlier_uid_key ON pravolin.test(uid) WHERE uid = '" + taken +
                                 "';"),
              "");
    pc.sink->clear();
    pc.doc->OnSynchronize();
    ASSERT_EQ(pc.sink->entries().size(), 1u);
    EXPECT_NE(pc.sink->entries()[0].text.find("score 85.0 %: The central server 127.0.0.1:" +
                                               std::to_string(cluster->port()) +
                                               "/pravolin did not keep the results of the run: another account holds"
                                               " a record under the same key."),
              std::string::npos)
        << pc.sink->entries()[0].text;
    ASSERT_EQ(cluster->superExec("DROP INDEX pravolin.earlier_uid_key;"), "");
}

// A Local PC account of the same name on this computer, and a record the
// server refuses, stop nothing: the later central record still reaches the
// server, the local account's record stays here, and the message names the
// refused record and why.
TEST_F(CentralServer, SynchronizeSendsTheCentralRecordsPastALocalAccountOfTheSameNameAndARefusedRecord) {
    ASSERT_TRUE(cluster->addListener("gus", "G", "Gus", "pw"));
    Computer pc(cluster->port());
    std::string error;
    CLocalAccounts local(pc.folder->file("velk.mdb"));
    ASSERT_TRUE(local.Create(AccountInfo{"gus", "Local", "Gus"}, "", error)) << error;
    int32_t localSession = 0;
    ASSERT_TRUE(local.CreateSession("gus", "Monday", localSession, error)) << error;
    pc.keepLocally("gus", localSession, 11.0f);

    ASSERT_TRUE(pc.logIn("gus", "pw", "Monday")) << pc.error;
    // A record that a rule of the server's administrator refuses.
    ASSERT_EQ(cluster->superExec("ALTER TABLE pravolin.test ADD CONSTRAINT not_22 CHECK (correct <> 22) NOT VALID;"),
              "");
    pc.keepLocally("gus", pc.doc->CurrentSessionId, 22.0f);
    pc.keepLocally("gus", pc.doc->CurrentSessionId, 33.0f);

    pc.sink->clear();
    pc.doc->OnSynchronize();
    ASSERT_EQ(cluster->superExec("ALTER TABLE pravolin.test DROP CONSTRAINT not_22;"), "");
    ASSERT_EQ(pc.sink->entries().size(), 1u);
    const std::string message = pc.sink->entries()[0].text;
    EXPECT_NE(message.find("1 of the 2 records"), std::string::npos) << message;
    EXPECT_NE(message.find("the test of task 701 in session " + std::to_string(pc.doc->CurrentSessionId) +
                           ", score 22.0 %: The central server"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("refused"), std::string::npos) << message;
    EXPECT_EQ(message.find(std::to_string(localSession)), std::string::npos) << message;

    PGconn* g = cluster->connectAs("gus", "pw", error);
    ASSERT_TRUE(g) << error;
    EXPECT_EQ(query(g, "SELECT correct FROM pravolin.test;"), std::vector<std::string>{"33"});
    PQfinish(g);
    EXPECT_EQ(pc.localCount(), 3);  // nothing is lost here
}

// Only testers and the administrator write task definitions; Synchronize
// copies the definitions of the records it brings, and no other.
TEST_F(CentralServer, AListenerWritesNoTaskDefinitionAndSynchronizeCopiesOnlyThoseOfItsRecords) {
    ASSERT_TRUE(cluster->addListener("jan", "J", "Jan", "pw"));
    ASSERT_TRUE(cluster->addTester("tom", "tom pw"));
    std::string error;
    PGconn* j = cluster->connectAs("jan", "pw", error);
    ASSERT_TRUE(j) << error;
    EXPECT_TRUE(refused(query(j, "INSERT INTO pravolin.task(taskid, testflag, title) VALUES (999, 1, 'poisoned');")));
    EXPECT_TRUE(refused(query(j, "UPDATE pravolin.task SET title = 'poisoned';")));
    PQfinish(j);
    PGconn* t = cluster->connectAs("tom", "tom pw", error);
    ASSERT_TRUE(t) << error;
    EXPECT_FALSE(refused(query(t, "INSERT INTO pravolin.task(taskid, testflag, title) VALUES (998, 1, 'unused'),"
                                  " (701, 1, 'LONGVOWELS') ON CONFLICT (taskid) DO NOTHING;")));
    PQfinish(t);

    {
        Computer first(cluster->port());
        ASSERT_TRUE(first.logIn("jan", "pw", "Monday")) << first.error;
        first.sink->clear();
        ASSERT_EQ(first.finishRun(70.0, 2), 1);
        EXPECT_TRUE(first.sink->entries().empty()) << first.sink->texts().front();
    }
    Computer second(cluster->port());
    ASSERT_TRUE(second.logIn("jan", "pw", "Monday")) << second.error;
    MirrorCounts counts;
    ASSERT_TRUE(CDataMirror::Mirror("jan", counts, error)) << error;
    EXPECT_EQ(counts.received, 1);
    EXPECT_EQ(second.localColumn("SELECT TASKID || ' ' || TITLE FROM Task ORDER BY TASKID;"),
              std::vector<std::string>{"701 LONGVOWELS"});
}

// Session ids are the server's to give: a listener can neither call up ids
// nor choose one, nor take more than its allowance of them (failed and
// rolled-back inserts count), and an id in the range of the Local PC
// sessions, however it got there, is refused by the program.
TEST_F(CentralServer, SessionIdsCannotBeUsedUpOrPushedIntoTheLocalRange) {
    ASSERT_TRUE(cluster->addListener("kim", "K", "Kim", "pw"));
    ASSERT_TRUE(cluster->addListener("kai", "K", "Kai", "pw"));
    std::string error;
    PGconn* k = cluster->connectAs("kim", "pw", error);
    ASSERT_TRUE(k) << error;
    const std::vector<std::string> counter =
        query(k, "SELECT 'pravolin.session_ids_of_' || oid FROM pg_roles WHERE rolname = current_user;");
    ASSERT_EQ(counter.size(), 1u);
    for (const std::string& sql :
         {std::string("SELECT nextval('pravolin.session_sessionid_seq');"),
          std::string("SELECT nextval('pravolin.session_ids');"),
          std::string("SELECT setval('pravolin.session_ids', 1073741823);"),
          "SELECT setval('" + counter[0] + "', 1);", "ALTER SEQUENCE " + counter[0] + " RESTART;"})
        EXPECT_TRUE(refused(query(k, sql))) << sql;
    const std::string pushed = std::to_string(FirstLocalSessionId + 5);
    EXPECT_TRUE(refused(query(k, "INSERT INTO pravolin.session(sessionid, name) VALUES ($1, 'a');", {pushed})));
    const std::vector<std::string> first = query(k, "INSERT INTO pravolin.session(name) VALUES ('a') RETURNING sessionid;");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_FALSE(refused(first)) << first[0];
    EXPECT_LT(std::stoll(first[0]), FirstLocalSessionId);

    // Kim has taken all but two of her ids: a rolled-back insert takes one,
    // her next session the last, and then she gets no more, while Kai does.
    ASSERT_EQ(cluster->superExec("SELECT setval('" + counter[0] + "', 99998);"), "");
    query(k, "BEGIN;");
    EXPECT_FALSE(refused(query(k, "INSERT INTO pravolin.session(name) VALUES ('b') RETURNING sessionid;")));
    query(k, "ROLLBACK;");
    const std::vector<std::string> last =
        query(k, "INSERT INTO pravolin.session(name) VALUES ('c') RETURNING sessionid;");
    ASSERT_EQ(last.size(), 1u);
    EXPECT_FALSE(refused(last)) << last[0];
    const std::vector<std::string> beyond = query(k, "INSERT INTO pravolin.session(name) VALUES ('d');");
    ASSERT_TRUE(refused(beyond));
    EXPECT_NE(beyond[0].find("has taken 100000 session numbers"), std::string::npos) << beyond[0];
    PQfinish(k);
    PGconn* other = cluster->connectAs("kai", "pw", error);
    ASSERT_TRUE(other) << error;
    EXPECT_FALSE(refused(query(other, "INSERT INTO pravolin.session(name) VALUES ('e') RETURNING sessionid;")));
    PQfinish(other);

    // A session the administrator put in that range by hand.
    ASSERT_EQ(cluster->superExec("SET session_replication_role = replica; INSERT INTO pravolin.session(sessionid,"
                                 " accountid, name) VALUES (" + pushed + ", 'kim', 'Pushed');"),
              "");
    Computer pc(cluster->port());
    EXPECT_FALSE(pc.logIn("kim", "pw", "Pushed"));
    EXPECT_NE(pc.error.find("cannot keep apart from the sessions of the Local PC mode"), std::string::npos) << pc.error;
    EXPECT_NE(pc.error.find("set up the server again with scripts/server-setup.sh"), std::string::npos) << pc.error;
    EXPECT_EQ(pc.doc->LoggedIn, 0);
    // What the message advises helps: the session moves below that range.
    ASSERT_EQ(setUp("pravolin"), 0);
    EXPECT_TRUE(pc.logIn("kim", "pw", "Pushed")) << pc.error;
    EXPECT_GT(pc.doc->CurrentSessionId, 0);
    EXPECT_LT(pc.doc->CurrentSessionId, FirstLocalSessionId);
}

// A listener that keeps a transaction open after adding a session (in psql,
// say) holds up nobody else's New Session, and its connection is bounded in
// what it may keep open.
TEST_F(CentralServer, AListenersOpenTransactionHoldsUpNoOtherListenersNewSession) {
    ASSERT_TRUE(cluster->addListener("olga", "O", "Olga", "pw"));
    ASSERT_TRUE(cluster->addListener("piet", "P", "Piet", "pw"));
    std::string error;
    PGconn* p = cluster->connectAs("piet", "pw", error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(query(p, "SHOW idle_in_transaction_session_timeout;"), std::vector<std::string>{"10s"});
    EXPECT_EQ(query(p, "SHOW lock_timeout;"), std::vector<std::string>{"2s"});
    query(p, "SET idle_in_transaction_session_timeout = 0;");
    ASSERT_TRUE(query(p, "BEGIN;").empty());
    const std::vector<std::string> held =
        query(p, "INSERT INTO pravolin.session(name) VALUES ('held') RETURNING sessionid;");
    ASSERT_EQ(held.size(), 1u);
    ASSERT_FALSE(refused(held)) << held[0];
    // What the listener may lock besides does not reach the ids either.
    query(p, "LOCK TABLE pravolin.session IN ROW EXCLUSIVE MODE;");
    query(p, "SELECT pg_advisory_xact_lock(hashtext('pravolin.session'));");

    Computer pc(cluster->port());
    pc.sink->clear();
    EXPECT_TRUE(pc.logIn("olga", "pw", "Monday")) << pc.error;
    EXPECT_TRUE(pc.sink->entries().empty()) << pc.sink->texts().front();
    EXPECT_GT(pc.doc->CurrentSessionId, 0);
    EXPECT_LT(pc.doc->CurrentSessionId, FirstLocalSessionId);
    EXPECT_NE(std::to_string(pc.doc->CurrentSessionId), held[0]);
    query(p, "ROLLBACK;");
    PQfinish(p);
}

// The account command asks for a password only at a terminal; without one it
// changes nothing unless the password comes from a file or standard input,
// and it assigns only accounts that exist.
TEST_F(CentralServer, TheAccountCommandRefusesAMissingPasswordAndUnknownAccounts) {
    std::string messages;
    EXPECT_NE(accountCommand("listener lou L Lou", "", messages), 0);
    EXPECT_NE(messages.find("no terminal to ask for the password"), std::string::npos) << messages;
    EXPECT_FALSE(roleExists("lou"));
    EXPECT_NE(accountCommand("--password-stdin listener lou L Lou", "\n", messages), 0);
    EXPECT_NE(messages.find("the password is empty"), std::string::npos) << messages;
    EXPECT_FALSE(roleExists("lou"));

    EXPECT_EQ(accountCommand("--password-stdin listener lou L Lou", "lou's pw\n", messages), 0) << messages;
    std::string error;
    PGconn* c = cluster->connectAs("lou", "lou's pw", error);
    EXPECT_TRUE(c) << error;
    PQfinish(c);
    pvtest::TestFolder folder;
    const std::string passwordFile = folder.write("pw", "t\xc3\xa9ster pw\n");
    EXPECT_EQ(accountCommand("--password-file " + passwordFile + " tester ted", "", messages), 0) << messages;
    c = cluster->connectAs("ted", "t\xc3\xa9ster pw", error);
    EXPECT_TRUE(c) << error;
    PQfinish(c);
    EXPECT_NE(accountCommand("password lou", "", messages), 0);
    c = cluster->connectAs("lou", "lou's pw", error);
    EXPECT_TRUE(c) << error;
    PQfinish(c);

    EXPECT_NE(accountCommand("assign nobody lou", "", messages), 0);
    EXPECT_NE(messages.find("there is no tester account named nobody"), std::string::npos) << messages;
    EXPECT_NE(accountCommand("assign postgres lou", "", messages), 0);
    EXPECT_NE(accountCommand("assign ted nobody", "", messages), 0);
    EXPECT_NE(messages.find("there is no listener account named nobody"), std::string::npos) << messages;
    EXPECT_EQ(accountCommand("assign ted lou", "", messages), 0) << messages;
}

// A server set up by the earlier version of the schema: setting it up again
// keeps every row and brings keys, session ids and task rights up to date;
// sessions a listener had pushed into the Local PC range (from 2^30 on) move
// below it with their records, and the program takes them.
TEST_F(CentralServer, SettingUpAgainBringsAServerOfTheEarlierLayoutUpToDateAndKeepsItsRows) {
    ASSERT_EQ(superPsql("postgres", "CREATE DATABASE clinic_old;"), "");
    std::ifstream earlier(pvtest::fixturePath("results/pravolin_server_earlier.sql"));
    std::stringstream schema;
    schema << earlier.rdbuf();
    ASSERT_FALSE(schema.str().empty());
    ASSERT_EQ(superPsql("clinic_old", "BEGIN;\n" + schema.str() + "COMMIT;\n"), "");
    ASSERT_EQ(superPsql("clinic_old",
                        "SELECT FROM pravolin.add_listener('old_a', 'A', 'Ann');\n"
                        "SELECT FROM pravolin.add_listener('old_b', 'B', 'Bob');\n"
                        "ALTER ROLE old_b PASSWORD 'pw';\n"
                        "SET ROLE old_a;\n"
                        "INSERT INTO pravolin.session(name) VALUES ('Monday');\n"
                        "INSERT INTO pravolin.test(uid, sessionid, taskid, correct) VALUES ('k1', 1, 701, 40);\n"
                        "INSERT INTO pravolin.training(uid, sessionid, taskid, correct) VALUES ('k2', 1, 701, 50);\n"
                        "RESET ROLE;\n"
                        "SELECT FROM setval('pravolin.session_sessionid_seq', 1073741823);\n"
                        "SET ROLE old_b;\n"
                        "INSERT INTO pravolin.session(name) VALUES ('pushed');\n"
                        "INSERT INTO pravolin.test(uid, sessionid, taskid, correct) VALUES ('k3', 1073741824, 701,"
                        " 45);\n"
                        "INSERT INTO pravolin.training(uid, sessionid, taskid, correct) VALUES ('k4', 1073741824, 701,"
                        " 55);\n"
                        "RESET ROLE;\n"
                        "SELECT FROM setval('pravolin.session_sessionid_seq', 1073741900);\n"
                        "SET ROLE old_b;\n"
                        "INSERT INTO pravolin.session(name) VALUES ('later');\n"),
              "");
    for (int i = 0; i < 2; ++i) ASSERT_EQ(setUp("clinic_old"), 0) << "run " << i;
    EXPECT_EQ(superPsql("clinic_old",
                        "SELECT uid || ' ' || accountid || ' ' || sessionid || ' ' || correct FROM pravolin.test"
                        " ORDER BY id;\n"
                        "SELECT uid || ' ' || accountid || ' ' || sessionid || ' ' || correct FROM pravolin.training"
                        " ORDER BY id;\n"
                        "SELECT sessionid || ' ' || name FROM pravolin.session ORDER BY sessionid;\n"),
              "k1 old_a 1 40\nk3 old_b 2 45\nk2 old_a 1 50\nk4 old_b 2 55\n1 Monday\n2 pushed\n3 later\n");
    // A listener's records are checked against its sessions by their key, and its
    // sessions are read by an index, as on a server set up anew.
    EXPECT_EQ(superPsql("clinic_old",
                        "SELECT indexdef FROM pg_indexes WHERE indexname = 'session_by_account';\n"
                        "SELECT count(*) FROM pg_policies WHERE policyname IN ('own_tests', 'own_training')"
                        " AND with_check LIKE '%EXISTS%s.sessionid = %.sessionid%';\n"),
              "CREATE INDEX session_by_account ON pravolin.session USING btree (accountid, sessionid)\n2\n");
    // Bob's next session comes below the Local PC range, and his records may
    // use keys that Ann's use.
    EXPECT_EQ(superPsql("clinic_old",
                        "SET ROLE old_b;\n"
                        "INSERT INTO pravolin.session(name) VALUES ('Tuesday') RETURNING sessionid;\n"
                        "INSERT INTO pravolin.test(uid, sessionid, taskid) VALUES ('k1', 4, 701) RETURNING uid;\n"
                        "INSERT INTO pravolin.training(uid, sessionid, taskid) VALUES ('k2', 4, 701) RETURNING uid;\n"),
              "4\nk1\nk2\n");
    for (const char* sql : {"SELECT nextval('pravolin.session_sessionid_seq');",
                            "INSERT INTO pravolin.task(taskid, testflag) VALUES (999, 1);"}) {
        const std::string out = superPsql("clinic_old", std::string("SET ROLE old_b;\n") + sql + "\n");
        EXPECT_NE(out.find("ERROR"), std::string::npos) << sql << ": " << out;
    }
    // The program lists Bob's sessions and reads the moved one's records.
    Computer pc(cluster->port(), "ServerDatabase=clinic_old\n");
    ASSERT_TRUE(pc.logIn("old_b", "pw", "pushed")) << pc.error;
    EXPECT_EQ(pc.doc->CurrentSessionId, 2);
    std::vector<ResultRecord> records;
    ASSERT_EQ(pc.doc->ResultsDatabase.FetchTestRecords(2, 701, records), 1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_FLOAT_EQ(records[0].Correct, 45.0f);
}

// The schema takes no number that is not finite, and a server that took
// some before keeps them when it is set up again; Synchronize passes over
// such a record of the server and names it, and copies the others.
TEST_F(CentralServer, SynchronizeCopiesTheOtherRecordsPastOnesWhoseNumbersAreNotFinite) {
    ASSERT_TRUE(cluster->addListener("rita", "R", "Rita", "pw"));
    {
        Computer first(cluster->port());
        ASSERT_TRUE(first.logIn("rita", "pw", "Monday")) << first.error;
        ASSERT_EQ(first.finishRun(70.0, 2), 1);
        first.doc->WordTraining = 1;
        ASSERT_EQ(first.finishRun(55.0, 1), 1);
    }
    std::string error;
    PGconn* r = cluster->connectAs("rita", "pw", error);
    ASSERT_TRUE(r) << error;
    const std::vector<std::string> session = query(r, "SELECT sessionid FROM pravolin.session;");
    ASSERT_EQ(session.size(), 1u);
    for (const char* sql :
         {"INSERT INTO pravolin.test(uid, sessionid, taskid, correct) VALUES ('n', $1, 701, 'NaN');",
          "INSERT INTO pravolin.test(uid, sessionid, taskid, snr) VALUES ('n', $1, 701, 'Infinity');",
          "INSERT INTO pravolin.test(uid, sessionid, taskid, stdev) VALUES ('n', $1, 701, '-Infinity');",
          "INSERT INTO pravolin.test(uid, sessionid, taskid, date) VALUES ('n', $1, 701, 'NaN');",
          "INSERT INTO pravolin.training(uid, sessionid, taskid, correct) VALUES ('n', $1, 701, 'Infinity');",
          "INSERT INTO pravolin.training(uid, sessionid, taskid, date) VALUES ('n', $1, 701, '-Infinity');"})
        EXPECT_TRUE(refused(query(r, sql, session))) << sql;
    PQfinish(r);

    // A server that took them before its numbers were checked.
    ASSERT_EQ(cluster->superExec("ALTER TABLE pravolin.test DROP CONSTRAINT IF EXISTS test_numbers_finite;"
                                 " ALTER TABLE pravolin.training DROP CONSTRAINT IF EXISTS training_numbers_finite;"),
              "");
    ASSERT_EQ(cluster->superExec("INSERT INTO pravolin.test(uid, accountid, sessionid, taskid, correct)"
                                 " VALUES ('n1', 'rita', $1, 701, 'NaN');",
                                 session),
              "");
    ASSERT_EQ(cluster->superExec("INSERT INTO pravolin.training(uid, accountid, sessionid, taskid, correct)"
                                 " VALUES ('n2', 'rita', $1, 701, 'Infinity');",
                                 session),
              "");
    ASSERT_EQ(setUp("pravolin"), 0);
    EXPECT_EQ(superPsql("pravolin", "SELECT uid || ' ' || correct FROM pravolin.test WHERE uid LIKE 'n%';\n"
                                    "SELECT uid || ' ' || correct FROM pravolin.training WHERE uid LIKE 'n%';\n"),
              "n1 NaN\nn2 Infinity\n");
    EXPECT_NE(cluster->superExec("INSERT INTO pravolin.test(uid, accountid, sessionid, taskid, correct)"
                                 " VALUES ('n3', 'rita', $1, 701, 'NaN');",
                                 session),
              "");

    Computer second(cluster->port());
    ASSERT_TRUE(second.logIn("rita", "pw", "Monday")) << second.error;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        second.sink->clear();
        second.doc->OnSynchronize();
        ASSERT_EQ(second.sink->entries().size(), 1u);
        const std::string& message = second.sink->entries()[0].text;
        EXPECT_EQ(message.rfind("Not all the data could be synchronized between the Central Server and the Local PC.",
                                0),
                  0u)
            << message;
        EXPECT_NE(message.find("The central server 127.0.0.1:" + std::to_string(cluster->port()) +
                               "/pravolin holds 2 records of this account with numbers that are not finite."),
                  std::string::npos)
            << message;
        EXPECT_NE(message.find("- the test of task 701 in session " + session[0] + ", score not a number"),
                  std::string::npos)
            << message;
        EXPECT_NE(message.find("- the training run (level 0) of task 701 in session " + session[0] +
                               ", score not finite"),
                  std::string::npos)
            << message;
        EXPECT_EQ(message.find("velk.mdb"), std::string::npos) << message;
        EXPECT_EQ(second.localCount("Test"), 1);
        EXPECT_EQ(second.localCount("Training"), 1);
    }
}

// A listener does not see who else is connected.
TEST_F(CentralServer, AListenerDoesNotSeeWhoElseIsConnected) {
    ASSERT_TRUE(cluster->addListener("max", "M", "Max", "pw"));
    ASSERT_TRUE(cluster->addListener("ned", "N", "Ned", "pw"));
    std::string error;
    PGconn* m = cluster->connectAs("max", "pw", error);
    ASSERT_TRUE(m) << error;
    PGconn* n = cluster->connectAs("ned", "pw", error);
    ASSERT_TRUE(n) << error;
    for (const char* sql : {"SELECT usename FROM pg_stat_activity;",
                            "SELECT pg_stat_get_backend_userid(b)::regrole::text FROM pg_stat_get_backend_idset() b;",
                            "SELECT (pg_stat_get_activity(NULL)).usesysid::regrole::text;"})
        EXPECT_TRUE(refused(query(n, sql))) << sql;
    PQfinish(n);
    PQfinish(m);
}

namespace {

// The listener policies as an earlier version of the schema made them: the
// account compared with current_user as it is, in the collation of its type
// ("C"), not the column's.
const char* const EarlierListenerPolicies = R"(
DROP POLICY own_account ON pravolin.account;
CREATE POLICY own_account ON pravolin.account FOR SELECT TO pravolin_listener
    USING (accountid = current_user);
DROP POLICY own_sessions ON pravolin.session;
CREATE POLICY own_sessions ON pravolin.session FOR ALL TO pravolin_listener
    USING (accountid = current_user) WITH CHECK (accountid = current_user);
DROP POLICY own_tests ON pravolin.test;
CREATE POLICY own_tests ON pravolin.test FOR ALL TO pravolin_listener
    USING (accountid = current_user)
    WITH CHECK (accountid = current_user AND EXISTS (SELECT FROM pravolin.session s
                                                     WHERE s.sessionid = test.sessionid AND s.accountid = current_user));
DROP POLICY own_training ON pravolin.training;
CREATE POLICY own_training ON pravolin.training FOR ALL TO pravolin_listener
    USING (accountid = current_user)
    WITH CHECK (accountid = current_user AND EXISTS (SELECT FROM pravolin.session s
                                                     WHERE s.sessionid = training.sessionid
                                                       AND s.accountid = current_user));
)";

// The plans that auto_explain wrote into the cluster's log: each the
// "duration: ... plan:" line and the indented lines of its query and plan.
std::vector<std::string> loggedPlans(const std::string& log) {
    std::vector<std::string> plans;
    std::istringstream in(log);
    bool inPlan = false;
    for (std::string line; std::getline(in, line);) {
        if (line.find("LOG:  duration: ") != std::string::npos && line.find(" plan:") != std::string::npos) {
            plans.push_back(line + "\n");
            inPlan = true;
        } else if (inPlan && !line.empty() && line[0] == '\t') {
            plans.back() += line + "\n";
        } else {
            inPlan = false;
        }
    }
    return plans;
}

struct PolicyLayout {
    const char* name;
    bool earlier;  // the server was set up by the earlier version, then set up again
};

void PrintTo(const PolicyLayout& l, std::ostream* os) { *os << l.name; }

class ListenersReads : public pvtest::ClusterSuite, public ::testing::WithParamInterface<PolicyLayout> {
protected:
    // Each layout on a cluster of its own: its reader, its 300,000 sessions
    // and its log are made anew, also when both run in one process.
    void SetUp() override {
        delete cluster;
        cluster = new pvtest::PgCluster;
        ClusterSuite::SetUp();
    }
};

}  // namespace

// Beside 300,000 sessions of other listeners (a test and a training record
// for every tenth of them), each statement that the program sends as a
// listener (Sign In with its session list and new session, the end of a
// run, Synchronize, the progress reads) reads the sessions and records
// through an index, never the whole table: the plans are the server's own,
// as auto_explain logs them for the listener's connections. So also on a
// server that an earlier version set up, once scripts/server-setup.sh has
// run again.
TEST_P(ListenersReads, GoThroughAnIndexBesideThreeHundredThousandSessionsOfOthers) {
    ASSERT_TRUE(cluster->addListener("reader", "R", "Reader", "pw"));
    ASSERT_TRUE(cluster->addListener("others", "O", "Others", "pw"));
    // Made by the superuser in one go: ids of its own choosing, no trigger.
    ASSERT_EQ(cluster->superExec(
                  "BEGIN; SET LOCAL session_replication_role = replica;"
                  " INSERT INTO pravolin.session(sessionid, accountid, name)"
                  "   SELECT 500000 + n, 'others', 'Day ' || n FROM generate_series(1, 300000) n;"
                  " INSERT INTO pravolin.test(uid, accountid, sessionid, taskid, correct)"
                  "   SELECT 'o' || n, 'others', 500000 + n, 701, 50 FROM generate_series(10, 300000, 10) n;"
                  " INSERT INTO pravolin.training(uid, accountid, sessionid, taskid, correct)"
                  "   SELECT 'o' || n, 'others', 500000 + n, 701, 50 FROM generate_series(10, 300000, 10) n;"
                  " COMMIT; ANALYZE pravolin.session, pravolin.test, pravolin.training;"),
              "");
    if (GetParam().earlier) {
        ASSERT_EQ(cluster->superExec(EarlierListenerPolicies), "");
        ASSERT_EQ(setUp("pravolin"), 0);
    }
    ASSERT_EQ(cluster->superExec("ALTER ROLE reader SET session_preload_libraries = 'auto_explain';"
                                 " ALTER ROLE reader SET auto_explain.log_min_duration = 0;"),
              "");
    {
        Computer pc(cluster->port());
        ASSERT_TRUE(pc.logIn("reader", "pw", "Monday")) << pc.error;
        const int32_t session = pc.doc->CurrentSessionId;
        ASSERT_EQ(pc.finishRun(75.0, 3), 1);
        pc.doc->WordTraining = 1;
        ASSERT_EQ(pc.finishRun(60.0, 3), 1);
        pc.doc->WordTraining = 0;
        std::string error;
        MirrorCounts counts;
        ASSERT_TRUE(CDataMirror::Mirror("reader", counts, error)) << error;
        std::vector<ResultRecord> records;
        ASSERT_EQ(pc.doc->ResultsDatabase.FetchTestRecords(session, 701, records), 1);
        EXPECT_EQ(records.size(), 1u);
        EXPECT_TRUE(pc.sink->entries().empty()) << pc.sink->texts().front();
        CAccountDesk().LogOut();
    }
    const std::vector<std::string> plans = loggedPlans(pvtest::readFile(cluster->socketDir() + "/log"));
    int sessionLists = 0, recordLists = 0;
    for (const std::string& plan : plans) {
        for (const char* table : {"session", "test", "training"})
            EXPECT_EQ(plan.find(std::string("Seq Scan on ") + table + " "), std::string::npos) << plan;
        if (plan.find("FROM pravolin.session WHERE") != std::string::npos) ++sessionLists;
        if (plan.find("FROM pravolin.test ORDER BY id") != std::string::npos ||
            plan.find("FROM pravolin.training ORDER BY id") != std::string::npos)
            ++recordLists;
    }
    // The reads looked at are there: the session list at the Sign In and at
    // Synchronize, and both record lists of Synchronize.
    EXPECT_GE(sessionLists, 2) << plans.size() << " plans logged";
    EXPECT_EQ(recordLists, 2) << plans.size() << " plans logged";
}

INSTANTIATE_TEST_SUITE_P(Policies, ListenersReads,
                         ::testing::Values(PolicyLayout{"SetUpAnew", false},
                                           PolicyLayout{"SetUpByTheEarlierVersionThenAgain", true}));

// Two listener accounts whose codes differ only in case, made on a server
// before it refused such a code, would share the files that the program
// keeps under a code (saved training states, report files): neither signs
// in, and the refusal names both and what the administrator does about it.
// A tester's role of such a code is no hindrance (a tester keeps no such
// files), and once the administrator has removed the log-in of one, as told,
// the other signs in.
TEST_F(CentralServer, ListenerCodesThatDifferOnlyInCaseAreNamedAtSignInAndNeitherSignsIn) {
    // Made by hand, as the schema of before let them be made.
    auto listenerOfBefore = [](const std::string& account, const std::string& last, const std::string& password) {
        return cluster->superExec("CREATE ROLE \"" + account + "\" LOGIN PASSWORD '" + password +
                                  "' IN ROLE pravolin_listener; INSERT INTO pravolin.account VALUES ('" + account +
                                  "', '" + last + "', 'X'); SELECT pravolin.bound_account('" + account + "');");
    };
    ASSERT_EQ(listenerOfBefore("Q01", "Upper", "q pw"), "");
    ASSERT_EQ(listenerOfBefore("q01", "Lower", "q pw"), "");
    ASSERT_EQ(listenerOfBefore("\xc3\x98le", "Upper", "o pw"), "");
    ASSERT_EQ(listenerOfBefore("\xc3\xb8le", "Lower", "o pw"), "");
    ASSERT_EQ(cluster->superExec("CREATE ROLE \"R01\" LOGIN PASSWORD 'r pw' IN ROLE pravolin_tester;"), "");
    ASSERT_EQ(listenerOfBefore("r01", "Lower", "r pw"), "");

    struct Case {
        const char* what;
        std::string account, password, twin;  // 8-bit text, as typed at the log-in
    };
    const Case cases[] = {
        {"the capital one", "Q01", "q pw", "q01"},
        {"the small one", "q01", "q pw", "Q01"},
        {"a letter beyond ASCII", "\xf8le", "o pw", "\xd8le"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Computer pc(cluster->port());
        EXPECT_FALSE(pc.logIn(c.account, c.password, "Monday"));
        EXPECT_EQ(pc.doc->LoggedIn, 0);
        EXPECT_NE(pc.error.find("holds the listener account " + c.twin + " beside " + c.account +
                                ", a code that differs only in case"),
                  std::string::npos)
            << pc.error;
        EXPECT_NE(pc.error.find("saved training states and report files"), std::string::npos) << pc.error;
        EXPECT_NE(pc.error.find("administrator to keep only one of them"), std::string::npos) << pc.error;
        EXPECT_NE(pc.error.find("DROP ROLE"), std::string::npos) << pc.error;
    }
    {
        Computer pc(cluster->port());
        EXPECT_TRUE(pc.logIn("r01", "r pw", "Monday")) << pc.error;
    }
    ASSERT_EQ(cluster->superExec("DROP ROLE q01;"), "");
    Computer pc(cluster->port());
    EXPECT_TRUE(pc.logIn("Q01", "q pw", "Monday")) << pc.error;
}
