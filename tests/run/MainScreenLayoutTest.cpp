// The main screen's decisions: which picture a training level shows, what is
// drawn and repainted for each background and run state, the paged layout's
// title band, caption slots and page buttons, and the font fitting rule.
#include <gtest/gtest.h>

#include "run/MainScreenLayout.h"

namespace {

// The picture lists the bitmap's id, whether a number has to be drawn on it, and that number.
struct LevelCase {
    int row;
    pv::LevelPicture picture;
};

}  // namespace

// Rows 0, 1 and 17 fit 234 + row, and rows 18 and 19 use 300 and 301. From row 20 on, bitmap 303
// is the base and the number is row + 1, so row 98 shows 99. Row -1 takes the same path with
// number 0.
TEST(MainScreenLayout, EachLevelRowHasItsPictureAndRowsPastTwentyAreMade) {
    const LevelCase cases[] = {
        {0, {234, false, 0}},  {1, {235, false, 0}},  {17, {251, false, 0}}, {18, {300, false, 0}},
        {19, {301, false, 0}}, {20, {303, true, 21}}, {98, {303, true, 99}}, {-1, {303, true, 0}},
    };
    for (const LevelCase& c : cases) EXPECT_EQ(pv::levelPicture(c.row), c.picture) << c.row;
    // The text is padded to at least two digits, and a longer number is not cut.
    EXPECT_EQ(pv::levelPictureText(0), "00");
    EXPECT_EQ(pv::levelPictureText(9), "09");
    EXPECT_EQ(pv::levelPictureText(10), "10");
    EXPECT_EQ(pv::levelPictureText(21), "21");
    EXPECT_EQ(pv::levelPictureText(123), "123");
}

namespace {

// The state is the input and the rest is the expected plan. repaintButtons is a count, not a flag,
// and whole tells whether the background covers the entire client area.
struct PlanCase {
    const char* name;
    pv::MainScreenState state;
    pv::BackgroundSource source;
    pv::BackgroundDraw draw;
    bool whole;
    int repaintButtons;
    bool repaintCue;
    bool logo;
};

pv::MainScreenState screen(int background, int mode, bool running)
{
    pv::MainScreenState s;
    s.screenBackground = background;
    s.screenImageMode = mode;
    s.running = running;
    // This is the count the plans give back: 6 when the buttons are repainted, 7 for a bitmap
    // background with three intervals.
    s.choiceCount = 6;
    // Set by default because an external picture that cannot be read is planned as Nothing, which
    // would hide the drawing mode under test.
    s.externalPictureReadable = true;
    return s;
}

// Takes the state by value and returns the changed copy, so a case can alter a few fields inside
// the table's initialiser without touching the others.
template <typename F>
pv::MainScreenState with(pv::MainScreenState s, F change)
{
    change(s);
    return s;
}

}  // namespace

