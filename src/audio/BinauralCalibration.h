#pragma once
// Settings of the binaural calibration: which ears hear the calibration wave.
#include <string>

class CBinauralCalibration {
public:
    std::string BaseFolder;       // the program folder; the temporary file goes there
    int ListeningCondition = -1;  // 0 left, 1 right, 2 both together, 3 one after the other
    std::string CalibrationWave;  // mono calibration wave file
};
