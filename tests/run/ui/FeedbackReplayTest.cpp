// The replay after an answer in training: the correct and then the chosen
// token beside the two feedback buttons, the token again after a right
// answer, the correct token alone under a cross when the answer has no
// token, the three intervals again, and Stop in the middle of it.
#include <gtest/gtest.h>

#include <QTimer>
#include <cstring>

#include "RunTestSupport.h"
#include "run/EndOfRunSupport.h"
#include "support/PixelProbe.h"

namespace {

using pvtest::RunFixture;

struct WordReplay : RunFixture {
    pvtest::RecordingLevelDialogs dialogs;
    WordReplay() : RunFixture("run/words.PV", 10) {
        doc->PageTetris.AdaptiveTraining = 1;
        doc->PageTetris.TrialsPerSession = 6;
        doc->PageShow.PresentationCount = 1;
        doc->PageShow.FeedbackGap = 2;
        doc->PageShow.PostFeedbackDelay = 2;
        doc->PageTrain.RepeatConfusedPair = 1;
        doc->PageTrain.PlaysAfterWrong = 2;
        doc->PageTrain.PlaysAfterCorrect = 1;
        doc->PageTrain.PreviewTalkerMode = 2;  // every word as it is
        view().LevelDialogsOverride = &dialogs;
    }
    int correctButton() { return doc->TokenAnswer[static_cast<std::size_t>(tokenAt(doc->CurrentTrial))]; }
    int tokenOn(int button) { return view().ChoiceToken[static_cast<std::size_t>(button)]; }
};

TEST(FeedbackReplay, AMissPlaysTheCorrectThenTheChosenTokenTwice) {
    WordReplay r;
    CPravolinView& v = r.view();
    std::vector<std::string> seen;
    v.WaitHook = [&](const char* wait) {
        if (std::strcmp(wait, "pair-response") != 0) return;
        CSkinButton* correct = v.FeedbackButton(CPravolinView::CorrectAnswerButtonId);
        CSkinButton* chosen = v.FeedbackButton(CPravolinView::YourChoiceButtonId);
        ASSERT_NE(correct, nullptr);
        ASSERT_NE(chosen, nullptr);
        seen.push_back(correct->text().toStdString() + "|" + chosen->text().toStdString() + "|" +
                       (correct->isVisible() && chosen->isVisible() ? "shown" : "hidden") + "|" +
                       (v.ResponseButton(0)->isVisible() ? "buttons" : "none"));
    };
    v.BeginTest();
    const int target = r.tokenAt(0);
    const int wrong = 1 - r.correctButton();
    const int chosenToken = r.tokenOn(wrong);
    const std::string correctLabel = r.doc->ChoiceLabels[static_cast<std::size_t>(r.correctButton())];
    const std::string wrongLabel = r.doc->ChoiceLabels[static_cast<std::size_t>(wrong)];
    r.click(wrong);
    // The trial, then correct / chosen twice, then the next trial.
    const int m = pvtest::markerOfToken(target), w = pvtest::markerOfToken(chosenToken);
    const std::vector<int> p = r.played();
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(std::vector<int>(p.begin(), p.begin() + 5), (std::vector<int>{m, m, w, m, w}));
    EXPECT_EQ(p[5], pvtest::markerOfToken(r.tokenAt(1)));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], correctLabel + "|" + wrongLabel + "|shown|none");
    // Afterwards the feedback buttons are gone and the answer buttons back.
    EXPECT_FALSE(v.FeedbackButton(CPravolinView::CorrectAnswerButtonId)->isVisible());
    EXPECT_TRUE(v.ResponseButton(0)->isVisible());
    EXPECT_TRUE(v.ResponseButton(1)->isVisible());
    EXPECT_EQ(v.InputLocked, 0);
    EXPECT_EQ(r.doc->CurrentTrial, 1);
    EXPECT_EQ(v.RunStatusTexts[1], "Your Score  0.00");

    // A right answer plays its token once more.
    const int next = r.tokenAt(1);
    r.click(r.correctButton());
    const std::vector<int> q = r.played();
    ASSERT_EQ(q.size(), 8u);
    EXPECT_EQ(q[6], pvtest::markerOfToken(next));
    EXPECT_EQ(q[7], pvtest::markerOfToken(r.tokenAt(2)));
}

