#pragma once
// Settings of the "Subject and Configuration" dialog: the subject's names, the
// configuration file, its project list and the chosen project. One instance
// is kept by the document between showings; the window that edits it is
// SubjectConfigDialog (document/ui).
#include <array>
#include <string>
#include <vector>

#include "document/DocLimits.h"

class CSubjectConfigDlg {
public:
    // Start values before the document sets its defaults.
    std::string SubjectLastName;
    std::string SubjectFirstName;
    std::string SubjectComments;
    std::string ConfigFile;         // path of the configuration file
    std::string AuthorizationCode;  // typed by the tester
    std::string StoredAuthorizationCode;  // what the typed code is compared with
    int TestIdCode = 0;
    int ShowTestNotes = 1;    // ask for test notes at the end of a run
    int RunAllProjects = 0;   // run the projects of the list one after another
    int ProjectCount = 0;     // projects of the project list, 1..100
    std::array<std::string, pv::MaxProjects> ProjectNames{};
    int ChosenProject = 0;    // index into ProjectNames
    int ProjectListRead = 0;  // Browse read the project list while the dialog was open
    std::string InitialFolder;  // where Browse starts

    // The fresh-document values of the dialog's settings.
    void SetDefaults();

    // Reads the project list of ConfigFile into ProjectCount and ProjectNames.
    // True when exactly the announced number of projects was found. A failure
    // leaves ProjectCount and ProjectNames as they were. A file that cannot
    // be opened is not told here (the caller knows what named it); then
    // `cannotOpen` is set.
    bool ReadProjectList(bool* cannotOpen = nullptr);

    // The chosen project's name, trimmed; empty when ChosenProject names no
    // project of the list.
    std::string ChosenProjectName() const;

    // The names of the project list in order (ProjectCount entries), for the
    // project selectors of the dialog and of the main frame.
    std::vector<std::string> ProjectNameList() const;
};

