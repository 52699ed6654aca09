// A test of two choices in three intervals (forced choice with the ABX
// protocol): each trial plays its own token in the odd interval and a token
// of the other choice in the two others, and the odd interval is the answer.
#include <gtest/gtest.h>

#include "RunTestSupport.h"

namespace {

TEST(ThreeIntervalTestRun, TheOddIntervalIsTheTrialsTokenAndItsAnswer) {
    pvtest::RunFixture f("run/pair.PV", 4);
    ASSERT_EQ(f.doc->ChoiceCount, 2);
    f.doc->PageTrain.ForcedChoice = 1;
    f.doc->PageLayout.AbxProtocol = 1;
    f.doc->PageTrain.PlaysDuringPreview = 1;
    f.view().BeginTest();
    ASSERT_EQ(f.doc->Running, 1);
    ASSERT_EQ(f.doc->TrialCount, 4);
    const int configured[] = {0, 1, 0, 1};
    std::size_t before = 0;
    std::vector<int> odds;
    for (int p = 0; p < 4; ++p) {
        const std::vector<int> sounds = f.played();
        ASSERT_EQ(sounds.size(), before + 3) << "trial " << p;
        const int t = f.tokenAt(p);
        const int odd = f.answerOf(p);
        ASSERT_GE(odd, 0);
        ASSERT_LE(odd, 2);
        odds.push_back(odd);
        for (int i = 0; i < 3; ++i) {
            const int marker = sounds[before + static_cast<std::size_t>(i)];
            if (i == odd) {
                EXPECT_EQ(marker, pvtest::markerOfToken(t)) << "trial " << p;
            } else {
                // A token of the other choice, the same in both intervals.
                const int other = marker - 1;
                ASSERT_GE(other, 0);
                ASSERT_LT(other, 4);
                EXPECT_NE(configured[other], configured[t]) << "trial " << p;
                EXPECT_EQ(marker, sounds[before + static_cast<std::size_t>(odd == 0 ? 1 : 0)]);
            }
        }
        before = sounds.size();
        // The third button answers too; the first two trials are answered right.
        f.click(p < 2 ? odd : (odd + 1) % 3);
    }
    EXPECT_EQ(f.doc->Running, 0);
    EXPECT_EQ(f.doc->CorrectCount, 2);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(f.doc->Responses[static_cast<std::size_t>(p)], p < 2 ? odds[static_cast<std::size_t>(p)] : (odds[static_cast<std::size_t>(p)] + 1) % 3);
}

}  // namespace
