#pragma once
// The window "ASIO Control Panel": starts the multi-channel output and shows
// its device, edits every setting of loudspeaker presentation, plays the
// test signal on one channel or on all in turn, and opens the calibration
// table. Settings are shown when the window opens and taken back on OK
// (values out of range are refused and the window stays open); Cancel puts
// back what the settings were when the window opened.
#include <QDialog>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "audio/ASIOControl.h"
#include "audio/ui/FieldForm.h"

class QTimer;

class CASIOControlDialog : public QDialog {
    Q_OBJECT
public:
    explicit CASIOControlDialog(CASIOControl& asio, QWidget* parent = nullptr);

    void setFileChooser(pvui::FileChooser chooser) { chooser_ = std::move(chooser); }
    pvui::FieldForm& fields() { return fields_; }
    // Runs when the calibration table window is about to open (tests
    // answer it); the default shows it modally.
    std::function<void(QDialog&)> runTableDialog;

    void accept() override;
    void reject() override;

    void onEnableAsio();
    void onAsioPlay();
    // Whether a test signal (or a sweep) is under way.
    bool signalActive() const;
    void onAsioStop();
    void onSweep();
    void onDeviceSwitch();
    void onCalibrationTable();
    void onBrowse(int field);

    // The twelve noise loudspeaker boxes: control numbers 1276..1287.
    static int noiseSpeakerId(int k) { return 1276 + k; }

private:
    struct Field {
        int id;
        std::variant<int CASIOControl::*, double CASIOControl::*, std::string CASIOControl::*> member;
        bool check = false;           // a check box (int members)
        bool ranged = false;
        double low = 0, high = 0;
    };
    struct Value {
        int i = 0;
        double d = 0.0;
        std::string s;
    };
    Value get(const Field& f) const;
    void set(const Field& f, const Value& v);

    void buildLayout();
    void showFields();
    void showDevice();
    // Controls into the settings; false (after the message) when a value is
    // out of range, and then nothing has changed.
    bool takeFields();
    void presets(bool front);
    void setPlaying(bool playing);
    // The test signal runs as a small state machine on a timer, so the
    // window stays as it is between ticks: start one channel, watch it end,
    // then the next channel of a sweep or back to idle.
    void startSignal();
    void watchSignal();
    void finishSignal();

    CASIOControl& asio_;
    pvui::FieldForm fields_;
    pvui::FileChooser chooser_ = pvui::chooseFileWithDialog;
    std::vector<Field> table_;
    std::vector<Value> saved_;
    std::array<int, CASIOControl::NoiseSpeakerCount> savedSpeakers_{};
    int savedEnabled_ = 0;
    QTimer* signalTimer_ = nullptr;
    bool sweeping_ = false;
    int sweepLast_ = 0;
};
