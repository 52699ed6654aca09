// The task-bar module status file, the layout status file, the subject's
// copy of the task-bar settings, and the fitting of the task bar to the
// module's pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/PravolinDoc.h"
#include "platform/Archive.h"
#include "platform/CNumbers.h"
#include "platform/IniStore.h"
#include "platform/MessageSink.h"
#include "support/TestFolder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The bytes are taken raw, so whitespace and line ends survive. A file that can't be opened gives
// an empty vector and no error, so callers need to check that the write worked before they
// compare.
Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncation matters because the corruption test rewrites one path with contents of different
// lengths; a longer leftover tail would spoil a cut file. The stream closes on return, so the
// bytes are on disk before the document reads them.
void writeBytes(const std::string& path, const Bytes& b) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A 24-bit BMP of the given size (grey pixels).
std::string bmp(int w, int h) {
    // BMP rows are padded to a multiple of 4 bytes. A width of 50 needs 150 bytes, and (150 + 3) &
    // ~3 gives 152; a width of 40 needs 120 and gets no padding.
    const int stride = (w * 3 + 3) & ~3;
    const int data = stride * h;
    pv::ArchiveWriter a;
    a.writeByte('B');
    a.writeByte('M');
    // The whole file size: 14 bytes of file header, 40 of info header, then the pixels. For 40 x
    // 30 that is 54 + 120 * 30 = 3654. The pixel offset below is the same 54.
    a.writeInt(54 + data);
    a.writeInt(0);
    a.writeInt(54);
    for (int v : {40, w, h}) a.writeInt(v);
    // Plane count 1 and depth 24 are 16-bit fields, written as two bytes with the low one first.
    a.writeByte(1), a.writeByte(0), a.writeByte(24), a.writeByte(0);
    for (int v : {0, data, 2835, 2835, 0, 0}) a.writeInt(v);
    std::string s(a.bytes().begin(), a.bytes().end());
    return s + std::string(static_cast<std::size_t>(data), '\x80');
}

// Settings unlike a fresh document's in every field of both formats.
void markTaskBar(CTaskGroupLayoutDlg& b) {
    // The 15-character face name enters into the file size expected in the round-trip test.
    b.TaskBarFont = pv::makeFont("Times New Roman", -21, 400);
    b.TaskBarFont.italic = 1;
    int v = 1;
    // Numbered in list order, so two swapped fields show up as wrong values:
    // TaskBarPushedBackColor gets 1002, TaskBarShowPictures 1008 and TaskBarAutoLayout 1022. The
    // strings expected from the machine store depend on this order, so a field inserted here
    // shifts them.
    for (int* f : {&b.TaskBarMaskColor, &b.TaskBarPushedBackColor, &b.TaskBarPushedTextColor, &b.TaskBarBackColor,
                   &b.TaskBarTextColor, &b.TaskBarTransparent, &b.TaskBarFlat, &b.TaskBarShowPictures,
                   &b.TaskBarLeftMargin, &b.TaskBarTopMargin, &b.TaskBarRightMargin, &b.TaskBarBottomMargin,
                   &b.TaskButtonLeftMargin, &b.TaskButtonTopMargin, &b.TaskButtonRightMargin,
                   &b.TaskButtonBottomMargin, &b.TaskButtonGap, &b.TaskBarOverallLeft, &b.TaskBarOverallTop,
                   &b.TaskBarOverallRight, &b.TaskBarOverallBottom, &b.TaskBarAutoLayout})
        *f = 1000 + v++;
    // Replaces the 1001 from the loop with a value whose bytes differ, which would expose a wrong
    // byte order.
    b.TaskBarMaskColor = 0x123456;
    // Texture indexes must stay within the 20 backgrounds, 0 to 19, or loading refuses the file.
    // That is why they are kept out of the loop; the 19 below tests the last valid index.
    b.TaskBarTexture = 7;
    b.TaskBarPushedTexture = 8;
    b.TaskBarBackgroundTexture = 19;
    b.TaskBarWidthPercent = 21;
    b.TaskBarPictureMode = 2;
    b.TaskBarLocation = 1;
}

