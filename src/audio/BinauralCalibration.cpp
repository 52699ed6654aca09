/*
 * Turns a mono calibration wave into a temporary stereo file for the chosen ears, checking that
 * the wave exists before a CSpeechProcessor, created just for this call, does the conversion.
 */
#include "audio/BinauralCalibration.h"

#include "audio/SpeechProcessor.h"
#include "platform/Path.h"

std::string CBinauralCalibration::StereoFile() const {
    return pv::path::join(BaseFolder, "TEMP_STEREO_CALIBRATION_FILE.wav");
}

bool CBinauralCalibration::HasWave() const {
    if (CalibrationWave.empty()) return false;
    const std::string p = pv::path::resolve(CalibrationWave);
    return pv::path::exists(p) && !pv::path::isDirectory(p);
}

bool CBinauralCalibration::MakeStereoFile() const {
    if (!HasWave()) return false;
    CSpeechProcessor processor;
    return processor.MakeCalibrationStereo(CalibrationWave, StereoFile(), ListeningCondition);
}
