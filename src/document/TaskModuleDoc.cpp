// The task modules of the program folder: listing, headers, reading the
// selected one into the group table, and choosing another from the menu.
#include <algorithm>
#include <filesystem>

#include "document/PravolinDoc.h"
#include "document/TaskModule.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "platform/TextLines.h"

bool CPravolinDoc::ListTaskModules() {
    ModuleCount = 0;
    SelectedModule = 0;
    std::vector<std::string> names;
    std::error_code ec;
    const std::string folder = pv::path::resolve(ProgramFolder);
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > 4 && pv::equalsNoCase(pv::path::extension(name), ".pvi") && !it->is_directory(ec))
            names.push_back(name);
    }
    // The directory's order is arbitrary here: the list is sorted by name.
    std::sort(names.begin(), names.end());
    if (names.size() > static_cast<std::size_t>(pv::MaxModules)) names.resize(pv::MaxModules);
    ModuleCount = static_cast<int>(names.size());
    for (int i = 0; i < ModuleCount; ++i) ModuleFiles[static_cast<std::size_t>(i)] = names[static_cast<std::size_t>(i)];
    if (ModuleCount > 1) {
        for (int i = 1; i < ModuleCount; ++i)
            if (pv::equalsNoCase(ModuleFiles[static_cast<std::size_t>(i)], DefaultModuleFile)) {
                std::swap(ModuleFiles[0], ModuleFiles[static_cast<std::size_t>(i)]);
                break;
            }
    }
    for (int i = 0; i < ModuleCount; ++i) {
        if (!ReadModuleHeader(i)) {
            ModuleCodes[static_cast<std::size_t>(i)] = 0;
            ModuleTitles[static_cast<std::size_t>(i)] = "unknown projects";
        }
    }
    return true;
}

bool CPravolinDoc::ReadModuleHeader(int index) {
    if (index < 0 || index >= pv::MaxModules) return false;
    const auto i = static_cast<std::size_t>(index);
    // A module over the limit is not read here either; choosing it says why.
    pv::LineReader file;
    if (!file.open(pv::path::resolve(ModuleFiles[i], ProgramFolder), pv::MaxModuleLineLength, pv::MaxModuleFileBytes))
        return false;
    ModuleCodes[i] = 0;
    ModuleSymbols[i].clear();
    ModulePictures2[i].clear();
    pv::TaskModuleHeaderReader reader(ProgramFolder);
    std::string line;
    while (file.readLine(line) && reader.line(line)) {
    }
    const pv::TaskModuleHeader& h = reader.header();
    ModuleCodes[i] = h.code;
    ModuleTitles[i] = h.title;
    ModuleTaskBarFiles[i] = h.layout;
    ModuleSymbols[i] = h.symbol;
    ModulePictures2[i] = h.picture2;
    return h.countedLines >= 3;
}

bool CPravolinDoc::LoadCurrentModule() {
    if (ModuleCount <= 0 || SelectedModule < 0 || SelectedModule >= ModuleCount) return false;
    return ReadTaskModule(pv::path::join(ProgramFolder, ModuleFiles[static_cast<std::size_t>(SelectedModule)]));
}

bool CPravolinDoc::ReadTaskModule(const std::string& path) {
    const std::string resolved = pv::path::resolve(path, ProgramFolder);
    std::string bytes;
    pv::FileRefusal why = pv::FileRefusal::None;
    if (!pv::readRegularFile(resolved, pv::MaxModuleFileBytes, bytes, &why)) {
        const std::string refused = pv::refusalMessage(why, path, pv::MaxModuleFileBytes);
        sayModuleRefusal(refused.empty() ? "Sorry! I can not open the task module \"" + path +
                                               "\". The task module is not loaded."
                                         : refused);
        return false;
    }
    int count = TaskGroupCount;
    const std::string refused = pv::readTaskModuleGroups(bytes, pv::path::fileName(path), ProgramFolder, TaskGroups, count);
    if (!refused.empty()) {
        sayModuleRefusal(refused);
        return false;
    }
    moduleRefusalSaid_.clear();
    TaskGroupCount = count;
    CurrentTaskGroup = 0;
    // The same module read again (a log-in reads it) keeps the task that is
    // open: its settings are still in force and its runs are still its own.
    // Another module has other tasks: none of them is open.
    if (resolved != readModule_) {
        OpenedTaskGroup = -1;
        CurrentTask = -1;
        TaskOpened = false;
        OpenedTaskStatusFile.clear();
        OpenedTaskProject = StatusProject();
    }
    readModule_ = resolved;
    // The first group's layout becomes the task-list screen's.
    CopyGroupLayout(0);
    return true;
}

void CPravolinDoc::sayModuleRefusal(const std::string& text) {
    // The document and the main view's start-up, the log-in and the user
    // files each read the module again: the listener hears the fault once.
    if (text == moduleRefusalSaid_) return;
    moduleRefusalSaid_ = text;
    pv::messageBox(text, pv::MbIconWarning);
}

void CPravolinDoc::CopyGroupLayout(int group) {
    const CTaskGroup& g = TaskGroups[static_cast<std::size_t>(std::clamp(group, 0, pv::MaxTaskGroups - 1))];
    CTaskLayoutDlg& t = TaskLayoutDlg;
    t.TaskScreenLeftMargin = g.GroupLeftMargin;
    t.TaskScreenTopMargin = g.GroupTopMargin;
    t.TaskScreenRightMargin = g.GroupRightMargin;
    t.TaskScreenBottomMargin = g.GroupBottomMargin;
    t.TaskScreenXSeparation = g.GroupXSeparation;
    t.TaskScreenYSeparation = g.GroupYSeparation;
    t.TaskScreenRows = g.GroupRows;
    t.TaskScreenColumns = g.GroupColumns;
}

void CPravolinDoc::OnSelectModule(int id) {
    const int i = id - ModuleMenuFirst;
    if (i < 0 || i >= ModuleCount || i == SelectedModule) return;
    const int previous = SelectedModule;
    SelectedModule = i;
    moduleRefusalSaid_.clear();  // a module picked by hand says again why it is refused
    if (!LoadCurrentModule()) {
        // The loaded module stays, and so does its index.
        SelectedModule = previous;
        return;
    }
    SerializeTaskBarModule(TaskBarModulePath(), true);
    FitTaskBarToImages();
    DisplayMode = 0;
    CurrentTaskGroup = 0;
    if (viewHost_) {
        viewHost_->ModuleSelected();
        viewHost_->HideTaskPictureButtons();
    }
    RefreshPane(0, 0, 1);
    RefreshPane(1, 0, 1);
}
