// Layout of the accumulated-matrix screen and the two graph screens,
// measured with fixed-pitch stand-in fonts: 10 pixels a character; lines of
// 20 (result font), 40 (title), 30 (graph text) pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "document/PravolinDoc.h"
#include "platform/MessageSink.h"
#include "results/ResultGraphs.h"
#include "results/ResultScreenText.h"

namespace {

using pv::GraphFont;
using pv::GraphText;
using pv::ScreenBlack;
using pv::ScreenBlue;
using pv::ScreenItem;
using pv::ScreenRed;
using pv::ScreenYellow;

std::size_t ix(int i) { return static_cast<std::size_t>(i); }

pv::TextMeasure fixedPitch() {
    pv::TextMeasure m;
    m.width = [](const std::string& s) { return static_cast<int>(s.size()) * 10; };
    m.lineHeight = 20;
    return m;
}

pv::GraphMetrics graphPitch() {
    pv::GraphMetrics m;
    m.width = [](GraphFont, const std::string& s) { return static_cast<int>(s.size()) * 10; };
    m.height = [](GraphFont f) { return f == GraphFont::Info ? 20 : f == GraphFont::Title ? 40 : 30; };
    return m;
}

struct Doc {
    pv::ScopedRecordingSink sink;
    std::unique_ptr<CPravolinDoc> doc = std::make_unique<CPravolinDoc>();
    CPravolinDoc& operator*() { return *doc; }
    CPravolinDoc* operator->() { return doc.get(); }
};

const GraphText* findText(const pv::GraphDrawing& g, const std::string& text, std::uint32_t color = 0xFFFFFFFF) {
    for (const GraphText& t : g.texts)
        if (t.text == text && (color == 0xFFFFFFFF || t.color == color)) return &t;
    return nullptr;
}

// The scale labels under the frame, left to right.
std::vector<std::string> xLabels(const pv::GraphDrawing& g) {
    std::vector<std::pair<int, std::string>> under;
    for (const GraphText& t : g.texts)
        if (t.font == GraphFont::Info && t.y == g.bottom + 5) under.push_back({t.x, t.text});
    std::sort(under.begin(), under.end());
    std::vector<std::string> out;
    for (auto& u : under) out.push_back(u.second);
    return out;
}

const pv::GraphLine& curve(const pv::GraphDrawing& g, std::uint32_t color) {
    for (const pv::GraphLine& l : g.lines)
        if (!l.dotted && l.color == color) return l;
    static const pv::GraphLine none;
    return none;
}

}  // namespace

// Three choices: the summary, the matrix and the most confused pair, with
// every text, place and colour.
TEST(AccumulatedMatrixScreen, DrawsTheTotalsTheMatrixAndTheMostConfusedPair) {
    Doc d;
    d->ChoiceLabels[0] = "ba";
    d->ChoiceLabels[1] = "da";
    d->ChoiceLabels[2] = "ga";
    d->AccumulatedMatrixSide = 3;
    d->AccumulatedMatrixValid = 1;
    const int m[3][3] = {{8, 2, 0}, {1, 9, 0}, {0, 4, 16}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) d->AccumulatedMatrix[ix(i)][ix(j)] = m[i][j];
    const pv::ScreenDrawing s = pv::accumulatedMatrixDrawing(*d, fixedPitch());
    // W = "Percent Correct:" (160): values at 40 + 160 + 20 = 220. Label
    // column "ba: " (40), cells "16" + 16 = 36 wide from 40 + 40 + 20 = 100.
    const int y1 = 20 + 5 * 20;
    auto cell = [](int k, const std::string& t) { return 100 + k * 36 + (36 - static_cast<int>(t.size()) * 10) / 2; };
    const std::vector<ScreenItem> expected = {
        {40, 20, "Total Trials:", ScreenBlack},
        {220, 20, "40", ScreenBlack},
        {40, 40, "Correct Trials:", ScreenBlack},
        {220, 40, "33", ScreenBlack},
        {40, 60, "Percent Correct:", ScreenBlack},
        {220, 60, "82.50", ScreenBlack},
        {40, 100, "Accumulated Confusion Matrices:", ScreenBlack},
        {40, y1, "ba:", ScreenBlack},
        {cell(0, "8"), y1, "8", ScreenRed},
        {cell(1, "2"), y1, "2", ScreenBlue},
        {cell(2, "-"), y1, "-", ScreenBlack},
        {40, y1 + 20, "da:", ScreenBlack},
        {cell(0, "1"), y1 + 20, "1", ScreenBlue},
        {cell(1, "9"), y1 + 20, "9", ScreenRed},
        {cell(2, "-"), y1 + 20, "-", ScreenBlack},
        {40, y1 + 40, "ga:", ScreenBlack},
        {cell(0, "-"), y1 + 40, "-", ScreenBlack},
        {cell(1, "4"), y1 + 40, "4", ScreenBlue},
        {cell(2, "16"), y1 + 40, "16", ScreenRed},
        {40, y1 + 4 * 20, "Most Confused Phonetic Pairs:", ScreenBlack},
        // ba/da: 3 of 20; da/ga: 4 of 29; ba/ga: none.
        {40, y1 + 5 * 20, " >> ba vs. da << ", ScreenYellow, true},
    };
    EXPECT_EQ(s.items, expected);
    EXPECT_EQ(s.contentHeight, y1 + 5 * 20);
    EXPECT_EQ(s.contentWidth, std::max(220 + 50, 100 + 3 * 36) + 40);

    // Word training labels the rows with the tracked phoneme's values.
    d->WordTraining = 1;
    d->PageTetris.TrackedPhoneme = 1;
    d->CategoryValueNames[1][0] = "p";
    d->CategoryValueNames[1][1] = "t";
    d->CategoryValueNames[1][2] = "k";
    const pv::ScreenDrawing w = pv::accumulatedMatrixDrawing(*d, fixedPitch());
    EXPECT_EQ(w.items.back().text, " >> p vs. t << ");
}

