/*
 * Lays out the summary of a run as lists of lines and texts in pixel coordinates, without drawing
 * anything itself. The score graph is built first from the document's ScoreHistory, then the trial
 * counts, then the confusion table. The last two share a running y that moves down one line height
 * per row, so a row added to the counts pushes the table down. Text widths and the line height
 * come from the caller's metrics and decide centring, right alignment and column widths.
 */
#include "frame/TaskBarSummary.h"

#include <algorithm>
#include <string>
#include <vector>

#include "document/PravolinDoc.h"
#include "platform/CNumbers.h"

namespace pv {
namespace {

constexpr GraphFont F = GraphFont::Info;

}  // namespace

GraphDrawing taskBarRunSummaryDrawing(const CPravolinDoc& d, int W, int Hc, const GraphMetrics& m) {
    GraphDrawing out;
    // A metric that is not set counts as 0, so the layout still completes, with texts placed as if
    // they had no size.
    auto width = [&m](const std::string& s) { return m.width ? m.width(F, s) : 0; };
    const int lineHeight = m.height ? m.height(F) : 0;
    auto put = [&out](int x, int y, std::string text, std::uint32_t color) {
        out.texts.push_back(GraphText{x, y, std::move(text), color, F, false});
    };
    auto centred = [&](int l, int t, int r, int b, const std::string& text) {
        put(l + (r - l - width(text)) / 2, t + (b - t - lineHeight) / 2, text, ScreenBlack);
    };
    auto rightAligned = [&](int x, int y, const std::string& text) {
        put(x - 5 - width(text), y - lineHeight / 2, text, ScreenBlack);
    };

    // The graph box in the upper half of the pane.
    out.left = 50;
    out.top = 50;
    out.right = W - 10;
    // With Hc 600 the box ends at 250, which leaves 50 pixels above the middle of the pane for the
    // axis caption.
    out.bottom = Hc - Hc / 2 - 50;
    const int left = out.left, top = out.top, right = out.right, bottom = out.bottom;
    const int bw = right - left, bh = bottom - top;
    centred(left, top - 40, right, top, "Recognition Scores Over Trials");
    centred(left, bottom, right, bottom + 40, "Number of Trials");
    rightAligned(left, top, "100");
    rightAligned(left, bottom, "0");
    for (int k = 1; k <= 9; ++k) {
        // Multiplying before dividing keeps rounding from adding up: with bh 205 the ninth line is
        // 184 pixels down, not 180.
        const int y = top + k * bh / 10;
        out.lines.push_back(GraphLine{{{left, y}, {right, y}}, ScreenBlack, 1, true, {}});
        rightAligned(left, y, format("%d", 100 - 10 * k));
    }
    for (int k = 1; k <= 9; ++k) {
        const int x = left + k * bw / 10;
        out.lines.push_back(GraphLine{{{x, top}, {x, bottom}}, ScreenBlack, 1, true, {}});
    }

    // The running score of each answered trial.
    const int answered = std::clamp(d.CurrentTrial, 0, static_cast<int>(d.ScoreHistory.size()));
    const double dx = answered > 0 ? static_cast<double>(bw) / answered : static_cast<double>(bw);
    GraphLine curve{{}, ScreenBlue, 2, false, {}};
    for (int j = 0; j < answered; ++j) {
        // Each trial sits in the middle of an equal share of the width: four trials in 400 pixels
        // lie at 50, 150, 250 and 350, and the points move closer together as trials are added.
        const int x = left + static_cast<int>((j + 0.5) * dx);
        // Scores are percentages and y grows downwards: 75 in a box 200 pixels high lies 150 above
        // the bottom.
        const int y = bottom - static_cast<int>(bh * d.ScoreHistory[static_cast<std::size_t>(j)] * 0.01);
        curve.points.push_back({x, y});
        curve.markers.push_back(GraphMarker{x, y, false, ScreenRed, true, 0});
    }
    if (!curve.points.empty()) out.lines.push_back(std::move(curve));

    // The counts of the run in the lower half.
    const int x0 = 10;
    int y = Hc / 2 + 10;
    const char* const labels[] = {"Total Trials:", "Current Trial:", "Correct Trials:", "Percent Correct:"};
    const std::string values[] = {format("%d", d.TrialCount), format("%d", d.CurrentTrial),
                                  format("%d", d.CorrectCount), formatReal("%5.2f", d.RunScore)};
    int widest = 0;
    // The widest label fixes where the values start, so they line up in one column.
    for (const char* s : labels) widest = std::max(widest, width(s));
    for (int i = 0; i < 4; ++i) {
        put(x0, y, labels[i], ScreenBlue);
        put(x0 + widest + 20, y, values[i], ScreenBlue);
        y += lineHeight;
    }

    // The confusion table two lines below: the response choices, or in word
    // training the classes of the tracked category row.
    y += lineHeight;
    std::vector<std::string> rowLabels;
    if (d.WordTraining) {
        const int row = std::clamp(d.PageTetris.TrackedPhoneme, 0, MaxCategoryRows - 1);
        const int n = std::clamp(d.CategoryValueCount[static_cast<std::size_t>(row)], 0, MaxCategoryValues);
        for (int k = 0; k < n; ++k)
            rowLabels.push_back(d.CategoryValueNames[static_cast<std::size_t>(row)][static_cast<std::size_t>(k)] +
                                ": ");
    } else {
        const int n = std::clamp(d.ChoiceCount, 0, MaxChoices);
        for (int k = 0; k < n; ++k) rowLabels.push_back(d.ChoiceLabels[static_cast<std::size_t>(k)] + ":");
    }
    // Labels beyond the matrix's row count get no row, which keeps cell() within its rows.
    const int n = std::min(static_cast<int>(rowLabels.size()), static_cast<int>(d.ConfusionMatrix.size()));
    auto cell = [&d](int r, int c) {
        const int v = d.ConfusionMatrix[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
        return v == 0 ? std::string("-") : format("%d", v);
    };
    int widestLabel = 0, widestCell = 0;
    for (int r = 0; r < n; ++r) {
        widestLabel = std::max(widestLabel, width(rowLabels[static_cast<std::size_t>(r)]));
        for (int c = 0; c < n; ++c) widestCell = std::max(widestCell, width(cell(r, c)));
    }
    // One width serves all columns: a widest cell of 24 gives 40, and a text 10 wide then starts
    // 15 pixels into its column.
    const int column = widestCell + 16;
    const int cellsLeft = x0 + widestLabel + 20;
    for (int r = 0; r < n; ++r) {
        put(x0, y, rowLabels[static_cast<std::size_t>(r)], ScreenBlue);
        for (int c = 0; c < n; ++c) {
            const std::string text = cell(r, c);
            // On the diagonal, row and column stand for the same class, so those counts are set
            // apart in red.
            put(cellsLeft + c * column + (column - width(text)) / 2, y, text, r == c ? ScreenRed : ScreenBlue);
        }
        y += lineHeight;
    }
    return out;
}

}  // namespace pv
