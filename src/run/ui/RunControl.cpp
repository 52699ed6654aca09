// Run control of the main view: Begin, Pause/Resume and Stop Test, the
// result screens that pause a run, the update rules of these commands and
// the pane changes around a run.
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <ctime>

#include "document/PravolinDoc.h"
#include "audio/WaveSound.h"
#include "audio/ui/ASIOControlDialog.h"
#include "frame/ui/LockSplitterWnd.h"
#include "frame/ui/MainFrame.h"
#include "platform/CNumbers.h"
#include "platform/Counter.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "platform/Text1252.h"
#include "frame/ui/TaskBarView.h"
#include "frame/ui/VideoClipDlg.h"
#include "run/ui/PravolinView.h"
#include "audio/ui/ASIOControlDialog.h"

namespace {

constexpr const char* kAsioNotReady =
    "This is Sound Localization Test Using ASIO. However, ASIO is not Enabled or Initialized yet.\n"
    "Please Enable the ASIO at the following Windows and Calibrate the System, especially Speakers.";
constexpr const char* kNoAccumulatedMatrix =
    "Sorry! There is NO data for perceptual adaptation procedure.\nDefault acoustic adaptation procedure wull be "
    "used.\nPlease do some standard tests before using this procedure.";
constexpr const char* kNoTrialSelected =
    "The test can not begin: no sound of the test is selected, so there is no trial to present.\n"
    "Please choose the sounds to test with Select Sounds (F9).";



CMainFrame* frameOf(QWidget* w) { return qobject_cast<CMainFrame*>(w->window()); }

}  // namespace

// ---- small helpers ----------------------------------------------------------

void CPravolinView::PumpMessages() { pv::pumpEvents(); }

bool CPravolinView::runAlive(pv::RunLife::Token token) const {
    const CPravolinDoc& d = document();
    return Life.alive(token) && d.Running && !d.Paused;
}

bool CPravolinView::waitRun(int ms, pv::RunLife::Token token, const char* name) {
    if (WaitHook) WaitHook(name);
    return pv::waitPumping(std::max(ms, 0), [this, token] { return runAlive(token); });
}

void CPravolinView::setStatusPane(int pane, const std::string& text) {
    if (pane < 0 || pane >= static_cast<int>(StatusPanes.size())) return;
    StatusPanes[static_cast<size_t>(pane)] = text;
    emit statusPaneChanged(pane, pv::fromLatin(text));
}

void CPravolinView::setProgress(int maximum, int position) {
    ProgressMaximum = std::max(0, maximum);
    ProgressPosition = std::clamp(position, 0, ProgressMaximum);
    emit runBarChanged();
}

int CPravolinView::collapsePanes() {
    CPravolinDoc& d = document();
    CMainFrame* f = frameOf(this);
    int oldPercent = -1;
    if (f && f->SplittersReady()) {
        CLockSplitterWnd* outer = f->OuterSplitter();
        CLockSplitterWnd* inner = f->InnerSplitter();
        QList<int> o = outer->sizes();
        if (o.size() >= 2) {
            d.SavedTaskBarWidth = o[0];
            outer->setSizes({0, o[0] + o[1]});
        }
        outer->SetLock(false);
        QList<int> i = inner->sizes();
        if (i.size() >= 2) {
            d.SavedMainRowHeight = i[0];
            if (i[0] + i[1] > 0) oldPercent = i[0] * 100 / (i[0] + i[1]);
            inner->setSizes({i[0] + i[1], 0});
        }
        inner->SetLock(true);
        // A project may ask for the whole screen for the length of its runs.
        if (d.FullScreenRequested && !f->FullScreen()) f->ToggleFullScreen();
    }
    // A second collapse within one run keeps the share from before the run.
    if (d.MainRowPercent != 100) d.SavedMainRowPercent = d.MainRowPercent;
    d.MainRowPercent = 100;
    return oldPercent;
}

