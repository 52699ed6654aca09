// The log-in dialog reached through the File menu, as a new user of the demo
// takes it: a new account, a new session, OK; the Server menu's marks and the
// commands that wait for a central log-in; Sign In pressed twice.
#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QAccessible>
#include <QApplication>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <private/qguiapplication_p.h>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "document/PravolinDoc.h"
#include "frame/ui/MainFrame.h"
#include "platform/IniStore.h"
#include "platform/MessageSink.h"
#include "platform/Text1252.h"
#include "results/AccountDesk.h"
#include "results/CentralServer.h"
#include "results/LocalAccounts.h"
#include "results/PasswordHash.h"
#include "results/ui/LogInDialog.h"
#include "support/DesktopLauncher.h"
#include "support/FakePgServer.h"
#include "support/LocalServerSettings.h"
#include "support/ModalMessages.h"
#include "support/PgCluster.h"
#include "support/TestFolder.h"
#include "support/WhenModal.h"
#include "support/WindowInput.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using pvtest::whenModal;

struct FrameFixture {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    std::unique_ptr<CPravolinDoc> doc;
    std::unique_ptr<CMainFrame> frame;
    explicit FrameFixture(int serverMode) {
        folder.write("Pravolin.ini", std::string("[Software\\Corvenal Technology\\OVELK]\nServer=") +
                                         (serverMode ? "1" : "0") + "\n");
        pv::resetStores();
        doc = std::make_unique<CPravolinDoc>();
        frame = std::make_unique<CMainFrame>(*doc);
        frame->resize(900, 700);
        frame->show();
        QApplication::processEvents();
    }
    ~FrameFixture() {
        frame.reset();
        doc.reset();
        CAccountDesk::SetServerMode(1);
        pv::resetStores();
    }
};

}  // namespace

TEST(LogInDialog, ANewUserMakesAnAccountAndASessionFromTheFileMenu) {
    FrameFixture f(0);
    CPravolinDoc& d = *f.doc;
    ASSERT_EQ(d.ServerMode, 0);
    EXPECT_FALSE(f.frame->commands().state(32771).enabled);  // Begin Test waits for a log-in

    bool sawLogIn = false;
    whenModal<CLogInDialog>([&](CLogInDialog& dlg) {
        sawLogIn = true;
        EXPECT_TRUE(dlg.newAccountButton()->isVisible());
        EXPECT_FALSE(dlg.okButton()->isEnabled());
        EXPECT_FALSE(dlg.sessionList()->isEnabled());
        whenModal<CNewAccountDialog>([](CNewAccountDialog& acc) {
            acc.accountEdit()->setText(QString::fromUtf8("O'Neil; \"Zo\xc3\xab\""));
            acc.lastNameEdit()->setText("O'Neil");
            acc.firstNameEdit()->setText(QString::fromUtf8("Zo\xc3\xab"));
            acc.passwordEdit()->setText("pass word");
            acc.confirmEdit()->setText("pass word");
            QTest::mouseClick(acc.okButton(), Qt::LeftButton);
        });
        QTest::mouseClick(dlg.newAccountButton(), Qt::LeftButton);
        EXPECT_EQ(dlg.accountBox()->currentText(), QString::fromUtf8("O'Neil; \"Zo\xc3\xab\""));
        dlg.passwordEdit()->setText("pass word");
        QTest::mouseClick(dlg.signInButton(), Qt::LeftButton);
        EXPECT_TRUE(dlg.passwordEdit()->text().isEmpty());  // not kept in the window
        ASSERT_TRUE(dlg.sessionList()->isEnabled());
        EXPECT_EQ(dlg.sessionList()->count(), 0);
        dlg.sessionNameEdit()->setText(QString::fromUtf8("Montag, 1. \xc3\x9c" "bung"));
        QTest::mouseClick(dlg.newSessionButton(), Qt::LeftButton);
        ASSERT_EQ(dlg.sessionList()->count(), 1);
        ASSERT_TRUE(dlg.okButton()->isEnabled());
        QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    });
    QAction* logIn = f.frame->action(pvcmd::LogIn);
    ASSERT_TRUE(logIn);
    EXPECT_EQ(f.frame->ToolBar()->actions().value(0), logIn);  // the toolbar's first button
    logIn->trigger();
    EXPECT_TRUE(sawLogIn);
    EXPECT_TRUE(f.sink->entries().empty()) << f.sink->texts().front();
    EXPECT_EQ(d.LoggedIn, 1);
    EXPECT_EQ(d.CurrentAccountId, "O'Neil; \"Zo\xeb\"");
    EXPECT_EQ(d.CurrentSessionName, "Montag, 1. \xdc" "bung");
    EXPECT_EQ(d.SubjectConfigDlg.SubjectFirstName, "Zo\xeb");
    d.ProjectLoaded = 1;
    EXPECT_TRUE(f.frame->commands().state(32771).enabled);

    // The next log-in lists the account and its session.
    bool second = false;
    whenModal<CLogInDialog>([&](CLogInDialog& dlg) {
        second = true;
        EXPECT_EQ(dlg.accountBox()->count(), 1);
        dlg.accountBox()->setCurrentIndex(0);
        dlg.passwordEdit()->setText("wrong");
        QTest::mouseClick(dlg.signInButton(), Qt::LeftButton);
        EXPECT_FALSE(dlg.sessionList()->isEnabled());
        dlg.passwordEdit()->setText("pass word");
        QTest::mouseClick(dlg.signInButton(), Qt::LeftButton);
        EXPECT_EQ(dlg.sessionList()->count(), 1);
        QTest::mouseClick(dlg.cancelButton(), Qt::LeftButton);
    });
    logIn->trigger();
    EXPECT_TRUE(second);
    EXPECT_TRUE(f.sink->contains("The account name or the password is not correct."));
    EXPECT_EQ(d.CurrentSessionName, "Montag, 1. \xdc" "bung");
}

