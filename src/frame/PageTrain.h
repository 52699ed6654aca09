#pragma once
// Settings of the "Training Protocol" option page: feedback and repetition
// during training and preview. Plain data; the page window is separate.
#include <string>
#include <vector>

class CPageTrain {
public:
    int RepeatConfusedPair = 0;   // "Repeat Confused Pair Sounds"
    int RepeatUntilCorrect = 0;   // "Repeat Sounds until Correct Choice"
    int FoilsFromConfusions = 0;  // "Alternatives by Confusion Matrix"
    int ForcedChoice = 0;         // "Enable 3 Alternative-Forced-Choice"
    int PlaysAfterWrong = 0;      // "After Wrong Choice" (presentation times)
    int PlaysAfterCorrect = 0;    // "After Correct Choice"
    int PlaysDuringPreview = 0;   // "During Preview"
    int ShowRightWrong = 0;       // "&Show the Right/Wrong Answer"
    int ShowCorrectAnswer = 0;    // "&Show the Correct Answer"
    int ShowPercentCorrect = 0;   // "&Show the Percent Correct"
    int HoverPractice = 0;        // "&Play Sound on Mouse Moving"
    int ShowMessageWindow = 0;    // "Display The Message Window"
    int PreviewTalkerMode = 0;    // 0 fixed talker, 1 same as test, 2 random per token
    int PreviewTalker = 0;        // index into TalkerNames of the fixed preview talker
    int PreviewTokenSource = 0;   // 0 tokens from one talker, 1 from all talkers

    // Shown by the page but owned elsewhere; filled by the Options command.
    static constexpr int MaxTalkers = 250;
    int TalkerListOn = 0;
    int FoilsFromConfusionsOn = 0;
    int TalkerCount = 0;
    std::vector<std::string> TalkerNames = std::vector<std::string>(MaxTalkers);
};
