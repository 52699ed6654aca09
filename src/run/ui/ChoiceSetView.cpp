// The view's side of the choice sets: the sets come from run/ChoiceSets.h;
// here the choices get their pictures, are sorted by caption and the
// offered subset is laid out.
#include <algorithm>

#include "document/PravolinDoc.h"
#include "platform/Path.h"
#include "platform/Random.h"
#include "run/ChoiceSets.h"
#include "run/ui/PravolinView.h"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

}  // namespace

void CPravolinView::loadChoicePictures() {
    CPravolinDoc& d = document();
    if (!d.TokenTextsInList) return;
    const int n = std::clamp(d.ChoiceCount, 0, pv::MaxChoices);
    for (int i = 0; i < n; ++i) {
        const int t = std::clamp(ChoiceToken[at(i)], 0, pv::MaxTokens - 1);
        d.ChoiceHasPicture[at(i)] = 0;
        if (!d.PageButton.ShowButtonBitmaps) continue;
        std::string file = d.TokenLabels[at(t) * pv::MaxTokenTexts + 1];
        // The token list keeps its picture names in lower case: the type is
        // told by the extension whatever its case.
        if (file.empty() || PictureTypeOf(file) == -1) continue;
        if (file.find(':') == std::string::npos && !pv::path::isAbsolute(file))
            file = pv::path::join(d.ProgramFolder, file);
        AnyChoicePicture = 1;
        ChoicePictureHandles[at(i)] = LoadBitmapFile(file);
        d.ChoiceHasPicture[at(i)] = ChoicePictureHandles[at(i)].isNull() ? 0 : 1;
    }
}

void CPravolinView::BuildChoiceSet() {
    CPravolinDoc& d = document();
    if (d.Psychophysics) {
        BuildPsychophysicsChoiceSet();
        return;
    }
    pv::buildWordChoiceSet(d, ChoiceToken, pv::programRandom());
    loadChoicePictures();
    if (!d.PreviewRunning && !AnyChoicePicture) SortChoicesAlphabetically();
    if (d.FusionTest) ShowFusionStage(0);
}

void CPravolinView::BuildPsychophysicsChoiceSet() {
    CPravolinDoc& d = document();
    pv::buildPsychophysicsChoiceSet(d, ChoiceToken, pv::programRandom());
    loadChoicePictures();
}

void CPravolinView::BuildIntervalChoiceSet() {
    CPravolinDoc& d = document();
    if (d.Psychophysics) {
        BuildPsychophysicsChoiceSet();
        return;
    }
    if (d.CurrentTrial < 0 || d.CurrentTrial >= std::min(d.TrialCount, pv::MaxTokens)) return;
    const int t = d.TrialOrder[at(d.CurrentTrial)];
    if (t < 0 || t >= pv::MaxTokens) return;
    const auto& answers = d.ConfiguredAnswers;
    const int rows = d.CategoryOn ? std::clamp(d.CategoryCount, 0, pv::MaxCategoryRows) : 0;
    // The odd interval is the trial's token, the two others a token of the
    // other choice, of the same categories where there is one.
    int foil = -1, anyFoil = -1;
    for (int k = 0; k < std::min(d.TrialCount, pv::MaxTokens) && foil < 0; ++k) {
        const int u = d.TrialOrder[at(k)];
        if (u < 0 || u >= pv::MaxTokens || answers[at(u)] == answers[at(t)]) continue;
        if (anyFoil < 0) anyFoil = u;
        bool same = true;
        for (int r = 0; r < rows && same; ++r) same = d.TokenCategory[at(r)][at(u)] == d.TokenCategory[at(r)][at(t)];
        if (same) foil = u;
    }
    ChoiceToken[0] = t;
    ChoiceToken[1] = foil >= 0 ? foil : anyFoil >= 0 ? anyFoil : t;
}

void CPravolinView::PickFoils() {
    pv::pickSubset(document(), pv::programRandom());
    LayoutResponseButtons();
}

int CPravolinView::FindTalkerForPreview(int t) const { return pv::findTalkerForPreview(document(), t); }

int CPravolinView::FindTalkerForPresentation(int t) const { return pv::findTalkerForPresentation(document(), t); }

int CPravolinView::FindSameTalker(int t, int w) const { return pv::findSameTalker(document(), t, w); }
