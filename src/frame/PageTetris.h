#pragma once
// Settings of the "WORD Training" option page: the adaptive word-training
// procedure and its levels. Plain data; the page window is separate.
#include <array>
#include <string>

class CPageTetris {
public:
    int AdaptiveTraining = 0;        // "Enable Progressive Adapative Training Procedure"
    int LevelMode = 0;               // "Level of Difficulty": 0 easy .. 3 random
    int LevelIndex = 0;              // "The Number of Choices": index into pv::LevelChoiceCounts
    int SimilarPhoneme = 0;          // "Level Similarity or Difference": position 0..2, 3 either
    int TrackedPhoneme = 0;          // "Matrix Tracking for Following Phoneme"
    int TrialsPerSession = 0;        // "Trial Number in Each Session"
    double ScoreToNextLevel = 0.0;   // "Scores to the  Next Level" (percent)
    int CurrentLevel = 0;            // "Current Training Levels" (index)
    std::array<int, 3> PositionModes{};  // initial, medial, final: 0 across, 1 within, 2 random

    // Shown by the page but owned elsewhere; filled by the Options command.
    static constexpr int MaxLevels = 100;
    int LevelsAvailable = 0;
    int LevelScoreFixed = 0;
    int LevelCount = 0;
    // Per level: choice-count index, difficulty, similarity, three position modes.
    std::array<std::array<int, 6>, MaxLevels> LevelRows{};
    std::array<std::string, 3> PositionNames;
    std::array<std::string, 3> PositionCaptions;
    int PositionButtonsOn = 0;
    std::array<std::string, 3> SelectionModeNames;
};
