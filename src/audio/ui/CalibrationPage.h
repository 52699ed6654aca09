#pragma once
// The "Sound Calibration" page: edits a working copy of a CPageCalibration,
// written back by commit() after the sheet's OK. The file is measured when
// the page opens (when it exists), after Browse and on Re-Calculate RMS; it
// plays once or in a loop for the sound level meter.
#include <cstdint>
#include <memory>

#include "audio/PageCalibration.h"
#include "audio/ui/FieldForm.h"
#include "frame/ui/OptionPage.h"

class CWaveSound;

class CalibrationPage : public COptionPage {
    Q_OBJECT
public:
    explicit CalibrationPage(CPageCalibration& settings, QWidget* parent = nullptr);
    ~CalibrationPage() override;

    bool takeValues() override;
    void commit() override { target_ = work_; }
    const CPageCalibration& values() const { return work_; }

    void setFileChooser(pvui::FileChooser chooser) { chooser_ = std::move(chooser); }
    pvui::FieldForm& fields() { return fields_; }

    void onBrowse();
    void onRecalculate();
    void onPlayOnce();
    void onPlayLoop();
    void onStop();
    // The output's id of the sound Play Sound Continually started (0 when none).
    std::uint64_t loopedSoundId() const;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void load();
    // The file named in the field, as it is stored.
    std::string fieldPath() const;
    void measure();
    void enableButtons(bool valid);
    void setPlaying(bool playing);

    CPageCalibration& target_;
    CPageCalibration work_;
    pvui::FieldForm fields_;
    pvui::FileChooser chooser_ = pvui::chooseFileWithDialog;
    std::unique_ptr<CWaveSound> looped_;  // the sound of Play Sound Continually
};
