#include "audio/ui/VolumePage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include "audio/PageVolume.h"
#include "platform/CNumbers.h"

VolumePage::VolumePage(CPageVolume& settings, QWidget* parent) : QWidget(parent), settings_(settings), fields_(this) {
    setWindowTitle("Presention Levels");
    auto* root = new QVBoxLayout(this);
    auto* bars = new QHBoxLayout;
    const char* groups[2] = {"Master Volume Controls", "Wave Volume Controls"};
    for (int g = 0; g < 2; ++g) {
        auto* box = new QGroupBox(groups[g], this);
        auto* lay = new QHBoxLayout(box);
        for (int side = 0; side < 2; ++side) {
            const int index = g * 2 + side;
            auto* column = new QVBoxLayout;
            auto* s = new QSlider(Qt::Vertical, box);
            s->setObjectName(QString("id%1").arg(1104 + index));
            s->setInvertedAppearance(true);  // position 0 at the top: the loudest
            s->setTickPosition(QSlider::TicksBothSides);
            sliders_[index] = s;
            column->addWidget(s, 0, Qt::AlignHCenter);
            column->addWidget(new QLabel(side == 0 ? "Left" : "Right", box), 0, Qt::AlignHCenter);
            lay->addLayout(column);
        }
        bars->addWidget(box);
    }
    root->addLayout(bars);
    auto* form = new QFormLayout;
    form->addRow(fields_.addCheck(1084, "Vary Presentation Level"));
    form->addRow(QString("Maximum Roving Levels (dB)"), fields_.addEdit(1135));
    form->addRow(QString("Designated Sound Level (dB SPL)"), fields_.addEdit(1136));
    root->addLayout(form);
    auto* refBox = new QGroupBox("Calibration Reference", this);
    auto* refLay = new QVBoxLayout(refBox);
    reference_ = new QButtonGroup(this);
    const std::pair<int, const char*> refs[4] = {
        {1137, "Original Level"}, {1085, "Total RMS Power"}, {1086, "Maximum RMS Power"}, {1087, "Average RMS Power"}};
    for (int i = 0; i < 4; ++i) {
        auto* r = new QRadioButton(refs[i].second, refBox);
        r->setObjectName(QString("id%1").arg(refs[i].first));
        reference_->addButton(r, i);
        refLay->addWidget(r);
    }
    root->addWidget(refBox);
    load();
}

QSlider* VolumePage::slider(int id) const { return id >= 1104 && id <= 1107 ? sliders_[id - 1104] : nullptr; }

int VolumePage::volumeOf(int id) const {
    const QSlider* s = slider(id);
    return s ? s->maximum() - s->value() : 0;
}

void VolumePage::load() {
    const CPageVolume& v = settings_;
    const int page = v.MasterMaximum / 10;
    const int volumes[4] = {v.MasterLeftVolume, v.MasterRightVolume, v.WaveLeftVolume, v.WaveRightVolume};
    for (int i = 0; i < 4; ++i) {
        QSlider* s = sliders_[i];
        const bool master = i < 2;
        s->setRange(master ? v.MasterMinimum : v.WaveMinimum, master ? v.MasterMaximum : v.WaveMaximum);
        s->setPageStep(page);
        s->setTickInterval(page);
        s->setValue(s->maximum() - volumes[i]);
    }
    fields_.setChecked(1084, v.VaryLevel != 0);
    fields_.setNumber(1135, v.MaxRovingDb);
    fields_.setNumber(1136, v.DesignatedLevelDbSpl);
    if (QAbstractButton* b = reference_->button(v.LevelReference)) b->setChecked(true);
}

void VolumePage::apply() {
    CPageVolume& v = settings_;
    v.MasterLeftVolume = volumeOf(1104);
    v.MasterRightVolume = volumeOf(1105);
    v.WaveLeftVolume = volumeOf(1106);
    v.WaveRightVolume = volumeOf(1107);
    v.VaryLevel = fields_.checked(1084) ? 1 : 0;
    v.MaxRovingDb = pv::toDouble(fields_.text(1135).toStdString());
    v.DesignatedLevelDbSpl = pv::toDouble(fields_.text(1136).toStdString());
    if (reference_->checkedId() >= 0) v.LevelReference = reference_->checkedId();
}

bool VolumePage::editModal(CPageVolume& settings, QWidget* parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle("Presention Levels");
    auto* layout = new QVBoxLayout(&dialog);
    auto* page = new VolumePage(settings, &dialog);
    layout->addWidget(page);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted) return false;
    page->apply();
    return true;
}
