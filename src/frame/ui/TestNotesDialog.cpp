/*
 * Lays out the form and passes both closing buttons through one check. OK and "Go TASKs" each call
 * takeValues, which parses the code before it stores anything, and the dialog closes with the
 * accepted result only when that succeeds. The "Go TASKs" path also raises a flag in the shared
 * settings, which tells the two accepted endings apart.
 */
#include "frame/ui/TestNotesDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "frame/ui/SkinButton.h"
#include "frame/ui/TiledDialog.h"
#include "platform/CNumbers.h"
#include "platform/MessageSink.h"
#include "platform/Text1252.h"

// The settings are held by reference and written when the dialog is accepted, so they must outlive
// it.
CTestNotesDialog::CTestNotesDialog(CTestNotesDlg& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
    setWindowTitle(pv::fromLatin(CTestNotesDlg::Title));
    auto* message = new QLabel(pv::fromLatin(CTestNotesDlg::Message), this);
    message->setWordWrap(true);

    notes_ = new QPlainTextEdit(this);
    notes_->setObjectName("notes");
    notes_->setAccessibleName(pv::fromLatin(CTestNotesDlg::NotesLabel).trimmed());
    notes_->setPlainText(pv::fromLatin(settings_.TestNotes));
    code_ = new QLineEdit(this);
    code_->setObjectName("code");
    code_->setAccessibleName(pv::fromLatin(CTestNotesDlg::CodeLabel).trimmed());
    code_->setText(QString::number(settings_.TestIdCode));

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(pv::fromLatin(CTestNotesDlg::NotesLabel), this), 0, 0, Qt::AlignTop);
    // The notes span both rows, beside the code's label in row 0 and its edit field in row 1.
    fields->addWidget(notes_, 0, 1, 2, 1);
    fields->addWidget(new QLabel(pv::fromLatin(CTestNotesDlg::CodeLabel), this), 0, 2);
    fields->addWidget(code_, 1, 2, Qt::AlignTop);

    auto* ok = new CSkinButton("OK", this);
    auto* cancel = new CSkinButton("Cancel", this);
    auto* goTasks = new CSkinButton("Go TASKs", this);
    ok->SetIconsById(158, 157);
    cancel->SetIconsById(156, 155);
    goTasks->SetIconsById(153, 154);
    for (CSkinButton* b : {ok, cancel, goTasks}) b->setMinimumSize(90, 40);
    ok_ = ok;
    cancel_ = cancel;
    goTasks_ = goTasks;
    ok_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok_);
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addStretch();
    buttons->addWidget(goTasks_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, &CTestNotesDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &CTestNotesDialog::reject);
    connect(goTasks_, &QPushButton::clicked, this, &CTestNotesDialog::OnGoTasks);

    SetDialogPattern(this);

    // Each showing starts without the task-list request.
    settings_.GoToTasks = 0;
}

// Code and notes are stored together or not at all: the parse works on a local copy, and a refused
// code returns before either member is touched.
bool CTestNotesDialog::takeValues() {
    int code = settings_.TestIdCode;
    std::string message;
    if (!CTestNotesDlg::ParseTestIdCode(pv::toLatin(code_->text()), code, message)) {
        pv::messageBox(message, pv::MbOk | pv::MbIconWarning);
        code_->setFocus();
        // With the refused text selected, typing replaces it.
        code_->selectAll();
        return false;
    }
    settings_.TestIdCode = code;
    settings_.TestNotes = pv::toLatin(notes_->toPlainText());
    return true;
}

// Overrides the dialog's own accept, so that Enter on the default button passes the same check as
// a click.
void CTestNotesDialog::accept() {
    if (takeValues()) QDialog::accept();
}

void CTestNotesDialog::OnGoTasks() {
    if (!takeValues()) return;
    settings_.GoToTasks = 1;
    // Calls the base class directly, since this class's accept would take the values a second
    // time.
    QDialog::accept();
}