// The folder passed in has to be the document's own ProgramFolder, because saving strips that
// prefix from the image path.
void markLayout(CTaskLayoutDlg& t, const std::string& programFolder) {
    t.TaskScreenFont1 = pv::makeFont("Arial", -20, 700);
    t.TaskScreenFont2 = pv::makeFont("Georgia", -30, 400);
    t.TaskScreenFont3 = pv::makeFont("Arial", -21, 400);
    int v = 1;
    // Same scheme as the task bar but from 2001 to 2016, so a value that strays between the two
    // groups of settings can be recognised.
    for (int* f : {&t.TaskScreenMaskColor, &t.TaskScreenPushedBackColor, &t.TaskScreenPushedTextColor,
                   &t.TaskScreenBackColor, &t.TaskScreenTextColor, &t.TaskScreenTransparent, &t.TaskScreenFlat,
                   &t.TaskScreenShowPictures, &t.TaskScreenLeftMargin, &t.TaskScreenTopMargin,
                   &t.TaskScreenRightMargin, &t.TaskScreenBottomMargin, &t.TaskScreenXSeparation,
                   &t.TaskScreenYSeparation, &t.TaskScreenStretch, &t.TaskScreenShowLabels})
        *f = 2000 + v++;
    t.TaskScreenPushedTexture = 5;
    t.TaskScreenTexture = 6;
    t.TaskScreenRows = 4;
    t.TaskScreenColumns = 7;
    t.TaskScreenBackground = 2;
    // Must also lie within 0 to 19; 11 fits in the low byte, which the corruption test relies on
    // when it overwrites one byte.
    t.TaskScreenBackgroundIndex = 11;
    t.TaskScreenImageMode = 1;
    t.TaskScreenPictureMode = 3;
    t.TaskScreenImagePath = programFolder + "/bitmap/a.bmp";
}

class TaskDisplayFiles : public ::testing::Test {
protected:
    // Members are built top down and destroyed in reverse, so the folder and the message sink
    // exist before the document is constructed and outlast it.
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    CPravolinDoc doc;
};

TEST_F(TaskDisplayFiles, TaskBarFileLayoutAndByteForByteRoundTrip) {
    markTaskBar(doc.TaskGroupLayoutDlg);
    const std::string path = folder.file("m.tbm");
    ASSERT_TRUE(doc.SerializeTaskBarModule(path, false));
    const Bytes written = readBytes(path);
    // A font record with a 15-character face, then 28 numbers.
    ASSERT_EQ(written.size(), 1u + 1 + 4 + 16 + 4 + 1 + 4 + 5 + 4 + 4 + 28 * 4);
    // Reading the file by hand pins the order on disk: the font record first, then the numbers,
    // starting with TaskBarMaskColor.
    pv::ArchiveReader r(written);
    pv::LogFont f;
    ASSERT_TRUE(r.readFont(f));
    EXPECT_EQ(f, doc.TaskGroupLayoutDlg.TaskBarFont);
    std::int32_t first = 0;
    ASSERT_TRUE(r.readInt(first));
    EXPECT_EQ(first, 0x123456);

    CPravolinDoc other;
    ASSERT_TRUE(other.SerializeTaskBarModule(path, true));
    EXPECT_EQ(other.TaskGroupLayoutDlg.TaskBarFontLabel, "15 pt. Times New Roman");  // -21 x 3 / 4 toward zero
    EXPECT_EQ(other.TaskGroupLayoutDlg.TaskBarTexture, 7);
    EXPECT_EQ(other.TaskGroupLayoutDlg.TaskBarAutoLayout, doc.TaskGroupLayoutDlg.TaskBarAutoLayout);
    ASSERT_TRUE(other.SerializeTaskBarModule(folder.file("again.tbm"), false));
    // Saving what was loaded and comparing bytes covers the fields that have no check of their
    // own.
    EXPECT_EQ(readBytes(folder.file("again.tbm")), written);
    EXPECT_TRUE(sink->entries().empty());

    // A missing file: false, nothing said, nothing changed.
    EXPECT_FALSE(other.SerializeTaskBarModule(folder.file("none.tbm"), true));
    EXPECT_TRUE(sink->entries().empty());
}

