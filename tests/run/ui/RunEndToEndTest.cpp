// A whole test taken in the main frame: Begin Test, every token heard in the
// run's order, answers by mouse and keyboard, and the results a listener who
// answers by a fixed rule must get.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <algorithm>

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
