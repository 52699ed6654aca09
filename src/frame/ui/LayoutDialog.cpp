/*
 * Puts UpdateData in front of each way of closing with OK or saving, so a refused value stops the
 * step before a flag, file dialog or file is touched.
 */
#include "frame/ui/LayoutDialog.h"

#include "frame/ui/LayoutDialogControls.h"
#include "frame/ui/OptionPage.h"
#include "frame/ui/Pickers.h"

CLayoutDialog::CLayoutDialog(const char* title, int helpId, QWidget* parent)
    : CTiledDialog(parent), form_(new COptionForm(this)) {
    setWindowTitle(QString::fromLatin1(title));
    setProperty("helpId", helpId);
    SetDialogPattern(this);
}

void CLayoutDialog::accept() {
    if (!UpdateData()) return;
    QDialog::accept();
}

void CLayoutDialog::AcceptSaving(int& saveFlag) {
    if (!UpdateData()) return;
    saveFlag = 1;
    // The base accept is called directly because this class's own would read the controls a second
    // time.
    QDialog::accept();
}

void CLayoutDialog::SaveCopyAs(const char* title, const char* filter, const std::string& start,
                               const std::function<std::string(const std::string&)>& complete,
                               const std::function<bool(const std::string&)>& store) {
    // The working copy keeps the values read here even when the file dialog is then cancelled.
    if (!UpdateData()) return;
    std::string path = start;
    if (!pvui::pickSaveFile(this, QString::fromLatin1(title), QString::fromLatin1(filter), start, path)) return;
    path = complete(path);
    if (!store(path)) pvlayout::cannotWriteFile(path);
}
