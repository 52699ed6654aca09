#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QUrl>

#include <cstdlib>
#include <string>

#include "platform/Path.h"
#include "support/TestFolder.h"

namespace {

namespace path = pv::path;

TEST(Path, AbsoluteRules) {
    struct Case {
        const char* stored;
        bool absolute;
    };
    const Case cases[] = {
        {"/usr/share", true}, {"C:\\data\\a.wav", true}, {"d:x", true},   {"\\root\\x", true},
        {"result\\a.pvr", false}, {"a.wav", false},      {"", false},     {"./x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(path::isAbsolute(c.stored), c.absolute) << c.stored;
}

TEST(Path, SlashesJoinAndAbsolute) {
    EXPECT_EQ(path::toSlashes("a\\\\b//c\\d"), "a/b/c/d");
    EXPECT_EQ(path::join("/base", "sub\\x.wav"), "/base/sub/x.wav");
    EXPECT_EQ(path::join("/base/", "x"), "/base/x");
    EXPECT_EQ(path::join("/base", "/abs/x"), "/abs/x");
    EXPECT_EQ(path::join("/base", "C:\\abs\\x"), "C:/abs/x");
    EXPECT_EQ(path::absolute("x\\y", "/other"), "/other/x/y");

    pvtest::TestFolder folder;
    EXPECT_EQ(path::programFolder(), folder.path());
    EXPECT_EQ(path::absolute("status\\A.PVS"), folder.path() + "/status/A.PVS");
}

TEST(Path, NamesAreFoundRegardlessOfCaseInNestedFolders) {
    pvtest::TestFolder folder;
    folder.write("Sounds/Talker One/Word.WAV", "x");
    folder.write("exact/name.txt", "x");

    struct Case {
        const char* stored;
        const char* expected;  // below the program folder
    };
    const Case cases[] = {
        {"sounds\\talker one\\word.wav", "Sounds/Talker One/Word.WAV"},
        {"SOUNDS/TALKER ONE/WORD.wav", "Sounds/Talker One/Word.WAV"},
        {"exact/name.txt", "exact/name.txt"},
        // Nothing matches the file: the folders are still found, the name kept.
        {"sounds\\talker one\\new.wav", "Sounds/Talker One/new.wav"},
        {"nothere\\Word.wav", "nothere/Word.wav"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(path::resolve(c.stored), folder.path() + "/" + c.expected) << c.stored;

    // An absolute stored path and another base folder.
    EXPECT_EQ(path::resolve(folder.path() + "/SOUNDS/talker ONE/word.wav"),
              folder.path() + "/Sounds/Talker One/Word.WAV");
    EXPECT_EQ(path::resolve("talker one\\WORD.wav", folder.path() + "/sounds"),
              folder.path() + "/Sounds/Talker One/Word.WAV");
    EXPECT_EQ(path::resolve(""), "");
}

TEST(Path, DriveLetterPathsMapBelowTheRootOnlyWhenThere) {
    pvtest::TestFolder folder;
    folder.write("Lists/L1.txt", "x");
    // The same path below "/" exists: it is used.
    EXPECT_EQ(path::resolve("C:" + folder.path() + "\\lists\\l1.TXT"), folder.path() + "/Lists/L1.txt");
    // It does not: the converted name is kept so the open fails with it.
    EXPECT_EQ(path::resolve("C:\\Pravolin\\lists\\l1.txt"), "C:/Pravolin/lists/l1.txt");
}

TEST(Path, MakeRelativeStripsOnlyALeadingProgramFolder) {
    struct Case {
        const char* p;
        const char* expected;
    };
    const Case cases[] = {
        {"/prog/cal.wav", "cal.wav"},
        {"/prog\\sub\\cal.wav", "sub\\cal.wav"},
        {"/program/cal.wav", "/program/cal.wav"},  // only a whole folder name
        {"/prog", "/prog"},
        {"/other/prog/cal.wav", "/other/prog/cal.wav"},
        {"cal.wav", "cal.wav"},
    };
    for (const Case& c : cases) EXPECT_EQ(path::makeRelative(c.p, "/prog"), c.expected) << c.p;
}

TEST(Path, NameParts) {
    EXPECT_EQ(path::fileName("C:\\a\\b.WAV"), "b.WAV");
    EXPECT_EQ(path::fileName("/a/b"), "b");
    EXPECT_EQ(path::fileName("b"), "b");
    EXPECT_EQ(path::folderOf("/a/b/c.pv"), "/a/b");
    EXPECT_EQ(path::folderOf("c.pv"), "");
    EXPECT_EQ(path::extension("dir.v2\\file.PVS"), ".PVS");
    EXPECT_EQ(path::extension("dir.v2/file"), "");
}

TEST(Path, FallbackLocationsMapIntoTheTemporaryFolder) {
    const char* previous = std::getenv("TMPDIR");
    std::string saved = previous ? previous : "";
    setenv("TMPDIR", "/var/tmp/pvtemp/", 1);
    EXPECT_EQ(path::tempFolder(), "/var/tmp/pvtemp");

    struct Case {
        const char* stored;
        const char* name;
    };
    const Case cases[] = {
        {"C:\\_Pravolin_CIS.wav", "_Pravolin_CIS.wav"},
        {"c:\\_Pravolin_SNR.wav", "_Pravolin_SNR.wav"},
        {"C:\\windows\\temp\\_Left.wav", "_Left.wav"},
        {"C:\\WINDOWS\\Temp\\_Stereo.wav", "_Stereo.wav"},
        {"C:\\winnt\\temp\\_Right.wav", "_Right.wav"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(path::mapFallback(c.stored), std::string("/var/tmp/pvtemp/") + c.name) << c.stored;
    // Anything else is resolved as usual.
    EXPECT_EQ(path::mapFallback("C:\\windows\\system32\\x.wav"), "C:/windows/system32/x.wav");

    unsetenv("TMPDIR");
    EXPECT_EQ(path::tempFolder(), "/tmp");
    if (previous) setenv("TMPDIR", saved.c_str(), 1);
}

TEST(Path, EnsureFolderMakesParents) {
    pvtest::TestFolder folder;
    EXPECT_TRUE(path::ensureFolder(folder.file("a/b/c")));
    EXPECT_TRUE(path::isDirectory(folder.file("a/b/c")));
    EXPECT_TRUE(path::exists(folder.file("a/b")));
    folder.write("plain", "x");
    EXPECT_FALSE(path::ensureFolder(folder.file("plain/sub")));
    EXPECT_FALSE(path::isDirectory(folder.file("plain")));
}

// Names beyond ASCII are UTF-8 on disk. A stored name opens its file whether
// it was picked here (UTF-8) or written on Windows in code page 1252, also
// with its ASCII letters re-cased; the program folder's own name may hold
// such letters too.
TEST(Path, NamesBeyondAsciiOpenFromUtf8AndFromCodePage1252) {
    pvtest::TestFolder folder;
    folder.write("M\xC3\xBAsica/Caf\xC3\xA9 noise.wav", "x");  // "Música/Café noise.wav"
    folder.write("Musica/plain.wav", "x");
    const std::string file = folder.path() + "/M\xC3\xBAsica/Caf\xC3\xA9 noise.wav";
    const char* const stored[] = {
        "M\xC3\xBAsica/Caf\xC3\xA9 noise.wav",  // picked here
        "M\xFAsica\\Caf\xE9 noise.wav",          // written on Windows
        "M\xFASICA\\CAF\xE9 NOISE.WAV",          // and re-cased
        "m\xFAsica/Caf\xC3\xA9 noise.wav",       // one part of each
    };
    for (const char* s : stored) {
        EXPECT_EQ(path::resolve(s), file) << s;
        EXPECT_EQ(path::resolve(folder.path() + "/" + s), file) << s;
    }
    EXPECT_EQ(path::resolve("musica\\PLAIN.wav"), folder.path() + "/Musica/plain.wav");
    // A name found in neither form is kept as written.
    EXPECT_EQ(path::resolve("M\xFAsica\\n\xE9w.wav"), folder.path() + "/M\xC3\xBAsica/n\xE9w.wav");

    folder.write("Jos\xC3\xA9/N\xC3\xBAmeros/x.wav", "x");
    path::setProgramFolder(folder.path() + "/Jos\xC3\xA9");
    EXPECT_EQ(path::resolve("N\xFAmeros\\x.wav"), folder.path() + "/Jos\xC3\xA9/N\xC3\xBAmeros/x.wav");
    path::setProgramFolder(folder.path());
}

// A window shows a stored path by its name, from either form, and takes an
// unchanged field back byte for byte; an edited or picked one is stored as
// its UTF-8 bytes.
TEST(Path, StoredPathsAreShownByTheirNameAndKeptUntilEdited) {
    const QString name = QString::fromUtf8("/data/M\xC3\xBAsica/Caf\xC3\xA9.wav");
    const std::string utf8 = "/data/M\xC3\xBAsica/Caf\xC3\xA9.wav";
    const std::string cp1252 = "C:\\data\\M\xFAsica\\Caf\xE9.wav";
    EXPECT_EQ(path::shown(utf8), name);
    EXPECT_EQ(path::shown(cp1252), QString::fromUtf8("C:\\data\\M\xC3\xBAsica\\Caf\xC3\xA9.wav"));
    EXPECT_EQ(path::shown("noise.wav"), "noise.wav");
    EXPECT_EQ(path::toStored(path::shown(cp1252), cp1252), cp1252);
    EXPECT_EQ(path::toStored(path::shown(utf8), utf8), utf8);
    EXPECT_EQ(path::toStored(name), utf8);
    EXPECT_EQ(path::toStored(name, cp1252), utf8);
    EXPECT_EQ(path::toStored(QString()), "");
}

}  // namespace

namespace {

// Files handed to Qt: a file URL and an opened file keep a path's bytes,
// whether they are UTF-8 or code page 1252, through Qt's own URL and file
// handling (a relative link resolved against a page, a file opened by name).
TEST(Path, FilesReachQtWithTheirPathsBytesKept) {
    pvtest::TestFolder folder;
    struct Case {
        const char* folder;  // below the test folder
        const char* name;
    };
    const Case cases[] = {
        {"Pr\xfc" "fung", "St\xe4rke #1.htm"},
        {"Pr\xc3\xbc" "fung", "a%20b.htm"},
        {"plain", "page.htm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string dir = folder.path() + "/" + c.folder;
        const std::string page = folder.write(std::string(c.folder) + "/" + c.name, std::string("page of ") + c.folder);
        const std::string picture = folder.write(std::string(c.folder) + "/pictures/b.bmp", "picture");

        const QUrl url = path::fileUrl(page, "top");
        ASSERT_TRUE(url.isValid()) << url.toString().toStdString();
        EXPECT_EQ(path::pathOf(url), page);
        EXPECT_EQ(url.fragment().toStdString(), "top");
        // A page's relative link, resolved by Qt.
        EXPECT_EQ(path::pathOf(url.resolved(QUrl("pictures/b.bmp"))), picture);
        // An address as a file writes it: bytes as they are, "%20" decoded.
        EXPECT_EQ(path::pathOfFileAddress("file://" + dir + "/pictures/b.bmp"), picture);
        EXPECT_EQ(path::pathOfFileAddress("file://" + dir + "/pictures/b%2Ebmp"), picture);

        // Qt opens an opened file by its name.
        path::OpenedFile opened = path::OpenedFile::forReading(page);
        ASSERT_TRUE(opened.isOpen());
        QFile qt(opened.qtName());
        ASSERT_TRUE(qt.open(QIODevice::ReadOnly));
        EXPECT_EQ(qt.readAll().toStdString(), std::string("page of ") + c.folder);
        // And writes one: the file here gets the bytes.
        const std::string written = dir + "/out.pdf.part";
        {
            path::OpenedFile out = path::OpenedFile::forWriting(written);
            ASSERT_TRUE(out.isOpen());
            QFile w(out.qtName());
            ASSERT_TRUE(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
            EXPECT_EQ(w.write("pdf", 3), 3);
        }
        EXPECT_EQ(folder.read(std::string(c.folder) + "/out.pdf.part"), "pdf");
    }
    // A folder, or nothing, is not opened for reading.
    EXPECT_FALSE(path::OpenedFile::forReading(folder.path()).isOpen());
    EXPECT_FALSE(path::OpenedFile::forReading(folder.file("missing")).isOpen());
    EXPECT_EQ(path::pathOf(QUrl("https://example.org/x")), "");
}

}  // namespace
