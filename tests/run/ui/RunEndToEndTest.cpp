// A whole test taken in the main frame: Begin Test, every token heard in the
// run's order, answers by mouse and keyboard, and the results a listener who
// answers by a fixed rule must get.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "RunTestSupport.h"
#include "platform/CNumbers.h"

namespace {

using pvtest::RunFixture;

// The scripted listener: right, except token 1 is taken for choice 0 and
// token 4 for choice 1.
int ruleAnswer(int token, int correct) {
    if (token == 1) return 0;
    if (token == 4) return 1;
    return correct;
}

TEST(RunEndToEnd, AWholeTestByMouseAndKeyboard) {
    RunFixture f;
    ASSERT_EQ(f.doc->ProjectLoaded, 1);
    ASSERT_TRUE(f.frame->commands().state(CPravolinView::BeginTestId).enabled);
    std::vector<std::pair<int, QString>> panes;
    QObject::connect(&f.view(), &CPravolinView::statusPaneChanged,
                     [&panes](int pane, const QString& text) { panes.emplace_back(pane, text); });
    EXPECT_TRUE(f.frame->commands().dispatch(CPravolinView::BeginTestId));
    ASSERT_EQ(f.doc->Running, 1);
    ASSERT_EQ(f.doc->TrialCount, 5);
    // The order is a shuffle of the five tokens.
    std::vector<int> order(f.doc->TrialOrder.begin(), f.doc->TrialOrder.begin() + 5);
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_NE(order, (std::vector<int>{0, 1, 2, 3, 4}));

    std::vector<int> expectedPlays;
    const char keys[] = {'J', 'K', 'L'};
    for (int p = 0; p < 5; ++p) {
        // Each trial's token, twice, after the earlier trials' sounds.
        expectedPlays.push_back(pvtest::markerOfToken(f.tokenAt(p)));
        expectedPlays.push_back(pvtest::markerOfToken(f.tokenAt(p)));
        ASSERT_EQ(f.played(), expectedPlays) << "trial " << p;
        EXPECT_EQ(f.view().InputLocked, 0);
        EXPECT_EQ(f.view().LastMessagePicture, CPravolinView::ChoosePictureId);
        const int response = ruleAnswer(f.tokenAt(p), f.answerOf(p));
        if (p % 2 == 0)
            f.click(response);
        else
            f.key(keys[response]);
        EXPECT_EQ(f.doc->Responses[p], response);
    }

    // The last answer ended the run on the result screen.
    EXPECT_EQ(f.doc->Running, 0);
    EXPECT_EQ(f.doc->CurrentTrial, 5);
    EXPECT_EQ(f.doc->RunsFinished, 1);
    EXPECT_EQ(f.doc->DisplayMode, 1);
    EXPECT_EQ(f.played().size(), 10u);
    // The score after the last answer; Stop Test then books the run's time.
    std::vector<QString> scores;
    for (const auto& [pane, text] : panes)
        if (pane == 2 && text.startsWith("Score:")) scores.push_back(text);
    ASSERT_EQ(scores.size(), 5u);
    EXPECT_EQ(scores.back(), "Score:  60.00");
    EXPECT_EQ(f.view().StatusPanes[2], "Total: 0 min 0 sec");
    EXPECT_EQ(f.view().StatusPanes[3], "Total 1 Runs Finished.");
    EXPECT_DOUBLE_EQ(f.doc->RunScore, 60.0);
    EXPECT_EQ(f.view().ProgressMaximum, 5);
    // Rows: the correct choice; columns: the answer.
    EXPECT_EQ(f.doc->ConfusionMatrix[0][0], 2);
    EXPECT_EQ(f.doc->ConfusionMatrix[1][0], 1);
    EXPECT_EQ(f.doc->ConfusionMatrix[2][2], 1);
    EXPECT_EQ(f.doc->ConfusionMatrix[2][1], 1);
    EXPECT_EQ(f.doc->ConfusionMatrix[1][1], 0);
    // Talker 0 (tokens 0, 1, 4): one right of three; talker 1 (2, 3): both.
    EXPECT_EQ(f.doc->CategoryTrialCounts[0][0], 3);
    EXPECT_EQ(f.doc->CategoryCorrectCounts[0][0], 1);
    EXPECT_EQ(f.doc->CategoryTrialCounts[0][1], 2);
    EXPECT_EQ(f.doc->CategoryCorrectCounts[0][1], 2);
    // Pitch classes (choices 0, 1 low, 2 high): [[3, 0], [1, 1]].
    EXPECT_EQ(f.doc->FeatureMatrices[0][0][0], 3);
    EXPECT_EQ(f.doc->FeatureMatrices[0][1][0], 1);
    EXPECT_EQ(f.doc->FeatureMatrices[0][1][1], 1);
    EXPECT_EQ(pv::format("%.2f", f.doc->FeatureCorrectPercent[0]), "80.00");
    EXPECT_EQ(pv::format("%.2f", f.doc->FeatureInfoPercent[0]), "33.16");
    // The reaction times were measured (the answers came after the sounds).
    for (int p = 0; p < 5; ++p) EXPECT_GE(f.doc->ReactionTimes[p], 0);
    EXPECT_TRUE(f.sink->texts().empty()) << f.sink->texts().front();
}

TEST(RunEndToEnd, AHeldKeyAnswersOnce) {
    RunFixture f;
    f.view().BeginTest();
    ASSERT_EQ(f.doc->CurrentTrial, 0);
    const int firstToken = f.tokenAt(0);
    CPravolinView& v = f.view();
    auto send = [&v](QEvent::Type type, bool autoRepeat) {
        QKeyEvent e(type, Qt::Key_J, Qt::NoModifier, "j", autoRepeat);
        QApplication::sendEvent(&v, &e);
    };
    send(QEvent::KeyPress, false);
    for (int i = 0; i < 5; ++i) {
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress, true);
    }
    send(QEvent::KeyRelease, false);
    EXPECT_EQ(f.doc->CurrentTrial, 1);
    EXPECT_EQ(f.doc->Responses[0], 0);
    // Trial 0's two plays and trial 1's two, nothing more.
    EXPECT_EQ(f.played().size(), 4u);
    EXPECT_EQ(f.played()[0], pvtest::markerOfToken(firstToken));
}

