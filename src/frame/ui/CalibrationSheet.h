#pragma once
// "Calibration, Presentation, and Background": the sheet of the Calibration
// and Others command with the background noise page. OK writes every page's
// values into the document's settings; Cancel leaves them as they were.
#include <QDialog>

class CPravolinDoc;
class NoisePage;
class QTabWidget;

class CCalibrationSheet : public QDialog {
    Q_OBJECT
public:
    CCalibrationSheet(CPravolinDoc& doc, QWidget* parent = nullptr);
    QTabWidget* tabs() const { return tabs_; }
    NoisePage* noisePage() const { return noise_; }

    // The whole command: the sheet shown modally; after OK the mixer volumes
    // and the document's modified mark. Any playing sound is stopped
    // whatever the answer. True on OK.
    static bool OnCalibrationAndOthers(CPravolinDoc& doc, QWidget* parent);

public slots:
    void accept() override;

private:
    QTabWidget* tabs_ = nullptr;
    NoisePage* noise_ = nullptr;
};
