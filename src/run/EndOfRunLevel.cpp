// The training level after a run: the decision applied to the document, the
// dialog or message of each case, and the re-saved task status file.
#include <algorithm>
#include <iterator>

#include "document/PravolinDoc.h"
#include "platform/CNumbers.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "platform/TextLines.h"
#include "results/ReportFiles.h"
#include "run/EndOfRun.h"

namespace pv {

void applyLevelRow(CPravolinDoc& doc, int row) { doc.ApplyLevelRow(row); }

LevelDecision changeTrainingLevel(CPravolinDoc& doc, LevelDialogs& dialogs) {
    doc.KeepTaskLevel();  // the step is the listener's
    LevelInput in;
    in.score = doc.RunScore;
    in.target = doc.PageTetris.ScoreToNextLevel;
    in.row = doc.CurrentLevelRow;
    in.rows = std::min(doc.LevelTableRows, ProjectData::MaxLevelRows);
    in.rowsHaveTarget = doc.LevelTableHasScore != 0;
    in.rowsHaveLowerBound = doc.LevelTableHasEighth != 0;
    in.table = doc.LevelTable.data();
    const LevelDecision d = decideLevel(in);

    switch (d.move) {
    case LevelMove::Up:
        doc.CurrentLevelRow = d.newRow;
        if (d.maximumReached) messageBox("Maximum Level is Reached. Thank you very much for your hard working!");
        doc.PageTetris.ScoreToNextLevel = d.newTarget;
        applyLevelRow(doc, d.newRow);
        if (doc.PageTetris.AdaptiveTraining && doc.WordTraining && doc.PageNoise.NoiseEnabled)
            messageBox(format("Thank you for using Adaptive Noise Procedure\n\nCurrent Signal-to-Noise Ratio: "
                              "%4d\nNext Signal-to-Noise Ratio: %4d",
                              (10 - d.newRow) * 2, (9 - d.newRow) * 2));
        else
            dialogs.WelcomeLevel(d.newRow + 1, std::max(in.rows, 1));
        saveTaskStatusFile(doc);
        break;
    case LevelMove::Kept:
        dialogs.Thanks(d.oldRow + 1, in.target, in.score);
        break;
    case LevelMove::Down:
        dialogs.LevelAdjustment(d.oldRow + 1);
        doc.CurrentLevelRow = d.newRow;
        doc.PageTetris.ScoreToNextLevel = d.newTarget;
        applyLevelRow(doc, d.newRow);
        saveTaskStatusFile(doc);
        break;
    case LevelMove::FloorThanks:
        messageBox("Thank you very much for your hard working!\n\nCorvenal Technology Pravolin!");
        break;
    }
    return d;
}

namespace {

std::string statusFolder() { return path::join(path::programFolder(), "status"); }

// The end of a listener's state file name after "<account>_<session>" for a
// task whose BACKUP_STATUS= name is `backupName`, in group `group` (none when
// negative) with test code `testCode`. `upperPerson` tells that the
// listener's part before it is upper-cased.
std::string stateNameTail(const CPravolinDoc& doc, const std::string& backupName, int group, int testCode,
                          bool* upperPerson = nullptr) {
    const bool own = backupName.find(".PVS") != std::string::npos;
    if (upperPerson) *upperPerson = !own;
    return own ? "_" + safeFileNamePart(backupName) : doc.ModuleStatusFileTail(group, testCode);
}

}  // namespace

std::string taskStatusFileName(const CPravolinDoc& doc) {
    // The task module's BACKUP_STATUS= name of the task that is open (kept
    // upper-cased), whatever group's list was looked at since it was opened.
    const std::string person = safeFileNamePart(doc.CurrentAccountId) + "_" + safeFileNamePart(doc.CurrentSessionName);
    bool upperPerson = false;
    const std::string tail = stateNameTail(doc, doc.OpenedTaskEntry(&CTaskGroup::TaskBackupNames), doc.OpenedTaskGroup,
                                           doc.TestCode, &upperPerson);
    return (upperPerson ? toUpperAscii(person) : person) + tail;
}

bool nameTaskOfListenerState(CPravolinDoc& doc, const std::string& path) {
    // A task opened from its list, or the task whose own status file was
    // loaded, is named already.
    if (doc.TaskOpened || doc.OpenedTaskGroup >= 0) return false;
    const std::string loaded = path::resolve(path);
    if (!inStatusFolder(loaded)) return false;
    // Names are found regardless of case, as the file is.
    const std::string name = toUpperAscii(path::fileName(loaded));
    const int groups = std::clamp(doc.TaskGroupCount, 0, static_cast<int>(doc.TaskGroups.size()));
    for (int g = 0; g < groups; ++g) {
        const CTaskGroup& group = doc.TaskGroups[static_cast<std::size_t>(g)];
        const int tasks = std::clamp(group.TaskCount, 0, MaxTasksPerGroup);
        for (int k = 0; k < tasks; ++k) {
            const auto at = static_cast<std::size_t>(k);
            // The code opening the task would set; a task without one runs
            // under the code of the settings, which the state holds.
            const int code = group.TaskTestCodes[at] > 0 ? group.TaskTestCodes[at] : doc.TestCode;
            const std::string tail = toUpperAscii(stateNameTail(doc, group.TaskBackupNames[at], g, code));
            if (name.size() <= tail.size() || name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
                continue;
            doc.OpenedTaskGroup = g;
            doc.CurrentTask = k;
            doc.ApplyTaskCode(g, k);
            return true;
        }
    }
    return false;
}

std::string taskStatusFilePath(const CPravolinDoc& doc) { return path::join(statusFolder(), taskStatusFileName(doc)); }

bool inStatusFolder(const std::string& path) {
    return path::folderOf(path::resolve(path)) == path::resolve(statusFolder());
}

bool saveTaskStatusFile(CPravolinDoc& doc) {
    if (doc.TestCodeOn != 1) return false;
    const std::string file = taskStatusFilePath(doc);
    path::ensureFolder(path::folderOf(file));
    return doc.SaveListenerState(file);
}

}  // namespace pv
