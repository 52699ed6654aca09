// Accounts and sessions in local-PC mode, the log-in of the document, the
// server-mode commands and the user files.
#include <gtest/gtest.h>

#include <sodium.h>
#include <sqlite3.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "document/PravolinDoc.h"
#include "platform/Archive.h"
#include "platform/IniStore.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "results/AccountDesk.h"
#include "results/LocalAccounts.h"
#include "results/PasswordHash.h"
#include "results/ResultsDatabase.h"
#include "results/ResultsStore.h"
#include "support/TestFolder.h"

namespace {

// A log-in dialog that does what a script says: sign in to an account,
// make a session when asked, choose the named session.
struct ScriptedLogIn {
    ScriptedLogIn(std::string a, std::string p, std::string s, bool create)
        : account(std::move(a)), password(std::move(p)), session(std::move(s)), createSession(create) {}
    std::string account, password, session;
    bool createSession = false;
    bool cancel = false;
    std::string error;  // the last refusal

    int operator()(CAccountDesk& desk) {
        if (!desk.SignIn(account, password, error)) return 0;
        int32_t id = 0;
        if (createSession && !desk.CreateSession(session, id, error)) return 0;
        std::vector<SessionInfo> sessions;
        if (!desk.Sessions(sessions, error)) return 0;
        for (const SessionInfo& s : sessions)
            if (s.name == session && !cancel) return desk.ChooseSession(s.id) ? 1 : 0;
        return 0;
    }
};

struct PickerScope {
    explicit PickerScope(CAccountDesk::Picker p) { CAccountDesk::SetPicker(std::move(p)); }
    ~PickerScope() { CAccountDesk::SetPicker({}); }
};

struct LocalDoc {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    std::unique_ptr<CPravolinDoc> doc;
    LocalDoc() {
        pv::resetStores();
        doc = std::make_unique<CPravolinDoc>();
        doc->ServerMode = 0;
        CAccountDesk::SetServerMode(0);
    }
    ~LocalDoc() {
        doc.reset();
        CAccountDesk::SetServerMode(1);
        pv::resetStores();
    }
    void addAccount(const std::string& id, const std::string& last, const std::string& first,
                    const std::string& password) {
        std::string error;
        ASSERT_TRUE(doc->AccountDesk.CreateLocalAccount(AccountInfo{id, last, first, false}, password, error)) << error;
    }
};

std::string sqlValue(const std::string& db, const std::string& sql) {
    sqlite3* h = nullptr;
    sqlite3_open(db.c_str(), &h);
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        out = t ? t : "";
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    return out;
}

}  // namespace

// Names with quotes, semicolons, SQL comment marks and 8-bit letters are kept
// byte for byte, from the account service to the document.
TEST(LocalAccounts, NamesAreStoredAndReadBackAsTheyAre) {
    struct Case {
        std::string account, last, first, session;
    };
    const std::vector<Case> cases = {
        {"O'Brien", "O'Brien", "Se\xe1n", "Monday"},
        {"x'); DROP TABLE Account; --", "Robert\"; DELETE FROM Session;", "Bobby", "it's; \"quoted\""},
        {"M\xfcller-\xc5str\xf6m", "M\xfcller", "J\xfcrgen \x80\x9f", "S\xe9" "ance \xab" "1\xbb"},
        {std::string(254, 'a'), std::string(254, 'b'), "c", std::string(254, 's')},
    };
    for (const Case& c : cases) {
        LocalDoc f;
        f.addAccount(c.account, c.last, c.first, "pw");
        PickerScope picker(ScriptedLogIn{c.account, "pw", c.session, true});
        f.doc->OnLogIn();
        ASSERT_EQ(f.doc->LoggedIn, 1) << c.account;
        EXPECT_EQ(f.doc->CurrentAccountId, c.account);
        EXPECT_EQ(f.doc->CurrentSessionName, c.session);
        EXPECT_EQ(f.doc->SubjectConfigDlg.SubjectLastName, c.last);
        EXPECT_EQ(f.doc->SubjectConfigDlg.SubjectFirstName, c.first);
        EXPECT_GE(f.doc->CurrentSessionId, FirstLocalSessionId);
        EXPECT_EQ(f.doc->DisplayMode, 0);
        // Every table is still there and holds the one account.
        EXPECT_EQ(sqlValue(f.folder.file("velk.mdb"), "SELECT count(*) FROM Account;"), "1");
        EXPECT_EQ(sqlValue(f.folder.file("velk.mdb"), "SELECT count(*) FROM Session;"), "1");
    }
}

