#pragma once
// The trial order of a run, built from the project's tokens: every selected
// token once per repeat, optionally thinned by the similarity rule of word
// training, optionally shuffled, optionally regrouped into blocks by one
// category row. Pure data in, order out, so it can be checked apart from the
// document (CPravolinDoc::BuildTrialSequence feeds it).
#include <array>
#include <cstdint>
#include <vector>

#include "document/DocLimits.h"
#include "document/ProjectData.h"

namespace pv {

class Random15;

struct TrialSequenceSettings {
    int Repeats = 1;           // "Stimulus Set Repeats"
    int RandomOrder = 0;       // "Present Stimuli Randomly"
    int AutomaticSubject = 0;  // "Automatic Subject"
    int LevelIndex = 1;        // index into LevelChoiceCounts
    int LevelMode = 0;
    int SimilarPhoneme = 1;
    int BlockProcedureOn = 0;
    int TokensPerBlock = 0;
    int BlockCategory = 0;  // category row that groups the blocks
    // The Select Sounds selections (every choice / value selected when empty).
    const std::array<int, MaxChoices>* ChoiceOffered = nullptr;
    const std::vector<std::array<int, MaxCategoryValues>>* CategorySelected = nullptr;
};

enum class TrialSequenceResult { Built, OutOfRange };

// Builds the order of `project`'s tokens into `order` (resized to MaxTokens)
// and its length into `trialCount`. The repeats must be at least 1. When the
// number of trials (tokens x repeats, computed without overflow) is not in
// 1..MaxTokens, `requestedTrials` holds it and the result is OutOfRange; the
// order is then left as it was and `trialCount` is 0.
TrialSequenceResult buildTrialOrder(const ProjectData& project, const TrialSequenceSettings& settings,
                                    Random15& random, std::vector<int>& order, int& trialCount,
                                    long long* requestedTrials = nullptr);

}  // namespace pv
