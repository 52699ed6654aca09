#include "document/TrialSequence.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <map>
#include <utility>

#include "platform/Random.h"

namespace pv {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

int categoryRows(const ProjectData& p) { return std::clamp(p.CategoryCount, 0, MaxCategoryRows); }

// Selection: every token once per repeat when it passes the filters.
int selectTokens(const ProjectData& p, const TrialSequenceSettings& s, int repeats, std::vector<int>& order) {
    const int rows = categoryRows(p);
    const bool byCategory = p.CategoryOn && rows >= 1;
    int n = 0;
    for (int r = 0; r < repeats; ++r) {
        for (int i = 0; i < p.TokenCount; ++i) {
            if (!p.WordTraining) {
                // The token's answer must be offered.
                const int answer = p.TokenAnswer[at(i)];
                const bool offered = s.ChoiceOffered == nullptr ||
                                     (answer >= 0 && answer < MaxChoices && (*s.ChoiceOffered)[at(answer)] == 1);
                if (!offered) continue;
            }
            if (byCategory) {
                bool selected = true;
                for (int k = 0; k < rows && selected; ++k) {
                    const int v = p.TokenCategory[at(k)][at(i)];
                    selected = v >= 0 && v < MaxCategoryValues &&
                               (s.CategorySelected == nullptr || (*s.CategorySelected)[at(k)][at(v)] == 1);
                }
                if (!selected) continue;
            }
            order[at(n++)] = i;
        }
    }
    return n;
}

// The rows that decide whether two tokens are similar: every row from 3 on,
// and the two phoneme rows other than the one that may differ. Tokens are
// similar when they agree in all of them; an unknown choice of phoneme makes
// no two tokens similar (empty result).
std::vector<int> similarityRows(const ProjectData& p, int similarPhoneme) {
    std::vector<int> rows;
    switch (similarPhoneme) {
        case 0: rows = {1, 2}; break;
        case 1: rows = {0, 2}; break;
        case 2: rows = {0, 1}; break;
        default: return rows;
    }
    for (int k = 3; k < categoryRows(p); ++k) rows.push_back(k);
    return rows;
}

// Marks every position whose token has fewer than n - 1 similar tokens at the
// other positions not yet marked, handling the positions in order, and
// compacts the rest; returns the number kept.
//
// Similarity is agreement in a fixed set of rows, so the positions fall into
// classes of similar tokens. A position of a class with fewer than n members
// finds fewer than n - 1 similar others and is marked; every later member of
// that class then finds even fewer. A class of at least n members never drops
// below n - 1 unmarked others. So exactly the classes smaller than n go, and
// counting the class sizes once gives the same result as the position-by-
// position count.
int applySimilarityRule(const ProjectData& p, int similarPhoneme, int n, std::vector<int>& order, int count) {
    const std::vector<int> rows = similarityRows(p, similarPhoneme);
    if (rows.empty()) {
        // No token is similar to another: every position stays alone.
        return n <= 1 ? count : 0;
    }
    auto key = [&](int token) {
        std::vector<int> k;
        k.reserve(rows.size());
        for (int r : rows) k.push_back(p.TokenCategory[at(r)][at(token)]);
        return k;
    };
    std::map<std::vector<int>, int> classSize;
    for (int j = 0; j < count; ++j) ++classSize[key(order[at(j)])];
    int kept = 0;
    for (int j = 0; j < count; ++j) {
        const int token = order[at(j)];
        if (classSize[key(token)] >= n) order[at(kept++)] = token;
    }
    return kept;
}

// Regroups the order so that, as far as the tokens allow, the value of one
// category row stays the same inside each block and changes at each block start.
void groupBlocks(const ProjectData& p, int row, int blockSize, std::vector<int>& order, int count) {
    auto cat = [&](int x) { return p.TokenCategory[at(row)][at(order[at(x)])]; };
    for (int i = 1; i < count; ++i) {
        const int previous = cat(i - 1);
        const bool blockStart = i % blockSize == 0;
        if (blockStart == (cat(i) != previous)) continue;
        for (int j = i + 1; j < count; ++j) {
            if ((cat(j) != previous) == blockStart) {
                std::swap(order[at(i)], order[at(j)]);
                break;
            }
        }
    }
}

}  // namespace

TrialSequenceResult buildTrialOrder(const ProjectData& p, const TrialSequenceSettings& s, Random15& random,
                                    std::vector<int>& order, int& trialCount, long long* requestedTrials) {
    const int repeats = std::max(s.Repeats, 1);
    const long long trials = static_cast<long long>(p.TokenCount) * repeats;
    if (requestedTrials) *requestedTrials = trials;
    if (trials > MaxTokens || trials <= 0 || p.TokenCount > MaxTokens) {
        trialCount = 0;
        return TrialSequenceResult::OutOfRange;
    }
    if (order.size() < at(MaxTokens)) order.resize(at(MaxTokens), 0);

    int count = selectTokens(p, s, repeats, order);

    // The similarity rule thins small choice sets of word training.
    const bool levelKnown = s.LevelIndex >= 0 && s.LevelIndex < static_cast<int>(std::size(LevelChoiceCounts));
    if (p.WordTraining && !s.AutomaticSubject && !p.PreviewRunning && !p.PreviewMode && s.LevelMode == 2 &&
        levelKnown && LevelChoiceCounts[s.LevelIndex] <= 9) {
        count = applySimilarityRule(p, s.SimilarPhoneme, LevelChoiceCounts[s.LevelIndex], order, count);
        if (count == 0) count = selectTokens(p, s, repeats, order);
    }

    if (s.RandomOrder) {
        for (int i = 0; i < count; ++i) std::swap(order[at(i)], order[at(random.below(count))]);
    }

    const int blockRow = s.BlockCategory;
    if (s.BlockProcedureOn && s.TokensPerBlock > 0 && count > 1 && blockRow >= 0 && blockRow < MaxCategoryRows)
        groupBlocks(p, blockRow, s.TokensPerBlock, order, count);

    trialCount = count;
    return TrialSequenceResult::Built;
}

}  // namespace pv
