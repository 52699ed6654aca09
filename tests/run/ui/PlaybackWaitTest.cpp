// While a sound of the run plays on a card that keeps real time, the window
// goes on answering: timers fire and it paints; the listener's clicks and
// keys made meanwhile are dropped, so a click in the middle of a replay is no
// answer, but Stop and Pause act at once, from the toolbar, the Test menu and
// the keyboard, in full-screen mode too. The status strip meanwhile names the
// question being answered.
#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QMediaPlayer>
#include <QMenuBar>
#include <QToolBar>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "RunTestSupport.h"
#include "frame/ui/VideoClipDlg.h"
#include "run/EndOfRunSupport.h"
#include "support/WindowInput.h"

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
// stay on screen: a click on one of them meanwhile is dropped, neither taken
// then nor later, and is no answer.
TEST(PlaybackWait, AClickDuringTheReplayIsDroppedAndIsNoAnswer) {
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
    QApplication::processEvents();
    EXPECT_FALSE(pressed) << (pressedWhilePlaying ? "the click was taken while the token played"
                                                  : "the click was taken after the token");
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

// Stop and Pause are not dropped with the listener's input: pressed during a
// replayed token by the toolbar, the Test menu or the keyboard (Alt+T, S),
// also in full-screen mode (Escape first), they act at once and cut the token
// short. All but the toolbar's click come as the window system sends them.
enum class Way { Toolbar, Menu, Keys, FullScreenKeys };

struct RunCommandDuringReplay {
    const char* name;
    int id;
    int paused;  // what the run is left as
    Way way;
};

class StopDuringReplay : public ::testing::TestWithParam<RunCommandDuringReplay> {};

TEST_P(StopDuringReplay, ActsWhileTheTokenPlays) {
    const RunCommandDuringReplay c = GetParam();
    PairReplay r;
    CPravolinView& v = r.view();
    CMainFrame& frame = *r.frame;
    if (c.way == Way::FullScreenKeys) {
        frame.ToggleFullScreen();
        QApplication::processEvents();
        ASSERT_TRUE(frame.ToolBar()->isHidden());
    }
    v.BeginTest();
    r.lengthenTokens();
    QAction* action = frame.action(c.id);
    ASSERT_NE(action, nullptr);
    QMenu* testMenu = nullptr;
    for (QAction* a : frame.menuBar()->actions())
        if (a->menu() && a->menu()->actions().contains(action)) testMenu = a->menu();
    ASSERT_NE(testMenu, nullptr);
    QWindow* window = frame.windowHandle();
    // The steps of each way, 200 ms apart.
    std::vector<std::function<void()>> steps;
    switch (c.way) {
    case Way::Toolbar:
        steps = {[&] { QTest::mouseClick(frame.ToolBar()->widgetForAction(action), Qt::LeftButton); }};
        break;
    case Way::Menu:
        steps = {[&] {
                     QMenuBar* bar = frame.menuBar();
                     pvtest::queueClick(bar, bar->actionGeometry(testMenu->menuAction()).center());
                 },
                 [&] { pvtest::queueClick(testMenu, testMenu->actionGeometry(action).center()); }};
        break;
    case Way::FullScreenKeys:
        steps = {[window] { pvtest::queueKey(Qt::Key_Escape, Qt::NoModifier, {}, window); }};
        [[fallthrough]];
    case Way::Keys:
        steps.push_back([window] { pvtest::queueKey(Qt::Key_T, Qt::AltModifier, "t", window); });
        steps.push_back([window] { pvtest::queueKey(Qt::Key_S, Qt::NoModifier, "s", window); });
        break;
    }
    bool tokenPlaying = false, started = false, actedWhilePlaying = false, acted = false;
    QObject::connect(action, &QAction::triggered, [&] {
        acted = true;
        actedWhilePlaying = tokenPlaying;
    });
    v.WaitHook = [&](const char* wait) {
        if (std::strcmp(wait, "pair-correct") == 0 && !started) {
            started = true;
            tokenPlaying = true;
            frame.updateCommandStates();
            for (std::size_t k = 0; k < steps.size(); ++k)
                QTimer::singleShot(300 + 200 * static_cast<int>(k), &frame, steps[k]);
        } else {
            tokenPlaying = false;
        }
    };
    r.click(1 - r.correctButton());
    ASSERT_TRUE(started);
    EXPECT_TRUE(acted);
    EXPECT_TRUE(actedWhilePlaying) << "the command waited for the token to end";
    EXPECT_EQ(r.doc->Running, c.paused);
    EXPECT_EQ(r.doc->Paused, c.paused);
    // Of the two tokens of two seconds each, far less than two played.
    const std::vector<int> p = r.played();
    EXPECT_LT(p.size(), static_cast<std::size_t>(1 + 2 * LongFrames / 2205 - 10));
    if (c.way == Way::FullScreenKeys) {
        EXPECT_FALSE(frame.FullScreen());
    }
    testMenu->hide();
}

INSTANTIATE_TEST_SUITE_P(
    Commands, StopDuringReplay,
    ::testing::Values(RunCommandDuringReplay{"Stop", CPravolinView::StopTestId, 0, Way::Toolbar},
                      RunCommandDuringReplay{"Pause", CPravolinView::PauseTestId, 1, Way::Toolbar},
                      RunCommandDuringReplay{"StopFromTheMenu", CPravolinView::StopTestId, 0, Way::Menu},
                      RunCommandDuringReplay{"PauseFromTheMenu", CPravolinView::PauseTestId, 1, Way::Menu},
                      RunCommandDuringReplay{"StopByKeys", CPravolinView::StopTestId, 0, Way::Keys},
                      RunCommandDuringReplay{"StopByKeysInFullScreen", CPravolinView::StopTestId, 0,
                                             Way::FullScreenKeys}),
    [](const ::testing::TestParamInfo<RunCommandDuringReplay>& i) { return i.param.name; });

// The clicks on the rest of the window meanwhile are dropped, also on the
// menu bar's other menus: only the Test menu opens, and in it only Stop and
// Pause act.
TEST(PlaybackWait, DuringATokenNoOtherMenuOrCommandActs) {
    PairReplay r;
    CPravolinView& v = r.view();
    CMainFrame& frame = *r.frame;
    v.BeginTest();
    r.lengthenTokens();
    QMenuBar* bar = frame.menuBar();
    QMenu* fileMenu = bar->actions().front()->menu();
    ASSERT_NE(fileMenu, nullptr);
    QAction* matrix = frame.action(CPravolinView::ConfusionMatrixId);
    ASSERT_NE(matrix, nullptr);
    QMenu* testMenu = nullptr;
    for (QAction* a : bar->actions())
        if (a->menu() && a->menu()->actions().contains(matrix)) testMenu = a->menu();
    ASSERT_NE(testMenu, nullptr);
    bool fileOpened = false, matrixActed = false, started = false, testOpened = false;
    QObject::connect(fileMenu, &QMenu::aboutToShow, [&] { fileOpened = true; });
    QObject::connect(testMenu, &QMenu::aboutToShow, [&] { testOpened = true; });
    QObject::connect(matrix, &QAction::triggered, [&] { matrixActed = true; });
    v.WaitHook = [&](const char* wait) {
        if (std::strcmp(wait, "pair-correct") != 0 || started) return;
        started = true;
        frame.updateCommandStates();
        QTimer::singleShot(300, &frame, [&] { pvtest::queueClick(bar, bar->actionGeometry(fileMenu->menuAction()).center()); });
        QTimer::singleShot(500, &frame, [&] { pvtest::queueClick(bar, bar->actionGeometry(testMenu->menuAction()).center()); });
        QTimer::singleShot(700, &frame, [&] { pvtest::queueClick(testMenu, testMenu->actionGeometry(matrix).center()); });
        QTimer::singleShot(900, &frame, [&] { pvtest::queueKey(Qt::Key_Escape, Qt::NoModifier, {}, testMenu->windowHandle()); });
    };
    r.click(1 - r.correctButton());
    ASSERT_TRUE(started);
    QApplication::processEvents();
    EXPECT_FALSE(fileOpened);
    EXPECT_TRUE(testOpened);
    EXPECT_FALSE(matrixActed);
    EXPECT_EQ(r.doc->Running, 1);
    EXPECT_EQ(r.doc->CurrentTrial, 1);
    testMenu->hide();
}

// A media clip of a run is waited for as a sound is: what the listener does
// meanwhile is dropped, but Stop from the Test menu, by the mouse or the keys
// (Alt+T, S), ends the clip and the run at once. Escape in the clip window
// while the clip opens closes it: the clip is over, the run goes on and the
// window plays the next clip.
enum class ClipEnd { MenuStop, KeysStop, EscapeWhileItOpens };

class ClipDuringARun : public ::testing::TestWithParam<ClipEnd> {};

TEST_P(ClipDuringARun, EndsAtOnce) {
    const ClipEnd way = GetParam();
    RunFixture r;
    CPravolinView& v = r.view();
    CMainFrame& frame = *r.frame;
    v.BeginTest();
    ASSERT_EQ(r.doc->Running, 1);
    r.doc->PageShow.PresentationCount = 30;  // a clip of about a second, thirty times
    QAction* stop = frame.action(CPravolinView::StopTestId);
    QMenu* testMenu = nullptr;
    for (QAction* a : frame.menuBar()->actions())
        if (a->menu() && a->menu()->actions().contains(stop)) testMenu = a->menu();
    ASSERT_NE(testMenu, nullptr);
    frame.updateCommandStates();
    // Escape in the clip window once its clip is opening.
    const bool escapes = way == ClipEnd::EscapeWhileItOpens;
    bool escaped = false;
    QTimer escape;
    QObject::connect(&escape, &QTimer::timeout, [&] {
        CVideoClipDlg* clip = v.ClipDialog();
        if (!clip || !clip->isVisible() || !clip->player() ||
            clip->player()->mediaStatus() != QMediaPlayer::LoadingMedia)
            return;
        escape.stop();
        escaped = true;
        pvtest::queueKey(Qt::Key_Escape, Qt::NoModifier, {}, clip->windowHandle());
    });
    if (escapes) {
        escape.start(0);
    } else if (way == ClipEnd::MenuStop) {
        QTimer::singleShot(800, &frame, [&] {
            QMenuBar* bar = frame.menuBar();
            pvtest::queueClick(bar, bar->actionGeometry(testMenu->menuAction()).center());
        });
        QTimer::singleShot(1100, &frame, [&] { pvtest::queueClick(testMenu, testMenu->actionGeometry(stop).center()); });
    } else {
        // The main window has the keys (the clip window took them when it
        // was shown).
        QWindow* window = frame.windowHandle();
        QTimer::singleShot(800, &frame, [&frame, window] {
            frame.activateWindow();
            pvtest::queueKey(Qt::Key_T, Qt::AltModifier, "t", window);
        });
        QTimer::singleShot(1100, &frame, [window] { pvtest::queueKey(Qt::Key_S, Qt::NoModifier, "s", window); });
    }
    QElapsedTimer clock;
    clock.start();
    v.PlayMediaClip(std::string(PV_DEMO_DIR) + "/clips/test_clip.avi");
    const qint64 took = clock.elapsed();
    EXPECT_TRUE(r.sink->entries().empty()) << r.sink->texts().front();
    EXPECT_LT(took, 15000) << "the clip was played to its end";
    if (escapes) {
        EXPECT_TRUE(escaped);
        EXPECT_EQ(r.doc->Running, 1);
        ASSERT_NE(v.ClipDialog(), nullptr);
        EXPECT_EQ(v.ClipDialog()->ClipIdle, 1);
        // The closed window's player goes; the window plays the next clip.
        QApplication::processEvents();
        EXPECT_FALSE(v.ClipDialog()->isVisible());
        EXPECT_EQ(v.ClipDialog()->player(), nullptr);
        r.doc->PageShow.PresentationCount = 1;
        int ends = 0;
        QObject::connect(v.ClipDialog(), &CVideoClipDlg::playEnded, [&ends] { ++ends; });
        v.PlayMediaClip(std::string(PV_DEMO_DIR) + "/clips/test_clip.avi");
        EXPECT_TRUE(r.sink->entries().empty()) << r.sink->texts().front();
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(v.ClipDialog()->ClipIdle, 1);
        EXPECT_EQ(r.doc->Running, 1);
    } else {
        EXPECT_EQ(r.doc->Running, 0);
    }
    testMenu->hide();
}

INSTANTIATE_TEST_SUITE_P(Ways, ClipDuringARun,
                         ::testing::Values(ClipEnd::MenuStop, ClipEnd::KeysStop, ClipEnd::EscapeWhileItOpens),
                         [](const ::testing::TestParamInfo<ClipEnd>& i) {
                             switch (i.param) {
                             case ClipEnd::MenuStop: return "StopFromTheTestMenu";
                             case ClipEnd::KeysStop: return "StopByKeys";
                             default: return "EscapeInTheClipWindowWhileItOpens";
                             }
                         });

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
