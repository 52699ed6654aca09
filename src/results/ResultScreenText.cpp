// Layout of the result screens: the score summary shared by the run screens,
// the confusion, feature and category tables, the trial list and the project
// information. Everything is measured with the screen font's metrics that
// the caller passes in.
#include "results/ResultScreenText.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>

#include "document/PravolinDoc.h"
#include "platform/CNumbers.h"
#include "results/ReportFiles.h"

namespace pv {
namespace {

// Distances in this file are in the units of the caller's text metrics: horizontal gaps are fixed
// constants, while vertical positions are Top plus a whole number of line heights.
constexpr int Left = 40;          // left edge of the run result screens
constexpr int Top = 20;           // first line
constexpr int ValueGap = 20;      // between a label column and its values
constexpr int CellPadding = 16;   // added to the widest cell text of a table
constexpr int ColumnGap = 40;     // between the left part and the right-hand column
constexpr int CategoryGap = 80;   // trial list screen: summary values to category column
constexpr int InfoLeft = 20;      // project information
constexpr int InfoValueGap = 40;

// Index conversion without a check: a negative int would wrap to a huge index, so values from the
// document are clamped or range-checked before they get here.
std::size_t ix(int i) { return static_cast<std::size_t>(i); }
// Bounds a count from the document by the size of the array it runs over; a negative count becomes
// 0, so the loops using it simply do not run.
int clampCount(int n, int limit) { return std::clamp(n, 0, limit); }

// Strips spaces and tabs from both ends. Blank or empty text returns early, because substr with
// npos as its start would throw.
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return std::string();
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Collects items and keeps the right edge of what was placed.
class Canvas {
public:
    // Keeps references to both arguments, so the drawing and the metrics must outlive the canvas;
    // items go straight into the caller's list in the order they are placed.
    Canvas(ScreenDrawing& out, const TextMeasure& m) : out_(out), m_(m) {}
    // Without a width function each text measures 0, since calling an empty std::function would
    // throw.
    int width(const std::string& s) const { return m_.width ? m_.width(s) : 0; }
    int h() const { return m_.lineHeight; }
    // Places a text; returns its width.
    int put(int x, int y, const std::string& text, std::uint32_t color) {
        const int w = width(text);
        out_.items.push_back(ScreenItem{x, y, text, color});
        // The edge only grows here, so the order in which texts are placed does not matter. An
        // empty text still raises it to its x.
        right_ = std::max(right_, x + w);
        return w;
    }
    // Places a text centred in a column.
    void putCentred(int columnX, int columnWidth, int y, const std::string& text, std::uint32_t color) {
        // Half of the spare width goes to the left of the text: a 10 wide text in a 26 wide column
        // starts 8 right of the column's edge.
        put(columnX + (columnWidth - width(text)) / 2, y, text, color);
    }
    int widest(const std::vector<std::string>& texts) const {
        int w = 0;
        for (const std::string& t : texts) w = std::max(w, width(t));
        return w;
    }
    // The right edge of everything placed since the last reset.
    int right() const { return right_; }
    // Sets the edge outright, even to a smaller value, so that a later column can be measured
    // apart from what was placed before it.
    void resetRight(int r) { right_ = r; }

private:
    ScreenDrawing& out_;
    const TextMeasure& m_;
    int right_ = 0;
};

// Number of trials whose per-trial entries may be read: the smaller of the two counters, kept
// within the arrays. Current trial 12 of 10 gives 10, and a negative counter gives 0.
int answeredTrials(const CPravolinDoc& d) { return std::clamp(std::min(d.CurrentTrial, d.TrialCount), 0, MaxTokens); }

// Clamps the token found at the position, not the position itself; callers pass positions below
// answeredTrials.
int tokenAt(const CPravolinDoc& d, int position) { return std::clamp(d.TrialOrder[ix(position)], 0, MaxTokens - 1); }

// Where the summary ended up, so that the caller can put its table below it and its right-hand
// column beside it.
struct Summary {
    int valueX = 0;       // left edge of the values
    int valueEnd = 0;     // valueX + the widest value
    int testPeriodY = 0;  // line of "Test Period:"
};

// Draws one label and value per line from Top down and returns the positions the rest of the
// screen depends on, so it has to run before the tables are placed.
Summary scoreSummary(const CPravolinDoc& d, Canvas& c) {
    const int h = c.h();
    const int features = d.FeatureOn ? clampCount(d.FeatureCount, MaxFeatures) : 0;
    // The value column is placed by this fixed list rather than by the rows drawn:
    // "Response(T/C/W):" is measured but gets no row, and "Percent Correct:" counts even when "RMS
    // Error:" is shown in its place.
    std::vector<std::string> measured = {"Total Trials:",   "Current Trial:",   "Correct Trials:",
                                         "Percent Correct:", "Response(T/C/W):", "Test Period:"};
    for (int f = 0; f < features; ++f) measured.push_back(d.FeatureNames[ix(f)] + ":");
    Summary s;
    s.valueX = Left + c.widest(measured) + ValueGap;

    int line = 0;
    int widestValue = 0;
    // Advances one line on each call, even when label and value are both empty, which is how a
    // blank line is made.
    auto row = [&](const std::string& label, const std::string& value) {
        const int y = Top + line * h;
        if (!label.empty()) c.put(Left, y, label, ScreenBlack);
        if (!value.empty()) widestValue = std::max(widestValue, c.put(s.valueX, y, value, ScreenBlack));
        ++line;
    };
    row("Total Trials:", format("%d", d.TrialCount));
    row("Current Trial:", format("%d", d.CurrentTrial));
    row("Correct Trials:", format("%d", d.CorrectCount));
    // The same condition makes testResultsDrawing add the error of each loudspeaker; keep the two
    // in step.
    const bool rms = d.LocalizationTest && d.SpeakerLocation != 2;
    row(rms ? "RMS Error:" : "Percent Correct:", pv::formatReal("%5.2f", d.RunScore));
    for (int f = 0; f < features; ++f)
        row(d.FeatureNames[ix(f)] + ":", pv::formatReal("%5.2f", d.FeatureInfoPercent[ix(f)]) + " and " +
                                             pv::formatReal("%5.2f", d.FeatureCorrectPercent[ix(f)]) + " (%)");
    if (d.PageTrain.RepeatUntilCorrect) {
        // The run keeps the wrong attempts of each position apart from its
        // reaction time; their mean + 1 is the mean number of presentations.
        const int answered = answeredTrials(d);
        double mean = 0.0;
        // With no answered trial the mean stays 0 and the row shows 1.00. Wrong attempts of 0, 2
        // and 1 have a mean of 1 and show 2.00.
        if (answered > 0) {
            double sum = 0.0;
            for (int t = 0; t < answered; ++t) sum += d.WrongAttempts[ix(t)];
            mean = sum / answered;
        }
        row("Mean Repeats:", pv::formatReal("%4.2f", mean + 1.0) + " (times)");
    } else {
        // Holds the place of the repeats row, so "Test Period:" stays on the same line in both
        // cases.
        row("", "");
    }
    // Taken before row() advances the line. Without features this is the sixth line: with a line
    // height of 16, 20 + 5 * 16 = 100.
    s.testPeriodY = Top + line * h;
    row("Test Period:", d.StartTimeText + " - " + d.EndTimeText);
    s.valueEnd = s.valueX + widestValue;
    return s;
}

// The token-category tables from (x, y) downwards; returns the bottom.
int categoryTables(const CPravolinDoc& d, Canvas& c, int x, int y, bool fusionVariant) {
    const int h = c.h();
    const int categories = clampCount(d.CategoryCount, MaxCategoryRows);
    const int answered = answeredTrials(d);
    const int choices = clampCount(d.ChoiceCount, MaxChoices);
    // A choice outside the offered range rates 0, yet its trial still counts in the divisor of the
    // mean.
    auto rating = [&](int choice) { return choice >= 0 && choice < choices ? d.RatingValues[ix(choice)] : 0.0; };
    for (int k = 0; k < categories; ++k) {
        const auto ki = ix(k);
        const int values = clampCount(d.CategoryValueCount[ki], MaxCategoryValues);
        std::vector<std::string> names, texts;
        for (int v = 0; v < values; ++v) {
            // The fusion variant works out both speakers' mean ratings from the answered trials
            // themselves; the other branch reads counts already kept in the document.
            if (fusionVariant) {
                int count = 0;
                double sum1 = 0.0, sum2 = 0.0;
                for (int t = 0; t < answered; ++t) {
                    if (d.TokenCategory[ki][ix(tokenAt(d, t))] != v) continue;
                    ++count;
                    sum1 += rating(d.FusionSpeaker1[ix(t)]);
                    sum2 += rating(d.FusionSpeaker2[ix(t)]);
                }
                // A value without trials gets no line, which also keeps the divisions below from
                // dividing by 0.
                if (count == 0) continue;
                names.push_back(d.CategoryValueNames[ki][ix(v)]);
                texts.push_back(pv::formatReal("%4.1f", sum1 / count) + " " + pv::formatReal("%4.1f", sum2 / count));
            } else {
                const int trials = d.CategoryTrialCounts[ki][ix(v)];
                if (trials <= 0) continue;
                // Rating tests show the exact sum of the ratings and its mean.
                names.push_back(d.CategoryValueNames[ki][ix(v)]);
                texts.push_back(pv::categoryScoreText(d.RatingListOn != 0, d.CategoryCorrectCounts[ki][ix(v)],
                                                      d.CategoryRatingSums[ki][ix(v)], trials));
            }
        }
        c.put(x, y, d.CategoryNames[ki], ScreenRed);
        // Measured from the names that are really listed, so each category's values align among
        // themselves but not with those of the next category.
        const int s = c.widest(names) + ValueGap;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const int ly = y + static_cast<int>(i + 1) * h;
            c.put(x, ly, names[i], ScreenBlue);
            c.put(x + s, ly, texts[i], ScreenBlack);
        }
        // The header, the listed values and one blank line: three values move y down by five
        // lines. A category with no listed value still takes two.
        y += (static_cast<int>(names.size()) + 2) * h;
    }
    return y;
}

// The loudspeaker's RMS error in degrees from row i of the confusion matrix.
double speakerError(const CPravolinDoc& d, int i, int choices) {
    double n = 0.0, s = 0.0;
    for (int j = 0; j < choices; ++j) {
        const double count = d.ConfusionMatrix[ix(i)][ix(j)];
        // The error grows with the distance between the speaker played (row) and the one answered
        // (column). At a separation of 15, two right answers and one a speaker away give sqrt(225
        // / 3), about 8.66.
        const double degrees = std::abs(j - i) * d.ASIOControl.SpeakerSeparation;
        n += count;
        s += count * degrees * degrees;
    }
    // A speaker with no responses has no error to compute; 999.9 is shown instead of dividing by
    // 0.
    return n == 0.0 ? 999.9 : std::sqrt(s / n);
}

// The labels lie in one flat array with MaxTokenTexts entries per token. An answer or response
// outside that range yields an empty text, but the token must already be valid.
std::string tokenText(const CPravolinDoc& d, int token, int index) {
    if (index < 0 || index >= MaxTokenTexts) return std::string();
    return d.TokenLabels[ix(token) * MaxTokenTexts + ix(index)];
}

// A confusion table: the shown rows on consecutive lines from y0, one
// column per value (an empty column where it is not shown), counts centred,
// the diagonal red, other counts blue, "-" for 0 in black.
struct MatrixTable {
    // Number of values: the labels, columnShown and both arguments of count run over 0 .. n - 1,
    // while rows may hold fewer.
    int n = 0;
    std::vector<int> rows;              // the shown rows, in order
    std::vector<std::string> labels;    // drawn, per value
    // Kept apart from the drawn labels because the measured form can carry a trailing space that
    // is not drawn.
    std::vector<std::string> measured;  // measured for the label column
    std::vector<bool> columnShown;
    std::function<int(int, int)> count;
};

// Returns the table's right edge.
int matrixTable(Canvas& c, int y0, const MatrixTable& t) {
    const int h = c.h();
    auto cellText = [&](int r, int k) {
        const int count = t.count(r, k);
        return count == 0 ? std::string("-") : format("%d", count);
    };
    const int L = c.widest(t.measured);
    // Covers hidden rows and columns too, so the column width does not change with which choices
    // are shown.
    int widestCell = 0;
    for (int r = 0; r < t.n; ++r)
        for (int k = 0; k < t.n; ++k) widestCell = std::max(widestCell, c.width(cellText(r, k)));
    const int C = widestCell + CellPadding;
    // With Left 40, a label width of 60 and the gap of 20, the columns start at 120; four columns
    // of 40 then end at 280.
    const int columnsX = Left + L + ValueGap;
    for (std::size_t row = 0; row < t.rows.size(); ++row) {
        const int r = t.rows[row];
        // Uses the position in the list, not the value r: hidden rows close up, whereas a hidden
        // column leaves its space empty because its x comes from k.
        const int y = y0 + static_cast<int>(row) * h;
        c.put(Left, y, t.labels[ix(r)], ScreenBlack);
        for (int k = 0; k < t.n; ++k) {
            if (!t.columnShown[ix(k)]) continue;
            const int count = t.count(r, k);
            const std::uint32_t color = count == 0 ? ScreenBlack : (k == r ? ScreenRed : ScreenBlue);
            c.putCentred(columnsX + k * C, C, y, cellText(r, k), color);
        }
    }
    return columnsX + t.n * C;
}

}  // namespace

