/*
 * Edits a working copy of the document's subject and configuration settings. The constructor fills
 * the widgets from the copy, and choosing another configuration file reads that file's project
 * list into it at once. accept alone carries the copy back to the document, so Cancel drops every
 * edit. ProjectListRead and listValid_ link these steps: together they tell accept whether a newly
 * chosen file has a usable list, and so whether to take the selected project and read the
 * configuration.
 */
#include "document/ui/SubjectConfigDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/PravolinDoc.h"
#include "frame/TestNotesDlg.h"
#include "frame/ui/SkinButton.h"
#include "platform/CNumbers.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "platform/Text1252.h"

CSubjectConfigDialog::CSubjectConfigDialog(CPravolinDoc& doc, QWidget* parent)
    : CTiledDialog(parent), doc_(doc), working_(doc.SubjectConfigDlg) {
    setWindowTitle("Subject and Configuration");

    auto edit = [this](const std::string& value, const char* name) {
        auto* e = new QLineEdit(pv::fromLatin(value), this);
        e->setObjectName(name);
        return e;
    };
    lastName_ = edit(working_.SubjectLastName, "lastName");
    firstName_ = edit(working_.SubjectFirstName, "firstName");
    comments_ = edit(working_.SubjectComments, "comments");
    configFile_ = edit(std::string(), "configFile");
    // The path goes through the path conversion, not through fromLatin like the other texts;
    // chooseConfigurationFile turns it back with the matching toStored.
    configFile_->setText(pv::path::shown(working_.ConfigFile));
    authorization_ = edit(working_.AuthorizationCode, "authorization");
    testId_ = edit(std::to_string(working_.TestIdCode), "testId");
    testId_->setValidator(new QIntValidator(testId_));

    showNotes_ = new QCheckBox("Show TestNote Dialog After Test", this);
    showNotes_->setChecked(working_.ShowTestNotes != 0);
    runAll_ = new QCheckBox("Run All Tests in Project List", this);
    runAll_->setChecked(working_.RunAllProjects != 0);
    projects_ = new QComboBox(this);
    projects_->setObjectName("projectList");
    browse_ = new QPushButton("&Browse", this);
    // OK and Cancel are skinned, with the check and the cross (brighter
    // while hovered), over the dialogs' pattern.
    auto* ok = new CSkinButton("OK", this);
    ok->SetIconsById(157, 158);
    auto* cancel = new CSkinButton("Cancel", this);
    cancel->SetIconsById(155, 156);
    for (CSkinButton* b : {ok, cancel}) b->setMinimumSize(90, 40);
    ok_ = ok;
    cancel_ = cancel;
    ok_->setDefault(true);
    SetDialogPattern(this);

    // The buddy makes the label's & shortcut work: Alt+L moves the focus to the last name.
    auto label = [this](const char* text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    auto* form = new QFormLayout;
    form->addRow(label("&Last Name", lastName_), lastName_);
    form->addRow(label("&First Name ", firstName_), firstName_);
    form->addRow(label("Co&mments", comments_), comments_);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(configFile_, 1);
    fileRow->addWidget(browse_);
    form->addRow(label("&Configuration", configFile_), fileRow);
    form->addRow(label("&Project List", projects_), projects_);
    form->addRow(label("Authorization Code", authorization_), authorization_);
    form->addRow(label("Test ID Code", testId_), testId_);
    form->addRow(showNotes_);
    form->addRow(runAll_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, &CSubjectConfigDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &CSubjectConfigDialog::reject);
    connect(browse_, &QPushButton::clicked, this, &CSubjectConfigDialog::OnBrowseConfiguration);
    connect(authorization_, &QLineEdit::textChanged, this, &CSubjectConfigDialog::OnAuthorizationChanged);
    // editingFinished comes on Return or when the focus leaves, so the file is not read again at
    // each typed character.
    connect(configFile_, &QLineEdit::editingFinished, this, &CSubjectConfigDialog::OnConfigurationEdited);

    // Cleared so that the first read below, which only shows the present file's projects, does not
    // count in accept as the choice of a new file.
    working_.ProjectListRead = 0;
    refreshProjectList(working_.ChosenProject);
    // The text was set before the signal was connected, so the slot is called once by hand to give
    // Browse its first state.
    OnAuthorizationChanged(authorization_->text());
}

// Empties the box before reading, so a failed read leaves it blank and disabled rather than
// showing the previous file's projects.
bool CSubjectConfigDialog::refreshProjectList(int select) {
    projects_->clear();
    listValid_ = working_.ReadProjectList();
    if (listValid_) {
        for (const std::string& name : working_.ProjectNameList()) projects_->addItem(pv::fromLatin(name));
        // An index outside the list falls back to the first entry: with three projects, 5 and -1
        // both select 0. With no projects the current index stays -1, which accept checks for.
        projects_->setCurrentIndex(select >= 0 && select < projects_->count() ? select : 0);
    }
    projects_->setEnabled(listValid_);
    return listValid_;
}

void CSubjectConfigDialog::chooseConfigurationFile(const QString& path) {
    working_.ConfigFile = pv::path::toStored(path, working_.ConfigFile);
    configFile_->setText(path);
    // The flag is set only after a good read, and a later failure does not clear it. After a good
    // file and then an unreadable one it is still 1 while listValid_ is false, which is why accept
    // tests both.
    if (refreshProjectList(0)) working_.ProjectListRead = 1;
}

void CSubjectConfigDialog::OnConfigurationEdited() {
    // editingFinished also comes when the text was not changed. Without this comparison, merely
    // leaving the field would read the list again, select entry 0 and mark the file as newly
    // chosen, so that OK would replace the chosen project.
    if (pv::path::toStored(configFile_->text(), working_.ConfigFile) != working_.ConfigFile)
        chooseConfigurationFile(configFile_->text());
}

void CSubjectConfigDialog::OnBrowseConfiguration() {
    const QString path = QFileDialog::getOpenFileName(this, "Choosing Configuration File",
                                                      pv::path::shown(working_.InitialFolder),
                                                      "Pravolin (*.PV *.pv);;All Files (*)");
    // An empty path means the file dialog was cancelled; the present file and list then stay.
    if (!path.isEmpty()) chooseConfigurationFile(path);
}

void CSubjectConfigDialog::OnAuthorizationChanged(const QString& text) {
    // The file can be changed only while no authorization code is typed.
    browse_->setEnabled(text.isEmpty());
}

void CSubjectConfigDialog::accept() {
    // The test ID goes into the results record's 16 bits: one it cannot hold
    // is refused as the notes window refuses it, and nothing is taken.
    int testId = working_.TestIdCode;
    std::string refused;
    if (!CTestNotesDlg::ParseTestIdCode(pv::toLatin(testId_->text()), testId, refused)) {
        pv::messageBox(refused, pv::MbOk | pv::MbIconWarning);
        testId_->setFocus();
        testId_->selectAll();
        return;
    }
    // Picks up a typed path for which no editingFinished has come yet. It has to run before
    // newList is worked out, since it may change both the flag and the list that newList depends
    // on.
    OnConfigurationEdited();
    working_.SubjectLastName = pv::toLatin(lastName_->text());
    working_.SubjectFirstName = pv::toLatin(firstName_->text());
    working_.SubjectComments = pv::toLatin(comments_->text());
    working_.AuthorizationCode = pv::toLatin(authorization_->text());
    working_.TestIdCode = testId;
    working_.ShowTestNotes = showNotes_->isChecked() ? 1 : 0;
    working_.RunAllProjects = runAll_->isChecked() ? 1 : 0;
    // A project is chosen here only from a list read for a newly chosen
    // file; otherwise the list only shows the file's projects and the main
    // frame's selector chooses among them. The tester's token choices,
    // repeats and layout stay as they are unless a new file was chosen.
    const bool newList = working_.ProjectListRead != 0 && listValid_;
    if (newList && projects_->currentIndex() >= 0) working_.ChosenProject = projects_->currentIndex();

    // The copy goes in before ReadConfiguration, so that the document already has the new file and
    // project when it reads.
    doc_.SubjectConfigDlg = working_;
    // The chosen project of a new file is read at once; its own messages
    // tell of a failure.
    if (newList) doc_.ReadConfiguration();
    // The dialog closes with OK whatever came of the read; the settings are in the document by
    // then.
    QDialog::accept();
}
