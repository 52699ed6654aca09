#pragma once
// The "Sound Calibration" page: edits a CPageCalibration. The file is
// measured when the page opens (when it exists), after Browse and on
// Re-Calculate RMS; it plays once or in a loop for the sound level meter.
// Values are copied in by load() and written back by apply().
#include <QWidget>

#include <memory>

#include "audio/ui/FieldForm.h"

class CPageCalibration;
class CWaveSound;

class CalibrationPage : public QWidget {
    Q_OBJECT
public:
    explicit CalibrationPage(CPageCalibration& settings, QWidget* parent = nullptr);
    ~CalibrationPage() override;

    void load();
    void apply();
    static bool editModal(CPageCalibration& settings, QWidget* parent = nullptr);

    void setFileChooser(pvui::FileChooser chooser) { chooser_ = std::move(chooser); }
    pvui::FieldForm& fields() { return fields_; }

    void onBrowse();
    void onRecalculate();
    void onPlayOnce();
    void onPlayLoop();
    void onStop();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void measure();
    void enableButtons(bool valid);
    void setPlaying(bool playing);

    CPageCalibration& settings_;
    pvui::FieldForm fields_;
    pvui::FileChooser chooser_ = pvui::chooseFileWithDialog;
    std::unique_ptr<CWaveSound> looped_;  // the sound of Play Sound Continually
};
