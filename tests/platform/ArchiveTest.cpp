/*
 * Checks the binary archive format from both sides: an ArchiveWriter collects bytes in memory, and
 * an ArchiveReader takes them back in the same order. Items carry no tags, so a read of the wrong
 * size or in the wrong order shifts everything after it. For this reason several tests put a known
 * value last or check atEnd(). Literal byte tables pin the layout itself, since a round trip alone
 * would pass if writer and reader shared the same mistake. The remaining tests cover cut or
 * oversized input, where a failure sticks to the reader, and saving to disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Archive.h"
#include "platform/LogFont.h"
#include "support/TestFolder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct LengthCase {
    std::size_t length;
    // The exact bytes expected in front of the text, which encode its length.
    Bytes prefix;
};

class CountedString : public ::testing::TestWithParam<LengthCase> {};

TEST_P(CountedString, PrefixBytesAndRoundTrip) {
    const LengthCase& c = GetParam();
    std::string text(c.length, 'x');
    // Cycling letters make a shifted or missing byte show in the comparison, which a run of one
    // letter would hide.
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);

    pv::ArchiveWriter w;
    w.writeString(text);
    w.writeInt(7);  // something after the string must still be found
    // The 4 is the integer that follows the text. This must hold before the prefix is sliced off
    // the front of the buffer.
    ASSERT_EQ(w.size(), c.prefix.size() + c.length + 4);
    Bytes head(w.bytes().begin(), w.bytes().begin() + static_cast<long>(c.prefix.size()));
    EXPECT_EQ(head, c.prefix);

    pv::ArchiveReader r(w.bytes());
    std::string back;
    std::int32_t after = 0;
    ASSERT_TRUE(r.readString(back));
    ASSERT_TRUE(r.readInt(after));
    EXPECT_EQ(back, text);
    EXPECT_EQ(after, 7);
    EXPECT_TRUE(r.atEnd());
    EXPECT_TRUE(r.ok());
}

// Lengths up to 254 take one byte. From 255 on, 0xFF announces a 16-bit length, low byte first.
// 65534 would read as FF FE there, the wide-character marker, so from that length on FF FF
// announces a 32-bit length instead: 70000 is 0x00011170, stored as 70 11 01 00.
INSTANTIATE_TEST_SUITE_P(Boundaries, CountedString,
                         ::testing::Values(LengthCase{0, {0x00}}, LengthCase{254, {0xFE}},
                                           LengthCase{255, {0xFF, 0xFF, 0x00}},
                                           LengthCase{65533, {0xFF, 0xFD, 0xFF}},
                                           LengthCase{65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
                                           LengthCase{65535, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
                                           LengthCase{70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}}));

TEST(Archive, NumbersAreLittleEndianWithoutPadding) {
    pv::ArchiveWriter w;
    w.writeInt(-2);
    w.writeByte(0xAB);
    w.writeDouble(1.0);
    w.writeInt(0x01020304);
    // 4 + 1 + 8 + 4 = 17 bytes: the double follows the single byte directly, with no alignment
    // gap. 1.0 is 0x3FF0000000000000, so its F0 3F comes last.
    const Bytes expected = {0xFE, 0xFF, 0xFF, 0xFF, 0xAB, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(w.bytes(), expected);

    pv::ArchiveReader r(w.bytes());
    std::int32_t i = 0, j = 0;
    std::uint8_t b = 0;
    double d = 0;
    ASSERT_TRUE(r.readInt(i) && r.readByte(b) && r.readDouble(d) && r.readInt(j));
    EXPECT_EQ(i, -2);
    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(j, 0x01020304);
}

// Every number differs from the others, so two members swapped in the record cannot go unnoticed.
pv::LogFont sampleFont() {
    pv::LogFont f;
    f.charSet = 0x01;
    f.clipPrecision = 0x02;
    f.escapement = 0x03;
    f.faceName = "Arial";
    f.height = -16;
    f.italic = 0x05;
    f.orientation = 0x06;
    f.outPrecision = 0x07;
    f.pitchAndFamily = 0x30;
    f.quality = 0x09;
    f.strikeOut = 0x0A;
    f.underline = 0x0B;
    f.weight = 700;
    f.width = 0x0D;
    return f;
}

TEST(Archive, FontRecordInAlphabeticalMemberOrder) {
    pv::ArchiveWriter w;
    w.writeFont(sampleFont());
    const Bytes expected = {
        0x01,                          // character set
        0x02,                          // clip precision
        0x03, 0, 0, 0,                 // escapement
        5, 'A', 'r', 'i', 'a', 'l',    // face name
        0xF0, 0xFF, 0xFF, 0xFF,        // height -16
        0x05,                          // italic
        0x06, 0, 0, 0,                 // orientation
        0x07,                          // output precision
        0x30,                          // pitch and family
        0x09,                          // quality
        0x0A,                          // strike-out
        0x0B,                          // underline
        0xBC, 0x02, 0, 0,              // weight 700
        0x0D, 0, 0, 0,                 // width
    };
    EXPECT_EQ(w.bytes(), expected);

    pv::ArchiveReader r(w.bytes());
    pv::LogFont back;
    ASSERT_TRUE(r.readFont(back));
    EXPECT_EQ(back, sampleFont());
    EXPECT_TRUE(r.atEnd());
}

TEST(Archive, LongFaceNameIsCutTo31Characters) {
    pv::LogFont f = sampleFont();
    // The Windows font record has room for 32 characters, the last one being the terminating zero.
    f.faceName = std::string(40, 'F');
    pv::ArchiveWriter w;
    w.writeFont(f);
    pv::ArchiveReader r(w.bytes());
    pv::LogFont back;
    ASSERT_TRUE(r.readFont(back));
    EXPECT_EQ(back.faceName, std::string(31, 'F'));

    // A record holding a longer name (written elsewhere) loads with the name
    // cut and the members after it in place.
    pv::ArchiveWriter raw;
    // Written member by member, because writeFont could cut the name itself and the reader's own
    // cut would go untested.
    raw.writeByte(1);
    raw.writeByte(0);
    raw.writeInt(0);
    raw.writeString(std::string(50, 'G'));
    raw.writeInt(-20);  // height
    raw.writeByte(0);
    raw.writeInt(0);
    // Output precision, pitch and family, quality, strike-out and underline, one byte each.
    for (int i = 0; i < 5; ++i) raw.writeByte(0);
    raw.writeInt(400);  // weight
    raw.writeInt(0);
    pv::ArchiveReader r2(raw.bytes());
    pv::LogFont loaded;
    ASSERT_TRUE(r2.readFont(loaded));
    EXPECT_EQ(loaded.faceName, std::string(31, 'G'));
    EXPECT_EQ(loaded.height, -20);
    EXPECT_EQ(loaded.weight, 400);
    EXPECT_TRUE(r2.atEnd());
}

TEST(Archive, TruncatedReadsFailAndStayFailed) {
    pv::ArchiveWriter w;
    w.writeInt(5);
    w.writeString("hello");
    const Bytes full = w.bytes();

    // Every cut inside the string item fails the string read.
    for (std::size_t cut = 4; cut < full.size(); ++cut) {
        // The full record is 4 + 1 + 5 = 10 bytes, so the cuts run from 4 (no length byte at all)
        // to 9 (one letter short).
        pv::ArchiveReader r(Bytes(full.begin(), full.begin() + static_cast<long>(cut)));
        std::int32_t v = 0;
        ASSERT_TRUE(r.readInt(v));
        std::string s = "unchanged";
        EXPECT_FALSE(r.readString(s)) << "cut at " << cut;
        EXPECT_EQ(s, "unchanged");
        EXPECT_FALSE(r.ok());
    }

    // Once failed, even a read that would fit fails.
    pv::ArchiveReader r(Bytes{1, 2});
    std::int32_t v = 0;
    EXPECT_FALSE(r.readInt(v));
    std::uint8_t b = 0;
    // Two bytes are still there, but the failed integer read blocks this one too, and the position
    // stays at 0.
    EXPECT_FALSE(r.readByte(b));
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.position(), 0u);
}

TEST(Archive, LengthRunningPastTheEndIsRefused) {
    // A 4-byte length of about 4 GB over a tiny buffer.
    pv::ArchiveReader huge(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'});
    std::string s;
    // The length field reads 0x7FFFFFFF with a single byte left, so it has to be checked against
    // the remaining bytes.
    EXPECT_FALSE(huge.readString(s));
    EXPECT_FALSE(huge.ok());

    // A font whose face name runs past the end.
    pv::ArchiveReader font(Bytes{1, 0, 0, 0, 0, 0, 200, 'A', 'r'});
    pv::LogFont f = sampleFont();
    EXPECT_FALSE(font.readFont(f));
    // The members ahead of the name were readable, yet none of them may reach the caller's font
    // when the record fails.
    EXPECT_EQ(f, sampleFont());

    // The wide-character marker is not a length this program reads.
    pv::ArchiveReader wide(Bytes{0xFF, 0xFE, 0xFF, 0x01, 'a', 0});
    EXPECT_FALSE(wide.readString(s));
}

TEST(Archive, SaveReplacesTheFileWholeAndLeavesNoTemporary) {
    pvtest::TestFolder folder;
    const std::string target = folder.file("state.dat");
    folder.write("state.dat", "old contents");

    pv::ArchiveWriter w;
    w.writeString("new");
    w.writeInt(42);
    ASSERT_TRUE(w.saveToFile(target));

    pv::ArchiveReader r;
    ASSERT_TRUE(r.loadFile(target));
    // The new record is 1 + 3 + 4 = 8 bytes and the old text 12, so leftover old bytes would show
    // here.
    EXPECT_EQ(r.size(), w.size());
    std::string s;
    std::int32_t v = 0;
    ASSERT_TRUE(r.readString(s) && r.readInt(v));
    EXPECT_EQ(s, "new");
    EXPECT_EQ(v, 42);

    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.path())) ++files;
    EXPECT_EQ(files, 1u);
}

TEST(Archive, SaveIntoAMissingFolderFailsAndCreatesNothing) {
    pvtest::TestFolder folder;
    pv::ArchiveWriter w;
    w.writeInt(1);
    // Saving does not create the parent folder.
    EXPECT_FALSE(w.saveToFile(folder.file("missing/state.dat")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("missing")));

    pv::ArchiveReader r;
    EXPECT_FALSE(r.loadFile(folder.file("missing/state.dat")));
    EXPECT_FALSE(r.ok());
}

}  // namespace
