// Layout of the result screens, measured with a fixed-pitch stand-in font:
// every character 10 pixels wide, lines 20 pixels high.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "document/PravolinDoc.h"
#include "platform/MessageSink.h"
#include "results/ResultScreenText.h"

namespace {

using pv::ScreenBlack;
using pv::ScreenBlue;
using pv::ScreenRed;
using pv::ScreenItem;

// Expected positions can be worked out by hand: a text's width is its byte count times 10, so
// "Percent Correct:" with 16 characters is 160 wide. Trailing blanks count too, which is why "ba:
// " takes 40.
pv::TextMeasure fixedPitch() {
    pv::TextMeasure m;
    m.width = [](const std::string& s) { return static_cast<int>(s.size()) * 10; };
    m.lineHeight = 20;
    return m;
}

// Turns the int loop counters into subscripts without a check; a negative value would wrap to a
// huge index.
std::size_t ix(int i) { return static_cast<std::size_t>(i); }

// Three choices ba, da, ga; four trials (ba->ba, da->ga, ga->ga, ba->ba);
// one feature "Place" (ba, da front; ga back); one category row "Vowel"
// with the values a, i, u (ba and da are a, ga is i).
struct SmallRun {
    // Declared before doc, so it is built first and destroyed last and is in place for the
    // document's whole life.
    pv::ScopedRecordingSink sink;
    std::unique_ptr<CPravolinDoc> doc = std::make_unique<CPravolinDoc>();

