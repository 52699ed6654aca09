// The task-list screen's geometry, enabling and title.
#include <gtest/gtest.h>

#include <map>

#include "document/TaskGroup.h"
#include "frame/TaskLayoutDlg.h"
#include "run/TaskScreenLayout.h"

namespace {

CTaskLayoutDlg gridSettings(int rows, int columns, int margin, int separation)
{
    CTaskLayoutDlg s;
    s.TaskScreenRows = rows;
    s.TaskScreenColumns = columns;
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
    EXPECT_EQ(g.TaskRects[3], (pv::LayoutRect{550, 440, 900, 720}));
    EXPECT_EQ(g.TaskCaptionRects[3], (pv::LayoutRect{500, 721, 950, 800}));
    EXPECT_EQ(g.TaskTitleRect, (pv::LayoutRect{150, 0, 850, 40}));
}

TEST(TaskScreenLayout, ATasksOwnMarginsPlaceItWhereverItStands) {
    CTaskGroup group;
    group.TaskCount = 4;
    group.TaskMargins[2] = {10, 20, 40, 60};
    const pv::TaskScreenGeometry g = pv::layoutTaskGrid(kClient, gridSettings(2, 2, 10, 10), group);
    EXPECT_EQ(g.TaskRects[2], (pv::LayoutRect{100, 160, 400, 480}));
    EXPECT_EQ(g.TaskRects[1], (pv::LayoutRect{550, 80, 900, 360}));
}

TEST(TaskScreenLayout, AGridOfNoColumnsIsLaidOutAsOne) {
    CTaskGroup group;
    group.TaskCount = 2;
    const pv::TaskScreenGeometry g = pv::layoutTaskGrid(kClient, gridSettings(0, 0, 0, 0), group);
    EXPECT_EQ(g.TaskRects[0], (pv::LayoutRect{0, 0, 1000, 800}));
    EXPECT_EQ(g.TaskRects[1], (pv::LayoutRect{0, 800, 1000, 1600}));
}

TEST(TaskScreenLayout, PackingNeedsNoRowGapsAndPicturesThatFit) {
    CTaskGroup group;
    group.TaskCount = 4;
    for (int i = 0; i < 4; ++i) group.TaskPictures2[static_cast<std::size_t>(i)] = "p" + std::to_string(i);
    std::map<std::string, pv::PictureSize> sizes{
        {"p0", {200, 100, true}}, {"p1", {150, 100, true}}, {"p2", {200, 120, true}}, {"p3", {100, 120, true}}};
    auto lookup = [&](const std::string& f) { return sizes.count(f) ? sizes[f] : pv::PictureSize{}; };

    pv::TaskScreenGeometry g;
    EXPECT_FALSE(pv::packTasksOnPictures(kClient, gridSettings(2, 2, 10, 10), group, lookup, g));

    // Two columns of 400 in an area of 800 x 640: total 440 / 2 = 220 high.
    ASSERT_TRUE(pv::packTasksOnPictures(kClient, gridSettings(2, 2, 10, 0), group, lookup, g));
    const int y0 = (640 - 220) / 2 + 80;
    EXPECT_EQ(g.TaskRects[0], (pv::LayoutRect{100 + 100, y0, 400, y0 + 100}));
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

TEST(TaskScreenLayout, TitleBySessionMode) {
    EXPECT_EQ(pv::taskScreenTitle(1, "Smith", "Week 1", "Vowels"), "Smith(Week 1): Vowels");
    EXPECT_EQ(pv::taskScreenTitle(0, "Smith", "Week 1", "Vowels"), "Week 1: Vowels");
}
