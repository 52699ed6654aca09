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
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>

#include "audio/ASIOControl.h"
#include "audio/ui/ASIOControlDialog.h"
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

    // `mark`: what an editor put before the file's text.
    explicit ClinicComputer(int mode, const std::string& mark = std::string()) {
        folder.write("Pravolin.ini", mark + startFile(mode));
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

// The clinic's file as `w` left it: its own key written, every other line
// as the clinic left it; the program reads the clinic's values after the
// write, now and at the next start: the next Sign In goes to the clinic's
// server over verified TLS, checked against the root certificate that the
// clinic named.
void expectTheClinicsFileWithTheWritersKey(const Writer& w, ClinicComputer& c, const std::string& file) {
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

TEST_P(ClinicSettingsFile, EachWriterChangesOnlyItsKeyAndTheClinicsLinesStay) {
    const Writer& w = GetParam();
    ClinicComputer c(w.mode);
    c.folder.write("Pravolin.ini", clinicFile(w.mode));
    w.write(c);
    EXPECT_TRUE(c.sink->entries().empty()) << c.sink->texts().back();  // no word of a failed write
    expectTheClinicsFileWithTheWritersKey(w, c, c.folder.read("Pravolin.ini"));
}

// The clinic keeps one Pravolin.ini for its computers on a shared folder,
// and the program folder's file is a link to it: every writer writes into
// the shared file, the link stays, and what the clinic changes in the shared
// file later reaches this computer.
TEST_P(ClinicSettingsFile, EachWriterWritesThroughALinkIntoTheClinicsSharedFile) {
    const Writer& w = GetParam();
    ClinicComputer c(w.mode);
    const std::string shared = c.folder.write("clinic/shared/Pravolin.ini", clinicFile(w.mode));
    const std::string file = c.folder.file("Pravolin.ini");
    std::filesystem::remove(file);
    std::filesystem::create_symlink("clinic/shared/Pravolin.ini", file);
    w.write(c);
    EXPECT_TRUE(c.sink->entries().empty()) << c.sink->texts().back();
    EXPECT_TRUE(std::filesystem::is_symlink(file)) << "the link was replaced by a file of the program folder";
    expectTheClinicsFileWithTheWritersKey(w, c, pvtest::readFile(shared));
    std::string moved = pvtest::readFile(shared);
    moved.replace(moved.find("db.clinic.example"), 17, "db2.clinic.example");
    c.folder.write("clinic/shared/Pravolin.ini", moved);
    EXPECT_EQ(ServerSettings::FromMachineStore(ProgramKey).host, "db2.clinic.example");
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

// A writer that the user reaches with Pravolin.ini not writable: what the
// user does, and the beginning of the warning that says so.
// The sound device is switched in the multi-channel output panel instead:
// its Enable starts the engine on the device the settings name while the
// file can be written, then its Device Switch goes to the next device.
struct Teller {
    const char* name;
    int mode;  // at start
    std::function<void(ClinicComputer&)> write;  // none: the sound device's switch
    std::string told;
};

void PrintTo(const Teller& t, std::ostream* os) { *os << t.name; }

// Why the file cannot be written: a folder stands in its place, or another
// program's save holds it (its lock taken). The reason as told, and what
// ends it.
struct Unwritable {
    const char* name;
    std::function<std::function<void()>(ClinicComputer&)> make;
    std::string why;  // after the file's path
};

void PrintTo(const Unwritable& u, std::ostream* os) { *os << u.name; }

class ClinicSettingsFileNotWritten : public ::testing::TestWithParam<std::tuple<Teller, Unwritable>> {};

TEST_P(ClinicSettingsFileNotWritten, EachWriterSaysSo) {
    const auto& [t, u] = GetParam();
    ClinicComputer c(t.mode);
    pvtest::SpeakerDevice device;
    CASIOControl asio;
    asio.BaseFolder = c.folder.path();
    asio.CalibrationTable.SetDefaults();
    CASIOControlDialog panel(asio);
    if (!t.write) {
        panel.fields().check(1235)->click();  // Enable
        ASSERT_EQ(asio.LibraryReady, 1);
        ASSERT_TRUE(c.sink->entries().empty()) << c.sink->texts().back();
    }
    const std::function<void()> end = u.make(c);
    if (t.write)
        t.write(c);
    else
        panel.fields().button(1266)->click();  // Device Switch
    end();
    ASSERT_FALSE(c.sink->texts().empty()) << "nothing said";
    EXPECT_EQ(c.sink->texts().back(), t.told + c.folder.file("Pravolin.ini") + u.why + ".");
    EXPECT_EQ(c.sink->entries().back().flags & 0xF0u, static_cast<unsigned>(pv::MbIconWarning));
    EXPECT_EQ(asio.LibraryReady, t.write ? 0 : 1);
}

// The mode items of the Server menu, typed, their question answered OK.
Teller serverMenuTeller(const char* name, int mode, Qt::Key item, const char* letter) {
    return Teller{name, mode,
                  [item, letter](ClinicComputer& c) {
                      c.sink->queueAnswer(pv::IdOk);
                      c.typeInServerMenu(item, letter);
                  },
                  "The server mode could not be kept for the next start:\n"};
}

INSTANTIATE_TEST_SUITE_P(
    Unwritable, ClinicSettingsFileNotWritten,
    ::testing::Combine(
        ::testing::Values(
            serverMenuTeller("CentralServerFromTheServerMenu", 0, Qt::Key_C, "c"),
            serverMenuTeller("LocalPcFromTheServerMenu", 1, Qt::Key_L, "l"),
            Teller{"TaskBarSettingsSaved", 0,
                   [](ClinicComputer& c) {
                       pvtest::whenModal<CTaskGroupLayoutDialog>([](CTaskGroupLayoutDialog& d) {
                           auto* save = d.findChild<QAbstractButton*>("id3");
                           ASSERT_NE(save, nullptr);
                           save->click();
                       });
                       QTest::keyClick(c.frame.get(), Qt::Key_F10, Qt::ShiftModifier);
                   },
                   "Sorry! The task-bar settings could not be saved:\n"},
            Teller{"SoundDeviceSwitched", 0, nullptr,
                   "The sound device could not be kept for the next start:\n"}),
        ::testing::Values(
            Unwritable{"AFolderInItsPlace",
                       [](ClinicComputer& c) {
                           std::filesystem::remove(c.folder.file("Pravolin.ini"));
                           std::filesystem::create_directory(c.folder.file("Pravolin.ini"));
                           return std::function<void()>([] {});
                       },
                       " cannot be written"},
            Unwritable{"HeldByAnotherProgramsSave",
                       [](ClinicComputer& c) {
                           const int other =
                               ::open(c.folder.file(".Pravolin.ini.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
                           EXPECT_EQ(::flock(other, LOCK_EX), 0);
                           return std::function<void()>([other] { ::close(other); });
                       },
                       " is being saved by another program, which did not finish within 3 seconds"})),
    [](const ::testing::TestParamInfo<std::tuple<Teller, Unwritable>>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// A file saved by an editor that begins it with a UTF-8 byte-order mark: the
// program starts in the mode its first section names, and the mode switch
// writes into that section, the mark kept.
TEST(ClinicSettingsFileOfAnEditor, AByteOrderMarkIsNoTextAndStays) {
    const std::string mark = "\xEF\xBB\xBF";
    ClinicComputer c(0, mark);
    EXPECT_EQ(c.doc->ServerMode, 0);
    c.sink->queueAnswer(pv::IdOk);
    c.typeInServerMenu(Qt::Key_C, "c");
    EXPECT_EQ(c.doc->ServerMode, 1);
    EXPECT_EQ(c.sink->entries().size(), 1u);  // the question alone
    std::string expected = mark + startFile(1);
    EXPECT_EQ(c.folder.read("Pravolin.ini"), expected);
}

}  // namespace
