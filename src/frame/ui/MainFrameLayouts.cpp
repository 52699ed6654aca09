// Shift+F9 and Shift+F10: the layout dialogs of the task-list screen and the
// task bar, and what the frame does with their result.
#include <algorithm>

#include "document/PravolinDoc.h"
#include "frame/ui/LockSplitterWnd.h"
#include "frame/ui/MainFrame.h"
#include "frame/ui/TaskLayoutDialogs.h"
#include "platform/MessageSink.h"

void CMainFrame::OnPredefinedTaskControls() {
    CTaskLayoutDialog dialog(doc_, this);
    if (dialog.exec() != QDialog::Accepted) return;
    doc_.TaskLayoutDlg = dialog.Settings;
    doc_.RefreshPane(1, 0, 0);
    if (doc_.TaskLayoutDlg.TaskScreenSaveRequested) {
        const std::string path = doc_.UserTaskSettingsPath(doc_.CurrentTaskGroup);
        if (!doc_.SerializeLayoutStatus(path, false))
            pv::messageBox("Sorry! I can not write the file \"" + path + "\".", pv::MbIconWarning);
    }
}

void CMainFrame::OnPredefinedTaskbarControls() {
    CTaskGroupLayoutDlg& bar = doc_.TaskGroupLayoutDlg;
    const int W = outer_->width(), H = outer_->height();
    const QList<int> columns = outer_->sizes();
    if (W != 0 && !columns.isEmpty()) bar.TaskBarWidthPercent = static_cast<int>(columns[0] * 100.0 / W + 0.5);

    CTaskGroupLayoutDialog dialog(doc_, this);
    if (dialog.exec() != QDialog::Accepted) return;
    bar = dialog.Settings;
    if (bar.TaskBarSaveRequested) doc_.SerializeTaskBarRegistry(false);

    const int column = fitTaskBarColumn(W, H);
    outer_->setSizes({column, W - column});
    if (bar.TaskBarAutoLayout) outer_->SetLock(true);
    doc_.RefreshPane(0, 0, 0);
}
