// The task-list screen's geometry, enabling and title.
#include <gtest/gtest.h>

#include <map>

#include "document/TaskGroup.h"
#include "frame/TaskLayoutDlg.h"
#include "run/TaskScreenLayout.h"

namespace {

// Checks the task-list screen's layout rules as plain arithmetic on rectangles, with expected
// pixels worked out by hand. Settings and a task group go into the grid or the picture packing,
// which yield a TaskScreenGeometry. Later tests fill such a geometry by hand to check the font
// spaces and the background region without depending on the grid. The level check, the title text
// and the fitting and centring of single boxes are tested on their own.
CTaskLayoutDlg gridSettings(int rows, int columns, int margin, int separation)
{
    CTaskLayoutDlg s;
    s.TaskScreenRows = rows;
    s.TaskScreenColumns = columns;
    // Margins and separations are percentages of the client size, so one value gives different
    // pixels across and down: 10 is 100 wide but 80 high in kClient.
    s.TaskScreenLeftMargin = s.TaskScreenRightMargin = s.TaskScreenTopMargin = s.TaskScreenBottomMargin = margin;
    s.TaskScreenXSeparation = s.TaskScreenYSeparation = separation;
    return s;
}

const pv::LayoutRect kClient{0, 0, 1000, 800};

}  // namespace

TEST(TaskScreenLayout, GridCellsCaptionBandsAndTitle) {
    CTaskGroup group;
    group.TaskCount = 4;
    const pv::TaskScreenGeometry g = pv::layoutTaskGrid(kClient, gridSettings(2, 2, 10, 10), group);
    // Cells of 350 x 280; task 3 in the second row and column.
    EXPECT_EQ(g.TaskRects[0], (pv::LayoutRect{100, 80, 450, 360}));
    // Left is 100 + 350 + 100 = 550 and top is 80 + 280 + 80 = 440: margin, one cell, one
    // separation.
    EXPECT_EQ(g.TaskRects[3], (pv::LayoutRect{550, 440, 900, 720}));
    // The caption band starts one pixel below the task's bottom of 720 and reaches 50, half the
    // separation, past it on both sides.
    EXPECT_EQ(g.TaskCaptionRects[3], (pv::LayoutRect{500, 721, 950, 800}));
    EXPECT_EQ(g.TaskTitleRect, (pv::LayoutRect{150, 0, 850, 40}));
}

TEST(TaskScreenLayout, ATasksOwnMarginsPlaceItWhereverItStands) {
    CTaskGroup group;
    group.TaskCount = 4;
    // The four values are edges measured from the client's left and top, not insets: right is 40%
    // of 1000 = 400 and bottom is 60% of 800 = 480.
    group.TaskMargins[2] = {10, 20, 40, 60};
    const pv::TaskScreenGeometry g = pv::layoutTaskGrid(kClient, gridSettings(2, 2, 10, 10), group);
    EXPECT_EQ(g.TaskRects[2], (pv::LayoutRect{100, 160, 400, 480}));
    // A task whose own margins are all zero keeps its grid cell.
    EXPECT_EQ(g.TaskRects[1], (pv::LayoutRect{550, 80, 900, 360}));
}

TEST(TaskScreenLayout, AGridOfNoColumnsIsLaidOutAsOne) {
    CTaskGroup group;
    group.TaskCount = 2;
    const pv::TaskScreenGeometry g = pv::layoutTaskGrid(kClient, gridSettings(0, 0, 0, 0), group);
    EXPECT_EQ(g.TaskRects[0], (pv::LayoutRect{0, 0, 1000, 800}));
    // With one row and one column the second task gets a full cell below the client; it is neither
    // shrunk nor clipped.
    EXPECT_EQ(g.TaskRects[1], (pv::LayoutRect{0, 800, 1000, 1600}));
}

TEST(TaskScreenLayout, HugeMarginsFromALayoutFileNeverWrapAround) {
    // Margins come from layout files that bound nothing; a larger one never moves a task left of or
    // above the screen, whatever the product of size and percent would do in an int.
    CTaskGroup group;
    group.TaskCount = 1;
    // 1000 * 2200000 is 2.2 billion, just past the largest 32-bit int of 2147483647; the last
    // value is that limit itself.
    for (const int margin : {100, 2200000, 50000000, 2147483647}) {
        const pv::TaskScreenGeometry g = pv::layoutTaskGrid(kClient, gridSettings(1, 1, margin, 0), group);
        EXPECT_GE(g.TaskRects[0].left, kClient.left) << margin;
        EXPECT_GE(g.TaskRects[0].top, kClient.top) << margin;
        group.TaskMargins[0] = {margin, margin, margin, margin};
        EXPECT_GE(pv::layoutTaskGrid(kClient, gridSettings(1, 1, 0, 0), group).TaskRects[0].left, 0) << margin;
        // Cleared so that the next round's first layout tests the grid margins again, not the
        // task's own.
        group.TaskMargins[0] = {};
    }
}