TEST(LogInDialog, ANameTheProgramCannotKeepIsRefused) {
    FrameFixture f(0);
    CNewAccountDialog dlg(f.doc->AccountDesk, f.frame.get());
    dlg.accountEdit()->setText(QString::fromUtf8("\xe4\xb8\xad"));
    dlg.lastNameEdit()->setText("a");
    dlg.firstNameEdit()->setText("b");
    dlg.show();
    QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(f.sink->contains("The account name holds characters that this program cannot keep."));
    dlg.accountEdit()->setText("ok");
    dlg.passwordEdit()->setText("a");
    dlg.confirmEdit()->setText("b");
    QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    EXPECT_TRUE(f.sink->contains("The two passwords differ. Please type the password twice."));
    EXPECT_TRUE(dlg.isVisible());
}

TEST(ServerMenu, MarksTheModeAndOffersSynchronizeAndLogOutOnlyAfterACentralLogIn) {
    FrameFixture f(1);
    CMainFrame& fr = *f.frame;
    QMenu* server = fr.serverMenu();
    ASSERT_TRUE(server);
    std::vector<QString> texts;
    for (QAction* a : server->actions()) texts.push_back(a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(texts, (std::vector<QString>{"&Central Server (Requires Internet Connection and Account )",
                                           "&Local PC (No Internet Connection is Needed)", "-",
                                           "&Synchronize the data between Central Server and Local PC"}));
    fr.updateCommandStates();
    EXPECT_TRUE(fr.action(pvcmd::CentralServer)->isChecked());
    EXPECT_FALSE(fr.action(pvcmd::LocalPC)->isChecked());
    EXPECT_FALSE(fr.action(pvcmd::Synchronize)->isEnabled());
    EXPECT_FALSE(fr.action(pvcmd::LogOut)->isEnabled());
    f.doc->LoggedIn = 1;
    fr.updateCommandStates();
    EXPECT_TRUE(fr.action(pvcmd::Synchronize)->isEnabled());
    EXPECT_TRUE(fr.action(pvcmd::LogOut)->isEnabled());

    f.sink->queueAnswer(pv::IdOk);
    fr.action(pvcmd::LocalPC)->trigger();
    EXPECT_FALSE(fr.action(pvcmd::CentralServer)->isChecked());
    EXPECT_TRUE(fr.action(pvcmd::LocalPC)->isChecked());
    EXPECT_FALSE(fr.action(pvcmd::Synchronize)->isEnabled());
    EXPECT_FALSE(fr.action(pvcmd::LogOut)->isEnabled());
    f.doc->Running = 1;
    fr.updateCommandStates();
    EXPECT_FALSE(fr.action(pvcmd::LogIn)->isEnabled());
    f.doc->Running = 0;
}

// In central-server mode the dialog offers no local account and says where
// the server is; an unreachable server is told within the time-out.
TEST(LogInDialog, CentralModeNamesTheServerAndReportsAnUnreachableOne) {
    FrameFixture f(1);
    pvtest::pointMachineStoreAt(1, 2);
    CLogInDialog dlg(f.doc->AccountDesk, f.frame.get());
    dlg.show();
    EXPECT_FALSE(dlg.newAccountButton()->isVisible());
    EXPECT_EQ(dlg.findChild<QLabel*>("ModeLabel")->text(), "Central Server: 127.0.0.1:1/pravolin");
    dlg.accountBox()->setEditText("A17");
    dlg.passwordEdit()->setText("pw");
    QTest::mouseClick(dlg.signInButton(), Qt::LeftButton);
    EXPECT_TRUE(f.sink->contains("The central server 127.0.0.1:1/pravolin cannot be reached."));
    EXPECT_FALSE(dlg.okButton()->isEnabled());
}

// The dialog's Help button hands its page to the desktop; when nothing takes
// it (no xdg-open here, and the offscreen display opens nothing) it says so.
TEST(LogInDialog, HelpWithoutALauncherSaysWhichPageCouldNotBeOpened) {
    FrameFixture f(0);
    pvtest::LauncherOnPath launcher(f.folder.path(), false);
    ASSERT_FALSE(CAccountDesk::HelpAddress().empty());
    CLogInDialog dlg(f.doc->AccountDesk, f.frame.get());
    dlg.show();
    auto* help = dlg.findChild<QPushButton*>("HelpButton");
    ASSERT_TRUE(help);
    f.sink->clear();
    QTest::mouseClick(help, Qt::LeftButton);
    EXPECT_EQ(f.sink->texts(), std::vector<std::string>{"The help page could not be opened in a web browser: the desktop's "
                                                        "launcher xdg-open is not installed (Debian package xdg-utils).\n\n" +
                                                        CAccountDesk::HelpAddress()});
}

// Sign In against a server whose session list has no columns, or 1,000,000
// rows: a message, no session in the list, the window answering meanwhile
// (its timers served) and done within the timeout; as many sessions as a
// server gives one account are listed, the window answering within the
// timeout too, also while a screen reader follows it (accessibility on:
// every change of the list reaches the reader).
TEST(LogInDialog, SignInToAServerWithAMalformedOrEndlessSessionListIsToldAndTheWindowAnswers) {
    using Fake = pvtest::FakePgServer;
    struct Case {
        const char* what;
        Fake::Answer sessions;
        const char* told;  // nullptr: listed
        bool screenReader;
    };
    auto numbered = [](std::size_t rows) {
        return Fake::Answer{{"sessionid", "name"}, {}, rows, [](std::size_t i) {
                                return Fake::Row{std::to_string(i + 1), "Session " + std::to_string(i + 1)};
                            }, {}};
    };
    const Case cases[] = {
        {"no columns", Fake::Answer{{}, {{}}, 0, {}, {}}, "sent the list of sessions in a form", false},
        {"a million sessions", numbered(1000000), "listed more than 100000 sessions", false},
        {"as many as an account has", numbered(CCentralServer::MaxSessions), nullptr, false},
        {"as many as an account has, with a screen reader", numbered(CCentralServer::MaxSessions), nullptr, true},
    };
    constexpr int Timeout = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fake::Script script;
        script.answers = {{"FROM pravolin.account", Fake::Answer{{"lastname", "firstname"}, {{"Doe", "Ann"}}, 0, {}, {}}},
                          {"FROM pravolin.session", c.sessions}};
        Fake fake(script);
        FrameFixture f(1);
        pvtest::pointMachineStoreAt(fake.port(), Timeout);
        CLogInDialog dlg(f.doc->AccountDesk, f.frame.get());
        dlg.show();
        dlg.accountBox()->setEditText("ann");
        dlg.passwordEdit()->setText("pw");
        // The reader: Qt's accessibility active as a screen reader makes it,
        // its updates taken here.
        static int updates = 0;
        updates = 0;
        QPlatformAccessibility* accessibility = QGuiApplicationPrivate::platformIntegration()->accessibility();
        if (c.screenReader) {
            ASSERT_TRUE(accessibility);
            QAccessible::installUpdateHandler([](QAccessibleEvent* e) {
                ++updates;
                // The reader reads every row it is told was added.
                if (e->type() != QAccessible::TableModelChanged) return;
                const auto* change = static_cast<QAccessibleTableModelChangeEvent*>(e);
                QAccessibleInterface* list = e->accessibleInterface();
                if (!list || !list->tableInterface() ||
                    change->modelChangeType() != QAccessibleTableModelChangeEvent::RowsInserted)
                    return;
                for (int row = change->firstRow(); row <= change->lastRow(); ++row)
                    if (QAccessibleInterface* cell = list->tableInterface()->cellAt(row, 0))
                        (void)cell->text(QAccessible::Name);
            });
            accessibility->setActive(true);
            ASSERT_TRUE(QAccessible::isActive());
        }
        using Clock = std::chrono::steady_clock;
        Clock::time_point last = Clock::now();
        const Clock::time_point began = last;
        double longestGap = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, std::chrono::duration<double>(Clock::now() - last).count());
            last = Clock::now();
        });
        timer.start(20);
        QTest::mouseClick(dlg.signInButton(), Qt::LeftButton);
        // The list shown, and what the reader asks of it.
        QTest::qWait(200);
        timer.stop();
        longestGap = std::max(longestGap, std::chrono::duration<double>(Clock::now() - last).count());
        if (c.screenReader) {
            QAccessibleInterface* list = QAccessible::queryAccessibleInterface(dlg.sessionList());
            EXPECT_TRUE(list && list->childCount() > 0);
            accessibility->setActive(false);
            QAccessible::installUpdateHandler(nullptr);
            EXPECT_GT(updates, 0);
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
        if (c.told) {
            EXPECT_EQ(f.sink->entries().size(), 1u);
            EXPECT_TRUE(!f.sink->entries().empty() && f.sink->entries()[0].text.find(c.told) != std::string::npos)
                << (f.sink->entries().empty() ? std::string() : f.sink->entries()[0].text);
            EXPECT_EQ(dlg.sessionList()->count(), 0);
            EXPECT_LT(longestGap, 1.0);
            EXPECT_LT(seconds, Timeout + 3.0);
        } else {
            EXPECT_TRUE(f.sink->entries().empty());
            EXPECT_EQ(dlg.sessionList()->count(), CCentralServer::MaxSessions);
            // Filling the list is a moment of the window's thread, also under a busy machine's load.
            EXPECT_LT(longestGap, Timeout) << "the window did not answer for " << longestGap << " s";
            EXPECT_LT(seconds, Timeout + 3.0);
        }
        CAccountDesk().LogOut();
    }
}

