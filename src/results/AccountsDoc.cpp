// The document's side of accounts and sessions: the log-in, the two server
// modes, synchronisation, log-out and the user files that carry the selected
// task module from one session or program start to the next.
#include <algorithm>

#include "document/PravolinDoc.h"
#include "platform/Archive.h"
#include "platform/CNumbers.h"
#include "platform/IniStore.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "platform/TextLines.h"
#include "results/DataMirror.h"
#include "results/ReportFiles.h"

namespace {

// Reads one text through the account service's 255-character buffer.
template <typename Getter>
std::string fromDesk(Getter get) {
    // The desk cuts a longer name to 254 characters plus the terminator, since the size passed in
    // counts the terminator too.
    char buffer[255] = {};
    int size = 255;
    get(buffer, size);
    buffer[254] = '\0';
    return buffer;
}

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // Folds A to Z alone, through unsigned char: "Vowels.TSK" equals "vowels.tsk",
               // while accented 8-bit letters have to match exactly.
               auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : static_cast<char>(c); };
               return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// Built from the current mode, account and session, so those fields must be set for the new
// listener before the user file is read, as OnLogIn does.
std::string CPravolinDoc::SessionUserFilePath() const {
    const std::string name = ServerMode == 1
                                 ? pv::safeFileNamePart(CurrentAccountId) + "_" + pv::safeFileNamePart(CurrentSessionName)
                                 : "LOCAL_" + pv::safeFileNamePart(CurrentSessionName);
    return pv::path::join(pv::path::join(ProgramFolder, "users"), name + ".dat");
}

std::string CPravolinDoc::AutoLoadFilePath() const {
    return pv::path::join(pv::path::join(ProgramFolder, "users"), "CORVENAL_OVELK_USER_AUTOLOADING.DAT");
}

bool CPravolinDoc::writeModuleUserFile(const std::string& path) const {
    pv::ArchiveWriter archive;
    // An index outside the table is written with an empty name. readModuleUserFile refuses a
    // negative index or one past the listed modules, so such a record selects nothing when read
    // back.
    const int module = SelectedModule;
    archive.writeInt(module);
    archive.writeString(module >= 0 && module < pv::MaxModules ? ModuleFiles[static_cast<std::size_t>(module)]
                                                               : std::string());
    return archive.saveToFile(pv::path::resolve(path));
}

int CPravolinDoc::readModuleUserFile(const std::string& path) const {
    // Yields the module index, -2 when there is no file and -1 when the file cannot be used; the
    // loaders below report just the -2 case as false.
    const std::string resolved = pv::path::resolve(path);
    if (!pv::path::exists(resolved)) return -2;
    pv::ArchiveReader archive;
    int32_t module = -1;
    std::string file;
    // The number and then the name, in the order writeModuleUserFile stores them.
    if (!archive.loadFile(resolved) || !archive.readInt(module) || !archive.readString(file)) return -1;
    if (!archive.atEnd()) {
        // Not a file this program wrote whole: what it names is not trusted.
        pv::messageBox("Sorry! The user file \"" + pv::path::fileName(path) +
                           "\" is longer than its record. The task module is not changed.",
                       pv::MbIconWarning);
        return -1;
    }
    const int count = std::clamp(ModuleCount, 0, pv::MaxModules);
    if (module < 0 || module >= count) return -1;
    // The index alone does not identify a module: if the list changed since the save, index 3 may
    // now stand for another file. The stored name has to agree, or the selection stays as it is.
    if (!sameIgnoringCase(file, ModuleFiles[static_cast<std::size_t>(module)])) return -1;
    return module;
}

bool CPravolinDoc::SerializeUserFile(bool load) {
    if (!load) {
        // Saving without a log-in writes nothing, and the result of the write is not reported.
        if (LoggedIn) writeModuleUserFile(SessionUserFilePath());
        return true;
    }
    const int module = readModuleUserFile(SessionUserFilePath());
    if (module == -2) return false;
    if (module < 0) return true;  // unreadable, or a module that is no longer listed: nothing changes
    SelectedModule = module;
    // LoadCurrentModule takes no argument, so the selection is set before it; the view and the
    // panes are refreshed just when the load succeeds.
    if (LoadCurrentModule()) {
        SerializeTaskBarModule(TaskBarModulePath(), true);
        if (viewHost_) viewHost_->ModuleSelected();
        RefreshPane(0, 0, 1);
        RefreshPane(1, 0, 1);
        DisplayMode = -4;
        CurrentTaskGroup = 0;
    }
    return true;
}

