// The bookkeeping of an answer: reaction time, the stored response, the
// score (percent correct or mean rating), the confusion matrix, the feature
// analysis, the score history, the category counts and the trial position.
#include "run/Scoring.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "document/PravolinDoc.h"

namespace pv {

int reactionTimeMs(std::int64_t start, std::int64_t answer, std::int64_t frequency) {
    if (frequency <= 0 || answer <= start) return 0;
    // The product is formed in floating point, where a large tick count times 1000 cannot overflow
    // as it could in 64 bits. 25 ticks at 10 per second give 2500 ms.
    const long double ms = static_cast<long double>(answer - start) * 1000.0L / static_cast<long double>(frequency);
    // Held at the largest int, since casting a greater value would be undefined.
    if (ms >= static_cast<long double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(ms);
}

}  // namespace pv

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }
bool isChoice(int c) { return c >= 0 && c < pv::MaxChoices; }
bool isToken(int t) { return t >= 0 && t < pv::MaxTokens; }

}  // namespace

// Clears only the first TrialCount entries, so TrialCount must already be that of the new run.
void CPravolinDoc::ResetRunAnswers() {
    const int n = std::clamp(TrialCount, 0, pv::MaxTokens);
    for (int i = 0; i < n; ++i) {
        Responses[at(i)] = 0;
        // -1 marks a position not yet answered and sends CorrectAnswerAt to the token's own
        // answer; 0 would be taken for a real choice.
        TrialAnswers[at(i)] = -1;
        ScoreHistory[at(i)] = 0.0;
        // A count left over from the last run would make the first answer here look like a retry,
        // and with repeat until correct it would not be scored.
        WrongAttempts[at(i)] = 0;
    }
    RatingSum = 0.0;
    for (auto& row : CategoryRatingSums) row.fill(0.0);
    ChoiceReplayCounts.fill(0);
    TrialStartCount = 0;
    AnswerCount = 0;
    // The notes belong to the run they were taken for: a new run has none
    // until its own notes dialog is answered.
    TestNotesDlg.TestIdCode = 0;
    TestNotesDlg.TestNotes.clear();
    TestNotesDlg.Taken = 0;
}

// Books one answer at the current trial but does not move on; AdvanceTrial does that. A position,
// response or token out of range returns with `accepted` false and nothing scored, though
// AnswerCount is stored even then.
CPravolinDoc::AnswerOutcome CPravolinDoc::ScoreAnswer(int response, std::int64_t answerCount,
                                                      const std::array<int, pv::MaxChoices>& choiceToken) {
    AnswerOutcome out;
    AnswerCount = answerCount;
    const int pos = CurrentTrial;
    if (pos < 0 || pos >= TrialCount || pos >= pv::MaxTokens || !isChoice(response)) return out;
    const int token = TrialOrder[at(pos)];
    if (!isToken(token)) return out;
    out.accepted = true;
    out.correctChoice = TokenAnswer[at(token)];
    out.correct = response == out.correctChoice;
    TrialAnswers[at(pos)] = out.correctChoice;

    // Only the first answer at a position is the listener's answer: with
    // repeat until correct the later attempts neither score nor overwrite it.
    const bool firstAnswer = !PageTrain.RepeatUntilCorrect || WrongAttempts[at(pos)] == 0;
    if (firstAnswer) {
        ReactionTimes[at(pos)] = pv::reactionTimeMs(TrialStartCount, AnswerCount, CounterFrequency);
        Responses[at(pos)] = response;
        out.scored = true;

        // The divisor is the number of positions up to and including this one, so the score is a
        // running one: 2 correct at the third trial (pos 2) give 66.7.
        const double answered = pos + 1;
        if (RatingListOn) {
            // The exact sum is kept in RatingSum and CorrectCount gets only its whole part. A sum
            // of 7.5 after two answers gives CorrectCount 7 but RunScore 3.75.
            RatingSum += RatingValues[at(response)];
            CorrectCount = static_cast<int>(RatingSum);
            RunScore = RatingSum / answered;
        } else {
            if (out.correct) CorrectCount += 1;
            RunScore = CorrectCount / answered * 100.0;
        }

        // Both stay -1 when no cell can be found, and the range check before the matrix is raised
        // then leaves the answer out.
        int row = -1, column = -1;
        if (!WordTraining) {
            row = out.correctChoice;
            column = response;
        } else {
            // In word training the matrix counts categories instead of choice numbers, on the one
            // category row picked by TrackedPhoneme, clamped so that it can index TokenCategory.
            const int r = std::clamp(PageTetris.TrackedPhoneme, 0, pv::MaxCategoryRows - 1);
            auto categoryOf = [&](int t) { return isToken(t) ? TokenCategory[at(r)][at(t)] : -1; };
            if (Psychophysics) {
                row = categoryOf(choiceToken[0]);
                // A wrong answer is booked under the category of the second choice token,
                // whichever button was pressed.
                column = out.correct ? row : categoryOf(choiceToken[1]);
            } else if (isChoice(out.correctChoice)) {
                row = categoryOf(choiceToken[at(out.correctChoice)]);
                column = categoryOf(choiceToken[at(response)]);
            }
        }
        if (isChoice(row) && isChoice(column)) ConfusionMatrix[at(row)][at(column)] += 1;

        if (!WordTraining) UpdateFeatureAnalysis();
        ScoreHistory[at(pos)] = RunScore;
    }

    if (PageTrain.RepeatUntilCorrect && !out.correct) {
        // Unscored retries are counted as well. A count above 0 is what tells the next call that
        // the first answer at this position has been given.
        WrongAttempts[at(pos)] += 1;
        out.retry = true;
    }
    return out;
}

