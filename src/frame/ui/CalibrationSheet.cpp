/*
 * Joins three option pages into one sheet and runs it as a command on the document. The pages work
 * on the document's settings, which accept() has them write back before the sheet closes.
 */
#include "frame/ui/CalibrationSheet.h"

#include "audio/ui/CalibrationPage.h"
#include "audio/ui/NoisePage.h"
#include "audio/ui/VolumePage.h"
#include "audio/WaveSound.h"
#include "document/PravolinDoc.h"

CCalibrationSheet::CCalibrationSheet(CPravolinDoc& doc, QWidget* parent)
    : CNewPropertySheet("Calibration, Presentation, and Background", parent) {
    setObjectName("CalibrationSheet");
    SetLogoFont("Arial", 18, 700, false, false);
    SetLogoText("Corvenal Technology");
    calibration_ = new CalibrationPage(doc.PageCalibration);
    volume_ = new VolumePage(doc.PageVolume);
    noise_ = new NoisePage(doc.PageNoise);
    // This order is the order of the tabs and of the pages passed to takeAndCommit().
    pages_ = {calibration_, volume_, noise_};
    for (COptionPage* p : pages_) AddPage(p, p->windowTitle());
}

void CCalibrationSheet::accept() {
    if (COptionPage::takeAndCommit(pages_, tabs())) CNewPropertySheet::accept();
}

bool CCalibrationSheet::OnCalibrationAndOthers(CPravolinDoc& doc, QWidget* parent) {
    // Must be taken before the sheet runs: OK changes the document's settings, and
    // KeepTesterLevelChanges() needs the earlier state.
    const CPravolinDoc::LevelState level = CPravolinDoc::LevelState::of(doc);
    bool ok = false;
    {
        CCalibrationSheet sheet(doc, parent);
        ok = sheet.exec() == QDialog::Accepted;
    }
    // A calibration sound may still be playing (in a loop), whatever the
    // answer was.
    CWaveSound::Stop();
    if (!ok) return false;
    doc.KeepTesterLevelChanges(level);  // the noise page's signal-to-noise ratio
    doc.ApplyMixerVolumes();
    doc.SetModifiedFlag();
    return true;
}
