// Answers: the command dispatch of the main view, the two-part answers of
// the fusion test, the answer path (score, feedback, status texts, progress,
// the next trial or the end of the run), keyboard answers and the status
// strip of a run.
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

#include "document/PravolinDoc.h"
#include "platform/CNumbers.h"
#include "platform/Counter.h"
#include "platform/MessageSink.h"
#include "platform/Text1252.h"
#include "platform/WorkWait.h"
#include "run/ui/BlockDialogs.h"
#include "run/ui/PravolinView.h"

namespace {


// Converts an index for the array subscripts. A negative value would turn into a huge one, so
// trial positions and choices are clamped or range-checked before they come here.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

constexpr const char* kSelectSoundsFirst = "Please Select Number of Sounds First!!!";

}  // namespace

// ---- dispatch ------------------------------------------------------------------

void CPravolinView::RunCommand(int id) {
    // The order of the tests decides who gets a command. A running preview takes everything, task
    // buttons come before the input lock, and only what passes the lock can raise buttons, clear
    // replay counts or answer a trial.
    CPravolinDoc& d = document();
    if (d.PreviewMode && d.Running) {
        OnPreviewModeCommand(id, 0);
        return;
    }
    if (id >= TaskButtonBaseId && id <= TaskButtonBaseId + 49) {
        // Not inside the end of a run, nor inside other work that is waited for.
        if (!endingRun_ && !pv::WorkWait::active()) OpenTask(id - TaskButtonBaseId);
        return;
    }
    if (InputLocked) {
        // A presentation or an answer is in progress: the command is dropped.
        PumpMessages();
        return;
    }
    // Shortcut keys hold buttons down, so a command by any route first raises them all. Taking the
    // focus back from a clicked button lets the next key reach the view's own key handlers.
    if (d.PageLayout.ShortcutsOn) {
        for (int i = 0; i < pv::MaxChoices; ++i) setButtonDown(i, false);
        setFocus();
    }
    const int n = std::clamp(d.ChoiceCount, 0, pv::MaxChoices);
    // Only the first n response ids count as answers. In the three-interval layout one further id
    // is accepted, because its third button may lie beyond the choice count.
    const bool response = (id >= ResponseButtonBaseId && id < ResponseButtonBaseId + n) ||
                          (threeIntervalLayout() && id == IntervalButtonId);
    // Any other command, or an answer while no run is going or the run is paused, ends here and
    // merely resets the replay counts.
    if (!response || !d.Running || d.Paused) {
        d.ChoiceReplayCounts.fill(0);
        setFocus();
        return;
    }
    if (d.FusionTest) {
        const int index = id - ResponseButtonBaseId;
        const int pos = std::clamp(d.CurrentTrial, 0, pv::MaxTokens - 1);
        auto release = [this](int from, int to) {
            for (int i = from; i <= to; ++i) setButtonDown(i, false);
        };
        // The n buttons of the fusion test are split by position: speakers 0 to n-10, six
        // diffusion buttons n-9 to n-4, one sound n-3, two sounds n-2, and the confirming button
        // n-1. h splits the speakers between the two sounds, the first getting the extra one when
        // their number is odd. With n = 25 the speakers are 0 to 15, h is 8, the diffusions are 16
        // to 21 and the last three buttons 22 to 24.
        const int h = (n - 9 + 1) / 2;
        if (index == n - 3 || index == n - 2) {
            const bool two = index == n - 2;
            setButtonDown(two ? n - 3 : n - 2, false);
            d.TwoPartState = two ? 1 : 0;
            d.FusionSoundCounts[at(pos)] = two ? 1 : 0;
            // A new number of sounds voids what was picked for this trial. The stored choices go
            // back to -1 and their buttons are raised together, so the screen and the data agree.
            d.FusionSpeaker1[at(pos)] = d.FusionSpeaker2[at(pos)] = -1;
            d.FusionDiffusion1[at(pos)] = d.FusionDiffusion2[at(pos)] = -1;
            release(0, n - 4);
            setButtonDown(index, true);
            ShowFusionStage(1);
        } else if (index < n - 9) {
            if (d.TwoPartState < 0) {
                pv::messageBox(kSelectSoundsFirst);
            } else if (d.TwoPartState == 0) {
                release(0, n - 10);
                setButtonDown(index, true);
                // With one sound a single speaker serves both fields. The confirming check for
                // equal speakers then holds, and answerPath, which reads the second field, gets
                // the right one.
                d.FusionSpeaker1[at(pos)] = d.FusionSpeaker2[at(pos)] = index;
            } else if (index < h) {
                // With two sounds each half of the speakers acts as its own radio group: only the
                // buttons of the same half are raised, so the other sound's choice stays.
                release(0, h - 1);
                setButtonDown(index, true);
                d.FusionSpeaker1[at(pos)] = index;
            } else {
                release(h, n - 10);
                setButtonDown(index, true);
                d.FusionSpeaker2[at(pos)] = index;
            }
        } else if (index <= n - 4) {
            const int k = index - (n - 9);
            if (d.TwoPartState < 0) {
                pv::messageBox(kSelectSoundsFirst);
            } else if (d.TwoPartState == 0) {
                release(n - 9, n - 4);
                setButtonDown(index, true);
                // One sound lights the same diffusion in both groups of three. Button k = 1 also
                // presses k = 4, and k = 4 also presses k = 1; either way k % 3 stores 1 in both
                // fields.
                setButtonDown(n - 9 + (k < 3 ? k + 3 : k - 3), true);
                d.FusionDiffusion1[at(pos)] = d.FusionDiffusion2[at(pos)] = k % 3;
                ShowFusionStage(2);
            } else {
                if (k < 3) {
                    release(n - 9, n - 7);
                    d.FusionDiffusion1[at(pos)] = k;
                } else {
                    release(n - 6, n - 4);
                    d.FusionDiffusion2[at(pos)] = k - 3;
                }
                setButtonDown(index, true);
                // The second stage opens only when both sounds have a diffusion, in whichever
                // order they were picked.
                if (d.FusionDiffusion1[at(pos)] >= 0 && d.FusionDiffusion2[at(pos)] >= 0) ShowFusionStage(2);
            }
        } else if (index == n - 1) {
            // The confirming button checks the stored choices in the order the listener makes them
            // and reports the first problem only. After a message nothing is cleared, so the
            // listener can complete the answer and confirm again.
            const int s1 = d.FusionSpeaker1[at(pos)], s2 = d.FusionSpeaker2[at(pos)];
            const int f1 = d.FusionDiffusion1[at(pos)], f2 = d.FusionDiffusion2[at(pos)];
            const char* problem = nullptr;
            if (d.TwoPartState < 0)
                problem = "Please Select Number of Sounds to Continue";
            else if (s1 < 0 || s2 < 0)
                problem = "Speaker Selection has not been selected yet!";
            else if (f1 < 0 || f2 < 0)
                problem = "Diffusion Selection has not been selected yet!";
            else if (d.TwoPartState == 0 && s1 != s2)
                problem = "Number of Sound # 1 and Speaker Selection is NOT consistent!";
            else if (d.TwoPartState == 1 && s1 == s2)
                problem = "Number of Sound # 2 and Speaker Selection is NOT consistent!";
            else if (d.TwoPartState == 0 && f1 != f2)
                problem = "Number of Sound # 1 and Duffsion Selection is NOT consistent!";
            if (!problem) {
                // The selection state and the buttons are reset before answerPath, since that call
                // may already present the next trial. The picked speakers and diffusions stay in
                // the arrays under this trial's position, where answerPath reads them.
                d.TwoPartState = -1;
                release(0, n - 1);
                ShowFusionStage(0);
                answerPath(id);
                return;
            }
            pv::messageBox(problem);
        }
        setFocus();
        return;
    }
    answerPath(id);
}

