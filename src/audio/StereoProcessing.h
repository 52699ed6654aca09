#pragma once
// Stereo routing of every wave-output stimulus: the share (0..100) of each
// input channel in each ear. Plain data.

class CStereoProcessing {
public:
    int StereoEnabled = 0;       // "Enable Stereo Processing Functional Module"
    double LeftEarLeft = 0.0;    // left ear: share of the input's left channel
    double LeftEarRight = 0.0;   // left ear: share of the input's right channel
    double RightEarLeft = 0.0;   // right ear: share of the input's left channel
    double RightEarRight = 0.0;  // right ear: share of the input's right channel
};