void CPravolinView::restorePanes() {
    CPravolinDoc& d = document();
    // The main view's share goes back to what it was before the run, so a
    // later layout of the frame gives the HTML pane its row too.
    d.MainRowPercent = std::clamp(d.SavedMainRowPercent, 0, 100);
    CMainFrame* f = frameOf(this);
    if (!f || !f->SplittersReady()) return;
    CLockSplitterWnd* outer = f->OuterSplitter();
    CLockSplitterWnd* inner = f->InnerSplitter();
    inner->SetLock(false);
    QList<int> o = outer->sizes();
    if (o.size() >= 2) {
        const int total = o[0] + o[1];
        const int bar = std::clamp(d.SavedTaskBarWidth, 0, std::max(0, total));
        outer->setSizes({bar, total - bar});
    }
    outer->SetLock(d.TaskGroupLayoutDlg.TaskBarAutoLayout != 0);
    if (d.FullScreenRequested && f->FullScreen()) f->ToggleFullScreen();
    // The HTML pane gets its row back: the main view takes the height it
    // had before the run (its share when no height was kept).
    QList<int> i = inner->sizes();
    if (i.size() >= 2) {
        const int total = i[0] + i[1];
        const int row0 = d.SavedMainRowHeight > 0 ? std::min(d.SavedMainRowHeight, total)
                                                  : total * d.MainRowPercent / 100;
        inner->setSizes({row0, total - row0});
    }
    if (f->taskBar()) static_cast<QWidget*>(f->taskBar())->update();
}

// ---- update rules -------------------------------------------------------------

pv::CommandState CPravolinView::BeginTestState() const {
    const CPravolinDoc& d = document();
    pv::CommandState s;
    s.enabled = d.DisplayMode != 123 && d.ProjectLoaded == 1 && d.Running == 0 && d.LoggedIn != 0 && !endingRun_;
    return s;
}

pv::CommandState CPravolinView::StopTestState() const {
    const CPravolinDoc& d = document();
    pv::CommandState s;
    s.enabled = d.ProjectLoaded == 1 && d.Running == 1;
    return s;
}

pv::CommandState CPravolinView::PauseTestState() {
    CPravolinDoc& d = document();
    pv::CommandState s;
    if (d.ProjectLoaded == 1 && d.Running == 1) {
        s.enabled = true;
        s.checked = d.Paused == 1;
    } else {
        d.Paused = 0;
        s.enabled = false;
        s.checked = false;
    }
    return s;
}

pv::CommandState CPravolinView::ConfusionMatrixState() const {
    const CPravolinDoc& d = document();
    pv::CommandState s;
    s.enabled = d.ProjectLoaded == 1 && d.DisplayMode != 123;
    return s;
}

void CPravolinView::RegisterRunCommands(pv::CommandTable& table) {
    table.add(SelectBlockId, [this] { OnSelectBlock(); }, [](pv::CommandState& s) { s.enabled = true; });
    table.add(RepeatSoundId, [this] { OnRepeatSound(); }, [this](pv::CommandState& s) { s = RepeatSoundState(); });
    // The end of a run opens the task list itself when the notes ask for it;
    // the commands wait until it is over.
    table.addRange(TaskListRegularId, TaskListRegularId + 50, [this](int id) { OnTaskListCommand(id); },
                   [this](int, pv::CommandState& s) { s.enabled = !endingRun_; });
}

// ---- Begin Test ---------------------------------------------------------------

