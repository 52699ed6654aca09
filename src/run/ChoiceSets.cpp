// Choice sets of a trial and the token look-ups by talker.
#include "run/ChoiceSets.h"

#include <algorithm>
#include <string>
#include <vector>

#include "document/PravolinDoc.h"

namespace pv {

namespace {

// Does no range check: a negative index would turn into a huge unsigned one, so callers test for
// -1 before they index.
std::size_t at(int i) { return static_cast<std::size_t>(i); }
bool isToken(int t) { return t >= 0 && t < MaxTokens; }

// Rows come first, tokens second. Rows 0 to 2 are the phoneme positions, and row 3 is what the
// talker look-ups compare.
int category(const CPravolinDoc& d, int row, int t) { return d.TokenCategory[at(row)][at(t)]; }

// The class of the phoneme of token t at position p; -1 when the feature
// table has no such value.
int phonemeClass(const CPravolinDoc& d, int p, int t) {
    const int v = category(d, p, t);
    if (p < 0 || p >= MaxFeatures || v < 0 || v >= ProjectData::MaxFeatureValues) return -1;
    return d.FeatureCodes[at(p)][at(v)];
}

// A position rule: 0 wants different classes, 1 the same class, 2 either.
bool classRule(const CPravolinDoc& d, int mode, int p, int candidate, int chosen) {
    // Two tokens without a class both give -1 and so count as the same class: mode 1 accepts them
    // and mode 0 refuses them.
    const bool same = phonemeClass(d, p, candidate) == phonemeClass(d, p, chosen);
    if (mode == 0) return !same;
    if (mode == 1) return same;
    return true;
}

int trialToken(const CPravolinDoc& d) {
    // Callers must handle -1, which stands for no running trial as well as for an entry of the
    // order that is no valid token.
    if (d.CurrentTrial < 0 || d.CurrentTrial >= std::min(d.TrialCount, MaxTokens)) return -1;
    const int t = d.TrialOrder[at(d.CurrentTrial)];
    return isToken(t) ? t : -1;
}

int trialCount(const CPravolinDoc& d) { return std::clamp(d.TrialCount, 0, MaxTokens); }

// The confusion protocol for the chosen token j: fills AllowedFoils and
// tells whether it applies.
bool confusionFoils(CPravolinDoc& d, int j, int n) {
    const CPageTetris& w = d.PageTetris;
    // Cleared first, so that every early return leaves the flag off. AllowedFoils then keeps its
    // old content and must not be read.
    d.UseConfusionFoils = 0;
    if (!(d.PageTrain.FoilsFromConfusions && d.MatrixCodeOn && d.AccumulatedMatrixValid)) return false;
    const int s = w.SimilarPhoneme;
    if (w.TrackedPhoneme != s || s < 0 || s > 2) return false;
    const int side = std::clamp(d.AccumulatedMatrixSide, 0, MaxChoices);
    const int v = category(d, w.TrackedPhoneme, j);
    if (v < 0 || v >= side) return false;
    d.UseConfusionFoils = 1;
    const auto& row = d.AccumulatedMatrix[at(v)];
    d.AllowedFoils.fill(0);
    for (int x = 0; x < side; ++x) {
        if (x == v) continue;
        int smaller = 0, larger = 0;
        // Ranks x within row v by counting the strictly smaller and larger entries, so equal
        // entries are allowed or refused together. Row {9, 1, 4, 2} with v = 0 and n = 2: mode 0
        // allows x = 1 and x = 3 (0 and 1 smaller). Mode 1 allows only x = 2, because the entry of
        // v itself counts as a larger one.
        for (int y = 0; y < side; ++y) {
            if (row[at(y)] < row[at(x)]) ++smaller;
            if (row[at(y)] > row[at(x)]) ++larger;
        }
        const int mode = w.PositionModes[at(s)];
        if (mode == 0)
            d.AllowedFoils[at(x)] = smaller < n ? 1 : 0;  // among the least confused with v
        else if (mode == 1)
            d.AllowedFoils[at(x)] = larger < n ? 1 : 0;  // among the most confused with v
        else
            d.AllowedFoils[at(x)] = 1;
    }
    return true;
}

// The class rules of the first pass for the chosen token j.
bool classRulesHold(CPravolinDoc& d, int candidate, int j, int n) {
    const CPageTetris& w = d.PageTetris;
    const int s = w.SimilarPhoneme;
    // Run for every pair of candidate and chosen token, since the row depends on j. It rewrites
    // AllowedFoils and UseConfusionFoils in the document, which therefore hold the result of the
    // last pair tested.
    const bool confusions = confusionFoils(d, j, n);
    if (w.LevelMode == 0) {
        for (int p = 0; p < 3; ++p)
            if (!classRule(d, w.PositionModes[at(p)], p, candidate, j)) return false;
        return true;
    }
    if (s < 0 || s > 2) return true;
    // The similar position is left out because levelMatch already requires the two tokens to share
    // its category there.
    if (w.LevelMode == 1) {
        for (int p = 0; p < 3; ++p)
            if (p != s && !classRule(d, w.PositionModes[at(p)], p, candidate, j)) return false;
        return true;
    }
    if (w.LevelMode == 2) {
        const int mode = w.PositionModes[at(s)];
        // Without confusion data the position's class rule decides; with it, the candidate's own
        // category has to be marked in AllowedFoils.
        if (!confusions) return classRule(d, mode, s, candidate, j);
        if (mode == 2) return true;
        const int v = category(d, s, candidate);
        return v >= 0 && v < MaxChoices && d.AllowedFoils[at(v)] != 0;
    }
    return true;
}

// The level's similarity to the chosen token j.
bool levelMatch(const CPravolinDoc& d, int candidate, int j) {
    const CPageTetris& w = d.PageTetris;
    if (w.LevelMode >= 3) return true;
    // The number of shared positions must equal LevelMode exactly. With LevelMode 2 and s = 0,
    // (1,5,7) and (2,5,7) match: two positions are shared and the odd one is s. (1,5,7) and
    // (1,5,8) also share two, but fail below because they agree at s.
    if (sharedPositions(d, candidate, j) != w.LevelMode) return false;
    const int s = w.SimilarPhoneme;
    if (s < 0 || s > 2) return true;
    if (w.LevelMode == 1) return category(d, s, candidate) == category(d, s, j);
    if (w.LevelMode == 2) return category(d, s, candidate) != category(d, s, j);
    return true;
}

}  // namespace

std::string withLineBreaks(const std::string& text) {
    std::string out;
    for (std::size_t k = 0; k < text.size(); ++k) {
        // A backslash at the very end, or before any other character, is copied as it is. There is
        // no escape for the pair itself: two backslashes and an n give one backslash and a line
        // break.
        if (text[k] == '\\' && k + 1 < text.size() && text[k + 1] == 'n') {
            out.push_back('\n');
            ++k;
        } else {
            out.push_back(text[k]);
        }
    }
    return out;
}

int sharedPositions(const CPravolinDoc& d, int a, int b) {
    int k = 0;
    // Row 3 is left out on purpose of the count, so the same word said by two talkers gives 3, the
    // value that callers take to mean "same word".
    for (int p = 0; p < 3; ++p)
        if (category(d, p, a) == category(d, p, b)) ++k;
    return k;
}

void setChoiceCaption(CPravolinDoc& d, int i, int token) {
    if (i < 0 || i >= MaxChoices || !isToken(token)) return;
    if (!d.TokenTextsInList) {
        std::string upper = d.TokenFiles[at(token)];
        for (char& c : upper)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        // Works on the upper-case copy, so the extension is found however it was written. Every
        // occurrence goes, not just a final one: "cat_1.wav" becomes "CAT_1".
        for (std::size_t w = upper.find(".WAV"); w != std::string::npos; w = upper.find(".WAV")) upper.erase(w, 4);
        d.ChoiceLabels[at(i)] = upper;
    } else {
        // The texts lie in one flat array, MaxTokenTexts for each token, so this index is the
        // token's first text.
        d.ChoiceLabels[at(i)] = withLineBreaks(d.TokenLabels[at(token) * MaxTokenTexts]);
    }
    d.ChoiceHasPicture[at(i)] = 0;  // the view loads the pictures
    d.ChoiceOffered[at(i)] = 1;     // every choice of a set takes part in its trial
}

void buildWordChoiceSet(CPravolinDoc& d, ChoiceTokens& choiceToken, Random15& random) {
    const int before = d.ChoiceCount;
    const int level = std::clamp(d.PageTetris.LevelIndex, 0, static_cast<int>(std::size(LevelChoiceCounts)) - 1);
    const int n = std::min(LevelChoiceCounts[level], MaxChoices);
    const int target = trialToken(d);
    // Without a target nothing is touched: the previous set, its captions and ChoiceCountChanged
    // all stay as they were.
    if (target < 0) return;
    if (d.PageShow.AutomaticSubject || d.PreviewRunning) {
        d.ChoiceCount = 1;
        choiceToken[0] = target;
        // The one button is the target's.
        d.TokenAnswer[at(target)] = 0;
        setChoiceCaption(d, 0, target);
        d.ChoiceCountChanged = before != d.ChoiceCount ? 1 : 0;
        return;
    }
    // A reference into TokenAnswer, so the correction after the passes also reaches the document.
    int& answer = d.TokenAnswer[at(target)];
    answer = random.below(n);

    const int count = trialCount(d);
    for (int k = 0; k < count; ++k) d.CandidateOrder[at(k)] = d.TrialOrder[at(k)];
    // Shuffles a copy, which leaves the trial order itself alone. Swapping only moves entries, so
    // every trial token remains a candidate exactly as often as before.
    for (int k = 0; k < count; ++k) std::swap(d.CandidateOrder[at(k)], d.CandidateOrder[at(random.below(count))]);
    choiceToken[0] = target;
    int c = 1;

    // Captures c by reference and so also sees foils added during the current pass. It refuses the
    // target itself and its word by another talker.
    auto sameWordAsChosen = [&](int candidate) {
        for (int j = 0; j < c; ++j)
            if (sharedPositions(d, candidate, choiceToken[at(j)]) >= 3) return true;
        return false;
    };
    const CPageTetris& w = d.PageTetris;
    const int s = w.SimilarPhoneme;
    // One pass over the candidates with its own acceptance rule.
    auto pass = [&](auto accepts) {
        for (int k = 0; k < count && c < n; ++k) {
            const int candidate = d.CandidateOrder[at(k)];
            if (!isToken(candidate) || sameWordAsChosen(candidate)) continue;
            if (accepts(candidate)) choiceToken[at(c++)] = candidate;
        }
    };
    const bool classes = w.LevelMode < 3 && d.FeatureOn;
    pass([&](int candidate) {
        // Tested against every token chosen so far, not just the target, so the foils also stand
        // in the required relation to each other.
        for (int j = 0; j < c; ++j) {
            const int chosen = choiceToken[at(j)];
            if (!levelMatch(d, candidate, chosen)) return false;
            if (classes && !classRulesHold(d, candidate, chosen, n)) return false;
        }
        return true;
    });
    // Drops the class rules but still asks for the level's similarity.
    pass([&](int candidate) {
        for (int j = 0; j < c; ++j)
            if (!levelMatch(d, candidate, choiceToken[at(j)])) return false;
        return true;
    });
    // Now only the similar position counts: shared at level 1, different at level 2. Other levels
    // take any different word here.
    pass([&](int candidate) {
        if (s < 0 || s > 2) return true;
        for (int j = 0; j < c; ++j) {
            const bool same = category(d, s, candidate) == category(d, s, choiceToken[at(j)]);
            if (w.LevelMode == 1 && !same) return false;
            if (w.LevelMode == 2 && same) return false;
        }
        return true;
    });
    pass([](int) { return true; });

    // Fewer words than the level asks for: only the choices there are, so
    // that no word stands on two buttons.
    d.ChoiceCount = c;
    // If 4 choices were asked for, button 3 was drawn and only 2 words were found, the answer
    // moves to button 1. The target is always in the set, so c is at least 1 and the answer never
    // negative.
    if (answer >= c) answer = c - 1;
    // The target had to stay in slot 0 until now; the captions follow the swap so that they match
    // the final buttons.
    std::swap(choiceToken[0], choiceToken[at(answer)]);
    for (int i = 0; i < c; ++i) setChoiceCaption(d, i, choiceToken[at(i)]);
    d.ChoiceCountChanged = before != d.ChoiceCount ? 1 : 0;
}

void buildPsychophysicsChoiceSet(CPravolinDoc& d, ChoiceTokens& choiceToken, Random15& random) {
    const int before = d.ChoiceCount;
    const int level = std::clamp(d.PageTetris.LevelIndex, 0, static_cast<int>(std::size(LevelChoiceCounts)) - 1);
    const int target = trialToken(d);
    if (target < 0) return;
    // The set is a pair: the target and its paired foil.
    d.ChoiceCount = std::min(LevelChoiceCounts[level], 2);
    int& answer = d.TokenAnswer[at(target)];
    answer = d.PreviewRunning ? 0 : random.below(d.ChoiceCount);
    const int count = trialCount(d);
    int foil = -1;
    for (int k = 0; k < count && foil < 0; ++k) {
        const int u = d.TrialOrder[at(k)];
        // The target's row 1 names its foil by row 0: a target with 7 in row 1 takes the first
        // token with 7 in row 0. Row 3 must agree too when there are at least four categories.
        if (!isToken(u) || category(d, 0, u) != category(d, 1, target)) continue;
        if (d.CategoryCount >= 4 && category(d, 3, u) != category(d, 3, target)) continue;
        foil = u;
    }
    // With no paired foil any trial token is drawn, which may be the target itself.
    if (foil < 0 && count > 0) foil = d.TrialOrder[at(random.below(count))];
    choiceToken[0] = target;
    choiceToken[1] = isToken(foil) ? foil : target;
    std::swap(choiceToken[0], choiceToken[at(answer)]);
    for (int i = 0; i < d.ChoiceCount; ++i) setChoiceCaption(d, i, choiceToken[at(i)]);
    d.ChoiceCountChanged = before != d.ChoiceCount ? 1 : 0;
}

void pickSubset(CPravolinDoc& d, Random15& random) {
    const int t = trialToken(d);
    if (t < 0) return;
    const int n = std::clamp(d.ChoiceCount, 0, MaxChoices);
    const int a = d.TokenAnswer[at(t)];
    if (a < 0 || a >= n) return;
    std::vector<int> set{a};
    auto taken = [&set](int m) { return std::find(set.begin(), set.end(), m) != set.end(); };
    const int slots = std::clamp(d.SubsetCount[at(a)], 0, ProjectData::MaxSubsets);
    // Starts at 1, so slot 0 is never drawn from: a SubsetCount of 3 offers at most three choices,
    // the correct one and two drawn.
    for (int i = 1; i < slots; ++i) {
        const int size = std::clamp(d.SubsetSize[at(a)][at(i)], 0, ProjectData::MaxSubsetMembers);
        const auto& members = d.SubsetMembers[at(a)][at(i)];
        bool free = false;
        // Looks for a member that can still be drawn, because the loop below redraws until it hits
        // one and would otherwise never end.
        for (int m = 0; m < size; ++m) free = free || (!taken(members[at(m)]) && members[at(m)] >= 0 && members[at(m)] < n);
        if (!free) continue;  // nothing new to draw from this subset
        for (;;) {
            const int m = members[at(random.below(size))];
            if (m < 0 || m >= n || taken(m)) continue;
            set.push_back(m);
            break;
        }
    }
    // Cleared only after the drawing, so the early returns above leave the former offer in place.
    for (int i = 0; i < MaxChoices; ++i) d.ChoiceOffered[at(i)] = 0;
    for (int m : set) d.ChoiceOffered[at(m)] = 1;
}

namespace {

// The first token of the trial order that is the same word as t and passes `talkerOk`.
template <class TalkerOk>
int findWord(const CPravolinDoc& d, int t, TalkerOk talkerOk) {
    if (!isToken(t)) return -1;
    const int count = trialCount(d);
    for (int k = 0; k < count; ++k) {
        const int u = d.TrialOrder[at(k)];
        // Token t itself can be the result, as it shares all three positions with itself.
        if (isToken(u) && sharedPositions(d, u, t) == 3 && talkerOk(category(d, 3, u))) return u;
    }
    return -1;
}

}  // namespace

int findTalkerForPreview(const CPravolinDoc& d, int t) {
    const int mode = d.PageTrain.PreviewTalkerMode;
    const int current = trialToken(d);
    return findWord(d, t, [&](int talker) {
        if (mode == 0) return talker == d.PageTrain.PreviewTalker;
        // Without a current trial this mode finds nothing and the result is -1.
        if (mode == 1) return current >= 0 && talker == category(d, 3, current);
        return true;
    });
}

int findTalkerForPresentation(const CPravolinDoc& d, int t) {
    const int mode = d.PageTrain.PreviewTalkerMode;
    const int current = trialToken(d);
    const bool alternatives = d.PageTrain.ForcedChoice || d.PageLayout.AbxProtocol;
    return findWord(d, t, [&](int talker) {
        const bool trialTalker = current >= 0 && talker == category(d, 3, current);
        // Outside forced choice and ABX the preview mode is ignored and the talker must be the
        // trial's own.
        if (!alternatives) return trialTalker;
        // The reverse of the preview rule: the word has to come from any talker but the preview's.
        if (mode == 0) return talker != d.PageTrain.PreviewTalker;
        if (mode == 1) return trialTalker;
        return true;
    });
}

int findSameTalker(const CPravolinDoc& d, int t, int w) {
    if (!isToken(w)) return -1;
    const int talker = category(d, 3, w);
    // The lambda's u is a talker category, not a token.
    return findWord(d, t, [&](int u) { return u == talker; });
}

}  // namespace pv
