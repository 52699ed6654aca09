// The administrator's scripts (server-setup.sh, server-account.sh) and the
// server they reach: a stand-in that is not the clinic's server gets nothing
// of the superuser's password, in clear or as MD5, whether it offers no TLS,
// TLS with a certificate of its own, or TLS taken unchecked; without a
// terminal and a password, nothing is taken as the password (least of all
// the scripts' own SQL); over verified TLS, with the clinic's root
// certificate given as the README says, the scripts do their work, and over
// the server's own Unix socket they need no TLS; the account command says
// what it did, and never makes an account that exists, one whose code
// another account holds in another case, or one whose name the program
// cannot keep, anew; what holds a code is told in the script's own words,
// and an account's rows whose role is gone get their role again. A file that libpq does not use (a pgpass file,
// a root certificate) is named with why, and options after the command are
// told to go before it.
#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/FakePgServer.h"
#include "support/PgCluster.h"
#include "support/ServerScript.h"
#include "support/TestFolder.h"

namespace {

using Fake = pvtest::FakePgServer;
using FakeScript = Fake::Script;
using pvtest::runScript;
using pvtest::ScriptRun;

const std::string AdminPassword = "Admin-Secret-4711";

// A pgpass file in `folder` that gives `password` for every server, readable
// by its owner only (libpq ignores it otherwise); the prefix that has the
// scripts use it.
std::string pgpassFor(const pvtest::TestFolder& folder, const std::string& password) {
    const std::string path = folder.write("pgpass", "*:*:*:*:" + password + "\n");
    ::chmod(path.c_str(), 0600);
    return "PGPASSFILE=" + path + " ";
}

// A root certificate of an authority of the test's own, in `folder`.
std::string someRoot(const pvtest::TestFolder& folder) {
    const std::string root = folder.file("root.pem");
    const std::string cmd = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 1 -subj "
                            "'/CN=Some authority' -keyout " +
                            folder.file("root.key") + " -out " + root + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return root;
}

// The invocations of the scripts that reach the server, each after the
// connection options.
struct Invocation {
    const char* script;
    const char* arguments;
    const char* input;
};
const Invocation Invocations[] = {
    {"server-setup.sh", "", ""},
    {"server-account.sh", "--password-stdin listener lou L Lou", "lou's pw\n"},
    {"server-account.sh", "assign tia lou", ""},
};

// What the stand-in received holds nothing of the scripts' SQL.
void expectNoSql(const std::string& received) {
    for (const char* piece : {"SELECT", "pg_database", "pravolin.", "ALTER ROLE"})
        EXPECT_EQ(received.find(piece), std::string::npos) << piece;
}

// Runs `command` on a terminal of its own (python3's pty), answering every
// prompt of it (output that ends in ": ") with `answer`; all it wrote to the
// terminal in `shown`, and its exit code.
int onTerminal(const std::string& command, const std::string& answer, std::string& shown) {
    pvtest::TestFolder folder;
    const std::string driver = folder.write("drive.py", R"(import os, pty, select, sys, time
pid, fd = pty.fork()
if pid == 0:
    os.execvp("sh", ["sh", "-c", sys.argv[2]])
shown = b""
pending = b""
while True:
    ready, _, _ = select.select([fd], [], [], 120)
    if not ready:
        break
    try:
        data = os.read(fd, 4096)
    except OSError:
        break
    if not data:
        break
    shown += data
    pending += data
    if pending.endswith(b": "):
        time.sleep(0.1)
        os.write(fd, sys.argv[1].encode() + b"\n")
        pending = b""
open(sys.argv[3], "wb").write(shown)
_, status = os.waitpid(pid, 0)
sys.exit(os.WEXITSTATUS(status) if os.WIFEXITED(status) else 99)
)");
    auto quoted = [](const std::string& s) { return "'" + s + "'"; };
    const int status = std::system(("python3 " + driver + " " + quoted(answer) + " " + quoted(command) + " " +
                                    folder.file("shown") + " </dev/null >/dev/null 2>&1")
                                       .c_str());
    shown = folder.read("shown");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The length of the log-in's first message, which opens what a client sent
// over a Unix socket (no TLS request comes before it there).
std::size_t startupLength(const std::string& received) {
    std::size_t n = 0;
    for (int i = 0; i < 4; ++i) n = n << 8 | static_cast<unsigned char>(received[i]);
    return n;
}

}  // namespace

// A stand-in at --host that is not the clinic's server asks for the
// superuser's password in clear text or as MD5, offering no TLS, or TLS with
// a certificate that no clinic's authority signed (checked, or taken unchecked
// as the administrator said): the password from the pgpass file reaches it in
// no form, nor does any SQL, and the script says why it stopped.
TEST(ServerScripts, AServerThatCannotBeCheckedOrAsksForThePasswordInClearGetsNothingOfIt) {
    pvtest::TestFolder folder;
    const std::string pgpass = pgpassFor(folder, AdminPassword);
    const std::string root = someRoot(folder);
    struct Case {
        const char* what;
        FakeScript::Tls tls;
        FakeScript::Auth auth;
        std::string options;  // or the environment before the script
        std::string told;
        bool startupSent;  // whether the stand-in gets as far as the log-in's first message (the account)
    };
    const Case cases[] = {
        {"no TLS, clear text", FakeScript::Tls::No, FakeScript::Auth::ClearText, "PGSSLROOTCERT=" + root,
         "offers no TLS (encryption)", false},
        {"no TLS, MD5", FakeScript::Tls::No, FakeScript::Auth::Md5, "PGSSLROOTCERT=" + root,
         "offers no TLS (encryption)", false},
        {"TLS of another authority", FakeScript::Tls::Yes, FakeScript::Auth::ClearText, "--root-certificate " + root,
         "is not signed by the clinic's root certificate " + root, false},
        {"no TLS, taken unchecked", FakeScript::Tls::No, FakeScript::Auth::ClearText, "--unverified-tls",
         "offers no TLS (encryption)", false},
        {"unchecked TLS, clear text", FakeScript::Tls::Yes, FakeScript::Auth::ClearText, "--unverified-tls",
         "asked for the password of postgres in another form than SCRAM", true},
        {"unchecked TLS, MD5", FakeScript::Tls::Yes, FakeScript::Auth::Md5, "--unverified-tls",
         "asked for the password of postgres in another form than SCRAM", true},
    };
    for (const Case& c : cases) {
        for (const Invocation& i : Invocations) {
            SCOPED_TRACE(std::string(c.what) + ": " + i.script + " " + i.arguments);
            FakeScript script;
            script.tls = c.tls;
            script.auth = c.auth;
            Fake fake(script);
            ASSERT_GT(fake.port(), 0);
            const bool environment = c.options.rfind("PG", 0) == 0;
            const ScriptRun run = runScript(i.script,
                                            "--host localhost --port " + std::to_string(fake.port()) + " " +
                                                (environment ? "" : c.options) + " " + i.arguments,
                                            i.input, pgpass + (environment ? c.options + " " : "") + "timeout 60 ");
            EXPECT_NE(run.status, 0);
            EXPECT_NE(run.messages.find(c.told), std::string::npos) << run.messages;
            EXPECT_NE(run.messages.find("nothing was changed"), std::string::npos) << run.messages;
            const std::string received = fake.received();
            EXPECT_EQ(received.find(AdminPassword), std::string::npos);
            EXPECT_EQ(received.find("md5"), std::string::npos);
            EXPECT_EQ(received.find("lou's pw"), std::string::npos);
            EXPECT_EQ(received.find("postgres") != std::string::npos, c.startupSent) << received.size();
            expectNoSql(received);
        }
    }
}

// The server's own machine (a Unix socket), no terminal, and no password
// from PGPASSWORD or a pgpass file, where the server asks for one: nothing is
// sent as the password (the scripts' SQL least of all), and the script says
// how to give it.
TEST(ServerScripts, WithoutATerminalOrAPasswordNothingIsSentAsThePassword) {
    pvtest::TestFolder folder;
    for (const FakeScript::Auth auth : {FakeScript::Auth::ClearText, FakeScript::Auth::Scram}) {
        for (const Invocation& i : Invocations) {
            SCOPED_TRACE(std::string(auth == FakeScript::Auth::ClearText ? "clear text" : "SCRAM") + ": " + i.script +
                         " " + i.arguments);
            FakeScript script;
            script.auth = auth;
            script.socketDir = folder.path();
            Fake fake(script);
            ASSERT_GT(fake.port(), 0);
            const ScriptRun run = runScript(
                i.script, "--host " + folder.path() + " --port " + std::to_string(fake.port()) + " " + i.arguments,
                i.input, "timeout 60 env -u PGPASSWORD ");
            EXPECT_NE(run.status, 0);
            EXPECT_NE(run.messages.find("asks for the password of postgres, and there is no terminal to ask for it"),
                      std::string::npos)
                << run.messages;
            EXPECT_NE(run.messages.find("pgpass"), std::string::npos) << run.messages;
            const std::string received = fake.received();
            expectNoSql(received);
            EXPECT_EQ(received.find("lou's pw"), std::string::npos);
            // The log-in's first message (the account) and no answer to the request for a password.
            const std::size_t length = received.size() >= 4 ? startupLength(received) : 0;
            ASSERT_GT(length, 0u);
            EXPECT_NE(received.find("postgres"), std::string::npos);
            EXPECT_TRUE(received.size() == length || received[length] != 'p') << received.size();
        }
    }
}

class ServerScriptsOnTheCluster : public pvtest::ClusterSuite {};

// The test cluster with TLS (its certificate made for "localhost" by an
// authority of its own) and a SCRAM password for the superuser in a pgpass
// file: with the root certificate given by --root-certificate or by libpq's
// PGSSLROOTCERT, the set-up and the account command do their work over
// verified TLS; another authority's root, another name than the
// certificate's, or no root certificate at all are refused with a message
// naming what to change, and so is a run without a terminal or a password.
TEST_F(ServerScriptsOnTheCluster, OverVerifiedTlsTheScriptsWorkWithTheRootCertificateGivenAsTheReadmeSays) {
    std::string root, otherRoot;
    ASSERT_TRUE(cluster->enableTls(root, otherRoot));
    ASSERT_EQ(cluster->superExec("ALTER ROLE postgres PASSWORD '" + AdminPassword + "';"), "");
    pvtest::TestFolder folder;
    const std::string pgpass = pgpassFor(folder, AdminPassword);
    const std::string at = "--host localhost --port " + std::to_string(cluster->port()) + " ";

    ScriptRun run = runScript("server-setup.sh", at + "--root-certificate " + root, "", pgpass);
    ASSERT_EQ(run.status, 0) << run.messages;
    EXPECT_NE(run.out.find("The Pravolin schema and roles are in place in pravolin on localhost"), std::string::npos)
        << run.out;
    run = runScript("server-account.sh", at + "--password-stdin listener lee Lane Lee", "lee's pw\n",
                    pgpass + "PGSSLROOTCERT=" + root + " ");
    ASSERT_EQ(run.status, 0) << run.messages;
    EXPECT_NE(run.out.find("Made the listener account lee"), std::string::npos) << run.out;
    std::string error;
    PGconn* lee = cluster->connectAs("lee", "lee's pw", error);
    EXPECT_NE(lee, nullptr) << error;
    if (lee) PQfinish(lee);
    // TLS taken unchecked, as said in so many words, still signs in by SCRAM.
    run = runScript("server-account.sh", at + "--unverified-tls --password-stdin tester tim", "tim's pw\n", pgpass);
    EXPECT_EQ(run.status, 0) << run.messages;
    // Or kept as ~/.postgresql/root.crt of HOME, where libpq and the program
    // look (not the home that the password database gives this user).
    const std::string home = folder.file("home");
    folder.write("home/.postgresql/root.crt", pvtest::readFile(root));
    run = runScript("server-account.sh", at + "--password-stdin tester tam", "tam's pw\n",
                    pgpass + "HOME=" + home + " env -u PGSSLROOTCERT ");
    EXPECT_EQ(run.status, 0) << run.messages;
    EXPECT_NE(run.out.find("Made the tester account tam"), std::string::npos) << run.out;

    struct Refused {
        const char* what;
        std::string arguments;
        std::string prefix;
        std::string told;
    };
    const Refused refused[] = {
        {"another authority's root", at + "--root-certificate " + otherRoot, pgpass,
         "is not signed by the clinic's root certificate " + otherRoot},
        {"an address for the name", "--host 127.0.0.1 --port " + std::to_string(cluster->port()) +
                                        " --root-certificate " + root,
         pgpass, "is not made for the name 127.0.0.1: give --host the name"},
        {"no root certificate", at, pgpass, "Give it with --root-certificate FILE (or PGSSLROOTCERT=FILE)"},
        {"none in HOME", at, pgpass + "HOME=" + folder.file("empty") + " env -u PGSSLROOTCERT ",
         "cannot read " + folder.file("empty") + "/.postgresql/root.crt"},
        {"no password", at + "--root-certificate " + root, "env -u PGPASSWORD ",
         "asks for the password of postgres, and there is no terminal to ask for it"},
    };
    for (const Refused& r : refused) {
        for (const Invocation& i : {Invocations[0], Invocations[1]}) {
            SCOPED_TRACE(std::string(r.what) + ": " + i.script);
            run = runScript(i.script, r.arguments + " " + i.arguments, i.input, r.prefix);
            EXPECT_NE(run.status, 0);
            EXPECT_NE(run.messages.find(r.told), std::string::npos) << run.messages;
        }
    }

    // At a terminal, with no pgpass file, the set-up asks for the password
    // once, however many connections it opens.
    std::string shown;
    EXPECT_EQ(onTerminal("env -u PGPASSWORD " + std::string(PV_SOURCE_DIR) + "/scripts/server-setup.sh " + at +
                             "--root-certificate " + root,
                         AdminPassword, shown),
              0)
        << shown;
    const std::string prompt = "Password of postgres on localhost:" + std::to_string(cluster->port()) + ": ";
    const std::size_t asked = shown.find(prompt);
    EXPECT_NE(asked, std::string::npos) << shown;
    EXPECT_EQ(shown.find("Password", asked + 1), std::string::npos) << shown;
    EXPECT_EQ(shown.find(AdminPassword), std::string::npos) << shown;
    EXPECT_NE(shown.find("The Pravolin schema and roles are in place"), std::string::npos) << shown;
}

// Over the server's own Unix socket the scripts need no TLS and no root
// certificate, and every command of the account script says what it did.
TEST_F(ServerScriptsOnTheCluster, OverTheUnixSocketNoTlsIsNeededAndTheAccountCommandSaysWhatItDid) {
    const std::string at = "--host " + cluster->socketDir() + " --port " + std::to_string(cluster->port()) + " ";
    const std::string where = " in pravolin on " + cluster->socketDir() + ":" + std::to_string(cluster->port()) + ".";
    pvtest::TestFolder folder;
    const std::string passwordFile = folder.write("pw.txt", "tia's pw\n");
    struct Step {
        std::string arguments;
        const char* input;
        std::string said;
    };
    const Step steps[] = {
        {"", "", "The Pravolin schema and roles are in place" + where},
        {"--password-stdin listener lou Lane Lou", "lou's pw\n",
         "Made the listener account lou (Lane, Lou) with its password" + where},
        {"--password-file " + passwordFile + " tester tia", "", "Made the tester account tia with its password" + where},
        {"assign tia lou", "", "The tester tia now reads the results of the listener lou" + where},
        {"--password-stdin password lou", "lou's new pw\n", "Set a new password for the account lou" + where},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.arguments);
        const ScriptRun run =
            runScript(s.arguments.empty() ? "server-setup.sh" : "server-account.sh", at + s.arguments, s.input,
                      "PGSSLROOTCERT=/nonexistent/root.crt ");
        EXPECT_EQ(run.status, 0) << run.messages;
        EXPECT_EQ(run.out, s.said + "\n");
    }
    std::string error;
    PGconn* lou = cluster->connectAs("lou", "lou's new pw", error);
    EXPECT_NE(lou, nullptr) << error;
    if (lou) PQfinish(lou);
}

