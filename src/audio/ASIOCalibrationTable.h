#pragma once
// The 24 logical output channels of loudspeaker tests: linear gain, device
// index (-1 none) and channel on that device.
#include <array>
#include <string>

#include "document/DocLimits.h"

class CASIOCalibrationTable {
public:
    std::array<double, pv::MaxOutputChannels> Gain{};
    std::array<int, pv::MaxOutputChannels> Device{};
    std::array<int, pv::MaxOutputChannels> Channel{};

    // Gain 1.0, device 0, channel equal to the record's index.
    void SetDefaults() {
        for (int i = 0; i < pv::MaxOutputChannels; ++i) {
            Gain[i] = 1.0;
            Device[i] = 0;
            Channel[i] = i;
        }
    }
    // Loads a ".ref" table; a missing file leaves the table as it is.
    bool LoadTable(const std::string& path);
};
