// Shift+F9 and Shift+F10: the layout dialogs of the task-list screen and the
// task bar, and what the frame does with their result.
#include <algorithm>

#include "document/PravolinDoc.h"
#include "frame/ui/LayoutDialogControls.h"
#include "frame/ui/LockSplitterWnd.h"
#include "frame/ui/MainFrame.h"
#include "frame/ui/TaskGroupLayoutDialog.h"
#include "frame/ui/TaskLayoutDialog.h"

void CMainFrame::OnPredefinedTaskControls() {
    CTaskLayoutDialog dialog(doc_, this);
    if (dialog.exec() != QDialog::Accepted) return;
    doc_.TaskLayoutDlg = dialog.Settings;
    doc_.RefreshPane(1, 0, 0);
    if (doc_.TaskLayoutDlg.TaskScreenSaveRequested) {
        const std::string path = doc_.UserTaskSettingsPath(doc_.CurrentTaskGroup);
        if (!doc_.SerializeLayoutStatus(path, false)) pvlayout::cannotWriteFile(path);
    }
}

void CMainFrame::OnPredefinedTaskbarControls() {
    const int W = outer_->width(), H = outer_->height();
    const QList<int> columns = outer_->sizes();

    CTaskGroupLayoutDialog dialog(doc_, this);
    // The dialog starts from the column's present share of the frame.
    if (W != 0 && !columns.isEmpty()) dialog.SetWidthPercent(static_cast<int>(columns[0] * 100.0 / W + 0.5));
    if (dialog.exec() != QDialog::Accepted) return;
    CTaskGroupLayoutDlg& bar = doc_.TaskGroupLayoutDlg;
    bar = dialog.Settings;
    if (bar.TaskBarSaveRequested) doc_.SerializeTaskBarRegistry(false);

    const int column = fitTaskBarColumn(W, H);
    outer_->setSizes({column, W - column});
    // The column can be dragged again once automatic layout is off.
    outer_->SetLock(bar.TaskBarAutoLayout != 0);
    doc_.RefreshPane(0, 0, 0);
}
