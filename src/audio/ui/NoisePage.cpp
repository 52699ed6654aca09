/*
 * Builds the noise page, fills it from the working copy and reads it back on request. The
 * constructor lays out the controls, connects the handlers and ends with load(); takeValues()
 * later moves the entries into work_, which commit() copies over the settings. Radio group ids
 * equal both the array index and the stored number, so a choice needs no translation. Typing or
 * browsing changes the controls alone until takeValues() runs.
 */
#include "audio/ui/NoisePage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "document/DocLimits.h"
#include "platform/CNumbers.h"
#include "platform/Path.h"

namespace {

QString number(double v) { return QString::fromStdString(pv::shortestDecimal(v)); }

// Names the radio the way FieldForm names its controls, so 1025 becomes "id1025". The caller must
// add it to a button group, which makes the choice exclusive.
QRadioButton* makeRadio(QWidget* owner, int id, const char* text) {
    auto* r = new QRadioButton(text, owner);
    r->setObjectName(QString("id%1").arg(id));
    return r;
}

}  // namespace

NoisePage::NoisePage(CPageNoise& settings, QWidget* parent)
    : COptionPage("Background Noise", parent), target_(settings), work_(settings), fields_(this) {
    auto* layout = new QVBoxLayout(this);
    enabled_ = fields_.addCheck(1094, "Test With Background Noise");
    layout->addWidget(enabled_);

    auto* marginRow = new QHBoxLayout;
    marginRow->addWidget(new QLabel("Onset/Offset of Noise Before and After Signal", this));
    margin_ = fields_.addEdit(1034);
    margin_->setAccessibleName("Onset/Offset of Noise Before and After Signal");
    marginRow->addWidget(margin_);
    marginRow->addWidget(new QLabel("ms", this));
    layout->addLayout(marginRow);

    auto* typeBox = new QGroupBox(this);
    auto* typeLayout = new QVBoxLayout(typeBox);
    typeGroup_ = new QButtonGroup(this);
    const std::pair<int, const char*> types[3] = {
        {1025, "Generate White Noise"}, {1026, "Generate Speech-Shaped Noise"}, {1027, "&Load Noise from File"}};
    for (int i = 0; i < 3; ++i) {
        typeRadios_[i] = makeRadio(typeBox, types[i].first, types[i].second);
        // The loop index becomes the group id, so control 1027 gets id 2, the type for which
        // updateFileControls() enables the file row. Reordering the table would change what the
        // stored numbers mean.
        typeGroup_->addButton(typeRadios_[i], i);
        typeLayout->addWidget(typeRadios_[i]);
    }
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel("Noise from File (*.wav)", typeBox));
    file_ = fields_.addEdit(1028);
    file_->setAccessibleName("Noise from File (*.wav)");
    fileRow->addWidget(file_);
    browse_ = fields_.addButton(1029, "Browse...");
    fileRow->addWidget(browse_);
    typeLayout->addLayout(fileRow);
    layout->addWidget(typeBox);

    auto* modeBox = new QGroupBox(this);
    auto* modeLayout = new QVBoxLayout(modeBox);
    modeGroup_ = new QButtonGroup(this);
    const std::pair<int, const char*> modes[3] = {
        {1031, "&Overall Level Fixed"}, {1032, "&Signal Level Fixed"}, {1033, "&Noise Level Fixed"}};
    for (int i = 0; i < 3; ++i) {
        modeRadios_[i] = makeRadio(modeBox, modes[i].first, modes[i].second);
        modeGroup_->addButton(modeRadios_[i], i);
        modeLayout->addWidget(modeRadios_[i]);
    }
    layout->addWidget(modeBox);

    auto* snrRow = new QHBoxLayout;
    snrRow->addWidget(new QLabel("Signal-to-Noise Ratio (SNR)", this));
    snr_ = fields_.addEdit(1030);
    snr_->setAccessibleName("Signal-to-Noise Ratio (SNR)");
    snrRow->addWidget(snr_);
    snrRow->addWidget(new QLabel("dB", this));
    layout->addLayout(snrRow);
    layout->addStretch(1);

    // idClicked reports clicks but not setChecked(), so load() has to call updateFileControls()
    // itself.
    connect(typeGroup_, &QButtonGroup::idClicked, this, [this](int) { updateFileControls(); });
    connect(browse_, &QPushButton::clicked, this, &NoisePage::browse);
    // Has to follow the layout code, because load() writes to controls created there.
    load();
}

void NoisePage::load() {
    const CPageNoise& n = work_;
    enabled_->setChecked(n.NoiseEnabled != 0);
    margin_->setText(number(n.NoiseMarginMs));
    // A stored type outside 0..2 checks no radio, and the test keeps the index inside the
    // three-element array.
    if (n.NoiseType >= 0 && n.NoiseType <= 2) typeRadios_[n.NoiseType]->setChecked(true);
    file_->setText(pv::path::shown(n.NoiseFile));
    if (n.NoiseLevelMode >= 0 && n.NoiseLevelMode <= 2) modeRadios_[n.NoiseLevelMode]->setChecked(true);
    snr_->setText(number(n.NoiseSnrDb));
    updateFileControls();
}

// Both numbers are checked before work_ is touched, so a refusal leaves the working copy
// unchanged. doubleValue() has shown the message by then; the caller only learns that it failed.
bool NoisePage::takeValues() {
    // Within what the status file takes back (and the mixing uses).
    const std::optional<double> margin = fields_.doubleValue(1034, 0.0, CPageNoise::MaxMarginMs);
    if (!margin) return false;
    const std::optional<double> snr = fields_.doubleValue(1030, -pv::MaxDecibels, pv::MaxDecibels);
    if (!snr) return false;
    CPageNoise& n = work_;
    n.NoiseEnabled = enabled_->isChecked() ? 1 : 0;
    n.NoiseMarginMs = *margin;
    // checkedId() is -1 while no radio is checked. The stored number then stays, so a value that
    // load() could not show is kept.
    if (typeGroup_->checkedId() >= 0) n.NoiseType = typeGroup_->checkedId();
    n.NoiseFile = pv::path::toStored(file_->text(), n.NoiseFile);
    if (modeGroup_->checkedId() >= 0) n.NoiseLevelMode = modeGroup_->checkedId();
    n.NoiseSnrDb = *snr;
    return true;
}

void NoisePage::updateFileControls() {
    const bool fromFile = typeRadios_[2]->isChecked();
    file_->setEnabled(fromFile);
    browse_->setEnabled(fromFile);
}

void NoisePage::browse() {
    const QString chosen = chooser_(this, {"Opening Noise Source File", "*.wav", "WAV files (*.wav);;All Files (*.*)",
                                           QString(), false});
    // An empty path means Cancel and keeps the old name. A chosen path goes into the edit only;
    // takeValues() converts it to the stored form.
    if (!chosen.isEmpty()) file_->setText(chosen);
}