// Bob's session 1 of server X and Lena's session 1 of server Y on one
// computer, each listener taking a run in it in turn: the session at id 1 is
// always the one of the server in use, with that listener's records only;
// the other waits aside with its records, and each server is sent only its
// own sessions' records.
TEST(LocalAccounts, CopiesOfTwoServersSessionsOfOneIdKeepTheirRecordsApart) {
    pvtest::TestFolder folder;
    const std::string database = folder.file("velk.mdb");
    CLocalAccounts local(database);
    auto inSessionOne = [] {
        std::vector<ResultRecord> records;
        CResultsDatabase().FetchTestRecords(1, 701, records);
        std::vector<float> scores;
        for (const ResultRecord& r : records) scores.push_back(r.Correct);
        return scores;
    };
    auto listed = [&](const char* account, const char* server) {
        std::vector<StoredRecord> records;
        EXPECT_EQ(CResultsStore(database).ListCentralRecords(account, server, records), 1);
        std::vector<float> scores;
        for (const StoredRecord& r : records) scores.push_back(r.record.Correct);
        return scores;
    };
    struct Turn {
        const char* account;
        const char* server;
        const char* session;
        float score;
        std::vector<float> inOne, otherListed;
    };
    for (const Turn& t : {Turn{"bob", "X", "Tuesday", 10, {10}, {}}, Turn{"lena", "Y", "Monday", 20, {20}, {}},
                          Turn{"bob", "X", "Tuesday", 11, {10, 11}, {}}, Turn{"lena", "Y", "Monday", 21, {20, 21}, {}}}) {
        SCOPED_TRACE(std::string(t.account) + " " + std::to_string(t.score));
        std::string error;
        ASSERT_TRUE(local.PutCentralSession(t.account, t.server, SessionInfo{1, t.session}, error)) << error;
        EXPECT_EQ(CResultsStore(database).StoreTestResult(0, 1, 0, t.score, 46000.5, "", 1, 80.0f, 0.0f, "", 701, 1,
                                                          t.account),
                  1);
        EXPECT_EQ(inSessionOne(), t.inOne);
        EXPECT_EQ(listed(t.account, t.server), t.inOne);
        EXPECT_EQ(listed(t.account, t.server == std::string("X") ? "Y" : "X"), t.otherListed);
    }
    EXPECT_EQ(sqlValue(database, "SELECT group_concat(ACCOUNTID || ' ' || SERVER || ' ' || CENTRALID, ', ') FROM"
                                 " (SELECT * FROM Session ORDER BY ACCOUNTID);"),
              "bob X 1, lena Y 1");
}

TEST(LocalAccounts, NamesTheProgramCannotHandOutAreRefused) {
    LocalDoc f;
    std::string error;
    CAccountDesk& desk = f.doc->AccountDesk;
    EXPECT_FALSE(desk.CreateLocalAccount(AccountInfo{"", "a", "b", false}, "", error));
    EXPECT_EQ(error, "Please enter the account name.");
    EXPECT_FALSE(desk.CreateLocalAccount(AccountInfo{std::string(255, 'a'), "a", "b", false}, "", error));
    EXPECT_EQ(error, "The account name is too long (at most 254 characters).");
    EXPECT_FALSE(desk.CreateLocalAccount(AccountInfo{"a\nb", "a", "b", false}, "", error));
    EXPECT_EQ(error, "The account name may not hold control characters.");
    ASSERT_TRUE(desk.CreateLocalAccount(AccountInfo{"a", "a", "b", false}, "", error));
    EXPECT_FALSE(desk.CreateLocalAccount(AccountInfo{"a", "c", "d", false}, "", error));
    EXPECT_EQ(error, "An account of that name exists already.");
    ASSERT_TRUE(desk.SignIn("a", "", error));
    int32_t id = 0;
    ASSERT_TRUE(desk.CreateSession("Monday", id, error));
    int32_t second = 0;
    EXPECT_FALSE(desk.CreateSession("Monday", second, error));
    EXPECT_EQ(error, "This account has a session of that name already.");
    ASSERT_TRUE(desk.CreateSession("Tuesday", second, error));
    EXPECT_EQ(second, id + 1);
}

