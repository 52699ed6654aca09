#pragma once
// Settings of the "Sound Calibration" option page: the calibration wave file,
// its measured RMS profile and the sound level measured for it.
#include <string>

class CPageCalibration {
public:
    int CalibrationValid = 0;         // file found and measured; never stored
    std::string CalibrationWaveFile;  // "Filename for Calibration"
    double OutputVoltage = 0.0;       // "Output Voltage" (V), noted only
    double AverageRmsDb = 0.0;
    double MaximumRmsDb = 0.0;
    double MinimumRmsDb = 0.0;
    double TotalRmsDb = 0.0;
    double SoundLevelDbSpl = 0.0;     // "Sound Level" (dB SPL) at the ear
    double WindowMs = 0.0;            // "Window Length" (ms)

    // Measures CalibrationWaveFile with WindowMs: maximum, minimum, average
    // and total RMS level (a file that is not 16-bit mono gives the
    // processor's message per level, and 0).
    void MeasureFile();
};
