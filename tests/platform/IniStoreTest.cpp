#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
