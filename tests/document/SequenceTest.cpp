// The trial order of a run: repeats, selection filters, the similarity rule
// of word training, random order for a fixed seed, and block grouping.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/PravolinDoc.h"
#include "document/TrialSequence.h"
#include "platform/MessageSink.h"
#include "platform/Random.h"
#include "support/TestFolder.h"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Tokens whose answer is their index modulo `choices`; category rows empty.
std::unique_ptr<ProjectData> tokens(int count, int choices = 100) {
    // With the default of 100 choices each token of a small project has an answer of its own, so
    // switching off one choice removes just one token.
    auto p = std::make_unique<ProjectData>();
    p->TokenCount = count;
    p->ChoiceCount = choices;
    for (int i = 0; i < count; ++i) p->TokenAnswer[at(i)] = i % choices;
    return p;
}

// Category values of row `row` for the first tokens.
void setRow(ProjectData& p, int row, const std::vector<int>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) p.TokenCategory[at(row)][i] = values[i];
}

// The order vector stays MaxTokens long whatever the length of the run; only its first count
// entries are trials.
std::vector<int> orderOf(const std::vector<int>& order, int count) {
    return std::vector<int>(order.begin(), order.begin() + count);
}

std::vector<int> times(std::vector<int> part, int n) {
    std::vector<int> all;
    for (int i = 0; i < n; ++i) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// setUp receives a project and settings with everything offered and selected, and changes only
// what its case is about. The length of expected also checks the trial count.
struct SequenceCase {
    const char* name;
    std::function<void(ProjectData&, pv::TrialSequenceSettings&, std::array<int, 100>&,
                       std::vector<std::array<int, 250>>&)>
        setUp;
    int tokenCount;
    std::vector<int> expected;
};

// Word-training tokens for the similarity rule: rows 0..2 are the phoneme
// positions. Tokens 0..8 share rows 0 and 2; tokens 9..11 share other ones.
void similarityTokens(ProjectData& p) {
    // With SimilarPhoneme 1 row 1 may differ while rows 0 and 2 must agree, which gives one group
    // of nine tokens, 0 to 8, and one of three, 9 to 11.
    p.WordTraining = 1;
    p.CategoryCount = 3;
    setRow(p, 0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2});
    setRow(p, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 1, 2});
    setRow(p, 2, {5, 5, 5, 5, 5, 5, 5, 5, 5, 6, 6, 6});
}

