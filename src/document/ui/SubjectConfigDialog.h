#pragma once
// The "Subject and Configuration" window: the subject's names, the
// configuration file with its project list, the chosen project and the run
// switches. It edits a copy of the document's CSubjectConfigDlg; OK stores the
// copy and, when a new file was chosen, reads its chosen project; Cancel
// leaves everything as it was.
#include "frame/ui/TiledDialog.h"

#include "document/SubjectConfigDlg.h"

class CPravolinDoc;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CSubjectConfigDialog : public CTiledDialog {
    Q_OBJECT
public:
    explicit CSubjectConfigDialog(CPravolinDoc& doc, QWidget* parent = nullptr);

    // What Browse does once a file was chosen: the path is shown and its
    // project list read; the list is enabled with the first project chosen,
    // or disabled when the list cannot be read (its message is shown).
    void chooseConfigurationFile(const QString& path);

    // The settings being edited (not yet the document's).
    const CSubjectConfigDlg& settings() const { return working_; }

    QLineEdit* lastNameEdit() const { return lastName_; }
    QLineEdit* firstNameEdit() const { return firstName_; }
    QLineEdit* commentsEdit() const { return comments_; }
    QLineEdit* configurationEdit() const { return configFile_; }
    QLineEdit* authorizationEdit() const { return authorization_; }
    QLineEdit* testIdEdit() const { return testId_; }
    QCheckBox* showTestNotesCheck() const { return showNotes_; }
    QCheckBox* runAllProjectsCheck() const { return runAll_; }
    QComboBox* projectList() const { return projects_; }
    QPushButton* browseButton() const { return browse_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

public slots:
    void accept() override;
    void OnBrowseConfiguration();
    void OnAuthorizationChanged(const QString& text);

private:
    // Reads the copy's project list and shows it; false when it cannot be read.
    bool refreshProjectList(int select);
    void OnConfigurationEdited();

    CPravolinDoc& doc_;
    CSubjectConfigDlg working_;
    bool listValid_ = false;

    QLineEdit* lastName_ = nullptr;
    QLineEdit* firstName_ = nullptr;
    QLineEdit* comments_ = nullptr;
    QLineEdit* configFile_ = nullptr;
    QLineEdit* authorization_ = nullptr;
    QLineEdit* testId_ = nullptr;
    QCheckBox* showNotes_ = nullptr;
    QCheckBox* runAll_ = nullptr;
    QComboBox* projects_ = nullptr;
    QPushButton* browse_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
