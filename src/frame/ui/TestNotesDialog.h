#pragma once
// The window of the test notes: the test's numeric code, comments, and the
// buttons OK, Cancel and "Go TASKs". It copies the settings in when it is
// built, clears their "Go TASKs" flag, and writes the code and comments back
// only on OK or "Go TASKs"; Cancel leaves them as they were.
#include <QDialog>

#include "frame/TestNotesDlg.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CTestNotesDialog : public QDialog {
    Q_OBJECT
public:
    explicit CTestNotesDialog(CTestNotesDlg& settings, QWidget* parent = nullptr);

    QLineEdit* codeEdit() const { return code_; }
    QPlainTextEdit* notesEdit() const { return notes_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* goTasksButton() const { return goTasks_; }

public slots:
    void accept() override;
    void OnGoTasks();

private:
    // Takes the values from the controls; false (after a message) when the
    // code is refused, and the dialog then stays open.
    bool takeValues();

    CTestNotesDlg& settings_;
    QLineEdit* code_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* goTasks_ = nullptr;
};