// Rates each pair by the share of mix-ups in its four cells. Mix-ups of 2 and 1 beside diagonals
// of 4 and 5 give 3 / 12 = 0.25. Without mix-ups the result is (0, 1), so with n = 1 the second
// index lies outside the matrix side and the caller must check it.
std::pair<int, int> mostConfusedPair(const std::vector<std::array<int, 100>>& m, int n) {
    std::pair<int, int> best{0, 1};
    double bestRatio = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const double a = static_cast<double>(m[ix(i)][ix(j)]) + m[ix(j)][ix(i)];
            const double b = a + m[ix(i)][ix(i)] + m[ix(j)][ix(j)];
            // b > 0 skips pairs without data, and the strict comparison keeps the first pair found
            // when two ratios are equal.
            if (b > 0 && a / b > bestRatio) {
                bestRatio = a / b;
                best = {i, j};
            }
        }
    return best;
}

ScreenDrawing accumulatedMatrixDrawing(const CPravolinDoc& d, const TextMeasure& m) {
    ScreenDrawing out;
    const int n = clampCount(d.AccumulatedMatrixSide, MaxChoices);
    // An empty drawing, with no items, is the answer when there is nothing accumulated; the same
    // goes for a total of 0, which would otherwise divide the percentage below.
    if (!d.AccumulatedMatrixValid || n <= 0) return out;
    const auto& mx = d.AccumulatedMatrix;
    long long total = 0, diagonal = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            total += mx[ix(i)][ix(j)];
            if (i == j) diagonal += mx[ix(i)][ix(j)];
        }
    if (total <= 0) return out;

    Canvas c(out, m);
    const int h = c.h();
    const int valueX = Left + c.widest({"Total Trials:", "Correct Trials:", "Percent Correct:"}) + ValueGap;
    int valueEnd = valueX;
    auto row = [&](int line, const std::string& label, const std::string& value) {
        c.put(Left, Top + line * h, label, ScreenBlack);
        valueEnd = std::max(valueEnd, valueX + c.put(valueX, Top + line * h, value, ScreenBlack));
    };
    row(0, "Total Trials:", format("%lld", total));
    row(1, "Correct Trials:", format("%lld", diagonal));
    row(2, "Percent Correct:", formatReal("%5.2f", static_cast<double>(diagonal) / static_cast<double>(total) * 100.0));
    c.put(Left, Top + 4 * h, "Accumulated Confusion Matrices:", ScreenBlack);
    const int y1 = Top + 5 * h;

    std::vector<std::string> names;
    const int k = std::clamp(d.PageTetris.TrackedPhoneme, 0, MaxCategoryRows - 1);
    // Word training names the rows after the values of the tracked phoneme's category; a row
    // beyond that name table gets an empty name, since the matrix side is bounded by MaxChoices
    // instead.
    for (int i = 0; i < n; ++i)
        names.push_back(d.WordTraining ? (i < MaxCategoryValues ? d.CategoryValueNames[ix(k)][ix(i)] : std::string())
                                       : d.ChoiceLabels[ix(i)]);
    MatrixTable table;
    table.n = n;
    for (int i = 0; i < n; ++i) {
        table.rows.push_back(i);
        table.labels.push_back(names[ix(i)] + ":");
        table.measured.push_back(names[ix(i)] + ": ");
    }
    table.columnShown.assign(ix(n), true);
    // Captures the document's matrix by reference; the table is used up within this function, so
    // the reference stays valid.
    table.count = [&mx](int r, int col) { return mx[ix(r)][ix(col)]; };
    const int tableRight = matrixTable(c, y1, table);

    const auto [a, b] = mostConfusedPair(mx, n);
    c.put(Left, y1 + (n + 1) * h, "Most Confused Phonetic Pairs:", ScreenBlack);
    const int pairY = y1 + (n + 2) * h;
    // With a single value mostConfusedPair still returns 1 as the second index, which names does
    // not have.
    const std::string second = b < n ? names[ix(b)] : std::string();
    // Added directly because Canvas::put has no parameter for the last field. The canvas therefore
    // does not count this line in its right edge.
    out.items.push_back(ScreenItem{Left, pairY, " >> " + names[ix(a)] + " vs. " + second + " << ", ScreenYellow, true});
    out.contentHeight = pairY;
    out.contentWidth = std::max(valueEnd, tableRight) + 40;
    return out;
}

