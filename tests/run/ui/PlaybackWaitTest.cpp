// While a sound of the run plays on a card that keeps real time, the window
// goes on answering: timers fire and it paints; the listener's clicks and
// keys wait until the sound is over, so a click in the middle of a replay is
// no answer. The status strip meanwhile names the question being answered.
#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QToolBar>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "RunTestSupport.h"
#include "run/EndOfRunSupport.h"

namespace {

using pvtest::RunFixture;

// Two seconds of a marker at the card's rate.
constexpr int LongFrames = 88200;

// Word training with the confused pair replayed, on the real-time card.
struct PairReplay : RunFixture {
    pvtest::RecordingLevelDialogs dialogs;
    PairReplay() : RunFixture("run/words.PV", 10) {
        useRealTimeCard();
        doc->PageTetris.AdaptiveTraining = 1;
        doc->PageTetris.TrialsPerSession = 2;
        doc->PageShow.PresentationCount = 1;
        doc->PageShow.FeedbackGap = 2;
        doc->PageShow.PostFeedbackDelay = 2;
        doc->PageTrain.RepeatConfusedPair = 1;
        doc->PageTrain.PlaysAfterWrong = 1;
        doc->PageTrain.PlaysAfterCorrect = 1;
        doc->PageTrain.PreviewTalkerMode = 2;
        view().LevelDialogsOverride = &dialogs;
    }
    int correctButton() { return doc->TokenAnswer[static_cast<std::size_t>(tokenAt(doc->CurrentTrial))]; }
    // Every token from now on plays for `frames` frames (two seconds).
    void lengthenTokens(int frames = LongFrames) {
        for (int t = 0; t < 10; ++t)
            pvtest::writeMarkerWave(folder.file("tokens/t" + std::to_string(t) + ".wav"),
                                    1000 * pvtest::markerOfToken(t), frames);
    }
};

// The longest time a timer of 10 ms went unserved while `during` ran.
struct GapMeter {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = -1, longest = 0;
    int ticks = 0;
    GapMeter() {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.elapsed();
            if (last >= 0) longest = std::max(longest, now - last);
            last = now;
            ++ticks;
        });
    }
    void start() {
        clock.start();
        last = -1;
        timer.start();
    }
    void stop() { timer.stop(); }
};

TEST(PlaybackWait, TimersAreServedWhileAConfusedPairIsReplayed) {
    PairReplay r;
    CPravolinView& v = r.view();
    GapMeter meter;
    bool measuring = false;
    v.WaitHook = [&](const char* wait) {
        if (std::strcmp(wait, "pair-correct") == 0 && !measuring) {
            measuring = true;
            meter.start();
        }
        if (std::strcmp(wait, "post-feedback") == 0) meter.stop();
    };
    v.BeginTest();
    r.lengthenTokens();
    r.click(1 - r.correctButton());
    ASSERT_TRUE(measuring);
    // Two tokens of two seconds each were replayed; the timer never waited
    // for a token to end.
    EXPECT_GT(meter.ticks, 10);
    EXPECT_LT(meter.longest, 500);
    EXPECT_EQ(r.doc->CurrentTrial, 1);
}

// A right answer replays its token under the mark while the answer buttons
// stay on screen: a click on one of them meanwhile waits until the token has
// played, and then, arriving while the answer is still being handled, is no
// answer.
TEST(PlaybackWait, AClickDuringTheReplayWaitsForTheTokenAndIsNoAnswer) {
    PairReplay r;
    CPravolinView& v = r.view();
    v.BeginTest();
    r.lengthenTokens();
    const int right = r.correctButton();
    const int other = 1 - right;
    CSkinButton* b = v.ResponseButton(other);
    ASSERT_NE(b, nullptr);
    bool tokenPlaying = false, clicked = false, pressedWhilePlaying = false, pressed = false;
    QObject::connect(b, &QAbstractButton::pressed, [&] {
        pressed = true;
        pressedWhilePlaying = tokenPlaying;
    });
    v.WaitHook = [&](const char* wait) {
        if (std::strcmp(wait, "pair-correct") == 0 && !clicked) {
            clicked = true;
            tokenPlaying = true;
            QTimer::singleShot(300, b, [b] { QTest::mouseClick(b, Qt::LeftButton); });
        }
        if (std::strcmp(wait, "feedback-gap") == 0) tokenPlaying = false;
    };
    r.click(right);
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(pressedWhilePlaying) << "the click was taken while the token played";
    // The answer to the first trial only; the second waits for its own.
    EXPECT_EQ(r.doc->CurrentTrial, 1);
    EXPECT_EQ(r.doc->Responses[0], right);
    EXPECT_EQ(v.InputLocked, 0);
    EXPECT_EQ(r.doc->Running, 1);
    // The trial, its token again, the next trial: nothing else was played.
    const std::vector<int> p = r.played();
    const int perToken = LongFrames / 2205;
    ASSERT_EQ(p.size(), static_cast<std::size_t>(1 + 2 * perToken));
    EXPECT_EQ(p[1], pvtest::markerOfToken(r.tokenAt(0)));
    EXPECT_EQ(p.back(), pvtest::markerOfToken(r.tokenAt(1)));
}

