// The bookkeeping of answers: score, confusion matrix, category counts,
// score history, repeat until correct and the end of the run.
#include <gtest/gtest.h>

#include <memory>

#include "document/PravolinDoc.h"
#include "platform/CNumbers.h"
#include "platform/MessageSink.h"
#include "results/ReportFiles.h"
#include "run/Scoring.h"

namespace {

class Scoring : public ::testing::Test {
protected:
    void SetUp() override {
        doc = std::make_unique<CPravolinDoc>();
        sink->clear();
        doc->ChoiceCount = 4;
        doc->TrialCount = 4;
        doc->TokenCount = 4;
        doc->WordTraining = 0;
        doc->FeatureOn = 0;
        doc->CategoryOn = 0;
        doc->RatingListOn = 0;
        doc->PageTrain.RepeatUntilCorrect = 0;
        doc->PageTrain.RepeatConfusedPair = 0;
        // Position p plays token p, whose correct choice is p.
        for (int t = 0; t < 4; ++t) {
            doc->TrialOrder[t] = t;
            doc->TokenAnswer[t] = t;
        }
        doc->CurrentTrial = 0;
        doc->ResetRunAnswers();
    }
    // Answers at the current position and moves on; returns the outcome.
    CPravolinDoc::AnswerOutcome answer(int response) {
        const auto out = doc->ScoreAnswer(response, 0, tokens);
        if (!out.retry) {
            doc->CountCategoryAnswer();
            doc->AdvanceTrial();
        }
        return out;
    }
    pv::ScopedRecordingSink sink;
    std::unique_ptr<CPravolinDoc> doc;
    std::array<int, pv::MaxChoices> tokens{};
};

TEST_F(Scoring, PercentCorrectAfterEachAnswerGoesToTheHistory) {
    answer(0);
    answer(3);  // token 1 answered 3
    answer(2);
    answer(3);
    EXPECT_EQ(doc->CorrectCount, 3);
    EXPECT_DOUBLE_EQ(doc->RunScore, 75.0);
    EXPECT_EQ(pv::format("Score: %6.2f", doc->RunScore), "Score:  75.00");
    EXPECT_DOUBLE_EQ(doc->ScoreHistory[0], 100.0);
    EXPECT_DOUBLE_EQ(doc->ScoreHistory[1], 50.0);
    EXPECT_NEAR(doc->ScoreHistory[2], 200.0 / 3.0, 1e-12);
    EXPECT_DOUBLE_EQ(doc->ScoreHistory[3], 75.0);
    // Rows are the correct choice, columns the response.
    EXPECT_EQ(doc->ConfusionMatrix[1][3], 1);
    EXPECT_EQ(doc->ConfusionMatrix[3][3], 1);
    EXPECT_EQ(doc->ConfusionMatrix[3][1], 0);
    EXPECT_EQ(doc->Responses[1], 3);
    EXPECT_TRUE(doc->RunIsOver());
}

TEST_F(Scoring, RatingsAreAveragedWithoutTruncation) {
    doc->RatingListOn = 1;
    doc->RatingValues[0] = 5.0;
    doc->RatingValues[1] = 3.0;
    doc->RatingValues[2] = 4.0;
    doc->RatingValues[3] = 2.5;
    answer(0);
    answer(1);
    answer(2);
    EXPECT_DOUBLE_EQ(doc->RunScore, 4.0);  // (5 + 3 + 4) / 3
    answer(3);
    answer(3);  // past the run: refused
    EXPECT_DOUBLE_EQ(doc->RunScore, 14.5 / 4.0);
    EXPECT_DOUBLE_EQ(doc->RatingSum, 14.5);
}

// A token met at several positions may have another correct choice at each
// (a fresh odd interval, another place after sorting): every position keeps
// the one it was answered against, in the report and the response list.
TEST_F(Scoring, EachPositionKeepsTheCorrectAnswerItWasScoredAgainst) {
    for (int p = 0; p < 3; ++p) doc->TrialOrder[p] = 0;
    const int drawn[] = {2, 0, 1};
    const int responses[] = {2, 0, 2};
    for (int p = 0; p < 3; ++p) {
        doc->TokenAnswer[0] = drawn[p];
        answer(responses[p]);
    }
    EXPECT_EQ(doc->CorrectCount, 2);
    EXPECT_EQ(doc->ConfusionMatrix[1][2], 1);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(doc->CorrectAnswerAt(p), drawn[p]) << p;
    EXPECT_EQ(doc->CorrectAnswerAt(3), 3);  // not answered yet: its token's answer
    EXPECT_EQ(doc->CorrectAnswerAt(-1), -1);

    answer(3);
    const pv::ResultReportInput in = doc->ReportInput();
    ASSERT_EQ(in.trials.size(), 4u);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(in.trials[static_cast<std::size_t>(p)].answer, drawn[p]) << p;
    const std::string list = pv::buildResponseList(in, 0);
    EXPECT_NE(list.find("Total Trials: 4\n  2  2\n  0  0\n  1  2\n  3  3\n"), std::string::npos) << list;
}

TEST_F(Scoring, ReactionTimeUsesTheWholeCounterDifference) {
    doc->CounterFrequency = 1000000000;  // nanoseconds
    doc->TrialStartCount = 5'000'000'000LL;
    // 6.5 s: more than the low 32 bits of a nanosecond counter can hold.
    doc->ScoreAnswer(0, 11'500'000'000LL, tokens);
    EXPECT_EQ(doc->ReactionTimes[0], 6500);
    EXPECT_EQ(pv::reactionTimeMs(10, 5, 1000), 0);
    EXPECT_EQ(pv::reactionTimeMs(0, 1999, 1000), 1999);
    EXPECT_EQ(pv::reactionTimeMs(0, 1999, 0), 0);
}

TEST_F(Scoring, RepeatUntilCorrectScoresAndStoresTheFirstAnswerOnly) {
    doc->PageTrain.RepeatUntilCorrect = 1;
    doc->CounterFrequency = 1000;
    doc->TrialStartCount = 100;
    auto first = doc->ScoreAnswer(2, 350, tokens);  // wrong
    EXPECT_TRUE(first.scored);
    EXPECT_TRUE(first.retry);
    EXPECT_EQ(doc->CurrentTrial, 0);
    doc->TrialStartCount = 1000;
    auto second = doc->ScoreAnswer(1, 1500, tokens);  // wrong again
    EXPECT_FALSE(second.scored);
    EXPECT_TRUE(second.retry);
    auto third = doc->ScoreAnswer(0, 2000, tokens);  // right at last
    EXPECT_FALSE(third.scored);
    EXPECT_FALSE(third.retry);
    doc->CountCategoryAnswer();
    doc->AdvanceTrial();
    EXPECT_EQ(doc->Responses[0], 2);
    EXPECT_EQ(doc->ReactionTimes[0], 250);
    EXPECT_EQ(doc->WrongAttempts[0], 2);
    EXPECT_EQ(doc->CorrectCount, 0);
    EXPECT_DOUBLE_EQ(doc->RunScore, 0.0);
    EXPECT_EQ(doc->ConfusionMatrix[0][2], 1);
    EXPECT_EQ(doc->ConfusionMatrix[0][1], 0);
    EXPECT_EQ(doc->ConfusionMatrix[0][0], 0);
    // A right first answer moves on at once.
    auto next = doc->ScoreAnswer(1, 0, tokens);
    EXPECT_TRUE(next.scored);
    EXPECT_FALSE(next.retry);
    EXPECT_EQ(doc->WrongAttempts[1], 0);
}

TEST_F(Scoring, CategoryCountsFollowTheScoredAnswer) {
    doc->CategoryOn = 1;
    doc->CategoryCount = 2;
    // Row 0: tokens 0, 1 are value 0, tokens 2, 3 value 1. Row 1: value 4 for all.
    for (int t = 0; t < 4; ++t) {
        doc->TokenCategory[0][t] = t / 2;
        doc->TokenCategory[1][t] = 4;
    }
    doc->PageTrain.RepeatUntilCorrect = 1;
    doc->ScoreAnswer(1, 0, tokens);  // token 0 answered wrongly ...
    doc->ScoreAnswer(0, 0, tokens);  // ... then rightly: still a wrong trial
    doc->CountCategoryAnswer();
    doc->AdvanceTrial();
    doc->PageTrain.RepeatUntilCorrect = 0;
    answer(1);
    answer(2);
    answer(0);
    EXPECT_EQ(doc->CategoryTrialCounts[0][0], 2);
    EXPECT_EQ(doc->CategoryCorrectCounts[0][0], 1);
    EXPECT_EQ(doc->CategoryTrialCounts[0][1], 2);
    EXPECT_EQ(doc->CategoryCorrectCounts[0][1], 1);
    EXPECT_EQ(doc->CategoryTrialCounts[1][4], 4);
    EXPECT_EQ(doc->CategoryCorrectCounts[1][4], 2);
}

TEST_F(Scoring, RatingCategorySumsAreExact) {
    doc->CategoryOn = 1;
    doc->CategoryCount = 1;
    doc->RatingListOn = 1;
    for (int c = 0; c < 4; ++c) doc->RatingValues[c] = 0.5;
    answer(0);
    answer(1);
    answer(2);
    EXPECT_DOUBLE_EQ(doc->CategoryRatingSums[0][0], 1.5);
    EXPECT_EQ(doc->CategoryCorrectCounts[0][0], 1);  // 1.5, not 0 + 0 + 0
}

TEST_F(Scoring, WordTrainingCountsTheTrackedCategoryOfTheButtonsTokens) {
    doc->WordTraining = 1;
    doc->PageTetris.TrackedPhoneme = 1;
    doc->PageTetris.TrialsPerSession = 2;
    doc->TrialCount = 4;
    // Tokens 10 and 11 on buttons 0 and 1; the correct choice of position 0 is 1.
    tokens[0] = 10;
    tokens[1] = 11;
    doc->TrialOrder[0] = 2;
    doc->TokenAnswer[2] = 1;
    doc->TokenCategory[1][10] = 7;
    doc->TokenCategory[1][11] = 9;
    answer(0);
    EXPECT_EQ(doc->ConfusionMatrix[9][7], 1);
    EXPECT_FALSE(doc->RunIsOver());
    answer(1);
    EXPECT_TRUE(doc->RunIsOver());  // the session's two trials
    EXPECT_EQ(doc->SessionLength(), 2);
}

TEST_F(Scoring, PsychophysicsCountsTargetAgainstFoil) {
    doc->WordTraining = 1;
    doc->Psychophysics = 1;
    doc->PageTetris.TrackedPhoneme = 0;
    doc->PageTetris.TrialsPerSession = 10;
    tokens[0] = 20;  // the target
    tokens[1] = 21;  // the first foil
    doc->TokenCategory[0][20] = 3;
    doc->TokenCategory[0][21] = 5;
    answer(0);  // correct (position 0's answer is 0)
    EXPECT_EQ(doc->ConfusionMatrix[3][3], 1);
    answer(0);  // wrong (position 1's answer is 1)
    EXPECT_EQ(doc->ConfusionMatrix[3][5], 1);
}

TEST_F(Scoring, AnswersOutsideTheRunAreRefused) {
    doc->CurrentTrial = 4;
    EXPECT_FALSE(doc->ScoreAnswer(0, 0, tokens).accepted);
    doc->CurrentTrial = 0;
    EXPECT_FALSE(doc->ScoreAnswer(100, 0, tokens).accepted);
    EXPECT_FALSE(doc->ScoreAnswer(-1, 0, tokens).accepted);
    EXPECT_EQ(doc->CorrectCount, 0);
}

TEST_F(Scoring, FeatureAnalysisRunsOutsideWordTrainingOnly) {
    doc->FeatureOn = 1;
    doc->FeatureCount = 1;
    doc->FeatureValueCount[0] = 2;
    doc->FeatureCodes[0] = {};
    doc->FeatureCodes[0][1] = 1;
    answer(1);  // token 0 (class 0) answered 1 (class 1)
    EXPECT_EQ(doc->FeatureMatrices[0][0][1], 1);
    doc->WordTraining = 1;
    doc->PageTetris.TrialsPerSession = 10;
    answer(1);
    EXPECT_EQ(doc->FeatureMatrices[0][1][1], 0);
}

}  // namespace
