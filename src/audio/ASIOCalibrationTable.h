#pragma once
// The 24 logical output channels of loudspeaker tests: linear gain, device
// index (-1 none) and channel on that device.
//
// A ".ref" file is 24 records of 16 bytes, little-endian: gain (double),
// device (int32), channel (int32). A file is decoded and checked whole before
// anything is taken over, so a cut or damaged table changes nothing.
#include <array>
#include <string>

#include "document/DocLimits.h"

namespace pv {
class ArchiveReader;
class ArchiveWriter;
}  // namespace pv

class CASIOCalibrationTable {
public:
    static constexpr int RecordBytes = 16;
    static constexpr int FileBytes = RecordBytes * pv::MaxOutputChannels;  // 384
    // Limits of a record: a gain above MaxGain (+20 dB) or below 0 is refused,
    // so is a device channel outside 0..MaxDeviceChannel.
    static constexpr double MaxGain = 10.0;
    static constexpr int MaxDeviceChannel = 127;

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

    // Stores the 24 records.
    void Serialize(pv::ArchiveWriter& ar) const;
    // Loads the 24 records; the table changes only when all of them were read
    // and pass Check. False otherwise.
    bool Serialize(pv::ArchiveReader& ar);

    // Loads a ".ref" table. A missing file leaves the table as it is, without
    // a message (false). A file that is cut short, too long or holds a record
    // out of range is refused with a message and leaves the table unchanged.
    bool LoadTable(const std::string& path);
    // Writes the table through a temporary file; a message when it fails.
    bool SaveTable(const std::string& path) const;

    // Empty when every record is in range, else the message that refuses the
    // first record that is not.
    std::string Check() const;

    bool operator==(const CASIOCalibrationTable&) const = default;

    // Messages.
    static const char* const MsgDamaged;       // %s: the file
    static const char* const MsgCannotWrite;   // %s: the file
    static const char* const MsgGainRange;     // %d channel, %s gain
    static const char* const MsgDeviceRange;   // %d channel, %d device
    static const char* const MsgChannelRange;  // %d channel, %d device channel
};
