#pragma once
// The data of the current run: trial order, answers, scores, matrices and the
// run state. The large tables live in std::vector sized to their limits so
// the document stays small wherever it is built.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "document/DocLimits.h"

struct RunData {
    int TrialCount = 0;    // trials of the run, at most 10000
    int CurrentTrial = 0;  // position of the current trial in TrialOrder
    std::vector<int> TrialOrder = std::vector<int>(pv::MaxTokens, 0);  // token at each position
    std::vector<int> Responses = std::vector<int>(pv::MaxTokens, 0);   // choice answered
    // The correct choice of each answered position as it was presented (the
    // drawn odd interval, the place of the target after sorting); -1 until
    // the position is answered. A token's TokenAnswer changes with such
    // presentations, so a token met again must not rewrite earlier positions.
    std::vector<int> TrialAnswers = std::vector<int>(pv::MaxTokens, -1);
    // Counts of presented choice (first index) by answered choice.
    std::vector<std::array<int, pv::MaxChoices>> ConfusionMatrix =
        std::vector<std::array<int, pv::MaxChoices>>(pv::MaxChoices);
    int CurrentBlock = 0;
    int BlockCount = 1;
    int BlockSize = 8;
    int CorrectCount = 0;
    double RunScore = 0.0;
    std::vector<int> ReactionTimes = std::vector<int>(pv::MaxTokens, 0);  // ms
    std::vector<int> RepeatCounts = std::vector<int>(pv::MaxTokens, 0);   // presentations
    std::vector<double> ScoreHistory = std::vector<double>(pv::MaxTokens, 0.0);
    // Confusion counts by feature class: FeatureMatrices[f][presented][answered].
    std::vector<std::array<std::array<int, pv::MaxChoices>, pv::MaxChoices>> FeatureMatrices =
        std::vector<std::array<std::array<int, pv::MaxChoices>, pv::MaxChoices>>(pv::MaxFeatures);
    std::array<double, pv::MaxFeatures> FeatureCorrectPercent{};
    std::array<double, pv::MaxFeatures> FeatureInfoPercent{};
    // Trials presented / answered correctly per value of each category row: [row][value].
    std::vector<std::array<int, pv::MaxCategoryValues>> CategoryTrialCounts =
        std::vector<std::array<int, pv::MaxCategoryValues>>(pv::MaxCategoryRows);
    std::vector<std::array<int, pv::MaxCategoryValues>> CategoryCorrectCounts =
        std::vector<std::array<int, pv::MaxCategoryValues>>(pv::MaxCategoryRows);

    int Running = 0;       // a run is in progress
    int Paused = 0;        // the running test is paused
    int ButtonsShown = 0;  // the response buttons are to be visible
    int DisplayMode = 0;   // what the main view paints
    // Ticks per second of the reaction-time counter (999 when there is none).
    std::int64_t CounterFrequency = 999;
    int RunSeconds = 0;
    int TotalRunSeconds = 0;
    int RunsFinished = 0;
    int ShowRunTime = 1;   // the run screen shows the elapsed time during a run

    // Run times and per-trial answers of special test kinds.
    std::string StartTimeText;  // clock time of the run's start, "hh:mm:ss"
    std::string EndTimeText;    // clock time of the run's end, "hh:mm:ss"
    // 1 when the choice takes part in the current trial (its button is shown);
    // also the Select Sounds dialog's choice selection, which the trial
    // sequence filters by and the status file keeps.
    std::array<int, pv::MaxChoices> ChoiceOffered{};
    // Fusion-test answers per position: sounds answered (0 one, 1 two), the
    // first and second speaker and diffusion (-1 when not chosen).
    std::vector<int> FusionSoundCounts = std::vector<int>(pv::MaxTokens, 0);
    std::vector<int> FusionSpeaker1 = std::vector<int>(pv::MaxTokens, -1);
    std::vector<int> FusionSpeaker2 = std::vector<int>(pv::MaxTokens, -1);
    std::vector<int> FusionDiffusion1 = std::vector<int>(pv::MaxTokens, -1);
    std::vector<int> FusionDiffusion2 = std::vector<int>(pv::MaxTokens, -1);

    // Run state of the view's run engine.
    int TwoPartState = -1;       // fusion answer: -1 nothing chosen, 0 one sound, 1 two sounds
    int PreviewPlays = 0;        // tokens played by clicking in the paged preview
    int LevelClipTold = 0;       // the designated level was said to clip a token (once per run)
    int SavedTaskBarWidth = 0;   // task-bar column width before the run
    int SavedMainRowHeight = 0;  // main view's row height before the run
    int SavedMainRowPercent = 80;  // MainRowPercent before the run
    int VideoPlayerActive = 0;   // a trial of the run went to the external video player
    // How often each choice's sound was replayed in the current trial.
    std::array<int, pv::MaxChoices> ChoiceReplayCounts{};
    // Counter values (counterNow) at the end of the presentation and at the answer.
    std::int64_t TrialStartCount = 0;
    std::int64_t AnswerCount = 0;
    // Rating mode: the exact sum of the scored answers' ratings (RunScore is
    // its mean) and, per category row and value, the sum of their ratings.
    double RatingSum = 0.0;
    std::vector<std::array<double, pv::MaxCategoryValues>> CategoryRatingSums =
        std::vector<std::array<double, pv::MaxCategoryValues>>(pv::MaxCategoryRows);
    // Repeat until correct: wrong attempts at each position, kept apart from
    // its reaction time (which is the first answer's).
    std::vector<int> WrongAttempts = std::vector<int>(pv::MaxTokens, 0);
    // Choice sets of word training: whether the last set changed the number
    // of choices, the shuffled copy of the trial order the foils are taken
    // from, and the foils the listener's own confusions allow (per phoneme
    // value) while the confusion protocol is in use.
    int ChoiceCountChanged = 0;
    // The correct choice of each token as the configuration gives it: the
    // three-interval presentation draws its odd interval into TokenAnswer.
    std::vector<int> ConfiguredAnswers = std::vector<int>(pv::MaxTokens, 0);
    std::vector<int> CandidateOrder = std::vector<int>(pv::MaxTokens, 0);
    int UseConfusionFoils = 0;
    std::array<int, pv::MaxChoices> AllowedFoils{};
    // The confusion matrix accumulated over the listener's earlier runs of
    // the tracked phoneme (target by answer), its side and whether it holds one.
    std::vector<std::array<int, pv::MaxChoices>> AccumulatedMatrix =
        std::vector<std::array<int, pv::MaxChoices>>(pv::MaxChoices);
    int AccumulatedMatrixSide = 0;
    int AccumulatedMatrixValid = 0;
    // How far the result screen is scrolled (0 or negative, pixels).
    int ScrollOffsetX = 0;
    int ScrollOffsetY = 0;
    // end run engine
};
