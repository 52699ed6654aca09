// The confusion matrix of the tracked phoneme accumulated over the
// listener's earlier runs, read from the results database.
#include <algorithm>
#include <cmath>
#include <vector>

#include "document/PravolinDoc.h"

void CPravolinDoc::LoadAccumulatedMatrix() {
    AccumulatedMatrixValid = 0;
    if (!MatrixCodeOn) return;
    const int tracked = std::clamp(PageTetris.TrackedPhoneme, 0, static_cast<int>(MatrixCode.size()) - 1);
    std::vector<int32_t> values;
    ResultsDatabase.FetchMatrix(CurrentSessionId, MatrixCode[static_cast<std::size_t>(tracked)], values);
    if (values.empty()) return;
    // A stored matrix wider than the table keeps its first 100 rows and columns.
    const int full = static_cast<int>(std::sqrt(static_cast<double>(values.size()) + 0.01));
    const int side = std::min(full, pv::MaxChoices);
    if (side <= 0) return;
    for (auto& row : AccumulatedMatrix) row.fill(0);
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            AccumulatedMatrix[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
                values[static_cast<std::size_t>(i) * static_cast<std::size_t>(full) + static_cast<std::size_t>(j)];
    AccumulatedMatrixSide = side;
    AccumulatedMatrixValid = 1;
}
