// Choice sets without windows: the adaptive subset of a test trial and the
// look-ups of a word by talker.
#include <gtest/gtest.h>

#include <algorithm>

#include "document/PravolinDoc.h"
#include "run/ChoiceSets.h"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

struct Words : ::testing::Test {
    CPravolinDoc d;
    // Token t: initial, medial, final, talker.
    void word(int t, int a, int b, int c, int talker) {
        d.TokenCategory[0][at(t)] = a;
        d.TokenCategory[1][at(t)] = b;
        d.TokenCategory[2][at(t)] = c;
        d.TokenCategory[3][at(t)] = talker;
    }
    void SetUp() override {
        word(0, 0, 0, 0, 1);  // bat, talker 1
        word(1, 0, 1, 0, 0);  // bit
        word(2, 0, 0, 0, 0);  // bat, talker 0
        word(3, 0, 0, 0, 2);  // bat, talker 2
        d.TrialCount = 4;
        for (int k = 0; k < 4; ++k) d.TrialOrder[at(k)] = k;
        d.CategoryCount = 4;
        d.CategoryRowsOverThree = 1;
    }
};

TEST_F(Words, TalkerLookUps) {
    d.CurrentTrial = 3;  // the trial's talker is 2
    struct Case {
        int mode, alternatives, preview, presentation;
    };
    // Preview talker 0: mode 0 finds the fixed talker (token 2); mode 1 the
    // trial's talker (3); mode 2 the first (0). Presentation with
    // alternatives: mode 0 the first who is not the fixed talker (0);
    // without alternatives always the trial's talker.
    for (const Case c : {Case{0, 1, 2, 0}, Case{1, 1, 3, 3}, Case{2, 1, 0, 0}, Case{0, 0, 2, 3}, Case{2, 0, 0, 3}}) {
        d.PageTrain.PreviewTalkerMode = c.mode;
        d.PageTrain.PreviewTalker = 0;
        d.PageTrain.ForcedChoice = c.alternatives;
        EXPECT_EQ(pv::findTalkerForPreview(d, 0), c.preview) << c.mode << c.alternatives;
        EXPECT_EQ(pv::findTalkerForPresentation(d, 0), c.presentation) << c.mode << c.alternatives;
    }
    EXPECT_EQ(pv::findSameTalker(d, 0, 1), 2);  // bat by bit's talker
    EXPECT_EQ(pv::findSameTalker(d, 1, 3), -1);  // nobody else says bit
    d.PageTrain.PreviewTalker = 5;
    d.PageTrain.PreviewTalkerMode = 0;
    EXPECT_EQ(pv::findTalkerForPreview(d, 0), -1);
}

TEST(PickSubset, OneMemberOfEverySubsetAllDifferent) {
    CPravolinDoc d;
    d.ChoiceCount = 6;
    d.TrialCount = 1;
    d.TrialOrder[0] = 0;
    d.TokenAnswer[0] = 2;
    // Choice 2's subsets: itself, {0, 1, 3}, {3, 4}, {2, 3} (3 may already be
    // taken), {2} (nothing new: passed over).
    d.SubsetCount[2] = 5;
    auto subset = [&d](int s, std::initializer_list<int> m) {
        d.SubsetSize[2][at(s)] = static_cast<int>(m.size());
        int k = 0;
        for (int v : m) d.SubsetMembers[2][at(s)][at(k++)] = v;
    };
    subset(0, {2});
    subset(1, {0, 1, 3});
    subset(2, {3, 4});
    subset(3, {2, 3, 5});
    subset(4, {2});
    for (std::uint32_t seed = 1; seed < 60; ++seed) {
        pv::Random15 random(seed);
        pv::pickSubset(d, random);
        std::vector<int> offered;
        for (int i = 0; i < 6; ++i)
            if (d.ChoiceOffered[at(i)]) offered.push_back(i);
        ASSERT_EQ(offered.size(), 4u) << seed;  // the answer and three subsets
        EXPECT_EQ(d.ChoiceOffered[2], 1);
        EXPECT_EQ(std::count_if(offered.begin(), offered.end(), [](int c) { return c == 0 || c == 1 || c == 3; }) >= 1, true);
    }
}

}  // namespace