// ---- the answer path -------------------------------------------------------------

void CPravolinView::answerPath(int id) {
    CPravolinDoc& d = document();
    // The token stands for the run this answer belongs to. finishAnswer tests it again after
    // waits, during which pumped messages may have stopped or paused the run.
    const pv::RunLife::Token token = Life.current();
    if (!runAlive(token)) return;
    // The lock goes on before scoring so that a second click or key cannot answer the same trial.
    // In this method only a refused answer takes it off; the retry and the accepted path go on
    // with it set.
    InputLocked = 1;
    d.AbortPlayback = 1;
    const int pos = d.CurrentTrial;
    // A fusion answer arrives with the id of the confirming button, which says nothing about the
    // choice, so the second speaker stored for this trial is scored instead.
    const int response = d.FusionTest ? d.FusionSpeaker2[at(std::clamp(pos, 0, pv::MaxTokens - 1))]
                                      : id - ResponseButtonBaseId;
    // The three intervals answer by interval: the odd one holds the first
    // token of the set, the two others the second.
    std::array<int, pv::MaxChoices> tokens = ChoiceToken;
    // For example, with the odd interval at 2 the three buttons stand for ChoiceToken[1],
    // ChoiceToken[1] and ChoiceToken[0]. The local copy leaves ChoiceToken itself unchanged.
    if (threeIntervalLayout() && !d.Psychophysics && pos >= 0 && pos < std::min(d.TrialCount, pv::MaxTokens)) {
        const int odd = d.TokenAnswer[at(std::clamp(d.TrialOrder[at(pos)], 0, pv::MaxTokens - 1))];
        for (int i = 0; i < 3; ++i) tokens[at(i)] = i == odd ? ChoiceToken[0] : ChoiceToken[1];
    }
    // The time is read here, ahead of feedback, replays and rests, so none of them counts towards
    // the response time.
    const CPravolinDoc::AnswerOutcome outcome = d.ScoreAnswer(response, pv::counterNow(), tokens);
    if (!outcome.accepted) {
        InputLocked = 0;
        return;
    }
    if (outcome.retry) {
        // The wrong choice goes away and the same trial comes again.
        if (CSkinButton* b = ResponseButton(response)) b->hide();
        PresentTrial();
        return;
    }
    finishAnswer(token, response, outcome);
}

