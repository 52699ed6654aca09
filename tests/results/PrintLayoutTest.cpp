// The printed pages laid out in twips, measured with fixed metrics: the head,
// the progress chart's grid, run labels and curve, and the sections of the
// test results page.
#include <gtest/gtest.h>

#include <algorithm>

#include "results/PrintLayout.h"

using pv::PrintFont;
using pv::PrintItem;

namespace {

// Every character 100 twips wide; body lines 240 high, titles 460.
class FixedMeasure : public pv::PrintMeasure {
public:
    // Width counts bytes, so a label's expected width can be worked out by hand: "gaaaa" is 500
    // twips in every font.
    int textWidth(PrintFont, const std::string& text) const override { return 100 * int(text.size()); }
    // With the leading of 10 a title line advances 460 and a line in any other font 240; the y
    // values expected below are built on that 240.
    int textHeight(PrintFont f) const override { return f == PrintFont::Title ? 450 : 230; }
    int externalLeading(PrintFont) const override { return 10; }
};

const FixedMeasure kMeasure;

// Keeps the items in the order the layout emitted them, so a test can compare the sequence of
// printed lines. Turned text is kept too; only the drawn shapes are dropped.
std::vector<std::string> texts(const std::vector<PrintItem>& items) {
    std::vector<std::string> out;
    for (const PrintItem& it : items)
        if (it.kind != PrintItem::Line && it.kind != PrintItem::Frame && it.kind != PrintItem::Dot) out.push_back(it.text);
    return out;
}

// Matches the whole text, leading blanks included, and returns the first hit. The pointer leads
// into the caller's vector, so it holds only while that vector lives and is not changed.
const PrintItem* find(const std::vector<PrintItem>& items, const std::string& text) {
    for (const PrintItem& it : items)
        if (it.text == text) return &it;
    return nullptr;
}

// Server mode and subject names stay at their defaults, so tests that use this head unchanged get
// the "Session Name:" line first.
pv::PrintHead head() {
    pv::PrintHead h;
    h.CurrentSessionName = "morning";
    h.TaskTestName = "Consonants";
    h.DateText = "Fri Dec 18 15:50:00 2026";
    return h;
}

}  // namespace

TEST(PrintLayout, HeadLinesByServerMode) {
    pv::PrintHead h = head();
    std::vector<PrintItem> items;
    int y = 0;
    pv::layoutPrintHead(h, kMeasure, items, y);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].text, "Session Name: morning");
    // y falls as the page goes down: the head starts 2880 twips (2 inches) below the origin, and
    // the next line lies one body line of 240 lower, at -3120.
    EXPECT_EQ(items[0].y, -2880);
    EXPECT_EQ(items[1].text, "Consonants Result");
    EXPECT_EQ(items[1].y, -2880 - 240);
    EXPECT_EQ(items[2].text, "Fri Dec 18 15:50:00 2026");
    EXPECT_EQ(items[2].font, PrintFont::Note);
    EXPECT_EQ(items[2].rgb, pv::PrintGrey);
    struct Case {
        int mode;
        const char* last;
        const char* first;
        const char* line;
    };
    // A known subject name replaces the session label in either mode; with mode 0 and no name the
    // line falls back to the session. Only the text is compared here, so the y carried over from
    // the first call does not matter.
    for (const Case& c : {Case{1, "Doe", "Jan", "Doe, Jan: morning"}, Case{0, "Doe", "Jan", "Doe, Jan: morning"},
                          Case{0, "", "", "Session Name: morning"}}) {
        h.ServerMode = c.mode;
        h.SubjectLastName = c.last;
        h.SubjectFirstName = c.first;
        items.clear();
        pv::layoutPrintHead(h, kMeasure, items, y);
        EXPECT_EQ(items[0].text, c.line) << c.mode << " " << c.last;
    }
    // The date is printed as a single item, so its text must hold no line break, such as the one
    // C's ctime puts at the end.
    EXPECT_EQ(pv::printDateText(0).find('\n'), std::string::npos);
}

TEST(PrintLayout, ReportByDisplayMode) {
    EXPECT_EQ(pv::printReportFor(9), pv::PrintReport::Progress);
    EXPECT_EQ(pv::printReportFor(2), pv::PrintReport::None);
    EXPECT_EQ(pv::printReportFor(10), pv::PrintReport::None);
    // Any mode without a case of its own, even an unknown one such as 99 or 123, gives the test
    // results page.
    for (int mode : {0, 1, 3, 5, 99, 123}) EXPECT_EQ(pv::printReportFor(mode), pv::PrintReport::TestResults) << mode;
}

