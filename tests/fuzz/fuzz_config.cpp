// The configuration file (".PV"): its project list and each project with the
// list sections it names, then the trial sequence built from the project.
// A project that cannot be read leaves the document's project as it was.
#include <algorithm>
#include <memory>

#include "FuzzSupport.h"
#include "document/PravolinDoc.h"

namespace {
// Projects read from one input; reading is the same for each.
constexpr int ProjectsRead = 4;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pvfuzz::Environment& env = pvfuzz::Environment::get();
    env.beginInput();
    const std::string file = env.workFile("fuzz.PV");
    pvfuzz::writeFile(file, data, size);

    auto doc = std::make_unique<CPravolinDoc>();
    CSubjectConfigDlg& dlg = doc->SubjectConfigDlg;
    dlg.ConfigFile = file;
    if (!dlg.ReadProjectList()) return 0;
    pvfuzz::check(dlg.ProjectCount >= 0 && dlg.ProjectCount <= pv::MaxProjects, "project count in range");
    for (int i = 0; i < std::min(dlg.ProjectCount, ProjectsRead); ++i) {
        dlg.ChosenProject = i;
        const int tokensBefore = doc->TokenCount;
        if (!doc->ReadConfiguration()) {
            pvfuzz::check(doc->TokenCount == tokensBefore, "a refused project leaves the loaded one");
            continue;
        }
        pvfuzz::check(doc->TokenCount >= 0 && doc->TokenCount <= pv::MaxTokens, "token count in range");
        pvfuzz::check(doc->ChoiceCount >= 0 && doc->ChoiceCount <= pv::MaxChoices, "choice count in range");
        doc->BuildTrialSequence();
    }
    return 0;
}
