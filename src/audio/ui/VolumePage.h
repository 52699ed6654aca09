#pragma once
// The "Presention Levels" page: edits a working copy of a CPageVolume,
// written back by commit() after the sheet's OK. The four vertical sliders
// show the loudest volume at the top (position = maximum - volume).
#include "audio/PageVolume.h"
#include "audio/ui/FieldForm.h"
#include "frame/ui/OptionPage.h"

class QButtonGroup;
class QSlider;

class VolumePage : public COptionPage {
    Q_OBJECT
public:
    explicit VolumePage(CPageVolume& settings, QWidget* parent = nullptr);

    bool takeValues() override;
    void commit() override { target_ = work_; }
    const CPageVolume& values() const { return work_; }

    pvui::FieldForm& fields() { return fields_; }
    // 1104 master left, 1105 master right, 1106 wave left, 1107 wave right.
    QSlider* slider(int id) const;
    QButtonGroup* referenceGroup() const { return reference_; }
    // The volume a slider stands for now.
    int volumeOf(int id) const;

private:
    void load();
    void takeVolume(int id);

    CPageVolume& target_;
    CPageVolume work_;
    pvui::FieldForm fields_;
    QSlider* sliders_[4] = {};
    QButtonGroup* reference_ = nullptr;
};
