// Layout of the accumulated-matrix screen and the two graph screens,
// measured with fixed-pitch stand-in fonts: 10 pixels a character; lines of
// 20 (result font), 40 (title), 30 (graph text) pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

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
    EXPECT_EQ(xLabels(g), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    int dotted = 0;
    for (const pv::GraphLine& l : g.lines) dotted += l.dotted;
    EXPECT_EQ(dotted, 9 + 3);  // the tenths across, a line at each inner trial label
    // Trial n at its label, from the left edge to the right; 120 % plots
    // above the frame.
    const pv::GraphLine& c = curve(g, ScreenBlue);
    EXPECT_EQ(c.width, 2);
    const std::vector<std::array<int, 2>> points = {{100, 600}, {320, 350}, {540, 267}, {760, 225}, {980, 0}};
    EXPECT_EQ(c.points, points);
    ASSERT_EQ(c.markers.size(), 5u);
    EXPECT_EQ(c.markers[1].x, 320);
    EXPECT_EQ(c.markers[1].pen, ScreenRed);
    EXPECT_TRUE(c.markers[1].filledWithFace);
    EXPECT_FALSE(findText(g, "Total Trials:"));  // the summary only in word training
}

TEST(ScoresOverTrialsScreen, FortyTrialsAreLabelledInThreesFromTheFirstToTheLast) {
    Doc d;
    d->CurrentTrial = 40;
    d->LocalizationTest = 1;
    d->SpeakerLocation = 1;
    d->WordTraining = 1;
    d->TrialCount = 50;
    d->CorrectCount = 30;
    d->RunScore = 12.345;
    const pv::GraphDrawing g = pv::scoresOverTrialsDrawing(*d, 1000, 700, graphPitch());
    EXPECT_EQ(xLabels(g), (std::vector<std::string>{"1", "4", "7", "10", "13", "16", "19", "22", "25", "28", "31", "34",
                                                    "37", "40"}));
    EXPECT_EQ(curve(g, ScreenBlue).points.at(1)[0], 100 + 880 / 39);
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
TEST(ScoresOverTimeScreen, ThreeStoredRunsAcrossTheFrameWithTheListenersLine) {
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
    EXPECT_EQ(xLabels(g), (std::vector<std::string>{"1", "2", "3"}));
    const pv::GraphLine& s = curve(g, ScreenBlue);
    EXPECT_EQ(s.points, (std::vector<std::array<int, 2>>{{100, 420}, {530, 343}, {960, 270}}));
    ASSERT_EQ(s.markers.size(), 3u);
    EXPECT_FALSE(s.markers[0].filledWithFace);
    EXPECT_EQ(s.markers[0].fill, ScreenRed);
    EXPECT_TRUE(curve(g, ScreenRed).points.empty());  // no second axis
    EXPECT_FALSE(findText(g, "Adaptive Levels"));
}

TEST(ScoresOverTimeScreen, TwentyFiveRunsAreLabelledInTwosAndTheSecondAxisShowsLevelsOrNoise) {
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
    EXPECT_EQ(xLabels(g), (std::vector<std::string>{"1", "3", "5", "7", "9", "11", "13", "15", "17", "19", "21", "23",
                                                    "25"}));
    const pv::GraphLine& s = curve(g, ScreenBlue);
    EXPECT_EQ(s.points.at(1)[0], 100 + 800 / 24);  // cut
    EXPECT_EQ(s.points.at(3)[0], 100 + 100);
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
    EXPECT_EQ(levels.points[5][1], 620 - 4 * 500 / 20);  // level 5 at the label 5
    EXPECT_TRUE(levels.markers.at(0).square);
    EXPECT_EQ(levels.markers.at(0).fill, ScreenBlue);

    d->PageNoise.NoiseEnabled = 1;
    g = pv::scoresOverTimeDrawing(*d, 1000, 700, graphPitch());
    EXPECT_TRUE(findText(g, "Recognition Scores and SNR Over Times"));
    EXPECT_TRUE(findText(g, "Adaptive Noise (dB)"));
    right.clear();
    for (const GraphText& t : g.texts)
        if (t.x == 905) right.push_back(t.text);
    // The same levels as signal-to-noise ratios: level 1 at 18 dB, 2 dB less a level.
    EXPECT_EQ(right, (std::vector<std::string>{"-22", "18", "-18", "-14", "-10", "-6", "-2", "2", "6", "10", "14"}));
}

TEST(ScoresOverTimeScreen, NoStoredRunDrawsTheFrameAndScalesOnly) {
    Doc d;
    d->ProgressCount = 0;
    d->PageTetris.AdaptiveTraining = 1;
    d->LevelTableRows = 0;  // no level table: the scale still has a step
    const pv::GraphDrawing g = pv::scoresOverTimeDrawing(*d, 1000, 700, graphPitch());
    EXPECT_TRUE(curve(g, ScreenBlue).points.empty());
    EXPECT_EQ(xLabels(g), (std::vector<std::string>{"1", "2"}));
}

namespace {

// The scale labels under the frame as (number, the x of its middle), left to right.
std::vector<std::pair<int, int>> xLabelCentres(const pv::GraphDrawing& g) {
    std::vector<std::pair<int, int>> out;
    for (const GraphText& t : g.texts)
        if (t.font == GraphFont::Info && t.y == g.bottom + 5)
            out.push_back({std::stoi(t.text), t.x + static_cast<int>(t.text.size()) * 10 / 2});
    std::sort(out.begin(), out.end(), [](auto a, auto b) { return a.second < b.second; });
    return out;
}

// Whole numbers from the first to the last label in one even step, the
// first at the left edge and the last at the right; each point sits at the
// x its number has on that scale, so a labelled number's point is under its
// label.
void expectCountScale(const pv::GraphDrawing& g, const pv::GraphLine& points, int count, int first, int last,
                      int step) {
    const std::vector<std::pair<int, int>> labels = xLabelCentres(g);
    ASSERT_GE(labels.size(), 2u) << count;
    EXPECT_EQ(labels.front(), std::make_pair(first, g.left)) << count;
    EXPECT_EQ(labels.back(), std::make_pair(last, g.right)) << count;
    const int W = g.right - g.left;
    for (std::size_t k = 0; k < labels.size(); ++k) {
        EXPECT_EQ(labels[k].first, first + static_cast<int>(k) * step) << count;
        EXPECT_EQ(labels[k].second, g.left + (labels[k].first - 1) * W / (last - 1)) << count;
    }
    ASSERT_EQ(points.points.size(), static_cast<std::size_t>(count));
    for (int n = 1; n <= count; ++n) {
        EXPECT_EQ(points.points[ix(n - 1)][0], g.left + (n - 1) * W / (last - 1)) << count << " trial " << n;
        for (const auto& [number, x] : labels)
            if (number == n) {
                EXPECT_EQ(points.points[ix(n - 1)][0], x) << count << " trial " << n;
            }
    }
}

struct CountCase {
    int count;
    int last;  // the number at the right end
    int step;
};

// Frame widths 880 (trials) and 860 (runs); labels need their width and
// two digits between them: 100 is 50 pixels, so at most 17 steps.
const CountCase countCases[] = {
    {1, 2, 1},     // one trial: the scale runs on to the next
    {2, 2, 1},     {12, 12, 1}, {13, 13, 1},
    {25, 25, 2},   // 12 steps of 2 are nearer 10 than 24 of 1 or 8 of 3
    {41, 41, 4},   {100, 100, 9},
    {60, 61, 10},  // 59 steps of 1 do not fit: round steps past the last
};

}  // namespace

TEST(ScoresOverTrialsScreen, EachTrialSitsAtItsOwnLabelAndTheLabelsStepEvenly) {
    for (const CountCase& c : countCases) {
        Doc d;
        d->CurrentTrial = c.count;
        for (int i = 0; i < c.count; ++i) d->ScoreHistory[ix(i)] = 10.0 * (i % 11);
        const pv::GraphDrawing g = pv::scoresOverTrialsDrawing(*d, 1000, 700, graphPitch());
        expectCountScale(g, curve(g, ScreenBlue), c.count, 1, c.last, c.step);
    }
}

TEST(ScoresOverTimeScreen, EachRunSitsAtItsOwnLabelAndEachLevelAtItsLevelsLabel) {
    for (const CountCase& c : countCases) {
        Doc d;
        d->ProgressCount = c.count;
        d->ProgressScores.assign(ix(c.count), 50.0);
        d->ProgressLevels.assign(ix(c.count), 1);
        const pv::GraphDrawing g = pv::scoresOverTimeDrawing(*d, 1000, 700, graphPitch());
        expectCountScale(g, curve(g, ScreenBlue), c.count, 1, c.last, c.step);
    }
    // The second axis: a level-n training sits on the line of the label of
    // level n, with levels and with noise (level 1: 18 dB, 2 dB less a level).
    for (int rows : {5, 10, 12, 30}) {
        for (bool noise : {false, true}) {
            Doc d;
            d->PageTetris.AdaptiveTraining = 1;
            d->PageNoise.NoiseEnabled = noise ? 1 : 0;
            d->LevelTableRows = rows;
            d->ProgressCount = rows;
            d->ProgressScores.assign(ix(rows), 50.0);
            d->ProgressLevels.clear();
            for (int level = 1; level <= rows; ++level) d->ProgressLevels.push_back(level);
            const pv::GraphDrawing g = pv::scoresOverTimeDrawing(*d, 1000, 700, graphPitch());
            std::map<std::string, int> lineOf;  // right-hand label -> the y of its line
            for (const GraphText& t : g.texts)
                if (t.x == g.right + 5) lineOf[t.text] = t.y + 10;
            ASSERT_EQ(lineOf.size(), 11u) << rows;
            EXPECT_EQ(lineOf.at(noise ? "18" : "1"), g.bottom) << rows;
            const pv::GraphLine& levels = curve(g, ScreenRed);
            ASSERT_EQ(levels.points.size(), ix(rows));
            int labelled = 0;
            for (int level = 1; level <= rows; ++level) {
                const std::string label = std::to_string(noise ? 18 - 2 * (level - 1) : level);
                if (!lineOf.count(label)) continue;
                ++labelled;
                EXPECT_EQ(levels.points[ix(level - 1)][1], lineOf.at(label)) << rows << " level " << level;
            }
            EXPECT_GE(labelled, std::min(rows, 3)) << rows;
        }
    }
}
