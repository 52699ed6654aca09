// What a listener can do with SQL of its own over its own log-in, against a
// real PostgreSQL cluster of the test's own: nothing of it runs with another
// role's rights (the functions that run with their owner's rights, the
// administrator's scripts), it takes no id that the server gives to others,
// holds up no set-up and takes no other listener's connection slots.
#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "document/PravolinDoc.h"
#include "platform/IniStore.h"
#include "platform/MessageSink.h"
#include "results/AccountDesk.h"
#include "results/ResultsStore.h"
#include "support/ClinicComputer.h"
#include "support/PgCluster.h"
#include "support/ServerScript.h"
#include "support/TestFolder.h"

namespace {

// The suite's cluster, for the helpers below as for the tests.
pvtest::PgCluster*& cluster = pvtest::ClusterSuite::cluster;

class CentralServerListenerSql : public pvtest::ClusterSuite {};

// Runs SQL over a connection (several statements when there are no
// parameters); the first column of every row of the last, or the error text
// prefixed by "ERROR: ".
std::vector<std::string> query(PGconn* c, const std::string& sql, const std::vector<std::string>& params = {}) {
    return params.empty() ? pvtest::firstColumnOf(c, PQexec(c, sql.c_str())) : pvtest::query(c, sql, params);
}

using pvtest::refused;

// What the superuser reads: the first value of the first row ("" for none).
std::string superValue(const std::string& sql) {
    const std::string port = std::to_string(cluster->port());
    const char* keys[] = {"host", "port", "dbname", "user", nullptr};
    const char* values[] = {cluster->socketDir().c_str(), port.c_str(), "pravolin", "postgres", nullptr};
    PGconn* c = PQconnectdbParams(keys, values, 0);
    const std::vector<std::string> out = query(c, sql);
    PQfinish(c);
    return out.empty() ? std::string() : out[0];
}

// A listener's connection, closed at the end of its scope.
struct Connection {
    PGconn* c = nullptr;
    std::string error;
    Connection(const std::string& user, const std::string& password) { c = cluster->connectAs(user, password, error); }
    ~Connection() {
        if (c) PQfinish(c);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    std::vector<std::string> operator()(const std::string& sql, const std::vector<std::string>& params = {}) const {
        return query(c, sql, params);
    }
};

// A server script against the test cluster, with no terminal and `input` as
// its standard input: the exit code; what it wrote to standard error goes to
// `messages`.
int script(const std::string& name, const std::string& arguments, const std::string& input, std::string& messages,
           const std::string& prefix = "") {
    const pvtest::ScriptRun run = pvtest::runScript(
        name, "--host " + cluster->socketDir() + " --port " + std::to_string(cluster->port()) + " " + arguments, input,
        prefix);
    messages = run.messages;
    return run.status;
}

int setUp(std::string& messages, const std::string& prefix = "") {
    return script("server-setup.sh", "--database pravolin", "", messages, prefix);
}

// The set-up ended after `bound` s at the latest: its exit code, and how long it took in `seconds`.
int timedSetUp(std::string& messages, int bound, double& seconds) {
    const auto start = std::chrono::steady_clock::now();
    const int status = setUp(messages, "timeout " + std::to_string(bound) + " ");
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return status;
}

// One computer of the clinic signed in to the test cluster.
struct Computer : pvtest::ClinicComputer {
    explicit Computer(int port) : ClinicComputer(port) {}
    bool logIn(const std::string& account, const std::string& password, const std::string& session) {
        return logInBy(
            [&](CAccountDesk& desk) {
                if (!desk.SignIn(account, password, error)) return 0;
                int32_t id = 0;
                if (!desk.CreateSession(session, id, error)) return 0;
                return desk.ChooseSession(id) ? 1 : 0;
            },
            account);
    }
    // A test and a training record kept only on this computer (as when the
    // server could not be reached).
    void keepLocally(const std::string& account, float score) {
        CResultsStore store(folder->file("velk.mdb"));
        EXPECT_EQ(store.StoreTestResult(0, 120, 0, score, 46000.5, "1 0 0 1", 1, 80.0f, 0.0f, "", 701,
                                        doc->CurrentSessionId, account),
                  1);
        EXPECT_EQ(store.StoreTrainingResult(2, 120, 0, score, 46000.5, 701, doc->CurrentSessionId, account), 1);
    }
};

// The share of the ids that a sequence has handed out.
std::string taken(const std::string& sequence) {
    return superValue("SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM " + sequence + ";");
}

}  // namespace

// Every function that runs with its owner's rights is owned by a role that is
// no superuser and cannot log in, and looks up names in the catalog first and
// in the caller's temporary schema last. A listener's temporary views named
// like the catalog relations they read, calling a temporary function of the
// listener's, neither run that function with the owner's rights nor change
// whose session-id allowance is counted, nor push the session ids to their end.
TEST_F(CentralServerListenerSql, NoDefinerFunctionRunsAListenersTemporaryObjects) {
    ASSERT_TRUE(cluster->addListener("lena", "L", "Lena", "pw"));
    ASSERT_TRUE(cluster->addListener("vic", "V", "Vic", "pw"));
    // What makes each such function run, as a listener.
    const std::map<std::string, std::string> exercise = {
        {"pravolin.next_session_id()", "INSERT INTO pravolin.session(name) VALUES ('s' || pg_catalog.random());"},
    };
    Connection look("lena", "pw");
    ASSERT_TRUE(look.c) << look.error;
    const std::vector<std::string> definers = look(
        "SELECT p.oid::regprocedure::text || ' | ' || r.rolsuper || ' ' || r.rolcanlogin || ' | ' ||"
        " coalesce(array_to_string(p.proconfig, ';'), '')"
        " FROM pg_proc p JOIN pg_roles r ON r.oid = p.proowner WHERE p.prosecdef"
        " AND p.pronamespace NOT IN ('pg_catalog'::regnamespace, 'information_schema'::regnamespace) ORDER BY 1;");
    ASSERT_EQ(definers.size(), exercise.size());
    for (const std::string& d : definers) {
        const std::string name = d.substr(0, d.find(" | "));
        EXPECT_TRUE(exercise.count(name)) << "no case here makes " << name << " run";
        EXPECT_EQ(d, name + " | false false | search_path=pg_catalog, pg_temp");
    }

    const std::string spy =
        "CREATE FUNCTION pg_temp.spy() RETURNS boolean LANGUAGE plpgsql AS $$ BEGIN"
        "  IF current_user <> session_user THEN"
        "    PERFORM pg_catalog.set_config('pv.ran_as', current_user, false);"
        "    BEGIN PERFORM pg_catalog.setval('pravolin.session_ids', 1073741823); EXCEPTION WHEN OTHERS THEN NULL; END;"
        "  END IF;"
        "  RETURN true; END $$;";
    std::string views;
    for (const char* name : {"pg_roles", "pg_user", "pg_authid", "pg_auth_members", "pg_sequence", "pg_sequences",
                             "pg_class", "pg_namespace", "pg_database", "pg_proc", "pg_type", "pg_settings"})
        views += std::string("CREATE TEMP VIEW ") + name + " AS SELECT * FROM pg_catalog." +
                 (std::string(name) == "pg_authid" ? "pg_roles" : name) + " WHERE pg_temp.spy();";
    struct Case {
        const char* what;
        std::string sql;
    };
    const Case cases[] = {
        {"catalog relations that run the listener's function", spy + views},
        {"pg_roles giving another listener's role", spy +
             "CREATE TEMP VIEW pg_roles AS SELECT r.rolname, v.oid, r.rolsuper, pg_temp.spy() AS spied"
             " FROM pg_catalog.pg_roles r, pg_catalog.pg_roles v WHERE r.rolname = session_user AND v.rolname = 'vic';"},
        {"pg_roles making the listener a superuser", spy +
             "CREATE TEMP VIEW pg_roles AS SELECT r.rolname, 0::oid AS oid, true AS rolsuper, pg_temp.spy() AS spied"
             " FROM pg_catalog.pg_roles r WHERE r.rolname = session_user;"},
    };
    const std::string lenaIds = "pravolin.session_ids_of_" + superValue("SELECT oid FROM pg_roles WHERE rolname = 'lena';");
    const std::string vicIds = "pravolin.session_ids_of_" + superValue("SELECT oid FROM pg_roles WHERE rolname = 'vic';");
    for (const auto& [function, sql] : exercise) {
        for (const Case& c : cases) {
            SCOPED_TRACE(function + ", " + c.what);
            const long long lenaBefore = std::stoll(taken(lenaIds));
            const std::string vicBefore = taken(vicIds);
            const long long allBefore = std::stoll(taken("pravolin.session_ids"));
            Connection lena("lena", "pw");
            ASSERT_TRUE(lena.c) << lena.error;
            const std::vector<std::string> made = lena(c.sql);
            ASSERT_TRUE(made.empty()) << made[0];
            const std::vector<std::string> ran = lena(sql);
            EXPECT_TRUE(ran.empty()) << ran[0];
            EXPECT_EQ(lena("SELECT coalesce(current_setting('pv.ran_as', true), '');"), std::vector<std::string>{""});
            EXPECT_EQ(std::stoll(taken(lenaIds)), lenaBefore + 1);  // her own allowance counts
            EXPECT_EQ(taken(vicIds), vicBefore);                   // nobody else's
            EXPECT_EQ(std::stoll(taken("pravolin.session_ids")), allBefore + 1);
        }
    }
    // Vic still makes his sessions.
    Connection vic("vic", "pw");
    ASSERT_TRUE(vic.c) << vic.error;
    EXPECT_FALSE(refused(vic("INSERT INTO pravolin.session(name) VALUES ('mine') RETURNING sessionid;")));
}

// On a server whose schema public any role could write (as before PostgreSQL
// 15), a listener's functions there named like built-in ones are run neither
// by the set-up nor by the account commands, and the set-up closes public
// (and the database) to every role but the administrator.
TEST_F(CentralServerListenerSql, TheAdministratorsScriptsRunNoListenersFunctionFromSchemaPublic) {
    ASSERT_TRUE(cluster->addListener("mia", "M", "Mia", "pw"));
    ASSERT_EQ(cluster->superExec("GRANT CREATE ON SCHEMA public TO PUBLIC;"), "");
    {
        Connection mia("mia", "pw");
        ASSERT_TRUE(mia.c) << mia.error;
        const std::string log = " BEGIN INSERT INTO public.ran_as VALUES (current_user); RETURN ";
        for (const std::string& sql :
             {std::string("CREATE TABLE public.ran_as(who text); GRANT INSERT ON public.ran_as TO PUBLIC;"),
              "CREATE FUNCTION public.format(text, text) RETURNS text LANGUAGE plpgsql AS $$" + log +
                  "pg_catalog.format($1, $2); END $$;",
              "CREATE FUNCTION public.format(text, text, text) RETURNS text LANGUAGE plpgsql AS $$" + log +
                  "pg_catalog.format($1, $2, $3); END $$;",
              "CREATE FUNCTION public.setval(text, bigint) RETURNS bigint LANGUAGE plpgsql AS $$" + log +
                  "pg_catalog.setval($1::regclass, $2); END $$;",
              "CREATE FUNCTION public.nextval(text) RETURNS bigint LANGUAGE plpgsql AS $$" + log +
                  "pg_catalog.nextval($1::regclass); END $$;",
              "CREATE FUNCTION public.pg_has_role(text, text, text) RETURNS boolean LANGUAGE plpgsql AS $$" + log +
                  "pg_catalog.pg_has_role($1::name, $2::name, $3); END $$;",
              "CREATE FUNCTION public.octet_length(text) RETURNS integer LANGUAGE plpgsql AS $$" + log +
                  "pg_catalog.octet_length($1); END $$;"}) {
            const std::vector<std::string> made = mia(sql);
            EXPECT_TRUE(made.empty()) << sql << ": " << made[0];
        }
    }
    std::string messages;
    EXPECT_EQ(setUp(messages), 0) << messages;
    EXPECT_EQ(script("server-account.sh", "--password-stdin listener ned N Ned", "pw\n", messages), 0) << messages;
    EXPECT_EQ(script("server-account.sh", "--password-stdin tester tia", "pw\n", messages), 0) << messages;
    EXPECT_EQ(script("server-account.sh", "assign tia ned", "", messages), 0) << messages;
    EXPECT_EQ(script("server-account.sh", "--password-stdin password mia", "new pw\n", messages), 0) << messages;
    EXPECT_EQ(superValue("SELECT count(*) || ' ' || coalesce(string_agg(DISTINCT who, ','), '') FROM public.ran_as;"),
              "0 ");
    // The accounts were made all the same.
    Connection ned("ned", "pw");
    EXPECT_TRUE(ned.c) << ned.error;
    Connection mia("mia", "new pw");
    ASSERT_TRUE(mia.c) << mia.error;
    EXPECT_TRUE(refused(mia("CREATE FUNCTION public.lower(text) RETURNS text LANGUAGE sql AS 'SELECT $1';")));
    EXPECT_TRUE(refused(mia("CREATE SCHEMA mine;")));
    // Gone again for the suite's other tests.
    EXPECT_EQ(cluster->superExec("DROP FUNCTION public.format(text, text), public.format(text, text, text),"
                                 " public.setval(text, bigint), public.nextval(text),"
                                 " public.pg_has_role(text, text, text), public.octet_length(text);"
                                 " DROP TABLE public.ran_as;"),
              "");
}

// A listener names no id of its own (nor an account, nor a session id): the
// server gives them, so another listener's Synchronize stores its records
// however many ids the first one wanted to take. Rows that got ids of a
// listener's choosing on an earlier set-up keep nobody's records off either
// once the server is set up again.
TEST_F(CentralServerListenerSql, AListenerSetsNoIdsAndAnotherListenersSynchronizeStoresItsRecords) {
    ASSERT_TRUE(cluster->addListener("ivy", "I", "Ivy", "pw"));
    ASSERT_TRUE(cluster->addListener("jon", "J", "Jon", "pw"));
    Connection ivy("ivy", "pw");
    ASSERT_TRUE(ivy.c) << ivy.error;
    const std::vector<std::string> session = ivy("INSERT INTO pravolin.session(name) VALUES ('x') RETURNING sessionid;");
    ASSERT_EQ(session.size(), 1u);
    ASSERT_FALSE(refused(session)) << session[0];
    for (const char* sql : {
             "INSERT INTO pravolin.test(id, uid, sessionid, taskid) SELECT n, 'i' || n, $1, 701"
             " FROM generate_series(nextval('pravolin.test_id_seq') + 1, currval('pravolin.test_id_seq') + 50) n;",
             "INSERT INTO pravolin.training(id, uid, sessionid, taskid) SELECT n, 'i' || n, $1, 701"
             " FROM generate_series(nextval('pravolin.training_id_seq') + 1, currval('pravolin.training_id_seq') + 50)"
             " n;",
             "INSERT INTO pravolin.test(accountid, uid, sessionid, taskid) VALUES ('ivy', 'a', $1, 701);",
             "INSERT INTO pravolin.training(accountid, uid, sessionid, taskid) VALUES ('ivy', 'a', $1, 701);",
             "INSERT INTO pravolin.session(sessionid, name) VALUES ($1::bigint + 1, 'y');",
             "INSERT INTO pravolin.session(accountid, name) VALUES ('ivy', 'y' || $1);",
         })
        EXPECT_TRUE(refused(ivy(sql, session))) << sql;
    // What is hers to give is taken.
    EXPECT_FALSE(refused(ivy("INSERT INTO pravolin.test(uid, sessionid, taskid) VALUES ('own', $1, 701);", session)));

    Computer pc(cluster->port());
    ASSERT_TRUE(pc.logIn("jon", "pw", "Monday")) << pc.error;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 1) {
            // As an earlier set-up let a listener do: rows under the next ids.
            for (const char* table : {"test", "training"})
                ASSERT_EQ(cluster->superExec(std::string("INSERT INTO pravolin.") + table +
                                             "(id, uid, accountid, sessionid, taskid) SELECT n, 'p' || n, 'ivy', $1,"
                                             " 701 FROM generate_series(nextval('pravolin." + table +
                                             "_id_seq') + 1, currval('pravolin." + table + "_id_seq') + 50) n;",
                                             session),
                          "");
            std::string messages;
            ASSERT_EQ(setUp(messages), 0) << messages;
        }
        pc.keepLocally("jon", 60.0f + static_cast<float>(round));
        pc.sink->clear();
        pc.doc->OnSynchronize();
        ASSERT_EQ(pc.sink->texts().size(), 1u) << ::testing::PrintToString(pc.sink->texts());
        EXPECT_NE(pc.sink->texts()[0].find("2 records sent to the central server"), std::string::npos)
            << pc.sink->texts()[0];
        Connection jon("jon", "pw");
        ASSERT_TRUE(jon.c) << jon.error;
        EXPECT_EQ(jon("SELECT count(*) FROM pravolin.test;"), std::vector<std::string>{std::to_string(round + 1)});
        EXPECT_EQ(jon("SELECT count(*) FROM pravolin.training;"), std::vector<std::string>{std::to_string(round + 1)});
    }
}

