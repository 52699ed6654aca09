#include "audio/ASIOCalibrationTable.h"

#include "platform/MessageSink.h"

bool CASIOCalibrationTable::LoadTable(const std::string& path) {
    return pv::notAvailableYet("Loading the output channel calibration table");
}
