// The font fitters of the three interval buttons, the category captions and
// the feedback titles: each result checked against the fitting arithmetic
// worked out here from the same measured text sizes, and the configured
// fonts (saved in the status file) left exactly as they were.
#include <QApplication>
#include <QFontMetrics>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "document/PravolinDoc.h"
#include "platform/Text1252.h"
#include "platform/ui/FontMap.h"
#include "run/ui/PravolinView.h"
#include "support/TestFolder.h"

namespace {

// The view is built on a reference to the document, so the document must exist first and outlive
// it. The view is resized here and not shown, because the fitters work from sizes alone. Each test
// changes the document through d() and then calls the fitter it checks directly.
struct Fonts {
    pvtest::TestFolder folder;
    std::unique_ptr<CPravolinDoc> doc = std::make_unique<CPravolinDoc>();
    std::unique_ptr<CPravolinView> view;

    // The margins and gaps are plain pixels because RelativeLayout is 0. AdjustFontToButtons has
    // to be on: the getters such as ButtonLabelLogFont() give back the configured font while it is
    // off, whatever has been fitted.
    Fonts(int width, int height) {
        CPravolinDoc& d = *doc;
        d.PageLayout.LeftMargin = d.PageLayout.TopMargin = d.PageLayout.RightMargin = d.PageLayout.BottomMargin = 40;
        d.PageLayout.ColumnGap = d.PageLayout.RowGap = 20;
        d.PageLayout.RelativeLayout = 0;
        d.PageFont.AdjustFontToButtons = 1;
        d.PageFont.ButtonLabelFont = pv::makeFont("Arial", -16, 400);
        view = std::make_unique<CPravolinView>(d);
        view->resize(width, height);
    }
    // The view goes first, while the document it refers to is still alive. Objects handed to
    // deleteLater() wait for an event loop that these tests do not run, so their DeferredDelete
    // events are sent by hand.
    ~Fonts() {
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    CPravolinDoc& d() { return *doc; }
    // Saves the document under the given name in the test's own folder and returns the bytes
    // written. A failed save is reported without ending the test. Callers use different names for
    // the two snapshots, so the second does not overwrite the first.
    std::string statusFile(const char* name) {
        EXPECT_TRUE(doc->SaveStatusFile(folder.file(name)));
        return folder.read(name);
    }
};

// The widest line and the summed line heights; an empty text takes no space.
QSize measured(const pv::LogFont& font, const std::string& text) {
    const QFontMetrics fm(pv::FontMap::toQFont(font));
    // Splitting an empty string still yields one empty line, which would count as a full line
    // height. The early return keeps an empty caption at zero in both directions.
    if (text.empty()) return {0, 0};
    int w = 0, h = 0;
    for (const QString& line : pv::fromLatin(text).split(QLatin1Char('\n'))) {
        // Lines sit below each other, so the width is that of the widest line while the heights
        // add up. An empty line inside a text still adds its height.
        w = std::max(w, fm.horizontalAdvance(line));
        h += fm.height();
    }
    return {w, h};
}

// Returns how much of the space the most demanding text takes in its worse direction. A text of 50
// x 20 in a space of 100 x 50 gives max(0.5, 0.4) = 0.5, and a result above 1 means it overflows.
// With empty texts alone the result is 0, so a caller that divides by it must rule that out first.
double ratio(const pv::LogFont& font, const std::vector<std::string>& texts, int spaceW, int spaceH) {
    double r = 0;
    for (const auto& t : texts) {
        const QSize s = measured(font, t);
        r = std::max({r, double(s.width()) / spaceW, double(s.height()) / spaceH});
    }
    return r;
}

// ---- the three interval buttons ------------------------------------------------

struct IntervalCase {
    const char* name;
    int width, height;
    const char* oddText;  // TEST_3AFC=
    // Follows the Windows font convention: negative is a character height, positive a cell height.
    // The fit keeps the sign, so both kinds appear among the cases.
    int configuredHeight;
};

class IntervalFont : public ::testing::TestWithParam<IntervalCase> {};

// Works out the expected height independently of the view: find the smallest button, measure the
// three captions in the configured font, scale, then apply the lower limit. The fitted font must
// reach the buttons while the document and its saved status file stay the same.
TEST_P(IntervalFont, FitsTheThreeCaptionsIntoTheSmallestButton) {
    const IntervalCase& c = GetParam();
    Fonts f(c.width, c.height);
    CPravolinDoc& d = f.d();
    d.ChoiceCount = 2;
    d.PageTrain.ForcedChoice = 1;
    d.PageLayout.AbxProtocol = 1;
    d.ThreeIntervalText = c.oddText;
    d.PageFont.ButtonLabelFont = pv::makeFont("Arial", c.configuredHeight, 700);
    d.ButtonsShown = 1;
    // What the panel itself sets, so that only the fitting could change the file.
    d.PageLayout.Rows = 1;
    d.PageLayout.Columns = 3;
    for (int k = 0; k < 3; ++k) d.ChoiceOffered[size_t(k)] = 1;
    const pv::LogFont configured = d.PageFont.ButtonLabelFont;
    // Taken after the rows, columns and offered choices are set, so that any difference from the
    // later snapshot comes from the fitting.
    const std::string before = f.statusFile("before.PVS");

    f.view->BuildIntervalPanel();  // lays out three buttons and refreshes their captions

    int w = f.view->ButtonRects[0].width(), h = f.view->ButtonRects[0].height();
    for (int i = 1; i < 3; ++i) {
        // Width and height are reduced separately, so the space used may combine the width of one
        // button with the height of another. A font that fits this space fits each of the three.
        w = std::min(w, f.view->ButtonRects[size_t(i)].width());
        h = std::min(h, f.view->ButtonRects[size_t(i)].height());
    }
    std::vector<std::string> texts;
    // Each caption has two lines, such as "Sound #1" above "Odd", so the height share counts two
    // lines even for a short text.
    for (int k = 1; k <= 3; ++k) texts.push_back("Sound #" + std::to_string(k) + "\n" + c.oddText);
    const double r = ratio(configured, texts, w, h);
    // The text is scaled to take up about two thirds of the space. A height of -40 with a ratio of
    // 2 gives -40 * 0.666 / 2 = -13.32, which the cast cuts towards zero to -13.
    int expected = int(configured.height * 0.666 / r);
    // The lower limit is 12 in size on either side of zero: -7 becomes -12 and 7 becomes 12. A
    // result cut to exactly 0 falls to the second test and becomes 12.
    if (expected > -12 && expected < 0) expected = -12;
    if (expected >= 0 && expected < 12) expected = 12;

    ASSERT_TRUE(f.view->HasFittedIntervalFont);
    EXPECT_EQ(f.view->FittedIntervalFont.height, expected);
    EXPECT_EQ(f.view->ButtonLabelLogFont().height, expected);
    for (int k = 0; k < 3; ++k) {
        CSkinButton* b = f.view->ResponseButton(k);
        ASSERT_NE(b, nullptr);
        // The button holds a Qt font, so the fitted font is sent through the same mapping before
        // the pixel sizes are compared.
        EXPECT_EQ(b->font().pixelSize(), pv::FontMap::toQFont(f.view->FittedIntervalFont).pixelSize());
        EXPECT_EQ(b->text(), pv::fromLatin(texts[size_t(k)]));
    }
    EXPECT_EQ(d.PageFont.ButtonLabelFont, configured);
    // Compared with == inside EXPECT_TRUE, so a failure prints the short message and not two whole
    // status files.
    EXPECT_TRUE(f.statusFile("after.PVS") == before) << "the status file changed";
}

// The two stopping cases share text and window size but differ in the sign of the configured
// height, which covers both branches of the lower limit. The lambda turns each case name into the
// test name, so names must be unique and made of characters that GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntervalFont,
    ::testing::Values(IntervalCase{"ShortTextGrows", 900, 600, "Odd", -16},
                      IntervalCase{"LongTextShrinks", 900, 600, "Which Sound Is Different From The Other Two?", -40},
                      IntervalCase{"NarrowButtonsStopAtTwelvePixels", 260, 300, "WWWWWWWWWWWWWWWWWWWWWWWW", -20},
                      IntervalCase{"CellHeightStopsAtTwelve", 260, 300, "WWWWWWWWWWWWWWWWWWWWWWWW", 20}),
    [](const auto& info) { return std::string(info.param.name); });

// The fitted font stays stored throughout; what changes is the getter's choice. It looks at the
// adjustment switch and the layout settings on each call, so no new fit or rebuild is needed
// between the checks.
TEST(IntervalFontUse, OnlyTheIntervalLayoutUsesTheIntervalFit) {
    Fonts f(900, 600);
    CPravolinDoc& d = f.d();
    d.ChoiceCount = 2;
    d.PageTrain.ForcedChoice = 1;
    d.PageLayout.AbxProtocol = 1;
    d.ThreeIntervalText = "Odd";
    f.view->BuildIntervalPanel();
    ASSERT_TRUE(f.view->HasFittedIntervalFont);
    EXPECT_EQ(f.view->ButtonLabelLogFont(), f.view->FittedIntervalFont);
    // Turning the adjustment off gives the configured font back.
    d.PageFont.AdjustFontToButtons = 0;
    EXPECT_EQ(f.view->ButtonLabelLogFont(), d.PageFont.ButtonLabelFont);
    d.PageFont.AdjustFontToButtons = 1;
    // Outside the three-interval layout the interval fit is not used.
    d.PageLayout.AbxProtocol = 0;
    EXPECT_EQ(f.view->ButtonLabelLogFont(), d.PageFont.ButtonLabelFont);
}

// ---- the category captions -----------------------------------------------------------

struct CategoryCase {
    const char* name;
    // The left margin is the width the names must fit into. The top and bottom margins decide how
    // much of the view's height is shared out among the slots.
    int leftMargin, topMargin, bottomMargin;
    std::vector<std::string> names;
    bool fitted;
    int expected;  // 0: worked out from the measured names
};

class CategoryFontFit : public ::testing::TestWithParam<CategoryCase> {};

TEST_P(CategoryFontFit, FitsTheNamesIntoTheLeftMarginSlots) {
    const CategoryCase& c = GetParam();
    // With margins of 40, the height of 603 leaves 523 pixels, which three or sixteen slots cannot
    // share evenly. That makes the cases depend on how the rounding is spread.
    Fonts f(800, 603);
    CPravolinDoc& d = f.d();
    d.PageLayout.LeftMargin = c.leftMargin;
    d.PageLayout.TopMargin = c.topMargin;
    d.PageLayout.BottomMargin = c.bottomMargin;
    const int count = int(c.names.size());
    d.CategoryValueCount[0] = count;
    for (int k = 0; k < count; ++k) d.CategoryValueNames[0][size_t(k)] = c.names[size_t(k)];
    // The configured category font belongs to the view and not to the document's font page, so the
    // view's own member is what must stay unchanged.
    const pv::LogFont configured = f.view->CategoryFont;

    f.view->FitCategoryFont();

    EXPECT_EQ(f.view->CategoryFont, configured);
    ASSERT_EQ(f.view->HasFittedCategoryFont, c.fitted);
    // Without a fit the getter must fall back to the configured font, although the adjustment
    // switch is on. The remaining checks would read a fitted font that was not set.
    if (!c.fitted) {
        EXPECT_EQ(f.view->CategoryLogFont(), configured);
        return;
    }
    int expected = c.expected;
    if (expected == 0) {
        const int top0 = c.topMargin;
        const int avail = 603 - c.bottomMargin - top0;
        int slotH = avail;
        // Each slot runs from one rounded boundary to the next, so the slots add up to the whole
        // height. With 523 pixels and 16 slots, the first is 523 / 16 = 32 high and the second
        // 1046 / 16 - 32 = 33.
        for (int k = 0; k < count; ++k) slotH = std::min(slotH, avail * (k + 1) / count - avail * k / count);
        const double r = ratio(configured, c.names, c.leftMargin, slotH);
        // Heights are negative here, so std::max caps the size: -30 becomes -24 while -15 stays.
        // The factor 0.8 leaves a fifth of the space free in the tighter direction.
        expected = std::max(int(configured.height * 0.8 / r), -24);
    }
    EXPECT_EQ(f.view->FittedCategoryFont.height, expected);
    EXPECT_EQ(f.view->CategoryLogFont().height, expected);
    EXPECT_EQ(f.view->FittedCategoryFont.faceName, "Times New Roman");
}

// The empty names state -24 outright because their ratio is 0 and the formula would divide by it.
// NoSlotHeightNoFit leaves 603 - 300 - 310 = -7 pixels, so there is no height to fit into.
INSTANTIATE_TEST_SUITE_P(
    Cases, CategoryFontFit,
    ::testing::Values(
        // Short names in a wide margin would grow the font: 24 pixels at most.
        CategoryCase{"NeverTallerThanTwentyFour", 300, 40, 40, {"a", "b"}, true, -24},
        CategoryCase{"LongNamesShrink", 120, 40, 40, {"Vowels", "Plosive Consonants", "Nasals"}, true, 0},
        // Sixteen slots of 523 pixels: 32 or 33 pixels each, the smallest counts.
        CategoryCase{"ManySlotsTheSmallestCounts", 200, 40, 40,
                     {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P"}, true, 0},
        CategoryCase{"EmptyNamesGetTwentyFour", 120, 40, 40, {"", ""}, true, -24},
        // A name far too wide for a 3-pixel margin would round to height 0.
        CategoryCase{"NeverZeroHeight", 3, 40, 40, {"A very long category name"}, true, -1},
        CategoryCase{"NoMarginNoFit", 0, 40, 40, {"a"}, false, 0},
        CategoryCase{"NoSlotHeightNoFit", 100, 300, 310, {"a"}, false, 0},
        CategoryCase{"NoValuesNoFit", 100, 40, 40, {}, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the feedback titles ----------------------------------------------------------

struct TitleCase {
    const char* name;
    pv::LayoutRect correctRect, wrongRect;
    const char* correctText;
    const char* wrongText;
    bool fitted;
};

class TitleFonts : public ::testing::TestWithParam<TitleCase> {};

// One title's size: 10 in a rectangle of 160 pixels or less, else the
// font's height times 0.6 over the ratio (the correct title leaving 160
// pixels of its rectangle free).
double titleSize(const pv::LogFont& font, const std::string& text, const pv::LayoutRect& rect, int reserved) {
    // This limit also protects the division below: with 160 pixels reserved, a rectangle of 160 or
    // less would leave zero or negative height. A rectangle of 200 pixels leaves 40.
    if (rect.height() <= 160) return 10;
    const double r = ratio(font, {text}, rect.width(), rect.height() - reserved);
    // An empty title has ratio 0 and gets size 0 here. The size is returned as a positive number
    // so that the two titles can be compared; the caller puts the minus sign back.
    return r > 0 ? std::abs(font.height * 0.6 / r) : 0;
}

// Both titles must come out equally tall, so the title that needs the smaller font decides for
// both. The rectangles are set by hand, which keeps the fitting apart from the layout of the
// feedback buttons.
TEST_P(TitleFonts, BothTitlesGetTheSmallerFit) {
    const TitleCase& c = GetParam();
    Fonts f(1000, 800);
    CPravolinDoc& d = f.d();
    d.PageFont.CorrectTitleFont = pv::makeFont("Comic Sans MS", -96, 700);
    d.PageFont.WrongTitleFont = pv::makeFont("Arial", -72, 400);
    const CPageFont configured = d.PageFont;
    const std::string before = f.statusFile("before.PVS");
    f.view->CorrectAnswerRect = c.correctRect;
    f.view->YourChoiceRect = c.wrongRect;

    f.view->FitFeedbackTitleFonts(c.correctText, c.wrongText);

    EXPECT_EQ(d.PageFont.CorrectTitleFont, configured.CorrectTitleFont);
    EXPECT_EQ(d.PageFont.WrongTitleFont, configured.WrongTitleFont);
    EXPECT_TRUE(f.statusFile("after.PVS") == before) << "the status file changed";
    ASSERT_EQ(f.view->HasFittedTitleFonts, c.fitted);
    if (!c.fitted) {
        EXPECT_EQ(f.view->CorrectTitleLogFont(), configured.CorrectTitleFont);
        EXPECT_EQ(f.view->WrongTitleLogFont(), configured.WrongTitleFont);
        return;
    }
    const double correct = titleSize(configured.CorrectTitleFont, c.correctText, c.correctRect, 160);
    const double wrong = titleSize(configured.WrongTitleFont, c.wrongText, c.wrongRect, 0);
    // The smaller size is cut to whole pixels and made negative as a character height: sizes of
    // 57.8 and 34.5 give -34 for both fonts.
    const int expected = -int(std::min(correct, wrong));
    EXPECT_EQ(f.view->FittedCorrectTitleFont.height, expected);
    EXPECT_EQ(f.view->FittedWrongTitleFont.height, expected);
    // Each keeps its own face and weight.
    EXPECT_EQ(f.view->FittedCorrectTitleFont.faceName, "Comic Sans MS");
    EXPECT_EQ(f.view->FittedWrongTitleFont.weight, 400);
    EXPECT_EQ(f.view->CorrectTitleLogFont().height, expected);
    EXPECT_EQ(f.view->WrongTitleLogFont().height, expected);
    // The fitted fonts are drawn only while the fonts are adjusted to the buttons.
    d.PageFont.AdjustFontToButtons = 0;
    EXPECT_EQ(f.view->CorrectTitleLogFont(), configured.CorrectTitleFont);
    EXPECT_EQ(f.view->WrongTitleLogFont(), configured.WrongTitleFont);
}

// LowRectangleGetsTen uses heights of 160 and 150, so both titles take the fixed size and the
// result is -10. In EmptyTitleLeavesTheFonts one title has size 0, and the smaller of the two
// sizes then rules out a fit for both.
INSTANTIATE_TEST_SUITE_P(
    Cases, TitleFonts,
    ::testing::Values(
        TitleCase{"CorrectTitleIsTheSmaller", {40, 40, 500, 760}, {500, 40, 960, 760}, "Thermometer", "ba", true},
        TitleCase{"WrongTitleIsTheSmaller", {40, 40, 500, 760}, {500, 40, 960, 760}, "ba", "Thermometer", true},
        TitleCase{"MultiLineTitles", {40, 40, 500, 760}, {500, 40, 960, 760}, "one\ntwo\nthree", "four\nfive", true},
        // The correct rectangle loses 160 of its 200 pixels.
        TitleCase{"CorrectRectangleLowered", {40, 40, 500, 240}, {500, 40, 960, 760}, "ba", "da", true},
        TitleCase{"LowRectangleGetsTen", {40, 40, 500, 200}, {500, 40, 960, 190}, "ba", "da", true},
        TitleCase{"EmptyTitleLeavesTheFonts", {40, 40, 500, 760}, {500, 40, 960, 760}, "ba", "", false},
        TitleCase{"NoWidthLeavesTheFonts", {500, 40, 500, 760}, {500, 40, 960, 760}, "ba", "da", false},
        // A fit below one pixel would be read as "the default size".
        TitleCase{"BelowOnePixelLeavesTheFonts", {40, 40, 42, 760}, {500, 40, 960, 760},
                  "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", "da", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The four margins differ so that a mix-up would show. The rectangles meet at 500, half the view's
// width of 1000, and not at 480, the middle between the margins. The lower edge is 800 - 90 = 710.
TEST(FeedbackTitleRects, LaidOutBesideEachOtherWithinTheMargins) {
    Fonts f(1000, 800);
    CPravolinDoc& d = f.d();
    d.PageLayout.LeftMargin = 30;
    d.PageLayout.TopMargin = 50;
    d.PageLayout.RightMargin = 70;
    d.PageLayout.BottomMargin = 90;
    f.view->CreateFeedbackButtons();
    EXPECT_EQ(f.view->CorrectAnswerRect, (pv::LayoutRect{30, 50, 500, 710}));
    EXPECT_EQ(f.view->YourChoiceRect, (pv::LayoutRect{500, 50, 930, 710}));
}

TEST(FittedFonts, ResetGivesEveryConfiguredFontBack) {
    Fonts f(1000, 800);
    CPravolinDoc& d = f.d();
    d.CategoryValueCount[0] = 1;
    d.CategoryValueNames[0][0] = "Vowels";
    f.view->CorrectAnswerRect = {40, 40, 500, 760};
    f.view->YourChoiceRect = {500, 40, 960, 760};
    f.view->FitCategoryFont();
    f.view->FitFeedbackTitleFonts("ba", "da");
    ASSERT_TRUE(f.view->HasFittedCategoryFont && f.view->HasFittedTitleFonts);
    // The adjustment switch is still on at this point, so the getters can return the configured
    // fonts below only because the reset dropped the fits.
    f.view->ResetFittedFonts();
    EXPECT_EQ(f.view->CategoryLogFont(), f.view->CategoryFont);
    EXPECT_EQ(f.view->CorrectTitleLogFont(), d.PageFont.CorrectTitleFont);
    EXPECT_EQ(f.view->WrongTitleLogFont(), d.PageFont.WrongTitleFont);
}

}  // namespace