TEST(TrialOrder, TableOfSelectionSimilarityShuffleAndBlocks) {
    using Settings = pv::TrialSequenceSettings;
    using Offered = std::array<int, 100>;
    using Selected = std::vector<std::array<int, 250>>;
    const std::vector<int> tenTokens = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<int> similarGroup = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<int> twelve = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const SequenceCase cases[] = {
        {"ten tokens three repeats in order",
         [](ProjectData&, Settings& s, Offered&, Selected&) { s.Repeats = 3; }, 10, times(tenTokens, 3)},
        {"repeats below one give one",
         [](ProjectData&, Settings& s, Offered&, Selected&) { s.Repeats = -4; }, 10, tenTokens},
        {"answer not offered never appears, whatever its categories",
         [](ProjectData& p, Settings&, Offered& o, Selected&) {
             p.CategoryOn = 1;
             p.CategoryCount = 1;
             // Token 2 is the one whose answer is choice 2. Its category value is selected, so
             // only the choice can exclude it.
             o[2] = 0;
         },
         10, {0, 1, 3, 4, 5, 6, 7, 8, 9}},
        {"unselected category value is left out",
         [](ProjectData& p, Settings& s, Offered&, Selected& c) {
             p.CategoryOn = 1;
             p.CategoryCount = 2;
             setRow(p, 1, {0, 1, 0, 1, 0, 1});
             // Tokens 1, 3 and 5 carry value 1 in row 1. Without them 0, 2, 4 are left, and two
             // repeats give that list twice.
             c[1][1] = 0;
             s.Repeats = 2;
         },
         6, {0, 2, 4, 0, 2, 4}},
        {"word training ignores the offered choices",
         [](ProjectData& p, Settings&, Offered& o, Selected&) {
             p.WordTraining = 1;
             o.fill(0);
         },
         4, {0, 1, 2, 3}},
        {"similarity rule with nine choices keeps only large groups",
         [](ProjectData& p, Settings& s, Offered&, Selected&) {
             similarityTokens(p);
             s.LevelMode = 2;
             // Level index 3 means nine choices, and a group needs at least as many positions as
             // there are choices: nine tokens are enough, three are not.
             s.LevelIndex = 3;
             s.SimilarPhoneme = 1;
         },
         12, similarGroup},
        {"similarity rule is not applied with twelve choices",
         [](ProjectData& p, Settings& s, Offered&, Selected&) {
             similarityTokens(p);
             s.LevelMode = 2;
             // This case and the next three repeat the nine-choice case with one condition
             // changed, so each shows that its condition alone switches the rule off.
             s.LevelIndex = 4;
             s.SimilarPhoneme = 1;
         },
         12, twelve},
        {"similarity rule is not applied for an automatic subject",
         [](ProjectData& p, Settings& s, Offered&, Selected&) {
             similarityTokens(p);
             s.LevelMode = 2;
             s.LevelIndex = 3;
             s.SimilarPhoneme = 1;
             s.AutomaticSubject = 1;
         },
         12, twelve},
        {"similarity rule is not applied while a preview runs",
         [](ProjectData& p, Settings& s, Offered&, Selected&) {
             similarityTokens(p);
             p.PreviewRunning = 1;
             s.LevelMode = 2;
             s.LevelIndex = 3;
             s.SimilarPhoneme = 1;
         },
         12, twelve},
        {"similarity rule is not applied in another level mode",
         [](ProjectData& p, Settings& s, Offered&, Selected&) {
             similarityTokens(p);
             s.LevelMode = 1;
             s.LevelIndex = 3;
             s.SimilarPhoneme = 1;
         },
         12, twelve},
        {"similarity by the other rows finds no group: the plain selection stays",
         [](ProjectData& p, Settings& s, Offered&, Selected&) {
             similarityTokens(p);
             // Rows 1 and 2 together differ for every token, for instance 0 and 5 for token 0 but
             // 0 and 6 for token 9. No group reaches nine, and the rule then gives way instead of
             // leaving an empty run.
             s.LevelMode = 2;
             s.LevelIndex = 3;
             s.SimilarPhoneme = 0;  // rows 1 and 2 equal: groups of one
         },
         12, twelve},
        {"rows from 3 on must be equal too",
         [](ProjectData& p, Settings& s, Offered&, Selected&) {
             similarityTokens(p);
             p.CategoryCount = 4;
             setRow(p, 3, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0});  // token 8 has another talker
             s.LevelMode = 2;
             // The eight tokens left after token 8 has dropped out of the group still cover six
             // choices; the three tokens 9 to 11 do not.
             s.LevelIndex = 2;  // six choices
             s.SimilarPhoneme = 1;
         },
         12, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"repeated tokens count as similar positions",
         [](ProjectData& p, Settings& s, Offered&, Selected&) {
             p.WordTraining = 1;
             p.CategoryCount = 3;
             setRow(p, 0, {1, 1, 2});
             setRow(p, 1, {0, 1, 0});
             setRow(p, 2, {5, 5, 5});
             // Groups are counted over trial positions, not tokens: tokens 0 and 1 fill 2 x 2 = 4
             // positions, just enough for four choices, while token 2 fills only two.
             s.Repeats = 2;
             s.LevelMode = 2;
             s.LevelIndex = 1;  // four choices
             s.SimilarPhoneme = 1;
         },
         3, {0, 1, 0, 1}},
        {"random order for seed 1",
         [](ProjectData&, Settings& s, Offered&, Selected&) {
             s.RandomOrder = 1;
             // Seeded right before the build, since a draw in between would shift the shuffled
             // order.
             pv::pvSrand(1);
         },
         5, {1, 2, 3, 4, 0}},
        {"blocks of three keep the row value inside a block",
         [](ProjectData& p, Settings& s, Offered&, Selected&) {
             // The first block takes tokens 0 and 1, passes over 2, whose value is B, and pulls 3
             // forward to fill its three places. The rest, 2, 4 and 5, makes the second block.
             setRow(p, 2, {0, 0, 1, 0, 1, 1});  // A A B A B B
             s.BlockProcedureOn = 1;
             s.TokensPerBlock = 3;
             s.BlockCategory = 2;
         },
         6, {0, 1, 3, 2, 4, 5}},
        {"blocks of two change the row value at each block start",
         [](ProjectData& p, Settings& s, Offered&, Selected&) {
             // Block 0, 1 has value A, so the next one starts with the other value and takes 4, 5.
             // The A tokens left over, 2 and 3, come last.
             setRow(p, 0, {0, 0, 0, 0, 1, 1});  // A A A A B B
             s.BlockProcedureOn = 1;
             s.TokensPerBlock = 2;
             s.BlockCategory = 0;
         },
         6, {0, 1, 4, 5, 2, 3}},
        {"block procedure with zero tokens per block leaves the order",
         [](ProjectData& p, Settings& s, Offered&, Selected&) {
             setRow(p, 0, {0, 1, 0, 1});
             s.BlockProcedureOn = 1;
             s.TokensPerBlock = 0;
         },
         4, {0, 1, 2, 3}},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = tokens(c.tokenCount);
        Settings s;
        Offered offered;
        offered.fill(1);
        Selected selected(10);
        for (auto& row : selected) row.fill(1);
        // The settings only point at these arrays, so what setUp changes afterwards still counts,
        // and the arrays must outlive the build.
        s.ChoiceOffered = &offered;
        s.CategorySelected = &selected;
        c.setUp(*p, s, offered, selected);
        // -7 is no token index, so an entry within the count that the build leaves unwritten fails
        // the comparison.
        std::vector<int> order(pv::MaxTokens, -7);
        int count = -1;
        ASSERT_EQ(pv::buildTrialOrder(*p, s, pv::programRandom(), order, count), pv::TrialSequenceResult::Built);
        EXPECT_EQ(orderOf(order, count), c.expected);
    }
}

