// A server that is not the clinic's (an impostor, a broken proxy, a server
// set up wrongly), played by the tests' stand-in server: the password never
// reaches it, in clear or as MD5, nor after a failed TLS handshake; an answer
// of the wrong shape is a message, not a crash; no answer, however long or
// slow to work with, holds the window past the timeout; and Synchronize
// stores nothing outside the signed-in account's own sessions.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <QCryptographicHash>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "document/PravolinDoc.h"
#include "platform/IniStore.h"
#include "platform/MessageSink.h"
#include "results/AccountDesk.h"
#include "results/CentralServer.h"
#include "results/DataMirror.h"
#include "results/LocalAccounts.h"
#include "results/ResultsStore.h"
#include "results/ServerOpening.h"
#include "support/FakePgServer.h"
#include "support/LocalServerSettings.h"
#include "support/Programs.h"
#include "support/TestFolder.h"

namespace {

using Fake = pvtest::FakePgServer;
using Script = Fake::Script;
using Answer = Fake::Answer;

constexpr int Timeout = 3;  // ServerTimeout of these tests, in seconds
// What a busy machine may add to a wait of the timeout.
constexpr double Margin = 3.0;

ServerSettings settingsFor(int port, int timeout = Timeout) { return pvtest::localServerSettings(port, timeout); }

// How an action went for the window: its seconds, and the longest time the
// events waited (between the ticks of a timer of 20 ms, and from the start
// to the first and from the last to the end).
struct Window {
    double seconds = 0;
    double longestGap = 0;
    int ticks = 0;
};

Window watched(const std::function<void()>& action) {
    using Clock = std::chrono::steady_clock;
    Window w;
    Clock::time_point last = Clock::now();
    const Clock::time_point began = last;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        w.longestGap = std::max(w.longestGap, std::chrono::duration<double>(now - last).count());
        last = now;
        ++w.ticks;
    });
    timer.start(20);
    action();
    const Clock::time_point end = Clock::now();
    w.longestGap = std::max(w.longestGap, std::chrono::duration<double>(end - last).count());
    w.seconds = std::chrono::duration<double>(end - began).count();
    return w;
}

// The account's names, for the log-in.
Answer accountAnswer() { return Answer{{"lastname", "firstname"}, {{"Doe", "Ann"}}, 0, {}, {}}; }

std::string md5Hex(const std::string& text) {
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Md5).toHex().toStdString();
}

// Waits (pumping nothing) until `done()` or `seconds` passed.
bool waitFor(const std::function<bool()>& done, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return done();
}

}  // namespace

// The server asks for the password in clear text or as MD5, or agrees to TLS
// and then sends no TLS at all: nothing of the password reaches it (neither
// in clear, nor hashed for MD5, nor on a second connection without TLS), and
// the message does not send the user back to type the password again.
TEST(CentralServerImpostor, ThePasswordReachesNoServerThatAsksForItInClearOrAsMd5OrFailsTheTlsHandshake) {
    const std::string account = "anna";
    const std::string password = "Hidden-Pass-4711";
    struct Case {
        const char* what;
        Script::Tls tls;
        Script::Auth auth;  // on a connection without TLS
        const char* told;
    };
    for (const Case& c : {Case{"clear text", Script::Tls::No, Script::Auth::ClearText, "asked for the password in clear text"},
                          Case{"MD5", Script::Tls::No, Script::Auth::Md5, "asked for the password as an MD5 hash"},
                          Case{"TLS agreed, then none", Script::Tls::YesThenNone, Script::Auth::ClearText,
                               "agreed to an encrypted connection (TLS), but the encryption could not be set up"}}) {
        SCOPED_TRACE(c.what);
        Script script;
        script.tls = c.tls;
        script.auth = c.auth;
        script.answers = {{"FROM pravolin.account", accountAnswer()}};
        Fake fake(script);
        ASSERT_GT(fake.port(), 0);
        std::string error;
        const Window w = watched([&] { EXPECT_FALSE(CCentralServer::Connect(settingsFor(fake.port()), account, password, error)); });
        EXPECT_NE(error.find(c.told), std::string::npos) << error;
        EXPECT_EQ(error.find("not correct"), std::string::npos) << error;
        EXPECT_LT(w.seconds, Timeout + Margin);
        const std::string sent = fake.received();
        EXPECT_EQ(sent.find(password), std::string::npos);
        EXPECT_EQ(sent.find(md5Hex(password + account)), std::string::npos);
        EXPECT_EQ(sent.find("md5" + md5Hex(md5Hex(password + account) + "salt")), std::string::npos);
        EXPECT_EQ(sent.find("md5"), std::string::npos);
    }
}