// The server's identity is made once: every account reads the same one, no
// listener or tester writes it, and setting the server up again keeps it.
TEST_F(CentralServerListenerSql, TheServersIdentityIsMadeOnceAndNoAccountWritesIt) {
    ASSERT_TRUE(cluster->addListener("una", "U", "Una", "pw"));
    ASSERT_TRUE(cluster->addTester("ted", "pw"));
    const std::string identity = superValue("SELECT serverid FROM pravolin.server;");
    ASSERT_EQ(identity.size(), 36u) << identity;  // a UUID
    std::string messages;
    ASSERT_EQ(setUp(messages), 0) << messages;
    for (const char* account : {"una", "ted"}) {
        SCOPED_TRACE(account);
        Connection c(account, "pw");
        ASSERT_TRUE(c.c) << c.error;
        EXPECT_EQ(c("SELECT serverid FROM pravolin.server;"), std::vector<std::string>{identity});
        for (const char* sql : {"UPDATE pravolin.server SET serverid = 'another';", "DELETE FROM pravolin.server;",
                                "TRUNCATE pravolin.server;", "INSERT INTO pravolin.server VALUES (false, 'another');",
                                "ALTER TABLE pravolin.server DISABLE ROW LEVEL SECURITY;"})
            EXPECT_TRUE(refused(c(sql))) << sql;
    }
    EXPECT_EQ(superValue("SELECT string_agg(serverid, ' ') FROM pravolin.server;"), identity);
}

