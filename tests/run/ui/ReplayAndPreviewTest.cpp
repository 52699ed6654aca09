// Hearing sounds again: Repeat Last Sound within its limit, a choice's sound
// from the number pad, and the preview of every token in order.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTimer>
#include <cstring>

#include "RunTestSupport.h"

namespace {

using pvtest::RunFixture;

void pressSpace(CPravolinView& v) { QTest::keyClick(&v, Qt::Key_Space); }
void pressKeypad(CPravolinView& v, Qt::Key key) { QTest::keyClick(&v, key, Qt::KeypadModifier); }

TEST(RepeatLastSound, SpaceReplaysUpToMaxRepeatsThenTheCommandIsOff) {
    RunFixture f;
    f.doc->PageShow.MaxRepeats = 3;
    f.view().BeginTest();
    const int token = pvtest::markerOfToken(f.tokenAt(0));
    ASSERT_EQ(f.played(), std::vector<int>(2, token));  // the two presentations
    EXPECT_TRUE(f.frame->commands().state(CPravolinView::RepeatSoundId).enabled);
    pressSpace(f.view());
    f.frame->commands().dispatch(CPravolinView::RepeatSoundId);  // the menu command replays too
    pressSpace(f.view());
    EXPECT_EQ(f.played(), std::vector<int>(5, token));
    EXPECT_EQ(f.doc->RepeatCounts[0], 4);
    EXPECT_FALSE(f.frame->commands().state(CPravolinView::RepeatSoundId).enabled);
    pressSpace(f.view());
    f.frame->commands().dispatch(CPravolinView::RepeatSoundId);
    EXPECT_EQ(f.played().size(), 5u);
    // The buttons answer again after a replay, and the next trial has its own count.
    EXPECT_EQ(f.view().InputLocked, 0);
    f.click(f.answerOf(0));
    EXPECT_EQ(f.doc->CurrentTrial, 1);
    pressSpace(f.view());
    EXPECT_EQ(f.played().size(), 8u);
}

TEST(RepeatLastSound, PauseDuringTheReplayStopsItAndResumeGoesOn) {
    RunFixture f;
    f.doc->PageShow.MaxRepeats = 3;
    CPravolinView& v = f.view();
    v.WaitHook = [&v](const char* wait) {
        if (std::strcmp(wait, "replay") == 0) QTimer::singleShot(0, &v, [&v] { v.PauseTest(); });
    };
    v.BeginTest();
    pressSpace(v);
    QApplication::processEvents();
    EXPECT_EQ(f.doc->Paused, 1);
    EXPECT_EQ(v.InputLocked, 0);
    EXPECT_FALSE(v.ResponseButton(0)->isVisible());
    v.WaitHook = nullptr;
    v.PauseTest();  // resume: the trial again from its start
    EXPECT_EQ(f.doc->Paused, 0);
    EXPECT_EQ(v.InputLocked, 0);
    EXPECT_EQ(f.doc->CurrentTrial, 0);
    f.click(f.answerOf(0));
    EXPECT_EQ(f.doc->CurrentTrial, 1);
}

// Number-pad keys play a choice's sound while the practice keys are on:
// the token of that choice said by the trial's talker, at most MaxRepeats
// times per choice and trial; nothing is answered.
TEST(PracticeKeys, ANumberPadKeyPlaysTheChoicesToken) {
    RunFixture f;
    f.doc->PageShow.MaxRepeats = 2;
    f.doc->PageLayout.PreviewShortcuts = 1;
    f.doc->PageShow.RandomOrder = 0;  // trial 0 is token 0 (talker 0)
    f.view().BeginTest();
    ASSERT_EQ(f.tokenAt(0), 0);
    std::vector<int> expected(2, pvtest::markerOfToken(0));
    // Choice 2 ("high") of talker 0 is token 4, choice 1 token 1.
    pressKeypad(f.view(), Qt::Key_3);
    pressKeypad(f.view(), Qt::Key_3);
    pressKeypad(f.view(), Qt::Key_3);
    pressKeypad(f.view(), Qt::Key_2);
    for (int t : {4, 4, 1}) expected.push_back(pvtest::markerOfToken(t));
    EXPECT_EQ(f.played(), expected);
    EXPECT_EQ(f.doc->CurrentTrial, 0);
    EXPECT_EQ(f.doc->ChoiceReplayCounts[2], 2);
    // A mapped key plays the choice too instead of answering.
    f.doc->PageLayout.ShortcutsOn = 1;
    f.key('J');
    expected.push_back(pvtest::markerOfToken(0));
    EXPECT_EQ(f.played(), expected);
    EXPECT_EQ(f.doc->CurrentTrial, 0);
    // An answer clears the counts: the next trial may play them again.
    f.click(f.answerOf(0));
    EXPECT_EQ(f.doc->ChoiceReplayCounts[2], 0);
}

TEST(PreviewTokens, EveryTokenInOrderThenTheMainScreenAndNothingScored) {
    RunFixture f;
    f.doc->PageShow.RandomOrder = 1;
    CPravolinView& v = f.view();
    int clicks = 0;
    v.WaitHook = [&](const char* wait) {
        if (std::strcmp(wait, "pre-delay") != 0 || !f.doc->PreviewRunning) return;
        // A click during the preview is no answer.
        if (CSkinButton* b = v.ResponseButton(0); b && b->isVisible()) {
            ++clicks;
            QTimer::singleShot(0, b, [b] { QTest::mouseClick(b, Qt::LeftButton); });
        }
    };
    ASSERT_TRUE(f.frame->commands().state(CPravolinView::PreviewTokensId).enabled);
    EXPECT_TRUE(f.frame->commands().dispatch(CPravolinView::PreviewTokensId));
    std::vector<int> expected;
    for (int t = 0; t < 5; ++t) expected.insert(expected.end(), 2, pvtest::markerOfToken(t));
    EXPECT_EQ(f.played(), expected);
    EXPECT_GT(clicks, 0);
    EXPECT_EQ(f.doc->Running, 0);
    EXPECT_EQ(f.doc->PreviewRunning, 0);
    EXPECT_EQ(v.PreviewFlag, 0);
    EXPECT_EQ(f.doc->DisplayMode, 0);
    EXPECT_EQ(f.doc->PageShow.RandomOrder, 1);
    EXPECT_EQ(f.doc->CorrectCount, 0);
    EXPECT_EQ(f.doc->RunsFinished, 0);
    EXPECT_EQ(v.ProgressPosition, 0);
    EXPECT_TRUE(f.frame->commands().state(CPravolinView::BeginTestId).enabled);
}

TEST(PreviewTokens, StopEndsItAfterTheCurrentTokenAndRandomOrderComesBack) {
    RunFixture f;
    f.doc->PageShow.RandomOrder = 0;
    CPravolinView& v = f.view();
    v.WaitHook = [&](const char* wait) {
        if (std::strcmp(wait, "playback") == 0 && f.doc->CurrentTrial == 2)
            QTimer::singleShot(0, &v, [&v] { v.StopTest(); });
    };
    v.PreviewTokens();
    QApplication::processEvents();
    EXPECT_EQ(f.doc->Running, 0);
    EXPECT_EQ(f.doc->PreviewRunning, 0);
    EXPECT_EQ(f.doc->PageShow.RandomOrder, 0);
    // Tokens 0 and 1 twice each, token 2 cut at its first play.
    const std::vector<int> p = f.played();
    ASSERT_GE(p.size(), 4u);
    ASSERT_LE(p.size(), 5u);
    EXPECT_EQ(p[3], pvtest::markerOfToken(1));
    EXPECT_EQ(f.doc->TotalRunSeconds, f.doc->RunSeconds);  // the run was booked once
}

}  // namespace
