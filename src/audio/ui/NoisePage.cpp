#include "audio/ui/NoisePage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "audio/PageNoise.h"
#include "platform/CNumbers.h"
#include "platform/Text1252.h"

namespace {

QString fromBytes(const std::string& s) { return pv::fromLatin(s); }

std::string toBytes(const QString& s) { return pv::toLatin(s); }

QString number(double v) { return QString::fromStdString(pv::format("%g", v)); }

}  // namespace

NoisePage::NoisePage(CPageNoise& settings, QWidget* parent) : QWidget(parent), settings_(settings)
{
    setWindowTitle("Background Noise");
    auto* layout = new QVBoxLayout(this);
    enabled_ = new QCheckBox("Test With Background Noise", this);
    layout->addWidget(enabled_);

    auto* marginRow = new QHBoxLayout;
    marginRow->addWidget(new QLabel("Onset/Offset of Noise Before and After Signal", this));
    margin_ = new QLineEdit(this);
    margin_->setAccessibleName("Onset/Offset of Noise Before and After Signal");
    marginRow->addWidget(margin_);
    marginRow->addWidget(new QLabel("ms", this));
    layout->addLayout(marginRow);

    auto* typeBox = new QGroupBox(this);
    auto* typeLayout = new QVBoxLayout(typeBox);
    typeGroup_ = new QButtonGroup(this);
    const char* typeTexts[3] = {"Generate White Noise", "Generate Speech-Shaped Noise", "&Load Noise from File"};
    for (int i = 0; i < 3; ++i) {
        typeRadios_[i] = new QRadioButton(typeTexts[i], typeBox);
        typeGroup_->addButton(typeRadios_[i], i);
        typeLayout->addWidget(typeRadios_[i]);
    }
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel("Noise from File (*.wav)", typeBox));
    file_ = new QLineEdit(typeBox);
    file_->setAccessibleName("Noise from File (*.wav)");
    fileRow->addWidget(file_);
    browse_ = new QPushButton("Browse...", typeBox);
    fileRow->addWidget(browse_);
    typeLayout->addLayout(fileRow);
    layout->addWidget(typeBox);

    auto* modeBox = new QGroupBox(this);
    auto* modeLayout = new QVBoxLayout(modeBox);
    modeGroup_ = new QButtonGroup(this);
    const char* modeTexts[3] = {"&Overall Level Fixed", "&Signal Level Fixed", "&Noise Level Fixed"};
    for (int i = 0; i < 3; ++i) {
        modeRadios_[i] = new QRadioButton(modeTexts[i], modeBox);
        modeGroup_->addButton(modeRadios_[i], i);
        modeLayout->addWidget(modeRadios_[i]);
    }
    layout->addWidget(modeBox);

    auto* snrRow = new QHBoxLayout;
    snrRow->addWidget(new QLabel("Signal-to-Noise Ratio (SNR)", this));
    snr_ = new QLineEdit(this);
    snr_->setAccessibleName("Signal-to-Noise Ratio (SNR)");
    snrRow->addWidget(snr_);
    snrRow->addWidget(new QLabel("dB", this));
    layout->addLayout(snrRow);
    layout->addStretch(1);

    connect(typeGroup_, &QButtonGroup::idClicked, this, [this](int) { updateFileControls(); });
    connect(browse_, &QPushButton::clicked, this, &NoisePage::browse);
    load();
}

void NoisePage::load()
{
    enabled_->setChecked(settings_.NoiseEnabled != 0);
    margin_->setText(number(settings_.NoiseMarginMs));
    if (settings_.NoiseType >= 0 && settings_.NoiseType <= 2)
        typeRadios_[settings_.NoiseType]->setChecked(true);
    file_->setText(fromBytes(settings_.NoiseFile));
    if (settings_.NoiseLevelMode >= 0 && settings_.NoiseLevelMode <= 2)
        modeRadios_[settings_.NoiseLevelMode]->setChecked(true);
    snr_->setText(number(settings_.NoiseSnrDb));
    updateFileControls();
}

void NoisePage::apply()
{
    settings_.NoiseEnabled = enabled_->isChecked() ? 1 : 0;
    settings_.NoiseMarginMs = pv::toDouble(toBytes(margin_->text()));
    if (typeGroup_->checkedId() >= 0)
        settings_.NoiseType = typeGroup_->checkedId();
    settings_.NoiseFile = toBytes(file_->text());
    if (modeGroup_->checkedId() >= 0)
        settings_.NoiseLevelMode = modeGroup_->checkedId();
    settings_.NoiseSnrDb = pv::toDouble(toBytes(snr_->text()));
}

void NoisePage::updateFileControls()
{
    const bool fromFile = typeRadios_[2]->isChecked();
    file_->setEnabled(fromFile);
    browse_->setEnabled(fromFile);
}

void NoisePage::browse()
{
    const QString chosen = QFileDialog::getOpenFileName(this, "Opening Noise Source File", file_->text(),
                                                        "WAV files (*.wav);;All Files (*.*)");
    if (!chosen.isEmpty())
        file_->setText(chosen);
}

bool NoisePage::editModal(CPageNoise& settings, QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setWindowTitle("Background Noise");
    auto* layout = new QVBoxLayout(&dialog);
    auto* page = new NoisePage(settings, &dialog);
    layout->addWidget(page);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    page->apply();
    return true;
}