TEST(RunEndToEnd, KeysOutsideTheMapAndWhilePausedDoNotAnswer) {
    RunFixture f;
    f.view().BeginTest();
    f.key('A');
    EXPECT_EQ(f.doc->CurrentTrial, 0);
    f.view().PauseTest();
    f.key('J');
    EXPECT_EQ(f.doc->CurrentTrial, 0);
    EXPECT_EQ(f.doc->CorrectCount, 0);
}

TEST(RunEndToEnd, ASequenceThatCannotBeBuiltStartsNoRun) {
    RunFixture f;
    f.doc->PageShow.SetRepeats = 3000;  // 15000 trials
    f.view().BeginTest();
    EXPECT_EQ(f.doc->Running, 0);
    EXPECT_EQ(f.doc->DisplayMode, 0);
    EXPECT_TRUE(f.played().empty());
    ASSERT_EQ(f.sink->texts().size(), 1u);
    EXPECT_EQ(f.sink->texts()[0], "The current number of trials: 15000 is out of predefined range [0 10000]");
    EXPECT_TRUE(f.frame->commands().state(CPravolinView::BeginTestId).enabled);
}

TEST(RunEndToEnd, RepeatUntilCorrectHidesTheWrongButtonAndScoresTheFirstAnswer) {
    RunFixture f;
    f.doc->PageTrain.RepeatUntilCorrect = 1;
    f.view().BeginTest();
    const int correct = f.answerOf(0);
    const int wrong = (correct + 1) % 3;
    f.click(wrong);
    EXPECT_EQ(f.doc->CurrentTrial, 0);
    EXPECT_FALSE(f.view().ResponseButton(wrong)->isVisible());
    EXPECT_EQ(f.played().size(), 4u);  // the trial again
    f.click(correct);
    EXPECT_EQ(f.doc->CurrentTrial, 1);
    EXPECT_EQ(f.doc->Responses[0], wrong);
    EXPECT_EQ(f.doc->WrongAttempts[0], 1);
    EXPECT_EQ(f.doc->CorrectCount, 0);
    EXPECT_EQ(f.doc->ConfusionMatrix[correct][wrong], 1);
    EXPECT_EQ(f.doc->ConfusionMatrix[correct][correct], 0);
    // Every button is back for the next trial.
    EXPECT_TRUE(f.view().ResponseButton(wrong)->isVisible());
    EXPECT_EQ(f.played().size(), 6u);
}

}  // namespace