TEST(AccumulatedMatrixScreen, NothingButTheBackgroundWithoutCounts) {
    Doc d;
    d->AccumulatedMatrixSide = 3;
    d->AccumulatedMatrixValid = 1;
    EXPECT_TRUE(pv::accumulatedMatrixDrawing(*d, fixedPitch()).items.empty());  // all zero
    d->AccumulatedMatrix[0][0] = 1;
    d->AccumulatedMatrixValid = 0;
    EXPECT_TRUE(pv::accumulatedMatrixDrawing(*d, fixedPitch()).items.empty());
    d->AccumulatedMatrixValid = 1;
    d->AccumulatedMatrixSide = 0;
    EXPECT_TRUE(pv::accumulatedMatrixDrawing(*d, fixedPitch()).items.empty());
}

TEST(AccumulatedMatrixScreen, MostConfusedPairKeepsTheFirstOfEqualRatios) {
    struct Case {
        const char* what;
        std::vector<std::vector<int>> m;
        std::pair<int, int> pair;
    };
    const std::vector<Case> cases = {
        {"no confusion names the first two", {{5, 0, 0}, {0, 5, 0}, {0, 0, 5}}, {0, 1}},
        {"the largest share", {{5, 1, 0}, {0, 5, 0}, {0, 3, 5}}, {1, 2}},
        {"equal shares: the first met", {{4, 1, 1}, {0, 5, 0}, {0, 0, 5}}, {0, 1}},
        {"equal shares later in j", {{4, 0, 1}, {0, 4, 1}, {0, 0, 4}}, {0, 2}},
        {"an empty row and column count nothing", {{0, 0, 0}, {0, 0, 2}, {0, 2, 0}}, {1, 2}},
    };
    for (const Case& c : cases) {
        std::vector<std::array<int, 100>> m(100);
        for (std::size_t i = 0; i < c.m.size(); ++i)
            for (std::size_t j = 0; j < c.m.size(); ++j) m[i][j] = c.m[i][j];
        EXPECT_EQ(pv::mostConfusedPair(m, 3), c.pair) << c.what;
    }
}

