/*
 * Builds the form from numbered fields, fills it from settings_ and writes back to that same
 * object when OK passes. There is no working copy, so accept() is the one place that changes the
 * settings, and Cancel closes without touching them. The numbers given to addEdit and addCheck
 * must match those used for filling and reading, since they are the only link between a field and
 * its setting.
 */
#include "audio/ui/StereoProcessingDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "audio/StereoProcessing.h"

CStereoProcessingDialog::CStereoProcessingDialog(CStereoProcessing& settings, QWidget* parent)
    : QDialog(parent), settings_(settings), fields_(this) {
    setWindowTitle("Stereo Processing Module");
    auto* root = new QVBoxLayout(this);
    root->addWidget(fields_.addCheck(1297, "Enable Stereo Processing Functional Module"));
    auto* ears = new QHBoxLayout;
    const auto ear = [this, ears](const char* title, int leftId, int rightId) {
        auto* box = new QGroupBox(title, this);
        auto* form = new QFormLayout(box);
        form->addRow("Left Channel (0-100)", fields_.addEdit(leftId));
        form->addRow("Right Channel (0-100)", fields_.addEdit(rightId));
        ears->addWidget(box);
    };
    ear("Sounds to Left Ear", 1295, 1296);
    ear("Sounds to Right Ear", 1298, 1299);
    root->addLayout(ears);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    root->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CStereoProcessingDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    fields_.setChecked(1297, settings_.StereoEnabled != 0);
    fields_.setNumber(1295, settings_.LeftEarLeft);
    fields_.setNumber(1296, settings_.LeftEarRight);
    fields_.setNumber(1298, settings_.RightEarLeft);
    fields_.setNumber(1299, settings_.RightEarRight);
}

void CStereoProcessingDialog::accept() {
    // The four weights are all read before the first is stored, so a refused one leaves settings_
    // wholly unchanged. With 50 in 1295 and 120 in 1296, lr is empty and the method returns before
    // LeftEarLeft takes the 50.
    const auto ll = fields_.doubleValue(1295, 0.0, 100.0);
    if (!ll) return;
    const auto lr = fields_.doubleValue(1296, 0.0, 100.0);
    if (!lr) return;
    const auto rl = fields_.doubleValue(1298, 0.0, 100.0);
    if (!rl) return;
    const auto rr = fields_.doubleValue(1299, 0.0, 100.0);
    if (!rr) return;
    settings_.StereoEnabled = fields_.checked(1297) ? 1 : 0;
    settings_.LeftEarLeft = *ll;
    settings_.LeftEarRight = *lr;
    settings_.RightEarLeft = *rl;
    settings_.RightEarRight = *rr;
    QDialog::accept();
}
