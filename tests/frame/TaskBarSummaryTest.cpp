// The task bar's live summary of a run: graph box, curve, counts and the
// confusion table, laid out with fixed font metrics (10 pixels a character,
// 20 a line).
#include <gtest/gtest.h>

#include <algorithm>

#include "document/PravolinDoc.h"
#include "frame/TaskBarSummary.h"
#include "platform/MessageSink.h"
#include "support/TestFolder.h"

namespace {

// Lays out the summary for a pane of 300 by 600 and compares its coordinates with values worked
// out by hand. The drawing is plain data, so nothing is painted: textOf finds a label in it, and
// the tests check position and colour. Fixed metrics replace real fonts, which would move the
// labels from machine to machine.
pv::GraphMetrics fixedMetrics() {
    pv::GraphMetrics m;
    m.width = [](pv::GraphFont, const std::string& s) { return static_cast<int>(s.size()) * 10; };
    m.height = [](pv::GraphFont) { return 20; };
    return m;
}

// nth counts from 0 and goes down only on a text that matches, since && skips the decrement
// otherwise. The pointer leads into g.texts, so the drawing must outlive it.
const pv::GraphText* textOf(const pv::GraphDrawing& g, const std::string& text, int nth = 0) {
    for (const pv::GraphText& t : g.texts)
        if (t.text == text && nth-- == 0) return &t;
    return nullptr;
}

struct Summary : ::testing::Test {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    CPravolinDoc d;
    void SetUp() override {
        d.TrialCount = 10;
        d.CurrentTrial = 4;
        d.CorrectCount = 3;
        d.RunScore = 75.0;
        // The running score of four answers, right, wrong, right, right: 1/1, 1/2, 2/3 and 3/4. It
        // agrees with CorrectCount 3 and RunScore 75.
        d.ScoreHistory[0] = 100.0;
        d.ScoreHistory[1] = 50.0;
        d.ScoreHistory[2] = 66.67;
        d.ScoreHistory[3] = 75.0;
        d.ChoiceCount = 2;
        d.ChoiceLabels[0] = "ba";
        d.ChoiceLabels[1] = "da";
        // The cells add up to the four answers, and the diagonal, 2 + 1, to the three correct
        // ones.
        d.ConfusionMatrix[0][0] = 2;
        d.ConfusionMatrix[1][0] = 1;
        d.ConfusionMatrix[1][1] = 1;
    }
};

}  // namespace

TEST_F(Summary, GraphCountsAndTableOfTheRunSoFar) {
    const pv::GraphDrawing g = pv::taskBarRunSummaryDrawing(d, 300, 600, fixedMetrics());
    EXPECT_EQ((std::vector<int>{g.left, g.top, g.right, g.bottom}), (std::vector<int>{50, 50, 290, 250}));
    ASSERT_NE(textOf(g, "Recognition Scores Over Trials"), nullptr);
    EXPECT_EQ(textOf(g, "Recognition Scores Over Trials")->y, 10 + 10);  // centred in the 40 pixels above
    // "100" is 30 pixels wide and ends 5 pixels left of the box.
    EXPECT_EQ(textOf(g, "100")->x, 50 - 5 - 30);
    // The box is 200 pixels high, so 10 percent takes 20; the label is centred on its line by half
    // its height.
    EXPECT_EQ(textOf(g, "90")->y, 50 + 20 - 10);
    // Grid: nine dotted lines each way, then the blue curve with its circles.
    ASSERT_EQ(g.lines.size(), 19u);
    EXPECT_TRUE(std::all_of(g.lines.begin(), g.lines.begin() + 18, [](const pv::GraphLine& l) { return l.dotted; }));
    const pv::GraphLine& curve = g.lines.back();
    EXPECT_EQ(curve.color, pv::ScreenBlue);
    EXPECT_EQ(curve.width, 2);
    // The 240 pixels of width are shared by the 4 answered trials, not all 10: steps of 60, with
    // the first point half a step in, at 80. A percent is 2 pixels high, so 66.67 lies at 250 -
    // 133.34, rounded to 117.
    EXPECT_EQ(curve.points, (std::vector<std::array<int, 2>>{{80, 50}, {140, 150}, {200, 117}, {260, 100}}));
    EXPECT_EQ(curve.markers.size(), 4u);
    EXPECT_EQ(curve.markers[0].pen, pv::ScreenRed);

    // Counts from the middle of the pane, values 20 pixels right of the widest label.
    const pv::GraphText* percent = textOf(g, "Percent Correct:");
    ASSERT_NE(percent, nullptr);
    EXPECT_EQ((std::vector<int>{percent->x, percent->y}), (std::vector<int>{10, 310 + 60}));
    const pv::GraphText* value = textOf(g, "75.00");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ((std::vector<int>{value->x, value->y}), (std::vector<int>{10 + 160 + 20, 370}));
    const pv::GraphText* total = textOf(g, "10", 1);  // the first "10" labels the grid
    ASSERT_NE(total, nullptr);
    EXPECT_EQ((std::vector<int>{total->x, total->y}), (std::vector<int>{190, 310}));

    // The table two lines below: "-" for 0, red on the diagonal.
    const pv::GraphText* row1 = textOf(g, "da:");
    ASSERT_NE(row1, nullptr);
    EXPECT_EQ(row1->y, 410 + 20);
    struct Cell {
        const char* text;
        int nth, x, y;
        std::uint32_t color;
    };
    // The first index of the matrix runs down and the second across: [1][0] is the "1" at 68, 430.
    // The two "1" cells are told apart by nth, which relies on the row being drawn from left to
    // right.
    for (const Cell& c : {Cell{"2", 0, 68, 410, pv::ScreenRed}, Cell{"-", 0, 94, 410, pv::ScreenBlue},
                          Cell{"1", 0, 68, 430, pv::ScreenBlue}, Cell{"1", 1, 94, 430, pv::ScreenRed}}) {
        const pv::GraphText* t = textOf(g, c.text, c.nth);
        ASSERT_NE(t, nullptr) << c.text << c.nth;
        EXPECT_EQ((std::vector<int>{t->x, t->y}), (std::vector<int>{c.x, c.y})) << c.text << c.nth;
        EXPECT_EQ(t->color, c.color) << c.text << c.nth;
    }
}

TEST_F(Summary, BeforeTheFirstAnswerAndInWordTraining) {
    d.CurrentTrial = 0;
    d.WordTraining = 1;
    d.PageTetris.TrackedPhoneme = 1;
    d.CategoryValueCount[1] = 3;
    d.CategoryValueNames[1][0] = "p";
    d.CategoryValueNames[1][1] = "t";
    d.CategoryValueNames[1][2] = "k";
    const pv::GraphDrawing g = pv::taskBarRunSummaryDrawing(d, 300, 600, fixedMetrics());
    // ScoreHistory still holds four scores, so the curve is left out because of CurrentTrial 0,
    // not for lack of data.
    EXPECT_EQ(g.lines.size(), 18u);  // the grid only
    // In word training the rows are named after the values of category 1, which TrackedPhoneme
    // selects, and no longer after ChoiceLabels. "k" is the third value, hence two lines below the
    // first row at 410.
    EXPECT_NE(textOf(g, "k: "), nullptr);
    EXPECT_EQ(textOf(g, "ba:"), nullptr);
    EXPECT_EQ(textOf(g, "k: ")->y, 410 + 40);
    EXPECT_TRUE(sink->texts().empty());
}
