#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/IniStore.h"
#include "platform/Path.h"
#include "support/TestFolder.h"

namespace {

TEST(IniStore, SectionsAndKeysIgnoreCase) {
    pv::IniStore s;
    s.setString("Settings", "TaskFont", "-16,0,Arial");
    s.setInt("settings", "SERVER", 3);
    EXPECT_EQ(s.getString("SETTINGS", "taskfont"), "-16,0,Arial");
    EXPECT_EQ(s.getInt("Settings", "Server"), 3);
    s.setString("SETTINGS", "taskFONT", "changed");
    EXPECT_EQ(s.keys("settings"), (std::vector<std::string>{"TaskFont", "SERVER"}));
    EXPECT_EQ(s.getString("Settings", "TaskFont"), "changed");
    EXPECT_EQ(s.getString("Settings", "Missing", "fallback"), "fallback");
    EXPECT_EQ(s.getInt("Nowhere", "Server", -1), -1);
    EXPECT_FALSE(s.value("Settings", "Missing").has_value());
    s.remove("SETTINGS", "server");
    EXPECT_EQ(s.keys("Settings"), std::vector<std::string>{"TaskFont"});
}

TEST(IniStore, RoundTripThroughAFile) {
    pvtest::TestFolder folder;
    const std::string file = folder.file("sub/Store.ini");
    {
        pv::IniStore s(file);
        ASSERT_TRUE(s.load());  // missing file: empty store
        s.setString("Users\\Smith John", "TaskPos", " 10, 20 ");
        s.setString("Users\\Smith John", "Path", "C:\\data\\list.txt");
        s.setString("Other", "Lines", "one\ntwo\r\\n");
        s.setBinary("Other", "Blob", {0x00, 0xFF, 0x10, 0xAB});
        s.setInt("Other", "Negative", -5);
        ASSERT_TRUE(s.save());
    }
    pv::IniStore back(file);
    ASSERT_TRUE(back.load());
    EXPECT_EQ(back.getString("users\\smith john", "taskpos"), " 10, 20 ");
    EXPECT_EQ(back.getString("Users\\Smith John", "Path"), "C:\\data\\list.txt");
    EXPECT_EQ(back.getString("Other", "Lines"), "one\ntwo\r\\n");
    EXPECT_EQ(back.getBinary("Other", "Blob"), (std::vector<unsigned char>{0x00, 0xFF, 0x10, 0xAB}));
    EXPECT_EQ(back.getInt("Other", "Negative"), -5);
    EXPECT_EQ(back.keys("Other"), (std::vector<std::string>{"Lines", "Blob", "Negative"}));
}

TEST(IniStore, HandWrittenFileIsRead) {
    pvtest::TestFolder folder;
    folder.write("Pravolin.ini", "; comment\r\n[Main]\r\nServer=1\r\nHelp = C:\\help\\x.chm\r\n\r\n[main]\r\nTaskID=77\r\n");
    pv::IniStore& m = pv::machineStore();
    EXPECT_EQ(m.path(), folder.path() + "/Pravolin.ini");
    EXPECT_EQ(m.getInt("MAIN", "server"), 1);
    EXPECT_EQ(m.getString("Main", "Help"), " C:\\help\\x.chm");
    EXPECT_EQ(m.getInt("Main", "TaskID"), 77);  // a repeated section joins the first
    EXPECT_FALSE(m.getBinary("Main", "Help").has_value());
}

TEST(IniStore, UserStoreLivesInTheConfigFolderAndSurvivesReset) {
    pvtest::TestFolder folder;  // points PV_CONFIG_HOME into the folder
    pv::IniStore& u = pv::userStore();
    EXPECT_EQ(u.path(), folder.path() + "/.config/Corvenal Technology/Pravolin.ini");
    u.setString("Corvenal Technology", "TaskColor", "255");
    ASSERT_TRUE(u.save());
    EXPECT_TRUE(pv::path::exists(u.path()));
    pv::resetStores();
    EXPECT_EQ(pv::userStore().getString("corvenal technology", "taskcolor"), "255");
    EXPECT_EQ(&u, &pv::userStore());  // references stay valid
}

TEST(IniStore, UnreadableFileFailsToLoad) {
    pvtest::TestFolder folder;
    std::filesystem::create_directory(folder.file("dir.ini"));
    pv::IniStore s(folder.file("dir.ini"));
    EXPECT_FALSE(s.load());
}

// A section name that holds a carriage return is stored without it; the keys
// after it land in that section even though adding it moved the others.
TEST(IniStore, SectionNameWithACarriageReturnKeepsItsKeys) {
    pvtest::TestFolder folder;
    std::string text = "[first]\na=1\n";
    for (int i = 0; i < 20; ++i) text += "[s" + std::to_string(i) + "\r x]\nk=" + std::to_string(i) + "\n";
    folder.write("damaged.ini", text);
    pv::IniStore s(folder.file("damaged.ini"));
    ASSERT_TRUE(s.load());
    EXPECT_EQ(s.getString("first", "a"), "1");
    for (int i = 0; i < 20; ++i) EXPECT_EQ(s.getString("s" + std::to_string(i) + " x", "k"), std::to_string(i));
}

TEST(IniStore, DeviceInPlaceOfTheFileIsNotRead) {
    pv::IniStore s("/dev/zero");
    EXPECT_FALSE(s.load());
}

// The file changed by hand while the program runs, then a save: every line
// of the file as it is now stays, only the keys the program set or removed
// change, and the store then reads as the file does.
struct HandEdit {
    const char* name;
    std::string before;  // the file when the program started
    std::string edited;  // the same file, changed by hand meanwhile
    std::function<void(pv::IniStore&)> program;
    std::string after;  // the file after the program's save
};

void PrintTo(const HandEdit& c, std::ostream* os) { *os << c.name; }

class HandEditedFile : public ::testing::TestWithParam<HandEdit> {};

TEST_P(HandEditedFile, ASaveWritesOnlyTheProgramsKeysIntoTheFileAsItIsNow) {
    const HandEdit& c = GetParam();
    pvtest::TestFolder folder;
    const std::string file = folder.write("Store.ini", c.before);
    pv::IniStore store(file);
    ASSERT_TRUE(store.load());
    folder.write("Store.ini", c.edited);
    // A second name of the file the program read: a save that replaces the
    // file at once leaves that one as it was.
    const std::string kept = folder.file("kept.ini");
    std::filesystem::create_hard_link(file, kept);
    c.program(store);
    ASSERT_TRUE(store.save());
    EXPECT_EQ(pvtest::readFile(file), c.after);
    EXPECT_EQ(pvtest::readFile(kept), c.edited) << "the file was written in place";
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_NE(entry.path().filename().string().rfind("Store.ini.", 0), 0u) << "left behind: " << entry.path();
    // The store holds what the file says.
    pv::IniStore read(file);
    ASSERT_TRUE(read.load());
    for (const char* section : {"Main", "Other", "New"}) {
        EXPECT_EQ(store.keys(section), read.keys(section)) << section;
        for (const std::string& key : read.keys(section))
            EXPECT_EQ(store.value(section, key), read.value(section, key)) << section << " " << key;
    }
}

const std::string kStart = "[Main]\nServer=0\nServerRequireTls=0\nServerTimeout=5\n";
const std::string kEdited =
    "; the clinic's server\n[Main]\nServer=0\nServerTimeout=12\nServerHost=db.clinic.example\n"
    "ServerRootCertificate=/etc/ssl/clinic-ca.pem\n\n[Other]\nRoom = 3\n";

INSTANTIATE_TEST_SUITE_P(
    Saves, HandEditedFile,
    ::testing::Values(
        HandEdit{"AKeyTheFileHolds", kStart, kEdited, [](pv::IniStore& s) { s.setString("main", "SERVER", "1"); },
                 "; the clinic's server\n[Main]\nServer=1\nServerTimeout=12\nServerHost=db.clinic.example\n"
                 "ServerRootCertificate=/etc/ssl/clinic-ca.pem\n\n[Other]\nRoom = 3\n"},
        HandEdit{"AKeyNewToItsSection", kStart, kEdited, [](pv::IniStore& s) { s.setString("Other", "Seat", "b"); },
                 kEdited + "Seat=b\n"},
        HandEdit{"ANewSection", kStart, kEdited,
                 [](pv::IniStore& s) {
                     s.setString("New", "Device", "speakers");
                     s.setInt("New", "DeviceIndex", -1);
                 },
                 kEdited + "\n[New]\nDevice=speakers\nDeviceIndex=-1\n"},
        // The program removes the hand-added key, and sets one that the
        // hand removed; a key it removes goes wherever it stands.
        HandEdit{"AKeyRemovedAndOneTheHandRemovedSet", kStart, kEdited,
                 [](pv::IniStore& s) {
                     s.remove("Main", "serverhost");
                     s.setString("Main", "ServerRequireTls", "1");
                 },
                 "; the clinic's server\n[Main]\nServer=0\nServerTimeout=12\n"
                 "ServerRootCertificate=/etc/ssl/clinic-ca.pem\nServerRequireTls=1\n\n[Other]\nRoom = 3\n"},
        // A value set twice, or set and removed, is written once as it ends.
        HandEdit{"TheLastChangeOfAKey", kStart, kEdited,
                 [](pv::IniStore& s) {
                     s.setString("Main", "Server", "1");
                     s.setString("Main", "Server", "2");
                     s.setString("Other", "Room", "4");
                     s.remove("other", "room");
                 },
                 "; the clinic's server\n[Main]\nServer=2\nServerTimeout=12\nServerHost=db.clinic.example\n"
                 "ServerRootCertificate=/etc/ssl/clinic-ca.pem\n\n[Other]\n"},
        // A file written on Windows keeps its line ends, its last line
        // without one, its repeated section and its blanks.
        HandEdit{"AWindowsFile", "[Main]\r\nServer=0\r\n",
                 "[Main]\r\nServer = 0\r\n[Other]\r\nRoom=3\r\n[main]\r\nserver=0\r\nHelp=C:\\help",
                 [](pv::IniStore& s) {
                     s.setString("Main", "Server", "1");
                     s.setString("Main", "Path", "a\nb");
                 },
                 "[Main]\r\nServer =1\r\n[Other]\r\nRoom=3\r\n[main]\r\nserver=1\r\nHelp=C:\\help\r\n"
                 "Path=a\\nb\r\n"},
        // An editor's byte-order mark: no text of the first section's
        // header, and kept at the start.
        HandEdit{"AFileWithAByteOrderMark", "\xEF\xBB\xBF" + kStart, "\xEF\xBB\xBF" + kEdited,
                 [](pv::IniStore& s) {
                     s.setString("Main", "Server", "1");
                     s.setString("New", "Device", "speakers");
                 },
                 "\xEF\xBB\xBF; the clinic's server\n[Main]\nServer=1\nServerTimeout=12\nServerHost=db.clinic.example\n"
                 "ServerRootCertificate=/etc/ssl/clinic-ca.pem\n\n[Other]\nRoom = 3\n\n[New]\nDevice=speakers\n"},
        HandEdit{"AByteOrderMarkBeforeTheFirstHeader", "\xEF\xBB\xBF[Main]\r\nServer=0\r\n",
                 "\xEF\xBB\xBF[Main]\r\nServer=0\r\n",
                 [](pv::IniStore& s) { s.setString("Main", "Server", "1"); }, "\xEF\xBB\xBF[Main]\r\nServer=1\r\n"},
        // The file emptied meanwhile: only the program's keys are written.
        HandEdit{"AFileEmptied", kStart, "", [](pv::IniStore& s) { s.setString("Main", "Server", "1"); },
                 "[Main]\nServer=1\n"}),
    [](const ::testing::TestParamInfo<HandEdit>& info) { return std::string(info.param.name); });

// A byte-order mark is no text: the first section is read as written.
TEST(IniStore, AByteOrderMarkIsNoText) {
    pvtest::TestFolder folder;
    folder.write("Pravolin.ini", "\xEF\xBB\xBF[Software\\Corvenal Technology\\OVELK]\nServer=0\n");
    EXPECT_EQ(pv::machineStore().keys("Software\\Corvenal Technology\\OVELK"), std::vector<std::string>{"Server"});
    EXPECT_EQ(pv::machineStore().getInt("Software\\Corvenal Technology\\OVELK", "Server", 1), 0);
    // A file that is only the mark holds nothing.
    folder.write("Mark.ini", "\xEF\xBB\xBF");
    pv::IniStore mark(folder.file("Mark.ini"));
    ASSERT_TRUE(mark.load());
    mark.setString("Main", "Server", "1");
    ASSERT_TRUE(mark.save());
    EXPECT_EQ(folder.read("Mark.ini"), "\xEF\xBB\xBF[Main]\nServer=1\n");
}

// Reading the file afresh keeps the changes that are not saved yet over it.
TEST(IniStore, ARefreshTakesTheFileAndKeepsTheChangesNotSavedYet) {
    pvtest::TestFolder folder;
    const std::string file = folder.write("Store.ini", kStart);
    pv::IniStore store(file);
    ASSERT_TRUE(store.load());
    store.setString("Main", "Server", "1");
    store.remove("Main", "ServerTimeout");
    folder.write("Store.ini", kEdited);
    ASSERT_TRUE(store.refresh());
    EXPECT_EQ(store.getString("Main", "ServerHost"), "db.clinic.example");
    EXPECT_FALSE(store.value("Main", "ServerRequireTls").has_value());
    EXPECT_EQ(store.getString("Main", "Server"), "1");
    EXPECT_FALSE(store.value("Main", "ServerTimeout").has_value());
    EXPECT_EQ(store.getString("Other", "Room"), " 3");  // blanks of a value kept
    ASSERT_TRUE(store.save());
    EXPECT_EQ(pvtest::readFile(file),
              "; the clinic's server\n[Main]\nServer=1\nServerHost=db.clinic.example\n"
              "ServerRootCertificate=/etc/ssl/clinic-ca.pem\n\n[Other]\nRoom = 3\n");
}

// A file that cannot be read now is not written over; the change waits for
// the next save.
TEST(IniStore, AFileThatCannotBeReadIsNotWrittenOver) {
    pvtest::TestFolder folder;
    const std::string file = folder.write("Store.ini", kStart);
    pv::IniStore store(file);
    ASSERT_TRUE(store.load());
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    store.setString("Main", "Server", "1");
    EXPECT_FALSE(store.save());
    EXPECT_TRUE(std::filesystem::is_directory(file));
    std::filesystem::remove(file);
    folder.write("Store.ini", kEdited);
    ASSERT_TRUE(store.save());
    EXPECT_EQ(pvtest::readFile(file).substr(0, 40), "; the clinic's server\n[Main]\nServer=1\nSe");
}

// Another program's save holds the file's lock (on a file beside it, never
// on the file the rename replaces): a save waits for it a bounded moment,
// then fails, says why and keeps its change for the next save; the file
// stays as the other program left it.
TEST(IniStore, ASaveThatCannotHaveTheLockInTimeKeepsItsChange) {
    pvtest::TestFolder folder;
    const std::string file = folder.write("Store.ini", kStart);
    pv::IniStore store(file);
    ASSERT_TRUE(store.load());
    store.setString("Main", "Server", "1");
    const int other = ::open(folder.file(".Store.ini.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    EXPECT_FALSE(store.save());
    EXPECT_EQ(store.saveProblem(),
              file + " is being saved by another program, which did not finish within 3 seconds");
    EXPECT_EQ(pvtest::readFile(file), kStart);
    ::close(other);
    ASSERT_TRUE(store.save());
    EXPECT_EQ(store.saveProblem(), "");
    EXPECT_EQ(pvtest::readFile(file), "[Main]\nServer=1\nServerRequireTls=0\nServerTimeout=5\n");
}

// Two programs on one folder save their own keys into one file, each in a
// tight loop: every key of both is in the file at the end.
TEST(IniStore, TwoProgramsSavingAtOnceKeepEachOthersKeys) {
    pvtest::TestFolder folder;
    const std::string file = folder.write("Pravolin.ini", kStart);
    constexpr int Saves = 150;
    std::vector<pid_t> programs;
    for (int p = 0; p < 2; ++p) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            pv::IniStore store(file);
            if (!store.load()) ::_exit(2);
            for (int i = 0; i < Saves; ++i) {
                store.setInt("Program" + std::to_string(p), "Key" + std::to_string(i), i);
                // A save that could not have the lock in time keeps its
                // change for the next one.
                store.save();
            }
            for (int tries = 0; !store.save(); ++tries)
                if (tries == 10) ::_exit(3);
            ::_exit(0);
        }
        programs.push_back(child);
    }
    for (const pid_t child : programs) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    pv::IniStore read(file);
    ASSERT_TRUE(read.load());
    int lost = 0;
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < Saves; ++i)
            if (read.getInt("Program" + std::to_string(p), "Key" + std::to_string(i), -1) != i) ++lost;
    EXPECT_EQ(lost, 0) << "of " << 2 * Saves << " keys";
    EXPECT_EQ(read.getInt("Main", "ServerTimeout"), 5);
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_NE(entry.path().filename().string().rfind("Pravolin.ini.", 0), 0u) << "left behind: " << entry.path();
}

}  // namespace