ScreenDrawing testResultsDrawing(const CPravolinDoc& d, const TextMeasure& m) {
    ScreenDrawing out;
    Canvas c(out, m);
    const int h = c.h();
    const Summary s = scoreSummary(d, c);

    // The confusion table: rows of the offered choices (or of the tracked
    // phoneme's values in word training), one column per choice.
    const int y0 = s.testPeriodY + 2 * h;
    // rows lists the values that get a line, while labels, measured and columnShown have an entry
    // for each value and are indexed by the value itself.
    std::vector<int> rows;
    std::vector<std::string> labels, measured;  // drawn, and measured for the label column
    std::vector<bool> columnShown;
    int n = 0;
    if (d.WordTraining) {
        const int k = std::clamp(d.PageTetris.TrackedPhoneme, 0, MaxCategoryRows - 1);
        // Bounded by MaxChoices because these values also serve as indices into the confusion
        // matrix.
        n = clampCount(d.CategoryValueCount[ix(k)], MaxChoices);
        for (int v = 0; v < n; ++v) {
            rows.push_back(v);
            labels.push_back(d.CategoryValueNames[ix(k)][ix(v)] + ": ");
            measured.push_back(labels.back());
        }
        columnShown.assign(ix(n), true);
    } else {
        n = clampCount(d.ChoiceCount, MaxChoices);
        for (int i = 0; i < n; ++i) {
            labels.push_back(d.ChoiceLabels[ix(i)] + ":");
            measured.push_back(d.ChoiceLabels[ix(i)] + ": ");
            // A choice that is not offered keeps its label entry and its column space but gets no
            // row and no counts.
            columnShown.push_back(d.ChoiceOffered[ix(i)] != 0);
            if (d.ChoiceOffered[ix(i)]) rows.push_back(i);
        }
    }
    MatrixTable table{n, rows, labels, measured, columnShown,
                      [&d](int r, int k) { return d.ConfusionMatrix[ix(r)][ix(k)]; }};
    const int tableRight = matrixTable(c, y0, table);

    // The right-hand column.
    const int x2 = ColumnGap + std::max(s.valueEnd, tableRight);
    int y = Top;
    // x2 already lies beyond the summary and the table, so measuring can restart here; if the
    // right-hand column stays empty, the content width is x2.
    c.resetRight(x2);
    if (d.FeatureOn && !d.WordTraining) {
        const int features = clampCount(d.FeatureCount, MaxFeatures);
        for (int f = 0; f < features; ++f) {
            const auto fi = ix(f);
            const int classes = clampCount(d.FeatureValueCount[fi], MaxChoices);
            // counts is filled row by row and read back as r * classes + k: with three classes,
            // row 1 and column 2 is entry 5. Keep both loops in the same order.
            std::vector<std::string> names, counts;
            for (int r = 0; r < classes; ++r) {
                names.push_back(d.FeatureValueNames[fi][ix(r)]);
                for (int k = 0; k < classes; ++k) counts.push_back(format("%d", d.FeatureMatrices[fi][ix(r)][ix(k)]));
            }
            const int cw = c.widest(counts) + CellPadding;
            const int cx = x2 + c.widest(names) + ValueGap;
            c.put(x2, y, d.FeatureNames[fi], ScreenRed);
            for (int r = 0; r < classes; ++r) {
                const int ly = y + (r + 1) * h;
                c.put(x2, ly, names[ix(r)], ScreenBlue);
                for (int k = 0; k < classes; ++k)
                    c.putCentred(cx + k * cw, cw, ly, counts[ix(r * classes + k)], ScreenBlack);
            }
            // Header, one line per class and a blank line; y then carries on into the category
            // tables and the speaker errors, which stack in the same column.
            y += (classes + 2) * h;
        }
    }
    if (d.CategoryOn && !d.WordTraining) y = categoryTables(d, c, x2, y, d.FusionTest != 0);
    if (d.LocalizationTest && d.SpeakerLocation != 2) {
        const int choices = clampCount(d.ChoiceCount, MaxChoices);
        for (int i = 0; i < choices; ++i) {
            const std::string text = format("Speaker #%d RMS Error:  ", i + 1) + pv::formatReal("%5.2f", speakerError(d, i, choices));
            c.put(x2, y, trim(text), ScreenBlack);
            y += h;
        }
    }
    out.contentWidth = c.right();
    // Reserves a line for each of the n values, although rows that are not offered take none, and
    // compares that with the bottom of the right-hand column.
    out.contentHeight = std::max(y0 + n * h, y);
    return out;
}

