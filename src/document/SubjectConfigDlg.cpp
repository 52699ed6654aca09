/*
 * Gives the dialog's settings their start values, loads the project list named by the
 * configuration file and hands out project names. ReadProjectList needs ConfigFile to be set; it
 * parses the file line by line into local variables and publishes ProjectCount and ProjectNames
 * together at its end, so a failed read leaves the earlier list usable. ChosenProjectName and
 * ProjectNameList read that same pair and check it against the array size first, since the fields
 * are public.
 */
#include "document/SubjectConfigDlg.h"

#include "platform/CNumbers.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "platform/TextLines.h"

namespace {
// Project-list lines are read up to this many characters.
constexpr std::size_t ProjectListLineLength = 254;
}  // namespace

// ProjectCount and ProjectNames are not reset here: a list read earlier stays until
// ReadProjectList succeeds again.
void CSubjectConfigDlg::SetDefaults() {
    SubjectLastName = "Vediv";
    SubjectFirstName = "Corve";
    SubjectComments.clear();
    ConfigFile.clear();
    AuthorizationCode.clear();
    StoredAuthorizationCode.clear();
    TestIdCode = 0;
    ShowTestNotes = 1;
    RunAllProjects = 0;
    ChosenProject = 0;
    ProjectListRead = 0;
    InitialFolder = pv::path::programFolder();
}

bool CSubjectConfigDlg::ReadProjectList(bool* cannotOpen) {
    if (cannotOpen) *cannotOpen = false;
    if (ConfigFile.empty()) return false;
    pv::LineReader reader;
    if (!reader.open(pv::path::resolve(ConfigFile), ProjectListLineLength, pv::MaxConfigurationBytes)) {
        // With a refusal text the message box is the whole report and cannotOpen stays false. An
        // empty text shows nothing, and the flag passes the failure to the caller.
        const std::string why = pv::refusalMessage(reader.refusal(), ConfigFile, pv::MaxConfigurationBytes);
        if (!why.empty())
            pv::messageBox(why);
        else if (cannotOpen)
            *cannotOpen = true;
        return false;
    }

    std::string line;
    bool found = false;
    while (reader.readLine(line)) {
        if (line.find("[PROJECT_LISTS]") != std::string::npos) {
            found = true;
            break;
        }
    }
    if (!found) {
        pv::messageBox(
            " I can not find the project lists in the configuration file\n Please check the format of "
            "configuration file ");
        return false;
    }

    // The count line; a section title before it ends the section.
    bool countRead = false;
    int count = 0;
    while (reader.readLine(line)) {
        line = pv::trim(line);
        std::string value;
        if (pv::matchKey(line, "PROJECT_NUMBER=", &value)) {
            count = pv::toInt(value);
            countRead = true;
            break;
        }
        if (line.find('[') != std::string::npos) break;
    }
    const char* endOfFile = "End of the File During the loading of specified projects!";
    // The upper limit also protects the names array below, which has room for MaxProjects entries.
    if (!countRead || count < 1 || count > pv::MaxProjects) {
        pv::messageBox(endOfFile);
        return false;
    }

    // The next `count` lines name the projects in order; a line without the
    // key leaves its project unnamed but still takes its place.
    std::array<std::string, pv::MaxProjects> names{};
    int identified = 0;
    for (int i = 0; i < count; ++i) {
        if (!reader.readLine(line)) {
            pv::messageBox(endOfFile);
            return false;
        }
        std::string value;
        if (pv::matchKey(pv::trim(line), "PROJECT_SET=", &value)) {
            names[static_cast<std::size_t>(i)] = pv::trim(value);
            ++identified;
        }
    }
    if (identified != count) {
        pv::messageBox(pv::format("The specified project number is: %d\nThe identified project number: %d",
                                  count, identified));
        return false;
    }
    ProjectCount = count;
    ProjectNames = names;
    return true;
}

std::string CSubjectConfigDlg::ChosenProjectName() const {
    if (ChosenProject < 0 || ChosenProject >= ProjectCount || ChosenProject >= pv::MaxProjects) return {};
    return pv::trim(ProjectNames[static_cast<std::size_t>(ChosenProject)]);
}

std::vector<std::string> CSubjectConfigDlg::ProjectNameList() const {
    std::vector<std::string> names;
    // Brings the count into 0..MaxProjects, so a count of -1 gives an empty list instead of a bad
    // index.
    const int n = ProjectCount < 0 ? 0 : (ProjectCount > pv::MaxProjects ? pv::MaxProjects : ProjectCount);
    for (int i = 0; i < n; ++i) names.push_back(ProjectNames[static_cast<std::size_t>(i)]);
    return names;
}