TEST_F(TaskDisplayFiles, LayoutFileRoundTripWithTheImageStoredRelative) {
    markLayout(doc.TaskLayoutDlg, doc.ProgramFolder);
    const std::string path = folder.file("Task_Setting.Dat");
    ASSERT_TRUE(doc.SerializeLayoutStatus(path, false));
    const Bytes written = readBytes(path);
    const std::string text(written.begin(), written.end());
    // The literal is split because b is a hex digit and would otherwise be read as part of the \x
    // escape. 0x0c is 12, the length of bitmap/a.bmp.
    EXPECT_NE(text.find("\x0c" "bitmap/a.bmp"), std::string::npos);  // counted, without the program folder
    EXPECT_EQ(text.find(doc.ProgramFolder), std::string::npos);

    CPravolinDoc other;
    ASSERT_TRUE(other.SerializeLayoutStatus(path, true));
    EXPECT_EQ(other.TaskLayoutDlg.TaskScreenImagePath, doc.ProgramFolder + "/bitmap/a.bmp");
    // -20 x 3 / 4 is exactly 15 in size, the sign being dropped.
    EXPECT_EQ(other.TaskLayoutDlg.TaskScreenFontLabel, "15 pt. Arial");
    EXPECT_EQ(other.TaskLayoutDlg.TaskScreenFont2, doc.TaskLayoutDlg.TaskScreenFont2);
    EXPECT_EQ(other.TaskLayoutDlg.TaskScreenShowLabels, doc.TaskLayoutDlg.TaskScreenShowLabels);
    ASSERT_TRUE(other.SerializeLayoutStatus(folder.file("again.dat"), false));
    EXPECT_EQ(readBytes(folder.file("again.dat")), written);

    // An image outside the program folder is stored and read back as it is.
    other.TaskLayoutDlg.TaskScreenImagePath = "/srv/pictures/b.bmp";
    ASSERT_TRUE(other.SerializeLayoutStatus(path, false));
    CPravolinDoc third;
    ASSERT_TRUE(third.SerializeLayoutStatus(path, true));
    EXPECT_EQ(third.TaskLayoutDlg.TaskScreenImagePath, "/srv/pictures/b.bmp");
    EXPECT_TRUE(sink->entries().empty());
}

// Both formats cut at every length, grown by a byte, or holding an index
// outside its table: refused with a message naming the file, nothing changed.
TEST_F(TaskDisplayFiles, CutOrCorruptFilesChangeNothingAndSaySo) {
    markTaskBar(doc.TaskGroupLayoutDlg);
    markLayout(doc.TaskLayoutDlg, doc.ProgramFolder);
    struct Format {
        const char* file;
        Bytes bytes;
        // A member pointer lets one loop run both formats through the same checks.
        bool (CPravolinDoc::*serialize)(const std::string&, bool);
        std::size_t corruptAt;  // a 4-byte index whose value 99 is outside its table
    };
    const Bytes tbm = doc.TaskBarModuleBytes();
    const Bytes dat = doc.LayoutStatusBytes();
    // The numbers are the last 28 * 4 = 112 of 156 bytes, so they start at 44. TaskBarTexture is
    // the seventh, at 44 + 6 * 4 = 68.
    const std::size_t tbmFont = tbm.size() - 28 * 4;
    // Counted back from the end, since the fonts vary in length: 22 + 2 numbers of 4 bytes, plus
    // the image path as a length byte and 12 characters. A change to the path set in markLayout
    // changes the 12.
    const std::size_t datFonts = (dat.size() - 22 * 4 - 1 - 12 - 2 * 4);
    const Format formats[] = {
        {"cut.tbm", tbm, &CPravolinDoc::SerializeTaskBarModule, tbmFont + 6 * 4},   // TaskBarTexture
        {"cut.dat", dat, &CPravolinDoc::SerializeLayoutStatus, datFonts + 19 * 4},  // TaskScreenBackgroundIndex
    };
    // One document takes all the broken files in turn, so a setting that leaked from a refused
    // load would show in the byte comparison.
    CPravolinDoc fresh;
    const Bytes freshTbm = fresh.TaskBarModuleBytes();
    const Bytes freshDat = fresh.LayoutStatusBytes();
    for (const Format& f : formats) {
        std::vector<Bytes> broken;
        // Starts at length 0: an empty file is refused with a message, whereas a missing one is
        // refused silently.
        for (std::size_t n = 0; n < f.bytes.size(); ++n) broken.emplace_back(f.bytes.begin(), f.bytes.begin() + static_cast<long>(n));
        // One surplus byte must also be refused, so a load has to end exactly at the end of the
        // file.
        Bytes longer = f.bytes;
        longer.push_back(0);
        broken.push_back(longer);
        Bytes corrupt = f.bytes;
        // Changes just the low byte. The old indexes, 7 and 11, have zeros in the upper three, so
        // the number reads as exactly 99.
        corrupt[f.corruptAt] = 99;
        broken.push_back(corrupt);
        for (const Bytes& b : broken) {
            writeBytes(folder.file(f.file), b);
            const std::size_t before = sink->entries().size();
            EXPECT_FALSE((fresh.*f.serialize)(folder.file(f.file), true)) << f.file << " " << b.size();
            // Exactly one message per refused file. The assertion stops the test here if there is
            // none, before back() is used on the list.
            ASSERT_EQ(sink->entries().size(), before + 1) << f.file << " " << b.size();
            EXPECT_NE(sink->entries().back().text.find(std::string("\"") + f.file + "\""), std::string::npos);
            ASSERT_EQ(fresh.TaskBarModuleBytes(), freshTbm) << f.file << " " << b.size();
            // Both formats are compared whichever was loaded, so neither may touch the other's
            // settings.
            ASSERT_EQ(fresh.LayoutStatusBytes(), freshDat) << f.file << " " << b.size();
        }
    }
    EXPECT_TRUE(sink->contains("is cut short or damaged"));
    EXPECT_TRUE(sink->contains("holds a texture outside the 20 backgrounds"));
    EXPECT_TRUE(sink->contains("holds a background outside the 20 backgrounds"));
}

