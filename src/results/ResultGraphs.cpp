// Layout of the graph screens: scores over the trials of the run and scores
// of the stored runs over time.
#include "results/ResultGraphs.h"

#include <algorithm>
#include <cstdlib>

#include "document/PravolinDoc.h"
#include "platform/CNumbers.h"

namespace pv {
namespace {

class Plot {
public:
    Plot(GraphDrawing& out, const GraphMetrics& m) : out_(out), m_(m) {}
    int width(GraphFont f, const std::string& s) const { return m_.width ? m_.width(f, s) : 0; }
    int height(GraphFont f) const { return m_.height ? m_.height(f) : 0; }
    void put(int x, int y, const std::string& text, std::uint32_t color, GraphFont font, bool opaque = false) {
        out_.texts.push_back(GraphText{x, y, text, color, font, opaque});
    }
    // Centred horizontally (and vertically when `middle`) in the box.
    void centred(int l, int t, int r, int b, const std::string& text, std::uint32_t color, GraphFont font,
                 bool middle = true, bool opaque = false) {
        const int y = middle ? t + (b - t - height(font)) / 2 : t;
        put(l + (r - l - width(font, text)) / 2, y, text, color, font, opaque);
    }
    // Scale labels 5 pixels beside the frame, centred on line y, and 5
    // pixels under it, centred on x.
    void leftOf(int x, int y, const std::string& text) {
        put(x - 5 - width(GraphFont::Info, text), y - height(GraphFont::Info) / 2, text, ScreenBlack, GraphFont::Info);
    }
    void rightOf(int x, int y, const std::string& text) {
        put(x + 5, y - height(GraphFont::Info) / 2, text, ScreenBlack, GraphFont::Info);
    }
    void under(int x, int bottom, const std::string& text) {
        put(x - width(GraphFont::Info, text) / 2, bottom + 5, text, ScreenBlack, GraphFont::Info);
    }
    // The vertical title centred along the axis from `bottom` upwards, its
    // cell starting at x.
    void vertical(int x, int bottom, int H, const std::string& text, std::uint32_t color) {
        put(x, bottom - (H - width(GraphFont::Vertical, text)) / 2, text, color, GraphFont::Vertical);
    }
    void dotted(int x1, int y1, int x2, int y2) {
        out_.lines.push_back(GraphLine{{{x1, y1}, {x2, y2}}, ScreenBlack, 1, true, {}});
    }

private:
    GraphDrawing& out_;
    const GraphMetrics& m_;
};

bool rmsScale(const CPravolinDoc& d) { return d.LocalizationTest && d.SpeakerLocation != 2; }

// The axis of trial (or run) numbers 1 to `count` across `W` pixels. It
// starts at number 1 and ends at `last`; labels step evenly by `step` from
// 1 to `last`, and a number's point and its label share one x.
struct CountAxis {
    int last = 2;
    int step = 1;
    int x(int left, int W, int number) const {
        return left + static_cast<int>(static_cast<long long>(number - 1) * W / (last - 1));
    }
};

// The labels end at the last number when an even step gives a readable
// scale (at least 4 steps unless there are fewer numbers, as close to 10
// steps as the width allows); otherwise a round step (1, 2, 5, 10, 20, ...)
// takes the axis on to the first label past the last number.
CountAxis countAxis(int count, int W, const Plot& p) {
    const int digit = std::max(1, p.width(GraphFont::Info, "0"));
    const auto fits = [&](int steps, int last) {
        const int pitch = p.width(GraphFont::Info, format("%d", last)) + 2 * digit;
        return steps <= W / pitch;
    };
    const int span = count - 1;
    int best = 0;
    for (int steps = 1; steps <= std::min(span, MaxTokens); ++steps) {
        if (span % steps != 0 || !fits(steps, count) || (steps < 4 && steps < span)) continue;
        if (best == 0 || std::abs(steps - 10) < std::abs(best - 10) ||
            (std::abs(steps - 10) == std::abs(best - 10) && steps > best))
            best = steps;
    }
    if (best > 0) return CountAxis{count, span / best};
    for (int round = 1; round <= 10000000; round *= 10)
        for (int step : {round, 2 * round, 5 * round}) {
            const int steps = std::max(1, (span + step - 1) / step);
            if (steps <= 10 && fits(steps, 1 + steps * step)) return CountAxis{1 + steps * step, step};
        }
    return CountAxis{std::max(2, count), std::max(1, span)};  // too narrow for any label but the ends
}

// The labels of the count axis under the frame, with a dotted line at each
// one inside it.
void drawCountAxis(Plot& p, const CountAxis& a, int left, int top, int right, int bottom) {
    const int W = right - left;
    for (int number = 1; number <= a.last; number += a.step) {
        const int x = a.x(left, W, number);
        if (number > 1 && number < a.last) p.dotted(x, top, x, bottom);
        p.under(x, bottom, format("%d", number));
    }
}

}  // namespace

GraphDrawing scoresOverTrialsDrawing(const CPravolinDoc& d, int clientWidth, int clientHeight, const GraphMetrics& m) {
    GraphDrawing out;
    Plot p(out, m);
    out.left = 100;
    out.top = 100;
    out.right = clientWidth - 20;
    out.bottom = clientHeight - 100;
    const int left = out.left, top = out.top, right = out.right, bottom = out.bottom;
    const int W = right - left, H = bottom - top;

    p.centred(left, top - 100, right, top, "Recognition Scores Over Trials", ScreenBlack, GraphFont::Title);
    p.centred(left, bottom, right, bottom + 100, "Number of Trials", ScreenBlack, GraphFont::Text);
    const std::string yTitle = rmsScale(d) ? "RMS Error: (degree)" : "Percent Correct (%)";
    p.vertical((100 - p.height(GraphFont::Vertical)) / 2, bottom, H, yTitle, ScreenBlack);

    const int t = std::clamp(d.CurrentTrial, 0, MaxTokens);
    p.leftOf(left, top, "100");
    p.leftOf(left, bottom, "0");
    for (int k = 1; k <= 9; ++k) {
        const int y = top + k * H / 10;
        p.dotted(left, y, right, y);
        p.leftOf(left, y, format("%d", 100 - 10 * k));
    }
    const CountAxis axis = countAxis(t, W, p);
    drawCountAxis(p, axis, left, top, right, bottom);

    if (t > 0) {
        // The score after trial i + 1, at that trial's number.
        GraphLine curve{{}, ScreenBlue, 2, false, {}};
        for (int i = 0; i < t; ++i) {
            const int x = axis.x(left, W, i + 1);
            const int y = bottom - static_cast<int>(H * d.ScoreHistory[static_cast<std::size_t>(i)] * 0.01);
            curve.points.push_back({x, y});
            curve.markers.push_back(GraphMarker{x, y, false, ScreenRed, true, 0});
        }
        out.lines.push_back(std::move(curve));
    }

    if (d.WordTraining) {
        const std::vector<std::string> labels = {"Total Trials:", "Current Trial:", "Correct Trials:",
                                                 rmsScale(d) ? "RMS Error:" : "Percent Correct:"};
        int widest = 0;
        for (const char* s : {"Total Trials:", "Current Trial:", "Correct Trials:", "Percent Correct:"})
            widest = std::max(widest, p.width(GraphFont::Info, s));
        const std::vector<std::string> values = {format("%d", d.TrialCount), format("%d", d.CurrentTrial),
                                                 format("%d", d.CorrectCount), formatReal("%5.2f", d.RunScore)};
        const int h = p.height(GraphFont::Info);
        for (int i = 0; i < 4; ++i) {
            p.put(120, 120 + i * h, labels[static_cast<std::size_t>(i)], ScreenBlue, GraphFont::Info);
            p.put(140 + widest, 120 + i * h, values[static_cast<std::size_t>(i)], ScreenBlue, GraphFont::Info);
        }
    }
    return out;
}

GraphDrawing scoresOverTimeDrawing(const CPravolinDoc& d, int clientWidth, int clientHeight, const GraphMetrics& m) {
    GraphDrawing out;
    out.textured = true;
    Plot p(out, m);
    const bool second = d.PageTetris.AdaptiveTraining != 0;
    const bool noise = d.PageNoise.NoiseEnabled != 0;
    const int W = std::max(0, (clientWidth - (second ? 200 : 140)) / 10 * 10);
    const int H = std::max(0, (clientHeight - 200) / 10 * 10);
    out.left = 100;
    out.top = 120;
    out.right = out.left + W;
    out.bottom = out.top + H;
    const int left = out.left, top = out.top, right = out.right, bottom = out.bottom;

    const std::string title = !second ? "Recognition Scores Over Times"
                              : noise ? "Recognition Scores and SNR Over Times"
                                      : "Recognition Scores and Levels Over Times";
    p.centred(left, top - 100, right, top - 100 + p.height(GraphFont::Title), title, ScreenBlack, GraphFont::Title,
              false);
    const int th = p.height(GraphFont::Text);
    const std::string who = " " + d.SubjectConfigDlg.SubjectLastName + ", " + d.SubjectConfigDlg.SubjectFirstName + "(" +
                            d.CurrentSessionName + "): " + d.TestName + " ";
    p.centred(left, top - th - 20, right, top - 20, who, ScreenYellow, GraphFont::Text, true, true);
    p.centred(left, bottom, right, bottom + 80, "Number of Tests", ScreenBlack, GraphFont::Text);
    p.vertical((100 - p.height(GraphFont::Vertical)) / 2, bottom, H,
               rmsScale(d) ? "RMS Error (degree)" : "Percent Correct (%)", ScreenBlue);
    if (second) p.vertical(right + 30, bottom, H, noise ? "Adaptive Noise (dB)" : "Adaptive Levels", ScreenRed);

    p.leftOf(left, top, "100");
    p.leftOf(left, bottom, "0");
    const int L = d.LevelTableRows;
    // Levels 1 to q x 10 + 1 from the bottom to the top, q levels a tenth
    // (at least one); a level's point and its label share one y. With noise
    // the labels give the signal-to-noise ratio of each level's row, 18 dB
    // less 2 dB a row.
    const int q = std::max(1, static_cast<int>(L * 0.1 + 0.99));
    auto levelLabel = [noise](int level) { return format("%d", noise ? 18 - 2 * (level - 1) : level); };
    if (second) {
        p.rightOf(right, top, levelLabel(q * 10 + 1));
        p.rightOf(right, bottom, levelLabel(1));
    }
    for (int k = 1; k <= 9; ++k) {
        const int y = top + k * H / 10;
        p.dotted(left, y, right, y);
        p.leftOf(left, y, format("%d", 100 - 10 * k));
        if (second) p.rightOf(right, y, levelLabel(q * (10 - k) + 1));
    }
    const int c = std::clamp(d.ProgressCount, 0, static_cast<int>(std::min(d.ProgressScores.size(), d.ProgressLevels.size())));
    const CountAxis axis = countAxis(c, W, p);
    drawCountAxis(p, axis, left, top, right, bottom);

    GraphLine scores{{}, ScreenBlue, 2, false, {}};
    GraphLine levels{{}, ScreenRed, 2, false, {}};
    for (int i = 0; i < c; ++i) {
        const auto ii = static_cast<std::size_t>(i);
        const int x = axis.x(left, W, i + 1);
        const int y = bottom - static_cast<int>(H * d.ProgressScores[ii] * 0.01);
        scores.points.push_back({x, y});
        scores.markers.push_back(GraphMarker{x, y, false, ScreenRed, false, ScreenRed});
        if (second) {
            const int ly = bottom - static_cast<int>((d.ProgressLevels[ii] - 1LL) * H / (q * 10));
            levels.points.push_back({x, ly});
            levels.markers.push_back(GraphMarker{x, ly, true, ScreenBlue, false, ScreenBlue});
        }
    }
    if (c > 0) {
        out.lines.push_back(std::move(scores));
        if (second) out.lines.push_back(std::move(levels));
    }
    return out;
}

}  // namespace pv