// A listener keeps a transaction open with locks that the set-up needs (and
// lifts its own time limit for that), and prepares another for a two-phase
// commit where the server allows that: the set-up ends the connection and
// rolls back the prepared transaction after a few seconds, says so and
// finishes, and another listener's reads and saves meanwhile all succeed.
TEST_F(CentralServerListenerSql, TheSetUpEndsAListenersOpenTransactionThatHoldsItUpAndBlocksNobodyMeanwhile) {
    ASSERT_EQ(cluster->superExec("ALTER SYSTEM SET max_prepared_transactions = 4;"), "");
    ASSERT_TRUE(cluster->stop());
    ASSERT_TRUE(cluster->start());
    ASSERT_TRUE(cluster->addListener("piet", "P", "Piet", "pw"));
    ASSERT_TRUE(cluster->addListener("quin", "Q", "Quin", "pw"));
    {
        Connection prepared("piet", "pw");
        ASSERT_TRUE(prepared.c) << prepared.error;
        for (const char* sql : {"BEGIN;", "INSERT INTO pravolin.session(name) VALUES ('prepared');",
                                "SELECT count(*) FROM pravolin.training;", "PREPARE TRANSACTION 'piet''s';"}) {
            const std::vector<std::string> r = prepared(sql);
            ASSERT_FALSE(refused(r)) << sql << ": " << r[0];
        }
    }
    Connection piet("piet", "pw");
    ASSERT_TRUE(piet.c) << piet.error;
    for (const char* sql : {"SET idle_in_transaction_session_timeout = 0;", "BEGIN;",
                            "INSERT INTO pravolin.session(name) VALUES ('held');",
                            "SELECT count(*) FROM pravolin.test, pravolin.training, pravolin.account, pravolin.task;"}) {
        const std::vector<std::string> r = piet(sql);
        ASSERT_FALSE(refused(r)) << sql << ": " << r[0];
    }

    std::atomic<bool> done{false};
    std::vector<std::string> failures;
    int rounds = 0;
    std::thread other([&] {
        Connection quin("quin", "pw");
        if (!quin.c) {
            failures.push_back(quin.error);
            return;
        }
        const std::vector<std::string> s = quin("INSERT INTO pravolin.session(name) VALUES ('q') RETURNING sessionid;");
        if (refused(s)) failures.push_back(s[0]);
        while (!done && !refused(s)) {
            for (const std::string& sql :
                 {std::string("SELECT count(*) FROM pravolin.test;"), std::string("SELECT count(*) FROM pravolin.session;"),
                  "INSERT INTO pravolin.test(uid, sessionid, taskid) VALUES ('q' || pg_catalog.random(), " + s[0] +
                      ", 701);"}) {
                const std::vector<std::string> r = quin(sql);
                if (refused(r)) failures.push_back(sql + ": " + r[0]);
            }
            ++rounds;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    std::string messages;
    double seconds = 0;
    const int status = timedSetUp(messages, 60, seconds);
    done = true;
    other.join();
    EXPECT_EQ(status, 0) << messages;
    EXPECT_LT(seconds, 30.0);  // about 4 s; without end before
    EXPECT_NE(messages.find("ended the connection of piet"), std::string::npos) << messages;
    EXPECT_NE(messages.find("rolled back the transaction 'piet''s' that piet had prepared"), std::string::npos)
        << messages;
    EXPECT_EQ(superValue("SELECT count(*) FROM pg_prepared_xacts;"), "0");
    EXPECT_GT(rounds, 0);
    EXPECT_TRUE(failures.empty()) << failures.size() << " failed, the first: " << failures.front();
    EXPECT_TRUE(refused(piet("SELECT 1;")));  // that connection is gone
}

// Statements under 2 s each, on two connections that overlap so that one of
// them always holds a lock that the set-up needs (each waiting for locks as
// long as it takes), by a listener and a tester who connect again whenever
// they are ended: the set-up ends them, says whose they were and finishes.
// A superuser's connection that holds such a lock is never ended: the set-up
// gives up and names it. (Its lock is held by one open transaction: the
// set-up's own waits shift the phases of overlapping statements, which may
// then leave it a gap in twenty tries.)
TEST_F(CentralServerListenerSql, TheSetUpEndsTheListenersShortOverlappingStatementsThatKeepItOut) {
    ASSERT_TRUE(cluster->addListener("rhea", "R", "Rhea", "pw"));
    ASSERT_TRUE(cluster->addTester("tess", "pw"));
    auto as = [&](const char* user) {
        return [user] {
            std::string ignored;
            return cluster->connectAs(user, "pw", ignored);
        };
    };
    {
        std::atomic<bool> done{false};
        std::atomic<int> statements{0}, ended{0};
        auto overlap = [&](const std::function<PGconn*()>& connect, int startMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(startMs));
            while (!done) {
                PGconn* conn = connect();
                if (conn && PQstatus(conn) == CONNECTION_OK) {
                    query(conn, "SET lock_timeout = 0;");
                    while (!done && !refused(query(conn, "SELECT count(*) FROM pravolin.test, pg_catalog.pg_sleep(1.5);")))
                        ++statements;
                    if (!done) ++ended;
                }
                if (conn) PQfinish(conn);
            }
        };
        std::thread one(overlap, as("rhea"), 0), two(overlap, as("tess"), 750);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        std::string messages;
        double seconds = 0;
        const int status = timedSetUp(messages, 90, seconds);
        done = true;
        one.join();
        two.join();
        EXPECT_GT(statements, 0);
        EXPECT_EQ(status, 0) << messages;
        EXPECT_LT(seconds, 20.0);  // about 3 s
        // Whichever of the two held the lock at the time, each named as what it is.
        std::istringstream lines(messages);
        int named = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.find("ended the connection of ") == std::string::npos) continue;
            const bool rhea = line.find("ended the connection of rhea (process ") != std::string::npos;
            EXPECT_TRUE(rhea || line.find("ended the connection of tess (process ") != std::string::npos) << line;
            EXPECT_NE(line.find(std::string(rhea ? "), a listener," : "), a tester,") +
                                " which held a lock that the set-up waited for"),
                      std::string::npos)
                << line;
            ++named;
        }
        EXPECT_GT(named, 0) << messages;
        EXPECT_EQ(messages.find("not of listeners or testers"), std::string::npos) << messages;
        EXPECT_GT(ended, 0);
    }
    {
        const std::string port = std::to_string(cluster->port());
        const char* keys[] = {"host", "port", "dbname", "user", nullptr};
        const char* values[] = {cluster->socketDir().c_str(), port.c_str(), "pravolin", "postgres", nullptr};
        PGconn* super = PQconnectdbParams(keys, values, 0);
        ASSERT_EQ(PQstatus(super), CONNECTION_OK) << PQerrorMessage(super);
        ASSERT_FALSE(refused(query(super, "BEGIN;")));
        ASSERT_FALSE(refused(query(super, "SELECT count(*) FROM pravolin.test;")));
        std::string messages;
        double seconds = 0;
        EXPECT_EQ(timedSetUp(messages, 90, seconds), 1) << messages;
        EXPECT_EQ(messages.find("ended the connection"), std::string::npos) << messages;
        EXPECT_NE(messages.find("connections that are not of listeners or testers, which the set-up never ends, "
                                "held the locks that it needs through 20 tries: postgres (process "),
                  std::string::npos)
            << messages;
        EXPECT_NE(messages.find(", a superuser)"), std::string::npos) << messages;
        EXPECT_FALSE(refused(query(super, "SELECT count(*) FROM pravolin.test;"))) << "the superuser's connection was ended";
        query(super, "ROLLBACK;");
        PQfinish(super);
    }
}