TEST_F(TaskDisplayFiles, TheSubjectsCopyInTheMachineStore) {
    doc.SubjectConfigDlg.SubjectLastName = "Berg";
    doc.SubjectConfigDlg.SubjectFirstName = "Ana";
    markTaskBar(doc.TaskGroupLayoutDlg);
    doc.TaskGroupLayoutDlg.TaskBarFont.faceName = "Comic, Sans";  // commas stay in the face name
    ASSERT_TRUE(doc.SerializeTaskBarRegistry(false));
    // The key is the last name, a space, then the first name; the message checked at the end puts
    // the first name first.
    const std::string section = "software\\Corvenal Technology\\OVELK\\Users\\Berg Ana";
    // 1193046 is 0x123456 in decimal, followed by the four other colours from markTaskBar.
    EXPECT_EQ(pv::machineStore().getString(section, "TaskColor"), "1193046,1002,1003,1004,1005");
    // Thirteen numbers come before the face name. With the name last, the rest of the string can
    // be taken whole, commas included.
    EXPECT_EQ(pv::machineStore().getString(section, "TaskFont"), "-21,0,0,0,400,1,0,0,1,0,0,0,48,Comic, Sans");
    // In order: show pictures, pushed texture, texture, transparent, flat, width percent, picture
    // mode, location, button gap, background texture, automatic layout.
    EXPECT_EQ(pv::machineStore().getString(section, "TaskBack"), "1008,8,7,1006,1007,21,2,1,1017,19,1022");
    pv::resetStores();  // read back from the file

    CPravolinDoc other;
    other.SubjectConfigDlg.SubjectLastName = "Berg";
    other.SubjectConfigDlg.SubjectFirstName = "Ana";
    ASSERT_TRUE(other.SerializeTaskBarRegistry(true));
    // The three strings above hold 16 of the 28 numbers; this comparison also covers the other 12,
    // the margins and the overall edges.
    EXPECT_EQ(other.TaskBarModuleBytes(), doc.TaskBarModuleBytes());
    EXPECT_EQ(other.TaskGroupLayoutDlg.TaskBarFontLabel, "15 pt. Comic, Sans");

    // Another subject has nothing saved: nothing changes.
    CPravolinDoc third;
    third.SubjectConfigDlg.SubjectLastName = "Else";
    const Bytes before = third.TaskBarModuleBytes();
    // Having nothing saved counts as success here, unlike a missing module file, which returns
    // false.
    EXPECT_TRUE(third.SerializeTaskBarRegistry(true));
    EXPECT_EQ(third.TaskBarModuleBytes(), before);
    // A damaged copy changes nothing and says so.
    pv::machineStore().setString(section, "TaskBack", "1,2,3");
    EXPECT_TRUE(third.SerializeTaskBarRegistry(true));
    third.SubjectConfigDlg.SubjectLastName = "Berg";
    third.SubjectConfigDlg.SubjectFirstName = "Ana";
    // A damaged copy still returns true; the message is the sign that it was not used.
    EXPECT_TRUE(third.SerializeTaskBarRegistry(true));
    EXPECT_EQ(third.TaskBarModuleBytes(), before);
    EXPECT_TRUE(sink->contains("The task-bar settings saved for Ana Berg are incomplete"));
}