namespace {

TEST(RunPresentation, ThreeIntervalsPlayTheOddTokenInTheDrawnInterval) {
    pvtest::RunFixture f;
    CPravolinDoc& d = *f.doc;
    d.ChoiceCount = 2;
    d.PageTrain.ForcedChoice = 1;
    d.PageLayout.AbxProtocol = 1;
    d.PageTrain.PlaysDuringPreview = 1;
    d.PageShow.RandomOrder = 0;
    f.view().BeginTest();
    ASSERT_EQ(d.Running, 1);
    ASSERT_NE(f.view().ResponseButton(2), nullptr);
    EXPECT_TRUE(f.view().ResponseButton(2)->isVisible());
    EXPECT_EQ(f.view().ResponseButton(0)->text(), "Sound #1\nIs Different");
    const int odd = f.answerOf(0);
    ASSERT_GE(odd, 0);
    ASSERT_LE(odd, 2);
    // The first trial's token 0 (choice 0) in the odd interval, the first
    // token of the other choice with the same talker (token 1) in the others.
    EXPECT_EQ(f.view().ChoiceToken[0], 0);
    EXPECT_EQ(f.view().ChoiceToken[1], 1);
    std::vector<int> expected(3, pvtest::markerOfToken(1));
    expected[static_cast<std::size_t>(odd)] = pvtest::markerOfToken(0);
    EXPECT_EQ(f.played(), expected);
    // The reaction time counts from the end of the last interval.
    EXPECT_GT(d.TrialStartCount, 0);
    EXPECT_EQ(f.view().InputLocked, 0);
    // Resizing and pausing keep the three buttons.
    f.frame->resize(1000, 760);
    QApplication::processEvents();
    ASSERT_NE(f.view().ResponseButton(2), nullptr);
    EXPECT_TRUE(f.view().ResponseButton(2)->isVisible());
    f.view().PauseTest();
    EXPECT_FALSE(f.view().ResponseButton(2)->isVisible());
    f.view().PauseTest();
    EXPECT_TRUE(f.view().ResponseButton(2)->isVisible());
    EXPECT_EQ(f.answerOf(0), odd);  // the repeated presentation keeps its odd interval
    expected.insert(expected.end(), expected.begin(), expected.end());
    EXPECT_EQ(f.played(), expected);
    // The third button answers, by key as well.
    f.key('L');
    EXPECT_EQ(d.Responses[0], 2);
    EXPECT_EQ(d.CorrectCount, odd == 2 ? 1 : 0);
    EXPECT_EQ(d.CurrentTrial, 1);
    EXPECT_EQ(f.played().size(), 9u);
}

TEST(RunPresentation, AlternativesArePlayedBeforeTheToken) {
    pvtest::RunFixture f;
    CPravolinDoc& d = *f.doc;
    d.PageTrain.ForcedChoice = 1;
    d.PageTrain.PlaysDuringPreview = 1;
    d.PageShow.PresentationCount = 1;
    d.CategoryOn = 0;  // every choice has a token to play
    d.PageShow.RandomOrder = 0;
    f.view().BeginTest();
    ASSERT_EQ(d.Running, 1);
    // Choices 0, 1, 2 by their first tokens (0, 1, 2), then the trial's token.
    EXPECT_EQ(f.played(), (std::vector<int>{pvtest::markerOfToken(0), pvtest::markerOfToken(1),
                                            pvtest::markerOfToken(2), pvtest::markerOfToken(f.tokenAt(0))}));
    EXPECT_EQ(f.view().InputLocked, 0);
    EXPECT_TRUE(f.view().ResponseButton(0)->isEnabled());
}

TEST(RunPresentation, AnswersDuringThePresentationAreSwallowed) {
    pvtest::RunFixture f;
    CPravolinView& v = f.view();
    bool fired = false;
    v.WaitHook = [&](const char* wait) {
        if (fired || std::string(wait) != "repeat-gap") return;
        fired = true;
        QTimer::singleShot(0, &v, [&f, &v] {
            v.OnCommand(CPravolinView::ResponseButtonBaseId + f.answerOf(0));
            f.key('J');
            f.key('K');
            f.key('L');
        });
    };
    v.BeginTest();
    ASSERT_TRUE(fired);
    EXPECT_EQ(f.doc->CurrentTrial, 0);
    EXPECT_EQ(f.doc->CorrectCount, 0);
    EXPECT_EQ(f.played().size(), 2u);
    EXPECT_EQ(v.InputLocked, 0);
    f.click(f.answerOf(0));
    EXPECT_EQ(f.doc->CorrectCount, 1);
}

TEST(RunPresentation, NoPresentationsStillOpensTheAnswer) {
    pvtest::RunFixture f;
    f.doc->PageShow.PresentationCount = 0;
    f.view().BeginTest();
    EXPECT_TRUE(f.played().empty());
    EXPECT_EQ(f.view().InputLocked, 0);
    EXPECT_TRUE(f.view().ResponseButton(0)->isEnabled());
    EXPECT_EQ(f.doc->RepeatCounts[0], 1);
}

}  // namespace