// The summary tells the first and the last run of the progress printed; a
// date that is not known has no line, and without runs there is no summary
// (never a date of day 0 nor a score of -100). The chart keeps its place.
TEST(PrintLayout, TheSummaryTellsTheFirstAndLastRunOrIsLeftOut) {
    // The last line is the difference of the two scores: 62.50 - 50.00 = 12.50.
    const std::vector<std::string> all = {
        "12/01/2026 is the first testing date for this module.",
        "12/18/2026 is the last testing date for this module.",
        "The recognition score is 50.00% in the first time.",
        "The recognition score is 62.50% in the last time.",
        "The recognition performance have improved 12.50% during this period.",
    };
    struct Case {
        const char* what;
        bool summary;
        const char* firstDate;
        std::vector<std::string> lines;
    } cases[] = {
        {"two runs", true, "12/01/2026", all},
        {"first date unknown", true, "", {all[1], all[2], all[3], all[4]}},
        {"no runs", false, "12/01/2026", {}},
    };
    // 0 means no frame seen yet: the first case sets the position and the later cases must match
    // it, however many summary lines they print.
    int frameTop = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pv::ProgressPrintInput in;
        in.HasSummary = c.summary;
        in.FirstTestDate = c.firstDate;
        in.LastTestDate = "12/18/2026";
        in.FirstTestScore = 50;
        in.LastTestScore = 62.5;
        if (c.summary) in.ProgressScores = {50, 62.5};
        const auto items = pv::layoutProgressPage(head(), in, kMeasure);
        std::vector<std::string> lines;
        // The search is case-sensitive and does not catch the heading "Testing Summary", which is
        // therefore checked on its own and must appear even without runs.
        for (const std::string& t : texts(items))
            if (t.find("testing date") != std::string::npos || t.find("recognition") != std::string::npos) lines.push_back(t);
        EXPECT_EQ(lines, c.lines);
        const auto t = texts(items);
        EXPECT_NE(std::find(t.begin(), t.end(), "Testing Summary"), t.end());
        for (const PrintItem& it : items)
            if (it.kind == PrintItem::Frame) {
                if (frameTop == 0) frameTop = it.y;
                EXPECT_EQ(it.y, frameTop);
            }
    }
}

TEST(PrintLayout, ProgressChartGridAndNoCurveWithoutRuns) {
    pv::ProgressPrintInput in;
    const auto items = pv::layoutProgressPage(head(), in, kMeasure);
    const PrintItem* frame = nullptr;
    for (const PrintItem& it : items)
        if (it.kind == PrintItem::Frame) frame = &it;
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->x, 2160);
    EXPECT_EQ(frame->x2, 9360);
    // The height is 2900 twips for 0 to 100 percent, that is 29 per percent, plus a margin of 290
    // above and below. The 100.0 and 0.0 labels sit on those margins.
    EXPECT_EQ(frame->y - frame->y2, 3480);
    EXPECT_EQ(frame->pen, 24);
    const PrintItem* hundred = find(items, "100.0");
    // The blank before 0.0 is part of the printed text, and the lookup needs it to match.
    const PrintItem* zero = find(items, " 0.0");
    ASSERT_TRUE(hundred && zero);
    EXPECT_EQ(hundred->y, frame->y - 290);
    EXPECT_EQ(zero->y, frame->y2 + 290);
    for (int k = 0; k < 10; ++k) {
        const PrintItem* label = find(items, std::to_string(1 + k));
        ASSERT_NE(label, nullptr) << k;
        // The frame's 7200 twips are split into 11 steps of 654 (7200 / 11, rounded down). Label 1
        // stands one step in, at 2160 + 654 = 2814, and label 10 at 8700.
        EXPECT_EQ(label->x, 2814 + 654 * k);
    }
    EXPECT_TRUE(std::none_of(items.begin(), items.end(), [](const PrintItem& it) { return it.kind == PrintItem::Dot; }));
    EXPECT_NE(find(items, "Performance Assessment over Time"), nullptr);
    EXPECT_NE(find(items, "Number of Runs"), nullptr);
    EXPECT_EQ(find(items, "Percent Correct (%)")->kind, PrintItem::TextTurned);
}

