#include "audio/ASIOCalibrationTable.h"

#include <iostream>

bool CASIOCalibrationTable::LoadTable(const std::string& path) {
    std::cerr << "Loading the output channel calibration table is not available yet\n";
    return false;
}
