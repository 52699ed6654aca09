#include <gtest/gtest.h>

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
        // The file emptied meanwhile: only the program's keys are written.
        HandEdit{"AFileEmptied", kStart, "", [](pv::IniStore& s) { s.setString("Main", "Server", "1"); },
                 "[Main]\nServer=1\n"}),
    [](const ::testing::TestParamInfo<HandEdit>& info) { return std::string(info.param.name); });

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

}  // namespace