ScreenDrawing trialListDrawing(const CPravolinDoc& d, const TextMeasure& m) {
    ScreenDrawing out;
    Canvas c(out, m);
    const int h = c.h();
    const Summary s = scoreSummary(d, c);
    const int y0 = s.testPeriodY + 2 * h;
    const int answered = answeredTrials(d);
    for (int t = 0; t < answered; ++t) {
        const int token = tokenAt(d, t);
        // The answer and the response are both indices into the texts of this trial's token, so
        // each line shows that token's own labels.
        const int answer = d.CorrectAnswerAt(t);
        const int response = d.Responses[ix(t)];
        const bool same = answer == response;
        c.put(Left, y0 + t * h, tokenText(d, token, answer) + (same ? " ==>> " : " >>>> ") + tokenText(d, token, response),
              same ? ScreenRed : ScreenBlack);
    }
    // The trial list can be wider than where the category column starts:
    // the content takes the wider of the two, so every line can be scrolled to.
    const int listRight = c.right();
    // Starts from the summary values alone; the list below does not push the column to the right.
    const int cx = s.valueEnd + CategoryGap;
    // Must come after listRight is read, as it discards the edge of the summary and the list.
    c.resetRight(cx);
    int bottom = Top;
    // Passes false, so this screen shows the stored counts even in a fusion test, unlike
    // testResultsDrawing.
    if (d.CategoryOn && !d.WordTraining) bottom = categoryTables(d, c, cx, Top, false);
    out.contentWidth = std::max(c.right(), listRight);
    out.contentHeight = std::max(y0 + answered * h, bottom);
    return out;
}

