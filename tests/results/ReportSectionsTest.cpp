// Sections of the result report for the kinds of test the consonant and
// word-training fixtures do not cover; every expected text is written out.
#include <gtest/gtest.h>

#include <limits>

#include "results/ReportFiles.h"

namespace {

// A plain substring search, so a bare match says nothing about where the text stands. The expected
// texts therefore carry a leading line break to pin the start of a line, and a closing blank line
// to prove that nothing more follows in the section.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Three choices, nothing else switched on.
pv::ResultReportInput base() {
    pv::ResultReportInput in;
    in.ChoiceCount = 3;
    in.ChoiceLabels = {"L", "C", "R"};
    in.ChoiceOffered = {1, 1, 1};
    in.RatingValues = {1.5, 2.5, 4.0};
    // No trials by default. A test that needs some raises both counters and resizes trials to the
    // same number.
    in.TrialCount = in.CurrentTrial = 0;
    return in;
}

// The input is taken by const reference, so a test can change one field and build the report again
// from the same object.
std::string report(const pv::ResultReportInput& in) { return pv::buildResultReport(in, 0); }

TEST(ReportSections, LocalizationPrintsRmsErrorsPerSpeaker) {
    pv::ResultReportInput in = base();
    in.LocalizationTest = 1;
    in.SpeakerLocation = 1;
    in.SpeakerSeparation = 15.0;
    // The matrix is flat with 100 cells to a row whatever ChoiceCount is, so the index is row *
    // 100 + column. Row 0 has both answers on the diagonal, error 0. Row 1 has one answer on each
    // side, 15 degrees off: sqrt((225 + 225) / 2) = 15. Row 2 has no answers and prints 999.90.
    in.ConfusionMatrix[0 * 100 + 0] = 2;
    in.ConfusionMatrix[1 * 100 + 0] = 1;
    in.ConfusionMatrix[1 * 100 + 2] = 1;
    // The overall figure is taken from this field and rounded to two decimals. It agrees with the
    // matrix: four answers with squared errors 0, 0, 225 and 225 give sqrt(450 / 4) = 10.6066.
    in.RunScore = 10.6066;
    EXPECT_TRUE(has(report(in), "[RECOGNITION_SCORE]\nMean RMS Errors:      10.61\n"
                                "Speaker RMS Errors:   0.00  15.00  999.90  \n\n"));
    in.SpeakerLocation = 2;  // left and right: plain percent correct
    EXPECT_TRUE(has(report(in), "[RECOGNITION_SCORE]\nPercent Correct:      10.61\n\n"));
}

TEST(ReportSections, FeatureWithoutAnswersKeepsTheInnerBlank) {
    pv::ResultReportInput in = base();
    in.FeatureOn = 1;
    in.FeatureCount = 1;
    // The blanks belong to the name and must survive in both places, which is why the expected
    // text has two blanks before the name and one before the colon or bracket.
    in.FeatureNames[0] = " Manner ";
    in.FeatureValueCount[0] = 1;
    in.FeatureValueNames[0] = {"all"};
    // All three choices share value 0, so the single row lists all three labels after its count,
    // in lower case.
    in.FeatureCodes[0] = {0, 0, 0};
    in.FeatureMatrices[0].assign(100 * 100, 0);
    const std::string text = report(in);
    EXPECT_TRUE(has(text, "Percent Correct:      0.00\nPercent of  Manner :     0.00 and  0.00 (%)\n\n")) << text;
    EXPECT_TRUE(has(text, "[ Manner ]\nall   0    l  c  r  \n\n")) << text;
}

TEST(ReportSections, DataMatrixVariants) {
    pv::ResultReportInput in = base();
    // With no choice offered the heading still appears, but no rows follow it.
    in.ChoiceOffered = {0, 0, 0};
    EXPECT_TRUE(has(report(in), "\n[DATA_MATRIX]\n\n"));
    EXPECT_FALSE(has(report(in), "L  "));

    in.ChoiceOffered = {1, 1, 1};
    in.TokenTextsInList = 1;
    in.CategoryOn = 1;
    in.CategoryCount = 1;
    in.CategoryNames[0] = "Side";
    in.CategoryValueCount[0] = 2;
    in.CategoryValueNames[0] = {"left", "right"};
    // The second value was never presented. It gets no line, which also avoids a division by zero;
    // the blank line straight after "left" proves it.
    in.CategoryTrialCounts[0] = {3, 0};
    in.CategoryCorrectCounts[0] = {2, 0};
    std::string text = report(in);
    EXPECT_FALSE(has(text, "[DATA_MATRIX]"));
    EXPECT_TRUE(has(text, "[Side]\nleft  2 / 3 = 66.7\n\n")) << text;

    // Rating tests: no matrix at all; the category line shows the exact sum
    // of the ratings and its mean, not the truncated count.
    in.TokenTextsInList = 0;
    in.RatingListOn = 1;
    // The truncated count differs from the sum on purpose: a report that used it would print 7 / 3
    // instead of 7.5 / 3.
    in.CategoryCorrectCounts[0] = {7, 0};
    in.CategoryRatingSums[0] = {7.5, 0.0};
    text = report(in);
    EXPECT_FALSE(has(text, "[DATA_MATRIX]"));
    EXPECT_FALSE(has(text, "L    0"));
    EXPECT_TRUE(has(text, "[Side]\nleft  7.5 / 3 =  2.5\n\n")) << text;
    // A whole sum prints without decimals, while the mean keeps one: 7 / 3 = 2.3.
    in.CategoryRatingSums[0] = {7.0, 0.0};
    EXPECT_TRUE(has(report(in), "[Side]\nleft  7 / 3 =  2.3\n\n"));
}

// Line breaks typed in the notes become blanks: the notes stay on the line
// of their code in the report and in the response list.
TEST(ReportSections, NotesWithLineBreaksStayOnTheirLine) {
    pv::ResultReportInput in = base();
    in.NotesTaken = 1;
    in.NotesCode = 41;
    // Covers all three kinds of line break. The pair \r\n must give one blank, not two.
    in.NotesText = "quiet\nroom\r\nleft ear\rfirst";
    EXPECT_TRUE(has(report(in), "\nCode and Notes:       41 quiet room left ear first\n")) << report(in);
    in.TrialCount = in.CurrentTrial = 1;
    in.trials.resize(1);
    EXPECT_TRUE(has(pv::buildResponseList(in, 0), "\nCode and Note: 41 quiet room left ear first\n"));
}

// A run that asked for no notes leaves the code and the comments empty.
TEST(ReportSections, ARunWithoutNotesHasAnEmptyCodeAndNote) {
    pv::ResultReportInput in = base();
    in.NotesCode = 7;  // whatever the fields still hold
    in.NotesText = "from the run before";
    in.TrialCount = in.CurrentTrial = 1;
    in.trials.resize(1);
    EXPECT_TRUE(has(report(in), "\nCode and Notes:       \n")) << report(in);
    EXPECT_TRUE(has(pv::buildResponseList(in, 0), "\nCode and Note: \n"));
    // Both outputs are joined so that one search shows the old notes appear in neither.
    EXPECT_FALSE(has(report(in) + pv::buildResponseList(in, 0), "from the run before"));
}

// Every value written on one line of the report or of the response list
// stays on it: its line breaks become blanks.
TEST(ReportSections, ValuesWithLineBreaksStayOnTheirLine) {
    using In = pv::ResultReportInput;
    struct Case {
        // A pointer to member lets one loop put the same broken text into a different field for
        // each case.
        std::string In::*field;
        bool inReport, inList;
        const char* report;  // the line the report shows
        const char* list;    // the line the response list shows
    } cases[] = {
        {&In::TaskListText, false, true, "", "\nTask: Consonants in quiet\n"},
        {&In::CurrentSessionName, true, true, "\nCurrent Session Name: Consonants in quiet\n",
         "\nSession: Consonants in quiet\n"},
        {&In::ProjectTitle, true, true, "\nConfiguration List:   Consonants in quiet\n", "\nProject: Consonants in quiet\n"},
        {&In::ConfigFile, true, true, "\nConfiguration File:   Consonants in quiet\n",
         "\nConfiguration: Consonants in quiet\n"},
        {&In::SubjectLastName, true, true, "\nLast and First Name:  Consonants in quiet, \n",
         "\nAccount: Consonants in quiet, \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        // A fresh input for each case, so that only the field under test holds line breaks.
        pv::ResultReportInput in = base();
        in.TrialCount = in.CurrentTrial = 1;
        in.trials.resize(1);
        in.*c.field = "Consonants\nin\r\nquiet";
        if (c.inReport) {
            EXPECT_TRUE(has(report(in), c.report)) << report(in);
        }
        if (c.inList) {
            EXPECT_TRUE(has(pv::buildResponseList(in, 0), c.list)) << pv::buildResponseList(in, 0);
        }
    }
    // Choice labels, category names and values in the response list, too.
    pv::ResultReportInput in = base();
    in.TrialCount = in.CurrentTrial = 1;
    in.trials.resize(1);
    in.ChoiceLabels[1] = "C\nC";
    in.CategoryOn = 1;
    in.CategoryCount = 1;
    // The list gives a category as its name, its number of values and then the values, each on its
    // own line, so a break left in would add a line and shift those after it.
    in.CategoryNames[0] = "Place of\narticulation";
    in.CategoryValueCount[0] = 1;
    in.CategoryValueNames[0] = {"front\nvowel"};
    EXPECT_TRUE(has(pv::buildResponseList(in, 0),
                    "Choice Number: 3\nL\nC C\nR\n\n[CATEGORY-LIST]\nCategory Number: 1\nPlace of articulation\n1\nfront vowel\n"))
        << pv::buildResponseList(in, 0);
}

TEST(ReportSections, FusionMatrixAndMeanRatings) {
    pv::ResultReportInput in = base();
    in.FusionTest = 1;
    in.CategoryOn = 1;
    in.CategoryCount = 1;
    in.CategoryNames[0] = "Pair";
    in.CategoryValueCount[0] = 2;
    in.CategoryValueNames[0] = {"ab", "cd"};
    in.TrialCount = in.CurrentTrial = 2;
    in.trials.resize(2);
    in.trials[0].token = 4;
    // SNum prints this value plus one: 1 shows as 2, and 0 in the next trial as 1.
    in.trials[0].soundCount = 1;
    // Speakers index RatingValues: 0 gives 1.5 and 2 gives 4.0.
    in.trials[0].speaker1 = 0;
    in.trials[0].speaker2 = 2;
    in.trials[0].diffusion1 = 1;
    in.trials[0].diffusion2 = 2;
    in.trials[0].category[0] = 1;
    in.trials[1].token = 12;
    in.trials[1].soundCount = 0;
    in.trials[1].speaker1 = -1;  // no choice made: no rating
    in.trials[1].speaker2 = 1;
    in.trials[1].category[0] = 1;
    const std::string text = report(in);
    EXPECT_TRUE(has(text, "[FUSION_MATRIX]\n  Seq# SNum FUS1 FUS2 DIF1 DIF2 RT#1 RT#2\n"
                          "   4    2    0    2    1    2  1.5  4.0   cd\n"
                          "  12    1   -1    1   -1   -1  0.0  2.5   cd\n\n"))
        << text;
    // A missing rating counts as 0 in the mean rather than being left out: (1.5 + 0) / 2 = 0.75
    // prints as 0.8, and (4.0 + 2.5) / 2 = 3.25 as 3.2, exact halves going to the even digit.
    // Value "ab" has no trials and so no line.
    EXPECT_TRUE(has(text, "[Pair]\ncd   0.8   3.2\n\n")) << text;
}

TEST(ReportSections, NoiseAndCarrierWords) {
    struct Case {
        int noiseType;
        const char* line;
    } cases[] = {{0, "Type of Noise:          White Noise\n\n"},
                 {1, "Type of Noise:          Speech-Shaped Noise\n\n"},
                 {5, "Total Signal Duration:  1000 (ms)\n\n"}};
    for (const Case& c : cases) {
        pv::ResultReportInput in = base();
        in.NoiseEnabled = 1;
        // Type 5 has no name, so its section must end right after the duration.
        in.NoiseType = c.noiseType;
        in.NoiseSnrDb = -3.0;
        in.NoiseMarginMs = 1000;
        const std::string text = report(in);
        EXPECT_TRUE(has(text, "[SNR_PARAMETER]\nSignal-to-Noise Ratio:  -3.0 (dB)\n")) << text;
        EXPECT_TRUE(has(text, c.line)) << c.noiseType;
    }
    pv::ResultReportInput in = base();
    in.ProcessingEnabled = 1;
    in.CarrierType = 0;
    in.ChannelCount = 1;
    // One channel needs one edge in each list. 99.6 prints as 100, so edges are rounded, not cut.
    in.AnalysisLowerEdges = in.AnalysisUpperEdges = in.CarrierLowerEdges = in.CarrierUpperEdges = {99.6};
    std::string text = report(in);
    EXPECT_TRUE(has(text, "Carrier Type:          NOISE\nAnalysis Low:   100 \n")) << text;
    EXPECT_TRUE(has(text, "Carrier High:   100 \n\n[RECOGNITION_SCORE]")) << text;
    in.CarrierType = 2;
    in.Comodulation = 0;
    EXPECT_TRUE(has(report(in), "Carrier Type:          SINEWAVE\n"));
}

// Sums of rounded terms can land just below zero, and a broken setting can
// make a value that is no number: neither may print as "-0.00" or "nan".
TEST(ReportSections, TinyNegativeAndNonNumbersPrintAsZero) {
    pv::ResultReportInput in = base();
    in.RunScore = -1e-12;
    in.FeatureOn = 1;
    in.FeatureCount = 1;
    in.FeatureNames[0] = "Voicing";
    in.FeatureValueCount[0] = 1;
    in.FeatureValueNames[0] = {"v"};
    in.FeatureCodes[0] = {0, 0, 0};
    in.FeatureMatrices[0].assign(100 * 100, 0);
    in.FeatureInfoPercent[0] = -3.5e-15;
    in.FeatureCorrectPercent[0] = std::numeric_limits<double>::quiet_NaN();
    in.NoiseEnabled = 1;
    // Not zero itself, but it rounds to -0.0 at one decimal, so testing the value for zero before
    // rounding would not be enough.
    in.NoiseSnrDb = -0.04;
    in.NoiseMarginMs = -0.0;
    in.StereoEnabled = 1;
    in.LeftEarLeft = -0.0;
    in.LeftEarRight = std::numeric_limits<double>::infinity();
    // A true negative must keep its sign. The fields name the ear first and the channel second,
    // the printed lines the other way round.
    in.RightEarLeft = -12.5;
    const std::string text = report(in);
    EXPECT_TRUE(has(text, "Signal-to-Noise Ratio:   0.0 (dB)\nTotal Signal Duration:     0 (ms)\n")) << text;
    EXPECT_TRUE(has(text, "Left  Channel 2 Left Ear: 0 (%) \nRight Channel 2 Left Ear: 0 (%) \n"
                          "Left  Channel 2 Right Ear: -12.5 (%) \n")) << text;
    EXPECT_TRUE(has(text, "Percent Correct:      0.00\nPercent of Voicing:     0.00 and  0.00 (%)\n")) << text;
    // These searches cover the whole report, so an input such as -0.5, or a label containing "nan"
    // or "inf", would fail them too.
    EXPECT_FALSE(has(text, "-0")) << text;
    EXPECT_FALSE(has(text, "nan")) << text;
    EXPECT_FALSE(has(text, "inf")) << text;
}

TEST(ReportSections, FixedTrainingLevelAndOutOfRangeWords) {
    pv::ResultReportInput in = base();
    in.WordTraining = 1;
    in.AdaptiveTraining = 0;
    in.LevelIndex = 0;
    in.LevelMode = 3;
    in.SimilarPhoneme = 2;
    // The unknown mode leaves its word empty, but the comma and blank after the second word stay.
    in.PositionModes = {2, 2, 7};  // 7 names no word
    EXPECT_TRUE(has(report(in), "[LEVEL_CONTROLS]\nNumber of Choices:         2\n"
                                "Level Status and Variable: Random and Final\n"
                                "Three Cateogry Variables:  Random, Random, \n\n"));
}

}  // namespace
