// The sequence of the end of a run (see run/EndOfRun.h for the order).
//
// Three steps run in a different order from the plain reading of the
// procedure, so that nothing is printed or saved with stale values:
// - automatic printing comes after the run has been saved (notes, database,
//   result files): the printed page shows the run's real score and period
//   and its code and notes, and a print service that does not answer can
//   cost the run nothing;
// - the level change (and the task status file it re-saves) comes before the
//   next project is read, so the new level is judged by, applied from and
//   saved under the project that was just run, not the next one;
// - the task list that the notes dialog asks for is opened once, after the
//   run has been stored, rather than also before the store.
#include "run/EndOfRun.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "document/PravolinDoc.h"
#include "platform/CNumbers.h"
#include "platform/MessageSink.h"

namespace pv {

bool runIsSaved(const CPravolinDoc& doc) { return !doc.PreviewRunning && !doc.PageShow.AutomaticSubject; }

double localizationRmsError(const CPravolinDoc& doc) {
    // Only answered positions count: a run that ended before its last
    // position (a session length reached) has no responses beyond it.
    const int trials = std::clamp(std::min(doc.CurrentTrial, doc.TrialCount), 0, MaxTokens);
    if (trials == 0) return 0.0;
    const double w = doc.ASIOControl.SpeakerSeparation;
    double sum = 0.0;
    for (int t = 0; t < trials; ++t) {
        const auto ti = static_cast<std::size_t>(t);
        const double error = w * (doc.Responses[ti] - doc.CorrectAnswerAt(t));
        sum += error * error;
    }
    return std::sqrt(sum / trials);
}

void advanceProject(CPravolinDoc& doc, EndOfRunHost& host) {
    CSubjectConfigDlg& s = doc.SubjectConfigDlg;
    const int count = s.ProjectCount;
    if (count < 1) return;  // no project list to go through
    if (s.ChosenProject < count - 1)
        messageBox(format("Thank you very much for your hardworking.\n\nCurrent Project Number is %d and the Total "
                          "Project Number is %d\n\nAfter pressing OK, please continue the next project by pressing "
                          "Start.\n",
                          s.ChosenProject + 1, count));
    s.ChosenProject += 1;
    if (s.ChosenProject >= count) {
        messageBox(" Thank you very much for your hardworking!\n All projects are done! Contact with your "
                   "experimenter now! \n Note: the current project will be reset to the first one.");
        s.ChosenProject = 0;
    }
    host.ShowChosenProject();
    doc.ReadConfiguration();
}

void runEndOfRun(CPravolinDoc& doc, EndOfRunHost& host) {
    // Whether the run is saved is decided before Stop clears the preview.
    doc.RunsFinished += 1;
    const bool saved = runIsSaved(doc);
    host.StopRun();
    host.Checkpoint("stopped");

    if (doc.LocalizationTest && doc.SpeakerLocation != 2) doc.RunScore = localizationRmsError(doc);
    host.MarkRunEnd();

    if (doc.StoryListsOn)
        host.ShowResultScreen(ResultScreen::CueRun);
    else if (doc.WordTraining)
        host.ShowResultScreen(ResultScreen::TrainingProgress);
    else
        host.ShowResultScreen(ResultScreen::ConfusionMatrix);
    host.Checkpoint("screen");

    if (saved) {
        if (!doc.WordTraining && doc.SubjectConfigDlg.ShowTestNotes) {
            CTestNotesDlg& notes = doc.TestNotesDlg;
            notes.TestIdCode = doc.SubjectConfigDlg.TestIdCode;
            notes.TestNotes.clear();
            notes.GoToTasks = 0;  // each showing asks afresh
            notes.Taken = 1;      // also when cancelled: the code offered is the run's
            if (host.RunTestNotes(notes)) doc.SubjectConfigDlg.TestIdCode = notes.TestIdCode;
            host.Checkpoint("notes");
        }

        host.SaveRunToDatabase();
        host.Checkpoint("database");

        // One time for the three files, as a run is written down once.
        const std::time_t now = std::time(nullptr);
        doc.WriteResultReport(doc.SessionResultFileName(), now);
        host.Checkpoint("session-report");
        doc.WriteResultReport("OVELK_BACKUP.PVR", now);
        host.Checkpoint("backup-report");
        doc.AppendResponseList("OVELK_ALL.PVR", now);
        host.Checkpoint("response-list");
        host.ShowScoreComment(doc.RunScore);
    }

    if (doc.PageShow.AutoPrint) {
        host.PrintResults();
        host.Checkpoint("printed");
    }

    // The task list is opened once, after the run has been saved, so that it
    // shows the levels with this run. The request stays until the notes
    // dialog is shown again.
    // With no task open, it is the list shown last.
    if (!doc.WordTraining && doc.TestNotesDlg.GoToTasks)
        host.OpenTaskGroup(doc.OpenedTaskGroup >= 0 ? doc.OpenedTaskGroup : doc.CurrentTaskGroup);

    host.ResetProgress();

    if (saved && doc.PageTetris.AdaptiveTraining) {
        changeTrainingLevel(doc, host.Dialogs());
        host.Checkpoint("level");
    }

    if (doc.SubjectConfigDlg.RunAllProjects) {
        advanceProject(doc, host);
        host.Checkpoint("next-project");
    }
    host.Checkpoint("done");
}

}  // namespace pv