// Client 1000 x 700: frame (100, 100) - (980, 600), W 880, H 500.
TEST(ScoresOverTrialsScreen, FrameTitlesGridAndTheCurveAfterFiveTrials) {
    Doc d;
    d->CurrentTrial = 5;
    const double history[5] = {0.0, 50.0, 66.67, 75.0, 120.0};
    for (int i = 0; i < 5; ++i) d->ScoreHistory[ix(i)] = history[i];
    const pv::GraphDrawing g = pv::scoresOverTrialsDrawing(*d, 1000, 700, graphPitch());
    EXPECT_EQ(std::vector<int>({g.left, g.top, g.right, g.bottom}), std::vector<int>({100, 100, 980, 600}));
    EXPECT_FALSE(g.textured);
    const std::vector<GraphText> titles = {
        {390, 30, "Recognition Scores Over Trials", ScreenBlack, GraphFont::Title},
        {460, 635, "Number of Trials", ScreenBlack, GraphFont::Text},
        {35, 445, "Percent Correct (%)", ScreenBlack, GraphFont::Vertical},
    };
    for (const GraphText& t : titles) {
        const GraphText* found = findText(g, t.text);
        ASSERT_TRUE(found) << t.text;
        EXPECT_EQ(*found, t);
    }
    // Left scale: right-aligned 5 pixels left of the frame, centred on the line.
    EXPECT_EQ(*findText(g, "100"), (GraphText{65, 90, "100", ScreenBlack, GraphFont::Info}));
    EXPECT_EQ(*findText(g, "90"), (GraphText{75, 140, "90", ScreenBlack, GraphFont::Info}));
    EXPECT_EQ(*findText(g, "0"), (GraphText{85, 590, "0", ScreenBlack, GraphFont::Info}));
    EXPECT_EQ(xLabels(g), (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    int dotted = 0;
    for (const pv::GraphLine& l : g.lines) dotted += l.dotted;
    EXPECT_EQ(dotted, 18);
    // Points at tenths of the width; 120 % plots above the frame.
    const pv::GraphLine& c = curve(g, ScreenBlue);
    EXPECT_EQ(c.width, 2);
    const std::vector<std::array<int, 2>> points = {{100, 600}, {188, 350}, {276, 267}, {364, 225}, {452, 0}};
    EXPECT_EQ(c.points, points);
    ASSERT_EQ(c.markers.size(), 5u);
    EXPECT_EQ(c.markers[1].x, 188);
    EXPECT_EQ(c.markers[1].pen, ScreenRed);
    EXPECT_TRUE(c.markers[1].filledWithFace);
    EXPECT_FALSE(findText(g, "Total Trials:"));  // the summary only in word training
}

TEST(ScoresOverTrialsScreen, FortyTrialsLabelTheirCountAndStepByTheWidthOverIt) {
    Doc d;
    d->CurrentTrial = 40;
    d->LocalizationTest = 1;
    d->SpeakerLocation = 1;
    d->WordTraining = 1;
    d->TrialCount = 50;
    d->CorrectCount = 30;
    d->RunScore = 12.345;
    const pv::GraphDrawing g = pv::scoresOverTrialsDrawing(*d, 1000, 700, graphPitch());
    EXPECT_EQ(xLabels(g), (std::vector<std::string>{"0", "4", "8", "12", "16", "20", "24", "28", "32", "36", "40"}));
    EXPECT_EQ(curve(g, ScreenBlue).points.at(1)[0], 100 + 22);  // 880 / 40
    EXPECT_EQ(curve(g, ScreenBlue).points.size(), 40u);
    EXPECT_TRUE(findText(g, "RMS Error: (degree)"));
    // The summary in blue: labels at 120, values at 140 + "Percent Correct:".
    EXPECT_EQ(*findText(g, "Total Trials:"), (GraphText{120, 120, "Total Trials:", ScreenBlue, GraphFont::Info}));
    EXPECT_EQ(*findText(g, "50", ScreenBlue), (GraphText{300, 120, "50", ScreenBlue, GraphFont::Info}));
    EXPECT_EQ(*findText(g, "RMS Error:"), (GraphText{120, 180, "RMS Error:", ScreenBlue, GraphFont::Info}));
    EXPECT_EQ(*findText(g, "12.35"), (GraphText{300, 180, "12.35", ScreenBlue, GraphFont::Info}));
}

// Client 1000 x 700 without the second axis: W = 860, H = 500, frame
// (100, 120) - (960, 620).
TEST(ScoresOverTimeScreen, ThreeStoredRunsAtTenthsWithTheListenersLine) {
    Doc d;
    d->ProgressCount = 3;
    d->ProgressScores = {40.0, 55.5, 70.0};
    d->ProgressLevels = {1, 2, 3};
    d->SubjectConfigDlg.SubjectLastName = "Doe";
    d->SubjectConfigDlg.SubjectFirstName = "Jane";
    d->CurrentSessionName = "Monday";
    d->TestName = "LONGVOWELS";
    const pv::GraphDrawing g = pv::scoresOverTimeDrawing(*d, 1000, 700, graphPitch());
    EXPECT_TRUE(g.textured);
    EXPECT_EQ(std::vector<int>({g.left, g.top, g.right, g.bottom}), std::vector<int>({100, 120, 960, 620}));
    const std::string who = " Doe, Jane(Monday): LONGVOWELS ";
    const std::vector<GraphText> titles = {
        {100 + (860 - 290) / 2, 20, "Recognition Scores Over Times", ScreenBlack, GraphFont::Title},
        {100 + (860 - static_cast<int>(who.size()) * 10) / 2, 70, who, ScreenYellow, GraphFont::Text, true},
        {100 + (860 - 150) / 2, 645, "Number of Tests", ScreenBlack, GraphFont::Text},
        {35, 620 - (500 - 190) / 2, "Percent Correct (%)", ScreenBlue, GraphFont::Vertical},
    };
    for (const GraphText& t : titles) {
        const GraphText* found = findText(g, t.text);
        ASSERT_TRUE(found) << t.text;
        EXPECT_EQ(*found, t);
    }
    EXPECT_EQ(xLabels(g), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}));
    const pv::GraphLine& s = curve(g, ScreenBlue);
    EXPECT_EQ(s.points, (std::vector<std::array<int, 2>>{{100, 420}, {186, 343}, {272, 270}}));
    ASSERT_EQ(s.markers.size(), 3u);
    EXPECT_FALSE(s.markers[0].filledWithFace);
    EXPECT_EQ(s.markers[0].fill, ScreenRed);
    EXPECT_TRUE(curve(g, ScreenRed).points.empty());  // no second axis
    EXPECT_FALSE(findText(g, "Adaptive Levels"));
}