// An impostor with a certificate of its own (one that no authority signed)
// meets verified TLS: the message says that its certificate is not signed by
// the root certificate that ServerRootCertificate names, so that it may not
// be the clinic's server, and that nothing of the account was sent; and
// nothing of it was.
TEST(CentralServerImpostor, AServerWithACertificateOfItsOwnIsToldAsOneTheRootCertificateDidNotSign) {
    pvtest::TestFolder folder;
    const std::string root = folder.file("clinic-ca.pem");
    std::string out;
    ASSERT_TRUE(pvtest::runProgram({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                                    folder.file("clinic-ca.key"), "-out", root, "-days", "2", "-subj",
                                    "/CN=The clinic's authority"},
                                   &out))
        << out;
    Script script;
    script.tls = Script::Tls::Yes;
    script.auth = Script::Auth::Scram;
    Fake fake(script);
    ASSERT_GT(fake.port(), 0);
    ServerSettings settings = settingsFor(fake.port());
    settings.requireTls = true;
    settings.rootCertificate = root;
    std::string error;
    EXPECT_FALSE(CCentralServer::Connect(settings, "anna", "Hidden-Pass-4711", error));
    for (const std::string& piece :
         {"has a certificate that is not signed by the root certificate file \"" + root +
              "\" that ServerRootCertificate in Pravolin.ini names, so it may not be the clinic's server",
          std::string("Nothing of the account was sent to it (neither the account name nor the password).")})
        EXPECT_NE(error.find(piece), std::string::npos) << error;
    EXPECT_EQ(error.find("the encryption could not be set up"), std::string::npos) << error;
    EXPECT_EQ(error.find("ServerHost"), std::string::npos) << error;
    const std::string sent = fake.received();
    EXPECT_EQ(sent.find("anna"), std::string::npos);
    EXPECT_EQ(sent.find("Hidden-Pass-4711"), std::string::npos);
}

// A server with no connection free (every one it allows taken, or only the
// superuser's left; in PostgreSQL's earlier and later words) is told as the
// server's limit, which its administrator can raise, not as this account's;
// the account's own limit is told as the account's, in any language of the
// server.
TEST(CentralServerImpostor, AServerWithNoFreeConnectionIsToldApartFromAnAccountAtItsLimit) {
    struct Case {
        const char* text;
        const char* routine;
        bool account;
    };
    const Case cases[] = {
        {"sorry, too many clients already", "ProcessStartupPacket", false},
        {"sorry, too many clients already", "InitProcess", false},
        {"remaining connection slots are reserved for non-replication superuser connections", "InitPostgres", false},
        {"remaining connection slots are reserved for roles with the SUPERUSER attribute", "InitPostgres", false},
        {"remaining connection slots are reserved for roles with privileges of the \"pg_use_reserved_connections\" "
         "role",
         "InitPostgres", false},
        {"too many connections for database \"pravolin\"", "CheckMyDatabase", false},
        {"sorry, too many clients already", "", false},
        {"too many connections for role \"anna\"", "InitializeSessionUserId", true},
        {"too many connections for role \"anna\"", "", true},
        {"zu viele Verbindungen f\xc3\xbcr Rolle \xc2\xbb" "anna\xc2\xab", "InitializeSessionUserId", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.routine);
        Script script;
        script.logInError = c.text;
        script.logInErrorCode = "53300";
        script.logInErrorRoutine = c.routine;
        Fake fake(script);
        ASSERT_GT(fake.port(), 0);
        std::string error;
        EXPECT_FALSE(CCentralServer::Connect(settingsFor(fake.port()), "anna", "pw", error));
        const bool accountTold = error.find("This account has as many connections open") != std::string::npos;
        const bool serverTold =
            error.find("has no free connection left") != std::string::npos &&
            error.find("The clinic's administrator can raise the number of connections that the server allows.") !=
                std::string::npos;
        EXPECT_EQ(accountTold, c.account) << error;
        EXPECT_EQ(serverTold, !c.account) << error;
        EXPECT_EQ(error.find("cannot be reached"), std::string::npos) << error;
    }
}