// A name is one account whatever the case of its letters, as the files kept
// under it are found: a second making in another case is refused, also when
// two programs make the two at once, and Sign In in any case is to the
// account as it is stored. The letters are those of the program's character
// set, accented ones too.
TEST(LocalAccounts, ANameIsOneAccountWhateverTheCaseOfItsLetters) {
    LocalDoc f;
    const std::string db = f.folder.file("velk.mdb");
    f.addAccount("X01", "Doe", "Jane", "pw");
    std::string error;
    CAccountDesk& desk = f.doc->AccountDesk;
    for (const char* again : {"x01", "X01"}) {
        EXPECT_FALSE(desk.CreateLocalAccount(AccountInfo{again, "Roe", "Rick", false}, "", error)) << again;
        EXPECT_EQ(error, "An account of that name exists already.");
    }
    f.addAccount("\xc9" "\x8c" "01", "Adams", "Eve", "");
    for (const char* again : {"\xe9" "\x9c" "01", "\xe9" "\x8c" "01"}) {
        EXPECT_FALSE(desk.CreateLocalAccount(AccountInfo{again, "Young", "Eve", false}, "", error)) << again;
        EXPECT_EQ(error, "An account of that name exists already.");
    }
    f.addAccount("\xd7" "01", "Times", "Tom", "");  // no letter: the sign has no other case
    f.addAccount("\xf7" "01", "Divide", "Dan", "");
    EXPECT_EQ(sqlValue(db, "SELECT count(*) FROM Account;"), "4");

    // Two programs on the computer, each making one of two names at once.
    for (int round = 0; round < 20; ++round) {
        const std::string lower = "r" + std::to_string(round);
        const std::string upper = "R" + std::to_string(round);
        std::atomic<int> made{0};
        auto make = [&](const std::string& name) {
            std::string why;
            if (CLocalAccounts(db).Create(AccountInfo{name, "Doe", "Rae", false}, "", why)) ++made;
        };
        std::thread a(make, lower);
        std::thread b(make, upper);
        a.join();
        b.join();
        EXPECT_EQ(made.load(), 1) << lower;
        EXPECT_EQ(sqlValue(db, "SELECT count(*) FROM Account WHERE ACCOUNTID='" + lower + "' OR ACCOUNTID='" + upper +
                                   "';"),
                  "1");
    }

    ASSERT_TRUE(desk.SignIn("\xe9" "\x9c" "01", "", error)) << error;
    EXPECT_EQ(desk.SignedInAccount().accountId, "\xc9" "\x8c" "01");
    PickerScope picker(ScriptedLogIn{"x01", "pw", "Monday", true});
    f.doc->OnLogIn();
    ASSERT_EQ(f.doc->LoggedIn, 1);
    EXPECT_EQ(f.doc->CurrentAccountId, "X01");
    EXPECT_EQ(f.doc->SubjectConfigDlg.SubjectFirstName, "Jane");
    EXPECT_EQ(sqlValue(db, "SELECT ACCOUNTID FROM Session;"), "X01");
}

// The password is kept only as a slow salted hash; a wrong password and an
// unknown account get the same answer.
TEST(LocalAccounts, PasswordsAreHashedAndChecked) {
    LocalDoc f;
    f.addAccount("A1", "Doe", "Jane", "s3cret p\xc3\xa4ss");
    f.addAccount("A2", "Doe", "John", "s3cret p\xc3\xa4ss");
    f.addAccount("A3", "Roe", "Open", "");
    const std::string db = f.folder.file("velk.mdb");
    const std::string h1 = sqlValue(db, "SELECT PWHASH FROM Account WHERE ACCOUNTID='A1';");
    const std::string h2 = sqlValue(db, "SELECT PWHASH FROM Account WHERE ACCOUNTID='A2';");
    EXPECT_EQ(h1.rfind("$argon2id$", 0), 0u) << h1;
    EXPECT_NE(h1, h2);  // salted
    EXPECT_EQ(h1.find("s3cret"), std::string::npos);
    EXPECT_EQ(sqlValue(db, "SELECT PWHASH FROM Account WHERE ACCOUNTID='A3';"), "");

    CAccountDesk& desk = f.doc->AccountDesk;
    std::string error;
    struct Try {
        std::string account, password;
        bool ok;
    };
    for (const Try& t : std::vector<Try>{{"A1", "s3cret p\xc3\xa4ss", true},
                                         {"A1", "s3cret pass", false},
                                         {"A1", "", false},
                                         {"A9", "s3cret p\xc3\xa4ss", false},
                                         {"A3", "", true},
                                         {"A3", "x", false}}) {
        EXPECT_EQ(desk.SignIn(t.account, t.password, error), t.ok) << t.account << " " << t.password;
        if (!t.ok) {
            EXPECT_EQ(error, "The account name or the password is not correct.");
        }
        EXPECT_EQ(desk.SignedIn(), t.ok);
    }
    std::vector<AccountInfo> list;
    ASSERT_TRUE(desk.LocalAccounts(list, error));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list[0].hasPassword);
    EXPECT_FALSE(list[2].hasPassword);
}