// Both scripts name the ways to give the root certificate and the option
// that takes TLS unchecked in their help, and how they get the password.
TEST(ServerScripts, TheHelpNamesTheRootCertificateTheUncheckedTlsAndThePasswordSources) {
    for (const char* name : {"server-setup.sh", "server-account.sh"}) {
        SCOPED_TRACE(name);
        const ScriptRun run = runScript(name, "--help");
        EXPECT_EQ(run.status, 0) << run.messages;
        for (const char* said : {"--root-certificate FILE", "PGSSLROOTCERT", "--unverified-tls", "--host HOST",
                                 "/var/run/postgresql", "pgpass", "asked for once at the terminal"})
            EXPECT_NE(run.out.find(said), std::string::npos) << said;
    }
}

namespace {

// The connection options that reach the suite's cluster over its socket.
std::string onTheSocket() {
    return "--host " + pvtest::ClusterSuite::cluster->socketDir() + " --port " +
           std::to_string(pvtest::ClusterSuite::cluster->port()) + " ";
}

bool roleExists(const std::string& role) {
    return pvtest::ClusterSuite::cluster->superExec(
               "DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = $r$" + role +
               "$r$) THEN RAISE EXCEPTION 'missing'; END IF; END $$;") == "";
}

// Whether `account` signs in with `password`; its own account row's names
// ("LAST, FIRST") in `names` when it does.
bool signsIn(const std::string& account, const std::string& password, std::string* names = nullptr) {
    std::string error;
    PGconn* c = pvtest::ClusterSuite::cluster->connectAs(account, password, error);
    if (!c) return false;
    if (names) {
        const std::vector<std::string> rows =
            pvtest::column(c, "SELECT lastname || ', ' || firstname FROM pravolin.account;");
        *names = rows.size() == 1 ? rows[0] : "";
    }
    PQfinish(c);
    return true;
}

// What `sql` selects (its first column) over a connection as `account`;
// one "ERROR: ..." row when it cannot sign in.
std::vector<std::string> readAs(const std::string& account, const std::string& password, const char* sql) {
    std::string error;
    PGconn* c = pvtest::ClusterSuite::cluster->connectAs(account, password, error);
    if (!c) return {"ERROR: " + error};
    std::vector<std::string> rows = pvtest::column(c, sql);
    PQfinish(c);
    return rows;
}

// A making of an account by the schema's function over a connection of its
// own, left open (not committed) until the test commits it.
struct OpenMaking {
    std::unique_ptr<PGconn, void (*)(PGconn*)> conn{nullptr, PQfinish};
    bool begin(const std::string& adminPassword, const std::string& sql) {
        std::string error;
        conn.reset(pvtest::ClusterSuite::cluster->connectAs("postgres", adminPassword, error));
        if (!conn) {
            ADD_FAILURE() << error;
            return false;
        }
        for (const std::string& step : {std::string("BEGIN;"), sql})
            if (pvtest::refused(pvtest::query(conn.get(), step))) {
                ADD_FAILURE() << step;
                return false;
            }
        return true;
    }
    void commit() {
        pvtest::query(conn.get(), "COMMIT;");
        conn.reset();
    }
};

// Whether a statement holding `piece` waits for a lock, within two minutes.
bool waitsForALock(const std::string& piece) {
    for (int i = 0; i < 1200; ++i) {
        if (pvtest::ClusterSuite::cluster->superExec(
                "DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND query LIKE "
                "$p$%" + piece + "%$p$) THEN RAISE EXCEPTION 'not yet'; END IF; END $$;") == "")
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

}  // namespace

// An account that exists is never made again: neither its names nor its
// password change, whoever gives its code to `listener` or `tester` again
// (with a password from standard input or at a terminal, or at the same
// moment as the first making), and the command says so and how to give it a
// new password, which `password` still does.
TEST_F(ServerScriptsOnTheCluster, AnAccountThatExistsIsNeverMadeAgainAndPasswordStillSetsItsPassword) {
    const std::string at = onTheSocket();
    ScriptRun run = runScript("server-setup.sh", at);
    ASSERT_EQ(run.status, 0) << run.messages;
    run = runScript("server-account.sh", at + "--password-stdin listener kit Kell Kit", "kit's pw\n");
    ASSERT_EQ(run.status, 0) << run.messages;
    run = runScript("server-account.sh", at + "--password-stdin tester tao", "tao's pw\n");
    ASSERT_EQ(run.status, 0) << run.messages;

    struct Again {
        const char* what;
        std::string arguments;
        bool atATerminal;
        std::string told;
    };
    const Again again[] = {
        {"listener", "--password-stdin listener kit Other Otto", false,
         "the listener account kit (Kell, Kit) exists already"},
        {"listener at a terminal", "listener kit Other Otto", true,
         "the listener account kit (Kell, Kit) exists already"},
        {"tester", "--password-stdin tester tao", false, "the tester account tao exists already"},
    };
    for (const Again& a : again) {
        SCOPED_TRACE(a.what);
        std::string said;
        int status = 0;
        if (a.atATerminal) {
            status = onTerminal(std::string(PV_SOURCE_DIR) + "/scripts/server-account.sh " + at + a.arguments,
                                "intruder pw", said);
            // Refused before the password is asked for.
            EXPECT_EQ(said.find("Enter new password"), std::string::npos) << said;
        } else {
            run = runScript("server-account.sh", at + a.arguments, "intruder pw\n");
            status = run.status;
            said = run.messages;
            EXPECT_EQ(run.out, "");
        }
        EXPECT_NE(status, 0);
        EXPECT_NE(said.find(a.told), std::string::npos) << said;
        EXPECT_NE(said.find("nothing of it was changed"), std::string::npos) << said;
        const std::string account = a.told.substr(a.told.find("account ") + 8, 3);
        EXPECT_NE(said.find("password " + account), std::string::npos) << said;
    }
    std::string names;
    EXPECT_TRUE(signsIn("kit", "kit's pw", &names));
    EXPECT_EQ(names, "Kell, Kit");
    EXPECT_FALSE(signsIn("kit", "intruder pw"));
    EXPECT_TRUE(signsIn("tao", "tao's pw"));
    EXPECT_FALSE(signsIn("tao", "intruder pw"));

    run = runScript("server-account.sh", at + "--password-stdin password kit", "kit's new pw\n");
    EXPECT_EQ(run.status, 0) << run.messages;
    EXPECT_TRUE(signsIn("kit", "kit's new pw", &names));
    EXPECT_EQ(names, "Kell, Kit");
    EXPECT_FALSE(signsIn("kit", "kit's pw"));

    // A second making of a code while the first is not yet committed waits
    // for it and is refused like any other.
    ASSERT_EQ(cluster->superExec("ALTER ROLE postgres PASSWORD '" + AdminPassword + "';"), "");
    std::string error;
    std::unique_ptr<PGconn, void (*)(PGconn*)> first(cluster->connectAs("postgres", AdminPassword, error), PQfinish);
    ASSERT_NE(first, nullptr) << error;
    for (const char* sql : {"BEGIN;", "SELECT count(*) FROM pravolin.add_listener('zed', 'First', 'Zed');",
                            "ALTER ROLE zed PASSWORD 'zed''s pw';"})
        ASSERT_FALSE(pvtest::refused(pvtest::query(first.get(), sql))) << sql;
    ScriptRun second;
    std::thread making([&] {
        second = runScript("server-account.sh", at + "--password-stdin listener zed Second Zoe", "zoe's pw\n",
                           "timeout 120 ");
    });
    bool waiting = false;
    for (int i = 0; i < 1200 && !waiting; ++i) {
        waiting = cluster->superExec("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_stat_activity WHERE wait_event_type ="
                                     " 'Lock' AND query LIKE '%add_listener%Zoe%') THEN RAISE EXCEPTION 'not yet';"
                                     " END IF; END $$;") == "";
        if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(waiting);
    pvtest::query(first.get(), "COMMIT;");
    first.reset();
    making.join();
    EXPECT_NE(second.status, 0);
    EXPECT_NE(second.messages.find("the listener account zed (First, Zed) exists already"), std::string::npos)
        << second.messages;
    EXPECT_TRUE(signsIn("zed", "zed's pw", &names));
    EXPECT_EQ(names, "First, Zed");
    EXPECT_FALSE(signsIn("zed", "zoe's pw"));
}

// A code is one account whatever its case (the program keeps a listener's
// files under the code in capitals): `listener` and `tester` refuse a code
// that another account holds in another case, whatever the kinds, also
// beyond ASCII and when the two are made at the same moment, and say which
// account holds it; nothing is made and the account that holds it is as it
// was.
TEST_F(ServerScriptsOnTheCluster, ACodeThatAnotherAccountHoldsInAnotherCaseIsRefusedAlsoWhenBothAreMadeAtOnce) {
    const std::string at = onTheSocket();
    ScriptRun run = runScript("server-setup.sh", at);
    ASSERT_EQ(run.status, 0) << run.messages;
    for (const char* making : {"listener A17 Doe Jane", "tester T03", "listener \xc3\x89mile Eck Emil"}) {
        run = runScript("server-account.sh", at + "--password-stdin " + making, "first pw\n");
        ASSERT_EQ(run.status, 0) << making << ": " << run.messages;
    }
    struct Case {
        const char* what;
        std::string arguments;
        std::string role;
        std::string told;
    };
    const Case cases[] = {
        {"a listener beside a listener", "listener a17 Other Otto", "a17",
         "in another case, by the listener account A17 (Doe, Jane)"},
        {"a tester beside a tester", "tester t03", "t03", "in another case, by the tester account T03"},
        {"a tester beside a listener", "tester a17", "a17", "in another case, by the listener account A17 (Doe, Jane)"},
        {"a listener beside a tester", "listener t03 Tess Tom", "t03", "in another case, by the tester account T03"},
        {"a letter beyond ASCII", "listener \xc3\xa9mile Other Emil", "\xc3\xa9mile",
         "in another case, by the listener account \xc3\x89mile (Eck, Emil)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run = runScript("server-account.sh", at + "--password-stdin " + c.arguments, "second pw\n");
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.messages.find("the name " + c.role + " is held"), std::string::npos) << run.messages;
        EXPECT_NE(run.messages.find(c.told), std::string::npos) << run.messages;
        EXPECT_NE(run.messages.find("Nothing was changed"), std::string::npos) << run.messages;
        EXPECT_FALSE(roleExists(c.role));
    }
    std::string names;
    EXPECT_TRUE(signsIn("A17", "first pw", &names));
    EXPECT_EQ(names, "Doe, Jane");
    EXPECT_EQ(cluster->superExec("DO $$ BEGIN IF EXISTS (SELECT FROM pravolin.account WHERE accountid IN ('a17', "
                                 "'t03', '\xc3\xa9mile')) THEN RAISE EXCEPTION 'made'; END IF; END $$;"),
              "");

    // The second of two makings at the same moment waits for the first and
    // is refused the same way.
    ASSERT_EQ(cluster->superExec("ALTER ROLE postgres PASSWORD '" + AdminPassword + "';"), "");
    struct AtOnce {
        const char* what;
        std::string first, second, piece, role, told;
    };
    const AtOnce atOnce[] = {
        {"two listeners", "SELECT pravolin.add_listener('Ugo', 'First', 'Ugo');", "listener ugo Second Zoe",
         "add_listener%Zoe", "ugo", "in another case, by the listener account Ugo (First, Ugo)"},
        {"two testers", "SELECT pravolin.add_tester('Pia');", "tester pIA", "add_tester%pIA", "pIA",
         "in another case, by the tester account Pia"},
    };
    for (const AtOnce& a : atOnce) {
        SCOPED_TRACE(a.what);
        OpenMaking first;
        ASSERT_TRUE(first.begin(AdminPassword, a.first));
        ScriptRun second;
        std::thread making([&] {
            second = runScript("server-account.sh", at + "--password-stdin " + a.second, "second pw\n",
                               "timeout 120 ");
        });
        const bool waiting = waitsForALock(a.piece);
        first.commit();
        making.join();
        EXPECT_TRUE(waiting);
        EXPECT_NE(second.status, 0);
        EXPECT_NE(second.messages.find(a.told), std::string::npos) << second.messages;
        EXPECT_FALSE(roleExists(a.role));
    }
}

// What holds a code is told in the script's own words, with that nothing
// was changed and a command that works: a tester's name given to
// `listener` and a listener's to `tester`; a listener's role without its
// account row (kept as it is: the role is removed first, as told); and the
// rows of an account whose role is gone (a database put back without its
// roles), for which `password` and the other kind are refused, and
// `listener` or `tester` makes its role again, keeping its rows and
// sessions, and says so.
TEST_F(ServerScriptsOnTheCluster, WhatHoldsACodeIsToldInTheScriptsWordsAndARowWithoutItsRoleGetsItAgain) {
    const std::string at = onTheSocket();
    ScriptRun run = runScript("server-setup.sh", at);
    ASSERT_EQ(run.status, 0) << run.messages;
    for (const char* making : {"listener B21 Bell Bo", "tester T04", "listener kai Kell Kai", "tester tova"}) {
        run = runScript("server-account.sh", at + "--password-stdin " + making, "first pw\n");
        ASSERT_EQ(run.status, 0) << making << ": " << run.messages;
    }
    run = runScript("server-account.sh", at + "assign tova B21");
    ASSERT_EQ(run.status, 0) << run.messages;
    ASSERT_EQ(cluster->superExec("INSERT INTO pravolin.session (accountid, name) VALUES ('kai', 'Monday');"), "");
    // The roles gone, their rows kept; a listener's role without its row.
    ASSERT_EQ(cluster->superExec("DROP ROLE kai;"), "");
    ASSERT_EQ(cluster->superExec("DROP ROLE tova;"), "");
    ASSERT_EQ(cluster->superExec("CREATE ROLE orphan LOGIN PASSWORD 'orphan pw' IN ROLE pravolin_listener;"), "");

    struct Refusal {
        const char* what;
        std::string arguments;
        std::vector<std::string> told;
    };
    const Refusal refusals[] = {
        {"a tester named as a listener", "tester B21",
         {"B21 is the listener account B21 (Bell, Bo)", "nothing was changed", "tester NAME (another name)"}},
        {"a listener named as a tester", "listener T04 Tull Tom",
         {"T04 is the tester account T04", "nothing was changed", "listener NAME LASTNAME FIRSTNAME (another name)"}},
        {"a role without its row", "listener orphan Ohm Olga",
         {"orphan is a listener's role", "without its account row", "nothing was changed",
          "-c 'DROP ROLE \"orphan\"'", "listener orphan LASTNAME FIRSTNAME"}},
        {"a password for a row without its role", "password kai",
         {"kai is the listener account kai (Kell, Kai)", "whose role is gone", "its 1 session are there",
          "nothing was changed", "listener kai Kell Kai"}},
        {"a tester named as a row without its role", "tester kai",
         {"kai is the listener account kai (Kell, Kai)", "whose role is gone", "listener kai Kell Kai"}},
        {"a listener named as a tester whose role is gone", "listener tova Tova Tina",
         {"tova is the tester account tova", "whose role is gone", "given 1 listener", "nothing was changed",
          "tester tova"}},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        run = runScript("server-account.sh", at + "--password-stdin " + r.arguments, "other pw\n");
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.out, "");
        for (const std::string& told : r.told) EXPECT_NE(run.messages.find(told), std::string::npos) << run.messages;
        EXPECT_EQ(run.messages.find("ERROR"), std::string::npos) << run.messages;
    }
    std::string names;
    EXPECT_TRUE(signsIn("B21", "first pw", &names));
    EXPECT_EQ(names, "Bell, Bo");
    EXPECT_TRUE(signsIn("T04", "first pw"));
    EXPECT_TRUE(signsIn("orphan", "orphan pw"));
    EXPECT_FALSE(roleExists("kai"));
    EXPECT_FALSE(roleExists("tova"));

    // The commands told work.
    ASSERT_EQ(cluster->superExec("DROP ROLE \"orphan\";"), "");
    run = runScript("server-account.sh", at + "--password-stdin listener orphan Ohm Olga", "olga's pw\n");
    EXPECT_EQ(run.status, 0) << run.messages;
    EXPECT_TRUE(signsIn("orphan", "olga's pw", &names));
    EXPECT_EQ(names, "Ohm, Olga");

    run = runScript("server-account.sh", at + "--password-stdin listener kai Other Otto", "kai's new pw\n");
    EXPECT_EQ(run.status, 0) << run.messages;
    EXPECT_NE(run.out.find("Made the role of the listener account kai again, with its password"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("its row (Kell, Kai) and its 1 session were kept as they were"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("The names given, Other, Otto, were not used"), std::string::npos) << run.out;
    EXPECT_TRUE(signsIn("kai", "kai's new pw", &names));
    EXPECT_EQ(names, "Kell, Kai");
    EXPECT_EQ(readAs("kai", "kai's new pw", "SELECT name FROM pravolin.session;"), std::vector<std::string>{"Monday"});

    run = runScript("server-account.sh", at + "--password-stdin tester tova", "tova's new pw\n");
    EXPECT_EQ(run.status, 0) << run.messages;
    EXPECT_NE(run.out.find("Made the role of the tester account tova again, with its password"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("it still reads the results of the 1 listener given to it"), std::string::npos) << run.out;
    EXPECT_EQ(readAs("tova", "tova's new pw", "SELECT accountid FROM pravolin.account;"),
              std::vector<std::string>{"B21"});
}

// The program keeps its text in Windows-1252 (Western European letters,
// digits and punctuation) and each name on one line: an account name, last
// name or first name with other characters or with a control character (a
// newline, a tab, ESC, DEL) is refused, naming them, before anything is made
// or a password is read; what the program keeps (the euro sign among them)
// is made.
TEST_F(ServerScriptsOnTheCluster, ANameThatTheProgramCannotKeepIsRefusedBeforeAnythingIsMade) {
    const std::string at = onTheSocket();
    ScriptRun run = runScript("server-setup.sh", at);
    ASSERT_EQ(run.status, 0) << run.messages;
    struct Case {
        const char* what;
        std::string arguments;
        std::string role;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"account name", "listener \xc5\x81ukasz Lis Luk", "\xc5\x81ukasz",
         {"the account name \"\xc5\x81ukasz\" holds characters that Pravolin cannot keep: \"\xc5\x81\" (U+0141)"}},
        {"last name", "listener zofia \xc5\xbb" "ak Zofia", "zofia",
         {"the last name \"\xc5\xbb" "ak\" holds characters that Pravolin cannot keep: \"\xc5\xbb\" (U+017B)"}},
        {"first name, two characters", "listener djordje Berg \xc4\x90or\xc4\x91" "e", "djordje",
         {"the first name \"\xc4\x90or\xc4\x91" "e\"", "\"\xc4\x90\" (U+0110), \"\xc4\x91\" (U+0111)"}},
        {"a tester", "tester \xc5\x81" "ucja", "\xc5\x81" "ucja", {"the account name \"\xc5\x81" "ucja\""}},
        {"a letter and a combining mark", "listener rene Roy Rene\xcc\x81", "rene", {"\"\xcc\x81\" (U+0301)"}},
        // The program's fields hold one line: no control character.
        {"a newline in an account name", "listener 'new\nline' New Line", "new\nline",
         {"the account name \"new\\nline\" holds a newline (U+000A)", "on one line of its own"}},
        {"a tab in a last name", "listener tabby 'Tab\tby' Tom", "tabby",
         {"the last name \"Tab\\tby\" holds a tab (U+0009)"}},
        {"ESC and DEL in a tester", "tester 'e\x1bsc\x7f'", "e\x1bsc\x7f",
         {"the account name \"e\\x1bsc\\x7f\" holds ESC (U+001B), DEL (U+007F)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run = runScript("server-account.sh", at + "--password-stdin " + c.arguments, "pw\n");
        EXPECT_NE(run.status, 0);
        for (const std::string& told : c.told) EXPECT_NE(run.messages.find(told), std::string::npos) << run.messages;
        EXPECT_NE(run.messages.find("Nothing was changed"), std::string::npos) << run.messages;
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(roleExists(c.role));
        // Without a password source and a terminal the name is still what is told.
        run = runScript("server-account.sh", at + c.arguments);
        EXPECT_NE(run.messages.find(c.told[0]), std::string::npos) << run.messages;
    }
    // The server's own functions refuse them too.
    for (const char* sql : {"SELECT pravolin.add_listener(E'new\\nline', 'New', 'Line');",
                            "SELECT pravolin.add_listener('tabby', E'Tab\\tby', 'Tom');",
                            "SELECT pravolin.add_tester(E'e\\x1bsc\\x7f');"}) {
        SCOPED_TRACE(sql);
        EXPECT_NE(cluster->superExec(sql).find("control character"), std::string::npos);
    }
    EXPECT_FALSE(roleExists("new\nline"));
    EXPECT_FALSE(roleExists("tabby"));
    run = runScript("server-account.sh",
                    at + "--password-stdin listener s\xc3\xb8ren \xc3\x86r\xc3\xb8 S\xc3\xb8ren\xe2\x82\xac", "pw\n");
    EXPECT_EQ(run.status, 0) << run.messages;
    std::string names;
    EXPECT_TRUE(signsIn("s\xc3\xb8ren", "pw", &names));
    EXPECT_EQ(names, "\xc3\x86r\xc3\xb8, S\xc3\xb8ren\xe2\x82\xac");
}

// A pgpass file that libpq does not use (its mode lets others read it, or it
// is a folder), named by PGPASSFILE or as ~/.pgpass of HOME: the script names
// the file and why libpq passed it over, and the server gets nothing.
TEST(ServerScripts, APgpassFileThatLibpqDoesNotUseIsNamedWithWhy) {
    pvtest::TestFolder folder;
    const std::string line = "*:*:*:*:" + AdminPassword + "\n";
    const std::string open = folder.write("open/pgpass", line);
    ::chmod(open.c_str(), 0644);
    folder.write("folder/pgpass/inside", line);
    const std::string home = folder.file("home");
    folder.write("home/.pgpass", line);
    ::chmod((home + "/.pgpass").c_str(), 0640);
    struct Case {
        const char* what;
        std::string environment;
        std::string file;
        std::string why;
    };
    const Case cases[] = {
        {"mode 0644", "PGPASSFILE=" + open, open, "its mode is 0644"},
        {"a folder", "PGPASSFILE=" + folder.file("folder/pgpass"), folder.file("folder/pgpass"), "it is a folder"},
        {"~/.pgpass of HOME, mode 0640", "-u PGPASSFILE HOME=" + home, home + "/.pgpass", "its mode is 0640"},
    };
    for (const Case& c : cases) {
        for (const Invocation& i : Invocations) {
            SCOPED_TRACE(std::string(c.what) + ": " + i.script + " " + i.arguments);
            FakeScript script;
            script.auth = FakeScript::Auth::Scram;
            script.socketDir = folder.path();
            Fake fake(script);
            ASSERT_GT(fake.port(), 0);
            const ScriptRun run = runScript(
                i.script, "--host " + folder.path() + " --port " + std::to_string(fake.port()) + " " + i.arguments,
                i.input, "timeout 60 env -u PGPASSWORD " + c.environment + " ");
            EXPECT_NE(run.status, 0);
            EXPECT_NE(run.messages.find("libpq did not use the pgpass file " + c.file + ": " + c.why),
                      std::string::npos)
                << run.messages;
            EXPECT_NE(run.messages.find("(mode 0600)"), std::string::npos) << run.messages;
            EXPECT_NE(run.messages.find("Nothing was changed"), std::string::npos) << run.messages;
            EXPECT_EQ(fake.received().find(AdminPassword), std::string::npos);
        }
    }
}

// A root certificate in the binary DER form is refused before anything of
// the password goes out, with the openssl line that makes it PEM; that line
// does.
TEST(ServerScripts, ARootCertificateInTheDerFormIsRefusedWithTheLineThatMakesItPem) {
    pvtest::TestFolder folder;
    const std::string pgpass = pgpassFor(folder, AdminPassword);
    const std::string root = someRoot(folder);
    const std::string der = folder.file("clinic-ca.der");
    ASSERT_EQ(std::system(("openssl x509 -in " + root + " -outform der -out " + der).c_str()), 0);
    const std::string line = "openssl x509 -inform der -in " + der + " -out " + folder.file("clinic-ca.pem");
    for (const Invocation& i : Invocations) {
        SCOPED_TRACE(std::string(i.script) + " " + i.arguments);
        FakeScript script;
        script.tls = FakeScript::Tls::Yes;
        script.auth = FakeScript::Auth::ClearText;
        Fake fake(script);
        ASSERT_GT(fake.port(), 0);
        const ScriptRun run = runScript(i.script,
                                        "--host localhost --port " + std::to_string(fake.port()) +
                                            " --root-certificate " + der + " " + i.arguments,
                                        i.input, pgpass + "timeout 60 ");
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.messages.find("in the binary DER form"), std::string::npos) << run.messages;
        EXPECT_NE(run.messages.find(line + "\n"), std::string::npos) << run.messages;
        EXPECT_EQ(fake.received().find(AdminPassword), std::string::npos);
    }
    ASSERT_EQ(std::system((line + " 2>/dev/null").c_str()), 0);
    EXPECT_EQ(pvtest::readFile(folder.file("clinic-ca.pem")), pvtest::readFile(root));
}

// Options after the command (or connection options after the password
// source) are told to go before it, and nothing is tried.
TEST(ServerScripts, OptionsAfterTheCommandAreToldToGoBeforeIt) {
    struct Case {
        std::string arguments;
        std::string told;
    };
    const Case cases[] = {
        {"tester tia --host db.clinic.example", "the option --host comes after the command tester"},
        {"listener lou Lane Lou --port 5433", "the option --port comes after the command listener"},
        {"password lou --root-certificate clinic-ca.pem", "the option --root-certificate comes after the command"},
        {"assign tia lou --unverified-tls", "the option --unverified-tls comes after the command assign"},
        {"tester tia --password-stdin", "the option --password-stdin comes after the command tester"},
        {"--password-stdin --host db.clinic.example tester tia", "the option --host comes after the password source"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ScriptRun run = runScript("server-account.sh", c.arguments, "pw\n", "PGHOST=/nonexistent timeout 60 ");
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.messages.find(c.told), std::string::npos) << run.messages;
        EXPECT_NE(run.messages.find("scripts/server-account.sh [connection options] [password source] "),
                  std::string::npos)
            << run.messages;
        EXPECT_EQ(run.messages.find("/nonexistent"), std::string::npos) << run.messages;
        EXPECT_EQ(run.out, "");
    }
}
