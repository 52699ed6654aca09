// While a sound of the run plays on a card that keeps real time, the window
// goes on answering: timers fire and it paints; the listener's clicks and
// keys wait until the sound is over, so a click in the middle of a replay is
// no answer. The status strip meanwhile names the question being answered.
#include <gtest/gtest.h>

#include <QElapsedTimer>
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
