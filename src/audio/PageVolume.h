#pragma once
// Settings of the "Presention Levels" option page: calibrated mixer volumes
// (0..65535 scale), the designated presentation level, the level reference of
// the normalisation and level roving. Plain data.

class CPageVolume {
public:
    // Ranges of the two volume controls, taken from the controllers when the
    // document is built (not stored in the status file).
    int MasterMaximum = 0;
    int MasterMinimum = 0;
    int WaveMaximum = 0;
    int WaveMinimum = 0;

    int MasterLeftVolume = 0;
    int MasterRightVolume = 0;
    int WaveLeftVolume = 0;
    int WaveRightVolume = 0;

    int VaryLevel = 0;                  // "Vary Presentation Level"
    double MaxRovingDb = 0.0;           // "Maximum Roving Levels (dB)"
    double DesignatedLevelDbSpl = 0.0;  // "Designated Sound Level (dB SPL)"
    int LevelReference = 0;             // 0 none, 1 total, 2 maximum, 3 average RMS
};