void CPravolinView::OnBeginTest() {
    CPravolinDoc& d = document();
    if (d.Running || endingRun_) return;  // one run at a time, not inside the end of another
    // A listener's saved state is not written over by a run that did not
    // start from it, unless "New Training" was chosen.
    if (!DecideUndecidedTraining()) return;

    // A localization test needs the multi-channel engine or binaural output.
    if (d.LocalizationTest) {
        if (d.ASIOControl.RandomLists) {
            d.ASIOControl.ShuffleSpeechOrder();
            d.ASIOControl.ShuffleNoiseOrder();
        }
        if ((!d.ASIOControl.AsioEnabled || !d.ASIOControl.LibraryReady) && !d.SpeechProcessor.BinauralEnabled) {
            if (pv::path::exists(pv::path::resolve(pv::path::join(d.ProgramFolder, "asio.dat")))) {
                pv::messageBox(kAsioNotReady);
                CASIOControlDialog panel(d.ASIOControl, this);
                panel.exec();
            }
            return;
        }
    }

    // Settings of the run, then its sequence: a sequence that cannot be
    // built has told the listener why, and no run starts.
    if (d.Psychophysics) d.PageTetris.LevelIndex = 0;
    if (d.SubsetListsOn && d.PageShow.AdaptiveSubset) d.ChoiceOffered.fill(1);
    d.ApplyRunLevel();
    if (!d.BuildTrialSequence()) return;
    StripQuestion = d.CurrentTrial;
    if (d.TrialCount < 1) {
        pv::messageBox(kNoTrialSelected);
        return;
    }
    d.ResetRunAnswers();

    d.TwoPartState = -1;
    PreviewFlag = 0;
    d.Running = 1;
    d.Paused = 0;
    d.ButtonsShown = 1;
    d.DisplayMode = 99;
    d.PreviewPlays = 0;
    d.LevelClipTold = 0;
    d.VideoPlayerActive = 0;
    videoPlayerFailed_ = false;
    const pv::RunLife::Token token = Life.begin();

    AnyChoicePicture = 0;
    d.StartTimeText = pv::clockText();
    RunStartMs = RunStartCopyMs = pv::monotonicMs();

    collapsePanes();
    ProjectSelectorEnabled = false;
    setProgress(d.SessionLength(), d.CurrentTrial);
    if (CMainFrame* f = frameOf(this)) f->updateCommandStates();

    if (d.WordTraining) loadConfusionsForFoils();
    if (d.PreviewMode) d.SetUpBlocks();

    if (threeIntervalLayout()) {
        // Three intervals, two choices: the odd one is answered on three buttons.
        if (d.WordTraining) BuildChoiceSet();
        BuildIntervalPanel();
    } else if (d.WordTraining) {
        if (d.PreviewMode)
            BuildPageChoices();
        else
            BuildChoiceSet();
        BuildResponsePanel();
    } else {
        layoutTestButtons();
    }
    if (!runAlive(token)) return;

    InputLocked = 1;
    d.ChoiceReplayCounts.fill(0);
    if (d.FusionTest) ShowFusionStage(0);

    // The clock and the strip run from the start, also while the first
    // trial is presented.
    if (!runTimer_) {
        runTimer_ = new QTimer(this);
        runTimer_->setInterval(1000);
        connect(runTimer_, &QTimer::timeout, this, [this] {
            const CPravolinDoc& doc = document();
            if (doc.Running && doc.ShowRunTime && !doc.Paused) DrawRunStatus();
        });
    }
    runTimer_->start();
    d.RunSeconds = 0;
    DrawRunStatus();
    if (!d.PreviewMode) CreateFeedbackButtons();
    setFocus();

    if (WaitHook) WaitHook("start");
    PumpMessages();
    if (!runAlive(token)) return;

    if (!d.PreviewMode) {
        PresentTrial();
        // The external player's answers are collected while it holds the trials.
        if (d.Running && d.VideoPlayerActive) StartVideoPlayerTimer();
    } else {
        CreatePageButtons();
        showPagePanes();
        InputLocked = 0;  // a click plays its token
    }
}

void CPravolinView::endBreak() {
    if (QDialog* rest = breakDialog_.data()) rest->reject();
}

void CPravolinView::loadConfusionsForFoils() {
    CPravolinDoc& d = document();
    if (!d.PageTrain.FoilsFromConfusions || !d.MatrixCodeOn) return;
    d.LoadAccumulatedMatrix();
    if (!d.AccumulatedMatrixValid) pv::messageBox(kNoAccumulatedMatrix);
}

void CPravolinView::layoutTestButtons() {
    bool anyButton = false;
    for (int i = 0; i < pv::MaxChoices; ++i) anyButton = anyButton || ResponseButton(i) != nullptr;
    if (!anyButton)
        RebuildResponseButtons();
    else
        LayoutResponseButtons();
    if (document().TokenTextsInList) refreshTokenCaptions();
}

