// The program folder's Pravolin.ini changed by the clinic while the program
// runs, then written by each of the program's writers as a user reaches
// them: the two mode items of the Server menu typed by their keys, the task
// bar's settings saved from their dialog (Shift+F10, Save), the sound device
// remembered when the sound engine starts. Each writes its own key into the
// file as the clinic left it; every line the clinic added, changed or removed
// stays so, and the next Sign In (and the next start) take the clinic's
// server and its hardening.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <functional>
#include <memory>
#include <sstream>

#include "audio/ASIOControl.h"
#include "document/PravolinDoc.h"
#include "frame/ui/MainFrame.h"
#include "frame/ui/TaskGroupLayoutDialog.h"
#include "platform/IniStore.h"
#include "platform/MessageSink.h"
#include "results/AccountDesk.h"
#include "results/CentralServer.h"
#include "support/SpeakerDevice.h"
#include "support/TestFolder.h"
#include "support/WhenModal.h"
#include "support/WindowInput.h"

namespace {

const char* const ProgramKey = "Software\\Corvenal Technology\\OVELK";

// The file as the program reads it at start: the Local PC or the Central
// Server mode, a timeout, TLS left unchecked.
std::string startFile(int mode) {
    return std::string("[") + ProgramKey + "]\nServer=" + std::to_string(mode) +
           "\nServerTimeout=5\nServerRequireTls=0\n";
}

// The same file as the clinic leaves it while the program runs: its server
// named, the timeout changed, ServerRequireTls=0 removed (verified TLS
// again) with its root certificate named, a comment and lines of its own.
std::string clinicFile(int mode) {
    return std::string("; set up by the clinic's administrator\n[") + ProgramKey + "]\nServer=" +
           std::to_string(mode) +
           "\nServerTimeout=12\nServerHost=db.clinic.example\nServerPort=6543\nServerDatabase=clinic\n"
           "ServerRootCertificate=/etc/ssl/clinic-ca.pem\nClinicNote=front desk\n\n[Clinic]\nRoom=3\n";
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct ClinicComputer {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    std::unique_ptr<CPravolinDoc> doc;
    std::unique_ptr<CMainFrame> frame;

    explicit ClinicComputer(int mode) {
        folder.write("Pravolin.ini", startFile(mode));
        pv::resetStores();
        doc = std::make_unique<CPravolinDoc>();
        doc->SubjectConfigDlg.SubjectLastName = "Berg";
        doc->SubjectConfigDlg.SubjectFirstName = "Ana";
        frame = std::make_unique<CMainFrame>(*doc);
        frame->resize(1000, 800);
        frame->show();
        QApplication::setActiveWindow(frame.get());
        (void)QTest::qWaitForWindowExposed(frame.get());
        sink->clear();
    }
    ~ClinicComputer() {
        frame.reset();
        doc.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CAccountDesk::SetServerMode(1);
        pv::resetStores();
    }

    // The Server menu opened by Alt+S and `item` typed, as a user does.
    void typeInServerMenu(Qt::Key item, const QString& letter) {
        QApplication::setActiveWindow(frame.get());
        pvtest::queueKey(Qt::Key_S, Qt::AltModifier, "s", frame->windowHandle());
        QTest::qWait(200);
        QMenu* menu = frame->serverMenu();
        ASSERT_NE(menu, nullptr);
        pvtest::queueKey(item, Qt::NoModifier, letter, menu->windowHandle());
        QTest::qWait(200);
        menu->hide();
        QApplication::processEvents();
    }
};

// One writer of Pravolin.ini: what the user does, and the section and keys
// it writes (a section the clinic's file lacks is added at its end).
struct Writer {
    const char* name;
    int mode;  // at start
    std::function<void(ClinicComputer&)> write;
    std::function<std::string(ClinicComputer&)> section;
    std::vector<std::string> keys;
};

void PrintTo(const Writer& w, std::ostream* os) { *os << w.name; }

class ClinicSettingsFile : public ::testing::TestWithParam<Writer> {};

TEST_P(ClinicSettingsFile, EachWriterChangesOnlyItsKeyAndTheClinicsLinesStay) {
    const Writer& w = GetParam();
    ClinicComputer c(w.mode);
    c.folder.write("Pravolin.ini", clinicFile(w.mode));
    w.write(c);
    EXPECT_TRUE(c.sink->entries().empty()) << c.sink->texts().back();  // no word of a failed write
    const std::string file = c.folder.read("Pravolin.ini");
    const std::string section = w.section(c);
    if (section == ProgramKey) {
        std::string expected = clinicFile(w.mode);
        const std::string from = "Server=" + std::to_string(w.mode) + "\n";
        expected.replace(expected.find(from), from.size(), "Server=" + std::to_string(1 - w.mode) + "\n");
        EXPECT_EQ(file, expected);
    } else {
        const std::string clinic = clinicFile(w.mode);
        ASSERT_EQ(file.substr(0, clinic.size()), clinic) << file;
        const std::vector<std::string> added = linesOf(file.substr(clinic.size()));
        ASSERT_EQ(added.size(), w.keys.size() + 2) << file;
        EXPECT_EQ(added[0], "");
        EXPECT_EQ(added[1], "[" + section + "]");
        for (std::size_t i = 0; i < w.keys.size(); ++i)
            EXPECT_EQ(added[i + 2].substr(0, w.keys[i].size() + 1), w.keys[i] + "=") << added[i + 2];
    }
    // The program reads the clinic's values after the write, now and at the
    // next start: the next Sign In goes to the clinic's server over verified
    // TLS, checked against the root certificate that the clinic named.
    EXPECT_EQ(pv::machineStore().getString(ProgramKey, "ClinicNote"), "front desk");
    EXPECT_EQ(pv::machineStore().getString("Clinic", "Room"), "3");
    EXPECT_FALSE(pv::machineStore().value(ProgramKey, "ServerRequireTls").has_value());
    for (bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "at the next start" : "while running");
        if (restarted) pv::resetStores();
        const ServerSettings s = ServerSettings::FromMachineStore(ProgramKey);
        EXPECT_EQ(s.Where(), "db.clinic.example:6543/clinic");
        EXPECT_EQ(s.timeoutSeconds, 12);
        EXPECT_TRUE(s.requireTls);
        EXPECT_EQ(s.rootCertificate, "/etc/ssl/clinic-ca.pem");
        EXPECT_EQ(s.problem, "");
    }
}

std::string programKey(ClinicComputer&) { return ProgramKey; }

// The Server menu's item for the other mode than `mode`, typed, and its
// question answered OK.
Writer serverMenuWriter(const char* name, int mode, Qt::Key item, const char* letter) {
    return Writer{name, mode,
                  [mode, item, letter](ClinicComputer& c) {
                      c.sink->queueAnswer(pv::IdOk);
                      c.typeInServerMenu(item, letter);
                      EXPECT_EQ(c.doc->ServerMode, 1 - mode);
                      EXPECT_EQ(c.sink->entries().size(), 1u);  // the question, answered
                      c.sink->clear();
                  },
                  programKey, {"Server"}};
}

INSTANTIATE_TEST_SUITE_P(
    Writers, ClinicSettingsFile,
    ::testing::Values(
        serverMenuWriter("CentralServerFromTheServerMenu", 0, Qt::Key_C, "c"),
        serverMenuWriter("LocalPcFromTheServerMenu", 1, Qt::Key_L, "l"),
        Writer{"TaskBarSettingsSaved", 0,
               [](ClinicComputer& c) {
                   bool saved = false;
                   pvtest::whenModal<CTaskGroupLayoutDialog>([&saved](CTaskGroupLayoutDialog& d) {
                       auto* save = d.findChild<QAbstractButton*>("id3");
                       ASSERT_NE(save, nullptr);
                       save->click();
                       saved = true;
                   });
                   QTest::keyClick(c.frame.get(), Qt::Key_F10, Qt::ShiftModifier);
                   EXPECT_TRUE(saved);
               },
               [](ClinicComputer& c) { return c.doc->TaskBarRegistrySection(); },
               {"TaskFont", "TaskColor", "TaskPos", "TaskBack"}},
        Writer{"SoundDeviceRemembered", 0,
               [](ClinicComputer& c) {
                   pvtest::SpeakerDevice device;
                   CASIOControl asio;
                   asio.BaseFolder = c.folder.path();
                   asio.CalibrationTable.SetDefaults();
                   asio.StartPortAudio();
                   EXPECT_EQ(asio.LibraryReady, 1);
               },
               [](ClinicComputer&) { return std::string("ASIO"); }, {"Device", "DeviceIndex"}}),
    [](const ::testing::TestParamInfo<Writer>& info) { return std::string(info.param.name); });

}  // namespace
