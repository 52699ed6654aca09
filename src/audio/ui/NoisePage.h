#pragma once
// The "Background Noise" page: edits a CPageNoise. Values are copied in by
// load() (done on construction) and written back only by apply(), so a
// cancelled sheet leaves the settings as they were.
#include <QWidget>

class CPageNoise;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class NoisePage : public QWidget {
    Q_OBJECT
public:
    explicit NoisePage(CPageNoise& settings, QWidget* parent = nullptr);

    void load();   // settings -> controls
    void apply();  // controls -> settings

    // Shows the page in a modal dialog with OK and Cancel; true on OK.
    static bool editModal(CPageNoise& settings, QWidget* parent = nullptr);

    // Controls, for the sheet and for tests.
    QCheckBox* enabledBox() const { return enabled_; }
    QLineEdit* marginEdit() const { return margin_; }
    QRadioButton* typeRadio(int type) const { return typeRadios_[type]; }
    QLineEdit* fileEdit() const { return file_; }
    QPushButton* browseButton() const { return browse_; }
    QRadioButton* levelModeRadio(int mode) const { return modeRadios_[mode]; }
    QLineEdit* snrEdit() const { return snr_; }

private:
    void updateFileControls();
    void browse();

    CPageNoise& settings_;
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