TEST(TrialOrder, CountOutOfRangeIsRefusedWithoutOverflow) {
    // 5000 x 3 = 15000 passes the limit of 10000, zero tokens give no trial at all, and 10000 x
    // INT_MAX does not fit an int, so the product has to be formed in a wider type.
    struct Case {
        int tokens, repeats;
        long long requested;
    } cases[] = {{5000, 3, 15000}, {0, 1, 0}, {10000, INT_MAX, 10000LL * INT_MAX}};
    for (const Case& c : cases) {
        auto p = tokens(c.tokens > pv::MaxTokens ? pv::MaxTokens : c.tokens);
        p->TokenCount = c.tokens;
        pv::TrialSequenceSettings s;
        s.Repeats = c.repeats;
        std::vector<int> order(pv::MaxTokens, 5);
        // Not zero beforehand, so the 0 afterwards shows that the refusal itself clears the count.
        int count = 77;
        long long requested = -1;
        EXPECT_EQ(pv::buildTrialOrder(*p, s, pv::programRandom(), order, count, &requested),
                  pv::TrialSequenceResult::OutOfRange);
        EXPECT_EQ(requested, c.requested);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(order[0], 5);  // the old order stays
    }
}

class DocSequence : public ::testing::Test {
protected:
    pvtest::TestFolder folder;
    std::unique_ptr<CPravolinDoc> doc = std::make_unique<CPravolinDoc>();
    // Built after the document, so messages from the document's construction are not in the lists
    // compared below.
    pv::ScopedRecordingSink sink;

    void useTokens(int count) {
        doc->TokenCount = count;
        doc->ChoiceCount = 10;
        for (int i = 0; i < count; ++i) doc->TokenAnswer[at(i)] = i % 10;
        doc->ChoiceOffered.fill(1);
        doc->PageShow.RandomOrder = 0;
    }
};

TEST_F(DocSequence, RefusedSequenceLeavesNoTrialsAndSaysWhy) {
    useTokens(5000);
    doc->PageShow.SetRepeats = 3;
    // Left over from an earlier run; a refusal that kept it would let the old 40 trials go on.
    doc->TrialCount = 40;
    EXPECT_FALSE(doc->BuildTrialSequence());
    EXPECT_EQ(doc->TrialCount, 0);
    EXPECT_EQ(sink->texts(),
              std::vector<std::string>{"The current number of trials: 15000 is out of predefined range [0 10000]"});
}