TEST(TaskScreenLayout, PackingNeedsNoRowGapsAndPicturesThatFit) {
    CTaskGroup group;
    group.TaskCount = 4;
    for (int i = 0; i < 4; ++i) group.TaskPictures2[static_cast<std::size_t>(i)] = "p" + std::to_string(i);
    std::map<std::string, pv::PictureSize> sizes{
        {"p0", {200, 100, true}}, {"p1", {150, 100, true}}, {"p2", {200, 120, true}}, {"p3", {100, 120, true}}};
    // Checks count first because operator[] would insert an entry for a missing name; the default
    // PictureSize stands for an unknown picture.
    auto lookup = [&](const std::string& f) { return sizes.count(f) ? sizes[f] : pv::PictureSize{}; };

    pv::TaskScreenGeometry g;
    // The pictures would fit; it is the separation of 10 that rules packing out, as the same call
    // with 0 succeeds.
    EXPECT_FALSE(pv::packTasksOnPictures(kClient, gridSettings(2, 2, 10, 10), group, lookup, g));

    // Two columns of 400 in an area of 800 x 640: total 440 / 2 = 220 high.
    ASSERT_TRUE(pv::packTasksOnPictures(kClient, gridSettings(2, 2, 10, 0), group, lookup, g));
    // The four heights 100 + 100 + 120 + 120 make 440, shared by two columns. The spare 640 - 220
    // = 420 is halved to 210, and the top margin of 80 brings y0 to 290.
    const int y0 = (640 - 220) / 2 + 80;
    EXPECT_EQ(g.TaskRects[0], (pv::LayoutRect{100 + 100, y0, 400, y0 + 100}));
    // Centred by itself, a picture 150 wide would start 125 into its column of 400. The expected
    // 100 is the offset of a picture 200 wide, so a narrower one is not centred on its own width.
    EXPECT_EQ(g.TaskRects[1], (pv::LayoutRect{500 + 100, y0, 750, y0 + 100}));
    EXPECT_EQ(g.TaskRects[2].top, y0 + 100);
    EXPECT_TRUE(g.packed);

    // Pictures taller than the area: the grid is used instead.
    sizes["p2"] = {200, 2000, true};
    pv::TaskScreenGeometry unchanged;
    EXPECT_FALSE(pv::packTasksOnPictures(kClient, gridSettings(2, 2, 10, 0), group, lookup, unchanged));
    // A missing picture as well.
    sizes.erase("p2");
    EXPECT_FALSE(pv::packTasksOnPictures(kClient, gridSettings(2, 2, 10, 0), group, lookup, unchanged));
    EXPECT_FALSE(unchanged.packed);
}

TEST(TaskScreenLayout, AButtonShrinksOntoASmallerPictureOnly) {
    pv::LayoutRect r{0, 0, 300, 200};
    pv::fitTaskToPicture(r, {100, 50, true});
    EXPECT_EQ(r, (pv::LayoutRect{100, 75, 200, 125}));
    pv::LayoutRect wide{0, 0, 300, 200};
    // Too wide by 100, though low enough: one side that does not fit leaves the whole button as it
    // was.
    pv::fitTaskToPicture(wide, {400, 50, true});
    EXPECT_EQ(wide, (pv::LayoutRect{0, 0, 300, 200}));
    pv::fitTaskToPicture(wide, {});
    EXPECT_EQ(wide, (pv::LayoutRect{0, 0, 300, 200}));
}

TEST(TaskScreenLayout, TheLevelReachedOpensTasks) {
    struct Case {
        int evaluation, low, high, level;
        bool enabled;
    };
    // Evaluation code 0 opens the task at any level. For the other codes here both bounds are
    // inclusive: 3..5 admits 5 but not 6 or 2.
    for (const Case& c : {Case{0, 1, 100, 0, true}, Case{5, 1, 100, 0, false}, Case{5, 0, 100, 0, true},
                          Case{5, 3, 5, 5, true}, Case{5, 3, 5, 6, false}, Case{1, 3, 5, 2, false}}) {
        CTaskGroup group;
        group.TaskCount = 1;
        group.EvaluationCode = c.evaluation;
        group.TaskLevelLow[0] = c.low;
        group.TaskLevelHigh[0] = c.high;
        EXPECT_EQ(pv::taskEnabled(group, 0, c.level), c.enabled)
            << c.evaluation << " " << c.low << ".." << c.high << " at " << c.level;
    }
}