namespace {

// A server on 127.0.0.1 that takes connections (the system completes them)
// and never says a word.
struct SilentServer {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;
    SilentServer() {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), n) != 0 || listen(fd, 8) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return;
        port = ntohs(a.sin_port);
    }
    ~SilentServer() {
        if (fd >= 0) close(fd);
    }
};

}  // namespace

// A click on Sign In made in the log-in window while it waits for a silent
// server meets the message that the server did not answer, which blocks it:
// no second sign-in (and no second message), and the window is still open
// after the message. The click is sent as the window system sends it.
TEST(LogInWithASilentServer, ASecondSignInDuringTheWaitIsBlockedByTheMessage) {
    SilentServer server;
    ASSERT_GT(server.port, 0);
    FrameFixture f(1);
    pvtest::ScopedModalMessages messages(400);
    pvtest::pointMachineStoreAt(server.port, 2);
    CLogInDialog dlg(f.doc->AccountDesk, f.frame.get());
    dlg.show();
    dlg.activateWindow();
    QApplication::processEvents();
    dlg.accountBox()->setEditText("A17");
    dlg.passwordEdit()->setText("pw");
    QPushButton* second = dlg.signInButton();
    QTimer::singleShot(700, second, [second] { pvtest::queueClick(second); });
    QTest::mouseClick(dlg.signInButton(), Qt::LeftButton);
    // Whatever the click would still do is done by now.
    QTest::qWait(300);
    EXPECT_EQ(messages->texts.size(), 1u) << ::testing::PrintToString(messages->texts);
    EXPECT_TRUE(dlg.isVisible()) << "the window was closed behind the message";
}