// Carries an accepted answer through to the next trial: feedback, replay or flash, status panes, a
// possible rest, then EndOfRun or PresentTrial. Each step that can pump messages is followed by a
// test of the token, and a run that is no longer alive leaves at once without touching the screen
// further.
void CPravolinView::finishAnswer(pv::RunLife::Token token, int response, const CPravolinDoc::AnswerOutcome& outcome) {
    CPravolinDoc& d = document();
    const CPageTrain& train = d.PageTrain;
    DrawRunStatus();

    // The answer is scored: its counts and the position move on before any
    // wait, so that whatever a pumped Pause, Resume or Stop does, the answer
    // is neither lost nor taken twice, and a resumed run goes on with the
    // next trial.
    const int answered = d.CurrentTrial;
    d.CountCategoryAnswer();
    // The end of the run is only noted here and acted on further down, so the last answer still
    // gets its feedback, score and progress.
    const bool over = d.AdvanceTrial();

    bool alive = true;
    if (train.ShowRightWrong && train.ShowMessageWindow) {
        const int picture = outcome.correct ? RightPictureId : WrongPictureId;
        DrawFeedbackBitmap(picture);
        LastMessagePicture = picture;
        alive = waitRun(d.PageShow.PreWarningDelay, token, "feedback");
    }
    if (alive && train.RepeatConfusedPair) {
        if (!outcome.correct) {
            if (train.PlaysAfterWrong > 0) {
                ReplayConfusedPair(answered, outcome.correctChoice, response);
            } else if (outcome.correctChoice >= 0 && outcome.correctChoice < pv::MaxChoices) {
                setButtonDown(outcome.correctChoice, true);
                const pv::LayoutRect& r = ButtonRects[at(outcome.correctChoice)];
                if (WaitHook) WaitHook("feedback");
                FlashMarkOnButton(r.left, r.top, r.right, r.bottom);
                // The flash may outlast the run; the button is raised only while the run is still
                // the same one, as its buttons may since have changed.
                if (runAlive(token)) setButtonDown(outcome.correctChoice, false);
            }
        } else if (train.PlaysAfterCorrect > 0) {
            ReplayConfusedPair(answered, outcome.correctChoice, response);
        }
        alive = runAlive(token);
    }
    if (!alive) return;

    if (train.ShowRightWrong == 1) setStatusPane(0, outcome.correct ? "Excellent." : "Hmmm...Maybe Next Time.");
    if (train.ShowCorrectAnswer == 1) {
        // The text stays empty after a correct answer, which wipes the correction left by an
        // earlier wrong one.
        std::string text;
        if (!outcome.correct && outcome.correctChoice >= 0 && outcome.correctChoice < pv::MaxChoices)
            text = "Correct ID: " + d.ChoiceLabels[at(outcome.correctChoice)];
        setStatusPane(1, text);
    }
    if (train.ShowPercentCorrect) setStatusPane(2, pv::format("Score: %6.2f", d.RunScore));

    const CTestingBlockDlg& block = d.TestingBlockDlg;
    // The position has already moved on, so it equals the number of answers taken: with 20 tokens
    // per rest the break follows answers 20, 40 and so on. The test for a value above zero also
    // keeps the remainder from dividing by zero.
    if (block.BlockProcedureOn && block.TokensPerRest > 0 && d.CurrentTrial % block.TokensPerRest == 0) {
        // A rest; Stop or Pause ends it, the answer being taken already.
        CBlockBreakDlg rest(this);
        rest.SecondsLeft = block.BreakSeconds;
        rest.TrialsDone = d.CurrentTrial;
        rest.TrialsTotal = d.TrialCount;
        // The dialog lives on this stack frame. The member points to it just while exec runs, so
        // that other code can reach the open rest, and must be null again before the method
        // returns.
        breakDialog_ = &rest;
        if (WaitHook) WaitHook("break");
        rest.exec();
        breakDialog_ = nullptr;
        if (!runAlive(token)) return;
    }
    setProgress(d.SessionLength(), d.CurrentTrial);
    if (over) {
        EndOfRun();
        return;
    }

    if (d.TokenTextsInList && !d.WordTraining) refreshTokenCaptions();
    // Word training shows the session length first and the full trial count in brackets, as in "5
    // out of 20 (100)".
    if (d.WordTraining)
        setStatusPane(3, pv::format("%d out of %d (%d)", d.CurrentTrial, d.PageTetris.TrialsPerSession, d.TrialCount));
    else
        setStatusPane(3, pv::format("%d out of %d", d.CurrentTrial, d.TrialCount));
    if (threeIntervalLayout()) {
        // The three interval buttons stay; the next trial draws its odd interval.
        if (d.WordTraining) BuildChoiceSet();
    } else if (d.WordTraining) {
        BuildChoiceSet();
        // A set of another size always gets its own buttons.
        if (d.ChoiceCountChanged || (AnyChoicePicture && !d.ButtonLoadOn) || d.PageTrain.HoverPractice)
            BuildResponsePanel();
        else
            RefreshButtonCaptions(1);
    }
    // Wrong choices hidden by answerPath during retries come back for the next trial. The test
    // uses the answered position, not the current one, and only choices on offer are shown.
    if (d.PageTrain.RepeatUntilCorrect && answered >= 0 && answered < pv::MaxTokens && d.WrongAttempts[at(answered)] > 0) {
        const int n = std::clamp(d.ChoiceCount, 0, pv::MaxChoices);
        for (int i = 0; i < n; ++i)
            if (CSkinButton* b = ResponseButton(i))
                if (d.ChoiceOffered[at(i)]) b->show();
    }
    PresentTrial();
    d.ChoiceReplayCounts.fill(0);
    setFocus();
}