TEST_F(TaskDisplayFiles, TheTaskBarFitsTheLargestPicture) {
    // The module's two pictures are separated by a space, those of the groups by a semicolon, so
    // both separators are exercised.
    std::string module = "[TASK_MODULE]\nMODULE_CODE=1\nMODULE_TITLE=Fit\nMODULE_SYMBOL=pics\\m.bmp pics\\m2.bmp\nMODULE_LAYOUT=f.tbm\n";
    for (int g = 0; g < 5; ++g)
        module += pv::format("[TASK_PREDEFINED]\nTASK_SYMBOL=pics\\g%d.bmp;pics\\g%d_2.bmp\nTASK_LISTS=t\n", g, g);
    folder.write("fit.pvi", module);
    folder.write("pics/m.bmp", bmp(40, 30));
    folder.write("pics/m2.bmp", bmp(50, 20));
    for (int g = 0; g < 5; ++g) {
        folder.write(pv::format("pics/g%d.bmp", g), bmp(96, 64));
        folder.write(pv::format("pics/g%d_2.bmp", g), bmp(90, 60));
    }
    folder.write("pics/g4_2.bmp", "not a picture");  // skipped by the measurement
    // Nothing is called between this declaration and the check for five groups, so the constructor
    // itself loads the module. The files have to be written first, and the fixture's doc, built
    // earlier, can't serve here.
    CPravolinDoc fit;
    ASSERT_EQ(fit.TaskGroupCount, 5);
    // The client size must be set before the fit, which turns pixels into percentages of it.
    fit.FullClientWidth = 1024;
    fit.FullClientHeight = 768;
    fit.TaskGroupLayoutDlg.TaskBarShowPictures = 1;
    fit.TaskGroupLayoutDlg.TaskBarAutoLayout = 1;
    fit.FitTaskBarToImages();
    EXPECT_EQ(fit.LargestPictureWidth, 96);
    EXPECT_EQ(fit.LargestPictureHeight, 64);
    // m2.bmp gives 20 and groups 0 to 3 give 60 apiece, 260 in total; the unreadable g4_2.bmp adds
    // nothing.
    EXPECT_EQ(fit.SecondPictureHeights, 20 + 4 * 60);
    // 96 of 1024 pixels is 9.4 percent. At 9 percent the bar would be 92 pixels, narrower than the
    // picture; 10 percent gives 102.
    EXPECT_EQ(fit.TaskGroupLayoutDlg.TaskBarWidthPercent, 10);
    EXPECT_EQ(fit.TaskGroupLayoutDlg.TaskBarOverallBottom, 50);

    // Without automatic layout only the measurements change.
    fit.TaskGroupLayoutDlg.TaskBarAutoLayout = 0;
    fit.TaskGroupLayoutDlg.TaskBarWidthPercent = 14;
    fit.FitTaskBarToImages();
    EXPECT_EQ(fit.TaskGroupLayoutDlg.TaskBarWidthPercent, 14);
    EXPECT_EQ(fit.LargestPictureWidth, 96);
}

TEST_F(TaskDisplayFiles, UserFilesStayInTheProgramFolder) {
    doc.SubjectConfigDlg.SubjectLastName = "../up";
    doc.SubjectConfigDlg.SubjectFirstName = "x";
    doc.CurrentTaskGroup = 3;
    // The slash in the last name becomes an underscore while the dots stay, so the name remains a
    // single path component and can't climb out of the folder.
    EXPECT_EQ(doc.UserTaskSettingsPath(3), doc.ProgramFolder + "/.._up_x_GROUP3_TASK_SETTTING.DAT");
}

}  // namespace