namespace {

// Where in the log-in window the server falls silent or slow.
struct ServerWait {
    const char* name;
    // The statement that the stand-in leaves unanswered; nullptr: a server
    // that takes the connection and never says a word (the Sign In's opening).
    const char* silentAt;
    // The wait is New Session's, pressed once the Sign In has listed the sessions.
    bool newSession;
    // A real server instead, slow to answer: another connection holds its
    // table of sessions locked (from the start, or from New Session on).
    bool lockedCluster;
};

struct GivingUp {
    const char* name;
    // Sent as the window system sends it, to the log-in window or the main window.
    void (*send)(CLogInDialog& dlg, CMainFrame& frame);
    bool closesMain;
};

void PrintTo(const ServerWait& w, std::ostream* os) { *os << w.name; }
void PrintTo(const GivingUp& g, std::ostream* os) { *os << g.name; }

// A connection to the cluster's database as its superuser, over its socket.
pg_conn* administrator(const pvtest::PgCluster& cluster) {
    const std::string port = std::to_string(cluster.port());
    const char* keys[] = {"host", "port", "dbname", "user", nullptr};
    const char* values[] = {cluster.socketDir().c_str(), port.c_str(), "pravolin", "postgres", nullptr};
    return PQconnectdbParams(keys, values, 0);
}

// The server of a case, with the session "Monday" of the account "ann":
// the stand-in silent at a statement or from the start, or the suite's
// cluster with the table of sessions locked by a connection of the
// administrator's (and the account's own bound on a wait for a lock lifted,
// so that its statements wait as long as the program lets them).
class SlowServer {
public:
    SlowServer(const ServerWait& wait, pvtest::PgCluster* cluster) : wait_(wait), cluster_(cluster) {
        if (!cluster_ && !wait_.silentAt) return;
        if (!cluster_) {
            pvtest::FakePgServer::Script script;
            using Answer = pvtest::FakePgServer::Answer;
            script.answers = {{"FROM pravolin.account", Answer{{"lastname", "firstname"}, {{"Doe", "Ann"}}, 0, {}, {}}},
                              {"FROM pravolin.session", Answer{{"sessionid", "name"}, {{"1", "Monday"}}, 0, {}, {}}}};
            script.silentAt = wait_.silentAt;
            fake_ = std::make_unique<pvtest::FakePgServer>(script);
            return;
        }
        watch_ = administrator(*cluster_);
        if (pvtest::column(watch_, "SELECT count(*) FROM pravolin.account WHERE accountid = 'ann';") ==
            std::vector<std::string>{"0"}) {
            cluster_->addListener("ann", "Doe", "Ann", "pw");
            EXPECT_EQ(cluster_->superExec("ALTER ROLE ann SET lock_timeout = 0;"), "");
            EXPECT_EQ(cluster_->superExec("INSERT INTO pravolin.session(accountid, name) VALUES ('ann', 'Monday');"),
                      "");
        }
        if (!wait_.newSession) slowDown();
    }
    ~SlowServer() {
        if (lock_) PQfinish(lock_);
        if (watch_) PQfinish(watch_);
    }
    SlowServer(const SlowServer&) = delete;
    SlowServer& operator=(const SlowServer&) = delete;