    // Writes the document's fields directly instead of running a test, so totals, matrices and
    // percentages must be kept in step by hand when a trial is changed.
    SmallRun() {
        CPravolinDoc& d = *doc;
        d.ChoiceCount = 3;
        d.ChoiceLabels[0] = "ba";
        d.ChoiceLabels[1] = "da";
        d.ChoiceLabels[2] = "ga";
        // Clears all offers first, so that exactly the three choices set next are offered,
        // whatever the document started with.
        d.ChoiceOffered.fill(0);
        for (int i = 0; i < 3; ++i) d.ChoiceOffered[ix(i)] = 1;
        d.TokenCount = 3;
        for (int t = 0; t < 3; ++t) {
            d.TokenAnswer[ix(t)] = t;
            d.TokenFiles[ix(t)] = "tok" + std::to_string(t) + ".wav";
            // TokenLabels is one flat array with MaxTokenTexts places per token: label 1 of token
            // 2 sits at 2 * MaxTokenTexts + 1 and holds "da".
            for (int k = 0; k < 3; ++k) d.TokenLabels[ix(t) * pv::MaxTokenTexts + ix(k)] = d.ChoiceLabels[ix(k)];
        }
        // Presented and answered choice per trial. The pairs 0-0, 1-2, 2-2 and 0-0 agree three
        // times, which gives the CorrectCount of 3 and the RunScore of 3 / 4 = 75 below.
        const int order[4] = {0, 1, 2, 0}, answers[4] = {0, 2, 2, 0};
        d.TrialCount = 4;
        d.CurrentTrial = 4;
        for (int p = 0; p < 4; ++p) {
            d.TrialOrder[ix(p)] = order[p];
            d.Responses[ix(p)] = answers[p];
            // Rows are the presented choice, columns the answer. The four trials leave [0][0] = 2,
            // [1][2] = 1 and [2][2] = 1; the += counts on a matrix that starts at zero.
            d.ConfusionMatrix[ix(order[p])][ix(answers[p])] += 1;
        }
        d.CorrectCount = 3;
        d.RunScore = 75.0;
        d.StartTimeText = "10:00:00";
        d.EndTimeText = "10:05:00";
        d.PageTrain.RepeatUntilCorrect = 0;
        d.LocalizationTest = 0;
        d.WordTraining = 0;
        d.FusionTest = 0;
        d.RatingListOn = 0;

        d.FeatureOn = 1;
        d.FeatureCount = 1;
        d.FeatureNames[0] = "Place";
        d.FeatureValueCount[0] = 2;
        d.FeatureValueNames[0][0] = "front";
        d.FeatureValueNames[0][1] = "back";
        // One value index per choice: ba and da point to "front" (0), ga to "back" (1).
        d.FeatureCodes[0][0] = 0;
        d.FeatureCodes[0][1] = 0;
        d.FeatureCodes[0][2] = 1;
        // The confusion matrix folded through the feature codes: ba->ba twice gives [0][0] = 2,
        // da->ga gives [0][1] = 1, ga->ga gives [1][1] = 1. The diagonal holds 3 of 4 trials,
        // hence the 75 percent below.
        d.FeatureMatrices[0][0][0] = 2;
        d.FeatureMatrices[0][0][1] = 1;
        d.FeatureMatrices[0][1][1] = 1;
        d.FeatureInfoPercent[0] = 40.5;
        d.FeatureCorrectPercent[0] = 75.0;

        d.CategoryOn = 1;
        d.CategoryCount = 1;
        d.CategoryNames[0] = "Vowel";
        // No token carries the third value "u", so the tests can check that a value without trials
        // is left out.
        d.CategoryValueCount[0] = 3;
        d.CategoryValueNames[0][0] = "a";
        d.CategoryValueNames[0][1] = "i";
        d.CategoryValueNames[0][2] = "u";
        d.TokenCategory[0][0] = 0;
        d.TokenCategory[0][1] = 0;
        d.TokenCategory[0][2] = 1;
        // Trials 0, 1 and 3 present an "a" token and da->ga is the one missed, so 2 of 3 are
        // correct; the single "i" trial is correct.
        d.CategoryTrialCounts[0][0] = 3;
        d.CategoryCorrectCounts[0][0] = 2;
        d.CategoryTrialCounts[0][1] = 1;
        d.CategoryCorrectCounts[0][1] = 1;
    }
};

// Compares the whole item, so a text at another position or in another colour counts as missing.
bool has(const pv::ScreenDrawing& d, const ScreenItem& item) {
    for (const ScreenItem& i : d.items)
        if (i == item) return true;
    return false;
}

// Ignores position and colour, which makes it the check for texts that must appear nowhere. It
// matches whole texts: looking for "u" does not find "Current Trial:".
bool hasText(const pv::ScreenDrawing& d, const std::string& text) {
    for (const ScreenItem& i : d.items)
        if (i.text == text) return true;
    return false;
}

// Checks presence only: extra items and the order of drawing go unnoticed, so what must be absent
// needs its own check. EXPECT lets one run report every missing item, and std::hex comes last so
// that the coordinates still print in decimal.
void expectAll(const pv::ScreenDrawing& d, const std::vector<ScreenItem>& expected) {
    for (const ScreenItem& e : expected)
        EXPECT_TRUE(has(d, e)) << "missing \"" << e.text << "\" at (" << e.x << ", " << e.y << ") colour " << std::hex
                               << e.color;
}

// The summary: labels at 40, values at 40 + 160 ("Percent Correct:") + 20.
const std::vector<ScreenItem> summaryItems = {
    {40, 20, "Total Trials:", ScreenBlack},      {220, 20, "4", ScreenBlack},
    {40, 40, "Current Trial:", ScreenBlack},     {220, 40, "4", ScreenBlack},
    {40, 60, "Correct Trials:", ScreenBlack},    {220, 60, "3", ScreenBlack},
    {40, 80, "Percent Correct:", ScreenBlack},   {220, 80, "75.00", ScreenBlack},
    {40, 100, "Place:", ScreenBlack},            {220, 100, "40.50 and 75.00 (%)", ScreenBlack},
    {40, 140, "Test Period:", ScreenBlack},      {220, 140, "10:00:00 - 10:05:00", ScreenBlack},
};

// In the right-hand column the tables start their cells 20 past the widest label: "front" is 50
// wide, so its cells begin at 450 + 50 + 20 = 520 and a centred digit at 528, the next one 26
// further at 554. "a" is 10 wide, which puts the category figures at 480. One blank line parts the
// two tables, so "Vowel" follows the row at 60 at 100.
TEST(ResultScreenText, TestResultsScreenOfASmallRun) {
    SmallRun run;
    const pv::ScreenDrawing d = pv::testResultsDrawing(*run.doc, fixedPitch());
    expectAll(d, summaryItems);
    // Confusion table from y 180: label column "ba: " 40 wide, cells 10 + 16
    // wide from x 100, each text centred (8 in).
    expectAll(d, {
                     {40, 180, "ba:", ScreenBlack}, {108, 180, "2", ScreenRed},  {134, 180, "-", ScreenBlack},
                     {160, 180, "-", ScreenBlack},  {40, 200, "da:", ScreenBlack}, {108, 200, "-", ScreenBlack},
                     {134, 200, "-", ScreenBlack},  {160, 200, "1", ScreenBlue}, {40, 220, "ga:", ScreenBlack},
                     {160, 220, "1", ScreenRed},
                 });
    // The right-hand column at 40 + the summary's value end (220 + 190).
    expectAll(d, {
                     {450, 20, "Place", ScreenRed},      {450, 40, "front", ScreenBlue},
                     {528, 40, "2", ScreenBlack},        {554, 40, "1", ScreenBlack},
                     {450, 60, "back", ScreenBlue},      {528, 60, "0", ScreenBlack},
                     {554, 60, "1", ScreenBlack},        {450, 100, "Vowel", ScreenRed},
                     {450, 120, "a", ScreenBlue},        {480, 120, " 2 / 3 = 66.7", ScreenBlack},
                     {450, 140, "i", ScreenBlue},        {480, 140, " 1 / 1 = 100.0", ScreenBlack},
                 });
    EXPECT_FALSE(hasText(d, "u"));  // never presented
    EXPECT_FALSE(hasText(d, "Response(T/C/W):"));
    EXPECT_FALSE(hasText(d, "Mean Repeats:"));
    // The widest reach is " 1 / 1 = 100.0" at 480, 14 characters or 140 wide.
    EXPECT_EQ(d.contentWidth, 480 + 140);
    // The confusion table ends lowest, at 240; the category rows on the right stop at 160.
    EXPECT_EQ(d.contentHeight, 180 + 3 * 20);
}

TEST(ResultScreenText, BeforeAnyAnswerZerosAndDashes) {
    SmallRun run;
    CPravolinDoc& doc = *run.doc;
    doc.CurrentTrial = 0;
    doc.CorrectCount = 0;
    // With no answers the score may be 0 / 0. The screen must show this NaN as " 0.00".
    doc.RunScore = std::numeric_limits<double>::quiet_NaN();
    // Printed plainly, a negative zero, or a tiny negative number rounded to two places, reads
    // "-0.00"; both have to come out as " 0.00".
    doc.FeatureInfoPercent[0] = -0.0;
    doc.FeatureCorrectPercent[0] = -1e-12;
    for (auto& row : doc.ConfusionMatrix) row.fill(0);
    // Only the trial counts are cleared; the correct counts stay, so a value is left out because
    // it has no trials.
    for (auto& row : doc.CategoryTrialCounts) row.fill(0);
    const pv::ScreenDrawing d = pv::testResultsDrawing(doc, fixedPitch());
    expectAll(d, {{220, 40, "0", ScreenBlack}, {220, 80, " 0.00", ScreenBlack},
                  {220, 100, " 0.00 and  0.00 (%)", ScreenBlack}});
    // Counted so that the loop cannot pass by finding nothing: three offered choices must give 3 *
    // 3 = 9 dashes.
    int cells = 0;
    for (const ScreenItem& i : d.items) {
        // Below 180 and left of 450 lies just the confusion table; the summary is above it and the
        // feature and category tables are to its right.
        if (i.y < 180 || i.x >= 450) continue;
        if (i.x == 40) continue;  // row labels
        EXPECT_EQ(i.text, "-");
        EXPECT_EQ(i.color, ScreenBlack);
        ++cells;
    }
    EXPECT_EQ(cells, 9);
    for (const ScreenItem& i : d.items) {
        EXPECT_EQ(i.text.find("nan"), std::string::npos) << i.text;
        // A lone "-" in an empty cell and the " - " of the test period do not match "-0", so this
        // search hits only negative zeros and the like.
        EXPECT_EQ(i.text.find("-0"), std::string::npos) << i.text;
    }
    // The category table shows its name and no value.
    EXPECT_TRUE(has(d, {450, 100, "Vowel", ScreenRed}));
    EXPECT_FALSE(hasText(d, "a"));
}

TEST(ResultScreenText, ChoicesNotOfferedLeaveRowsOutAndColumnsEmpty) {
    SmallRun run;
    // Withdraws da although one trial presented it, so its row, with the da->ga answer, must
    // vanish from the table.
    run.doc->ChoiceOffered[1] = 0;
    pv::ScreenDrawing d = pv::testResultsDrawing(*run.doc, fixedPitch());
    // Rows ba and ga on consecutive lines; the second column stays empty.
    expectAll(d, {{40, 180, "ba:", ScreenBlack}, {40, 200, "ga:", ScreenBlack}, {160, 200, "1", ScreenRed}});
    EXPECT_FALSE(hasText(d, "da:"));
    for (const ScreenItem& i : d.items) {
        if (i.y >= 180 && i.x < 450) {
            // 134 is where the centred texts of the second column would stand: 100 + 26 + 8. The
            // ga column keeps its own place at 160 instead of moving left.
            EXPECT_NE(i.x, 134) << i.text;
        }
    }
    EXPECT_EQ(d.contentHeight, 180 + 3 * 20);  // every choice counts for the height

    // Nothing offered: no rows, but the columns keep their width. With long
    // labels the table is wider than the summary values.
    run.doc->ChoiceOffered.fill(0);
    run.doc->ChoiceLabels[0] = std::string(40, 'x');  // "xx..x: " is 420 wide
    d = pv::testResultsDrawing(*run.doc, fixedPitch());
    for (const ScreenItem& i : d.items) {
        // The sum is 558, the right edge the table would have. Nothing may be drawn in its area
        // once no choice is offered.
        EXPECT_TRUE(i.y < 180 || i.x >= 40 + 420 + 20 + 3 * 26) << i.text;
    }
    // The right-hand column starts 40 beyond whichever reaches further, the summary values (410)
    // or the table (558), so here it moves from 450 to 598.
    EXPECT_TRUE(has(d, {40 + 40 + 420 + 20 + 3 * 26, 20, "Place", ScreenRed}));
}

TEST(ResultScreenText, MeanRepeatsLineOnlyWithRepeatUntilCorrect) {
    SmallRun run;
    run.doc->PageTrain.RepeatUntilCorrect = 1;
    // The mean counts the final answer as well: (4 + 2) / 4 = 1.50. The line fills the gap at y
    // 120, so "Test Period:" stays at 140.
    run.doc->WrongAttempts[1] = 2;  // 2 wrong attempts over 4 trials
    const pv::ScreenDrawing d = pv::testResultsDrawing(*run.doc, fixedPitch());
    expectAll(d, {{40, 120, "Mean Repeats:", ScreenBlack},
                  {220, 120, "1.50 (times)", ScreenBlack},
                  {40, 140, "Test Period:", ScreenBlack}});
}

TEST(ResultScreenText, LocalizationShowsRmsErrorsPerSpeaker) {
    SmallRun run;
    CPravolinDoc& doc = *run.doc;
    doc.LocalizationTest = 1;
    doc.SpeakerLocation = 1;
    // One step between speakers counts as 15. For the second speaker one answer of four is a step
    // off, so the error is sqrt(15 * 15 / 4) = 7.50.
    doc.ASIOControl.SpeakerSeparation = 15.0;
    doc.FeatureOn = 0;
    doc.CategoryOn = 0;
    // In this mode the run score is printed as the RMS error and not as a percentage.
    doc.RunScore = 7.5;
    doc.ConfusionMatrix[1].fill(0);
    doc.ConfusionMatrix[1][0] = 1;  // one answer one speaker off
    doc.ConfusionMatrix[1][1] = 3;
    // A speaker without answers has no error to average; its line shows 999.90 in place of a
    // division by zero.
    doc.ConfusionMatrix[2].fill(0);  // an empty row
    const pv::ScreenDrawing d = pv::testResultsDrawing(doc, fixedPitch());
    // Summary value start 220 plus the 190 of the test period text, plus the gap of 40; the
    // feature line, equally wide, is switched off here.
    const int x2 = 40 + 220 + 190;
    expectAll(d, {{40, 80, "RMS Error:", ScreenBlack},
                  {220, 80, " 7.50", ScreenBlack},
                  {x2, 20, "Speaker #1 RMS Error:   0.00", ScreenBlack},
                  {x2, 40, "Speaker #2 RMS Error:   7.50", ScreenBlack},
                  {x2, 60, "Speaker #3 RMS Error:  999.90", ScreenBlack}});
}

TEST(ResultScreenText, FusionTestShowsMeanRatingsPerCategoryValue) {
    SmallRun run;
    CPravolinDoc& doc = *run.doc;
    doc.FusionTest = 1;
    // The speaker arrays below hold indexes into these ratings, so the screen averages 1, 2 and 4
    // and not the indexes.
    doc.RatingValues[0] = 1.0;
    doc.RatingValues[1] = 2.0;
    doc.RatingValues[2] = 4.0;
    // For "a" the first choices rate 1, 2, 1, mean 1.3, and the second ones 4, 4, 2, mean 3.3. For
    // "i" the first rates 4.0, and the missing second choice leaves 0.0.
    const int first[4] = {0, 1, 2, 0}, second[4] = {2, 2, -1, 1};  // -1: no second choice
    for (int p = 0; p < 4; ++p) {
        doc.FusionSpeaker1[ix(p)] = first[p];
        doc.FusionSpeaker2[ix(p)] = second[p];
    }
    const pv::ScreenDrawing d = pv::testResultsDrawing(doc, fixedPitch());
    // Value a: positions 0, 1, 3; value i: position 2; u never.
    expectAll(d, {{450, 120, "a", ScreenBlue},
                  {480, 120, " 1.3  3.3", ScreenBlack},
                  {450, 140, "i", ScreenBlue},
                  {480, 140, " 4.0  0.0", ScreenBlack}});
    EXPECT_FALSE(hasText(d, "u"));
}

TEST(ResultScreenText, RatingTestsShowTheExactRatingSums) {
    SmallRun run;
    CPravolinDoc& doc = *run.doc;
    doc.RatingListOn = 1;
    // The sum of 4.5 must win over the whole-number count of 4: 4.5 / 3 = 1.5, where the count
    // would give 1.3. A whole sum such as 1.0 prints without decimals.
    doc.CategoryRatingSums[0][0] = 4.5;  // counted as 4
    doc.CategoryCorrectCounts[0][0] = 4;
    doc.CategoryRatingSums[0][1] = 1.0;
    const pv::ScreenDrawing d = pv::testResultsDrawing(doc, fixedPitch());
    expectAll(d, {{480, 120, " 4.5 / 3 =  1.5", ScreenBlack}, {480, 140, " 1 / 1 =  1.0", ScreenBlack}});
}

TEST(ResultScreenText, WordTrainingTableCoversTheTrackedPhoneme) {
    SmallRun run;
    CPravolinDoc& doc = *run.doc;
    doc.WordTraining = 1;
    // Index of the category row whose values label the table. The labels keep their trailing blank
    // here, unlike "ba:" in the ordinary table, and the first cell text stands at 90 + 8 = 98.
    doc.PageTetris.TrackedPhoneme = 0;  // the values a, i, u
    const pv::ScreenDrawing d = pv::testResultsDrawing(doc, fixedPitch());
    // Labels "a: " 30 wide; cells from 40 + 30 + 20.
    expectAll(d, {{40, 180, "a: ", ScreenBlack}, {40, 200, "i: ", ScreenBlack}, {40, 220, "u: ", ScreenBlack},
                  {98, 180, "2", ScreenRed}});
    // No feature nor category tables in word training.
    EXPECT_FALSE(hasText(d, "front"));
    EXPECT_FALSE(hasText(d, "Vowel"));
}

TEST(ResultScreenText, TrialListShowsTheAnsweredTrials) {
    SmallRun run;
    // The fourth trial keeps its stored answer, so the list has to stop at CurrentTrial and not at
    // TrialCount.
    run.doc->CurrentTrial = 3;  // stopped before the last trial
    const pv::ScreenDrawing d = pv::trialListDrawing(*run.doc, fixedPitch());
    expectAll(d, {{40, 40, "Current Trial:", ScreenBlack},
                  {220, 40, "3", ScreenBlack},
                  {220, 100, "40.50 and 75.00 (%)", ScreenBlack},{40, 180, "ba ==>> ba", ScreenRed},
                  {40, 200, "da >>>> ga", ScreenBlack},
                  {40, 220, "ga ==>> ga", ScreenRed},
                  // Categories at the value end (410) + 80.
                  {490, 20, "Vowel", ScreenRed},
                  {490, 40, "a", ScreenBlue},
                  {520, 40, " 2 / 3 = 66.7", ScreenBlack}});
    // The fourth trial would read just like the first, so only its position at y 240 tells them
    // apart.
    EXPECT_FALSE(has(d, {40, 240, "ba ==>> ba", ScreenRed}));
    EXPECT_EQ(d.contentHeight, 180 + 3 * 20);
    // "a" is 10 wide plus the gap of 20, so the figures start at 520; the longest, " 1 / 1 =
    // 100.0", takes 140.
    EXPECT_EQ(d.contentWidth, 520 + 140);
}

TEST(ResultScreenText, ProjectInformationColumns) {
    SmallRun run;
    CPravolinDoc& doc = *run.doc;
    doc.SubjectConfigDlg.SubjectLastName = "Doe";
    doc.SubjectConfigDlg.SubjectFirstName = "Jo";
    doc.CurrentSessionName = "s1";
    doc.ProjectTitle = "Consonants";
    // The line "3, 2, 4" shows the stored TrialCount of 4, not the product of three tokens and two
    // repeats.
    doc.PageShow.SetRepeats = 2;
    doc.PageLayout.ShortcutsOn = 1;
    // One character per choice in order, so the map is shorter than the list of choices and the
    // third must not read past its end.
    doc.PageLayout.ShortcutMap = "AB";  // nothing for the third choice
    // Each table column is as wide as its longest text plus four characters: "Lists" gives 20 + 90
    // = 110, "Map" 110 + 70 = 180, and in the token table "Wave File" gives 80 + 130 = 210.
    const pv::ScreenDrawing d = pv::projectInfoDrawing(doc, fixedPitch());
    // Values at 20 + 220 ("Path of Speech Tokens:") + 40.
    expectAll(d, {{20, 20, "Subject Name:", ScreenBlack},
                  {280, 20, "Doe, Jo (s1)", ScreenBlue},
                  {280, 60, "", ScreenBlue},
                  {280, 120, "3", ScreenBlue},
                  {20, 140, "Tokens,Repeat,Trials:", ScreenBlack},
                  {280, 140, "3, 2, 4", ScreenBlue},
                  {20, 160, "The Working Path: ", ScreenBlack}});
    // Choice table at 20 + 9 h: Lists (5 wide), Map (3), Place (5), Bitmap.
    expectAll(d, {{20, 200, "Lists", ScreenRed},
                  {20, 220, "ba", ScreenBlack},
                  {110, 200, "Map", ScreenRed},
                  {110, 240, "B", ScreenBlue},
                  {180, 200, "Place", ScreenRed},
                  {180, 260, "back", ScreenBlue},
                  {270, 200, "Bitmap", ScreenRed}});
    for (const ScreenItem& i : d.items) {
        // Accepts either no item at all or an empty one in the third choice's map cell.
        if (i.x == 110 && i.y == 260) {
            EXPECT_EQ(i.text, "");
        }
    }
    // Token table (3 + 2) lines lower: No, Wave File, Choice, Vowel.
    expectAll(d, {{20, 300, "No", ScreenRed},
                  {20, 320, "1", ScreenBlack},
                  {80, 300, "Wave File", ScreenRed},
                  {80, 340, "tok1.wav", ScreenBlue},
                  {210, 300, "Choice", ScreenRed},
                  {210, 360, "ga", ScreenBlue},
                  {310, 300, "Vowel", ScreenRed},
                  {310, 360, "i", ScreenBlack}});
    // The token table has its heading at 300 and three token rows, four lines in all.
    EXPECT_EQ(d.contentHeight, 300 + 4 * 20);
}

struct ScrollCase {
    const char* name;
    pv::ScrollKey key;
    // Offsets place the content relative to the client area: 0 is the start and negative values
    // are scrolled right or down.
    int x, y;          // offsets before
    int wantX, wantY;  // after
};

class ResultScreenScroll : public ::testing::TestWithParam<ScrollCase> {};

// Client 400 x 300, content 1000 x 500.
TEST_P(ResultScreenScroll, MovesByHalfTheClientWithinTheContent) {
    const ScrollCase& c = GetParam();
    // Copies, because scrollResultOffsets changes its last two arguments in place and the
    // parameter is const.
    int x = c.x, y = c.y;
    pv::scrollResultOffsets(c.key, 400, 300, 1000, 500, x, y);
    EXPECT_EQ(x, c.wantX);
    EXPECT_EQ(y, c.wantY);
}

// A step is 200 across and 150 down. Right moves only while content remains beyond the edge: at
// -400 the right end is at 600, past 400, so it goes to -600, where the end meets the edge and it
// stays. Down at -300 stays too, although the content then ends at 200, above the client's bottom
// at 300; the offset is not pulled back. Up also resets a positive x. The lambda turns the case
// names into test names, so they must be unique and hold no blanks.
INSTANTIATE_TEST_SUITE_P(Keys, ResultScreenScroll,
                         ::testing::Values(ScrollCase{"LeftAtTheOrigin", pv::ScrollKey::Left, 0, 0, 0, 0},
                                           ScrollCase{"LeftCapsAtZero", pv::ScrollKey::Left, -100, 0, 0, 0},
                                           ScrollCase{"Right", pv::ScrollKey::Right, 0, 0, -200, 0},
                                           ScrollCase{"RightWhileContentLeft", pv::ScrollKey::Right, -400, 0, -600, 0},
                                           ScrollCase{"RightAtTheEnd", pv::ScrollKey::Right, -600, 0, -600, 0},
                                           ScrollCase{"Down", pv::ScrollKey::Down, 0, 0, 0, -150},
                                           ScrollCase{"DownAtTheEnd", pv::ScrollKey::Down, 0, -300, 0, -300},
                                           ScrollCase{"UpCapsAtZero", pv::ScrollKey::Up, 0, -100, 0, 0},
                                           ScrollCase{"Home", pv::ScrollKey::Home, -600, -300, 0, 0},
                                           ScrollCase{"PositiveNeverKept", pv::ScrollKey::Up, 50, 20, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