// A stored hash that asks for more memory or passes than the program's own
// hashes is not worked out (a log-in could take gigabytes and seconds): the
// account does not open, with the answer of a wrong password.
TEST(LocalAccounts, StoredHashesCostingMoreThanTheProgramsOwnAreNotWorkedOut) {
    LocalDoc f;
    f.addAccount("A1", "Doe", "Jane", "pw");
    const std::string db = f.folder.file("velk.mdb");
    auto exec = [&db](const std::string& sql) {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(h);
    };
    auto hashOf = [](unsigned long long passes, std::size_t bytes) {
        char out[crypto_pwhash_STRBYTES];
        EXPECT_EQ(crypto_pwhash_str(out, "pw", 2, passes, bytes), 0);
        return std::string(out);
    };
    const unsigned long long ops = crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const std::size_t mem = crypto_pwhash_MEMLIMIT_INTERACTIVE;
    struct Case {
        const char* what;
        std::string hash;
        bool opens;
    };
    const Case cases[] = {
        {"the program's own cost", hashOf(ops, mem), true},
        {"a lower cost", hashOf(1, mem / 2), true},
        {"one pass more", hashOf(ops + 1, mem), false},
        {"twice the memory", hashOf(1, mem * 2), false},
    };
    CAccountDesk& desk = f.doc->AccountDesk;
    std::string error;
    for (const Case& c : cases) {
        exec("UPDATE Account SET PWHASH='" + c.hash + "' WHERE ACCOUNTID='A1';");
        error.clear();
        EXPECT_EQ(desk.SignIn("A1", "pw", error), c.opens) << c.what;
        if (!c.opens) {
            EXPECT_EQ(error, "The account name or the password is not correct.") << c.what;
        }
    }
    // The reproduction: 1 GiB and 8 passes named by the stored text.
    std::ifstream in(pvtest::fixturePath("results/password_hash_costly.sql"));
    exec(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    EXPECT_FALSE(desk.SignIn("A1", "pw", error));
    EXPECT_EQ(error, "The account name or the password is not correct.");
    EXPECT_FALSE(pv::hashCostAllowed(sqlValue(db, "SELECT PWHASH FROM Account WHERE ACCOUNTID='A1';")));
    for (const char* text : {"", "$argon2id$", "$argon2id$v=19$m=65536,t=2$x$y", "$scrypt$m=1,t=1,p=1$x$y",
                             "$argon2id$v=19$m=99999999999999999999,t=1,p=1$x$y", "$argon2id$v=19$m=65536,t=2,p=2$x$y"})
        EXPECT_FALSE(pv::hashCostAllowed(text)) << text;
    EXPECT_TRUE(pv::hashCostAllowed(hashOf(ops, mem)));
}

// A cancelled or failed log-in changes nothing, also after an earlier one.
TEST(LogIn, ACancelledOrFailedPickChangesNothing) {
    LocalDoc f;
    f.addAccount("A1", "Doe", "Jane", "pw");
    CPravolinDoc& d = *f.doc;
    {
        PickerScope picker(ScriptedLogIn{"A1", "wrong", "Monday", true});
        d.OnLogIn();
    }
    EXPECT_EQ(d.LoggedIn, 0);
    EXPECT_EQ(d.CurrentSessionName, "none");
    {
        PickerScope picker(ScriptedLogIn{"A1", "pw", "Monday", true});
        d.OnLogIn();
    }
    ASSERT_EQ(d.LoggedIn, 1);
    const int32_t id = d.CurrentSessionId;
    d.DisplayMode = 1;
    {
        ScriptedLogIn cancel{"A1", "pw", "Tuesday", true};
        cancel.cancel = true;
        PickerScope picker(cancel);
        d.OnLogIn();
    }
    EXPECT_EQ(d.CurrentSessionId, id);
    EXPECT_EQ(d.CurrentSessionName, "Monday");
    EXPECT_EQ(d.DisplayMode, 1);
    {
        PickerScope none({});
        d.OnLogIn();
    }
    EXPECT_EQ(d.CurrentSessionName, "Monday");
}

TEST(UserFiles, NamedBySessionAndModeInTheUsersFolder) {
    LocalDoc f;
    CPravolinDoc& d = *f.doc;
    d.CurrentSessionName = "Monday";
    d.CurrentAccountId = "A17";
    d.ServerMode = 0;
    EXPECT_EQ(d.SessionUserFilePath(), f.folder.path() + "/users/LOCAL_Monday.dat");
    d.ServerMode = 1;
    EXPECT_EQ(d.SessionUserFilePath(), f.folder.path() + "/users/A17_Monday.dat");
    // A name cannot lead the file out of the users folder.
    d.CurrentAccountId = "../..";
    d.CurrentSessionName = "a/b";
    EXPECT_EQ(d.SessionUserFilePath(), f.folder.path() + "/users/______a_b.dat");
    EXPECT_EQ(d.AutoLoadFilePath(), f.folder.path() + "/users/CORVENAL_OVELK_USER_AUTOLOADING.DAT");
}

// The files hold the module index and its file name; one that names a module
// no longer listed, or that is cut short, changes nothing.
TEST(UserFiles, SavedAndLoadedWithTheModuleList) {
    LocalDoc f;
    CPravolinDoc& d = *f.doc;
    d.ModuleCount = 3;
    d.ModuleFiles[0] = "speech.pvi";
    d.ModuleFiles[1] = "Words.pvi";
    d.ModuleFiles[2] = "tones.pvi";
    d.SelectedModule = 1;
    d.CurrentSessionName = "Monday";

    // Not logged in: no session file.
    EXPECT_TRUE(d.SerializeUserFile(false));
    EXPECT_FALSE(pv::path::exists(d.SessionUserFilePath()));
    EXPECT_FALSE(d.SerializeUserFile(true));
    d.LoggedIn = 1;
    EXPECT_TRUE(d.SerializeUserFile(false));
    EXPECT_TRUE(d.SerializeAutoLoadFile(false));
    const std::string expected = std::string("\x01\x00\x00\x00\x09", 5) + "Words.pvi";
    EXPECT_EQ(f.folder.read("users/LOCAL_Monday.dat"), expected);
    EXPECT_EQ(f.folder.read("users/CORVENAL_OVELK_USER_AUTOLOADING.DAT"), expected);

    struct Case {
        const char* what;
        std::string bytes;
        int selected;  // SelectedModule afterwards (it starts at 0)
    };
    const std::vector<Case> cases = {
        {"the same module", expected, 1},
        {"the name in other case", std::string("\x02\x00\x00\x00\x09", 5) + "TONES.PVI", 2},
        {"a renamed module", std::string("\x01\x00\x00\x00\x09", 5) + "Other.pvi", 0},
        {"an index beyond the list", std::string("\x03\x00\x00\x00\x09", 5) + "tones.pvi", 0},
        {"a negative index", std::string("\xff\xff\xff\xff\x09", 5) + "tones.pvi", 0},
        {"a cut name", std::string("\x01\x00\x00\x00\x09", 5) + "Word", 0},
        {"a cut index", std::string("\x01\x00", 2), 0},
    };
    for (const Case& c : cases) {
        f.folder.write("users/LOCAL_Monday.dat", c.bytes);
        f.folder.write("users/CORVENAL_OVELK_USER_AUTOLOADING.DAT", c.bytes);
        for (bool session : {true, false}) {
            d.SelectedModule = 0;
            EXPECT_TRUE(session ? d.SerializeUserFile(true) : d.SerializeAutoLoadFile(true)) << c.what;
            EXPECT_EQ(d.SelectedModule, c.selected) << c.what;
        }
    }

    // A file longer than its record is no file of the program's: it changes
    // nothing and is said, as a task-bar file would be.
    d.ModuleFiles[1] = "Second.pvi";
    for (bool session : {true, false}) {
        f.folder.copyFixture("results/user_file_trailing_byte.bin",
                             session ? "users/LOCAL_Monday.dat" : "users/CORVENAL_OVELK_USER_AUTOLOADING.DAT");
        f.sink->clear();
        d.SelectedModule = 0;
        EXPECT_TRUE(session ? d.SerializeUserFile(true) : d.SerializeAutoLoadFile(true));
        EXPECT_EQ(d.SelectedModule, 0);
        ASSERT_EQ(f.sink->texts().size(), 1u);
        EXPECT_NE(f.sink->texts()[0].find("is longer than its record"), std::string::npos) << f.sink->texts()[0];
    }
}

// Each mode switch asks first, keeps the mode for the next start, drops the
// log-in and shows the mode's page; the active mode asks nothing.
TEST(ServerMode, SwitchesAskKeepAndDropTheLogIn) {
    LocalDoc f;
    CPravolinDoc& d = *f.doc;
    d.LoggedIn = 1;
    f.sink->clear();
    d.OnLocalPC();  // already local
    EXPECT_TRUE(f.sink->entries().empty());
    EXPECT_EQ(d.LoggedIn, 1);

    f.sink->queueAnswer(pv::IdCancel);
    d.OnCentralServer();
    ASSERT_EQ(f.sink->entries().size(), 1u);
    EXPECT_EQ(f.sink->entries()[0].text,
              "Do you really want to switch to Central Server Version?\nNote: User Account and Password is needed for "
              "this version.\nPlease register to create the user account.");
    EXPECT_EQ(d.ServerMode, 0);
    EXPECT_EQ(d.LoggedIn, 1);

    f.sink->queueAnswer(pv::IdOk);
    d.OnCentralServer();
    EXPECT_EQ(d.ServerMode, 1);
    EXPECT_EQ(CAccountDesk::ServerMode(), 1);
    EXPECT_EQ(d.LoggedIn, 0);
    EXPECT_EQ(d.HtmlPage, CPravolinDoc::CentralUsagePage);
    EXPECT_EQ(d.DefaultPage, d.HtmlPage);
    EXPECT_EQ(d.HtmlNavigatePending, 1);
    EXPECT_NE(f.folder.read("Pravolin.ini").find("Server=1"), std::string::npos);
    EXPECT_FALSE(d.ServerCommandsEnabled());
    d.LoggedIn = 1;
    EXPECT_TRUE(d.ServerCommandsEnabled());

    f.sink->clear();
    f.sink->queueAnswer(pv::IdOk);
    d.OnLocalPC();
    EXPECT_EQ(f.sink->entries().at(0).text, "Do you really want to switch to Local Server Version?");
    EXPECT_EQ(d.ServerMode, 0);
    EXPECT_EQ(d.LoggedIn, 0);
    EXPECT_EQ(d.HtmlPage, f.folder.path() + "/helpfile/VELK_HOME.HTM");
    EXPECT_NE(f.folder.read("Pravolin.ini").find("Server=0"), std::string::npos);
    EXPECT_FALSE(d.ServerCommandsEnabled());

    // The next program start reads the mode back.
    pv::resetStores();
    CPravolinDoc next;
    EXPECT_EQ(next.ServerMode, 0);
}

// Without a stored mode the program starts in central-server mode.
TEST(ServerMode, StartsCentralWithoutAStoredValue) {
    pvtest::TestFolder folder;
    pv::resetStores();
    CPravolinDoc d;
    EXPECT_EQ(d.ServerMode, 1);
    EXPECT_EQ(CAccountDesk::ServerMode(), 1);
    EXPECT_EQ(CAccountDesk::KeyPath(), "Software\\Corvenal Technology\\OVELK");
}

// The user's "TaskID" opens that task group's list after the log-in; none,
// 99 or a group the module lacks ends on the main screen.
TEST(LogIn, TheUsersTaskIdOpensItsTaskGroup) {
    struct Case {
        const char* taskId;  // nullptr: no value
        int displayMode;
        int group;
    };
    for (const Case& c : std::vector<Case>{{nullptr, 0, 0}, {"99", 0, 0}, {"1", 123, 1}, {"2", 0, 0}, {"0", 123, 0}}) {
        LocalDoc f;
        f.folder.copyFixture("modules/clinic_vowels.pvi", "clinic_vowels.pvi");
        f.doc = nullptr;
        f.doc = std::make_unique<CPravolinDoc>();
        f.doc->ServerMode = 0;
        CAccountDesk::SetServerMode(0);
        ASSERT_EQ(f.doc->TaskGroupCount, 2);
        f.addAccount("A1", "Doe", "Jane", "");
        if (c.taskId) pv::machineStore().setString("Software\\Corvenal Technology\\OVELK\\Users\\Doe Jane", "TaskID", c.taskId);
        PickerScope picker(ScriptedLogIn{"A1", "", "Monday", true});
        f.doc->OnLogIn();
        ASSERT_EQ(f.doc->LoggedIn, 1);
        EXPECT_EQ(f.doc->DisplayMode, c.displayMode) << (c.taskId ? c.taskId : "none");
        EXPECT_EQ(f.doc->CurrentTaskGroup, c.group) << (c.taskId ? c.taskId : "none");
    }
}
