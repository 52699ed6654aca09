#pragma once
// The window "ASIO Calibration Table": the gain, device and device channel
// of the 24 logical output channels, loaded from and saved to ".ref" files.
// The records are copied in when the window opens and taken back on OK (or
// before Save); a record out of range is refused with a message and the
// window stays open. Cancel leaves the table as it was.
#include <QDialog>

#include "audio/ASIOCalibrationTable.h"
#include "audio/ui/FieldForm.h"

class CCalibrationTableDialog : public QDialog {
    Q_OBJECT
public:
    // Control numbers of record i: gain, device and channel fields.
    static int gainId(int i) { return i < 12 ? 1259 + i : 1283 + (i - 12); }
    static int deviceId(int i) { return i < 12 ? 1271 + i : 1295 + (i - 12); }
    static int channelId(int i) { return i < 12 ? 1307 + i : 1319 + (i - 12); }

    explicit CCalibrationTableDialog(CASIOCalibrationTable& table, QWidget* parent = nullptr);

    void setFileChooser(pvui::FileChooser chooser) { chooser_ = std::move(chooser); }
    pvui::FieldForm& fields() { return fields_; }

    void accept() override;
    void onLoad();
    void onSave();

private:
    void showRecords(const CASIOCalibrationTable& t);
    // The fields read with the C library's conversions (letters read as 0);
    // false after the message when a record is out of range.
    bool takeRecords(CASIOCalibrationTable& t);

    CASIOCalibrationTable& table_;
    pvui::FieldForm fields_;
    pvui::FileChooser chooser_ = pvui::chooseFileWithDialog;
};
