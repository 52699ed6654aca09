// Hearing sounds again: Repeat Last Sound (the command and the Space key),
// the sound of one choice in practice, and the preview of every token of the
// sequence in order, with nothing scored.
#include <QPointer>
#include <algorithm>

#include "document/PravolinDoc.h"
#include "frame/ui/MainFrame.h"
#include "platform/CNumbers.h"
#include "platform/Counter.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "platform/ui/FontMap.h"
#include "run/ui/BlockDialogs.h"
#include "run/ui/PravolinView.h"
#include "run/ui/RunFrameHost.h"

namespace {

// Plays sounds of a run again on request, and plays a whole sequence unscored by borrowing the
// run's own state. Code that plays or pumps messages can let a stop or pause in, so the replays
// and the preview take a token from Life first and later ask runAlive whether their run still
// holds. InputLocked is the shared guard against answers while a sound plays. The preview sets the
// run flags itself, builds the sequence and steps through it, and its finish() puts the flags
// back.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

}  // namespace

// ---- update rules -----------------------------------------------------------

pv::CommandState CPravolinView::RepeatSoundState() const {
    const CPravolinDoc& d = document();
    pv::CommandState s;
    // CurrentTrial is clamped so that it can index RepeatCounts even when it lies outside the
    // sequence.
    const int pos = std::clamp(d.CurrentTrial, 0, pv::MaxTokens - 1);
    s.enabled = d.ProjectLoaded == 1 && d.Running == 1 && d.RepeatCounts[at(pos)] <= d.PageShow.MaxRepeats;
    return s;
}

// A preview is itself a run, so it is offered under the same conditions as starting a test.
pv::CommandState CPravolinView::PreviewTokensState() const { return BeginTestState(); }

bool CPravolinView::repeatAllowed() const {
    const CPravolinDoc& d = document();
    const int pos = std::clamp(d.CurrentTrial, 0, pv::MaxTokens - 1);
    // A count equal to the limit still passes: with MaxRepeats 2, counts 0 to 2 allow a repeat and
    // 3 does not.
    return d.RepeatCounts[at(pos)] <= d.PageShow.MaxRepeats;
}

// ---- Repeat Last Sound --------------------------------------------------------

void CPravolinView::OnRepeatSound() {
    const CPravolinDoc& d = document();
    // Paused and InputLocked are tested here because the command's enabled state does not look at
    // them.
    if (!d.Running || d.Paused || InputLocked || !repeatAllowed()) return;
    ReplayCurrentToken();
}

// Returns 1 once the trial has been replayed and the buttons are free again, 0 when nothing could
// be played or the run ended meanwhile; a three-interval layout returns PresentOddOneOut's result
// instead. The repeat limit is left to the caller.
int CPravolinView::ReplayCurrentToken() {
    CPravolinDoc& d = document();
    roveLevel();
    if (d.Running && d.PageShow.AutomaticSubject) return 0;
    if (threeIntervalLayout()) return PresentOddOneOut();
    const int pos = d.CurrentTrial;
    if (pos < 0 || pos >= std::min(d.TrialCount, pv::MaxTokens)) return 0;
    const int t = d.TrialOrder[at(pos)];
    if (t < 0 || t >= pv::MaxTokens) return 0;
    // Taken before anything plays, so that the checks below compare against the run that asked for
    // the replay.
    const pv::RunLife::Token token = Life.current();
    InputLocked = 1;
    setCursor(Qt::BusyCursor);
    if (d.PageLayout.AbxProtocol) {
        PlayAlternatives();
        // Locked again, whatever state PlayAlternatives left the lock in, because the trial's own
        // sound is still to come.
        InputLocked = 1;
        if (!runAlive(token)) return 0;
    }
    setAllResponseButtonsEnabled(false);
    if (!playIfMediaClip(pos, t)) {
        if (WaitHook) WaitHook("replay");
        playTrialSound();
    }
    // Clicks and keys queued during the sound are handled while the lock still holds, so they do
    // not count as answers.
    PumpMessages();
    // A stop or pause during the sound leaves the buttons to it.
    if (!runAlive(token)) return 0;
    setAllResponseButtonsEnabled(true);
    unsetCursor();
    // The trial's start moves to the end of the replay, so a time measured from it leaves the
    // replay out.
    d.TrialStartCount = pv::counterNow();
    InputLocked = 0;
    return 1;
}

// ---- practice: the sound of one choice ------------------------------------------

int CPravolinView::ReplayChoice(int i) {
    CPravolinDoc& d = document();
    if (i < 0 || i >= std::clamp(d.ChoiceCount, 0, pv::MaxChoices)) return 0;
    if ((d.TokenTextsInList && !d.WordTraining) || !d.Running) return 0;
    // With MaxRepeats 2, counts 0 and 1 pass and the third request for the same choice is refused.
    if (d.ChoiceReplayCounts[at(i)] >= d.PageShow.MaxRepeats) return 0;
    const pv::RunLife::Token token = Life.current();
    InputLocked = 1;
    // Counted before playing, so a choice that turns out to have no token uses up a replay too.
    d.ChoiceReplayCounts[at(i)] += 1;
    // Pumping messages or playing may delete the button; the QPointer then turns null, which is
    // why it is tested again before each use.
    QPointer<CSkinButton> b = ResponseButton(i);
    const QFont title = pv::FontMap::toQFont(CorrectTitleLogFont());
    const QFont label = pv::FontMap::toQFont(ButtonLabelLogFont());
    if (d.WordTraining) {
        if (!d.ChoiceHasPicture[at(i)] && b) {
            // Lets pending window events run before the sound starts.
            PumpMessages();
            if (b) b->setFont(title);
        }
        if (WaitHook) WaitHook("practice");
        playTokenSound(choiceSoundToken(i));
        if (b) {
            b->setFont(label);
            b->setDown(false);
        }
    } else {
        if (!d.ChoiceOffered[at(i)]) {
            InputLocked = 0;
            return 1;
        }
        const int t = d.FindTokenOfChoice(i);
        // A negative index means no token belongs to this choice: nothing plays, yet the call
        // still returns 1.
        if (t >= 0) {
            if (b) b->setFont(title);
            PumpMessages();
            if (WaitHook) WaitHook("practice");
            if (runAlive(token)) playTokenSound(t);
            if (b) {
                b->setDown(false);
                b->setFont(label);
            }
        }
    }
    PumpMessages();
    InputLocked = 0;
    return 1;
}