TEST(PrintLayout, TwentyFiveRunsStepTheLabelsAndPlaceTheCurve) {
    pv::ProgressPrintInput in;
    for (int i = 0; i < 25; ++i) in.ProgressScores.push_back(4.0 * i);
    const auto items = pv::layoutProgressPage(head(), in, kMeasure);
    // Ten labels have to span 25 runs, so they go up by 3: 1, 4, 7 and on to 28. With ten runs or
    // fewer to show, "2" would be there; here it must not be.
    for (int k = 0; k < 10; ++k) EXPECT_NE(find(items, std::to_string(1 + 3 * k)), nullptr) << k;
    EXPECT_EQ(find(items, "2"), nullptr);
    int top = 0;
    for (const PrintItem& it : items)
        if (it.kind == PrintItem::Frame) top = it.y;
    std::vector<const PrintItem*> dots;
    for (const PrintItem& it : items)
        if (it.kind == PrintItem::Dot) dots.push_back(&it);
    // Stops the test here if the count is wrong, since the loop below indexes all 25 dots.
    ASSERT_EQ(dots.size(), 25u);
    for (int i = 1; i <= 25; ++i) {
        // One run is a third of a label step, 654 / 3 = 218. Run 25 lands at 2814 + 218 * 24 =
        // 8046, exactly where the label "25" stands.
        EXPECT_EQ(dots[std::size_t(i - 1)]->x, 2814 + 218 * (i - 1)) << i;
        // top - 3190 is the 0 percent line (2900 + 290 below the frame's top). Run 2 scores 4
        // percent, which lifts it by 116 to top - 3074.
        EXPECT_EQ(dots[std::size_t(i - 1)]->y, top - 3190 + int(4.0 * (i - 1) * 2900 * 0.01)) << i;
        EXPECT_EQ(dots[std::size_t(i - 1)]->rgb, pv::PrintRed);
    }
}

namespace {

// Choice 1 ("da") is not offered, while choices 0 and 2 are. The matrix is one flat array with 100
// cells to a row, so cell (2, 2) is index 202. Tests change the returned copy to suit their case.
pv::TestPrintInput threeChoiceTest() {
    pv::TestPrintInput in;
    pv::ResultReportInput& r = in.report;
    r.ConfigFile = "/clinic/pv/configs/cons.PV";
    in.ProgramFolder = "/clinic/pv/";
    r.ProjectTitle = "Consonants A";
    r.NotesText = "quiet room";
    r.CurrentTrial = 6;
    r.StartTimeText = "10:00:00";
    r.EndTimeText = "10:05:00";
    r.RunScore = 66.666;
    r.ChoiceCount = 3;
    r.ChoiceLabels = {"ba", "da", "gaaaa"};
    r.ChoiceOffered = {1, 0, 1};
    r.ConfusionMatrix[0 * 100 + 0] = 2;
    r.ConfusionMatrix[0 * 100 + 2] = 1;
    r.ConfusionMatrix[2 * 100 + 2] = 12;
    r.trials.resize(6);
    return in;
}

}  // namespace

TEST(PrintLayout, TestResultsSectionsInOrder) {
    pv::TestPrintInput in = threeChoiceTest();
    in.report.NoiseEnabled = 1;
    in.report.NoiseType = 1;
    in.report.NoiseSnrDb = 5;
    in.report.NoiseMarginMs = 250;
    in.report.ProcessingEnabled = 1;
    in.left.ChannelCount = 8;
    in.left.AnalysisLowHz = 200;
    in.left.AnalysisHighHz = 7000;
    in.left.AnalysisSlope = 24;
    const auto t = texts(pv::layoutTestResultsPage(head(), in, kMeasure));
    // The configuration path is shown relative to ProgramFolder, and the score 66.666 is rounded
    // to two decimals. With Bilateral not set there is one vocoder block, whose heading names no
    // ear.
    const std::vector<std::string> expectedStart = {
        "Session Name: morning", "Consonants Result", "Fri Dec 18 15:50:00 2026", "Testing Results",
        "[TEST_COMMENTS]", "Test Comments: quiet room", "Configuration File: configs/cons.PV",
        "Configuration List:   Consonants A", "Number of Trials: 6", "Total Testing Period: 10:00:00 - 10:05:00",
        "[RECOGNITION_SCORE]", "Percent Correct: 66.67 %", "[NOISE_PARAMETER]", "Signal-to-Noise Ratio:   5.0 (dB) ",
        "Extra Noise Duration:    250 (ms) ", "Type of Noise: Speech-Shaped Noise", "[VOCODER_PARAMETER]",
        "The Number of Channel:  8  Carrier Type: NOISE",
        "Analysis Frequency and Slope (Hz): 200.0 - 7000.0 (Hz) and 24 (dB/octave)"};
    // Guards the iterator range below, which would run past the end of a shorter list. Whatever
    // follows these lines, such as the matrix, is not compared here.
    ASSERT_GE(t.size(), expectedStart.size());
    EXPECT_EQ(std::vector<std::string>(t.begin(), t.begin() + long(expectedStart.size())), expectedStart);
}

