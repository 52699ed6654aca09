// Server keys of Pravolin.ini whose values cannot be used (a port or a
// timeout that is not a number, or out of its range), met at Sign In: the
// log-in window names the value as written, Sign In is refused with a
// message that names the file, the key and the value, and nothing goes to
// the server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "document/PravolinDoc.h"
#include "frame/ui/MainFrame.h"
#include "platform/IniStore.h"
#include "platform/MessageSink.h"
#include "results/AccountDesk.h"
#include "results/CentralServer.h"
#include "results/ui/LogInDialog.h"
#include "support/FakePgServer.h"
#include "support/TestFolder.h"

namespace {

struct BadValue {
    const char* name;
    std::string lines;  // the server keys, `PORT` standing for the server's port
    std::string where;  // as the log-in window names the server
    std::string told;   // what the message says of the values
};

void PrintTo(const BadValue& c, std::ostream* os) { *os << c.name; }

class BadServerValue : public ::testing::TestWithParam<BadValue> {};

std::string replaced(std::string text, const std::string& what, const std::string& by) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
        text.replace(at, what.size(), by);
    return text;
}

TEST_P(BadServerValue, IsNamedAsWrittenAndSignInIsRefused) {
    const BadValue& c = GetParam();
    pvtest::FakePgServer server(pvtest::FakePgServer::Script{});
    const std::string port = std::to_string(server.port());
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    folder.write("Pravolin.ini", "[Software\\Corvenal Technology\\OVELK]\nServer=1\nServerHost=127.0.0.1\n"
                                 "ServerRequireTls=0\n" +
                                     replaced(c.lines, "PORT", port));
    pv::resetStores();
    {
        CPravolinDoc doc;
        CMainFrame frame(doc);
        frame.show();
        CLogInDialog dlg(doc.AccountDesk, &frame);
        dlg.show();
        EXPECT_EQ(dlg.findChild<QLabel*>("ModeLabel")->text().toStdString(),
                  "Central Server: " + replaced(c.where, "PORT", port));
        dlg.accountBox()->setEditText("A17");
        dlg.passwordEdit()->setText("pw");
        QTest::mouseClick(dlg.signInButton(), Qt::LeftButton);
        EXPECT_EQ(sink->texts(),
                  std::vector<std::string>{"The program did not sign in: in the settings file " +
                                           folder.file("Pravolin.ini") + ",\n" + c.told +
                                           "Please correct the line in that file (or ask the clinic's "
                                           "administrator to) and sign in again."});
        EXPECT_FALSE(dlg.okButton()->isEnabled());
        EXPECT_EQ(server.connections(), 0) << "the server was asked";
    }
    CAccountDesk::SetServerMode(1);
    pv::resetStores();
}

const std::string kPortRange = " (ServerPort is the server's port, a whole number from 1 to 65535).\n";
const std::string kTimeoutRange =
    " (ServerTimeout is the longest wait for the server in seconds, a whole number from 1 to 600).\n";

INSTANTIATE_TEST_SUITE_P(
    Values, BadServerValue,
    ::testing::Values(
        BadValue{"PortNotANumber", "ServerPort=abc\nServerTimeout=5\n", "127.0.0.1:abc/pravolin",
                 "ServerPort=abc is not a number" + kPortRange},
        BadValue{"PortOutOfRange", "ServerPort=70000\nServerTimeout=5\n", "127.0.0.1:70000/pravolin",
                 "ServerPort=70000 is out of range" + kPortRange},
        BadValue{"TimeoutNotANumber", "ServerPort=PORT\nServerTimeout=abc\n", "127.0.0.1:PORT/pravolin",
                 "ServerTimeout=abc is not a number" + kTimeoutRange},
        BadValue{"TimeoutNegative", "ServerPort=PORT\nServerTimeout=-5\n", "127.0.0.1:PORT/pravolin",
                 "ServerTimeout=-5 is out of range" + kTimeoutRange},
        BadValue{"TimeoutWithoutEnd", "ServerPort=PORT\nServerTimeout=99999999999\n", "127.0.0.1:PORT/pravolin",
                 "ServerTimeout=99999999999 is out of range" + kTimeoutRange},
        BadValue{"TimeoutWithAUnit", "ServerPort=PORT\nServerTimeout=5s\n", "127.0.0.1:PORT/pravolin",
                 "ServerTimeout=5s is not a number" + kTimeoutRange},
        BadValue{"Both", "ServerPort= 0x10\nServerTimeout=0\n", "127.0.0.1: 0x10/pravolin",
                 "ServerPort= 0x10 is not a number" + kPortRange + "ServerTimeout=0 is out of range" +
                     kTimeoutRange}),
    [](const ::testing::TestParamInfo<BadValue>& info) { return std::string(info.param.name); });

// Values the keys take: blanks around a number, the bounds themselves, and
// an empty value, which keeps the default as for the other keys.
TEST(ServerSettingsValues, NumbersInRangeAreTakenAndAnEmptyValueKeepsTheDefault) {
    struct Case {
        std::string lines;
        int port;
        int timeout;
    };
    for (const Case& c : {Case{"ServerPort= 6543 \nServerTimeout=600\n", 6543, 600},
                          Case{"ServerPort=1\nServerTimeout=1\n", 1, 1},
                          Case{"ServerPort=65535\nServerTimeout=+7\n", 65535, 7},
                          Case{"ServerPort=\nServerTimeout= \n", 5432, 5}}) {
        SCOPED_TRACE(c.lines);
        pvtest::TestFolder folder;
        folder.write("Pravolin.ini", "[Software\\Corvenal Technology\\OVELK]\n" + c.lines);
        pv::resetStores();
        const ServerSettings s = ServerSettings::FromMachineStore("Software\\Corvenal Technology\\OVELK");
        EXPECT_EQ(s.problem, "");
        EXPECT_EQ(s.port, c.port);
        EXPECT_EQ(s.timeoutSeconds, c.timeout);
    }
    pv::resetStores();
}

// Blanks around a value, as people write them, are no part of it: each key
// gives its value without them.
TEST(ServerSettingsValues, BlanksAroundEachValueAreNoPartOfIt) {
    pvtest::TestFolder folder;
    folder.write("Pravolin.ini", "[Software\\Corvenal Technology\\OVELK]\nServerHost = 127.0.0.1 \n"
                                 "ServerPort =\t6543\nServerDatabase = clinic \nServerRequireTls = 0 \n"
                                 "ServerRootCertificate = /etc/ssl/clinic-ca.pem \t\nServerTimeout = 7 \n");
    pv::resetStores();
    const ServerSettings s = ServerSettings::FromMachineStore("Software\\Corvenal Technology\\OVELK");
    EXPECT_EQ(s.problem, "");
    EXPECT_EQ(s.host, "127.0.0.1");
    EXPECT_EQ(s.port, 6543);
    EXPECT_EQ(s.database, "clinic");
    EXPECT_FALSE(s.requireTls);
    EXPECT_EQ(s.rootCertificate, "/etc/ssl/clinic-ca.pem");
    EXPECT_EQ(s.timeoutSeconds, 7);
    EXPECT_EQ(s.Where(), "127.0.0.1:6543/clinic");
    // A value of blanks alone keeps the default.
    folder.write("Pravolin.ini", "[Software\\Corvenal Technology\\OVELK]\nServerHost =  \nServerDatabase=\t\n");
    const ServerSettings empty = ServerSettings::FromMachineStore("Software\\Corvenal Technology\\OVELK");
    EXPECT_EQ(empty.Where(), "localhost:5432/pravolin");
    pv::resetStores();
}

}  // namespace
