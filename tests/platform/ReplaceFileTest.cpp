// The program's files written whole (settings, a listener's state, the
// sounds of a trial) where a clinic keeps them: through a symbolic link to a
// shared folder, and with the mode, owner and group the clinic gave them.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "audio/WaveFileIO.h"
#include "platform/Archive.h"
#include "platform/IniStore.h"
#include "support/TestFolder.h"

namespace fs = std::filesystem;

namespace {

// One of the program's writers: writes `file` anew; what it then holds.
struct Writer {
    const char* name;
    std::function<bool(const std::string& file)> write;
    std::function<bool(const std::string& text)> wrote;
};

const std::vector<Writer>& writers() {
    static const std::vector<Writer> all = {
        {"Settings",
         [](const std::string& file) {
             pv::IniStore store(file);
             if (!store.load()) return false;
             store.setString("Main", "Server", "0");
             return store.save();
         },
         [](const std::string& text) { return text == "[Main]\nServer=0\nRoom=3\n"; }},
        {"State",
         [](const std::string& file) {
             pv::ArchiveWriter w;
             w.writeString("level 4");
             return w.saveToFile(file);
         },
         [](const std::string& text) { return text == std::string("\x07level 4"); }},
        {"Sound",
         [](const std::string& file) { return pv::wave::writeWave(file, 8000, 1, {1, 2, 3}); },
         [](const std::string& text) { return text.size() == 44 + 6 && text.compare(0, 4, "RIFF") == 0; }},
    };
    return all;
}

// The clinic's file before the program writes it.
const std::string kClinicText = "[Main]\nServer=1\nRoom=3\n";

// How the program folder's name leads to the clinic's file in "shared/".
struct Link {
    const char* name;
    // Makes the name `at` lead to `shared` (its folder made); the file the
    // name leads to.
    std::function<std::string(const pvtest::TestFolder&, const std::string& at)> make;
};

const std::vector<Link>& links() {
    static const std::vector<Link> all = {
        {"Relative",
         [](const pvtest::TestFolder& f, const std::string& at) {
             const std::string target = f.write("shared/" + at, kClinicText);
             fs::create_symlink("shared/" + at, f.file(at));
             return target;
         }},
        {"Absolute",
         [](const pvtest::TestFolder& f, const std::string& at) {
             const std::string target = f.write("shared/" + at, kClinicText);
             fs::create_symlink(target, f.file(at));
             return target;
         }},
        // A link to a link of another folder, relative to its own folder.
        {"ChainOfTwo",
         [](const pvtest::TestFolder& f, const std::string& at) {
             const std::string target = f.write("shared/clinic/" + at, kClinicText);
             fs::create_directories(f.file("shared/links"));
             fs::create_symlink("../clinic/" + at, f.file("shared/links/" + at));
             fs::create_symlink(f.file("shared/links/" + at), f.file(at));
             return target;
         }},
    };
    return all;
}

void PrintTo(const Writer& w, std::ostream* os) { *os << w.name; }
void PrintTo(const Link& l, std::ostream* os) { *os << l.name; }

class FileKeptByALink : public ::testing::TestWithParam<std::tuple<Writer, Link>> {};

TEST_P(FileKeptByALink, IsWrittenWhereTheLinkLeadsAndTheLinkStays) {
    const auto& [writer, link] = GetParam();
    pvtest::TestFolder folder;
    const std::string name = "Pravolin.ini";
    const std::string target = link.make(folder, name);
    const std::string file = folder.file(name);
    ASSERT_TRUE(writer.write(file));
    EXPECT_TRUE(fs::is_symlink(file)) << "the link was replaced";
    EXPECT_TRUE(fs::equivalent(file, target));
    EXPECT_TRUE(writer.wrote(pvtest::readFile(target))) << pvtest::readFile(target);
    // No temporary left, in the program folder or beside the target.
    for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
        const std::string n = entry.path().filename().string();
        EXPECT_TRUE(n == name || n == "shared" || n == "clinic" || n == "links" || n == ".Pravolin.ini.lock")
            << "left behind: " << entry.path();
    }
    // A link that goes round leads to no file: nothing is written.
    fs::remove(file);
    fs::create_symlink(name, file);
    EXPECT_FALSE(writer.write(file));
    EXPECT_TRUE(fs::is_symlink(file));
}