TEST(FeedbackReplay, StopInTheMiddleKeepsTheAnswerAndPlaysNoMore) {
    WordReplay r;
    CPravolinView& v = r.view();
    v.WaitHook = [&v](const char* wait) {
        if (std::strcmp(wait, "pair-response") == 0) QTimer::singleShot(0, &v, [&v] { v.StopTest(); });
    };
    v.BeginTest();
    const int wrong = 1 - r.correctButton();
    r.click(wrong);
    QApplication::processEvents();
    EXPECT_EQ(r.doc->Running, 0);
    EXPECT_EQ(r.doc->CurrentTrial, 1);
    EXPECT_EQ(r.doc->Responses[0], wrong);
    EXPECT_EQ(v.InputLocked, 0);
    // The trial, the correct token, and the chosen one cut short.
    EXPECT_LE(r.played().size(), 3u);
    EXPECT_GE(r.played().size(), 2u);
    EXPECT_FALSE(v.FeedbackButton(CPravolinView::CorrectAnswerButtonId)->isVisible());
}

// In a test, a chosen answer with no token of the trial's talker: only the
// correct token is heard, under the cross on the correct button.
TEST(FeedbackReplay, AnAnswerWithoutATokenPlaysTheCorrectOneAlone) {
    RunFixture f;
    f.doc->PageTrain.RepeatConfusedPair = 1;
    f.doc->PageTrain.PlaysAfterWrong = 1;
    f.doc->PageTrain.PlaysAfterCorrect = 0;  // a right answer: no sound, only the last wait
    f.doc->PageShow.FeedbackGap = 2;
    f.doc->PageShow.PostFeedbackDelay = 2;
    f.doc->PageTetris.TrialsPerSession = 5;
    f.doc->PageShow.RandomOrder = 0;
    f.doc->PageShow.PresentationCount = 1;
    f.view().BeginTest();
    f.click(0);  // trial 0 (token 0) right: nothing replayed
    ASSERT_EQ(f.doc->CurrentTrial, 1);
    f.click(f.answerOf(1));
    ASSERT_EQ(f.doc->CurrentTrial, 2);
    // Trial 2 is token 2 (choice 2, talker 1); choice 1 has no token of talker 1.
    ASSERT_EQ(f.tokenAt(2), 2);
    f.click(1);
    const std::vector<int> p = f.played();
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[2], pvtest::markerOfToken(2));
    EXPECT_EQ(p[3], pvtest::markerOfToken(2));  // the correct token alone
    EXPECT_EQ(p[4], pvtest::markerOfToken(3));
}

// The colours of the replay's pictures: the thumbs-up's blue, the tiles of
// the feedback buttons (normal and hot), the check of "Correct Answer", the
// target of "Your Choice" and the ink of their names.
const QRgb ThumbBlue = qRgb(0, 0, 170);
const QRgb TileNormal = qRgb(214, 230, 250), TileHot = qRgb(255, 226, 120);
const QRgb CheckGreen = qRgb(0, 150, 0), PickOrange = qRgb(200, 90, 0), TileInk = qRgb(20, 30, 70);

// A right answer plays its token again under the thumbs-up over the correct
// button: the mark is laid over the button by AND, so its blue shows while
// the rest of the button stays as it was.
TEST(FeedbackReplay, ARightAnswerShowsTheThumbsUpOverTheCorrectButton) {
    WordReplay r;
    CPravolinView& v = r.view();
    QImage mark;
    QRect markPlace, buttonPlace;
    v.WaitHook = [&](const char* wait) {
        if (std::strcmp(wait, "pair-correct") != 0 || !mark.isNull()) return;
        buttonPlace = v.ResponseButton(r.correctButton())->geometry();
        // Looked at while the token plays.
        QTimer::singleShot(0, &v, [&] {
            if (auto* w = v.findChild<QWidget*>("playingMark")) {
                markPlace = w->geometry();
                mark = pvtest::shot(v).copy(markPlace);
            }
        });
    };
    v.BeginTest();
    r.click(r.correctButton());
    ASSERT_FALSE(mark.isNull()) << "no mark while the token played";
    EXPECT_TRUE(buttonPlace.contains(markPlace.center()));
    EXPECT_EQ(markPlace.size(), QSize(64, 60));
    // The blue hand (blue under the AND with the button's face) covers a good
    // part of the mark; its corners are the button as it was.
    auto blue = [](QRgb c) { return qRed(c) < 30 && qGreen(c) < 30 && qBlue(c) > 60; };
    EXPECT_GT(pvtest::countPixels(mark, blue), 600);
    EXPECT_FALSE(blue(mark.pixel(1, 1)));
    EXPECT_FALSE(blue(mark.pixel(62, 2)));
    // Its thumb points up: the blue reaches the top on the right half only.
    EXPECT_GT(pvtest::countPixels(mark, blue, QRect(30, 0, 34, 12)), 20);
    EXPECT_EQ(pvtest::countPixels(mark, blue, QRect(0, 0, 24, 20)), 0);
    // Afterwards the mark is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(v.findChild<QWidget*>("playingMark"), nullptr);
}

