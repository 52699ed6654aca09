// The main view's own commands of the Test, File and Control menus that are
// not run control: Information for Project (F3), Save Experimental Results
// As, Refresh the Screen (Ctrl+F), and the test whether the response buttons
// exist that several enable rules share.
#include <QCoreApplication>
#include <QResizeEvent>

#include "document/PravolinDoc.h"
#include "frame/ui/Pickers.h"
#include "platform/Path.h"
#include "run/ui/PravolinView.h"

namespace {

constexpr const char* kSaveResultsFilter =
    "Storage Files (*.PVR)|*.PVR|Text Files (*.txt)|*.txt|Data Files (*.txt;*.PVR)|*.txt; *.PVR|All Files (*.*)|*.*||";

}  // namespace

bool CPravolinView::ResponseButtonsExist() const {
    return ResponseButtonsMade;
}

void CPravolinView::RegisterViewCommands(pv::CommandTable& table) {
    CPravolinDoc& d = document();
    table.add(ProjectInformationId, [this] { OnProjectInformation(); },
              [this, &d](pv::CommandState& s) { s.enabled = ResponseButtonsExist() && !d.Running && d.LoggedIn; });
    table.add(SaveResultsAsId, [this] { OnSaveResultsAs(); },
              [this, &d](pv::CommandState& s) { s.enabled = d.CurrentTrial != 0 && ResponseButtonsExist(); });
    table.add(RefreshScreenId, [this] { OnRefreshScreen(); });
}

void CPravolinView::OnProjectInformation() {
    // A run in progress goes on: the project screen only is shown.
    CPravolinDoc& d = document();
    d.ScrollOffsetX = 0;
    d.ScrollOffsetY = 0;
    d.DisplayMode = 3;
    update();
}

void CPravolinView::OnSaveResultsAs() {
    CPravolinDoc& d = document();
    std::string path = pv::path::join(d.ProgramFolder, "*.PVR");
    if (!pvui::pickSaveFile(this, "Save Data As", kSaveResultsFilter, path, path)) return;
    // A name typed without an extension gets the storage files' one.
    if (!pv::path::fileName(path).empty() && pv::path::extension(path).empty()) path += ".PVR";
    d.WriteResultReport(path);
}

void CPravolinView::OnRefreshScreen() {
    // Everything on the screen is laid out again for the present size.
    QResizeEvent event(size(), size());
    QCoreApplication::sendEvent(this, &event);
    update();
}
