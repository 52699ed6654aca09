// Stop and Pause arriving inside every wait of a presentation and of the
// feedback: the run ends (or rests) at once, no further sound is played, no
// further answer is scored, and Resume presents the interrupted trial again.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "RunTestSupport.h"
#include "frame/ui/LockSplitterWnd.h"

namespace {

using pvtest::RunFixture;

enum class Action { Stop, Pause };

struct WaitCase {
    const char* name;
    const char* wait;  // the wait the command arrives in
    int trial;         // at this trial position (during feedback: the next one)
    bool withCue;      // a cue before every token
    int soundsBefore;  // sounds played when the command is handled
    int scoredBefore;  // answers scored by then
};

// Answers trial positions 0 .. upTo-1 correctly by mouse.
void answerUpTo(RunFixture& f, int upTo) {
    for (int p = f.doc->CurrentTrial; p < upTo && f.doc->Running; ++p) f.click(f.answerOf(p));
}

class StopAndPauseInWaits : public ::testing::TestWithParam<std::tuple<WaitCase, Action>> {};

TEST_P(StopAndPauseInWaits, LeaveTheProgramQuietAndConsistent) {
    const WaitCase c = std::get<0>(GetParam());
    const Action action = std::get<1>(GetParam());
    RunFixture f;
    if (c.withCue) {
        f.doc->StoryListsOn = 1;
        f.doc->StoryTokenCount = 1;
        f.doc->StoryTokens[0] = "cue.wav";
        for (int t = 0; t < 5; ++t) f.doc->TokenCue[t] = 0;
    }
    CPravolinView& v = f.view();
    bool fired = false;
    v.WaitHook = [&](const char* wait) {
        if (fired || std::strcmp(wait, c.wait) != 0 || f.doc->CurrentTrial != c.trial) return;
        fired = true;
        // The command arrives as an event, handled by the wait's first pump.
        QTimer::singleShot(0, &v, [&v, action] {
            if (action == Action::Stop)
                v.StopTest();
            else
                v.PauseTest();
        });
    };
    v.BeginTest();
    // Feedback waits come inside the answer, which has moved the position on.
    answerUpTo(f, c.trial);
    ASSERT_TRUE(fired);
    QApplication::processEvents();

    const int sounds = static_cast<int>(f.played().size());
    EXPECT_EQ(sounds, c.soundsBefore);
    EXPECT_EQ(f.doc->CorrectCount, c.scoredBefore);
    EXPECT_EQ(v.InputLocked, 0);
    // A Stop after the last answer leaves a finished run; any other stopped
    // or paused run is not ended.
    const bool finished = action == Action::Stop && c.trial >= f.doc->TrialCount;
    EXPECT_EQ(f.doc->RunsFinished, finished ? 1 : 0);

    // Nothing answers now, by mouse or key, and nothing more sounds.
    f.key('J');
    f.key('K');
    f.key('L');
    for (int i = 0; i < 3; ++i)
        if (CSkinButton* b = v.ResponseButton(i))
            if (b->isVisible()) QTest::mouseClick(b, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(f.doc->CorrectCount, c.scoredBefore);
    EXPECT_EQ(static_cast<int>(f.played().size()), sounds);

    if (action == Action::Stop) {
        EXPECT_EQ(f.doc->Running, 0);
        EXPECT_EQ(f.doc->DisplayMode, finished ? 1 : 0);  // a finished run shows its results
        EXPECT_TRUE(f.frame->commands().state(CPravolinView::BeginTestId).enabled);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(v.ResponseButton(0), nullptr);
        return;
    }

    // Paused: still running, the buttons hidden; Pause again resumes.
    EXPECT_EQ(f.doc->Running, 1);
    EXPECT_EQ(f.doc->Paused, 1);
    EXPECT_TRUE(f.frame->commands().state(CPravolinView::PauseTestId).checked);
    const int resumedTrial = f.doc->CurrentTrial;
    v.PauseTest();
    EXPECT_EQ(f.doc->Paused, 0);
    if (resumedTrial >= f.doc->TrialCount) {
        // Paused in the last trial's feedback: resuming ends the run.
        EXPECT_EQ(f.doc->Running, 0);
        EXPECT_EQ(f.doc->RunsFinished, 1);
        EXPECT_EQ(static_cast<int>(f.played().size()), sounds);
        return;
    }
    // The interrupted (or, after its feedback, the next) trial from its start.
    EXPECT_EQ(f.doc->CurrentTrial, resumedTrial);
    std::vector<int> after = f.played();
    ASSERT_GE(static_cast<int>(after.size()), sounds + 2);
    const int marker = pvtest::markerOfToken(f.tokenAt(resumedTrial));
    EXPECT_EQ(after[after.size() - 1], marker);
    EXPECT_EQ(after[after.size() - 2], marker);
    if (c.withCue) {
        EXPECT_EQ(after[static_cast<std::size_t>(sounds)], pvtest::CueMarker);
    }
    // And it answers as usual.
    f.click(f.answerOf(resumedTrial));
    EXPECT_EQ(f.doc->CorrectCount, c.scoredBefore + 1);
    EXPECT_EQ(f.doc->CurrentTrial, resumedTrial + 1);
}

// Sounds per trial: two plays of the token (and the cue before them).
INSTANTIATE_TEST_SUITE_P(
    Waits, StopAndPauseInWaits,
    ::testing::Combine(
        ::testing::Values(WaitCase{"cue_playback", "cue", 0, true, 1, 0},
                          WaitCase{"cue_delay", "cue-delay", 1, true, 4, 1},
                          WaitCase{"pre_delay", "pre-delay", 1, false, 2, 1},
                          WaitCase{"token_playback", "playback", 2, false, 5, 2},
                          WaitCase{"between_repeats", "repeat-gap", 0, false, 1, 0},
                          WaitCase{"feedback", "feedback", 2, false, 4, 2},
                          WaitCase{"last_feedback", "feedback", 5, false, 10, 5}),
        ::testing::Values(Action::Stop, Action::Pause)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == Action::Stop ? "_stop" : "_pause");
    });

// Stop inside whatever follows the last answer (its feedback mark, the
// replay of the confused pair, the flashed mark, a rest, or a pause there)
// cuts that short and the run ends as a finished one: results shown, the run
// saved and written down.
struct LastAnswerStop {
    const char* name;
    const char* wait;   // the wait Stop (or Pause, then Stop) arrives in
    bool wrong;         // the last answer is wrong
    int replays;        // plays of the confused pair after a wrong answer (-1: no pair feedback)
    bool rest;          // a rest after every five answers
    bool pauseFirst;    // Pause in the wait, Stop later
};

class StopAfterTheLastAnswer : public ::testing::TestWithParam<LastAnswerStop> {};

TEST_P(StopAfterTheLastAnswer, EndsAFinishedRun) {
    const LastAnswerStop c = GetParam();
    RunFixture f;
    CPageTrain& train = f.doc->PageTrain;
    if (c.replays >= 0) {
        train.RepeatConfusedPair = 1;
        train.PlaysAfterWrong = c.replays;
        train.ShowRightWrong = 0;
        f.doc->PageTetris.TrialsPerSession = 5;
    }
    if (c.rest) {
        f.doc->TestingBlockDlg.BlockProcedureOn = 1;
        f.doc->TestingBlockDlg.TokensPerRest = 5;
        f.doc->TestingBlockDlg.BreakSeconds = 60;
    }
    CPravolinView& v = f.view();
    std::vector<std::string> points;
    v.EndOfRunHook = [&points](const char* p) { points.emplace_back(p); };
    bool fired = false;
    v.WaitHook = [&](const char* wait) {
        if (fired || std::strcmp(wait, c.wait) != 0 || f.doc->CurrentTrial < f.doc->TrialCount) return;
        fired = true;
        QTimer::singleShot(0, &v, [&v, &c] {
            if (c.pauseFirst)
                v.PauseTest();
            else
                v.StopTest();
        });
    };
    v.BeginTest();
    ASSERT_EQ(f.doc->TrialCount, 5);
    answerUpTo(f, 4);
    f.click(c.wrong ? (f.answerOf(4) + 1) % 3 : f.answerOf(4));
    QApplication::processEvents();
    ASSERT_TRUE(fired);
    if (c.pauseFirst) {
        ASSERT_EQ(f.doc->Paused, 1);
        EXPECT_EQ(f.doc->RunsFinished, 0);
        v.StopTest();
    }
    EXPECT_EQ(f.doc->Running, 0);
    EXPECT_EQ(f.doc->RunsFinished, 1);
    EXPECT_EQ(f.doc->CorrectCount, c.wrong ? 4 : 5);
    EXPECT_EQ(f.doc->DisplayMode, 1);  // the confusion matrix of the run
    EXPECT_EQ(points, (std::vector<std::string>{"stopped", "screen", "database", "session-report", "backup-report",
                                                "response-list", "done"}));
    // A second Stop finds no run.
    v.StopTest();
    EXPECT_EQ(f.doc->RunsFinished, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, StopAfterTheLastAnswer,
    ::testing::Values(LastAnswerStop{"feedback_mark", "feedback", false, -1, false, false},
                      LastAnswerStop{"pair_replay", "pair-correct", true, 1, false, false},
                      LastAnswerStop{"flashed_mark", "feedback", true, 0, false, false},
                      LastAnswerStop{"rest", "break", false, -1, true, false},
                      LastAnswerStop{"paused_in_feedback", "feedback", false, -1, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The mark flashed on the correct choice after a wrong answer waits like
// every other wait: Stop or Pause ends it at once.
TEST(RunFeedback, StopOrPauseEndsTheFlashedMark) {
    for (Action action : {Action::Stop, Action::Pause}) {
        SCOPED_TRACE(action == Action::Stop ? "stop" : "pause");
        RunFixture f;
        CPageTrain& train = f.doc->PageTrain;
        train.RepeatConfusedPair = 1;
        train.PlaysAfterWrong = 0;
        train.ShowRightWrong = 0;
        f.doc->PageTetris.TrialsPerSession = 5;
        f.doc->PageShow.PreWarningDelay = 60000;  // the mark would stay a minute
        CPravolinView& v = f.view();
        bool fired = false;
        v.WaitHook = [&](const char* wait) {
            if (fired || std::strcmp(wait, "feedback") != 0) return;
            fired = true;
            QTimer::singleShot(0, &v, [&v, action] {
                if (action == Action::Stop)
                    v.StopTest();
                else
                    v.PauseTest();
            });
        };
        v.BeginTest();
        QElapsedTimer clock;
        clock.start();
        f.click((f.answerOf(0) + 1) % 3);  // wrong: the correct choice is marked
        ASSERT_TRUE(fired);
        EXPECT_LT(clock.elapsed(), 30000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(v.findChild<QWidget*>("flashMark"), nullptr);
        EXPECT_EQ(f.doc->Running, action == Action::Stop ? 0 : 1);
        EXPECT_EQ(f.doc->Paused, action == Action::Stop ? 0 : 1);
        EXPECT_EQ(f.doc->CurrentTrial, 1);
        EXPECT_EQ(f.doc->CorrectCount, 0);
    }
}

TEST(RunPause, ConfusionMatrixPausesAndPauseResumesTheSameTrial) {
    RunFixture f;
    CPravolinView& v = f.view();
    v.BeginTest();
    f.click(f.answerOf(0));
    ASSERT_EQ(f.doc->CurrentTrial, 1);
    EXPECT_TRUE(f.frame->commands().dispatch(CPravolinView::ConfusionMatrixId));
    EXPECT_EQ(f.doc->DisplayMode, 1);
    EXPECT_EQ(f.doc->Paused, 1);
    EXPECT_FALSE(v.ResponseButton(0)->isVisible());
    EXPECT_TRUE(f.frame->commands().state(CPravolinView::PauseTestId).checked);
    const std::size_t sounds = f.played().size();
    EXPECT_TRUE(f.frame->commands().dispatch(CPravolinView::PauseTestId));
    EXPECT_EQ(f.doc->Paused, 0);
    EXPECT_EQ(f.doc->DisplayMode, 99);
    EXPECT_TRUE(v.ResponseButton(0)->isVisible());
    ASSERT_EQ(f.played().size(), sounds + 2);
    EXPECT_EQ(f.played().back(), pvtest::markerOfToken(f.tokenAt(1)));
    EXPECT_EQ(f.doc->RepeatCounts[1], 2);  // presented twice now
}

TEST(RunCommands, UpdateRulesFollowTheRunState) {
    RunFixture f;
    pv::CommandTable& t = f.frame->commands();
    EXPECT_TRUE(t.state(CPravolinView::BeginTestId).enabled);
    EXPECT_FALSE(t.state(CPravolinView::StopTestId).enabled);
    EXPECT_FALSE(t.state(CPravolinView::PauseTestId).enabled);
    EXPECT_TRUE(t.state(CPravolinView::ConfusionMatrixId).enabled);
    // Without a log-in.
    f.doc->LoggedIn = 0;
    EXPECT_FALSE(t.state(CPravolinView::BeginTestId).enabled);
    f.doc->LoggedIn = 1;
    EXPECT_TRUE(t.state(CPravolinView::BeginTestId).enabled);
    // On the task-list screen.
    f.doc->DisplayMode = 123;
    EXPECT_FALSE(t.state(CPravolinView::BeginTestId).enabled);
    EXPECT_FALSE(t.state(CPravolinView::ConfusionMatrixId).enabled);
    f.doc->DisplayMode = 0;
    // A stale pause switch is cleared while no run is in progress.
    f.doc->Paused = 1;
    EXPECT_FALSE(t.state(CPravolinView::PauseTestId).checked);
    EXPECT_EQ(f.doc->Paused, 0);
    // While running.
    f.view().BeginTest();
    EXPECT_FALSE(t.state(CPravolinView::BeginTestId).enabled);
    EXPECT_TRUE(t.state(CPravolinView::StopTestId).enabled);
    EXPECT_TRUE(t.state(CPravolinView::PauseTestId).enabled);
    EXPECT_FALSE(t.state(CPravolinView::PauseTestId).checked);
    // The menu shows the same.
    f.frame->updateCommandStates();
    EXPECT_FALSE(f.frame->action(CPravolinView::BeginTestId)->isEnabled());
    EXPECT_TRUE(f.frame->action(CPravolinView::StopTestId)->isEnabled());
    EXPECT_TRUE(t.dispatch(CPravolinView::StopTestId));
    EXPECT_EQ(f.doc->Running, 0);
    // Before any configuration is loaded.
    f.doc->ProjectLoaded = 0;
    EXPECT_FALSE(t.state(CPravolinView::BeginTestId).enabled);
    EXPECT_FALSE(t.state(CPravolinView::ConfusionMatrixId).enabled);
}

TEST(RunStop, StopTestBooksTheRunTimeAndRestoresThePanes) {
    RunFixture f;
    CPravolinView& v = f.view();
    const int barBefore = f.frame->OuterSplitter()->sizes()[0];
    const QList<int> rowsBefore = f.frame->InnerSplitter()->sizes();
    const int percentBefore = f.doc->MainRowPercent;
    ASSERT_GT(rowsBefore[1], 0);
    ASSERT_LT(percentBefore, 100);
    v.BeginTest();
    EXPECT_EQ(f.frame->OuterSplitter()->sizes()[0], 0);
    EXPECT_EQ(f.frame->InnerSplitter()->sizes()[1], 0);
    EXPECT_EQ(f.doc->MainRowPercent, 100);
    EXPECT_FALSE(v.ProjectSelectorEnabled);
    EXPECT_EQ(f.doc->StartTimeText.size(), 8u);
    v.RunStartMs -= 3 * 3600 * 1000;  // as if the run had lasted three hours
    v.StopTest();
    EXPECT_EQ(f.doc->RunSeconds, 3600);
    EXPECT_EQ(v.StatusPanes[1], "Current: 60 min 0 sec");
    EXPECT_EQ(f.frame->OuterSplitter()->sizes()[0], barBefore);
    // The HTML pane has its height back, also after the frame lays out again.
    EXPECT_EQ(f.frame->InnerSplitter()->sizes(), rowsBefore);
    EXPECT_EQ(f.doc->MainRowPercent, percentBefore);
    f.frame->resize(f.frame->width() + 40, f.frame->height() + 40);
    QApplication::processEvents();
    EXPECT_GT(f.frame->InnerSplitter()->sizes()[1], rowsBefore[1]);
    EXPECT_TRUE(v.ProjectSelectorEnabled);
    EXPECT_EQ(f.doc->EndTimeText.size(), 8u);
    // A clock that went back books nothing.
    v.BeginTest();
    v.RunStartMs += 3600 * 1000;
    v.StopTest();
    EXPECT_EQ(f.doc->RunSeconds, 0);
    EXPECT_EQ(f.doc->TotalRunSeconds, 3600);
}

}  // namespace

namespace {

// Pause and Resume both handled inside one wait: the resumed presentation
// runs while the interrupted one is still below it on the stack.
class PauseAndResumeInOneWait : public ::testing::TestWithParam<WaitCase> {};

TEST_P(PauseAndResumeInOneWait, PresentsOnceMoreAndScoresEachAnswerOnce) {
    const WaitCase c = GetParam();
    RunFixture f;
    CPravolinView& v = f.view();
    bool fired = false;
    v.WaitHook = [&](const char* wait) {
        if (fired || std::strcmp(wait, c.wait) != 0 || f.doc->CurrentTrial != c.trial) return;
        fired = true;
        QTimer::singleShot(0, &v, [&v] {
            v.PauseTest();
            v.PauseTest();
        });
    };
    v.BeginTest();
    answerUpTo(f, c.trial);
    ASSERT_TRUE(fired);
    EXPECT_EQ(f.doc->Running, 1);
    EXPECT_EQ(f.doc->Paused, 0);
    EXPECT_EQ(v.InputLocked, 0);
    const int current = f.doc->CurrentTrial;
    EXPECT_EQ(current, c.trial);
    EXPECT_EQ(f.doc->CorrectCount, current);
    // The trial now waiting was presented from its start, after what was cut.
    const std::vector<int> played = f.played();
    ASSERT_GE(static_cast<int>(played.size()), c.soundsBefore + 2);
    EXPECT_EQ(played.back(), pvtest::markerOfToken(f.tokenAt(current)));
    EXPECT_EQ(played[played.size() - 2], pvtest::markerOfToken(f.tokenAt(current)));
    // The rest of the run goes as usual: every answer scored once.
    answerUpTo(f, 5);
    EXPECT_EQ(f.doc->Running, 0);
    EXPECT_EQ(f.doc->CorrectCount, 5);
    EXPECT_EQ(f.doc->RunsFinished, 1);
    int total = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) total += f.doc->ConfusionMatrix[i][j];
    EXPECT_EQ(total, 5);
}

INSTANTIATE_TEST_SUITE_P(Waits, PauseAndResumeInOneWait,
                         ::testing::Values(WaitCase{"pre_delay", "pre-delay", 1, false, 2, 1},
                                           WaitCase{"between_repeats", "repeat-gap", 2, false, 5, 2},
                                           WaitCase{"feedback", "feedback", 2, false, 4, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
