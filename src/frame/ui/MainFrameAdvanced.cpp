// The Advanced menu's commands for loudspeaker and two-ear output: the
// multi-channel output panel (only where the program folder holds
// "asio.dat"), the stereo processing module and the binaural calibration.
#include <QAction>
#include <QMenuBar>

#include "audio/ui/ASIOControlDialog.h"
#include "audio/ui/BinauralCalibrationDialog.h"
#include "audio/ui/StereoProcessingDialog.h"
#include "document/PravolinDoc.h"
#include "frame/ui/MainFrame.h"
#include "platform/Path.h"

void CMainFrame::createAdvancedMenu()
{
    makeAdvancedMenu();
    bind(advancedMenu_, pvcmd::SetupAsio, "Setup &ASIO Controls", QKeySequence(Qt::CTRL | Qt::Key_F10));
    bind(advancedMenu_, pvcmd::StereoProcessing, "Stereo Processing Module");
    bind(advancedMenu_, pvcmd::BinauralCalibration, "Binaural Calibration Module");
    const auto always = [](pv::CommandState& s) { s.enabled = true; };
    commands_.add(pvcmd::SetupAsio, [this] {
        if (!pv::path::exists(pv::path::resolve(pv::path::join(doc_.ProgramFolder, "asio.dat")))) return;
        CASIOControlDialog dialog(doc_.ASIOControl, this);
        dialog.exec();
    }, always);
    commands_.add(pvcmd::StereoProcessing, [this] {
        CStereoProcessingDialog dialog(doc_.StereoProcessing, this);
        dialog.exec();
    }, always);
    commands_.add(pvcmd::BinauralCalibration, [this] {
        CBinauralCalibrationDialog dialog(doc_.BinauralCalibration, this);
        dialog.exec();
    }, always);
}