// The toolbar's Stop and Pause are not held with the listener's input: a click
// on one while a replayed token plays acts at once and cuts the token short.
struct RunCommandDuringReplay {
    const char* name;
    int id;
    int paused;  // what the run is left as
};

class StopDuringReplay : public ::testing::TestWithParam<RunCommandDuringReplay> {};

TEST_P(StopDuringReplay, ActsWhileTheTokenPlays) {
    const RunCommandDuringReplay c = GetParam();
    PairReplay r;
    CPravolinView& v = r.view();
    v.BeginTest();
    r.lengthenTokens();
    QAction* action = r.frame->action(c.id);
    ASSERT_NE(action, nullptr);
    QWidget* button = r.frame->ToolBar()->widgetForAction(action);
    ASSERT_NE(button, nullptr);
    bool tokenPlaying = false, clicked = false, actedWhilePlaying = false, acted = false;
    QObject::connect(action, &QAction::triggered, [&] {
        acted = true;
        actedWhilePlaying = tokenPlaying;
    });
    v.WaitHook = [&](const char* wait) {
        if (std::strcmp(wait, "pair-correct") == 0 && !clicked) {
            clicked = true;
            tokenPlaying = true;
            r.frame->updateCommandStates();
            QTimer::singleShot(300, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
        } else {
            tokenPlaying = false;
        }
    };
    r.click(1 - r.correctButton());
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(acted);
    EXPECT_TRUE(actedWhilePlaying) << "the click waited for the token to end";
    EXPECT_EQ(r.doc->Running, c.paused);
    EXPECT_EQ(r.doc->Paused, c.paused);
    // Of the two tokens of two seconds each, far less than one played.
    const std::vector<int> p = r.played();
    EXPECT_LT(p.size(), static_cast<std::size_t>(1 + LongFrames / 2205));
}

INSTANTIATE_TEST_SUITE_P(Commands, StopDuringReplay,
                         ::testing::Values(RunCommandDuringReplay{"Stop", CPravolinView::StopTestId, 0},
                                           RunCommandDuringReplay{"Pause", CPravolinView::PauseTestId, 1}),
                         [](const ::testing::TestParamInfo<RunCommandDuringReplay>& i) { return i.param.name; });

// The strip counts the question being answered through the whole replay of
// its feedback (its clock redrawing it meanwhile), the last one too.
TEST(PlaybackWait, TheStripNamesTheQuestionBeingAnsweredDuringItsReplay) {
    PairReplay r;
    CPravolinView& v = r.view();
    std::vector<std::set<std::string>> questions;
    std::vector<std::set<std::string>> clocks;
    QTimer reader;
    reader.setInterval(20);
    QObject::connect(&reader, &QTimer::timeout, [&] {
        questions.back().insert(v.RunStatusTexts[0]);
        clocks.back().insert(v.RunStatusTexts[2]);
    });
    v.WaitHook = [&](const char* wait) {
        if (std::strcmp(wait, "pair-correct") == 0 && !reader.isActive()) {
            questions.emplace_back();
            clocks.emplace_back();
            reader.start();
        }
        if (std::strcmp(wait, "post-feedback") == 0) reader.stop();
    };
    v.BeginTest();
    // A replay of a miss lasts three seconds: the clock's strip is redrawn
    // during it.
    r.lengthenTokens(66150);
    r.click(1 - r.correctButton());
    ASSERT_EQ(r.doc->CurrentTrial, 1);
    r.click(1 - r.correctButton());
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0], (std::set<std::string>{"Question 1 of 2"}));
    EXPECT_EQ(questions[1], (std::set<std::string>{"Question 2 of 2"}));
    // The strip was redrawn during each replay.
    EXPECT_GE(clocks[0].size(), 2u);
    EXPECT_GE(clocks[1].size(), 2u);
}

}  // namespace