// An answer to the session list (right after Sign In) without its columns,
// with a NULL or with numbers that are not numbers: a message, no crash, no
// session taken from it.
TEST(CentralServerImpostor, AMalformedSessionListIsAMessage) {
    struct Case {
        const char* what;
        Answer sessions;
    };
    const Case cases[] = {
        {"no columns", Answer{{}, {{}, {}}, 0, {}, {}}},
        {"one column", Answer{{"sessionid"}, {{"5"}}, 0, {}, {}}},
        {"a NULL id", Answer{{"sessionid", "name"}, {{std::nullopt, "Monday"}}, 0, {}, {}}},
        {"a NULL name", Answer{{"sessionid", "name"}, {{"5", std::nullopt}}, 0, {}, {}}},
        {"an id that is no number", Answer{{"sessionid", "name"}, {{"five", "Monday"}}, 0, {}, {}}},
        {"an id with more after it", Answer{{"sessionid", "name"}, {{"5x", "Monday"}}, 0, {}, {}}},
        {"an id past every integer", Answer{{"sessionid", "name"}, {{"99999999999999999999999", "Monday"}}, 0, {}, {}}},
        {"an empty id", Answer{{"sessionid", "name"}, {{"", "Monday"}}, 0, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script script;
        script.answers = {{"FROM pravolin.account", accountAnswer()}, {"FROM pravolin.session", c.sessions}};
        Fake fake(script);
        std::string error;
        auto server = CCentralServer::Connect(settingsFor(fake.port()), "anna", "pw", error);
        ASSERT_TRUE(server) << error;
        std::string last, first;
        ASSERT_TRUE(server->ReadAccount(last, first, error)) << error;
        std::vector<SessionInfo> sessions;
        EXPECT_FALSE(server->Sessions(sessions, error));
        EXPECT_TRUE(sessions.empty());
        EXPECT_NE(error.find("sent the list of sessions in a form that a Pravolin server does not send"),
                  std::string::npos)
            << error;
    }
}

// The records of Synchronize and the account's names with the wrong shape:
// refused with a message, nothing taken from them.
TEST(CentralServerImpostor, MalformedRecordsAndNamesAreMessages) {
    const Fake::Row good = {"k1", "anna", "5", "701", "1 0 0 1", "0", "50", "120", "0", "1", "80", "0", "46000.5", ""};
    struct Case {
        const char* what;
        int column;                        // of the good row, replaced by
        std::optional<std::string> value;  // this value
    };
    for (const Case& c : {Case{"a score that is no number", 6, "lots"}, Case{"a NULL task", 3, std::nullopt},
                          Case{"a type past its range", 5, "70000"}, Case{"a NULL key", 0, std::nullopt}}) {
        SCOPED_TRACE(c.what);
        Fake::Row row = good;
        row[static_cast<std::size_t>(c.column)] = c.value;
        Script script;
        script.answers = {{"FROM pravolin.test", Answer{{"uid", "accountid", "sessionid", "taskid", "matrix", "type",
                                                         "correct", "time", "module", "program", "snr", "stdev",
                                                         "date", "notes"},
                                                        {good, row},
                                                        0,
                                                        {},
                                                        {}}}};
        Fake fake(script);
        std::string error;
        auto server = CCentralServer::Connect(settingsFor(fake.port()), "anna", "pw", error);
        ASSERT_TRUE(server) << error;
        std::vector<StoredRecord> records;
        EXPECT_FALSE(server->ListRecords(records, error));
        EXPECT_NE(error.find("sent the list of results in a form that a Pravolin server does not send"),
                  std::string::npos)
            << error;
    }
    Script script;
    script.answers = {{"FROM pravolin.account", Answer{{}, {{}}, 0, {}, {}}}};
    Fake fake(script);
    std::string error;
    auto server = CCentralServer::Connect(settingsFor(fake.port()), "anna", "pw", error);
    ASSERT_TRUE(server) << error;
    std::string last, first;
    EXPECT_FALSE(server->ReadAccount(last, first, error));
    EXPECT_NE(error.find("sent the account's names in a form"), std::string::npos) << error;
}

// A SCRAM log-in asking for 20,000,000 rounds of key derivation (half a
// minute of work) is refused at once; one asking for as many as the program
// takes, on a server that is slow to answer, has its key derived away from
// the window, which keeps answering, and the timeout ends the wait. The
// derivation given up finishes by itself.
TEST(CentralServerImpostor, AnyScramIterationCountLeavesTheWindowAnsweringWithinTheTimeout) {
    {
        Script script;
        script.auth = Script::Auth::Scram;
        script.scramIterations = 20000000;
        Fake fake(script);
        std::string error;
        const Window w = watched([&] { EXPECT_FALSE(CCentralServer::Connect(settingsFor(fake.port()), "anna", "Hidden-Pass-4711", error)); });
        EXPECT_NE(error.find("asked for 20000000 rounds of password key derivation"), std::string::npos) << error;
        EXPECT_LT(w.seconds, Timeout + Margin);
        EXPECT_LT(w.longestGap, 1.0);
        EXPECT_EQ(fake.received().find("Hidden-Pass-4711"), std::string::npos);
    }
    {
        // About 1.5 s of derivation on this machine, against a timeout of 1 s.
        Script script;
        script.auth = Script::Auth::Scram;
        script.scramIterations = CServerOpening::MaxScramIterations;
        Fake fake(script);
        std::string error;
        const Window w = watched([&] { EXPECT_FALSE(CCentralServer::Connect(settingsFor(fake.port(), 1), "anna", "pw", error)); });
        EXPECT_NE(error.find("did not answer within 1 second."), std::string::npos) << error;
        EXPECT_LT(w.seconds, 1 + Margin);
        EXPECT_LT(w.longestGap, 0.5) << "the window waited for the key derivation";
        EXPECT_GT(w.ticks, 10);
        // The opening given up ends by itself, closing its connection.
        EXPECT_TRUE(waitFor([&] { return fake.closed() == fake.connections(); }, 60.0));
    }
}

// An error of 1 MB and 10 MB, at the log-in or in answer to the session
// list, full of pieces that look like the codes the program takes out: the
// message holds only the start of it and comes within the timeout, the
// window answering.
TEST(CentralServerImpostor, AHugeErrorIsCutBeforeAnythingElseIsDoneWithIt) {
    std::string piece;
    for (int i = 0; i < 10; ++i) piece += "ERROR:  42000: ";
    auto huge = [&](std::size_t bytes) {
        std::string text;
        while (text.size() < bytes) text += piece;
        return text;
    };
    struct Case {
        const char* what;
        bool atLogIn;
        std::size_t bytes;
    };
    for (const Case& c : {Case{"1 MB at the log-in", true, 1u << 20}, Case{"10 MB at the log-in", true, 10u << 20},
                          Case{"10 MB to the session list", false, 10u << 20}}) {
        SCOPED_TRACE(c.what);
        Script script;
        if (c.atLogIn) script.logInError = huge(c.bytes);
        script.answers = {{"FROM pravolin.account", accountAnswer()},
                          {"FROM pravolin.session", Answer{{}, {}, 0, {}, huge(c.bytes)}}};
        Fake fake(script);
        std::string error;
        std::vector<SessionInfo> sessions;
        const Window w = watched([&] {
            auto server = CCentralServer::Connect(settingsFor(fake.port()), "anna", "pw", error);
            EXPECT_EQ(server == nullptr, c.atLogIn) << error;
            if (server) {
                EXPECT_FALSE(server->Sessions(sessions, error));
            }
        });
        EXPECT_LT(error.size(), 4000u);
        EXPECT_NE(error.find("ERROR:"), std::string::npos) << error.substr(0, 300);
        EXPECT_LT(w.seconds, Timeout + Margin);
        EXPECT_LT(w.longestGap, 1.0);
    }
}

// A session list of 1,000,000 rows (27 MB, sent at once): refused with a
// clear message within the timeout, the window answering; a list as long as
// a server gives one account is taken.
TEST(CentralServerImpostor, ASessionListLongerThanAnyAccountHasIsRefused) {
    struct Case {
        std::size_t rows;
        bool taken;
    };
    for (const Case& c : {Case{1000000, false}, Case{CCentralServer::MaxSessions, true}}) {
        SCOPED_TRACE(c.rows);
        Script script;
        script.answers = {{"FROM pravolin.session",
                           Answer{{"sessionid", "name"},
                                  {},
                                  c.rows,
                                  [](std::size_t i) {
                                      return Fake::Row{std::to_string(i + 1), "Session " + std::to_string(i + 1)};
                                  },
                                  {}}}};
        Fake fake(script);
        std::string error;
        auto server = CCentralServer::Connect(settingsFor(fake.port()), "anna", "pw", error);
        ASSERT_TRUE(server) << error;
        std::vector<SessionInfo> sessions;
        bool listed = true;
        const Window w = watched([&] { listed = server->Sessions(sessions, error); });
        EXPECT_EQ(listed, c.taken) << error;
        if (c.taken) {
            EXPECT_EQ(sessions.size(), c.rows);
        } else {
            EXPECT_TRUE(sessions.empty());
            EXPECT_NE(error.find("listed more than 100000 sessions for this account"), std::string::npos) << error;
            EXPECT_LT(w.seconds, Timeout + Margin);
            EXPECT_LT(w.longestGap, 1.0);
        }
    }
}

// Synchronize for Ann, whose server lists records of hers under a session id
// of the Local PC mode (Bob's session on this computer) and under her own
// two sessions, one of them with an id that this computer holds for Carl's
// session of another server: hers are copied, the other is named, and Bob's
// and Carl's data stay (Carl's session under another id).
TEST(CentralServerImpostor, SynchronizeStoresNoRecordOutsideTheAccountsOwnSessions) {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    const std::string database = folder.file("velk.mdb");
    std::string error;
    int32_t bobSession = 0;
    CLocalAccounts local(database);
    ASSERT_TRUE(local.Create(AccountInfo{"bob", "Roe", "Bob", false}, "", error)) << error;
    ASSERT_TRUE(local.CreateSession("bob", "Monday", bobSession, error)) << error;
    ASSERT_EQ(bobSession, FirstLocalSessionId);
    ASSERT_TRUE(local.PutCentralSession("carl", "", SessionInfo{6, "Carl's"}, error)) << error;

    auto record = [](const std::string& uid, int32_t session) {
        return Fake::Row{uid,  "ann", std::to_string(session), "701", "1 0 0 1", "0", "50", "120", "0", "1", "80", "0",
                         "46000.5", "planted"};
    };
    Script script;
    script.answers = {
        {"FROM pravolin.account", accountAnswer()},
        {"FROM pravolin.session", Answer{{"sessionid", "name"}, {{"5", "Monday"}, {"6", "Tuesday"}}, 0, {}, {}}},
        {"FROM pravolin.test",
         Answer{{"uid", "accountid", "sessionid", "taskid", "matrix", "type", "correct", "time", "module", "program",
                 "snr", "stdev", "date", "notes"},
                {record("in-bobs-session", FirstLocalSessionId), record("in-carls-session", 6),
                 record("in-her-own", 5)},
                0,
                {},
                {}}},
        {"FROM pravolin.training",
         Answer{{"uid", "accountid", "sessionid", "taskid", "level", "correct", "time", "module", "date"}, {}, 0, {}, {}}},
        {"FROM pravolin.task", Answer{{"taskid", "testflag", "title", "category"}, {}, 0, {}, {}}},
    };
    Fake fake(script);
    folder.write("Pravolin.ini", pvtest::localServerIni(fake.port(), 3));
    pv::resetStores();
    {
        auto doc = std::make_unique<CPravolinDoc>();
        CAccountDesk::SetPicker([&](CAccountDesk& desk) {
            std::vector<SessionInfo> sessions;
            return desk.SignIn("ann", "pw", error) && desk.Sessions(sessions, error) && desk.ChooseSession(5) ? 1 : 0;
        });
        doc->OnLogIn();
        CAccountDesk::SetPicker({});
        ASSERT_EQ(doc->LoggedIn, 1) << error;
        MirrorCounts counts;
        EXPECT_FALSE(CDataMirror::Mirror("ann", counts, error));
        EXPECT_EQ(counts.received, 2);
        EXPECT_EQ(counts.notReceived, 1);
        EXPECT_NE(error.find("listed 1 record of this account under a session number that it does not list among "
                             "this account's sessions"),
                  std::string::npos)
            << error;
        EXPECT_NE(error.find("in session 1073741824"), std::string::npos) << error;
        EXPECT_EQ(error.find("in session 6,"), std::string::npos) << error;
        CAccountDesk().LogOut();
        doc.reset();
    }
    pv::resetStores();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT SESSIONID FROM Test ORDER BY SESSIONID;", -1, &st, nullptr), SQLITE_OK);
    std::vector<long long> sessions;
    while (sqlite3_step(st) == SQLITE_ROW) sessions.push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT ACCOUNTID || ' ' || NAME || ' ' || SESSIONID FROM Session"
                                     " ORDER BY SESSIONID;", -1, &st, nullptr),
              SQLITE_OK);
    std::vector<std::string> kept;
    while (sqlite3_step(st) == SQLITE_ROW) kept.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    EXPECT_EQ(sessions, (std::vector<long long>{5, 6}));
    EXPECT_EQ(kept, (std::vector<std::string>{"ann Monday 5", "ann Tuesday 6", "bob Monday 1073741824",
                                              "carl Carl's 1073741825"}));
}