    int port() const { return cluster_ ? cluster_->port() : wait_.silentAt ? fake_->port() : silent_.port; }
    // Before New Session is pressed, the sessions listed.
    void slowDown() {
        if (!cluster_ || lock_) return;
        lock_ = administrator(*cluster_);
        pvtest::column(lock_, "BEGIN; LOCK TABLE pravolin.session IN ACCESS EXCLUSIVE MODE; SELECT 1;");
    }
    // The program's request is with the server: received by the stand-in,
    // or waiting for the lock (the stand-in silent from the start: at once).
    bool requestWaits() {
        if (cluster_)
            return pvtest::column(watch_, "SELECT count(*) FROM pg_stat_activity WHERE usename = 'ann' AND "
                                          "wait_event_type = 'Lock';") != std::vector<std::string>{"0"};
        return !wait_.silentAt || fake_->received().find(wait_.silentAt) != std::string::npos;
    }
    // Every connection of the program to the server has ended.
    bool allClosed() {
        if (cluster_)
            return pvtest::column(watch_, "SELECT count(*) FROM pg_stat_activity WHERE usename = 'ann';") ==
                   std::vector<std::string>{"0"};
        return !wait_.silentAt || fake_->closed() == fake_->connections();
    }
    // The account's sessions on the cluster once it answers again ("" with the stand-in).
    std::string sessions() {
        if (!cluster_) return "";
        if (lock_) PQfinish(lock_);
        lock_ = nullptr;
        const std::vector<std::string> names =
            pvtest::column(watch_, "SELECT string_agg(name, ',' ORDER BY name) FROM pravolin.session "
                                   "WHERE accountid = 'ann';");
        return names.empty() ? "" : names[0];
    }

private:
    ServerWait wait_;
    pvtest::PgCluster* cluster_;
    SilentServer silent_;
    std::unique_ptr<pvtest::FakePgServer> fake_;
    pg_conn* watch_ = nullptr;
    pg_conn* lock_ = nullptr;
};

using WaitGivenUp = std::tuple<ServerWait, GivingUp>;

class ServerWaitGivenUp : public ::testing::TestWithParam<WaitGivenUp> {
protected:
    static void TearDownTestSuite() {
        delete cluster;
        cluster = nullptr;
    }
    // The suite's cluster, made for its first case that needs one.
    inline static pvtest::PgCluster* cluster = nullptr;
};

}  // namespace

