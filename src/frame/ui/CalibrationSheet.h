#pragma once
// "Calibration, Presentation, and Background": the sheet of the Calibration
// and Others command with the sound calibration, presentation levels and
// background noise pages, and the maker's name embossed beside its buttons.
// OK takes every page's values (a refused value keeps the sheet open on its
// page) and writes them into the document's settings; Cancel leaves every
// setting as it was.
#include <vector>

#include "frame/ui/NewPropertySheet.h"

class CPravolinDoc;
class COptionPage;
class CalibrationPage;
class NoisePage;
class VolumePage;

class CCalibrationSheet : public CNewPropertySheet {
    Q_OBJECT
public:
    CCalibrationSheet(CPravolinDoc& doc, QWidget* parent = nullptr);

    CalibrationPage* calibrationPage() const { return calibration_; }
    VolumePage* volumePage() const { return volume_; }
    NoisePage* noisePage() const { return noise_; }

    // The whole command: the sheet shown modally; after OK the mixer volumes
    // and the document's modified mark. Any playing sound is stopped
    // whatever the answer. True on OK.
    static bool OnCalibrationAndOthers(CPravolinDoc& doc, QWidget* parent);

public slots:
    void accept() override;

private:
    CalibrationPage* calibration_ = nullptr;
    VolumePage* volume_ = nullptr;
    NoisePage* noise_ = nullptr;
    std::vector<COptionPage*> pages_;
};
