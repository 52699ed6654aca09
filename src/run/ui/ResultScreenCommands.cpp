// The main view's commands that open the graph and accumulated-matrix
// screens.
#include <cmath>
#include <vector>

#include "document/PravolinDoc.h"
#include "platform/MessageSink.h"
#include "run/ui/PravolinView.h"

namespace {

// Registers the commands for the graphs and the accumulated matrix, with the rules that enable
// them, and carries them out. The handlers prepare data in the document, choose the screen through
// DisplayMode and ask for a repaint; the progress over time is left to the document's
// ShowProgressOverTime. The matrix command marks its data valid only after the whole matrix is
// filled.
constexpr const char* kNoMatrixData = "Sorry! There is no matrix data available for current task!";
constexpr const char* kNothingToAccumulate = "Sorry! There is NO Confusion Matrices to be accumulated!!!";

}  // namespace

void CPravolinView::RegisterResultScreenCommands(pv::CommandTable& table) {
    // The update rules keep a reference to this document, so it must live as long as the table
    // uses them.
    CPravolinDoc& d = document();
    table.add(PerformanceOverTrialsId, [this] { OnPerformanceOverTrials(); },
              [this, &d](pv::CommandState& s) { s.enabled = ResponseButtonsExist() && d.LoggedIn; });
    table.add(AccumulatedMatrixId, [this] { OnAccumulatedMatrix(); }, [&d](pv::CommandState& s) {
        s.enabled = d.LoggedIn && (!d.WordTraining || d.MatrixCodeOn);
    });
    table.add(PerformanceOverTimeId, [this] { OnPerformanceOverTime(); }, [&d](pv::CommandState& s) {
        s.enabled = d.ProjectLoaded && !d.Running && d.DisplayMode != 123 && d.LoggedIn;
    });
}

void CPravolinView::OnPerformanceOverTrials() {
    // A run is paused as for the confusion matrix.
    OnConfusionMatrix();
    // Must follow OnConfusionMatrix, which sets the mode to 1 and resets the scroll offsets.
    document().DisplayMode = 2;
    update();
}

void CPravolinView::OnAccumulatedMatrix() {
    CPravolinDoc& d = document();
    // Cleared first, so each early return below leaves the matrix marked as not valid.
    d.AccumulatedMatrixValid = 0;
    std::vector<int32_t> values;
    int side = 0;
    if (!d.WordTraining) {
        if (!d.LoadTestProgress()) {
            pv::messageBox(kNoMatrixData);
            return;
        }
        d.ResultsDatabase.FetchMatrix(d.CurrentSessionId, d.TestCode, values);
        if (values.empty()) {
            pv::messageBox(kNothingToAccumulate);
            return;
        }
        side = std::clamp(d.ChoiceCount, 0, pv::MaxChoices);
    } else {
        if (!d.MatrixCodeOn) return;
        const int tracked = std::clamp(d.PageTetris.TrackedPhoneme, 0, static_cast<int>(d.MatrixCode.size()) - 1);
        d.ResultsDatabase.FetchMatrix(d.CurrentSessionId, d.MatrixCode[static_cast<std::size_t>(tracked)], values);
        if (values.empty()) {
            pv::messageBox(kNothingToAccumulate);
            return;
        }
        // Here the side comes from the number of values. The 0.01 keeps a root just under a whole
        // number from being cut down: 25 values give 5, and 30 also give 5, with the last five
        // unused.
        side = std::min(static_cast<int>(std::sqrt(static_cast<double>(values.size()) + 0.01)), pv::MaxChoices);
        if (side <= 0) {
            pv::messageBox(kNoMatrixData);
            return;
        }
    }
    // The first side x side values, row by row; missing values count 0.
    for (auto& row : d.AccumulatedMatrix) row.fill(0);
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            // With side 4, row 2 and column 1 read value 9.
            const std::size_t at = static_cast<std::size_t>(i) * static_cast<std::size_t>(side) + static_cast<std::size_t>(j);
            if (at < values.size()) d.AccumulatedMatrix[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = values[at];
        }
    d.AccumulatedMatrixSide = side;
    d.DisplayMode = 10;
    d.ScrollOffsetX = d.ScrollOffsetY = 0;
    d.AccumulatedMatrixValid = 1;
    update();
}

void CPravolinView::OnPerformanceOverTime() {
    CPravolinDoc& d = document();
    // Repeats the conditions of the update rule and adds two: the response buttons must exist and
    // RegularInterface must be set.
    if (!ResponseButtonsExist() || d.Running || d.DisplayMode == 123 || !d.LoggedIn || !d.RegularInterface) return;
    if (d.ShowProgressOverTime()) update();
}
