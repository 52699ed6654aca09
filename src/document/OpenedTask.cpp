// The task that is open: which task of the group table it is, the status file
// of its own it loaded, and the project its settings hold, against which the
// status files of the File menu are judged while it is open.
#include <algorithm>
#include <cstdint>

#include "document/PravolinDoc.h"
#include "platform/Archive.h"
#include "platform/CNumbers.h"
#include "platform/Path.h"
#include "platform/TextLines.h"

bool CPravolinDoc::StatusProject::same(const StatusProject& other) const {
    // A task's status file moves its configuration into the program folder
    // when it is loaded, so only the file's name tells the configuration.
    return project == other.project &&
           pv::equalsNoCase(pv::path::fileName(configFile), pv::path::fileName(other.configFile));
}

std::string CPravolinDoc::StatusProject::shown() const {
    if (!name.empty()) return "\"" + name + "\"";
    return pv::format("project %d of %s", project + 1, pv::path::fileName(configFile).c_str());
}

std::string CPravolinDoc::OpenedTaskEntry(CTaskGroup::Texts CTaskGroup::*entry) const {
    if (OpenedTaskGroup < 0 || OpenedTaskGroup >= static_cast<int>(TaskGroups.size()) || CurrentTask < 0 ||
        CurrentTask >= pv::MaxTasksPerGroup)
        return std::string();
    return (TaskGroups[static_cast<std::size_t>(OpenedTaskGroup)].*entry)[static_cast<std::size_t>(CurrentTask)];
}

void CPravolinDoc::SetOpenedTask(int group, int task, const std::string& ownStatusFile) {
    OpenedTaskGroup = group;
    CurrentTask = task;
    TaskOpened = true;
    OpenedTaskStatusFile = ownStatusFile;
    OpenedTaskProject = CurrentProject();
}

std::string CPravolinDoc::InProgramFolder(const std::string& name) const {
    if (name.find(':') != std::string::npos) return name;
    return pv::path::join(ProgramFolder.empty() ? pv::path::programFolder() : ProgramFolder, name);
}

std::string CPravolinDoc::TaskOwnStatusFile(int group, int task) const {
    if (group < 0 || group >= static_cast<int>(TaskGroups.size()) || task < 0 || task >= pv::MaxTasksPerGroup)
        return std::string();
    // The module's name is lower-cased, not the program folder's path, which
    // names folders that exist as they are written.
    return InProgramFolder(
        pv::toLowerAscii(TaskGroups[static_cast<std::size_t>(group)].TaskStatusFiles[static_cast<std::size_t>(task)]));
}

void CPravolinDoc::ApplyTaskCode(int group, int task) {
    if (group < 0 || group >= static_cast<int>(TaskGroups.size()) || task < 0 || task >= pv::MaxTasksPerGroup)
        return;
    const CTaskGroup& g = TaskGroups[static_cast<std::size_t>(group)];
    const auto k = static_cast<std::size_t>(task);
    if (g.TaskTestCodes[k] <= 0) return;
    TestCode = g.TaskTestCodes[k];
    TestCodeOn = 1;
    TestName = g.TaskTestNames[k];
}

void CPravolinDoc::NameTaskOfStatusFile(const std::string& path) {
    // A task opened from the task list stays the one its runs are filed under.
    if (TaskOpened) return;
    OpenedTaskGroup = CurrentTask = -1;
    const std::string loaded = pv::path::resolve(path);
    const std::string name = pv::path::fileName(loaded);
    const int groups = std::clamp(TaskGroupCount, 0, static_cast<int>(TaskGroups.size()));
    for (int g = 0; g < groups; ++g) {
        const int tasks = std::clamp(TaskGroups[static_cast<std::size_t>(g)].TaskCount, 0, pv::MaxTasksPerGroup);
        for (int k = 0; k < tasks; ++k) {
            const std::string own = TaskOwnStatusFile(g, k);
            if (own.find(".pvs") == std::string::npos || !pv::equalsNoCase(pv::path::fileName(own), name) ||
                pv::path::resolve(own) != loaded)
                continue;
            OpenedTaskGroup = g;
            CurrentTask = k;
            ApplyTaskCode(g, k);
            return;
        }
    }
}

