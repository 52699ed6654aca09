// The about box's credits roll: line kinds, rendering and the scroll cycle.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>

#include <string>

#include "document/ui/AboutDlg.h"
#include "document/ui/CreditsStatic.h"
#include "platform/ui/FontMap.h"

namespace {

// The tests compare this height with the roll's own line tops, so family, size and the two weights
// (700 bold, 400 regular) have to stay equal to what the roll draws with.
int lineHeight(bool bold)
{
    return QFontMetrics(pv::FontMap::toQFont(pv::makeFont("Arial", -20, bold ? 700 : 400))).height();
}

// QRect::bottom() and right() are inclusive, hence the <=: QRect(100, 10, 300, 20) covers x 100 to
// 399 and y 10 to 29. qGray weights red by 11/32, so pure red gives 87 and counts as dark too;
// this count cannot tell a red title from black text.
int darkPixels(const QImage& img, QRect r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(img.pixel(x, y)) < 100)
                ++n;
    return n;
}

}  // namespace

TEST(CreditsRoll, FirstCharacterDecidesTheKindAndAllLeadingMarkersGo) {
    struct Case {
        std::string line;
        CCreditsStatic::LineKind kind;
        std::string shown;
    };
    // Only leading markers go: the \r after "Heading" and the tab inside "Plain\ttext" stay. The
    // leading blank of " \tindented" makes it a plain line, so its tab is kept as well.
    const Case cases[] = {
        {"\tTitle", CCreditsStatic::TitleLine, "Title"},
        {"\t\t\tTitle", CCreditsStatic::TitleLine, "Title"},
        {"\t", CCreditsStatic::TitleLine, ""},
        {"\rHeading:", CCreditsStatic::HeadingLine, "Heading:"},
        {"\r\rHeading\r", CCreditsStatic::HeadingLine, "Heading\r"},
        {"Plain\ttext", CCreditsStatic::PlainLine, "Plain\ttext"},
        {" \tindented", CCreditsStatic::PlainLine, " \tindented"},
        {"", CCreditsStatic::PlainLine, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CCreditsStatic::kindOf(c.line), c.kind) << c.line;
        EXPECT_EQ(CCreditsStatic::stripMarkers(c.line), c.shown) << c.line;
    }
}

TEST(CreditsRoll, EachLineAdvancesByItsFontsHeightAndAnEmptyTitleStillCounts) {
    CCreditsStatic roll;
    // The text has to be set before show(), which attaches the control and lays the lines out.
    roll.SetCredits("\t\nplain\n\rhead\nlast");
    roll.show();
    ASSERT_TRUE(roll.attached());
    const int bold = lineHeight(true);
    const int regular = lineHeight(false);
    ASSERT_EQ(roll.lineTops().size(), 4u);
    EXPECT_EQ(roll.lineTops()[0], 0);
    EXPECT_EQ(roll.lineTops()[1], bold);  // the empty title line
    EXPECT_EQ(roll.lineTops()[2], bold + regular);
    // Each top is the sum of the heights before it: title bold, plain regular, heading bold.
    // Headings are thus measured in bold like titles.
    EXPECT_EQ(roll.lineTops()[3], bold + regular + bold);
    EXPECT_EQ(roll.creditBlock().size(), QSize(400, 500));
}

TEST(CreditsRoll, TitlesAreRedAndPlainLinesBlack) {
    CCreditsStatic roll;
    roll.SetCredits("\tWWWWWWWW\nWWWWWWWW");
    roll.show();
    const QImage& block = roll.creditBlock();
    const int bold = lineHeight(true);
    int red = 0, black = 0;
    for (int y = 0; y < bold; ++y)
        for (int x = 0; x < 200; ++x) {
            const QColor c = block.pixelColor(x, y);
            // Blended pixels at the glyph edges can miss both tests, so the two counts need not
            // add up to the text's area.
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red;
            if (c.red() < 60 && c.green() < 60 && c.blue() < 60) ++black;
        }
    EXPECT_GT(red, 50);
    EXPECT_EQ(black, 0);
    EXPECT_GT(darkPixels(block, QRect(0, bold, 200, lineHeight(false))), 50);
}

TEST(CreditsRoll, TextSetAfterAttachingChangesNothingShown) {
    CCreditsStatic roll;
    roll.SetCredits("\tFirst");
    roll.show();
    // A deep copy, so that drawing into the roll's own image later could not change the reference
    // along with it.
    const QImage before = roll.creditBlock().copy();
    roll.SetCredits("\tSomething quite different\nand longer");
    roll.step();
    EXPECT_EQ(roll.creditBlock(), before);
    EXPECT_EQ(roll.lineTops().size(), 1u);
}

TEST(CreditsRoll, StartsAtTheBottomMovesUpOnePixelPerStepAndRestartsPastMinus500) {
    CCreditsStatic roll;
    roll.SetCredits("\tA title\nplain");
    roll.show();
    const int H = roll.height();
    EXPECT_EQ(roll.scrollPosition(), H);
    roll.step();
    EXPECT_EQ(roll.scrollPosition(), H - 1);
    // From H - 1 down to -500 takes H + 499 more steps; one more restarts.
    for (int i = 0; i < H + 499; ++i)
        roll.step();
    // The block is 500 pixels high, so at -500 its last row has just left the top. A full cycle
    // from H back to H takes H + 501 steps.
    EXPECT_EQ(roll.scrollPosition(), -500);
    roll.step();
    EXPECT_EQ(roll.scrollPosition(), H);
}

TEST(CreditsRoll, TextDarkensTheBackgroundOnlyWhereTheBlockIs) {
    CCreditsStatic roll;
    roll.SetCredits("WWWWWWWWWWWWWWWW\nWWWWWWWWWWWWWWWW\nWWWWWWWWWWWWWWWW");
    roll.show();
    // Bring the block's top to row 10 of the control.
    while (roll.scrollPosition() != 10)
        roll.step();
    // A step draws first and moves afterwards: when the loop ends the work image still shows the
    // block at 11, and only this step paints it at 10.
    roll.step();  // draws at 10
    const QImage& work = roll.workImage();
    EXPECT_GT(darkPixels(work, QRect(100, 10, 300, 20)), 100);
    EXPECT_EQ(darkPixels(work, QRect(0, 0, 100, roll.height())), 0);  // left of the block
    EXPECT_EQ(darkPixels(work, QRect(100, 0, 300, 10)), 0);           // above it
}

TEST(AboutBox, CreditsFollowTheLineFormat) {
    const std::string text = CAboutDlg::creditsText();
    EXPECT_EQ(text[0], '\t');
    // The \r before and the \n after each text prove that the heading begins with its marker and
    // has a line to itself.
    for (const char* heading : {"\rVersion Number:\n5.05.01\n", "\rProgrammed by:\n", "\rOperating System:\n",
                                "\rSupported by:\n", "\rSpecial thanks to:\n"})
        EXPECT_NE(text.find(heading), std::string::npos) << heading;
    EXPECT_NE(text.find("Corvenal Technology"), std::string::npos);
    CAboutDlg dlg;
    EXPECT_EQ(dlg.credits()->credits(), text);
}
