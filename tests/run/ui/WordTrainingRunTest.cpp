// Word training in the running program: a scripted listener through runs of
// two training levels, the choice sets and foils of every trial, foils from
// the listener's stored confusions, and the three-interval presentation.
//
// The words (tests/data/run/words.PV), initial / medial / final / talker:
//   t0 bat 0 0 0 0   t1 bit 0 1 0 0   t2 but 0 2 0 0   t3 dat 1 0 0 0
//   t4 dit 1 1 0 0   t5 bak 0 0 1 0   t6 pik 2 1 1 0   t7 bat 0 0 0 1
//   t8 dut 1 2 0 0   t9 pak 2 0 1 0
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "RunTestSupport.h"
#include "run/ChoiceSets.h"
#include "run/EndOfRunSupport.h"

namespace {

using pvtest::RunFixture;

constexpr const char* kWords[] = {"bat", "bit", "but", "dat", "dit", "bak", "pik", "bat", "dut", "pak"};

struct WordRun : RunFixture {
    pvtest::RecordingLevelDialogs dialogs;
    WordRun() : RunFixture("run/words.PV", 10) {
        useRealTimeCard();  // every word heard whole, as on a listener's card
        doc->PageTetris.AdaptiveTraining = 1;
        doc->PageTetris.TrialsPerSession = 6;
        doc->PageShow.PresentationCount = 1;
        view().LevelDialogsOverride = &dialogs;
    }
    // The tokens on the buttons, in button order.
    std::vector<int> buttons() {
        std::vector<int> b;
        for (int i = 0; i < doc->ChoiceCount; ++i) b.push_back(view().ChoiceToken[static_cast<std::size_t>(i)]);
        return b;
    }
    std::vector<std::string> captions() {
        std::vector<std::string> c;
        for (int i = 0; i < doc->ChoiceCount; ++i) c.push_back(doc->ChoiceLabels[static_cast<std::size_t>(i)]);
        return c;
    }
    // The button the current trial's word is on.
    int correctButton() { return doc->TokenAnswer[static_cast<std::size_t>(tokenAt(doc->CurrentTrial))]; }
    int shared(int a, int b) { return pv::sharedPositions(*doc, a, b); }
};

// Level 1 asks for two choices, the foil sharing the vowel alone with the
// target; level 2 for four random words. Where the vowel-only foil is one
// word the set is exact; otherwise the fall-back takes a word of the same vowel.
TEST(WordTrainingRun, AScriptedListenerThroughTwoLevels) {
    WordRun r;
    ASSERT_EQ(r.doc->ProjectLoaded, 1);
    ASSERT_EQ(r.doc->WordTraining, 1);
    ASSERT_EQ(r.doc->CategoryRowsOverThree, 1);
    const std::map<int, std::set<int>> foils = {
        {0, {9}}, {1, {6}}, {2, {8}}, {3, {5, 9}}, {4, {6}}, {5, {3}}, {6, {1, 4}}, {7, {9}}, {8, {2}}, {9, {0, 3, 7}}};

    r.view().BeginTest();
    ASSERT_EQ(r.doc->Running, 1);
    ASSERT_EQ(r.doc->TrialCount, 10);
    std::vector<int> heard;
    for (int p = 0; p < 6; ++p) {
        const int t = r.tokenAt(p);
        ASSERT_EQ(r.doc->ChoiceCount, 2) << "trial " << p;
        const std::vector<int> b = r.buttons();
        EXPECT_EQ(b[static_cast<std::size_t>(r.correctButton())], t) << "trial " << p;
        const int foil = b[0] == t ? b[1] : b[0];
        EXPECT_TRUE(foils.at(t).count(foil)) << "trial " << p << ": " << kWords[t] << " with " << kWords[foil];
        // The captions are the words, in alphabetical order.
        const std::vector<std::string> c = r.captions();
        EXPECT_EQ(c[0], kWords[b[0]]);
        EXPECT_EQ(c[1], kWords[b[1]]);
        EXPECT_LT(c[0], c[1]);
        EXPECT_EQ(r.view().ResponseButton(0)->text().toStdString(), c[0]);
        heard.push_back(pvtest::markerOfToken(t));
        ASSERT_EQ(r.played(), heard) << "trial " << p;
        // Right on every trial but the third.
        r.click(p == 2 ? 1 - r.correctButton() : r.correctButton());
    }
    // Five of six is above the level's 50 %: level 2 follows.
    EXPECT_EQ(r.doc->Running, 0);
    EXPECT_EQ(r.doc->CurrentLevelRow, 1);
    EXPECT_EQ(r.dialogs.calls, (std::vector<std::string>{"welcome 2/2"}));
    // The confusion matrix counts the vowels (the tracked phoneme) of the
    // word on the correct button and of the word answered.
    int counted = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) counted += r.doc->ConfusionMatrix[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    EXPECT_EQ(counted, 6);

    r.view().BeginTest();
    ASSERT_EQ(r.doc->Running, 1);
    EXPECT_EQ(r.doc->PageTetris.LevelIndex, 1);
    for (int p = 0; p < 6; ++p) {
        const int t = r.tokenAt(p);
        ASSERT_EQ(r.doc->ChoiceCount, 4) << "trial " << p;
        const std::vector<int> b = r.buttons();
        EXPECT_EQ(b[static_cast<std::size_t>(r.correctButton())], t);
        // Four different words: no word twice, also not by another talker.
        for (std::size_t i = 0; i < b.size(); ++i)
            for (std::size_t j = i + 1; j < b.size(); ++j) EXPECT_LT(r.shared(b[i], b[j]), 3) << "trial " << p;
        const std::vector<std::string> c = r.captions();
        EXPECT_TRUE(std::is_sorted(c.begin(), c.end()));
        r.click(r.correctButton());
    }
    EXPECT_EQ(r.doc->Running, 0);
    EXPECT_EQ(r.doc->CurrentLevelRow, 1);  // the last level stays
}

// The generator seeded, the sets of the first run are always the same.
TEST(WordTrainingRun, TheSeededSetsRepeat) {
    std::vector<std::vector<int>> first;
    for (int round = 0; round < 2; ++round) {
        WordRun r;
        r.view().BeginTest();
        std::vector<std::vector<int>> sets;
        for (int p = 0; p < 6; ++p) {
            sets.push_back(r.buttons());
            r.click(r.correctButton());
        }
        if (round == 0)
            first = sets;
        else
            EXPECT_EQ(sets, first);
    }
}

// Stored confusions of the vowel: a is most confused with u, i with a, u
// with i. A level of one differing vowel then takes the foil whose vowel the
// listener confused most, where such a word exists.
TEST(WordTrainingRun, FoilsFromTheStoredConfusionMatrix) {
    WordRun r;
    ResultRecord rec;
    rec.SessionId = r.doc->CurrentSessionId;
    rec.TaskId = 702;  // MATRIX_CODE of the medial position
    rec.Matrix = "10 1 6 1 10 0 0 7 9";
    rec.Correct = 50.0f;
    ASSERT_EQ(r.doc->ResultsDatabase.StoreTestResult("tester", rec), 1);
    r.doc->LevelTable[0] = {0, 2, 1, 2, 1, 2, 50};
    r.doc->PageTetris.TrackedPhoneme = 1;
    r.doc->PageTrain.FoilsFromConfusions = 1;
    r.doc->FeatureOn = 1;  // one class for every phoneme: only the confusions choose
    for (auto& row : r.doc->FeatureCodes) row.fill(0);
    r.doc->PageTetris.TrialsPerSession = 10;

    r.view().BeginTest();
    // Words without a word that differs in the vowel alone are left out of
    // such a level's sequence: bak and pak.
    ASSERT_EQ(r.doc->TrialCount, 8);
    ASSERT_EQ(r.doc->AccumulatedMatrixValid, 1);
    EXPECT_EQ(r.doc->AccumulatedMatrixSide, 3);
    EXPECT_EQ(r.doc->AccumulatedMatrix[2][1], 7);
    EXPECT_TRUE(r.sink->texts().empty());
    // bat -> but, bit -> bat (either talker), but -> bit, dat -> dut,
    // dit -> dat, dut -> dit; pik's pak is not in the sequence.
    const std::map<int, std::set<int>> foils = {{0, {2}}, {1, {0, 7}}, {2, {1}}, {3, {8}},
                                                {4, {3}}, {7, {2}}, {8, {4}}};
    for (int p = 0; p < 8; ++p) {
        const int t = r.tokenAt(p);
        const std::vector<int> b = r.buttons();
        ASSERT_EQ(b.size(), 2u);
        const int foil = b[0] == t ? b[1] : b[0];
        if (foils.count(t)) {
            EXPECT_TRUE(foils.at(t).count(foil)) << kWords[t] << " with " << kWords[foil];
        }
        EXPECT_NE(r.doc->TokenCategory[1][static_cast<std::size_t>(foil)], r.doc->TokenCategory[1][static_cast<std::size_t>(t)]);
        r.click(r.correctButton());
    }
}

TEST(WordTrainingRun, WithoutStoredConfusionsTheRunSaysSoAndGoesOn) {
    WordRun r;
    r.doc->PageTrain.FoilsFromConfusions = 1;
    r.view().BeginTest();
    EXPECT_EQ(r.doc->Running, 1);
    EXPECT_EQ(r.doc->AccumulatedMatrixValid, 0);
    ASSERT_EQ(r.sink->texts().size(), 1u);
    EXPECT_EQ(r.sink->texts()[0].rfind("Sorry! There is NO data for perceptual adaptation procedure.", 0), 0u);
    EXPECT_EQ(r.doc->ChoiceCount, 2);
}

// Three intervals of two choices: the odd interval plays the word on the
// first button, the two others the second; the odd one is the answer.
TEST(WordTrainingRun, ThreeIntervalsPlayTheOddWordOnce) {
    WordRun r;
    ASSERT_EQ(r.doc->PageTetris.TrackedPhoneme, 1);
    r.doc->PageTrain.ForcedChoice = 1;
    r.doc->PageLayout.AbxProtocol = 1;
    r.doc->PageTrain.PlaysDuringPreview = 1;
    r.view().BeginTest();
    ASSERT_EQ(r.doc->Running, 1);
    std::size_t before = 0;
    std::vector<std::vector<int>> expected(3, std::vector<int>(3, 0));
    for (int p = 0; p < 6; ++p) {
        const std::vector<int> sounds = r.played();
        ASSERT_EQ(sounds.size(), before + 3) << "trial " << p;
        const int odd = r.correctButton();
        ASSERT_GE(odd, 0);
        ASSERT_LE(odd, 2);
        const int oddSound = sounds[before + static_cast<std::size_t>(odd)];
        for (int i = 0; i < 3; ++i)
            if (i != odd) {
                EXPECT_NE(sounds[before + static_cast<std::size_t>(i)], oddSound) << "trial " << p;
            }
        // Said by the fixed talker (talker 0) where that word has one.
        const int said = r.view().FindTalkerForPreview(r.view().ChoiceToken[0]);
        EXPECT_EQ(oddSound, pvtest::markerOfToken(said >= 0 ? said : r.view().ChoiceToken[0]));
        before = sounds.size();
        // The confusion matrix counts the tracked phoneme (the vowel) of
        // the odd interval's word against that of the interval answered.
        const int answer = p % 3 == 0 ? (odd + 1) % 3 : odd;
        const int oddWord = r.view().ChoiceToken[0], otherWord = r.view().ChoiceToken[1];
        expected[static_cast<std::size_t>(r.doc->TokenCategory[1][static_cast<std::size_t>(oddWord)])]
                [static_cast<std::size_t>(r.doc->TokenCategory[1][static_cast<std::size_t>(answer == odd ? oddWord : otherWord)])] += 1;
        r.click(answer);
        if (p < 5) {
            EXPECT_EQ(r.doc->CurrentTrial, p + 1);
        }
    }
    EXPECT_EQ(r.doc->Running, 0);
    // Four of six right, scored against the interval drawn for each trial.
    EXPECT_EQ(r.doc->CorrectCount, 4);
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ(r.doc->ConfusionMatrix[i][j], expected[i][j]) << i << j;
}

// The same word by another talker is never a foil; an automatic subject
// sees the target alone.
TEST(WordTrainingRun, SameWordIsNoFoilAndAnAutomaticSubjectSeesOneButton) {
    WordRun r;
    r.doc->LevelTable[0] = {4, 3, 3, 2, 2, 2, 50};  // twelve random choices: more than the nine words
    r.view().BeginTest();
    ASSERT_EQ(r.doc->Running, 1);
    EXPECT_EQ(r.doc->ChoiceCount, 9);  // every word once
    const std::vector<int> b = r.buttons();
    for (std::size_t i = 0; i < b.size(); ++i)
        for (std::size_t j = i + 1; j < b.size(); ++j) EXPECT_LT(r.shared(b[i], b[j]), 3);
    r.view().StopTest();

    r.doc->PageShow.AutomaticSubject = 1;
    r.view().BeginTest();
    EXPECT_EQ(r.doc->ChoiceCount, 1);
    EXPECT_EQ(r.view().ChoiceToken[0], r.tokenAt(r.doc->CurrentTrial));
}

}  // namespace