ScreenDrawing projectInfoDrawing(const CPravolinDoc& d, const TextMeasure& m) {
    ScreenDrawing out;
    Canvas c(out, m);
    const int h = c.h();
    const int choices = clampCount(d.ChoiceCount, MaxChoices);
    const int tokens = clampCount(d.TokenCount, MaxTokens);

    const std::vector<std::pair<std::string, std::string>> header = {
        {"Subject Name:", d.SubjectConfigDlg.SubjectLastName + ", " + d.SubjectConfigDlg.SubjectFirstName + " (" +
                              d.CurrentSessionName + ")"},
        {"Configuration File:", d.SubjectConfigDlg.ConfigFile},
        {"Project Name:", d.SubjectConfigDlg.ChosenProjectName()},
        {"Project Title:", d.ProjectTitle},
        {"Path of Speech Tokens:", d.TokenPath},
        {"Number of Choice:", format("%d", d.ChoiceCount)},
        {"Tokens,Repeat,Trials:", format("%d, %d, %d", d.TokenCount, d.PageShow.SetRepeats, d.TrialCount)},
        {"The Working Path: ", d.ProgramFolder},
    };
    // The values share one column, placed after the widest label.
    int labelWidth = 0;
    for (const auto& [label, value] : header) labelWidth = std::max(labelWidth, c.width(label));
    const int valueX = InfoLeft + labelWidth + InfoValueGap;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const int y = Top + static_cast<int>(i) * h;
        c.put(InfoLeft, y, header[i].first, ScreenBlack);
        c.put(valueX, y, header[i].second, ScreenBlue);
    }

    // A table of columns: each a red header and one entry per row below it,
    // starting 40 right of the end of the widest text of the column before.
    struct Column {
        std::string header;
        std::vector<std::string> entries;
        std::uint32_t color;
    };
    auto table = [&](const std::vector<Column>& columns, int y) {
        int x = InfoLeft;
        for (const Column& col : columns) {
            int w = c.put(x, y, col.header, ScreenRed);
            for (std::size_t r = 0; r < col.entries.size(); ++r)
                w = std::max(w, c.put(x, y + static_cast<int>(r + 1) * h, col.entries[r], col.color));
            x += w + InfoValueGap;
        }
    };

    int y = Top + 9 * h;
    if (!d.WordTraining) {
        std::vector<Column> cols;
        Column lists{"Lists", {}, ScreenBlack};
        for (int i = 0; i < choices; ++i) lists.entries.push_back(d.ChoiceLabels[ix(i)]);
        cols.push_back(lists);
        if (d.PageLayout.ShortcutsOn) {
            Column map{"Map", {}, ScreenBlue};
            const std::string& keys = d.PageLayout.ShortcutMap;
            // One key character per choice; a map shorter than the choices leaves the remaining
            // entries empty, so the rows still line up with the lists.
            for (int i = 0; i < choices; ++i)
                map.entries.push_back(ix(i) < keys.size() ? std::string(1, keys[ix(i)]) : std::string());
            cols.push_back(map);
        }
        const int features = d.FeatureOn ? clampCount(d.FeatureCount, MaxFeatures) : 0;
        for (int f = 0; f < features; ++f) {
            Column feature{d.FeatureNames[ix(f)], {}, ScreenBlue};
            for (int i = 0; i < choices; ++i) {
                const int code = d.FeatureCodes[ix(f)][ix(i)];
                // An out-of-range code gives an empty entry instead of being skipped, because an
                // entry's position is what ties it to its row.
                feature.entries.push_back(code >= 0 && code < ProjectData::MaxFeatureValues
                                              ? d.FeatureValueNames[ix(f)][ix(code)]
                                              : std::string());
            }
            cols.push_back(feature);
        }
        Column bitmap{"Bitmap", {}, ScreenBlack};
        for (int i = 0; i < choices; ++i) bitmap.entries.push_back(d.ChoicePictures[ix(i)]);
        cols.push_back(bitmap);
        table(cols, y);
        // Header, choices and a blank line. In word training this table is left out, and the token
        // table starts at its place.
        y += (choices + 2) * h;
    }

    std::vector<Column> cols;
    Column number{"No", {}, ScreenBlack}, file{"Wave File", {}, ScreenBlue}, choice{"Choice", {}, ScreenBlue};
    for (int t = 0; t < tokens; ++t) {
        number.entries.push_back(format("%d", t + 1));
        file.entries.push_back(d.TokenFiles[ix(t)]);
        const int a = d.TokenAnswer[ix(t)];
        // A token without a valid answer index gets an empty cell, which keeps the later rows on
        // their lines.
        choice.entries.push_back(a >= 0 && a < MaxChoices ? d.ChoiceLabels[ix(a)] : std::string());
    }
    cols.push_back(number);
    cols.push_back(file);
    if (!d.WordTraining) cols.push_back(choice);
    if (d.CategoryOn) {
        const int categories = clampCount(d.CategoryCount, MaxCategoryRows);
        for (int k = 0; k < categories; ++k) {
            Column cat{d.CategoryNames[ix(k)], {}, ScreenBlack};
            for (int t = 0; t < tokens; ++t) {
                const int v = d.TokenCategory[ix(k)][ix(t)];
                cat.entries.push_back(v >= 0 && v < MaxCategoryValues ? d.CategoryValueNames[ix(k)][ix(v)]
                                                                      : std::string());
            }
            cols.push_back(cat);
        }
    }
    table(cols, y);
    out.contentWidth = c.right();
    // The header line plus one line per token below the start of the second table.
    out.contentHeight = y + (tokens + 1) * h;
    return out;
}