// ---- keyboard answers -----------------------------------------------------------

int CPravolinView::keypadChoice(const QKeyEvent* event) const {
    const CPravolinDoc& d = document();
    // Qt sets the keypad modifier for keypad keys only, so the digits of the top row fall through
    // to the shortcut map. Keypad 3 gives choice 2, or -1 when there are just two choices.
    if (!d.PageLayout.PreviewShortcuts || !(event->modifiers() & Qt::KeypadModifier)) return -1;
    if (event->key() < Qt::Key_1 || event->key() > Qt::Key_9) return -1;
    const int i = event->key() - Qt::Key_1;
    return i < std::clamp(d.ChoiceCount, 0, pv::MaxChoices) ? i : -1;
}

bool CPravolinView::answerKeysLive() const {
    const CPravolinDoc& d = document();
    return d.Running == 1 && d.Paused == 0 && d.ButtonsShown == 1;
}

int CPravolinView::mappedButtonCount() const {
    const CPravolinDoc& d = document();
    const int m = threeIntervalLayout() ? 3 : std::clamp(d.ChoiceCount, 0, pv::MaxChoices);
    // Capping at the map's length keeps the loops of both key handlers inside it when there are
    // more buttons than mapped keys.
    return std::min<int>(m, static_cast<int>(d.PageLayout.ShortcutMap.size()));
}