TEST(ScoresOverTimeScreen, TwentyFiveRunsStepByThirtiethsAndTheSecondAxisShowsLevelsOrNoise) {
    Doc d;
    d->ProgressCount = 25;
    d->ProgressScores.assign(25, 50.0);
    d->ProgressLevels.assign(25, 0);
    for (int i = 0; i < 25; ++i) d->ProgressLevels[ix(i)] = i % 12;
    d->PageTetris.AdaptiveTraining = 1;
    d->LevelTableRows = 12;  // q = 2: the levels scale runs to 21
    // Second axis: W = 800, H = 500, frame (100, 120) - (900, 620).
    pv::GraphDrawing g = pv::scoresOverTimeDrawing(*d, 1000, 700, graphPitch());
    EXPECT_EQ(g.right, 900);
    EXPECT_EQ(xLabels(g), (std::vector<std::string>{"1", "4", "7", "10", "13", "16", "19", "22", "25", "28", "31"}));
    const pv::GraphLine& s = curve(g, ScreenBlue);
    EXPECT_EQ(s.points.at(1)[0], 100 + 26);  // 800 / 30, cut
    EXPECT_EQ(s.points.at(3)[0], 100 + 80);
    EXPECT_TRUE(findText(g, "Recognition Scores and Levels Over Times"));
    const GraphText* axis = findText(g, "Adaptive Levels");
    ASSERT_TRUE(axis);
    EXPECT_EQ(*axis, (GraphText{930, 620 - (500 - 150) / 2, "Adaptive Levels", ScreenRed, GraphFont::Vertical}));
    // Right scale: 21 at the top, 1 at the bottom, q x (10 - k) + 1 between.
    std::vector<std::string> right;
    for (const GraphText& t : g.texts)
        if (t.x == 905) right.push_back(t.text);
    EXPECT_EQ(right, (std::vector<std::string>{"21", "1", "19", "17", "15", "13", "11", "9", "7", "5", "3"}));
    const pv::GraphLine& levels = curve(g, ScreenRed);
    ASSERT_EQ(levels.points.size(), 25u);
    EXPECT_EQ(levels.points[5][1], 620 - 5 * 500 / 20);
    EXPECT_TRUE(levels.markers.at(0).square);
    EXPECT_EQ(levels.markers.at(0).fill, ScreenBlue);

    d->PageNoise.NoiseEnabled = 1;
    g = pv::scoresOverTimeDrawing(*d, 1000, 700, graphPitch());
    EXPECT_TRUE(findText(g, "Recognition Scores and SNR Over Times"));
    EXPECT_TRUE(findText(g, "Adaptive Noise (dB)"));
    right.clear();
    for (const GraphText& t : g.texts)
        if (t.x == 905) right.push_back(t.text);
    // (10 - 12) x 2 at the top, 18 at the bottom, 20 + 2 x ((11k / 10) - 12) between.
    EXPECT_EQ(right, (std::vector<std::string>{"-4", "18", "-2", "0", "2", "4", "6", "8", "10", "12", "14"}));
}

TEST(ScoresOverTimeScreen, NoStoredRunDrawsTheFrameAndScalesOnly) {
    Doc d;
    d->ProgressCount = 0;
    d->PageTetris.AdaptiveTraining = 1;
    d->LevelTableRows = 0;  // no level table: the scale still has a step
    const pv::GraphDrawing g = pv::scoresOverTimeDrawing(*d, 1000, 700, graphPitch());
    EXPECT_TRUE(curve(g, ScreenBlue).points.empty());
    EXPECT_EQ(xLabels(g).back(), "11");
}