// Mode 1 puts the listener's name first and the session in brackets; mode 0 leaves the name out.
TEST(TaskScreenLayout, TitleBySessionMode) {
    EXPECT_EQ(pv::taskScreenTitle(1, "Smith", "Week 1", "Vowels"), "Smith(Week 1): Vowels");
    EXPECT_EQ(pv::taskScreenTitle(0, "Smith", "Week 1", "Vowels"), "Week 1: Vowels");
}

TEST(TaskScreenLayout, TextBoxesSitCentredInTheirBands) {
    const pv::LayoutRect band{150, 0, 850, 40};
    EXPECT_EQ(pv::centredTextBox(band, 300, 20), (pv::LayoutRect{350, 10, 650, 30}));
    // Odd leftovers truncate on both sides.
    EXPECT_EQ(pv::centredTextBox(band, 301, 21), (pv::LayoutRect{349, 9, 650, 30}));
    EXPECT_EQ(pv::topCentredTextBox(pv::LayoutRect{500, 721, 950, 800}, 150, 18),
              (pv::LayoutRect{650, 721, 800, 739}));
}

TEST(TaskScreenLayout, FontSpacesOfTheTasksAndTheirCaptions) {
    pv::TaskScreenGeometry g;
    g.TaskRects[0] = {0, 0, 300, 200};
    g.TaskRects[1] = {0, 0, 250, 220};
    g.TaskRects[2] = {0, 0, 10, 10};  // past the count
    g.TaskCaptionRects[0] = {0, 0, 300, 30};
    g.TaskCaptionRects[1] = {0, 0, 400, 20};
    g.TaskCaptionRects[2] = {0, 0, 900, 90};
    // The smallest width and the smallest height are taken separately, here from different tasks:
    // 250 from task 1 and 200 from task 0.
    const pv::FontSpace tasks = pv::taskFontSpace(g, 2, {});
    EXPECT_EQ(tasks.width, 250);
    EXPECT_EQ(tasks.height, 200);
    // Unknown pictures do not limit; known ones do.
    const pv::FontSpace pictured = pv::taskFontSpace(g, 2, {{100, 400, true}, {20, 20, false}, {280, 150, true}});
    EXPECT_EQ(pictured.width, 100);
    EXPECT_EQ(pictured.height, 150);
    EXPECT_FALSE(pv::taskFontSpace(g, 0, {}).usable());

    std::array<int, pv::MaxTasksPerGroup> pictures{};
    EXPECT_FALSE(pv::captionFontSpace(g, 2, pictures).usable());
    pictures[0] = pictures[1] = pictures[2] = 1;
    // Captions take the largest sides, unlike the tasks: 400 from one and 30 from the other. The
    // third has a picture but lies past the count, so its 900 x 90 is ignored.
    const pv::FontSpace captions = pv::captionFontSpace(g, 2, pictures);
    EXPECT_EQ(captions.width, 400);
    EXPECT_EQ(captions.height, 30);
}

TEST(TaskScreenLayout, TheBackgroundGoesRoundTasksTitleAndShownCaptions) {
    pv::TaskScreenGeometry g;
    g.TaskRects[0] = {100, 100, 200, 200};
    g.TaskRects[1] = {300, 100, 400, 200};
    g.TaskTitleTextRect = {400, 10, 600, 30};
    g.TaskCaptionTextRects[0] = {110, 201, 190, 220};
    g.TaskCaptionTextRects[1] = {310, 201, 390, 220};
    std::array<int, pv::MaxTasksPerGroup> pictures{};
    pictures[0] = 1;  // only task 0 shows its picture and caption
    const pv::LayoutRect client{0, 0, 1000, 800};
    // Counts the covering rectangles instead of stopping at the first, so an expected 1 also shows
    // that no two of them overlap at that point.
    auto inRegion = [](const std::vector<pv::LayoutRect>& region, int x, int y) {
        int covered = 0;
        for (const auto& r : region) covered += r.contains(x, y) ? 1 : 0;
        return covered;
    };
    const auto with = pv::taskBackgroundRegion(client, g, 2, pictures, true);
    EXPECT_EQ(inRegion(with, 5, 5), 1);
    EXPECT_EQ(inRegion(with, 150, 150), 0);  // a task
    EXPECT_EQ(inRegion(with, 350, 150), 0);
    EXPECT_EQ(inRegion(with, 500, 20), 0);   // the title text
    EXPECT_EQ(inRegion(with, 150, 210), 0);  // task 0's caption
    EXPECT_EQ(inRegion(with, 350, 210), 1);  // task 1 shows no caption
    const auto without = pv::taskBackgroundRegion(client, g, 2, pictures, false);
    EXPECT_EQ(inRegion(without, 150, 210), 1);
    // Only the first `count` tasks are cut out.
    EXPECT_EQ(inRegion(pv::taskBackgroundRegion(client, g, 1, pictures, false), 350, 150), 1);
}
