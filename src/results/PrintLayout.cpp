/*
 * Turns a run's report data, or a listener's progress over many runs, into a flat list of
 * positioned text, lines, frames and dots; nothing is drawn here. Both page functions begin with
 * the shared head, which sets the vertical cursor, and then move down the page by subtracting line
 * heights taken from the printer's metrics. Items are appended in writing order through a small
 * helper that refers to the caller's list. The test results page remembers where its matrix
 * begins, so that the subgroup column can start at the same height to the right of it. The chart's
 * gridlines and its curve use one scale, written as plain numbers in several places, which must be
 * changed together.
 */
#include "results/PrintLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/CNumbers.h"
#include "platform/TextLines.h"

namespace pv {

namespace {

// Holds references, so the measure and the list must outlive it. It keeps no cursor: callers pass
// the position and move their own y afterwards.
struct Page {
    const PrintMeasure& m;
    std::vector<PrintItem>& out;

    // `x2` matters for TextCentre, where it is the right end of the span the text is centred in;
    // other text kinds leave it 0.
    void text(int x, int y, PrintFont f, std::uint32_t rgb, const std::string& s, PrintItem::Kind k = PrintItem::Text,
              int x2 = 0) {
        PrintItem it;
        it.kind = k;
        it.font = f;
        it.rgb = rgb;
        it.x = x;
        it.y = y;
        it.x2 = x2;
        it.text = s;
        out.push_back(std::move(it));
    }
    void line(int x, int y, int x2, int y2, int pen) {
        PrintItem it;
        it.kind = PrintItem::Line;
        it.x = x, it.y = y, it.x2 = x2, it.y2 = y2, it.pen = pen;
        out.push_back(it);
    }
};

// The search starts again from the front after an erase, so an occurrence formed by the joined
// ends goes too: "abc" taken from "aabcbc" leaves "abc" and then nothing. An empty `what` must
// return first, because it would be found at 0 for ever.
std::string removeAll(std::string s, const std::string& what) {
    if (what.empty()) return s;
    for (std::size_t p; (p = s.find(what)) != std::string::npos;) s.erase(p, what.size());
    return s;
}

// Writes one block and leaves `y` on the line after it: two lines down for type 1, five for any
// other type. A null `side` gives the heading "[VOCODER_PARAMETER]", "LEFT" gives
// "[VOCODER_PARAMETER_LEFT_CHANNEL]". `right` picks between wordings and does not change which
// values are printed.
void processorBlock(Page& pg, int& y, int L, const ProcessorPrintBlock& b, const char* side, bool right) {
    const bool separate = side != nullptr;
    const std::string suffix = separate ? std::string("_") + side + "_CHANNEL]" : "]";
    if (b.ProcessorType == 1) {
        pg.text(1440, y, PrintFont::Section, PrintBlue, "[FILTERING_PARAMETER" + suffix);
        y -= L;
        pg.text(1440, y, PrintFont::Body, PrintBlack,
                format(right ? "Filter Cutoff Frequency: %5.1f - %5.1f (Hz) Slope: %d (dB/octave)"
                             : "Filter Cutoff Frequency: %5.1f - %5.1f (Hz) Slope: %d(dB/octave)",
                       b.AnalysisLowHz, b.AnalysisHighHz, b.AnalysisSlope));
        y -= L;
        return;
    }
    pg.text(1440, y, PrintFont::Section, PrintBlue, "[VOCODER_PARAMETER" + suffix);
    y -= L;
    pg.text(1440, y, PrintFont::Body, PrintBlack,
            format("The Number of Channel:  %d  Carrier Type: %s", b.ChannelCount,
                   b.CarrierType == 0 ? "NOISE" : "SINEWAVE"));
    y -= L;
    pg.text(1440, y, PrintFont::Body, PrintBlack,
            format("Analysis Frequency and Slope (Hz): %5.1f - %5.1f (Hz) and %d (dB/octave)", b.AnalysisLowHz,
                   b.AnalysisHighHz, b.AnalysisSlope));
    y -= L;
    pg.text(1440, y, PrintFont::Body, PrintBlack,
            format(right ? "Carrier Frequency and Slope (Hz): %5.1f - %5.1f (Hz) and %d (dB/octave)"
                         : "Carrier Ferquency and Slope (Hz): %5.1f - %5.1f (Hz) and %d (dB/octave)",
                   b.CarrierLowHz, b.CarrierHighHz, b.CarrierSlope));
    y -= L;
    pg.text(1440, y, PrintFont::Body, PrintBlack,
            format("Envelope Frequency and Slope:  %4.1f (Hz) and %d (dB/octave)  ", b.EnvelopeCutoffHz,
                   b.EnvelopeSlope));
    y -= L;
}

}  // namespace

PrintReport printReportFor(int displayMode) {
    if (displayMode == 9) return PrintReport::Progress;
    if (displayMode == 2 || displayMode == 10) return PrintReport::None;
    return PrintReport::TestResults;
}

std::string printDateText(std::time_t now) {
    std::string s = clockText(now);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// `y` is purely an output: whatever the caller had in it is replaced by -2880, two inches below
// the top. It comes back at the date line itself, not below it, so the caller has to step down
// before writing. With a body line of 240 the three lines lie at -2880, -3120 and -3360.
void layoutPrintHead(const PrintHead& head, const PrintMeasure& m, std::vector<PrintItem>& out, int& y) {
    Page pg{m, out};
    const int L = m.lineHeight(PrintFont::Body);
    y = -2880;
    pg.text(1440, y, PrintFont::Body, PrintBlack,
            // The listener is named in both modes, so pages of two listeners who used one session name
            // can be told apart; a page with nobody logged in keeps the bare session line.
            head.ServerMode == 1 || !head.SubjectLastName.empty() || !head.SubjectFirstName.empty()
                ? head.SubjectLastName + ", " + head.SubjectFirstName + ": " + head.CurrentSessionName
                : "Session Name: " + head.CurrentSessionName);
    y -= L;
    pg.text(1440, y, PrintFont::Body, PrintBlack, head.TaskTestName + " Result");
    y -= L;
    pg.text(1440, y, PrintFont::Note, PrintGrey, head.DateText);
}

std::vector<PrintItem> layoutProgressPage(const PrintHead& head, const ProgressPrintInput& in, const PrintMeasure& m) {
    std::vector<PrintItem> out;
    Page pg{m, out};
    int y = 0;
    layoutPrintHead(head, m, out, y);
    const int L = m.lineHeight(PrintFont::Body), T = m.lineHeight(PrintFont::Title);

    y -= 2 * T;
    pg.text(1440, y, PrintFont::Title, PrintBlack, "Testing Summary");
    y -= 2 * T;
    const std::string lines[] = {
        in.FirstTestDate.empty() ? std::string() : in.FirstTestDate + " is the first testing date for this module.",
        in.LastTestDate.empty() ? std::string() : in.LastTestDate + " is the last testing date for this module.",
        formatReal("The recognition score is %5.2f", in.FirstTestScore) + "% in the first time.",
        formatReal("The recognition score is %5.2f", in.LastTestScore) + "% in the last time.",
        formatReal("The recognition performance have improved %5.2f", in.LastTestScore - in.FirstTestScore) +
            "% during this period.",
    };
    // The lines keep their places when one is left out, so the chart stays
    // where it is on every page.
    for (const std::string& s : lines) {
        if (in.HasSummary && !s.empty()) pg.text(1440, y, PrintFont::Body, PrintBlack, s);
        y -= L;
    }

    // The chart.
    const int Y = y - 2 * T;
    // The plot area is 7200 twips wide and 3480 high. The 3480 comes back in the axis title's
    // centring, and the scale below has to fit inside it.
    const int left = 2160, right = 9360, top = Y - 720, bottom = Y - 4200;
    // The frame is white inside, so it enters the list ahead of the grid and the curve; a painter
    // going through the list in order would otherwise cover them.
    PrintItem frame;
    frame.kind = PrintItem::Frame;
    frame.x = left, frame.y = top, frame.x2 = right, frame.y2 = bottom, frame.pen = 24;
    out.push_back(frame);

    std::string lastLabel;
    for (int k = 0; k <= 10; ++k) {
        // Ten percent is 290 twips: 100 lies at top - 290, 70 (k = 3) at top - 1160 and 0 at top -
        // 3190, which leaves 290 free above and below. `scoreY` relies on the same numbers.
        const int gy = top - 290 * (k + 1);
        pg.line(left, gy, right, gy, 1);
        // A tick of 36 twips outside the frame; the label's right edge stands at its outer end.
        pg.line(2124, gy, left, gy, 1);
        lastLabel = format("%4.1f", 100.0 - 10.0 * k);
        pg.text(2124, gy, PrintFont::Number, PrintBlack, lastLabel, PrintItem::TextRight);
    }
    const std::string axis = "Percent Correct (%)";
    const int axisWidth = m.textWidth(PrintFont::Axis, axis);
    // The title runs along the frame's height: with a width of 1480 it starts (3480 - 1480) / 2 =
    // 1000 twips above the bottom. Sideways it clears the width of the last label written, the one
    // for 0, and 360 twips more.
    pg.text(left - m.textHeight(PrintFont::Axis) - (m.textWidth(PrintFont::Number, lastLabel) + 360),
            bottom + (3480 - axisWidth) / 2, PrintFont::Axis, PrintBlack, axis, PrintItem::TextTurned);
    pg.text(left, top + 144 + m.textHeight(PrintFont::Heading), PrintFont::Heading, PrintBlack,
            "Performance Assessment over Time", PrintItem::TextCentre, right);

    const int n = static_cast<int>(in.ProgressScores.size());
    // Runs per vertical gridline, so that ten gridlines span all runs: 10 runs give 1, 11 give 2,
    // and 25 give 24 / 10 + 1 = 3, labelled 1, 4, 7 and so on. Without runs, -1 / 10 truncates to
    // 0 and the step is 1; it must not be 0, since the curve divides by it.
    const int s = (n - 1) / 10 + 1 > 0 ? (n - 1) / 10 + 1 : 1;
    for (int k = 0; k < 10; ++k) {
        // The first gridline stands one step of 654 inside the left edge (2160 + 654 = 2814), and
        // the tenth at 8700 is still within the frame. The curve below uses the same origin and
        // step.
        const int gx = 2814 + 654 * k;
        if (gx >= 9354) break;
        pg.line(gx, top, gx, bottom, 1);
        pg.text(gx, bottom - 36, PrintFont::Number, PrintBlack, format("%d", 1 + k * s), PrintItem::TextCentre, gx);
    }
    pg.text(left, bottom - 36 - m.textHeight(PrintFont::Number), PrintFont::Body, PrintBlack, "Number of Runs",
            PrintItem::TextCentre, right);

    // The curve reads the first score before its loop, so an empty list must not get here; the
    // grid and labels are still drawn then.
    if (n > 0) {
        // Maps a percentage to the grid's scale: 75 gives 2175 above the zero line, so top - 1015,
        // halfway between the lines for 70 and 80. A score that is not finite is put on the zero
        // line, and the clamp comes before the cast because converting a double outside int's
        // range is undefined.
        auto scoreY = [top](double v) {
            const double p = v * 2900 * 0.01;
            return (top - 3190) + (std::isfinite(p) ? static_cast<int>(std::clamp(p, -1e6, 1e6)) : 0);
        };
        int px = 2814, py = scoreY(in.ProgressScores[0]);
        for (int i = 1; i <= n; ++i) {
            // Multiplying before dividing keeps runs between gridlines apart. With a step of 3,
            // run 4 lands at 2814 + 654, on the gridline labelled 4, and run 5 at 2814 + 872. For
            // the first run the segment has no length, as the pen starts on that point.
            const int x = 2814 + 654 * (i - 1) / s, yy = scoreY(in.ProgressScores[static_cast<std::size_t>(i - 1)]);
            PrintItem seg;
            seg.kind = PrintItem::Line;
            seg.rgb = PrintRed;
            seg.x = px, seg.y = py, seg.x2 = x, seg.y2 = yy, seg.pen = 24;
            out.push_back(seg);
            PrintItem dot;
            dot.kind = PrintItem::Dot;
            dot.rgb = PrintRed;
            dot.x = x, dot.y = yy, dot.x2 = 72, dot.pen = 24;
            out.push_back(dot);
            px = x, py = yy;
        }
    }
    return out;
}

// One cursor `y` runs down the left side through the comments, score, noise and processor sections
// to the matrix. Sections that do not apply take no space, so the matrix starts higher when they
// are missing.
std::vector<PrintItem> layoutTestResultsPage(const PrintHead& head, const TestPrintInput& tin, const PrintMeasure& m) {
    const ResultReportInput& in = tin.report;
    std::vector<PrintItem> out;
    Page pg{m, out};
    int y = 0;
    layoutPrintHead(head, m, out, y);
    const int L = m.lineHeight(PrintFont::Body), T = m.lineHeight(PrintFont::Title);
    // This and `body` capture `y` by reference and step it down after writing, so the order of the
    // calls is the order on the page.
    auto section = [&](const std::string& s) {
        pg.text(1440, y, PrintFont::Section, PrintBlue, s);
        y -= L;
    };
    auto body = [&](const std::string& s) {
        pg.text(1440, y, PrintFont::Body, PrintBlack, s);
        y -= L;
    };

    y -= T;
    pg.text(1440, y, PrintFont::Title, PrintBlack, "Testing Results");
    y -= T + L;

    section("[TEST_COMMENTS]");
    // The run's code and notes, as the report's "Code and Notes" line has them.
    body("Test Comments: " + (in.NotesTaken ? format("%u ", in.NotesCode) + in.NotesText : in.NotesText));
    body("Configuration File: " + removeAll(in.ConfigFile, tin.ProgramFolder));
    body("Configuration List:   " + in.ProjectTitle);
    body(format("Number of Trials: %d", in.CurrentTrial));
    body(format("Total Testing Period: %s - %s", in.StartTimeText.c_str(), in.EndTimeText.c_str()));
    y -= 2 * L;

    // With SpeakerLocation 2 a localisation test is reported as percent correct and gets no
    // per-speaker errors, though its elevation line is still printed.
    const bool localisation = in.LocalizationTest && in.SpeakerLocation != 2;
    if (!in.FusionTest) {
        section("[RECOGNITION_SCORE]");
        body(localisation ? formatReal("RMS Error: %5.2f", in.RunScore) + " (degree)"
                          : formatReal("Percent Correct: %5.2f", in.RunScore) + " %");
    }
    if (in.LocalizationTest) body(format("Current HRTF Elevation: %d (degree)", tin.Elevation));
    if (in.RepeatUntilCorrect) {
        // CurrentTrial may differ from the number of trials stored, so the smaller one bounds the
        // loop. The mean of the `reactionTime` values gets 1 added: 0, 1 and 2 print as 2.00, and
        // a run without trials prints 1.00.
        const int n = std::clamp(in.CurrentTrial, 0, static_cast<int>(in.trials.size()));
        double sum = 0;
        for (int t = 0; t < n; ++t) sum += in.trials[static_cast<std::size_t>(t)].reactionTime;
        body(formatReal("The Average Repeats: %5.2f", (n > 0 ? sum / n : 0.0) + 1.0));
    }
    if (in.FeatureOn && !in.WordTraining)
        for (int f = 0; f < std::clamp(in.FeatureCount, 0, MaxFeatures); ++f) {
            const auto fi = static_cast<std::size_t>(f);
            body("Percent of " + in.FeatureNames[fi] + ": " + formatReal("%5.2f", in.FeatureInfoPercent[fi]) +
                 " and " + formatReal("%5.2f", in.FeatureCorrectPercent[fi]) + " (%)");
        }
    if (in.NoiseEnabled) {
        y -= L;
        section("[NOISE_PARAMETER]");
        body(formatReal("Signal-to-Noise Ratio:  %4.1f", in.NoiseSnrDb) + " (dB) ");
        body(formatReal("Extra Noise Duration:  %5.0f", in.NoiseMarginMs) + " (ms) ");
        body(in.NoiseType == 0   ? "Type of Noise: White Noise"
             : in.NoiseType == 1 ? "Type of Noise: Speech-Shaped Noise"
                                 : "Type of Noise: " + in.NoiseFile);
    }
    // With 13 choices or more the processor settings are left out even though processing was on.
    // Unless Bilateral is 1, the left block stands for both ears and its heading names no side.
    if (in.ProcessingEnabled && in.ChoiceCount <= 12) {
        y -= L;
        const bool separate = tin.Bilateral == 1;
        processorBlock(pg, y, L, tin.left, separate ? "LEFT" : nullptr, false);
        if (separate) {
            y -= L;
            processorBlock(pg, y, L, tin.right, "RIGHT", true);
        }
    }

    y -= L;
    // Kept because the matrix moves `y` on, while the subgroup column starts again from this
    // height.
    const int tableTop = y;
    // Stays at the left margin when no matrix is printed, so the subgroup analysis then takes its
    // place.
    int rightColumn = 1440;
    const int choices = std::clamp(in.ChoiceCount, 0, MaxChoices);
    // A choice past the end of the list counts as not offered, and `label` gives an empty text for
    // one without a label, so short lists are never read beyond their end.
    auto offered = [&](int i) {
        return i < static_cast<int>(in.ChoiceOffered.size()) && in.ChoiceOffered[static_cast<std::size_t>(i)] != 0;
    };
    auto label = [&](int i) {
        return i < static_cast<int>(in.ChoiceLabels.size()) ? in.ChoiceLabels[static_cast<std::size_t>(i)]
                                                           : std::string();
    };
    if (!in.TokenTextsInList && !in.FusionTest) {
        pg.text(1440, y, PrintFont::Section, PrintBlue, "[CONFUSION_MATRIX]");
        y -= L;
        // Widths are measured over all choices, offered or not. A cell is the widest count plus
        // 72, but at least a line's height: with a line of 240, a widest count of 180 gives 252
        // and one of 100 gives 240.
        int labelColumn = 0, cell = 0;
        for (int i = 0; i < choices; ++i) labelColumn = std::max(labelColumn, m.textWidth(PrintFont::Body, label(i)));
        labelColumn += 72;
        for (int i = 0; i < choices; ++i)
            for (int j = 0; j < choices; ++j)
                cell = std::max(cell, m.textWidth(PrintFont::Body, format("%d", in.matrix(i, j))));
        cell = std::max(cell + 72, L);
        for (int i = 0; i < choices; ++i) {
            // A choice that was not offered leaves its row blank and its column empty, but both
            // keep their places, since x comes from `j` and `y` steps down outside this test.
            if (offered(i)) {
                pg.text(1440, y, PrintFont::Body, PrintBlack, label(i));
                for (int j = 0; j < choices; ++j)
                    if (offered(j)) {
                        const int v = in.matrix(i, j);
                        pg.text(1440 + labelColumn + j * cell, y, PrintFont::Body, PrintBlack,
                                v == 0 ? "-" : format("%d", v));
                    }
            }
            y -= L;
        }
        // 1584 is the left margin of 1440 plus a gap of 144. Four cells of 252 after a label
        // column of 500 end at 2948, and the subgroup column starts at 3092.
        rightColumn = choices * cell + labelColumn + 1584;
    }

    if (in.CategoryOn && !in.WordTraining) {
        int cy = tableTop;
        pg.text(rightColumn, cy, PrintFont::Section, PrintBlue, "[SUBGROUP_ANALYSIS]");
        cy -= L;
        const int trialsRun = std::clamp(in.CurrentTrial, 0, static_cast<int>(in.trials.size()));
        for (int k = 0; k < std::clamp(in.CategoryCount, 0, MaxCategoryRows); ++k) {
            const auto ki = static_cast<std::size_t>(k);
            pg.text(rightColumn, cy, PrintFont::Group, PrintRed, in.CategoryNames[ki]);
            cy -= L;
            const int values = std::clamp(in.CategoryValueCount[ki], 0,
                                          static_cast<int>(in.CategoryValueNames[ki].size()));
            int nameColumn = 0;
            for (int v = 0; v < values; ++v)
                nameColumn = std::max(nameColumn, m.textWidth(PrintFont::Body, in.CategoryValueNames[ki][static_cast<std::size_t>(v)]));
            nameColumn += 144;
            for (int v = 0; v < values; ++v) {
                const std::string& name = in.CategoryValueNames[ki][static_cast<std::size_t>(v)];
                std::string score;
                if (in.FusionTest) {
                    // Averages the ratings of both speakers over the trials whose category value
                    // is `v`. A speaker number outside RatingValues adds 0 but its trial still
                    // counts in the divisor.
                    double s1 = 0, s2 = 0;
                    int count = 0;
                    for (int t = 0; t < trialsRun; ++t) {
                        const ReportTrial& tr = in.trials[static_cast<std::size_t>(t)];
                        if (tr.category[ki] != v) continue;
                        auto rating = [&](int speaker) {
                            return speaker >= 0 && speaker < static_cast<int>(in.RatingValues.size())
                                       ? in.RatingValues[static_cast<std::size_t>(speaker)]
                                       : 0.0;
                        };
                        s1 += rating(tr.speaker1);
                        s2 += rating(tr.speaker2);
                        ++count;
                    }
                    // Leaving before anything is written drops the name as well as the score, so
                    // an unused value takes no line; it also prevents a division by zero.
                    if (count == 0) continue;
                    score = formatReal("%4.1f", s1 / count) + "  " + formatReal("%4.1f", s2 / count);
                } else {
                    const auto vi = static_cast<std::size_t>(v);
                    // The count tables may be shorter than the list of names; a missing entry
                    // reads as 0, and the value is then skipped like one without trials.
                    auto at = [vi](const auto& table) { return vi < table.size() ? table[vi] : 0; };
                    const int n = at(in.CategoryTrialCounts[ki]);
                    if (n == 0) continue;
                    // A rating sum of 150 over 4 trials prints as 150/4 = 37.5 %, while 3 correct
                    // of 4 prints as 3/4 = 75.0 %. The correct count is made a double first, or
                    // the division would drop the fraction.
                    const double ratingSum = vi < in.CategoryRatingSums[ki].size() ? in.CategoryRatingSums[ki][vi] : 0.0;
                    // Rating tests sum the ratings exactly and show their mean.
                    score = in.RatingListOn
                                ? " " + formatReal("%g", ratingSum) + format("/%d = ", n) +
                                      formatReal("%4.1f", ratingSum / n) + " %"
                                : format(" %d/%d = ", at(in.CategoryCorrectCounts[ki]), n) +
                                      formatReal("%4.1f", double(at(in.CategoryCorrectCounts[ki])) / n * 100.0) + " %";
                }
                pg.text(rightColumn, cy, PrintFont::Body, PrintBlack, name + ":");
                pg.text(rightColumn + nameColumn, cy, PrintFont::Body, PrintBlack, score);
                cy -= L;
            }
            cy -= L;
        }
        if (localisation) {
            pg.text(rightColumn, cy, PrintFont::Group, PrintRed, "Individual RMS Error");
            cy -= L;
            for (int i = 0; i < choices; ++i) {
                // Root of the mean squared distance in row `i`, weighted by the counts. With
                // speakers 15 degrees apart, 8 counts on the diagonal and 2 one speaker away give
                // sqrt(2 * 225 / 10) = 6.71. An empty row shows 999.9 instead of dividing by zero.
                double num = 0, den = 0;
                for (int j = 0; j < choices; ++j) {
                    const double d = std::abs(j - i) * in.SpeakerSeparation;
                    num += in.matrix(i, j) * d * d;
                    den += in.matrix(i, j);
                }
                const double rms = den > 0 ? std::sqrt(num / den) : 999.9;
                pg.text(rightColumn, cy, PrintFont::Body, PrintBlack, trim(format("Speaker #%2d:  ", i + 1) + formatReal("%5.2f", rms)));
                cy -= L;
            }
        }
    }
    return out;
}

}  // namespace pv
