#pragma once
// Settings of the binaural calibration: which ears hear the calibration wave.
#include <string>

class CBinauralCalibration {
public:
    std::string BaseFolder;       // the program folder; the temporary file goes there
    int ListeningCondition = -1;  // 0 left, 1 right, 2 both together, 3 one after the other
    std::string CalibrationWave;  // mono calibration wave file

    // "TEMP_STEREO_CALIBRATION_FILE.wav" in BaseFolder.
    std::string StereoFile() const;
    // Whether CalibrationWave names an existing file.
    bool HasWave() const;
    // Makes the stereo file for the listening condition; false when the
    // wave is missing or cannot be converted (the processor says why).
    bool MakeStereoFile() const;
};
