/*
 * Checks the text helpers that the rest of the program builds on: finding keys and section names
 * in lines, reading files line by line, and turning 8-bit text into QString and back. It also
 * checks message boxes answered by a recording sink instead of a user, and the point sizes shown
 * for fonts. Most tests pass literal text straight to a helper; the line reader gets a real file
 * in a temporary folder. The message tests share the current sink, which a scoped object replaces
 * for as long as it lives.
 */
#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "platform/LogFont.h"
#include "platform/MessageSink.h"
#include "platform/Text1252.h"
#include "platform/TextLines.h"
#include "support/TestFolder.h"

namespace {

// The value is what remains of the line once the key is cut out wherever it stands, trimmed at
// both ends. So "xxKEY=value" gives "xxvalue", and "KEY=a KEY=b" loses both keys and gives "a b".
TEST(TextLines, MatchKeyFindsTheKeyAnywhereInItsCase) {
    struct Case {
        const char* line;
        const char* key;
        bool found;
        const char* value;
    };
    const Case cases[] = {
        {"NUMBER_OF_TOKENS=12", "NUMBER_OF_TOKENS=", true, "12"},
        {"  BUTTON_LOAD= a.bmp b.bmp ", "BUTTON_LOAD=", true, "a.bmp b.bmp"},
        {"xxKEY=value", "KEY=", true, "xxvalue"},
        {"KEY=a KEY=b", "KEY=", true, "a b"},
        {"key=value", "KEY=", false, ""},
        {"KEY value", "KEY=", false, ""},
    };
    for (const Case& c : cases) {
        std::string value = "untouched";
        EXPECT_EQ(pv::matchKey(c.line, c.key, &value), c.found) << c.line;
        // After a miss the value is not checked, so this test promises nothing about what it then
        // holds.
        if (c.found) {
            EXPECT_EQ(value, c.value) << c.line;
        }
    }
    EXPECT_TRUE(pv::matchKey("A=1", "A="));
}

TEST(TextLines, SectionHeadersAndCase) {
    std::string name;
    // Blanks before the bracket and inside it are dropped and text after the closing bracket is
    // ignored, but another character before the opening one makes the line no header.
    EXPECT_TRUE(pv::isSectionHeader("  [ Project 1 ] tail", &name));
    EXPECT_EQ(name, "Project 1");
    EXPECT_FALSE(pv::isSectionHeader("[open", &name));
    EXPECT_FALSE(pv::isSectionHeader("x[a]", &name));
    EXPECT_EQ(pv::trim(" \t\r\nab c\r\n"), "ab c");
    // Case changes for ASCII letters alone. The bytes E9 and C9 are the small and capital e acute
    // of code page 1252, yet they stay as they are and compare as different.
    EXPECT_EQ(pv::toUpperAscii("abz\xe9"), "ABZ\xe9");
    EXPECT_EQ(pv::toLowerAscii("ABZ\xc9"), "abz\xc9");
    EXPECT_TRUE(pv::equalsNoCase("Word.WAV", "word.wav"));
    EXPECT_FALSE(pv::equalsNoCase("\xe9", "\xc9"));
}

TEST(TextLines, LinesAreCutAtTheLimitAndLoseTheirCarriageReturn) {
    pvtest::TestFolder folder;
    // Of the 1500 characters 1023 are kept. The other 477 are dropped and do not become a line of
    // their own, so "third" is still lines[2].
    const std::string longLine(1500, 'L');
    const std::string file = folder.write("list.txt", "first\r\n" + longLine + "\r\nthird\n\nlast-no-newline");
    std::vector<std::string> lines;
    ASSERT_TRUE(pv::readLines(file, lines));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "first");
    EXPECT_EQ(lines[1], std::string(1023, 'L'));
    EXPECT_EQ(lines[2], "third");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "last-no-newline");

    pv::LineReader reader(file, 4);
    std::string line;
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(line, "firs");
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(reader.lineNumber(), 2);
    reader.rewind();
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(line, "firs");
    EXPECT_EQ(reader.lineNumber(), 1);

    EXPECT_FALSE(pv::readLines(folder.file("missing.txt"), lines));
}

TEST(Text1252, DecodesTheWindowsRangeAndRoundTrips) {
    EXPECT_EQ(pv::fromLatin("\x80\x85\x9f"), QString::fromUtf8("\u20ac\u2026\u0178"));
    EXPECT_EQ(pv::fromLatin("caf\xe9"), QString::fromUtf8("caf\u00e9"));
    std::string all;
    // Byte 0 is left out; the other 255 must each survive the round trip, even the five, such as
    // 81, to which code page 1252 gives no character.
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(pv::toLatin(pv::fromLatin(all)), all);
    // The last character takes two UTF-16 units in a QString but must become one question mark,
    // not two.
    EXPECT_EQ(pv::toLatin(QString::fromUtf8("\u20ac \u4e2d \U0001F600")), "\x80 ? ?");
}