// Works from the response and correct answer that ScoreAnswer stored at CurrentTrial, so call it
// after ScoreAnswer and before AdvanceTrial, once for a trial: a second call would count the trial
// twice.
void CPravolinDoc::CountCategoryAnswer() {
    if (!CategoryOn) return;
    const int pos = CurrentTrial;
    if (pos < 0 || pos >= TrialCount || pos >= pv::MaxTokens) return;
    const int token = TrialOrder[at(pos)];
    if (!isToken(token)) return;
    const int response = Responses[at(pos)];
    const bool correct = response == CorrectAnswerAt(pos);
    const int rows = std::clamp(CategoryCount, 0, pv::MaxCategoryRows);
    for (int f = 0; f < rows; ++f) {
        const int c = TokenCategory[at(f)][at(token)];
        // A token without a valid category value in this row is left out of the row's trial count
        // too, so it does not lower the row's share of correct answers.
        if (c < 0 || c >= pv::MaxCategoryValues) continue;
        CategoryTrialCounts[at(f)][at(c)] += 1;
        if (RatingListOn) {
            if (isChoice(response)) {
                CategoryRatingSums[at(f)][at(c)] += RatingValues[at(response)];
                CategoryCorrectCounts[at(f)][at(c)] = static_cast<int>(CategoryRatingSums[at(f)][at(c)]);
            }
        } else if (correct) {
            CategoryCorrectCounts[at(f)][at(c)] += 1;
        }
    }
}

// The answer stored when the trial was scored goes before the token's present one, so a later
// change of TokenAnswer does not alter trials already answered. -1 means there is no answer to
// give.
int CPravolinDoc::CorrectAnswerAt(int pos) const {
    if (pos < 0 || pos >= pv::MaxTokens) return -1;
    if (TrialAnswers[at(pos)] >= 0) return TrialAnswers[at(pos)];
    const int token = TrialOrder[at(pos)];
    return isToken(token) ? TokenAnswer[at(token)] : -1;
}

// The position moves before the test, so with 10 trials the call that goes from 9 to 10 returns
// true.
bool CPravolinDoc::AdvanceTrial() {
    CurrentTrial += 1;
    return RunIsOver();
}

bool CPravolinDoc::RunIsOver() const {
    if (CurrentTrial >= TrialCount) return true;
    // Here the shorter of the two lengths ends the run: 50 trials with TrialsPerSession 20 stop at
    // position 20.
    if ((WordTraining || PageTrain.RepeatConfusedPair) && CurrentTrial >= PageTetris.TrialsPerSession) return true;
    return false;
}

int CPravolinDoc::SessionLength() const { return WordTraining ? PageTetris.TrialsPerSession : TrialCount; }
