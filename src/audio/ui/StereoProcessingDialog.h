#pragma once
// The window "Stereo Processing Module": the switch and the four weights
// (0..100) that route the two channels of every stimulus to the two ears.
// The values are shown when it opens and taken back on OK, where a weight
// out of range is refused and the window stays open.
#include <QDialog>

#include "audio/ui/FieldForm.h"

class CStereoProcessing;

class CStereoProcessingDialog : public QDialog {
    Q_OBJECT
public:
    explicit CStereoProcessingDialog(CStereoProcessing& settings, QWidget* parent = nullptr);
    pvui::FieldForm& fields() { return fields_; }
    void accept() override;

private:
    CStereoProcessing& settings_;
    pvui::FieldForm fields_;
};
