#pragma once
// Settings of the "Speech Stimuli" option page: how often and with which
// pauses the tokens are presented. Plain data; the page window is separate.

class CPageShow {
public:
    int PresentationCount = 0;  // "Test Signal": presentations of each token, 1..10
    int SetRepeats = 0;         // "Stimulus Set Repeats"
    int MaxRepeats = 0;         // "Maximum Signal Repeats"
    int PreTestDelay = 0;       // "BEFORE Test Signal" (ms)
    int RepeatGap = 0;          // "BETWEEN Repeats" (ms)
    int PreWarningDelay = 0;    // "BEFORE Warning Signal" (ms)
    int FeedbackGap = 0;        // "Between Audio Feedback" (ms)
    int PostFeedbackDelay = 0;  // "AFTER Audio Feedback" (ms)
    int AdaptiveSubset = 0;     // "Adaptive Subset Protocol"
    int RandomOrder = 0;        // "Present Stimuli Randomly"
    int AutomaticSubject = 0;   // "Automatic Subject"
    int AutoPrint = 0;          // "Printing Results Automatically"
    int VideoSize = 0;          // "Video Size": 0 half .. 2 normal .. 4 window size
    int VideoRate = 0;          // "Play Rate for Video": 0 normal, 1 half, 2 double
    int AudioOnly = 0;          // "&Audio Sounds Only"
};