// A miss shows the two feedback buttons, each with its picture above the
// choice's caption: "Correct Answer" with its check, "Your Choice" with its
// target, the one being played in its hot look.
TEST(FeedbackReplay, AMissShowsBothFeedbackButtonsWithTheirPictures) {
    WordReplay r;
    CPravolinView& v = r.view();
    QImage correct, chosen;
    v.WaitHook = [&](const char* wait) {
        if (std::strcmp(wait, "pair-response") != 0 || !correct.isNull()) return;
        correct = pvtest::shot(*v.FeedbackButton(CPravolinView::CorrectAnswerButtonId));
        chosen = pvtest::shot(*v.FeedbackButton(CPravolinView::YourChoiceButtonId));
    };
    v.BeginTest();
    r.click(1 - r.correctButton());
    ASSERT_FALSE(correct.isNull());
    // The pictures are 180 x 64 tiles: a good part of each is the tile colour.
    EXPECT_GT(pvtest::countNear(correct, TileNormal, 4), 180 * 64 / 3);
    EXPECT_GT(pvtest::countNear(chosen, TileHot, 4), 180 * 64 / 3);  // pressed while its token plays
    EXPECT_GT(pvtest::countNear(correct, CheckGreen, 4), 200);
    EXPECT_EQ(pvtest::countNear(correct, PickOrange, 4), 0);
    EXPECT_GT(pvtest::countNear(chosen, PickOrange, 4), 200);
    EXPECT_EQ(pvtest::countNear(chosen, CheckGreen, 4), 0);
    EXPECT_GT(pvtest::countNear(correct, TileInk, 4), 300);  // the frame and the name
    // The picture's pure green stays see-through.
    EXPECT_EQ(pvtest::countNear(correct, qRgb(0, 255, 0), 0), 0);
    // The picture sits above the caption, centred.
    const QRect tile = pvtest::boxOf(correct, TileNormal, 4);
    EXPECT_LE(std::abs(tile.center().x() - correct.width() / 2), 2);
    EXPECT_LT(tile.bottom(), correct.height() / 2 + 40);
}

// In a localisation test the two feedback buttons lie over the loudspeakers'
// buttons without captions: their pictures name them.
TEST(FeedbackReplay, ALocalisationReplayShowsNamedFeedbackPictures) {
    WordReplay r;
    CPravolinView& v = r.view();
    v.BeginTest();
    r.doc->LocalizationTest = 1;
    v.ShowConfusedPairButtons(0, 1);
    QApplication::processEvents();
    CSkinButton* correct = v.FeedbackButton(CPravolinView::CorrectAnswerButtonId);
    CSkinButton* chosen = v.FeedbackButton(CPravolinView::YourChoiceButtonId);
    ASSERT_TRUE(correct && chosen);
    ASSERT_TRUE(correct->isVisible() && chosen->isVisible());
    EXPECT_TRUE(correct->text().isEmpty());
    EXPECT_TRUE(chosen->text().isEmpty());
    const QImage a = pvtest::shot(*correct), b = pvtest::shot(*chosen);
    EXPECT_GT(pvtest::countNear(a, CheckGreen, 4), 200);
    EXPECT_GT(pvtest::countNear(b, PickOrange, 4), 200);
    EXPECT_GT(pvtest::countNear(a, TileInk, 4), 300);
    EXPECT_GT(pvtest::countNear(b, TileInk, 4), 300);
    r.doc->LocalizationTest = 0;
}

// Three intervals: the replay sets the captions to the two choice labels
// (the odd interval the first) and plays the three intervals again.
TEST(FeedbackReplay, ThreeIntervalsArePlayedAgainWithTheChoiceLabels) {
    WordReplay r;
    r.doc->PageTrain.ForcedChoice = 1;
    r.doc->PageLayout.AbxProtocol = 1;
    r.doc->PageTrain.PlaysDuringPreview = 1;
    r.doc->PageTrain.PlaysAfterWrong = 1;
    CPravolinView& v = r.view();
    std::vector<std::string> captions;
    v.WaitHook = [&](const char* wait) {
        if (std::strcmp(wait, "interval-replay") != 0 || !captions.empty()) return;
        for (int i = 0; i < 3; ++i) captions.push_back(v.ResponseButton(i)->text().toStdString());
    };
    v.BeginTest();
    const int odd = r.correctButton();
    const std::vector<int> first = r.played();
    ASSERT_EQ(first.size(), 3u);
    const std::string oddLabel = r.doc->ChoiceLabels[0], otherLabel = r.doc->ChoiceLabels[1];
    r.click((odd + 1) % 3);
    const std::vector<int> p = r.played();
    ASSERT_EQ(p.size(), 9u);  // the trial, its replay, the next trial
    EXPECT_EQ(std::vector<int>(p.begin() + 3, p.begin() + 6), first);
    ASSERT_EQ(captions.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(captions[static_cast<std::size_t>(i)], i == odd ? oddLabel : otherLabel);
}

}  // namespace