// Every program folder requires verified TLS, also one that names its
// server, unless it says ServerRequireTls=0 (an empty or other value keeps it).
TEST(CentralServerSettings, EveryProgramFolderRequiresVerifiedTlsUnlessItSaysOtherwise) {
    struct Case {
        const char* settings;
        bool requireTls;
    };
    for (const Case& c : {Case{"", true}, Case{"Server=1\n", true}, Case{"ServerHost=db.clinic.example\n", true},
                          Case{"Server=1\nServerHost=db.clinic.example\nServerPort=5432\nServerDatabase=pravolin\n", true},
                          Case{"ServerHost=db.clinic.example\nServerRequireTls=1\n", true},
                          Case{"ServerHost=db.clinic.example\nServerRequireTls=0\n", false},
                          Case{"ServerRequireTls=0\n", false}, Case{"ServerRequireTls=\n", true},
                          Case{"ServerRequireTls=off\n", true}}) {
        SCOPED_TRACE(c.settings);
        pvtest::TestFolder folder;
        folder.write("Pravolin.ini", std::string("[Software\\Corvenal Technology\\OVELK]\n") + c.settings);
        pv::resetStores();
        EXPECT_EQ(ServerSettings::FromMachineStore("Software\\Corvenal Technology\\OVELK").requireTls, c.requireTls);
        pv::resetStores();
    }
}
