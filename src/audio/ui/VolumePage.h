#pragma once
// The "Presention Levels" page: edits a CPageVolume. The four vertical
// sliders show the loudest volume at the top (position = maximum - volume).
// Values are copied in by load() and written back by apply().
#include <QWidget>

#include "audio/ui/FieldForm.h"

class CPageVolume;
class QButtonGroup;
class QSlider;

class VolumePage : public QWidget {
    Q_OBJECT
public:
    explicit VolumePage(CPageVolume& settings, QWidget* parent = nullptr);

    void load();
    void apply();
    static bool editModal(CPageVolume& settings, QWidget* parent = nullptr);

    pvui::FieldForm& fields() { return fields_; }
    // 1104 master left, 1105 master right, 1106 wave left, 1107 wave right.
    QSlider* slider(int id) const;
    QButtonGroup* referenceGroup() const { return reference_; }
    // The volume a slider stands for now.
    int volumeOf(int id) const;

private:
    CPageVolume& settings_;
    pvui::FieldForm fields_;
    QSlider* sliders_[4] = {};
    QButtonGroup* reference_ = nullptr;
};
