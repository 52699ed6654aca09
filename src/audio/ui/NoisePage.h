#pragma once
// The "Background Noise" page: edits a working copy of a CPageNoise,
// written back by commit() after the sheet's OK, so a cancelled sheet
// leaves the settings as they were.
#include "audio/PageNoise.h"
#include "audio/ui/FieldForm.h"
#include "frame/ui/OptionPage.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class NoisePage : public COptionPage {
    Q_OBJECT
public:
    explicit NoisePage(CPageNoise& settings, QWidget* parent = nullptr);

    bool takeValues() override;
    void commit() override { target_ = work_; }
    const CPageNoise& values() const { return work_; }

    void setFileChooser(pvui::FileChooser chooser) { chooser_ = std::move(chooser); }

    // Controls, for the sheet and for tests.
    QCheckBox* enabledBox() const { return enabled_; }
    QLineEdit* marginEdit() const { return margin_; }
    QRadioButton* typeRadio(int type) const { return typeRadios_[type]; }
    QLineEdit* fileEdit() const { return file_; }
    QPushButton* browseButton() const { return browse_; }
    QRadioButton* levelModeRadio(int mode) const { return modeRadios_[mode]; }
    QLineEdit* snrEdit() const { return snr_; }

private:
    void load();
    void updateFileControls();
    void browse();

    CPageNoise& target_;
    CPageNoise work_;
    pvui::FieldForm fields_;
    pvui::FileChooser chooser_ = pvui::chooseFileWithDialog;
    QCheckBox* enabled_ = nullptr;
    QLineEdit* margin_ = nullptr;
    QRadioButton* typeRadios_[3] = {};
    QButtonGroup* typeGroup_ = nullptr;
    QLineEdit* file_ = nullptr;
    QPushButton* browse_ = nullptr;
    QRadioButton* modeRadios_[3] = {};
    QButtonGroup* modeGroup_ = nullptr;
    QLineEdit* snr_ = nullptr;
};
