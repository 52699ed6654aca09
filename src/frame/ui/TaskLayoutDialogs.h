#pragma once
// The two layout dialogs of the Control menu as far as this version has
// them: each shows the current settings of the task-list screen or of the
// task bar and saves them through the settings files; the editing of each
// setting comes with the option pages.
#include <QDialog>
#include <functional>
#include <string>

#include "frame/TaskGroupLayoutDlg.h"
#include "frame/TaskLayoutDlg.h"
#include "frame/ui/TiledDialog.h"

class CPravolinDoc;
class QPlainTextEdit;
class QPushButton;

namespace pvui {
// Asks for the file a "Save As" writes; empty when the user cancels. Tests
// install their own.
using SaveFileChooser = std::function<std::string(QWidget* parent, const std::string& suggested)>;
void setSaveFileChooser(SaveFileChooser chooser);
std::string chooseSaveFile(QWidget* parent, const std::string& suggested);
}  // namespace pvui

// Shift+F9: the task-list screen. "&Change" and "Change+&Save" end with OK
// (the second asks for the subject's own copy); "Save &As..." writes a
// layout file.
class CTaskLayoutDialog : public CTiledDialog {
    Q_OBJECT
public:
    CTaskLayoutDialog(CPravolinDoc& doc, QWidget* parent = nullptr);
    static constexpr int HelpId = 313;
    CTaskLayoutDlg Settings;  // the working copy
    QPlainTextEdit* listing() const { return listing_; }
    QPushButton* changeButton() const { return change_; }
    QPushButton* changeSaveButton() const { return changeSave_; }
    QPushButton* saveAsButton() const { return saveAs_; }
    void OnSaveAs();

private:
    CPravolinDoc& doc_;
    QPlainTextEdit* listing_;
    QPushButton* change_;
    QPushButton* changeSave_;
    QPushButton* saveAs_;
};

// Shift+F10: the task bar. "&OK" and "&Save" end with OK (the second asks
// for the subject's copy); "&Save to File" writes a task-bar settings file;
// "&Background..." picks the task bar's background picture.
class CTaskGroupLayoutDialog : public QDialog {
    Q_OBJECT
public:
    CTaskGroupLayoutDialog(CPravolinDoc& doc, QWidget* parent = nullptr);
    static constexpr int HelpId = 382;
    CTaskGroupLayoutDlg Settings;  // the working copy
    QPlainTextEdit* listing() const { return listing_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* saveToFileButton() const { return saveToFile_; }
    QPushButton* backgroundButton() const { return background_; }
    void OnSaveToFile();
    void OnBackground();
    void refreshListing();

private:
    CPravolinDoc& doc_;
    QPlainTextEdit* listing_;
    QPushButton* ok_;
    QPushButton* save_;
    QPushButton* saveToFile_;
    QPushButton* background_;
};

// The settings as "name: value" lines.
std::string describeTaskLayout(const CTaskLayoutDlg& t);
std::string describeTaskGroupLayout(const CTaskGroupLayoutDlg& b);