namespace {

TEST(RunScreen, StatusStripAndEscapeFromTheResultScreen) {
    pvtest::RunFixture f;
    CPravolinView& v = f.view();
    v.BeginTest();
    EXPECT_EQ(v.RunStatusTexts[0], "Question 1 of 5");
    EXPECT_EQ(v.RunStatusTexts[1], "");
    EXPECT_EQ(v.RunStatusTexts[2], "Elapsed Time 00:00");
    f.click(f.answerOf(0));
    EXPECT_EQ(v.RunStatusTexts[0], "Question 2 of 5");
    EXPECT_EQ(v.StatusPanes[3], "1 out of 5");
    EXPECT_EQ(v.ProgressPosition, 1);
    v.RunStartMs -= 75 * 60 * 1000 + 5000;
    v.DrawRunStatus();
    EXPECT_EQ(v.RunStatusTexts[2], "Elapsed Time 75:05");
    // F4 pauses on the result screen; Escape leaves it, the run stays paused.
    v.ShowConfusionMatrix();
    QTest::keyClick(&v, Qt::Key_Escape);
    EXPECT_EQ(f.doc->DisplayMode, 0);
    EXPECT_EQ(f.doc->Paused, 1);
    v.PauseTest();
    EXPECT_EQ(f.doc->DisplayMode, 99);
    EXPECT_EQ(f.doc->Paused, 0);
}

TEST(RunScreen, MediaClipsAreToldByTheirNames) {
    EXPECT_EQ(CPravolinView::IsMediaClip("clip.WAV.avi"), 0);
    EXPECT_EQ(CPravolinView::IsMediaClip("song.MP3"), 1);
    EXPECT_EQ(CPravolinView::IsMediaClip("movie.mpeg"), 1);
    EXPECT_EQ(CPravolinView::IsMediaClip("token.wav"), 0);
    EXPECT_EQ(CPravolinView::IsMediaClip("notes.txt"), 0);
}

}  // namespace

namespace {

TEST(RunPresentation, LevelRovingAttenuatesEachTrialByItsOwnDraw) {
    pvtest::RunFixture f;
    CPravolinDoc& d = *f.doc;
    if (!d.WaveVolume || !d.WaveVolume->IsAvailable()) GTEST_SKIP() << "no wave-output volume";
    d.PageVolume.VaryLevel = 1;
    d.PageVolume.MaxRovingDb = 12.0;
    d.PageVolume.WaveLeftVolume = 65535;
    d.PageVolume.WaveRightVolume = 65535;
    std::uint32_t stateBeforeTrial = 0;
    f.view().WaitHook = [&stateBeforeTrial](const char* wait) {
        if (std::string(wait) == "start") stateBeforeTrial = pv::programRandom().state();
    };
    f.view().BeginTest();
    pv::Random15 copy(stateBeforeTrial);
    const double x = copy.next() / 32768.0;
    const double factor = std::pow(10.0, x * 12.0 * 0.05);
    const int volume = static_cast<int>(std::trunc(65535 / factor));
    const double marker = 1000.0 * pvtest::markerOfToken(f.tokenAt(0)) / 32768.0;
    const std::vector<float> peaks = f.device.soundPeaks();
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_NEAR(peaks[0], marker * volume / 65535.0, 1e-6);
    EXPECT_FLOAT_EQ(peaks[1], peaks[0]);  // one draw for the trial's presentations
    EXPECT_LT(volume, 65535);
}

}  // namespace

namespace {

TEST(RunAnswers, FusionConfirmChecksTheTwoPartAnswer) {
    pvtest::RunFixture f;
    CPravolinDoc& d = *f.doc;
    d.FusionTest = 1;
    CPravolinView& v = f.view();
    v.BeginTest();
    ASSERT_EQ(d.TwoPartState, -1);
    // Three choices: one sound (0), two sounds (1), confirm (2).
    v.OnCommand(8802);
    ASSERT_EQ(f.sink->texts().size(), 1u);
    EXPECT_EQ(f.sink->texts().back(), "Please Select Number of Sounds to Continue");
    v.OnCommand(8800);
    EXPECT_EQ(d.TwoPartState, 0);
    EXPECT_EQ(d.FusionSoundCounts[0], 0);
    v.OnCommand(8802);
    EXPECT_EQ(f.sink->texts().back(), "Speaker Selection has not been selected yet!");
    d.FusionSpeaker1[0] = 1;
    d.FusionSpeaker2[0] = 1;
    v.OnCommand(8802);
    EXPECT_EQ(f.sink->texts().back(), "Diffusion Selection has not been selected yet!");
    d.FusionDiffusion1[0] = 0;
    d.FusionDiffusion2[0] = 2;
    v.OnCommand(8802);
    EXPECT_EQ(f.sink->texts().back(), "Number of Sound # 1 and Duffsion Selection is NOT consistent!");
    EXPECT_EQ(d.CurrentTrial, 0);
    d.FusionDiffusion2[0] = 0;
    v.OnCommand(8802);
    // Answered with the second speaker.
    EXPECT_EQ(d.Responses[0], 1);
    EXPECT_EQ(d.CurrentTrial, 1);
    EXPECT_EQ(d.TwoPartState, -1);
}

}  // namespace