TEST(Text1252, EightBitTextIsReadAsUtf8OnlyWhenItIsWellFormed) {
    struct Case {
        std::string bytes;
        bool utf8;
        const char* shown;  // as UTF-8
    };
    // Text that is not well formed is read byte by byte as code page 1252. The surrogate's bytes
    // ED A0 80 thus become an i acute, a no-break space and a euro sign, which is C3 AD, C2 A0 and
    // E2 82 AC in UTF-8.
    const Case cases[] = {
        {"plain", true, "plain"},
        {"M\xC3\xBAsica", true, "M\xC3\xBAsica"},
        {"\xE2\x82\xAC 5", true, "\xE2\x82\xAC 5"},
        {"\xF0\x9F\x8E\xB5", true, "\xF0\x9F\x8E\xB5"},
        {"M\xFAsica", false, "M\xC3\xBAsica"},           // code page 1252
        {"\x80 5", false, "\xE2\x82\xAC 5"},             // the euro sign of 1252
        {"caf\xC3", false, "caf\xC3\x83"},               // cut short
        {"\xC0\xAF", false, "\xC3\x80\xC2\xAF"},         // overlong
        {"\xED\xA0\x80", false, "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // a surrogate
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pv::isUtf8(c.bytes), c.utf8) << c.shown;
        EXPECT_EQ(pv::fromEightBit(c.bytes), QString::fromUtf8(c.shown)) << c.shown;
        if (!c.utf8) {
            EXPECT_EQ(pv::utf8From1252(c.bytes), c.shown);
        }
    }
}

TEST(MessageSink, RecordingSinkAnswersQueuedThenDefault) {
    pv::ScopedRecordingSink sink;
    sink->queueAnswer(pv::IdNo);
    EXPECT_EQ(pv::messageBox("Sorry! First.", pv::MbYesNo), pv::IdNo);
    // The one queued answer is used up, so from here the buttons decide: Yes where there is a Yes,
    // OK for OK and Cancel.
    EXPECT_EQ(pv::messageBox("Second?", pv::MbYesNoCancel | pv::MbIconQuestion), pv::IdYes);
    EXPECT_EQ(pv::messageBox("Third", pv::MbOkCancel, "Title"), pv::IdOk);
    // A default set by hand takes the place of the answer chosen from the buttons.
    sink->setDefaultAnswer(pv::IdCancel);
    EXPECT_EQ(pv::messageBox("Fourth", pv::MbOkCancel), pv::IdCancel);
    ASSERT_EQ(sink->entries().size(), 4u);
    EXPECT_EQ(sink->entries()[0].caption, "Pravolin");
    EXPECT_EQ(sink->entries()[2].caption, "Title");
    EXPECT_EQ(sink->texts()[1], "Second?");
    EXPECT_TRUE(sink->contains("Sorry!"));
    EXPECT_FALSE(sink->contains("absent"));
}

TEST(MessageSink, ScopedSinkRestoresThePreviousOne) {
    auto before = pv::messageSink();
    {
        pv::ScopedRecordingSink outer;
        {
            pv::ScopedRecordingSink inner;
            pv::messageBox("inner");
            EXPECT_EQ(inner->entries().size(), 1u);
        }
        pv::messageBox("outer");
        // The inner sink's message must not show up here: a message goes to the innermost sink
        // alone.
        EXPECT_EQ(outer->texts(), std::vector<std::string>{"outer"});
    }
    EXPECT_EQ(pv::messageSink(), before);
}

TEST(LogFont, LabelAndCreation) {
    // Points are the height without its sign times 72/96, rounded down: 48 gives 36, 20 gives 15,
    // and 17 gives 12.75, shown as 12.
    EXPECT_EQ(pv::fontLabel(pv::makeFont("Arial", -48, 400)), "36 pt. Arial");
    EXPECT_EQ(pv::fontLabel(pv::makeFont("Arial", 20, 400)), "15 pt. Arial");
    EXPECT_EQ(pv::fontLabel(pv::makeFont("Times New Roman", -17, 700)), "12 pt. Times New Roman");
    const pv::LogFont f = pv::makeFont("Comic Sans MS", -24, 700);
    EXPECT_EQ(f.height, -24);
    EXPECT_EQ(f.weight, 700);
    EXPECT_EQ(f.pitchAndFamily, 0x30);
    EXPECT_EQ(f.charSet, 1);
    EXPECT_EQ(f.width + f.escapement + f.orientation, 0);
    EXPECT_EQ(f.italic + f.underline + f.strikeOut + f.outPrecision + f.clipPrecision + f.quality, 0);
}

}  // namespace