void CPravolinView::keyPressEvent(QKeyEvent* event) {
    ScrollResultScreen(event->key());  // result screens scroll, held keys repeating
    // A held key repeats its press; only the first counts.
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    const CPravolinDoc& d = document();
    // A press only lowers the button; the answer is given on release. Qt reports letter keys by
    // their upper-case code, so the map has to hold 'A' rather than 'a'. The unsigned cast keeps
    // characters above 127 from comparing as negative numbers.
    if (answerKeysLive() && d.PageLayout.ShortcutsOn && InputLocked == 0) {
        const int m = mappedButtonCount();
        for (int i = 0; i < m; ++i)
            if (static_cast<unsigned char>(d.PageLayout.ShortcutMap[at(i)]) == event->key()) setButtonDown(i, true);
    }
    const int pad = keypadChoice(event);
    if (answerKeysLive() && pad >= 0) setButtonDown(pad, true);
    QWidget::keyPressEvent(event);
}

void CPravolinView::keyReleaseEvent(QKeyEvent* event) {
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    CPravolinDoc& d = document();
    // Escape returns from a display mode to mode 0 and drops its scroll position; mode 123 is
    // exempt.
    if (event->key() == Qt::Key_Escape && d.DisplayMode > 0 && d.DisplayMode != 123) {
        d.DisplayMode = 0;
        d.ScrollOffsetX = 0;
        d.ScrollOffsetY = 0;
        update();
    }
    if (answerKeysLive()) {
        // The keys are tried in a fixed order: space replays the current token, a keypad digit
        // replays one choice, and only then does the shortcut map apply.
        const int pad = keypadChoice(event);
        if (event->key() == Qt::Key_Space) {
            // A presentation still going on is not started again over itself.
            if (!d.PreviewMode && repeatAllowed() && InputLocked == 0) ReplayCurrentToken();
        } else if (pad >= 0) {
            if (InputLocked == 0) ReplayChoice(pad);
        } else if (d.PageLayout.ShortcutsOn) {
            const int m = mappedButtonCount();
            for (int i = 0; i < m; ++i) {
                if (static_cast<unsigned char>(d.PageLayout.ShortcutMap[at(i)]) != event->key()) continue;
                if (!d.Running || InputLocked) continue;
                if (d.PageLayout.PreviewShortcuts) {
                    ReplayChoice(i);
                    break;
                }
                setButtonDown(i, false);
                // The answer is given when the last held button comes up. With A and B both held,
                // releasing A answers nothing because B is still down; releasing B then answers B.
                bool anyDown = false;
                for (int j = 0; j < pv::MaxChoices; ++j)
                    if (CSkinButton* b = ResponseButton(j)) anyDown = anyDown || b->isDown();
                // The third interval button counts as offered even when its entry in ChoiceOffered
                // is not set.
                const bool offered = d.ChoiceOffered[at(i)] == 1 || (threeIntervalLayout() && i == 2);
                if (!anyDown && offered) {
                    OnCommand(ResponseButtonBaseId + i);
                    break;
                }
            }
        }
    }
    QWidget::keyReleaseEvent(event);
}