std::string CPravolinDoc::ModuleStatusFileTail(int group) const { return ModuleStatusFileTail(group, TestCode); }

std::string CPravolinDoc::ModuleStatusFileTail(int group, int testCode) const {
    const int module = SelectedModule >= 0 && SelectedModule < pv::MaxModules
                           ? ModuleCodes[static_cast<std::size_t>(SelectedModule)]
                           : 0;
    if (group < 0) return pv::format("_MODULE%d_CODE%d_STATUS.PVS", module, testCode);
    return pv::format("_MODULE%d_GROUP%d_CODE%d_STATUS.PVS", module, group, testCode);
}

CPravolinDoc::StatusProject CPravolinDoc::CurrentProject() const {
    StatusProject p;
    p.configFile = SubjectConfigDlg.ConfigFile;
    p.project = SubjectConfigDlg.ChosenProject;
    p.name = SubjectConfigDlg.ChosenProjectName();
    return p;
}

bool CPravolinDoc::ReadStatusProject(const std::string& path, StatusProject& project) const {
    // The record begins with the two filter files, the subject's comments,
    // the configuration file, the authorisation code and the chosen project.
    pv::ArchiveReader reader;
    if (!reader.loadFile(pv::path::resolve(path))) return false;
    std::string skipped;
    std::int32_t chosen = -1;
    if (!reader.readString(skipped) || !reader.readString(skipped) || !reader.readString(skipped) ||
        !reader.readString(project.configFile) || !reader.readString(skipped) || !reader.readInt(chosen))
        return false;
    project.project = chosen;
    project.name.clear();
    // The project's name from its configuration: where the file names it,
    // else in this program folder, where a task's status file finds it.
    CSubjectConfigDlg list;
    for (const std::string& config :
         {project.configFile, pv::path::join(ProgramFolder, pv::path::fileName(project.configFile))}) {
        list.ConfigFile = pv::path::isAbsolute(config) ? config : pv::path::join(ProgramFolder, config);
        if (!pv::path::exists(pv::path::resolve(list.ConfigFile)) || !list.ReadProjectList()) continue;
        list.ChosenProject = chosen;
        project.name = list.ChosenProjectName();
        break;
    }
    return true;
}

std::string CPravolinDoc::TaskProjectRefusal(const std::string& path, bool writing) const {
    if (!TaskOpened) return std::string();
    // A task that runs the projects of its configuration one after another
    // moves on to the next project after each run: any project of that
    // configuration is the task's.
    const bool anyProject = SubjectConfigDlg.RunAllProjects != 0;
    auto sameProject = [&](StatusProject a) {
        if (anyProject) a.project = OpenedTaskProject.project;
        return a.same(OpenedTaskProject);
    };
    std::string task = OpenedTaskEntry(&CTaskGroup::TaskCaptions);
    std::replace(task.begin(), task.end(), '\n', ' ');
    task = pv::trim(task);
    const std::string taskShown = "the task that is open" + (task.empty() ? std::string() : " (\"" + task + "\")");
    const std::string file = pv::path::fileName(path);
    if (writing) {
        const StatusProject settings = CurrentProject();
        if (!sameProject(settings))
            return pv::format("The current settings hold the project %s, not the project %s of %s, so they are "
                              "not saved into the status file %s.",
                              settings.shown().c_str(), OpenedTaskProject.shown().c_str(), taskShown.c_str(),
                              file.c_str());
        if (!pv::path::exists(pv::path::resolve(path))) return std::string();
    }
    StatusProject held;
    if (!ReadStatusProject(path, held)) return std::string();  // the load or the save says what is wrong
    if (sameProject(held)) return std::string();
    if (writing)
        return pv::format("The status file %s holds the project %s, not the project %s of %s. It is not "
                          "overwritten: choose the task's own status file or a new name.",
                          file.c_str(), held.shown().c_str(), OpenedTaskProject.shown().c_str(), taskShown.c_str());
    return pv::format("The status file %s holds the project %s, not the project %s of %s. It is not loaded: open "
                      "its task from the task list instead.",
                      file.c_str(), held.shown().c_str(), OpenedTaskProject.shown().c_str(), taskShown.c_str());
}