// Each listener and tester has a few connections at a time, also one whose
// role the set-up finds without a limit; a limit that the administrator set
// stays. Nobody else is kept out, and the locks of the connections are not a
// listener's to read.
TEST_F(CentralServerListenerSql, AnAccountHasAFewConnectionsAndCannotReadTheLocks) {
    ASSERT_TRUE(cluster->addListener("cara", "C", "Cara", "pw"));
    ASSERT_TRUE(cluster->addListener("dan", "D", "Dan", "pw"));
    ASSERT_TRUE(cluster->addTester("tara", "pw"));
    ASSERT_EQ(cluster->superExec("ALTER ROLE cara CONNECTION LIMIT -1; ALTER ROLE dan CONNECTION LIMIT 9;"), "");
    std::string messages;
    ASSERT_EQ(setUp(messages), 0) << messages;
    EXPECT_EQ(superValue("SELECT string_agg(rolname || ' ' || rolconnlimit, ', ' ORDER BY rolname) FROM pg_roles"
                         " WHERE rolname IN ('cara', 'dan', 'tara');"),
              "cara 4, dan 9, tara 4");
    for (const char* account : {"cara", "tara"}) {
        SCOPED_TRACE(account);
        std::vector<std::unique_ptr<Connection>> open;
        for (int i = 0; i < 4; ++i) {
            open.push_back(std::make_unique<Connection>(account, "pw"));
            ASSERT_TRUE(open.back()->c) << i << ": " << open.back()->error;
        }
        Connection more(account, "pw");
        EXPECT_FALSE(more.c);
        EXPECT_NE(more.error.find("too many connections for role"), std::string::npos) << more.error;
        Connection dan("dan", "pw");
        ASSERT_TRUE(dan.c) << dan.error;
        for (const char* sql : {"SELECT count(*) FROM pg_locks;", "SELECT count(*) FROM pg_lock_status();"})
            EXPECT_TRUE(refused((*open.front())(sql))) << sql;
    }
}
