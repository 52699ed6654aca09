#include "frame/ui/CalibrationSheet.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "audio/AudioOutput.h"
#include "audio/ui/NoisePage.h"
#include "document/PravolinDoc.h"

CCalibrationSheet::CCalibrationSheet(CPravolinDoc& doc, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Calibration, Presentation, and Background");
    setObjectName("CalibrationSheet");
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    noise_ = new NoisePage(doc.PageNoise);
    tabs_->addTab(noise_, noise_->windowTitle());
    layout->addWidget(tabs_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCalibrationSheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CCalibrationSheet::reject);
}

void CCalibrationSheet::accept() {
    noise_->apply();
    QDialog::accept();
}

bool CCalibrationSheet::OnCalibrationAndOthers(CPravolinDoc& doc, QWidget* parent) {
    bool ok = false;
    {
        CCalibrationSheet sheet(doc, parent);
        ok = sheet.exec() == QDialog::Accepted;
    }
    pv::audio::AudioOutput::instance().stop();
    if (!ok) return false;
    doc.ApplyMixerVolumes();
    doc.SetModifiedFlag();
    return true;
}
