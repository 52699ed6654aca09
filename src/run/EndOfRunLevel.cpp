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

std::string taskStatusFileName(const CPravolinDoc& doc) {
    // The task module's BACKUP_STATUS= name of the task that is open (kept
    // upper-cased), whatever group's list was looked at since it was opened.
    const std::string taskFile = doc.OpenedTaskEntry(&CTaskGroup::TaskBackupNames);
    const std::string person = safeFileNamePart(doc.CurrentAccountId) + "_" + safeFileNamePart(doc.CurrentSessionName);
    if (taskFile.find(".PVS") != std::string::npos) return person + "_" + safeFileNamePart(taskFile);
    return toUpperAscii(person) + doc.ModuleStatusFileTail(doc.OpenedTaskGroup);
}

std::string taskStatusFilePath(const CPravolinDoc& doc) {
    return path::join(path::join(path::programFolder(), "status"), taskStatusFileName(doc));
}

bool saveTaskStatusFile(CPravolinDoc& doc) {
    if (doc.TestCodeOn != 1) return false;
    const std::string file = taskStatusFilePath(doc);
    path::ensureFolder(path::folderOf(file));
    return doc.SaveListenerState(file);
}

}  // namespace pv
