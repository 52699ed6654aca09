#pragma once
// The end of a run: what follows the answer to the last trial. The run is
// stopped, scored (localisation error), shown, and, unless it was a preview
// or an automatic-subject run, noted, stored in the results database and in
// the result files; the training level moves by the score and the task's
// status file keeps it; with the project list run in turn the next project
// is read.
//
// The sequence works on the document and asks the windows for everything it
// shows through EndOfRunHost, so it runs the same under the main view and
// under a test's recording host.
#include <string>

#include "run/LevelPolicy.h"

class CPravolinDoc;
class CTestNotesDlg;

namespace pv {

// The answer to the offer of a listener's saved training state. A window
// closed without either button (Escape, its close button) chose nothing.
enum class TrainingChoice { Previous, New, Undecided };

// The small modal dialogs of the training levels. The GUI shows them as
// windows (run/ui/LevelDialogs.h); tests answer them by recording the call.
class LevelDialogs {
public:
    virtual ~LevelDialogs() = default;
    // Level up: the new level (counted from 1) and the number of levels.
    virtual void WelcomeLevel(int currentLevel, int totalLevels) = 0;
    // Level kept: the level (from 1), the score needed and the run's score.
    virtual void Thanks(int currentLevel, double scoreNeeded, double yourScore) = 0;
    // Level down: the level (from 1) the run was taken at.
    virtual void LevelAdjustment(int currentLevel) = 0;
    // Opening a task with a saved training state: "Previous Training",
    // "New Training", or the window closed without a choice.
    virtual TrainingChoice ContinueTraining() = 0;
};

// Which result screen a finished run shows.
enum class ResultScreen {
    CueRun,            // a run with cue stimuli
    TrainingProgress,  // word training: performance over the trials
    ConfusionMatrix,   // the confusion matrix and feature analysis
};

// What the end of the run asks of the windows.
class EndOfRunHost {
public:
    virtual ~EndOfRunHost() = default;
    // Stop Test: the run is idle afterwards.
    virtual void StopRun() = 0;
    // Automatic printing of the result page (the run is saved by then).
    virtual void PrintResults() = 0;
    // The run's end time is now; the response buttons follow the document.
    virtual void MarkRunEnd() = 0;
    virtual void ShowResultScreen(ResultScreen screen) = 0;
    // Shows the test notes dialog modally; false when it was cancelled.
    virtual bool RunTestNotes(CTestNotesDlg& notes) = 0;
    // Stores the finished run in the results database (tells every failure).
    virtual void SaveRunToDatabase() = 0;
    // The comment page chosen by the score.
    virtual void ShowScoreComment(double score) = 0;
    // The task-list screen of task group `group`.
    virtual void OpenTaskGroup(int group) = 0;
    virtual void ResetProgress() = 0;
    // The project selector shows the document's chosen project.
    virtual void ShowChosenProject() = 0;
    virtual LevelDialogs& Dialogs() = 0;
    // Called at each named point of the sequence (see runEndOfRun); tests use
    // it to act, or to end the process, between two steps.
    virtual void Checkpoint(const char* point) { (void)point; }
};

// The end of the run, in this order:
//   the run is counted and stopped ("stopped"); a localisation test's score
//   becomes its RMS error; the end time is taken; the result screen
//   ("screen");
//   saved runs only (neither preview nor automatic subject): the test notes
//   ("notes"), the database record ("database"), the report to the session's
//   result file ("session-report") and to the backup file ("backup-report"),
//   the response list ("response-list"), the score comment;
//   automatic printing ("printed"), once the run is saved;
//   the task list when the notes asked for it; the progress bar to 0;
//   saved runs with adaptive training: the level change and the re-saved task
//   status file ("level");
//   with the project list run in turn: the next project ("next-project");
//   "done".
void runEndOfRun(CPravolinDoc& doc, EndOfRunHost& host);

// True when the finished run is saved: neither a preview nor an automatic
// subject's run.
bool runIsSaved(const CPravolinDoc& doc);

// RMS localisation error in degrees over the answered trials:
// sqrt(sum((separation x (response - correct))^2) / trials); 0 without trials.
double localizationRmsError(const CPravolinDoc& doc);

// The level change after a saved adaptive-training run: decides, applies the
// new row, shows the dialog or message of the case and, after a change,
// re-saves the task status file. Returns the decision.
LevelDecision changeTrainingLevel(CPravolinDoc& doc, LevelDialogs& dialogs);

// Applies row `row` of the level table to the word-training settings (number
// of choices, difficulty, similarity, position modes), each kept within the
// range the status file accepts.
void applyLevelRow(CPravolinDoc& doc, int row);

// The status file of the current task, below the program folder's "status"
// folder: "<account>_<session>_<name>" when the task's saved-status name
// (BACKUP_STATUS= of the task module) holds ".PVS", else "<ACCOUNT>_<SESSION>_MODULE<m>_GROUP<g>_CODE<c>_STATUS.PVS".
// Account, session and task names are made safe first, so the file stays in
// the "status" folder whatever they hold.
std::string taskStatusFileName(const CPravolinDoc& doc);
std::string taskStatusFilePath(const CPravolinDoc& doc);
// True when the file `path` lies in the program folder's "status" folder.
bool inStatusFolder(const std::string& path);

// After the status file `path` was loaded (File menu, recent files, command
// line) while no task is named (none opened from its list, the file no
// task's own): when it is a listener's saved state of a task of the module,
// a file of the program folder's "status" folder whose name ends as that
// task's state names end, the records name that task with its code. The
// level step then writes the logged-in listener's state of the task: the
// loaded file itself when it is that listener's, never another listener's.
// True when a task was named.
bool nameTaskOfListenerState(CPravolinDoc& doc, const std::string& path);

// Re-saves the task status file after a level change (only when the project
// has a test code). False when it was not written.
bool saveTaskStatusFile(CPravolinDoc& doc);

// The next project of the project list, with its messages; the chosen
// project is read again.
void advanceProject(CPravolinDoc& doc, EndOfRunHost& host);

}  // namespace pv
