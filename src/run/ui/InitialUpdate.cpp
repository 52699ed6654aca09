// The main view's start-up: everything the view needs read and measured
// before the listener first sees it, in a fixed order.
#include <QGuiApplication>
#include <QScreen>

#include "document/PravolinDoc.h"
#include "frame/UpdateCheck.h"
#include "platform/Path.h"
#include "run/ui/PravolinView.h"
#include "run/ui/RunFrameHost.h"

void CPravolinView::OnInitialUpdate()
{
    if (initialUpdateDone_) return;
    initialUpdateDone_ = true;
    CPravolinDoc& d = document();
    auto step = [this](const char* name) {
        if (InitialUpdateHook) InitialUpdateHook(name);
    };

    // The frame's client size when it covers the screen, and the screen.
    step("screen");
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize s = screen->size();
        const QWidget* frame = window();
        d.FullClientWidth = s.width() + frame->width() - frame->frameGeometry().width();
        d.FullClientHeight = s.height() + frame->height() - frame->frameGeometry().height();
        ScreenRect = {0, 0, s.width(), s.height()};
    }

    // Missing files leave the defaults.
    step("task-settings");
    d.SerializeLayoutStatus(pv::path::join(d.ProgramFolder, "Task_Setting.Dat"), true);
    step("task-bar-settings");
    const std::string taskBarFile = d.TaskBarModulePath();
    if (taskBarFile.empty() || !d.SerializeTaskBarModule(taskBarFile, true)) d.SerializeTaskBarRegistry(true);

    step("module");
    d.LoadCurrentModule();
    d.FitTaskBarToImages();

    step("module-menu");
    if (d.ModuleCount > 0)
        if (RunFrameHost* host = RunFrameHost::of(this)) host->BuildModuleMenu();

    StartUpdateCheck(pv::UpdateCheckAddress());
}