// Offsets are 0 or negative: the drawing moves left and up as the user scrolls. Each key moves by
// half the client size, and the result tells whether either offset changed.
bool scrollResultOffsets(ScrollKey key, int clientWidth, int clientHeight, int contentWidth, int contentHeight,
                         int& offsetX, int& offsetY) {
    const int hw = clientWidth / 2, hh = clientHeight / 2;
    const int oldX = offsetX, oldY = offsetY;
    switch (key) {
    case ScrollKey::Left:
        // Stops at the left edge: with a client width of 500, an offset of -100 plus 250 is cut to
        // 0.
        if (offsetX < 0) offsetX = std::min(0, offsetX + hw);
        break;
    case ScrollKey::Right:
        // 2 * hw - offsetX is the content position at the right of the window. With a width of 500
        // and content of 700, offset 0 moves to -250; there 750 is past the content, so another
        // press does nothing.
        if (2 * hw - offsetX < contentWidth) offsetX -= hw;
        break;
    case ScrollKey::Up:
        if (offsetY < 0) offsetY = std::min(0, offsetY + hh);
        break;
    case ScrollKey::Down:
        if (2 * hh - offsetY < contentHeight) offsetY -= hh;
        break;
    case ScrollKey::Home:
        offsetX = 0;
        offsetY = 0;
        break;
    }
    // Offsets arriving from elsewhere never move the drawing right or down.
    offsetX = std::min(offsetX, 0);
    offsetY = std::min(offsetY, 0);
    // Compared after the cut to 0, so correcting a positive offset counts as a change even when
    // the key itself moved nothing.
    return offsetX != oldX || offsetY != oldY;
}

}  // namespace pv
