/*
 * Fills the four RMS levels from the calibration file, one MeasureRms call per mode (0 maximum, 1
 * minimum, 2 average, 3 total); CalibrationValid stays untouched.
 */
#include "audio/PageCalibration.h"

#include "audio/SpeechProcessor.h"

void CPageCalibration::MeasureFile() {
    CSpeechProcessor processor;
    MaximumRmsDb = processor.MeasureRms(CalibrationWaveFile, WindowMs, 0);
    MinimumRmsDb = processor.MeasureRms(CalibrationWaveFile, WindowMs, 1);
    AverageRmsDb = processor.MeasureRms(CalibrationWaveFile, WindowMs, 2);
    TotalRmsDb = processor.MeasureRms(CalibrationWaveFile, WindowMs, 3);
}