// File > Log In against a server that falls silent (ServerTimeout=30) in
// one of the log-in window's waits: Sign In's opening, the list of sessions
// that Sign In asks for once signed in, New Session's; or a real server
// whose table of sessions another connection holds locked, in the list's
// wait or New Session's. Cancel in the log-in window (a click, Escape, or
// its title bar's close) gives the wait up at once and closes the window,
// without a message and with no session chosen; a close of the main window
// does the same, and then the main window closes without a second request.
// The connections given up end; a session New Session asked for is not
// made when the server had not made it.
TEST_P(ServerWaitGivenUp, DuringASilentServersWaitTheWaitIsGivenUpAtOnce) {
    using Clock = std::chrono::steady_clock;
    const ServerWait wait = std::get<0>(GetParam());
    const GivingUp c = std::get<1>(GetParam());
    constexpr int Timeout = 30;
    if (wait.lockedCluster) {
        if (!cluster) cluster = new pvtest::PgCluster;
        if (!cluster->available()) GTEST_SKIP() << cluster->why();
        ASSERT_TRUE(cluster->running());
    }
    SlowServer server(wait, wait.lockedCluster ? cluster : nullptr);
    ASSERT_GT(server.port(), 0);
    FrameFixture f(1);
    pvtest::ScopedModalMessages messages(400);
    pvtest::pointMachineStoreAt(server.port(), Timeout);
    Clock::time_point asked{};
    bool newSessionPressed = false;
    whenModal<CLogInDialog>([&](CLogInDialog& dlg) {
        dlg.accountBox()->setEditText("ann");
        dlg.passwordEdit()->setText("pw");
        // The request is sent once the wait is under way: the password taken
        // by the Sign In, and the server holding the request. New Session is
        // pressed once the sessions are listed.
        auto* poll = new QTimer(&dlg);
        QObject::connect(poll, &QTimer::timeout, &dlg, [&, poll] {
            if (wait.newSession && !newSessionPressed && dlg.sessionList()->count() == 1) {
                newSessionPressed = true;
                server.slowDown();
                dlg.sessionNameEdit()->setText("Tuesday");
                pvtest::queueClick(dlg.newSessionButton());
                return;
            }
            if (!dlg.passwordEdit()->text().isEmpty() || (wait.newSession && !newSessionPressed) ||
                !server.requestWaits())
                return;
            poll->stop();
            asked = Clock::now();
            c.send(dlg, *f.frame);
        });
        poll->start(20);
        // Not left open should the request be lost.
        QTimer::singleShot((Timeout + 10) * 1000, &dlg, [&dlg] { dlg.done(QDialog::Rejected); });
        pvtest::queueClick(dlg.signInButton());
    });
    QAction* logIn = f.frame->action(pvcmd::LogIn);
    ASSERT_TRUE(logIn);
    logIn->trigger();
    const Clock::time_point ended = Clock::now();
    QTest::qWait(300);  // the main window's close, taken after the command
    ASSERT_NE(asked, Clock::time_point{}) << "the wait never came";
    EXPECT_EQ(newSessionPressed, wait.newSession);
    // At once, but for what a busy machine adds; far from the timeout.
    EXPECT_LT(std::chrono::duration<double>(ended - asked).count(), 8.0);
    EXPECT_TRUE(messages->texts.empty()) << ::testing::PrintToString(messages->texts);
    EXPECT_EQ(f.doc->LoggedIn, 0);
    EXPECT_EQ(f.doc->CurrentSessionName, "none");
    EXPECT_FALSE(f.doc->AccountDesk.SignedIn());
    EXPECT_FALSE(CAccountDesk::Server());
    EXPECT_EQ(f.frame->isVisible(), !c.closesMain);
    // The connections given up end, not kept for later.
    bool closed = server.allClosed();
    for (int i = 0; i < 100 && !closed; ++i) {
        QTest::qWait(50);
        closed = server.allClosed();
    }
    EXPECT_TRUE(closed);
    if (wait.lockedCluster) {
        EXPECT_EQ(server.sessions(), "Monday");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ServerWaitGivenUp,
    ::testing::Combine(
        ::testing::Values(ServerWait{"SignIn", nullptr, false, false},
                          ServerWait{"SessionList", "FROM pravolin.session", false, false},
                          ServerWait{"NewSession", "INSERT INTO pravolin.session", true, false},
                          ServerWait{"SessionListOfALockedTable", nullptr, false, true},
                          ServerWait{"NewSessionInALockedTable", nullptr, true, true}),
        ::testing::Values(
            GivingUp{"Cancel", [](CLogInDialog& dlg, CMainFrame&) { pvtest::queueClick(dlg.cancelButton()); }, false},
            GivingUp{"Escape",
                     [](CLogInDialog& dlg, CMainFrame&) {
                         pvtest::queueKey(Qt::Key_Escape, Qt::NoModifier, {}, pvtest::windowOf(&dlg));
                     },
                     false},
            GivingUp{"LogInWindowClosed", [](CLogInDialog& dlg, CMainFrame&) { pvtest::queueClose(&dlg); }, false},
            GivingUp{"MainWindowClosed", [](CLogInDialog&, CMainFrame& frame) { pvtest::queueClose(&frame); },
                     true})),
    [](const ::testing::TestParamInfo<WaitGivenUp>& i) {
        return std::string(std::get<0>(i.param).name) + "_" + std::get<1>(i.param).name;
    });

namespace {

struct SecondPress {
    const char* name;
    int afterMs;  // after the first click; -1: queued with it, so that it waits behind the Sign In
};

class LogInPressedTwice : public ::testing::TestWithParam<SecondPress> {};

}  // namespace

// Sign In pressed twice against a real server with the right password, as
// the window system sends the clicks: a double click, or a second press held
// while the first Sign In waits. The first signs in; the second does
// nothing (no sign-in with the emptied password, no message, not signed
// out). A new password typed makes Sign In work again.
TEST_P(LogInPressedTwice, TheSecondPressDoesNothing) {
    const SecondPress c = GetParam();
    pvtest::PgCluster cluster;
    if (!cluster.available()) GTEST_SKIP() << cluster.why();
    ASSERT_TRUE(cluster.running());
    ASSERT_TRUE(cluster.addListener("dina", "Dorn", "Dina", "dina pw"));
    FrameFixture f(1);
    pvtest::ScopedModalMessages messages(400);
    pvtest::pointMachineStoreAt(cluster.port(), 5);
    CLogInDialog dlg(f.doc->AccountDesk, f.frame.get());
    dlg.show();
    dlg.activateWindow();
    QApplication::processEvents();
    dlg.accountBox()->setEditText("dina");
    dlg.passwordEdit()->setText("dina pw");
    QPushButton* signIn = dlg.signInButton();
    pvtest::queueClick(signIn);
    if (c.afterMs < 0)
        pvtest::queueClick(signIn);
    else
        QTimer::singleShot(c.afterMs, signIn, [signIn] { pvtest::queueClick(signIn); });
    auto signedIn = [&] { return dlg.findChild<QLabel*>("SignedInLabel")->text(); };
    for (int i = 0; i < 200 && signedIn() != "Signed in: Dorn, Dina (dina)"; ++i) QTest::qWait(50);
    // Whatever the second press would still do is done by now.
    QTest::qWait(std::max(c.afterMs, 0) + 700);
    EXPECT_EQ(signedIn(), "Signed in: Dorn, Dina (dina)");
    EXPECT_TRUE(messages->texts.empty()) << ::testing::PrintToString(messages->texts);
    EXPECT_TRUE(f.doc->AccountDesk.SignedIn());
    EXPECT_TRUE(dlg.sessionList()->isEnabled());
    EXPECT_FALSE(signIn->isEnabled());

    // The password typed anew signs in again.
    dlg.passwordEdit()->setFocus();
    pvtest::queueText("dina", pvtest::windowOf(&dlg));
    pvtest::queueKey(Qt::Key_Space, Qt::NoModifier, " ", pvtest::windowOf(&dlg));
    pvtest::queueText("pw", pvtest::windowOf(&dlg));
    QTest::qWait(100);
    ASSERT_EQ(dlg.passwordEdit()->text(), "dina pw");
    ASSERT_TRUE(signIn->isEnabled());
    pvtest::queueClick(signIn);
    for (int i = 0; i < 200 && !dlg.passwordEdit()->text().isEmpty(); ++i) QTest::qWait(50);
    QTest::qWait(300);
    EXPECT_EQ(signedIn(), "Signed in: Dorn, Dina (dina)");
    EXPECT_TRUE(messages->texts.empty()) << ::testing::PrintToString(messages->texts);
    CAccountDesk().LogOut();
}

INSTANTIATE_TEST_SUITE_P(Presses, LogInPressedTwice,
                         ::testing::Values(SecondPress{"DoubleClick", 150}, SecondPress{"HeldBehindTheFirst", -1}),
                         [](const ::testing::TestParamInfo<SecondPress>& i) { return i.param.name; });

// A name that an account holds in another case of its letters is that
// account: New Account refuses it with the message of a name in use.
TEST(LogInDialog, NewAccountRefusesANameHeldInAnotherCase) {
    FrameFixture f(0);
    CAccountDesk& desk = f.doc->AccountDesk;
    const std::vector<std::string> names{"X01", "x01", "X01"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const QString name = QString::fromStdString(names[i]);
        SCOPED_TRACE(names[i]);
        f.sink->clear();
        CNewAccountDialog dlg(desk, f.frame.get());
        dlg.accountEdit()->setText(name);
        dlg.lastNameEdit()->setText("Doe");
        dlg.firstNameEdit()->setText(name);
        dlg.show();
        QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
        if (i == 0) {
            EXPECT_EQ(dlg.accountId(), "X01");
            EXPECT_FALSE(dlg.isVisible());
            EXPECT_TRUE(f.sink->entries().empty());
        } else {
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_EQ(f.sink->texts(), std::vector<std::string>{"An account of that name exists already."});
        }
    }
    std::vector<AccountInfo> accounts;
    std::string error;
    ASSERT_TRUE(desk.LocalAccounts(accounts, error)) << error;
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts[0].accountId, "X01");
    EXPECT_EQ(accounts[0].firstName, "X01");
}