TEST(PrintLayout, MatrixLeavesUnselectedChoicesBlank) {
    const pv::TestPrintInput in = threeChoiceTest();
    const auto items = pv::layoutTestResultsPage(head(), in, kMeasure);
    const PrintItem* heading = find(items, "[CONFUSION_MATRIX]");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(find(items, "da"), nullptr);  // not selected: no line
    const PrintItem* ba = find(items, "ba");
    const PrintItem* ga = find(items, "gaaaa");
    ASSERT_TRUE(ba && ga);
    EXPECT_EQ(ba->y - ga->y, 2 * 240);  // the blank line of "da" stays
    // Label column: widest label + 72; cell: widest count + 72, at least a line.
    const int labelColumn = 500 + 72, cell = std::max(200 + 72, 240);
    std::vector<std::pair<int, std::string>> row0, row2;
    for (const PrintItem& it : items) {
        // x > 1440 leaves out the row's own label, which starts at the left margin.
        if (it.y == ba->y && it.x > 1440) row0.push_back({it.x, it.text});
        if (it.y == ga->y && it.x > 1440) row2.push_back({it.x, it.text});
    }
    using Row = std::vector<std::pair<int, std::string>>;
    // The column of "da" keeps its width just as its row keeps its line: the first count stands at
    // 2012 and the next two cells on, at 2556. A count of zero between offered choices prints as
    // "-".
    EXPECT_EQ(row0, (Row{{1440 + labelColumn, "2"}, {1440 + labelColumn + 2 * cell, "1"}}));
    EXPECT_EQ(row2, (Row{{1440 + labelColumn, "-"}, {1440 + labelColumn + 2 * cell, "12"}}));
}

TEST(PrintLayout, FusionTestPrintsMeanRatingsOnly) {
    pv::TestPrintInput in = threeChoiceTest();
    pv::ResultReportInput& r = in.report;
    r.FusionTest = 1;
    r.CategoryOn = 1;
    r.CategoryCount = 1;
    r.CategoryNames[0] = "Vowel";
    r.CategoryValueCount[0] = 2;
    r.CategoryValueNames[0] = {"a", "i"};
    r.RatingValues = {1.0, 2.0, 4.0};
    r.CurrentTrial = 2;
    // The speaker fields index RatingValues. Both trials have value "a": the first fields give 1.0
    // and 2.0, mean 1.5, and the second give 4.0 twice, mean 4.0. The input still holds six
    // trials, but CurrentTrial is 2 and the expected means come from the first two alone.
    r.trials[0].category[0] = 0, r.trials[0].speaker1 = 0, r.trials[0].speaker2 = 2;
    r.trials[1].category[0] = 0, r.trials[1].speaker1 = 1, r.trials[1].speaker2 = 2;
    const auto items = pv::layoutTestResultsPage(head(), in, kMeasure);
    EXPECT_EQ(find(items, "[RECOGNITION_SCORE]"), nullptr);
    EXPECT_EQ(find(items, "[CONFUSION_MATRIX]"), nullptr);
    const PrintItem* sub = find(items, "[SUBGROUP_ANALYSIS]");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->x, 1440);  // no matrix: the right-hand column is the left one
    EXPECT_NE(find(items, "a:"), nullptr);
    EXPECT_NE(find(items, " 1.5   4.0"), nullptr);
    EXPECT_EQ(find(items, "i:"), nullptr);  // no position with this value
}

TEST(PrintLayout, SeparateEarsPrintBothBlocks) {
    pv::TestPrintInput in = threeChoiceTest();
    in.report.ProcessingEnabled = 1;
    in.Bilateral = 1;
    // Each ear is described by its own processor type: 1 prints a filtering block and 0 a vocoder
    // block, so one page can hold both kinds.
    in.left.ProcessorType = 1;
    in.right.ProcessorType = 0;
    in.right.CarrierType = 1;
    const auto t = texts(pv::layoutTestResultsPage(head(), in, kMeasure));
    // Looks for a whole line and ignores where it stands, so this test does not fix the order of
    // the two blocks.
    auto has = [&t](const std::string& s) { return std::find(t.begin(), t.end(), s) != t.end(); };
    EXPECT_TRUE(has("[FILTERING_PARAMETER_LEFT_CHANNEL]"));
    // The frequencies and slopes were left unset and are still printed, as zeros.
    EXPECT_TRUE(has("Filter Cutoff Frequency:   0.0 -   0.0 (Hz) Slope: 0(dB/octave)"));
    EXPECT_TRUE(has("[VOCODER_PARAMETER_RIGHT_CHANNEL]"));
    EXPECT_TRUE(has("Carrier Frequency and Slope (Hz):   0.0 -   0.0 (Hz) and 0 (dB/octave)"));
    EXPECT_TRUE(has("The Number of Channel:  0  Carrier Type: SINEWAVE"));
}