TEST(MainScreenLayout, TheBackgroundDecidesTheLogoTheFillAndTheRepaintedButtons) {
    using S = pv::BackgroundSource;
    using D = pv::BackgroundDraw;
    // In a run, a tiled bitmap leaves the buttons alone unless they are transparent, the platform
    // is the old one, or a cue list is on and the current token has a cue. Any of these makes it
    // fill the whole area and repaint 6 buttons and the cue. A centred bitmap repaints the buttons
    // in every run, but the cue only with the cue list.
    const PlanCase cases[] = {
        // No run: the logo only over a tiled picture or no background.
        {"none idle", screen(0, 0, false), S::None, D::Nothing, true, 0, false, true},
        {"tiled idle", screen(1, 0, false), S::Bitmap, D::Tiled, true, 6, true, true},
        {"centred idle", screen(1, 1, false), S::Bitmap, D::Centred, true, 0, false, false},
        {"stretched idle", screen(1, 2, false), S::Bitmap, D::Stretched, true, 0, false, false},
        {"external tiled idle", screen(2, 0, false), S::External, D::Tiled, true, 0, false, false},
        {"external centred idle", screen(2, 1, false), S::External, D::Centred, true, 0, false, false},
        {"external unreadable", with(screen(2, 2, false), [](auto& s) { s.externalPictureReadable = false; }),
         S::External, D::Nothing, true, 0, false, false},
        {"unknown mode tiles", screen(1, 7, false), S::Bitmap, D::Tiled, true, 6, true, true},
        // A run: standard buttons keep their faces, the pattern goes round them.
        {"none running", screen(0, 0, true), S::None, D::Nothing, true, 0, false, false},
        {"tiled running", screen(1, 0, true), S::Bitmap, D::Tiled, false, 0, false, false},
        {"tiled transparent", with(screen(1, 0, true), [](auto& s) { s.transparentButtons = true; }), S::Bitmap,
         D::Tiled, true, 6, true, false},
        {"tiled old platform", with(screen(1, 0, true), [](auto& s) { s.win9xPlatform = true; }), S::Bitmap,
         D::Tiled, true, 6, true, false},
        {"tiled cue token", with(screen(1, 0, true), [](auto& s) { s.storyListsOn = s.currentTokenHasCue = true; }),
         S::Bitmap, D::Tiled, true, 6, true, false},
        {"tiled cue list, no cue", with(screen(1, 0, true), [](auto& s) { s.storyListsOn = true; }), S::Bitmap,
         D::Tiled, false, 0, false, false},
        {"tiled, token cue without list", with(screen(1, 0, true), [](auto& s) { s.currentTokenHasCue = true; }),
         S::Bitmap, D::Tiled, false, 0, false, false},
        {"centred running", screen(1, 1, true), S::Bitmap, D::Centred, true, 6, false, false},
        {"centred running, cue list", with(screen(1, 1, true), [](auto& s) { s.storyListsOn = true; }), S::Bitmap,
         D::Centred, true, 6, true, false},
        {"stretched three intervals", with(screen(1, 2, true), [](auto& s) { s.threeIntervalLayout = true; }),
         S::Bitmap, D::Stretched, true, 7, false, false},
        // The external picture repaints n buttons, also with three intervals.
        {"external three intervals", with(screen(2, 0, true), [](auto& s) { s.threeIntervalLayout = true; }),
         S::External, D::Tiled, true, 6, true, false},
    };
    for (const PlanCase& c : cases) {
        const pv::MainScreenPlan p = pv::planMainScreen(c.state);
        EXPECT_EQ(p.source, c.source) << c.name;
        EXPECT_EQ(p.draw, c.draw) << c.name;
        EXPECT_EQ(p.fillWholeClient, c.whole) << c.name;
        EXPECT_EQ(p.repaintButtons, c.repaintButtons) << c.name;
        EXPECT_EQ(p.repaintCue, c.repaintCue) << c.name;
        EXPECT_EQ(p.logo, c.logo) << c.name;
    }
}

TEST(MainScreenLayout, AdaptiveTrainingShowsTheLevelPictureInsteadOfTheChosenBackground) {
    pv::MainScreenState s = screen(1, 0, false);
    s.screenBackgroundIndex = 3;
    EXPECT_EQ(pv::planMainScreen(s).picture, (pv::LevelPicture{438, false, 0}));
    s.screenBackgroundIndex = 99;  // out of the table: the last one
    EXPECT_EQ(pv::planMainScreen(s).picture.bitmapId, 467);
    // The background index stays at 99, so the pictures below can only come from the level row.
    s.adaptiveTraining = true;
    s.levelRow = 19;
    EXPECT_EQ(pv::planMainScreen(s).picture, (pv::LevelPicture{301, false, 0}));
    s.levelRow = 20;
    EXPECT_EQ(pv::planMainScreen(s).picture, (pv::LevelPicture{303, true, 21}));
    // Not with an external picture.
    s.screenBackground = 2;
    // Adaptive training and row 20 are still set, which shows that the external picture wins over
    // the level picture.
    EXPECT_EQ(pv::planMainScreen(s).source, pv::BackgroundSource::External);
}

// Needs both the preview mode and a run; the steps switch one condition at a time.
TEST(MainScreenLayout, ThePagedTitleBelongsToAPagedRun) {
    pv::MainScreenState s = screen(0, 0, true);
    EXPECT_FALSE(pv::planMainScreen(s).pagedTitle);
    s.previewMode = true;
    EXPECT_TRUE(pv::planMainScreen(s).pagedTitle);
    s.running = false;
    EXPECT_FALSE(pv::planMainScreen(s).pagedTitle);
}