namespace {

// An account of velk.mdb. `before` puts it in as an earlier version of the
// program could, whatever the names already there.
struct StoredAccount {
    const char* id;
    const char* lastName;
    const char* password;
    bool before;
};

void storeAccount(CAccountDesk& desk, const std::string& db, const StoredAccount& a) {
    if (!a.before) {
        std::string error;
        ASSERT_TRUE(desk.CreateLocalAccount(AccountInfo{a.id, a.lastName, "Pat", false}, a.password, error)) << error;
        return;
    }
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(h, "INSERT INTO Account(ACCOUNTID, LASTNAME, FIRSTNAME, PWHASH) VALUES(?1, ?2, 'Pat', ?3);",
                                 -1, &st, nullptr),
              SQLITE_OK);
    const std::string id = pv::utf8From1252(a.id);
    const std::string hash = pv::hashPassword(a.password);
    sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, a.lastName, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, hash.c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    sqlite3_close(h);
}

struct TypedAccount {
    const char* name;
    std::vector<StoredAccount> accounts;
    const char* typed;     // typed into the account field (program text), which is then left by Tab
    const char* password;
    const char* signedIn;  // the account signed in, as it is stored; nullptr: refused with `message`
    std::string message;
};

void PrintTo(const TypedAccount& c, std::ostream* os) { *os << c.name; }

class AccountTyped : public ::testing::TestWithParam<TypedAccount> {};

// Typed key by key, letters beyond ASCII too.
void typeInto(QWidget* w, const QString& text) {
    for (QChar ch : text) {
        const int key = ch.unicode() < 0x80 ? QKeySequence(QString(ch.toUpper()))[0].key() : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, w, static_cast<Qt::Key>(key), QString(ch), Qt::NoModifier);
    }
}

}  // namespace

