/*
 * Moves the calibration table between memory and its 16-byte records and refuses values out of
 * range. Both ways of reading decode into a staged copy, run Check on it and assign it to the
 * table as the last step. The path-based functions add file handling and message boxes around the
 * same record code, while the archive overloads report through their return value or not at all.
 */
#include "audio/ASIOCalibrationTable.h"

#include <cmath>

#include "platform/Archive.h"
#include "platform/CNumbers.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"

const char* const CASIOCalibrationTable::MsgDamaged =
    "The calibration table \"%s\" is cut short or damaged. The table in use was not changed.";
const char* const CASIOCalibrationTable::MsgCannotWrite = "The calibration table \"%s\" could not be written.";
const char* const CASIOCalibrationTable::MsgGainRange =
    "Channel %d of the calibration table has the gain %s. A gain must be a number from 0 to 10.";
const char* const CASIOCalibrationTable::MsgDeviceRange =
    "Channel %d of the calibration table names the device %d. A device is -1 (none) or a device number from 0.";
const char* const CASIOCalibrationTable::MsgChannelRange =
    "Channel %d of the calibration table names the device channel %d. Device channels are numbered from 0 to 127.";

// The order of gain, device and channel must stay the one decodeRecords reads, or existing tables
// would be misread.
void CASIOCalibrationTable::Serialize(pv::ArchiveWriter& ar) const {
    for (int i = 0; i < pv::MaxOutputChannels; ++i) {
        ar.writeDouble(Gain[i]);
        ar.writeInt(Device[i]);
        ar.writeInt(Channel[i]);
    }
}

namespace {
// Reads the 24 records as they stand, unchecked.
bool decodeRecords(pv::ArchiveReader& ar, CASIOCalibrationTable& t) {
    // A short read stops here with the earlier records already overwritten, which is why callers
    // pass a staged table.
    for (int i = 0; i < pv::MaxOutputChannels; ++i) {
        std::int32_t device = 0, channel = 0;
        if (!ar.readDouble(t.Gain[i]) || !ar.readInt(device) || !ar.readInt(channel)) return false;
        t.Device[i] = device;
        t.Channel[i] = channel;
    }
    return true;
}
}  // namespace

bool CASIOCalibrationTable::Serialize(pv::ArchiveReader& ar) {
    CASIOCalibrationTable staged;
    // Bytes after the records are not looked at here; LoadTable is the one that demands an exact
    // size.
    if (!decodeRecords(ar, staged) || !staged.Check().empty()) return false;
    *this = staged;
    return true;
}

std::string CASIOCalibrationTable::Check() const {
    for (int i = 0; i < pv::MaxOutputChannels; ++i) {
        // A NaN compares false with both limits, so isfinite has to catch it.
        if (!std::isfinite(Gain[i]) || Gain[i] < 0.0 || Gain[i] > MaxGain)
            return pv::format(MsgGainRange, i + 1, pv::format("%g", Gain[i]).c_str());
        // Only the lower end is checked, as the number of devices is not known here. Messages
        // count channels from 1.
        if (Device[i] < -1) return pv::format(MsgDeviceRange, i + 1, Device[i]);
        if (Channel[i] < 0 || Channel[i] > MaxDeviceChannel) return pv::format(MsgChannelRange, i + 1, Channel[i]);
    }
    return {};
}

bool CASIOCalibrationTable::LoadTable(const std::string& path) {
    const std::string resolved = pv::path::resolve(path);
    // A directory is treated like a missing file: no message.
    if (!pv::path::exists(resolved) || pv::path::isDirectory(resolved)) return false;
    pv::ArchiveReader ar;
    CASIOCalibrationTable staged;
    std::string why;
    // When the size or the decoding fails, why stays empty and the message carries no reason line.
    bool ok = ar.loadFile(resolved) && ar.size() == FileBytes && decodeRecords(ar, staged);
    if (ok) {
        why = staged.Check();
        ok = why.empty();
    }
    if (!ok) {
        std::string text = pv::format(MsgDamaged, path.c_str());
        if (!why.empty()) text += "\n" + why;
        pv::messageBox(text, pv::MbOk | pv::MbIconWarning);
        return false;
    }
    *this = staged;
    return true;
}

bool CASIOCalibrationTable::SaveTable(const std::string& path) const {
    pv::ArchiveWriter ar;
    Serialize(ar);
    if (!ar.saveToFile(pv::path::resolve(path))) {
        pv::messageBox(pv::format(MsgCannotWrite, path.c_str()), pv::MbOk | pv::MbIconWarning);
        return false;
    }
    return true;
}
