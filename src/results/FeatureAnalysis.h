#pragma once
// Percent correct and relative information transmitted of one class
// confusion matrix (rows: class of the presented choice, columns: class of
// the response).
#include <array>

#include "document/DocLimits.h"

namespace pv {

struct FeatureStatistics {
    double correctPercent = 0.0;  // answers in the presented class, percent
    double infoPercent = 0.0;     // transmitted / stimulus information, percent
};

using FeatureMatrix = std::array<std::array<int, MaxChoices>, MaxChoices>;

// Only rows and columns below `classCount` (clamped to 0..100) are counted.
// An empty matrix gives 0 and 0; a stimulus without information (one class
// used) gives 0 information. The results are never negative and never NaN.
FeatureStatistics featureStatistics(const FeatureMatrix& matrix, int classCount);

}  // namespace pv