// The account field left after a name is typed keeps it as typed, and Sign
// In takes the account of that name whatever the case of its ASCII letters,
// as the listener's files are found: the log-in and its session go to the
// account as it is stored. Accounts that an earlier version let differ in
// case alone would share those files: none of them signs in, and the
// message names them all.
TEST_P(AccountTyped, SignsInToTheAccountOfThatNameWhateverItsCase) {
    const TypedAccount& c = GetParam();
    FrameFixture f(0);
    CPravolinDoc& d = *f.doc;
    for (const StoredAccount& a : c.accounts) ASSERT_NO_FATAL_FAILURE(storeAccount(d.AccountDesk, f.folder.file("velk.mdb"), a));
    const QString typed = pv::fromLatin(c.typed);
    bool shown = false;
    whenModal<CLogInDialog>([&](CLogInDialog& dlg) {
        shown = true;
        dlg.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
        EXPECT_EQ(dlg.accountBox()->count(), static_cast<int>(c.accounts.size()));
        dlg.accountBox()->setFocus();
        typeInto(dlg.accountBox()->lineEdit(), typed);
        QTest::keyClick(dlg.accountBox()->lineEdit(), Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_TRUE(dlg.passwordEdit()->hasFocus());
        EXPECT_EQ(pv::toLatin(dlg.accountBox()->currentText()), c.typed);
        typeInto(dlg.passwordEdit(), QString::fromUtf8(c.password));
        QTest::mouseClick(dlg.signInButton(), Qt::LeftButton);
        EXPECT_EQ(d.AccountDesk.SignedIn(), c.signedIn != nullptr);
        if (!d.AccountDesk.SignedIn() || !c.signedIn) {
            EXPECT_EQ(dlg.findChild<QLabel*>("SignedInLabel")->text(), "Not signed in.");
            QTest::mouseClick(dlg.cancelButton(), Qt::LeftButton);
            return;
        }
        EXPECT_EQ(dlg.findChild<QLabel*>("SignedInLabel")->text(),
                  "Signed in: " + pv::fromLatin(d.AccountDesk.SignedInAccount().lastName) + ", Pat (" +
                      pv::fromLatin(c.signedIn) + ")");
        dlg.sessionNameEdit()->setText("Monday");
        QTest::mouseClick(dlg.newSessionButton(), Qt::LeftButton);
        QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    });
    f.frame->action(pvcmd::LogIn)->trigger();
    EXPECT_TRUE(shown);
    if (c.signedIn) {
        EXPECT_TRUE(f.sink->entries().empty()) << f.sink->texts().front();
        EXPECT_EQ(d.LoggedIn, 1);
        EXPECT_EQ(d.CurrentAccountId, c.signedIn);
        std::vector<SessionInfo> sessions;
        std::string error;
        ASSERT_TRUE(CLocalAccounts(f.folder.file("velk.mdb")).Sessions(c.signedIn, false, sessions, error)) << error;
        EXPECT_EQ(sessions.size(), 1u);
    } else {
        EXPECT_EQ(f.sink->texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(d.LoggedIn, 0);
        EXPECT_TRUE(d.CurrentAccountId.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, AccountTyped,
    ::testing::Values(
        TypedAccount{"LowerCaseOfAnUpperCaseName", {{"X01", "Doe", "pw", false}}, "x01", "pw", "X01", ""},
        TypedAccount{"UpperCaseOfALowerCaseName", {{"ann7", "Doe", "", false}}, "ANN7", "", "ann7", ""},
        TypedAccount{"AccentedLetterOfTheOtherCase", {{"\xc9" "01", "Adams", "big", false}}, "\xe9" "01", "big",
                     "\xc9" "01", ""},
        TypedAccount{"TwoNamesMadeBeforeTheLowerTyped",
                     {{"X01", "Adams", "big", false}, {"x01", "Young", "small", true}}, "x01", "small", nullptr,
                     "The accounts \"X01\" and \"x01\" differ only in the case of their letters. This program "
                     "keeps a listener's saved training and reports under the account name whatever its case, so "
                     "these accounts would share one listener's files; none of them can sign in.\nPlease ask the "
                     "administrator to rename or remove one of them in this computer's results database "
                     "(velk.mdb)."},
        TypedAccount{"ThreeNamesMadeBeforeTheUpperTyped",
                     {{"\xe9" "b", "Adams", "big", false}, {"\xc9" "B", "Young", "small", true}, {"\xe9" "B", "Zorn", "z", true}},
                     "\xc9" "B", "small", nullptr,
                     "The accounts \"\xc9" "B\", \"\xe9" "B\" and \"\xe9" "b\" differ only in the case of their letters. This program "
                     "keeps a listener's saved training and reports under the account name whatever its case, so "
                     "these accounts would share one listener's files; none of them can sign in.\nPlease ask the "
                     "administrator to rename or remove all but one of them in this computer's results database "
                     "(velk.mdb)."}),
    [](const ::testing::TestParamInfo<TypedAccount>& i) { return std::string(i.param.name); });
