// The end of a run on the main view: the view is the host of the sequence in
// run/EndOfRun.h, with the modal dialogs of the notes and the levels.
#include <QCoreApplication>
#include <algorithm>
#include <ctime>

#include "document/PravolinDoc.h"
#include "frame/ui/MainFrame.h"
#include "frame/ui/TestNotesDialog.h"
#include "platform/MessageSink.h"
#include "platform/Counter.h"
#include "platform/WorkWait.h"
#include "run/EndOfRun.h"
#include "run/ui/LevelDialogs.h"
#include "run/ui/PravolinView.h"
#include "run/ui/RunFrameHost.h"

namespace {

// Carries the steps asked for by pv::runEndOfRun out on the view. It holds only a reference and is
// built on the stack in EndOfRun, so nothing may keep a pointer to it after that call returns.
class ViewHost final : public pv::EndOfRunHost {
public:
    explicit ViewHost(CPravolinView& view) : view_(view), windows_(&view) {}

    void StopRun() override { view_.OnStopTest(); }
    void PrintResults() override { view_.PrintResultsAutomatically(); }
    // Takes two readings of the end: a clock text for the document, and a monotonic time from
    // which SaveRunToDatabase works out the duration. The duration is therefore right only when
    // this step comes before the saving.
    void MarkRunEnd() override {
        view_.document().EndTimeText = pv::clockText();
        view_.RunEndMs = pv::monotonicMs();
        view_.ShowResponseButtons();
    }
    void ShowResultScreen(pv::ResultScreen screen) override {
        switch (screen) {
        case pv::ResultScreen::CueRun: view_.ShowCueRunResults(); break;
        case pv::ResultScreen::TrainingProgress:
            view_.document().DisplayMode = 2;
            view_.update();
            break;
        case pv::ResultScreen::ConfusionMatrix: view_.OnConfusionMatrix(); break;
        }
    }
    // The result is true only when the notes were accepted. When an override is set, it answers in
    // place of the modal dialog.
    bool RunTestNotes(CTestNotesDlg& notes) override {
        if (view_.TestNotesOverride) return view_.TestNotesOverride(notes);
        CTestNotesDialog dialog(notes, &view_);
        return dialog.exec() == QDialog::Accepted;
    }
    void SaveRunToDatabase() override { view_.SaveRunToDatabase(); }
    void ShowScoreComment(double score) override { view_.ShowScoreComment(score); }
    void OpenTaskGroup(int group) override { view_.OpenTaskGroup(group); }
    void ResetProgress() override {
        view_.ProgressPosition = 0;
        emit view_.runBarChanged();
    }
    void ShowChosenProject() override {
        // The selector of the project bar shows the project that runs next.
        if (RunFrameHost* host = RunFrameHost::of(&view_))
            host->SelectProject(view_.document().SubjectConfigDlg.ChosenProject);
        emit view_.runBarChanged();
    }
    // Both possible results outlive the call: windows_ lives as long as this host, and the
    // override belongs to whoever set it.
    pv::LevelDialogs& Dialogs() override {
        return view_.LevelDialogsOverride ? *view_.LevelDialogsOverride : windows_;
    }
    void Checkpoint(const char* point) override {
        if (view_.EndOfRunHook) view_.EndOfRunHook(point);
    }

private:
    CPravolinView& view_;
    QtLevelDialogs windows_;
};

}  // namespace

void CPravolinView::EndOfRun() {
    // Modal dialogs run their own event loop, so a second call can arrive while the first is still
    // in the sequence. It returns here without doing anything.
    if (endingRun_) return;
    ViewHost host(*this);
    endingRun_ = true;
    {
        // No command runs before the run's files are written.
        const pv::WorkWait wait;
        pv::runEndOfRun(document(), host);
    }
    endingRun_ = false;
    // Done after the wait has ended and the flag is cleared, so the command states are worked out
    // for a finished run. The cast gives null when the view sits in another kind of window.
    if (CMainFrame* f = qobject_cast<CMainFrame*>(window())) f->updateCommandStates();
    update();
}

void CPravolinView::SaveRunToDatabase() {
    // The division drops the fraction, so 61999 ms is stored as 61 seconds. An end before the
    // start counts as 0.
    const std::int64_t seconds = std::max<std::int64_t>(0, (RunEndMs - RunStartMs) / 1000);
    document().SaveRunToResultsDatabase(seconds);
}


void CPravolinView::ShowScoreComment(double score) { document().ShowScoreComment(score); }

// Groups count from 0 and their commands begin one past TaskListRegularId, so group 2 sends
// TaskListRegularId + 3.
void CPravolinView::OpenTaskGroup(int group) { OnTaskListCommand(TaskListRegularId + 1 + group); }
