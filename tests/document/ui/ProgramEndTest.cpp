// The program's end while openings of the central server are still at work:
// four Sign Ins to a server over TLS (not verified) that asks for 2^31-1
// rounds of SCRAM key derivation, an hour's work each that libpq cannot be
// stopped in, then the window closed. The status is saved, and the process
// ends with status 0 at once.
//
// The program runs in a child process (death test, "threadsafe" style: the
// test binary started anew, the folder and the server's port in the
// environment), through the application object and its File menu, and ends
// the way main() ends it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "document/PravolinDoc.h"
#include "document/ui/PravolinApp.h"
#include "frame/ui/MainFrame.h"
#include "platform/MessageSink.h"
#include "results/ServerOpening.h"
#include "results/ui/LogInDialog.h"
#include "support/FakePgServer.h"
#include "support/TestFolder.h"
#include "support/WhenModal.h"

namespace {

constexpr const char* kFolderVar = "PV_TEST_PROGRAM_END_FOLDER";
constexpr int SignIns = 4;

long long monotonicMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The child: the program in the folder, four Sign Ins that time out (the
// timeout of 2 s leaves the TLS handshakes room on a busy machine), a
// changed status saved at the close, and the end of main(). Another exit
// status than 0 says what went wrong before the end.
[[noreturn]] void signInsThenClose(const std::string& folder) {
    // A process that does not end is not waited for all day.
    ::alarm(300);
    if (::chdir(folder.c_str()) != 0) std::_Exit(3);
    pv::ScopedRecordingSink sink;  // every message answered with its first button (Yes)
    {
        CPravolinApp app;
        if (!app.InitInstance({"pravolin", "start.PVS"})) std::_Exit(4);
        pvtest::whenModal<CLogInDialog>([](CLogInDialog& dlg) {
            for (int i = 0; i < SignIns; ++i) {
                dlg.accountBox()->setEditText("ann");
                dlg.passwordEdit()->setText("pw");
                QTest::mouseClick(dlg.signInButton(), Qt::LeftButton);
            }
            QTest::mouseClick(dlg.cancelButton(), Qt::LeftButton);
        });
        app.frame()->action(pvcmd::LogIn)->trigger();
        int timedOut = 0;
        for (const std::string& t : sink->texts()) timedOut += t.find("did not answer within 2 seconds") != std::string::npos;
        if (timedOut != SignIns) std::_Exit(5);
        // Each opening is still deriving its key on its thread.
        if (CServerOpening::Alive() < SignIns) std::_Exit(6);
        app.document()->TestingBlockDlg.TokensPerBlock = 9;
        app.document()->SetModifiedFlag();
        app.frame()->close();
        if (app.frame()->isVisible()) std::_Exit(7);
    }
    std::ofstream(folder + "/closed-at") << monotonicMs();
    pv::setMessageSink(nullptr);
    std::exit(CPravolinApp::endOfProgram(0));
}

}  // namespace

TEST(ProgramEnd, OpeningsStillDerivingTheirKeysLeaveTheProgramToEndAtOnceWithStatusZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (const char* childFolder = std::getenv(kFolderVar)) signInsThenClose(childFolder);

    using Fake = pvtest::FakePgServer;
    Fake::Script script;
    script.tls = Fake::Script::Tls::Yes;
    script.auth = Fake::Script::Auth::Scram;
    script.scramIterations = 2147483647;
    Fake fake(script);
    ASSERT_GT(fake.port(), 0);
    pvtest::TestFolder folder;
    folder.write("Pravolin.ini", "[Software\\Corvenal Technology\\OVELK]\nServer=1\nServerHost=127.0.0.1\n"
                                 "ServerPort=" + std::to_string(fake.port()) +
                                     "\nServerDatabase=pravolin\nServerTimeout=2\nServerRequireTls=0\n");
    {
        CPravolinDoc d;
        ASSERT_TRUE(d.SaveStatusFile(folder.file("start.PVS")));
    }

    setenv(kFolderVar, folder.path().c_str(), 1);
    EXPECT_EXIT(signInsThenClose(folder.path()), ::testing::ExitedWithCode(0), "");
    unsetenv(kFolderVar);
    const long long ended = monotonicMs();

    EXPECT_EQ(fake.connections(), SignIns);
    std::ifstream closedAt(folder.file("closed-at"));
    long long closed = 0;
    ASSERT_TRUE(closedAt >> closed) << "the window was not closed";
    // At once, but for what a busy machine adds.
    EXPECT_LT(ended - closed, 5000);
    CPravolinDoc saved;
    ASSERT_TRUE(saved.LoadStatusFile(folder.file("start.PVS")));
    EXPECT_EQ(saved.TestingBlockDlg.TokensPerBlock, 9);
}