// ---- Preview Speech Tokens --------------------------------------------------------

void CPravolinView::OnPreviewTokens() {
    CPravolinDoc& d = document();
    if (d.Running || !BeginTestState().enabled) return;
    PreviewFlag = 1;
    d.PreviewRunning = 1;
    // Random order is off before the sequence is built; finish() restores the kept value.
    const int keptRandomOrder = d.PageShow.RandomOrder;
    d.PageShow.RandomOrder = 0;
    d.Running = 1;
    d.Paused = 0;
    d.ButtonsShown = 1;
    d.DisplayMode = 99;
    const pv::RunLife::Token token = Life.begin();
    // Every exit from here on must go through finish(), or the run and preview flags would stay
    // set. OnStopTest is called while PreviewRunning and PreviewFlag are still 1; they are cleared
    // only afterwards.
    auto finish = [&] {
        setProgress(d.SessionLength(), 0);
        // A stop during the preview has already ended the run.
        if (d.Running) OnStopTest();
        d.PreviewRunning = 0;
        d.PageShow.RandomOrder = keptRandomOrder;
        PreviewFlag = 0;
    };

    AnyChoicePicture = 0;
    if (d.SubsetListsOn && d.PageShow.AdaptiveSubset) d.ChoiceOffered.fill(1);
    d.ApplyRunLevel();
    const int oldMainRow = collapsePanes();
    // A negative result gives no row size to remember, so the stored one stays.
    if (oldMainRow >= 0) d.MainRowPercent = oldMainRow;

    // The project the selector shows is the one previewed.
    if (RunFrameHost* host = RunFrameHost::of(this)) {
        const int shown = host->SelectedProject();
        if (shown >= 0 && shown != d.SubjectConfigDlg.ChosenProject) {
            d.SubjectConfigDlg.ChosenProject = shown;
            d.ReadConfiguration();
        }
    }
    ProjectSelectorEnabled = false;
    if (!d.BuildTrialSequence() || d.TrialCount < 1) {
        finish();
        return;
    }
    d.ResetRunAnswers();
    setProgress(d.TrialCount, d.CurrentTrial);
    if (CMainFrame* f = qobject_cast<CMainFrame*>(window())) f->updateCommandStates();
    CreateFeedbackButtons();

    if (d.WordTraining) {
        loadConfusionsForFoils();
        BuildChoiceSet();
        BuildResponsePanel();
    } else {
        layoutTestButtons();
    }
    InputLocked = 1;
    d.ChoiceReplayCounts.fill(0);
    if (!runAlive(token)) {
        finish();
        return;
    }

    for (int i = 0; i < std::min(d.TrialCount, pv::MaxTokens); ++i) {
        if (!runAlive(token)) break;
        d.CurrentTrial = i;
        StripQuestion = i;
        setProgress(d.TrialCount, i + 1);
        if (d.WordTraining) {
            BuildChoiceSet();
            // The panel is rebuilt only when the number of choices changed, pictures are involved
            // or hover practice is on; otherwise new captions are enough.
            if (d.ChoiceCountChanged || (AnyChoicePicture && !d.ButtonLoadOn) || d.PageTrain.HoverPractice)
                BuildResponsePanel();
            else
                RefreshButtonCaptions(1);
            PumpMessages();
            // The pump above may have handled a stop, so the run is checked again before the
            // sound.
            if (!runAlive(token)) break;
            if (WaitHook) WaitHook("playback");
            d.PlayCurrentStimulus();
        } else {
            PumpMessages();
            if (!runAlive(token)) break;
            PresentTrial();
        }
        // Nothing is answered during a preview.
        InputLocked = 1;
        if (!waitRun(d.PageShow.PreTestDelay, token, "pre-delay")) break;
    }
    finish();
}

// ---- Select Block ---------------------------------------------------------------

void CPravolinView::OnSelectBlock() {
    CPravolinDoc& d = document();
    CTestingBlockDlg& block = d.TestingBlockDlg;
    const CSelectSoundsDlg& sounds = d.SelectSoundsDlg;
    // The category list is copied afresh before the dialog opens, even if it is then cancelled;
    // only accepting marks the document modified. The count is held within the name array, so a
    // negative one copies nothing.
    block.BlockCategoryCount = std::clamp(sounds.SelectCategoryCount, 0, static_cast<int>(block.BlockCategoryNames.size()));
    for (int i = 0; i < block.BlockCategoryCount; ++i) block.BlockCategoryNames[at(i)] = sounds.SelectCategoryNames[at(i)];
    CTestingBlockDialog dialog(block, this);
    if (dialog.exec() == QDialog::Accepted) d.SetModifiedFlag();
}
