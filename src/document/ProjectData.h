#pragma once
// The definition of the current project as read from the configuration file:
// token, choice, label, category, feature, subset and level tables. Kept as
// one plain record so a reader can fill a fresh copy and the document takes it
// only when the whole read succeeded. Every table has the fixed size of its
// limit; the large ones live in std::vector so the record copies and swaps as
// a whole and the document stays small.
#include <array>
#include <string>
#include <vector>

#include "document/DocLimits.h"

struct ProjectData {
    // Sizes of the list-section tables.
    static constexpr int MaxFeatureValues = 100;  // values of a feature, codes per feature
    static constexpr int MaxSubsets = 40;         // subsets of one choice
    static constexpr int MaxSubsetMembers = 40;   // members of one subset
    static constexpr int MaxLevelRows = 100;      // rows of the training-level table
    static constexpr int MaxLevelColumns = 10;    // numbers of one training-level row

    // ---- Project definition ----
    int ChoiceCount = 12;  // response choices, 1..100
    int TokenCount = 0;    // tokens, 1..10000
    std::vector<std::string> TokenFiles = std::vector<std::string>(pv::MaxTokens);
    std::vector<int> TokenAnswer = std::vector<int>(pv::MaxTokens, 0);
    // Display text k of token t at t * MaxTokenTexts + k.
    std::vector<std::string> TokenLabels =
        std::vector<std::string>(static_cast<std::size_t>(pv::MaxTokens) * pv::MaxTokenTexts);
    int TokenTextsInList = 0;  // the token list carries the display texts; no label list
    std::array<std::string, pv::MaxChoices> ChoiceLabels{};
    // First picture shown while a button is hovered or pressed, the second otherwise.
    std::array<std::string, pv::MaxChoices> ChoicePictures{};
    std::array<std::string, pv::MaxChoices> ChoiceSecondPictures{};
    std::array<int, pv::MaxChoices> ChoiceHasPicture{};  // both picture names are ".bmp" files
    // Button placement in percent of the response area: left, top, right, bottom.
    std::array<std::array<int, 4>, pv::MaxChoices> ButtonPercentRects{};
    int UsePercentRects = 0;
    int CategoryOn = 0;
    int CategoryCount = 3;  // category rows, 1..10 (3 when the project gives none)
    // Value of category row k for token t: TokenCategory[k][t].
    std::vector<std::array<int, pv::MaxTokens>> TokenCategory =
        std::vector<std::array<int, pv::MaxTokens>>(pv::MaxCategoryRows);
    std::array<std::string, pv::MaxCategoryRows> CategoryNames{};
    int FeatureOn = 0;
    int FeatureCount = 0;
    int StoryListsOn = 0;
    int StoryTokenCount = 0;  // cue stimuli read into StoryTokens
    std::vector<std::string> StoryTokens = std::vector<std::string>(pv::MaxStoryTokens);
    int RatingListOn = 0;
    int WordTraining = 0;
    int SubsetListsOn = 0;
    int LevelControlOn = 0;
    int MatrixCodeOn = 0;
    int TestCodeOn = 0;
    std::array<int, 3> MatrixCode{};
    int SpeakerLocation = 0;  // 0 none, 1 front, 2 left and right
    int FusionTest = 0;
    int LocalizationTest = 0;
    int MsiTest = 0;
    int Psychophysics = 0;
    int PreviewMode = 0;
    int PreviewByCategory = 0;
    int PreviewRunning = 0;  // a preview of the tokens is running
    int FullScreenRequested = 0;
    int ButtonLoadOn = 0;
    std::string ButtonPictureHot;     // shown while a button is hovered or pressed
    std::string ButtonPictureNormal;  // shown otherwise
    int ButtonStretch = 0;
    std::string FeedbackBitmapRight;
    std::string FeedbackBitmapWrong;
    std::string ThreeIntervalText;  // caption of the odd interval
    std::string FeatureSection;
    std::string CategorySection;
    int CategoryBitmapOn = 0;

    // ---- Tables of the list sections ----
    std::vector<int> TokenCue = std::vector<int>(pv::MaxTokens, 0);  // cue stimulus of each token
    std::array<int, pv::MaxCategoryRows> CategoryValueCount{};
    // Name / picture of value v of category row k: [k][v].
    std::vector<std::array<std::string, pv::MaxCategoryValues>> CategoryValueNames =
        std::vector<std::array<std::string, pv::MaxCategoryValues>>(pv::MaxCategoryRows);
    std::vector<std::array<std::string, pv::MaxCategoryValues>> CategoryValuePictures =
        std::vector<std::array<std::string, pv::MaxCategoryValues>>(pv::MaxCategoryRows);
    int CategoryRowsOverThree = 0;  // word training with four or more category rows
    std::array<std::string, pv::MaxFeatures> FeatureNames{};
    std::array<int, pv::MaxFeatures> FeatureValueCount{};
    std::vector<std::array<std::string, MaxFeatureValues>> FeatureValueNames =
        std::vector<std::array<std::string, MaxFeatureValues>>(pv::MaxFeatures);
    // Value (class) of feature k for choice i: FeatureCodes[k][i], always 0..99.
    std::array<std::array<int, MaxFeatureValues>, pv::MaxFeatures> FeatureCodes{};
    std::array<int, pv::MaxChoices> SubsetCount{};  // subsets given for each choice
    std::array<std::array<int, MaxSubsets>, pv::MaxChoices> SubsetSize{};
    // Members (choice numbers) of subset s of choice i: SubsetMembers[i][s][m].
    std::vector<std::array<std::array<int, MaxSubsetMembers>, MaxSubsets>> SubsetMembers =
        std::vector<std::array<std::array<int, MaxSubsetMembers>, MaxSubsets>>(pv::MaxChoices);
    std::array<std::array<int, MaxLevelColumns>, MaxLevelRows> LevelTable{};
    int LevelTableRows = 1;
    int LevelTableHasScore = 0;   // the longest row has at least 7 numbers
    int LevelTableHasEighth = 0;  // the longest row has at least 8 numbers
    int CurrentLevelRow = 0;      // the row in use (run engine, status file)
    std::array<double, pv::MaxChoices> RatingValues{};

    // A project is loaded (read by the main view and the commands).
    int ProjectLoaded = 0;
};
