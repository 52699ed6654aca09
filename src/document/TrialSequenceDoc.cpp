// The document's trial sequence: the order of the run's trials, the per-run
// tables cleared for a new run, the paging of the run screen and the two
// token look-ups of the answer feedback.
#include <algorithm>
#include <cstddef>

#include "document/PravolinDoc.h"
#include "document/TrialSequence.h"
#include "platform/CNumbers.h"
#include "platform/MessageSink.h"
#include "platform/Random.h"

namespace {
std::size_t at(int i) { return static_cast<std::size_t>(i); }
}  // namespace

bool CPravolinDoc::BuildTrialSequence() {
    int repeats = std::max(PageShow.SetRepeats, 1);
    if (PreviewMode) {
        // A preview plays every token once, in order.
        repeats = 1;
        PageShow.SetRepeats = 1;
        PageShow.RandomOrder = 0;
    }
    CurrentTrial = 0;

    pv::TrialSequenceSettings settings;
    settings.Repeats = repeats;
    settings.RandomOrder = PageShow.RandomOrder;
    settings.AutomaticSubject = PageShow.AutomaticSubject;
    settings.LevelIndex = PageTetris.LevelIndex;
    settings.LevelMode = PageTetris.LevelMode;
    settings.SimilarPhoneme = PageTetris.SimilarPhoneme;
    settings.BlockProcedureOn = TestingBlockDlg.BlockProcedureOn;
    settings.TokensPerBlock = TestingBlockDlg.TokensPerBlock;
    settings.BlockCategory = TestingBlockDlg.BlockCategory;
    settings.ChoiceOffered = &ChoiceOffered;
    settings.CategorySelected = &SelectSoundsDlg.CategorySelected;

    // The tables of a new run, and no run's times: a result screen or a
    // printed page shows the figures of a run with its own period, never the
    // period of an earlier run over the empty tables of none.
    auto clearRunTables = [this] {
        StartTimeText.clear();
        EndTimeText.clear();
        CorrectCount = 0;
        RunScore = 0.0;
        for (auto& row : ConfusionMatrix) row.fill(0);
        for (auto& matrix : FeatureMatrices)
            for (auto& row : matrix) row.fill(0);
        for (auto& row : CategoryTrialCounts) row.fill(0);
        for (auto& row : CategoryCorrectCounts) row.fill(0);
        FeatureCorrectPercent.fill(0.0);
        FeatureInfoPercent.fill(0.0);
    };
    long long requested = 0;
    if (pv::buildTrialOrder(*this, settings, pv::programRandom(), TrialOrder, TrialCount, &requested) !=
        pv::TrialSequenceResult::Built) {
        // No run can start on a refused sequence: there are no trials. Too
        // many is said here; none (no project, no token chosen) has its own
        // cause, said where it arose or where a run is asked for.
        if (requested > 0)
            pv::messageBox(pv::format("The current number of trials: %lld is out of predefined range [0 %d]",
                                      requested, pv::MaxTokens));
        TrialCount = 0;
        clearRunTables();
        return false;
    }

    clearRunTables();
    for (int i = 0; i < TrialCount; ++i) {
        ReactionTimes[at(i)] = 0;
        RepeatCounts[at(i)] = 0;
        FusionSpeaker1[at(i)] = -1;
        FusionSpeaker2[at(i)] = -1;
        FusionDiffusion1[at(i)] = -1;
        FusionDiffusion2[at(i)] = -1;
    }
    return true;
}

void CPravolinDoc::SetUpBlocks() {
    if (!WordTraining) {
        BlockSize = ChoiceCount;
    } else {
        if (PreviewByCategory) {
            PageLayout.Rows = CategoryValueCount[0];
            PageLayout.Columns = CategoryValueCount[1];
        }
        // Rows and columns come from the layouts page, which accepts any number.
        const long long cells = static_cast<long long>(PageLayout.Rows) * PageLayout.Columns;
        BlockSize = static_cast<int>(std::clamp<long long>(cells, 0, pv::MaxTokens));
    }
    // A layout without cells still pages one choice at a time, so the run
    // screen never divides by an empty block.
    if (BlockSize < 1) BlockSize = 1;
    CurrentBlock = 0;
    BlockCount = TrialCount / BlockSize;
}

int CPravolinDoc::FindTokenOfChoice(int choice) const { return FindTokenOfChoice(choice, CurrentTrial); }

int CPravolinDoc::FindTokenOfChoice(int choice, int position) const {
    // The categories are compared with the token of that trial.
    int current = -1;
    if (CategoryOn) {
        if (position < 0 || position >= pv::MaxTokens) return -1;
        current = TrialOrder[at(position)];
        if (current < 0 || current >= pv::MaxTokens) return -1;
    }
    const int rows = std::clamp(CategoryCount, 0, pv::MaxCategoryRows);
    const int n = std::min(TrialCount, pv::MaxTokens);
    for (int pos = 0; pos < n; ++pos) {
        const int token = TrialOrder[at(pos)];
        if (token < 0 || token >= pv::MaxTokens || TokenAnswer[at(token)] != choice) continue;
        bool match = true;
        if (CategoryOn) {
            for (int k = 0; k < rows && match; ++k)
                match = TokenCategory[at(k)][at(token)] == TokenCategory[at(k)][at(current)];
        }
        if (match) return token;
    }
    return -1;
}

int CPravolinDoc::FindTokenOfResponse() const {
    if (CurrentTrial < 0 || CurrentTrial >= pv::MaxTokens) return -1;
    return FindTokenOfChoice(Responses[at(CurrentTrial)]);
}