TEST_F(DocSequence, BuildClearsTheRunTablesAndPreviewPlaysEachTokenOnce) {
    useTokens(10);
    doc->PageShow.SetRepeats = 3;
    doc->PageShow.RandomOrder = 1;
    // Preview overrules the page: repeats 3 and random order 1 are written back as 1 and 0, so the
    // page itself changes and not only this build.
    doc->PreviewMode = 1;
    doc->CorrectCount = 9;
    doc->RunScore = 50.0;
    doc->ConfusionMatrix[3][4] = 2;
    // The last cell of its table, as in CategoryTrialCounts below, so that a clear which stops
    // early shows.
    doc->FeatureMatrices[5][99][99] = 1;
    doc->CategoryTrialCounts[9][249] = 3;
    doc->FeatureInfoPercent[2] = 10.0;
    doc->ReactionTimes[9] = 800;
    doc->RepeatCounts[0] = 2;
    doc->CurrentTrial = 4;
    ASSERT_TRUE(doc->BuildTrialSequence());
    EXPECT_EQ(doc->TrialCount, 10);
    EXPECT_EQ(doc->PageShow.SetRepeats, 1);
    EXPECT_EQ(doc->PageShow.RandomOrder, 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(doc->TrialOrder[at(i)], i);
    EXPECT_EQ(doc->CurrentTrial, 0);
    EXPECT_EQ(doc->CorrectCount, 0);
    EXPECT_EQ(doc->RunScore, 0.0);
    EXPECT_EQ(doc->ConfusionMatrix[3][4], 0);
    EXPECT_EQ(doc->FeatureMatrices[5][99][99], 0);
    EXPECT_EQ(doc->CategoryTrialCounts[9][249], 0);
    EXPECT_EQ(doc->FeatureInfoPercent[2], 0.0);
    EXPECT_EQ(doc->ReactionTimes[9], 0);
    EXPECT_EQ(doc->RepeatCounts[0], 0);
    // Reset to -1, unlike the zeroed tables above, so one common zero fill would not do.
    EXPECT_EQ(doc->FusionSpeaker1[9], -1);
}

TEST_F(DocSequence, BlocksPageTheRunScreen) {
    useTokens(10);
    doc->PageShow.SetRepeats = 3;
    ASSERT_TRUE(doc->BuildTrialSequence());
    // Changed after the build, because SetUpBlocks takes the choice count as it stands when
    // called. 30 / 12 is then rounded down to 2 blocks.
    doc->ChoiceCount = 12;
    doc->SetUpBlocks();
    EXPECT_EQ(doc->BlockSize, 12);
    EXPECT_EQ(doc->BlockCount, 2);  // 30 trials
    EXPECT_EQ(doc->CurrentBlock, 0);

    // Word training pages by the layout; an empty layout still gives a block size.
    doc->WordTraining = 1;
    doc->PageLayout.Rows = 2;
    doc->PageLayout.Columns = 3;
    doc->SetUpBlocks();
    EXPECT_EQ(doc->BlockSize, 6);
    EXPECT_EQ(doc->BlockCount, 5);
    doc->PreviewByCategory = 1;
    // Preview by category takes the rows from the first value count, 4, while the second count, 0,
    // makes the product 0. The block size is then held at 1, which keeps the division of the 30
    // trials defined.
    doc->CategoryValueCount[0] = 4;
    doc->CategoryValueCount[1] = 0;
    doc->SetUpBlocks();
    EXPECT_EQ(doc->PageLayout.Rows, 4);
    EXPECT_EQ(doc->BlockSize, 1);
    EXPECT_EQ(doc->BlockCount, 30);
}

TEST_F(DocSequence, TokenOfChoiceMatchesTheCurrentTrialsCategories) {
    useTokens(4);
    doc->ChoiceCount = 2;
    for (int i = 0; i < 4; ++i) doc->TokenAnswer[at(i)] = i % 2;  // answers 0 1 0 1
    doc->CategoryOn = 1;
    doc->CategoryCount = 1;
    setRow(*doc, 0, {0, 0, 1, 1});  // talkers
    // Both talkers must be selected, or their tokens would be missing from the sequence.
    doc->SelectSoundsDlg.CategorySelected[0].fill(1);
    ASSERT_TRUE(doc->BuildTrialSequence());
    doc->CurrentTrial = 2;  // token 2: talker 1
    // Choice 1 is the answer of tokens 1 and 3. Token 3 is found because it shares talker 1 with
    // the current trial; the first token with the right answer is not enough.
    EXPECT_EQ(doc->FindTokenOfChoice(1), 3);
    EXPECT_EQ(doc->FindTokenOfChoice(0), 2);
    doc->Responses[2] = 1;
    EXPECT_EQ(doc->FindTokenOfResponse(), 3);
    doc->CurrentTrial = 0;
    EXPECT_EQ(doc->FindTokenOfChoice(1), 1);
    // No token has answer 7. A caller has to test for the -1 before using the result as an index.
    EXPECT_EQ(doc->FindTokenOfChoice(7), -1);
}

}  // namespace