// ---- the status strip -------------------------------------------------------------

void CPravolinView::DrawRunStatus() {
    CPravolinDoc& d = document();
    if (d.PreviewMode) {
        RunStatusTexts[0] = pv::format("Sound %d Previewed", d.PreviewPlays);
        RunStatusTexts[1] = pv::format("Page %d/%d", d.CurrentBlock + 1, d.BlockCount);
    } else {
        int total = d.TrialCount;
        // These runs can end before the whole trial list is used, so the smaller number is shown:
        // 100 trials with 20 per session read "of 20".
        if (d.WordTraining || d.PageTrain.RepeatConfusedPair) total = std::min(d.TrialCount, d.PageTetris.TrialsPerSession);
        RunStatusTexts[0] = pv::format("Question %d of %d", StripQuestion + 1, total);
        RunStatusTexts[1] = d.PageTrain.RepeatConfusedPair ? pv::format("Your Score %5.2f", d.RunScore) : std::string();
    }
    const std::int64_t seconds = std::max<std::int64_t>(0, (pv::monotonicMs() - RunStartMs) / 1000);
    // The cap at 2^30 keeps the 64-bit count within an int. Minutes are not carried into hours, so
    // 3725 seconds read "62:05".
    d.RunSeconds = static_cast<int>(std::min<std::int64_t>(seconds, 1 << 30));
    const int m = d.RunSeconds / 60, s = d.RunSeconds % 60;
    RunStatusTexts[2] = pv::format("Elapsed Time %s%d:%s%d", m < 10 ? "0" : "", m, s < 10 ? "0" : "", s);
    update();
}

void CPravolinView::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    const CPravolinDoc& d = document();
    ShowTaskButtons(d.DisplayMode == TaskListDisplayMode);
    {
        // The inner block destroys this painter before the second one is made, as Qt allows only
        // one active painter on a widget. A result screen that paints itself ends the event,
        // without the main screen or the strip.
        QPainter results(this);
        if (PaintResultScreen(results)) return;
        PaintMainScreen(results);
    }
    if (!d.Running) return;
    QPainter p(this);
    DrawCategoryCaptions(p);
    const int x = (width() - 556) / 2;
    // Multiplying before dividing keeps the fraction: a height of 768 gives 712. The three
    // 180-pixel fields, set 188 apart, fill the width exactly, 2 * 188 + 180 = 556.
    const int y = height() * 950 / 1024;
    p.fillRect(QRect(x, y, 556, 28), Qt::white);
    p.setPen(QPen(QColor(128, 128, 128), 1));
    // A one-pixel outline covers one pixel more than its rectangle each way, hence 555 by 27
    // inside the filled 556 by 28.
    p.drawRect(QRect(x, y, 555, 27));
    p.setPen(Qt::black);
    for (int k = 0; k < 3; ++k)
        p.drawText(QRect(x + 188 * k, y, 180, 28), Qt::AlignCenter | Qt::TextSingleLine,
                   pv::fromLatin(RunStatusTexts[at(k)]));
}