TEST(MainScreenLayout, PageButtonsAreEnabledOffTheFirstAndLastBlocks) {
    struct Case {
        // The current block counts from 0, so the last of 3 blocks is 2.
        int current, count;
        pv::PageButtonsEnabled enabled;
    };
    // The first flag is for going back, the second for going on. A single block is first and last
    // at once, so both are off.
    const Case cases[] = {{0, 3, {false, true}}, {1, 3, {true, true}}, {2, 3, {true, false}}, {0, 1, {false, false}}};
    for (const Case& c : cases)
        EXPECT_EQ(pv::pageButtonsEnabled(c.current, c.count), c.enabled) << c.current << "/" << c.count;
}

TEST(MainScreenLayout, TitleBandCaptionSlotsAndCentring) {
    const pv::LayoutRect client{0, 0, 800, 600};
    // Half of each side margin is given to the band: left 100 / 2 = 50, right 800 - 61 / 2 = 770,
    // where the integer division drops the odd pixel.
    EXPECT_EQ(pv::previewTitleBand(client, 100, 61, 80), (pv::LayoutRect{50, 0, 770, 80}));
    // 470 pixels between the margins in three slots, products first.
    EXPECT_EQ(pv::categoryCaptionSlot(client, 100, 80, 50, 0, 3), (pv::LayoutRect{0, 80, 100, 236}));
    // Each edge is computed from the full 470, not by adding up a rounded height: 80 + 470 / 3 =
    // 236 and 80 + 2 * 470 / 3 = 393. The slots therefore meet without gaps and the last ends at
    // 550; three steps of 156 would stop at 548.
    EXPECT_EQ(pv::categoryCaptionSlot(client, 100, 80, 50, 1, 3), (pv::LayoutRect{0, 236, 100, 393}));
    EXPECT_EQ(pv::categoryCaptionSlot(client, 100, 80, 50, 2, 3), (pv::LayoutRect{0, 393, 100, 550}));
    // No categories give an empty rectangle instead of a division by zero.
    EXPECT_EQ(pv::categoryCaptionSlot(client, 100, 80, 50, 0, 0), pv::LayoutRect{});
    // The offset is half the spare room, (800 - 64) / 2 = 368. For the height 601 below, the spare
    // -1 / 2 truncates to 0, so the top edge stays at 0.
    EXPECT_EQ(pv::centredIn(client, 64, 64), (pv::LayoutRect{368, 268, 432, 332}));
    // A picture larger than the client area sticks out on both sides.
    EXPECT_EQ(pv::centredIn(client, 1000, 601), (pv::LayoutRect{-100, 0, 900, 601}));
}

TEST(MainScreenLayout, FittedFontHeights) {
    struct Case {
        int height;
        // The fitted height is height / ratio * factor, so a ratio above 1 shrinks the font: -20 /
        // 2.0 * 0.8 = -8.
        double ratio, factor;
        // The cap limits the size without its sign, and 0 means no limit. The fallback is returned
        // when the ratio is zero or negative.
        int cap, fallback, expected;
    };
    // Heights are negative, as Windows fonts use them for character height. There a height of 0
    // asks for the default size, so -2 / 100, which truncates to 0, has to become -1.
    const Case cases[] = {
        // The preview title: capped at 48 pixels, 48 without a ratio.
        {-32, 2.0, 1.0, 48, -48, -16},
        {-32, 0.75, 1.0, 48, -48, -42},   // -42.67 truncates toward zero
        {-32, 0.5, 1.0, 48, -48, -48},    // -64 is too tall
        {-32, 0.0, 1.0, 48, -48, -48},
        {-32, -1.0, 1.0, 48, -48, -48},
        // The caption font: 0.8 of the fit, at most 24.
        {-20, 2.0, 0.8, 24, -24, -8},
        {-20, 0.25, 0.8, 24, -24, -24},
        // The task font: no cap.
        {-24, 0.25, 1.0, 0, -24, -96},
        // Never the default size.
        {-2, 100.0, 1.0, 48, -48, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pv::fittedFontHeight(c.height, c.ratio, c.factor, c.cap, c.fallback), c.expected)
            << c.height << " / " << c.ratio;
}