bool CPravolinDoc::SerializeAutoLoadFile(bool load) {
    if (!load) {
        writeModuleUserFile(AutoLoadFilePath());
        return true;
    }
    const int module = readModuleUserFile(AutoLoadFilePath());
    if (module == -2) return false;
    if (module < 0) return true;
    SelectedModule = module;
    // Same steps as for the session file, without telling the view or refreshing the panes.
    if (LoadCurrentModule()) {
        SerializeTaskBarModule(TaskBarModulePath(), true);
        DisplayMode = -4;
        CurrentTaskGroup = 0;
    }
    return true;
}

bool CPravolinDoc::OnLogIn() {
    if (AccountDesk.PickSession() != 1) return false;
    // No run starts from the progress of the listener before: the task's
    // level is in force until this listener's own saved state is taken.
    RestoreTaskLevel();
    LoggedIn = 1;
    CurrentSessionId = AccountDesk.SessionId();
    CurrentSessionName = fromDesk([this](char* b, int& n) { AccountDesk.SessionName(b, n); });
    CurrentAccountId = fromDesk([this](char* b, int& n) { AccountDesk.AccountId(b, n); });
    SubjectConfigDlg.SubjectLastName = fromDesk([this](char* b, int& n) { AccountDesk.LastName(b, n); });
    SubjectConfigDlg.SubjectFirstName = fromDesk([this](char* b, int& n) { AccountDesk.FirstName(b, n); });

    SerializeUserFile(true);
    // The registry values are the fallback when the module's task bar file does not load.
    if (!SerializeTaskBarModule(TaskBarModulePath(), true)) SerializeTaskBarRegistry(true);
    DisplayMode = 0;
    if (LoadCurrentModule() && TaskGroupCount > 0) {
        const std::string userKey = CAccountDesk::KeyPath() + "\\Users\\" + SubjectConfigDlg.SubjectLastName + " " +
                                    SubjectConfigDlg.SubjectFirstName;
        int taskId = 99;
        if (auto v = pv::machineStore().value(userKey, "TaskID")) taskId = pv::toInt(*v);
        // 99 stands for no stored task. With 5 groups loaded, 4 passes and restores its layout; 5
        // or a negative number is ignored and this block is skipped.
        if (taskId != 99 && taskId >= 0 && taskId < std::min(TaskGroupCount, pv::MaxTaskGroups)) {
            CurrentTaskGroup = taskId;
            CopyGroupLayout(taskId);
            // The group's own layout is read first and the user's settings second, so where both
            // hold a value the user's stands.
            SerializeLayoutStatus(pv::path::join(ProgramFolder, TaskGroups[static_cast<std::size_t>(taskId)].GroupLayoutFile),
                                  true);
            SerializeLayoutStatus(UserTaskSettingsPath(taskId), true);
            DisplayMode = 123;
        }
    }
    RefreshPane(1, 0, 0);
    return true;
}

void CPravolinDoc::switchServerMode(int mode, const std::string& page) {
    ServerMode = mode;
    // Closes the connection of the mode being left, since the desk drops it when the mode changes.
    CAccountDesk::SetServerMode(mode);
    DefaultPage = CurrentPage = HtmlPage = page;
    HtmlNavigatePending = 1;
    RefreshPane(1, 1, 1);
    pv::IniStore& machine = pv::machineStore();
    machine.setString(CAccountDesk::KeyPath(), "Server", mode == 1 ? "1" : "0");
    if (!machine.save())
        pv::messageBox("The server mode could not be kept for the next start:\n" + machine.saveProblem() + ".",
                       pv::MbOk | pv::MbIconWarning);
    // Reached also when the settings file could not be saved: the new mode holds for this run, and
    // the listener has to log in again.
    LoggedIn = 0;
}

void CPravolinDoc::OnCentralServer() {
    // A run is kept and reported in the mode it began in.
    if (Running || ServerMode == 1) return;
    if (pv::messageBox("Do you really want to switch to Central Server Version?\nNote: User Account and Password is "
                       "needed for this version.\nPlease register to create the user account.",
                       pv::MbOkCancel) != pv::IdOk)
        return;
    switchServerMode(1, CentralUsagePage);
}

void CPravolinDoc::OnLocalPC() {
    if (Running || ServerMode == 0) return;
    if (pv::messageBox("Do you really want to switch to Local Server Version?", pv::MbOkCancel) != pv::IdOk) return;
    switchServerMode(0, pv::path::join(ProgramFolder, "helpfile/VELK_HOME.HTM"));
}

void CPravolinDoc::OnSynchronize() { CDataMirror::MirrorAccount(CurrentAccountId); }

void CPravolinDoc::OnLogOut() {
    // A run's record goes to the server of the listener who took it.
    if (Running) return;
    // LogOut returns 0 when there was no central connection to close, so no message appears then.
    if (AccountDesk.LogOut() != 0) pv::messageBox("The user has been successfully signed out!");
}

bool CPravolinDoc::ServerCommandsEnabled() const { return ServerMode != 0 && LoggedIn != 0; }
