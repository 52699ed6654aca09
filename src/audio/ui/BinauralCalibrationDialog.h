#pragma once
// The window "Binaural Calibration": plays a mono calibration wave to the
// left ear, the right ear, both at once or one after the other, once or in a
// loop. The settings are shown when it opens and taken back on OK.
#include <QDialog>

#include <memory>

#include "audio/ui/FieldForm.h"

class CBinauralCalibration;
class CWaveSound;
class QButtonGroup;

class CBinauralCalibrationDialog : public QDialog {
    Q_OBJECT
public:
    explicit CBinauralCalibrationDialog(CBinauralCalibration& settings, QWidget* parent = nullptr);
    ~CBinauralCalibrationDialog() override;

    void setFileChooser(pvui::FileChooser chooser) { chooser_ = std::move(chooser); }
    pvui::FieldForm& fields() { return fields_; }
    QButtonGroup* conditions() const { return conditions_; }

    void onBrowse();
    void onPlayOnce();
    void onPlayLoop();
    void onStop();
    void accept() override;
    void reject() override;

private:
    void take(CBinauralCalibration& into) const;
    bool makeStereo();
    void setPlaying(bool playing);
    void enablePlay();

    CBinauralCalibration& settings_;
    pvui::FieldForm fields_;
    QButtonGroup* conditions_ = nullptr;
    pvui::FileChooser chooser_ = pvui::chooseFileWithDialog;
    std::unique_ptr<CWaveSound> sound_;
};
