// Layout of the graph screens: scores over the trials of the run and scores
// of the stored runs over time.
#include "results/ResultGraphs.h"

#include <algorithm>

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
    for (int k = 1; k <= 9; ++k) {
        const int x = left + k * W / 10;
        p.dotted(x, top, x, bottom);
        p.under(x, bottom, format("%d", t < 10 ? k : t * k / 10));
    }
    p.under(left, bottom, "0");
    p.under(right, bottom, t < 10 ? std::string("10") : format("%d", t));

    if (t > 0) {
        const double step = t < 10 ? W * 0.1 : static_cast<double>(W) / t;
        GraphLine curve{{}, ScreenBlue, 2, false, {}};
        for (int i = 0; i < t; ++i) {
            const int x = left + static_cast<int>(i * step);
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
    // Levels are drawn on a scale of q x 10; at least one level per tenth.
    const int q = std::max(1, static_cast<int>(L * 0.1 + 0.99));
    if (second) {
        p.rightOf(right, top, format("%d", noise ? (10 - L) * 2 : q * 10 + 1));
        p.rightOf(right, bottom, noise ? "18" : "1");
    }
    for (int k = 1; k <= 9; ++k) {
        const int y = top + k * H / 10;
        p.dotted(left, y, right, y);
        p.leftOf(left, y, format("%d", 100 - 10 * k));
        if (second) p.rightOf(right, y, format("%d", noise ? 20 + 2 * ((L - 1) * k / 10 - L) : q * (10 - k) + 1));
    }
    const int c = std::clamp(d.ProgressCount, 0, static_cast<int>(std::min(d.ProgressScores.size(), d.ProgressLevels.size())));
    const int mm = static_cast<int>(c * 0.1 + 0.99);
    for (int k = 1; k <= 9; ++k) {
        const int x = left + k * W / 10;
        p.dotted(x, top, x, bottom);
        p.under(x, bottom, format("%d", c < 10 ? k + 1 : mm * k + 1));
    }
    p.under(left, bottom, "1");
    p.under(right, bottom, c < 10 ? std::string("11") : format("%d", mm * 10 + 1));

    const double step = c == 0 ? W : c < 10 ? W * 0.1 : static_cast<double>(W) / (mm * 10);
    GraphLine scores{{}, ScreenBlue, 2, false, {}};
    GraphLine levels{{}, ScreenRed, 2, false, {}};
    for (int i = 0; i < c; ++i) {
        const auto ii = static_cast<std::size_t>(i);
        const int x = left + static_cast<int>(i * step);
        const int y = bottom - static_cast<int>(H * d.ProgressScores[ii] * 0.01);
        scores.points.push_back({x, y});
        scores.markers.push_back(GraphMarker{x, y, false, ScreenRed, false, ScreenRed});
        if (second) {
            const int ly = bottom - d.ProgressLevels[ii] * H / (q * 10);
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
