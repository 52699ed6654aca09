// The feature analysis of a run: one class confusion matrix per feature,
// updated after every scored answer, with its percent correct and the
// information it transmits relative to the stimulus information.
#include "results/FeatureAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "document/PravolinDoc.h"

namespace pv {

namespace {
// Counts each scored answer into one confusion matrix per feature and recomputes that feature's
// two percentages. The document method maps the presented and the given choice to feature classes,
// adds one to the matching cell and passes the matrix to featureStatistics, which keeps no state.
// The counts accumulate from call to call, so a second call for the same trial would count its
// answer twice.
long double log2Of(long double x) { return std::log10(x) / std::log10(2.0L); }
}  // namespace

FeatureStatistics featureStatistics(const FeatureMatrix& matrix, int classCount) {
    const int c = std::clamp(classCount, 0, MaxChoices);
    const std::size_t n = static_cast<std::size_t>(c);
    std::vector<long double> rows(n, 0.0L), columns(n, 0.0L);
    long double diagonal = 0.0L, total = 0.0L;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            const long double v = matrix[i][j];
            rows[i] += v;
            columns[j] += v;
            total += v;
            if (i == j) diagonal += v;
        }
    }
    FeatureStatistics out;
    // Leaving here with the zero defaults keeps the divisions by total below from producing NaN.
    if (total == 0.0L) return out;
    out.correctPercent = static_cast<double>(diagonal / total * 100.0L);

    long double stimulus = 0.0L;
    for (std::size_t i = 0; i < n; ++i) {
        const long double p = rows[i] / total;
        // An unused class is skipped because 0 times the logarithm of 0 would be NaN.
        if (p != 0.0L) stimulus -= p * log2Of(p);
    }
    long double transmitted = 0.0L;
    for (std::size_t i = 0; i < n; ++i) {
        const long double p = rows[i] / total;
        for (std::size_t j = 0; j < n; ++j) {
            const long double q = matrix[i][j] / total;
            if (q == 0.0L) continue;  // also every cell of an unused row or column
            const long double k = columns[j] / total;
            // Rows {4,1} and {1,4} give 80 percent correct and 1 bit of stimulus information; the
            // cells sum to about 0.278 bits, so infoPercent becomes about 27.8.
            transmitted -= q * log2Of(p * k / q);
        }
    }
    if (stimulus != 0.0L) {
        long double info = transmitted / stimulus * 100.0L;
        // Transmitted information is never negative nor above the stimulus
        // information; what rounding leaves outside would print as -0.00.
        info = std::clamp(info, 0.0L, 100.0L);
        out.infoPercent = static_cast<double>(info);
    }
    return out;
}

}  // namespace pv

int CPravolinDoc::UpdateFeatureAnalysis() {
    if (!FeatureOn) return 0;
    const int features = std::clamp(FeatureCount, 0, pv::MaxFeatures);
    if (CurrentTrial < 0 || CurrentTrial >= pv::MaxTokens) return 1;
    // Responses are indexed by trial but answers by token, so the trial's token has to be looked
    // up first.
    const int token = TrialOrder[static_cast<std::size_t>(CurrentTrial)];
    if (token < 0 || token >= pv::MaxTokens) return 1;
    const int answer = TokenAnswer[static_cast<std::size_t>(token)];
    const int response = Responses[static_cast<std::size_t>(CurrentTrial)];
    // A choice out of range, such as a negative response, adds no count, yet the percentages are
    // still recomputed from the existing matrix.
    const bool choicesValid = answer >= 0 && answer < MaxFeatureValues && response >= 0 && response < MaxFeatureValues;
    for (int f = 0; f < features; ++f) {
        const std::size_t fi = static_cast<std::size_t>(f);
        if (choicesValid) {
            const int row = FeatureCodes[fi][static_cast<std::size_t>(answer)];
            const int column = FeatureCodes[fi][static_cast<std::size_t>(response)];
            if (row >= 0 && row < pv::MaxChoices && column >= 0 && column < pv::MaxChoices)
                FeatureMatrices[fi][static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] += 1;
        }
        const pv::FeatureStatistics st = pv::featureStatistics(FeatureMatrices[fi], FeatureValueCount[fi]);
        FeatureCorrectPercent[fi] = st.correctPercent;
        FeatureInfoPercent[fi] = st.infoPercent;
    }
    return 1;
}