INSTANTIATE_TEST_SUITE_P(Links, FileKeptByALink,
                         ::testing::Combine(::testing::ValuesIn(writers()), ::testing::ValuesIn(links())),
                         [](const ::testing::TestParamInfo<std::tuple<Writer, Link>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A file the clinic gave a mode, an owner and a group, written anew by a
// writer running as root or as a user (in the file's group or not).
struct Kept {
    const char* name;
    mode_t mode;
    uid_t owner;
    gid_t group;
    // The writer's user and its groups; 0 for root.
    uid_t user;
    std::vector<gid_t> userGroups;
    // What the new file has.
    mode_t keptMode;
    uid_t keptOwner;
    gid_t keptGroup;
};

void PrintTo(const Kept& k, std::ostream* os) { *os << k.name; }

class ReplacedFile : public ::testing::TestWithParam<Kept> {};

constexpr uid_t kUser = 64000;
constexpr gid_t kClinicGroup = 4;  // "adm" on Debian
constexpr gid_t kUsersOwnGroup = 64000;

TEST_P(ReplacedFile, KeepsTheModeOwnerAndGroupItMay) {
    const Kept& k = GetParam();
    if (::geteuid() != 0) GTEST_SKIP() << "files of other owners and groups are made as root";
    for (const Writer& writer : writers()) {
        SCOPED_TRACE(writer.name);
        pvtest::TestFolder folder;
        const std::string file = folder.write("Pravolin.ini", kClinicText);
        ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
        ASSERT_EQ(::chown(file.c_str(), k.owner, k.group), 0);
        ASSERT_EQ(::chmod(file.c_str(), k.mode), 0);
        bool written = false;
        if (k.user == 0) {
            written = writer.write(file);
        } else {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                const bool became = ::setgroups(k.userGroups.size(), k.userGroups.data()) == 0 &&
                                    ::setgid(kUsersOwnGroup) == 0 && ::setuid(k.user) == 0;
                ::_exit(became && writer.write(file) ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            written = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        ASSERT_TRUE(written);
        EXPECT_TRUE(writer.wrote(pvtest::readFile(file)));
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, k.keptMode) << std::oct << (st.st_mode & 07777);
        EXPECT_EQ(st.st_uid, k.keptOwner);
        EXPECT_EQ(st.st_gid, k.keptGroup);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kept, ReplacedFile,
    ::testing::Values(
        Kept{"ReadableByTheClinicsGroupAsRoot", 0640, 0, kClinicGroup, 0, {}, 0640, 0, kClinicGroup},
        Kept{"AnotherUsersPrivateFileAsRoot", 0600, kUser, kUsersOwnGroup, 0, {}, 0600, kUser, kUsersOwnGroup},
        // A user may give the file its group only when the user is in it;
        // the owner becomes the user who wrote it.
        Kept{"SharedWithTheClinicsGroupByAUserInIt", 0664, 0, kClinicGroup, kUser, {kClinicGroup}, 0664, kUser,
             kClinicGroup},
        // The group's rights go with a group the user may not give: the
        // user's own group gets nothing that the file did not give to all.
        Kept{"SharedWithTheClinicsGroupByAUserNotInIt", 0666, 0, kClinicGroup, kUser, {}, 0606, kUser,
             kUsersOwnGroup},
        Kept{"TheUsersOwnFile", 0600, kUser, kUsersOwnGroup, kUser, {}, 0600, kUser, kUsersOwnGroup}),
    [](const ::testing::TestParamInfo<Kept>& info) { return std::string(info.param.name); });

// A file the program makes anew gets the mode of any file the process
// makes: 0666 less the creation mask (the temporary's own 0600 is not kept).
TEST(NewFile, GetsTheModeOfAnyFileTheProcessMakes) {
    pvtest::TestFolder folder;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t expected = 0666 & ~mask;
    for (const Writer& writer : writers()) {
        SCOPED_TRACE(writer.name);
        const std::string file = folder.file(std::string(writer.name) + ".new");
        ASSERT_TRUE(writer.write(file));
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, expected) << std::oct << (st.st_mode & 07777);
    }
}

}  // namespace