// ---- Pause and resume -------------------------------------------------------------

void CPravolinView::OnPauseTest() {
    CPravolinDoc& d = document();
    if (!d.Running) return;
    d.DisplayMode = 99;
    update();
    if (d.Paused) {
        d.Paused = 0;
        d.ButtonsShown = 1;
        Life.begin();
        ShowResponseButtons();
        // The interrupted trial again from its start; a pause after the last
        // answer was taken leaves only the end of the run.
        if (d.RunIsOver())
            EndOfRun();
        else
            PresentTrial();
    } else {
        d.Paused = 1;
        d.ButtonsShown = 0;
        d.AbortPlayback = 1;
        Life.end();
        endBreak();
        InputLocked = 0;
        ShowResponseButtons();
        CWaveSound::Stop();
    }
    if (CMainFrame* f = frameOf(this)) f->updateCommandStates();
}

// ---- result screens that pause a run ---------------------------------------------

void CPravolinView::OnConfusionMatrix() {
    CPravolinDoc& d = document();
    d.DisplayMode = 1;
    d.ScrollOffsetX = 0;
    d.ScrollOffsetY = 0;
    if (d.Running == 1 && !d.Paused) {
        d.Paused = 1;
        d.ButtonsShown = 0;
        d.AbortPlayback = 1;
        Life.end();
        endBreak();
        InputLocked = 0;
        CWaveSound::Stop();
        ShowResponseButtons();
    }
    update();
}

void CPravolinView::ShowCueRunResults() {
    OnConfusionMatrix();
    document().DisplayMode = 5;
    update();
}

// ---- Stop Test ------------------------------------------------------------------

void CPravolinView::OnStopTest() {
    CPravolinDoc& d = document();
    // Once the last answer is taken, Stop (in its feedback, replay or rest,
    // or while paused after it) only cuts that short: the run is finished.
    if (d.Running && !endingRun_ && !d.PreviewMode && d.RunIsOver()) {
        Life.end();
        endBreak();
        EndOfRun();
        return;
    }
    CWaveSound::Stop();
    d.AbortPlayback = 1;
    d.Paused = 0;
    d.Running = 0;
    d.ButtonsShown = 0;
    Life.end();
    endBreak();
    InputLocked = 0;

    if (runTimer_) runTimer_->stop();
    if (d.VideoPlayerActive) StopVideoPlayerTimer();
    d.VideoPlayerActive = 0;
    if (clipDlg_) clipDlg_->StopIfPlaying();

    d.DisplayMode = 0;
    unsetCursor();
    if (d.PreviewRunning) {
        d.PreviewRunning = 0;
        d.PageShow.RandomOrder = 1;
    }

    DialogBarText.clear();
    ShowResponseButtons();
    if (d.PreviewMode) hidePageButtons();
    PumpMessages();
    d.EndTimeText = pv::clockText();

    restorePanes();
    setFocus();

    const std::int64_t now = pv::monotonicMs();
    const std::int64_t seconds = (now - RunStartMs) / 1000;
    d.RunSeconds = static_cast<int>(std::clamp<std::int64_t>(seconds, 0, 3600));
    d.TotalRunSeconds += d.RunSeconds;
    setStatusPane(1, pv::format("Current: %d min %d sec", d.RunSeconds / 60, d.RunSeconds % 60));
    setStatusPane(2, pv::format("Total: %d min %d sec", d.TotalRunSeconds / 60, d.TotalRunSeconds % 60));
    setStatusPane(3, pv::format("Total %d Runs Finished.", d.RunsFinished));

    // The buttons go; they are deleted once no handler below uses them.
    DestroyResponseButtons();
    hideFeedbackButtons();
    ProjectSelectorEnabled = true;
    emit runBarChanged();

    if (d.PreviewMode) {
        d.DisplayMode = 123;
        OnSize();
    }
    update();
    if (CMainFrame* f = frameOf(this)) f->updateCommandStates();
}

// ---- End of the run -------------------------------------------------------------
// CPravolinView::EndOfRun (the answer to the last trial, or resuming after it)
// is in EndOfRunView.cpp.
