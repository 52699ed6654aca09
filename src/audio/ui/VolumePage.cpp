/*
 * Shows the volumes, the roving level and the calibration reference of work_ and takes them back.
 * Volumes travel both ways by the same mirror rule: load() places each slider at maximum minus
 * volume, and volumeOf() reverses it. A slider writes its volume to work_ as soon as it moves,
 * while the other controls are taken only by takeValues(). The slider order master left, master
 * right, wave left, wave right is shared by sliders_, the control numbers and the arrays in load()
 * and takeVolume(), so it must change in all of them together.
 */
#include "audio/ui/VolumePage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

#include "document/DocLimits.h"

VolumePage::VolumePage(CPageVolume& settings, QWidget* parent)
    : COptionPage("Presention Levels", parent), target_(settings), work_(settings), fields_(this) {
    auto* root = new QVBoxLayout(this);
    auto* bars = new QHBoxLayout;
    const char* groups[2] = {"Master Volume Controls", "Wave Volume Controls"};
    for (int g = 0; g < 2; ++g) {
        auto* box = new QGroupBox(groups[g], this);
        auto* lay = new QHBoxLayout(box);
        for (int side = 0; side < 2; ++side) {
            // Numbers the sliders 0 to 3 across both groups: the left one of the second group has
            // g = 1 and side = 0, so index 2 and control number 1106.
            const int index = g * 2 + side;
            auto* column = new QVBoxLayout;
            auto* s = new QSlider(Qt::Vertical, box);
            s->setObjectName(QString("id%1").arg(1104 + index));
            // Position 0 at the top: the loudest; the keys move the thumb
            // the way their arrows point (Up and PageUp: louder).
            s->setInvertedAppearance(true);
            s->setInvertedControls(true);
            s->setTickPosition(QSlider::TicksBothSides);
            sliders_[index] = s;
            // The volume follows the thumb while it is dragged and when it
            // is let go.
            const int id = 1104 + index;
            connect(s, &QSlider::valueChanged, this, [this, id] { takeVolume(id); });
            connect(s, &QSlider::sliderReleased, this, [this, id] { takeVolume(id); });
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
    // The place in this table, not the control number, is the button's id in the group and the
    // value kept in LevelReference: 1137 is 0, 1085 is 1. Reordering the rows would change what
    // stored values mean.
    const std::pair<int, const char*> refs[4] = {
        {1137, "Original Level"}, {1085, "Total RMS Power"}, {1086, "Maximum RMS Power"}, {1087, "Average RMS Power"}};
    for (int i = 0; i < 4; ++i) {
        auto* r = new QRadioButton(refs[i].second, refBox);
        r->setObjectName(QString("id%1").arg(refs[i].first));
        reference_->addButton(r, i);
        refLay->addWidget(r);
    }
    root->addWidget(refBox);
    // Comes last, because it reaches into the sliders, the fields and the button group, which must
    // all exist.
    load();
}

QSlider* VolumePage::slider(int id) const { return id >= 1104 && id <= 1107 ? sliders_[id - 1104] : nullptr; }

// With a maximum of 100, position 30 is volume 70. A number that belongs to no slider gives 0.
int VolumePage::volumeOf(int id) const {
    const QSlider* s = slider(id);
    return s ? s->maximum() - s->value() : 0;
}

void VolumePage::takeVolume(int id) {
    int* volumes[4] = {&work_.MasterLeftVolume, &work_.MasterRightVolume, &work_.WaveLeftVolume,
                       &work_.WaveRightVolume};
    if (id >= 1104 && id <= 1107) *volumes[id - 1104] = volumeOf(id);
}

void VolumePage::load() {
    const CPageVolume v = work_;
    const int volumes[4] = {v.MasterLeftVolume, v.MasterRightVolume, v.WaveLeftVolume, v.WaveRightVolume};
    for (int i = 0; i < 4; ++i) {
        QSlider* s = sliders_[i];
        // setRange() can move the thumb, and the signal would make takeVolume() store that passing
        // position in work_. Signals stay blocked until this pass of the loop ends.
        const QSignalBlocker quiet(s);
        const bool master = i < 2;
        s->setRange(master ? v.MasterMinimum : v.WaveMinimum, master ? v.MasterMaximum : v.WaveMaximum);
        // A tenth of the slider's own range a page: a card without a
        // "Master" has no master range, and its wave sliders still move.
        const int page = std::max(1, (s->maximum() - s->minimum()) / 10);
        s->setSingleStep(1);
        // The page is at least 1: a range of 0 to 5 gives 5 / 10 = 0, which is raised to 1 so that
        // the page keys still move the thumb.
        s->setPageStep(page);
        s->setTickInterval(page);
        // Must follow setRange(), since a slider clamps to the range it has at that moment.
        s->setValue(s->maximum() - volumes[i]);
    }
    fields_.setChecked(1084, v.VaryLevel != 0);
    fields_.setNumber(1135, v.MaxRovingDb);
    fields_.setNumber(1136, v.DesignatedLevelDbSpl);
    // A stored reference without a button selects nothing, and takeValues() then leaves
    // LevelReference as it is.
    if (QAbstractButton* b = reference_->button(v.LevelReference)) b->setChecked(true);
}

bool VolumePage::takeValues() {
    // Within what the status file takes back.
    const std::optional<double> roving = fields_.doubleValue(1135, -pv::MaxDecibels, pv::MaxDecibels);
    if (!roving) return false;
    const std::optional<double> designated = fields_.doubleValue(1136, -pv::MaxDecibels, pv::MaxDecibels);
    if (!designated) return false;
    CPageVolume& v = work_;
    // Also takes sliders that were never moved. A stored volume of 120 on a range of 0 to 100 was
    // clamped to position 0 by load(), so it is taken back as 100.
    for (int id = 1104; id <= 1107; ++id) takeVolume(id);
    v.VaryLevel = fields_.checked(1084) ? 1 : 0;
    v.MaxRovingDb = *roving;
    v.DesignatedLevelDbSpl = *designated;
    if (reference_->checkedId() >= 0) v.LevelReference = reference_->checkedId();
    return true;
}
