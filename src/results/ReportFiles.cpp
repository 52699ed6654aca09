// Layout of the result report and the response list.
#include <algorithm>
#include <cmath>

#include "platform/CNumbers.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "platform/TextLines.h"
#include "results/ReportFiles.h"
#include "results/ReportFilesAppend.h"

namespace pv {
namespace {

// Reads one element by value, or the fallback when the index is negative or past the end. Counts
// and vectors arrive separately in the input, so a count larger than its vector prints fallbacks
// instead of reading out of bounds.
template <typename T>
T at(const std::vector<T>& v, int i, T fallback = T()) {
    return (i >= 0 && static_cast<std::size_t>(i) < v.size()) ? v[static_cast<std::size_t>(i)] : fallback;
}

// Pads to a width counted in bytes; a longer text is returned whole, never cut.
std::string padRight(const std::string& s, std::size_t width) {
    return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

// Swaps one byte for one byte, so a text already padded to a column width keeps that width.
std::string replaceLineFeeds(std::string s) {
    std::replace(s.begin(), s.end(), '\n', '-');
    return s;
}

// Picks the word for a mode number; a number outside the list gives an empty text and the line is
// written without it.
std::string word(int index, std::initializer_list<const char*> words) {
    if (index < 0 || static_cast<std::size_t>(index) >= words.size()) return std::string();
    return *(words.begin() + index);
}

// One real in a printf format such as "%5.2f", never "-0.00" nor "nan".
std::string real(const char* fmt, double v) { return pv::formatReal(fmt, v); }

// Free text on one report line: every line break typed in it (CR LF, CR or
// LF) becomes one blank, so the text never splits the line.
std::string oneLine(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // Steps over the LF of a CR LF pair, so "a\r\nb" becomes "a b" with one blank and not
            // two.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// The input with every text that is written on one line (names, file
// names, titles, notes, category and feature names, story texts) made one
// line. Choice labels keep their line breaks: the matrices write them as "-".
ResultReportInput oneLineTexts(ResultReportInput in) {
    // Changes the by-value copy, so the caller's input keeps its line breaks. A new text field
    // that is printed on one line has to be added here, as the section writers rely on this having
    // been done.
    for (std::string* s : {&in.CurrentSessionName, &in.CurrentAccountId, &in.SubjectLastName, &in.SubjectFirstName,
                           &in.ConfigFile, &in.ProjectTitle, &in.TaskListText, &in.StartTimeText, &in.EndTimeText,
                           &in.NotesText, &in.NoiseFile})
        *s = oneLine(*s);
    for (std::string& s : in.FeatureNames) s = oneLine(s);
    for (std::string& s : in.CategoryNames) s = oneLine(s);
    for (auto& names : in.FeatureValueNames)
        for (std::string& s : names) s = oneLine(s);
    for (auto& names : in.CategoryValueNames)
        for (std::string& s : names) s = oneLine(s);
    for (ReportTrial& t : in.trials)
        for (std::string& s : t.labels) s = oneLine(s);
    return in;
}

// A real written as a stream value: six significant digits.
std::string streamReal(double v) { return real("%g", v); }

// Brings a count into 0 to limit. The loops below index fixed-size tables without a check of their
// own, so a count has to pass through here first; a negative one simply gives no rows.
int clampCount(int n, int limit) { return std::clamp(n, 0, limit); }

// The cells lie row by row with a fixed stride of MaxChoices, whatever the number of classes: row
// 2, column 3 is element 2 * MaxChoices + 3. A cell that is not there reads as 0, but f itself is
// unchecked and must already be below the clamped feature count.
int featureCell(const ResultReportInput& in, int f, int r, int c) {
    return at(in.FeatureMatrices[static_cast<std::size_t>(f)], r * MaxChoices + c, 0);
}

void header(std::string& out, const ResultReportInput& in, std::time_t now) {
    out += std::string(78, '-') + "\n";
    out += "[SUBJECT_INFORMATION]\n";
    // The listener is named in both modes: in local-PC mode the session's file
    // is shared by every listener who gives the same session name.
    out += "Last and First Name:  " + in.SubjectLastName + ", " + in.SubjectFirstName + "\n";
    out += "Current Session Name: " + in.CurrentSessionName + "\n";
    out += "Configuration File:   " + in.ConfigFile + "\n";
    out += "Configuration List:   " + in.ProjectTitle + "\n";
    // No line break is added here because clockText ends with its own.
    out += "Data Collection Time: " + clockText(now);
    out += "Total Testing Period: " + in.StartTimeText + " - " + in.EndTimeText + "\n";
    out += pv::format("Number of Trials:     %d out of %d finished.\n", in.CurrentTrial, in.TrialCount);
    out += "Code and Notes:       ";
    // When no notes were taken the label still stands, with nothing after it, so the header keeps
    // the same lines.
    if (in.NotesTaken) out += pv::format("%u ", in.NotesCode) + in.NotesText;
    out += "\n";
    out += "\n";
}

void noiseSection(std::string& out, const ResultReportInput& in) {
    if (!in.NoiseEnabled) return;
    out += "[SNR_PARAMETER]\n";
    out += "Signal-to-Noise Ratio: " + real("%5.1f", in.NoiseSnrDb) + " (dB)\n";
    out += "Total Signal Duration: " + real("%5.0f", in.NoiseMarginMs) + " (ms)\n";
    // A type other than 0, 1 or 2 writes no type line at all.
    if (in.NoiseType == 0) out += "Type of Noise:          White Noise\n";
    else if (in.NoiseType == 1) out += "Type of Noise:          Speech-Shaped Noise\n";
    else if (in.NoiseType == 2) out += "Type of Noise:          " + in.NoiseFile + "\n";
    out += "\n";
}

// Leaves the line open: the caller writes the line break. Edges missing from the vector print as
// 0, so each line shows count values.
void edgeLine(std::string& out, const char* label, const std::vector<double>& edges, int count) {
    out += label;
    for (int i = 0; i < count; ++i) out += real("%4.0f", at(edges, i, 0.0)) + " ";
}

void vocoderSection(std::string& out, const ResultReportInput& in) {
    if (!in.ProcessingEnabled) return;
    out += "[VOCODER_PARAMETER]\n";
    // The channel table is written only when it is loaded and the allocation is 2; otherwise the
    // general settings and the four edge lists describe the vocoder.
    if (in.CustomLoaded && in.AnalysisAllocation == 2) {
        // Limited by the stated count and by the rows really held, whichever is smaller.
        const int rows = std::min<int>(std::max(in.CustomChannelCount, 0), static_cast<int>(in.CustomTable.size()));
        for (int r = 0; r < rows; ++r) {
            // Nine values make a row: 0, 1, 3, 5 and 6 are written in Hz, 2, 4 and 7 in dB per
            // octave, and 8 selects "Sine" when it is 1 and "Noise" otherwise.
            const auto& c = in.CustomTable[static_cast<std::size_t>(r)];
            auto col = [&c](int i) { return real("%4.0f", c[static_cast<std::size_t>(i)]); };
            out += col(0) + "-" + col(1) + "(Hz)" + col(2) + "(dB/oct)  " + col(3) + "(Hz)" + col(4) + "(dB/oct)  " +
                   col(5) + "-" + col(6) + "(Hz)" + col(7) + "(dB/oct)  " + (c[8] == 1 ? "Sine" : "Noise") + "\n";
        }
    } else {
        out += pv::format("The number of channel: %d\n", in.ChannelCount);
        out += pv::format("Analysis filter slope: %d (dB/octave)\n", in.AnalysisSlope);
        out += pv::format("Carrier filter slope:  %d (dB/octave)\n", in.CarrierSlope);
        out += "Envelope Cutoff Freq:  " + real("%f", in.EnvelopeCutoffHz) + " (Hz)\n";
        out += pv::format("Envelope Slope:\t       %d (dB/octave)\n", in.EnvelopeSlope);
        if (in.CarrierType == 0) out += "Carrier Type:          NOISE\n";
        else if (in.Comodulation) out += "Carrier Type:          SINEWAVE (" + real("%f", in.F0Hz) + ")\n";
        else out += "Carrier Type:          SINEWAVE\n";
        // Only the lower bound matters, since edgeLine reads the edges with a range check.
        const int n = std::max(in.ChannelCount, 0);
        edgeLine(out, "Analysis Low:  ", in.AnalysisLowerEdges, n);
        out += "\n";
        edgeLine(out, "Analysis High: ", in.AnalysisUpperEdges, n);
        out += "\n";
        edgeLine(out, "Carrier Low:   ", in.CarrierLowerEdges, n);
        out += "\n";
        edgeLine(out, "Carrier High:  ", in.CarrierUpperEdges, n);
    }
    // After the edge lists the first break ends the open "Carrier High" line and the second leaves
    // a blank one.
    out += "\n\n";
}

void stereoSection(std::string& out, const ResultReportInput& in) {
    if (!in.StereoEnabled) return;
    out += "[STEREO_CONTROLS]\n";
    out += "Left  Channel 2 Left Ear: " + streamReal(in.LeftEarLeft) + " (%) \n";
    out += "Right Channel 2 Left Ear: " + streamReal(in.LeftEarRight) + " (%) \n";
    out += "Left  Channel 2 Right Ear: " + streamReal(in.RightEarLeft) + " (%) \n";
    out += "Right Channel 2 Right Ear: " + streamReal(in.RightEarRight) + " (%) \n";
    out += "\n";
}

// Written for word training only. Mode numbers without a word leave a gap in the line rather than
// stop the report.
void levelSection(std::string& out, const ResultReportInput& in) {
    if (!in.WordTraining) return;
    const std::string difficulty = word(in.LevelMode, {"Easy", "Medium", "Hard", "Random"});
    const std::string similarity = word(in.SimilarPhoneme, {"Initial", "Medium", "Final"});
    std::string selection;
    for (int i = 0; i < 3; ++i) {
        if (i) selection += ", ";
        selection += word(in.PositionModes[static_cast<std::size_t>(i)], {"Cross", "Within", "Random"});
    }
    // The index is checked before the table is read; outside 0 to 6 the report gives 0 choices.
    const int choices = (in.LevelIndex >= 0 && in.LevelIndex < 7) ? LevelChoiceCounts[in.LevelIndex] : 0;
    out += "[LEVEL_CONTROLS]\n";
    if (in.AdaptiveTraining) {
        // Level rows count from 0 but are shown from 1, so row 0 is "Level #1".
        out += pv::format("Level Number and Choices: Level #%d and %d choices\n", in.CurrentLevelRow + 1, choices);
        out += "Level Status & Variables: " + difficulty + " and " + similarity + "\n";
        out += "Three Cateogry Variables: " + selection + "\n";
    } else {
        out += pv::format("Number of Choices:         %d\n", choices);
        out += "Level Status and Variable: " + difficulty + " and " + similarity + "\n";
        out += "Three Cateogry Variables:  " + selection + "\n";
    }
    out += "\n";
}

void scoreSection(std::string& out, const ResultReportInput& in) {
    const int choices = clampCount(in.ChoiceCount, MaxChoices);
    // The format pads to five columns, which trim takes off again: 7.5 becomes " 7.50" and then
    // "7.50".
    const std::string score = trim(real("%5.2f", in.RunScore));
    out += "[RECOGNITION_SCORE]\n";
    // A localization run reports errors in degrees, unless SpeakerLocation is 2; that case and all
    // other tests report a percentage.
    if (in.LocalizationTest && in.SpeakerLocation != 2) {
        out += "Mean RMS Errors:      " + score + "\n";
        out += "Speaker RMS Errors:   ";
        for (int i = 0; i < choices; ++i) {
            double n = 0.0, s = 0.0;
            for (int j = 0; j < choices; ++j) {
                const double count = in.matrix(i, j);
                // The error is the distance in speaker positions times the separation, squared and
                // weighted by the count. With a separation of 30, a row with 3 answers on the
                // diagonal and 1 a step away gives s = 900 and n = 4, so the square root of 225,
                // printed as 15.00.
                const double degrees = std::abs(j - i) * in.SpeakerSeparation;
                n += count;
                s += count * degrees * degrees;
            }
            // A row without answers has no mean; 999.9 marks it and avoids dividing zero by zero.
            const double err = n == 0.0 ? 999.9 : std::sqrt(s / n);
            out += trim(real("%5.2f", err)) + "  ";
        }
        out += "\n";
    } else {
        out += "Percent Correct:      " + score + "\n";
    }
    if (in.RepeatUntilCorrect) {
        const int answered = std::min(clampCount(in.CurrentTrial, MaxTokens), static_cast<int>(in.trials.size()));
        double mean = 0.0;
        if (answered > 0) {
            double sum = 0.0;
            for (int t = 0; t < answered; ++t) sum += in.trials[static_cast<std::size_t>(t)].reactionTime;
            mean = sum / answered;
        }
        // In this mode the mean is taken over the reactionTime fields, and 1 is added to it:
        // stored values 0, 1 and 2 have the mean 1 and print as 2. With no answered trial the line
        // shows 1.
        out += "The Average Repeats:  " + streamReal(mean + 1) + "\n";
    }
    if (in.FeatureOn && !in.WordTraining) {
        const int features = clampCount(in.FeatureCount, MaxFeatures);
        std::vector<std::string> labels;
        std::size_t width = 0;
        // A first pass builds the labels and finds the longest, because the width has to be known
        // before the first line is written. With a longest label of 20 bytes, every value starts
        // after 25.
        for (int f = 0; f < features; ++f) {
            labels.push_back(trim("Percent of " + in.FeatureNames[static_cast<std::size_t>(f)] + ":"));
            width = std::max(width, labels.back().size());
        }
        width += 5;
        for (int f = 0; f < features; ++f) {
            const auto fi = static_cast<std::size_t>(f);
            // Trimming the joined text removes the padding before the first number only; the
            // second keeps its five columns.
            out += padRight(labels[fi], width) +
                   trim(real("%5.2f", in.FeatureInfoPercent[fi]) + " and " + real("%5.2f", in.FeatureCorrectPercent[fi]) +
                        " (%)") +
                   "\n";
        }
    }
    out += "\n";
}

// Turns a choice into its rating for the fusion table and the category means. A choice beyond the
// clamped count, or one without a stored rating, also gives 0.0.
double ratingOf(const ResultReportInput& in, int choice) {
    // A choice of -1 (none made) counts as no rating.
    return choice >= 0 && choice < clampCount(in.ChoiceCount, MaxChoices) ? at(in.RatingValues, choice, 0.0) : 0.0;
}

// The smallest of the trials done, MaxTokens and the trials held, so that callers can index trials
// directly. Trials prepared but not yet answered are left out.
int answeredTrials(const ResultReportInput& in) {
    return std::min(clampCount(in.CurrentTrial, MaxTokens), static_cast<int>(in.trials.size()));
}

// Returns a reference, so the empty name is static and outlives the call; the other names live as
// long as the input does. Only v is checked: k has to be below MaxCategoryRows already.
const std::string& categoryValueName(const ResultReportInput& in, int k, int v) {
    static const std::string none;
    const auto& names = in.CategoryValueNames[static_cast<std::size_t>(k)];
    return (v >= 0 && static_cast<std::size_t>(v) < names.size()) ? names[static_cast<std::size_t>(v)] : none;
}

void fusionSection(std::string& out, const ResultReportInput& in) {
    if (!in.FusionTest) return;
    const int categories = clampCount(in.CategoryCount, MaxCategoryRows);
    out += "[FUSION_MATRIX]\n";
    out += "  Seq# SNum FUS1 FUS2 DIF1 DIF2 RT#1 RT#2\n";
    for (int t = 0; t < answeredTrials(in); ++t) {
        const ReportTrial& tr = in.trials[static_cast<std::size_t>(t)];
        // The sound number is shown from 1, while the two choices are written as stored. A choice
        // of -1 therefore prints as -1, with a rating of 0.0 further on in the line.
        out += pv::format("%4d %4d %4d %4d %4d %4d ", tr.token, tr.soundCount + 1, tr.speaker1, tr.speaker2,
                          tr.diffusion1, tr.diffusion2) +
               real("%4.1f", ratingOf(in, tr.speaker1)) + " " + real("%4.1f", ratingOf(in, tr.speaker2)) + " ";
        for (int k = 0; k < categories; ++k)
            out += "  " + categoryValueName(in, k, tr.category[static_cast<std::size_t>(k)]);
        out += "\n";
    }
    out += "\n";
}

// The widest of the first count names, in bytes, for use with padRight; names that are missing
// count as empty.
std::size_t longest(const std::vector<std::string>& names, int count) {
    std::size_t w = 0;
    for (int i = 0; i < count; ++i) w = std::max(w, at(names, i, std::string()).size());
    return w;
}

void dataMatrixSection(std::string& out, const ResultReportInput& in) {
    // A run with its token texts in the list gets no matrix. The others get one by category value
    // in word training, or one by choice.
    if (in.TokenTextsInList) return;
    if (!in.RatingListOn) out += "[DATA_MATRIX]\n";
    if (in.WordTraining) {
        const int k = in.TrackedPhoneme;
        // The index goes unchecked into the category tables below, so one outside them writes no
        // matrix, only the closing blank line.
        if (k >= 0 && k < MaxCategoryRows) {
            const auto ki = static_cast<std::size_t>(k);
            // The confusion matrix holds at most 100 values per side.
            const int values = clampCount(in.CategoryValueCount[ki], MaxChoices);
            const std::size_t width = longest(in.CategoryValueNames[ki], values);
            for (int r = 0; r < values; ++r) {
                out += padRight(categoryValueName(in, k, r), width);
                for (int c = 0; c < values; ++c) out += pv::format("%3d", in.matrix(r, c));
                out += "\n";
            }
        }
        out += "\n";
    } else if (!in.RatingListOn) {
        const int choices = clampCount(in.ChoiceCount, MaxChoices);
        const std::size_t width = longest(in.ChoiceLabels, choices);
        for (int r = 0; r < choices; ++r) {
            // Choices that were not offered are dropped here as rows and below as columns by the
            // same test, which keeps the matrix square and in one order. A missing flag counts as
            // not offered.
            if (!at(in.ChoiceOffered, r, 0)) continue;
            // Padding comes before the replacement; as that keeps the length, the columns still
            // line up.
            out += replaceLineFeeds(padRight(at(in.ChoiceLabels, r, std::string()), width));
            for (int c = 0; c < choices; ++c)
                if (at(in.ChoiceOffered, c, 0)) out += pv::format("%3d", in.matrix(r, c));
            out += "\n";
        }
        out += "\n";
    }
}

void featureMatrices(std::string& out, const ResultReportInput& in) {
    if (!in.FeatureOn || in.WordTraining) return;
    const int features = clampCount(in.FeatureCount, MaxFeatures);
    const int choices = clampCount(in.ChoiceCount, MaxChoices);
    for (int f = 0; f < features; ++f) {
        const auto fi = static_cast<std::size_t>(f);
        // Held to MaxChoices because that is the row stride in featureCell; a larger column number
        // would read cells of the next row.
        const int classes = clampCount(in.FeatureValueCount[fi], MaxChoices);
        const std::size_t width = longest(in.FeatureValueNames[fi], classes);
        out += "[" + in.FeatureNames[fi] + "]\n";
        for (int r = 0; r < classes; ++r) {
            out += padRight(at(in.FeatureValueNames[fi], r, std::string()), width);
            for (int c = 0; c < classes; ++c) out += pv::format("%4d", featureCell(in, f, r, c));
            std::string members;
            // Collects the labels of the choices whose code is this class. A choice without a code
            // reads as -1, which matches no row, so it is listed nowhere.
            for (int ch = 0; ch < choices; ++ch)
                if (at(in.FeatureCodes[fi], ch, -1) == r) members += at(in.ChoiceLabels, ch, std::string()) + "  ";
            out += "    " + replaceLineFeeds(toLowerAscii(members)) + "\n";
        }
        out += "\n";
    }
}

// Writes one table for each category, outside word training. In a fusion test a line holds the
// mean ratings of both choices; otherwise it holds the score text made from the stored counts.
void categoryTables(std::string& out, const ResultReportInput& in) {
    if (!in.CategoryOn || in.WordTraining) return;
    const int categories = clampCount(in.CategoryCount, MaxCategoryRows);
    for (int k = 0; k < categories; ++k) {
        const auto ki = static_cast<std::size_t>(k);
        const int values = clampCount(in.CategoryValueCount[ki], MaxCategoryValues);
        const std::size_t width = longest(in.CategoryValueNames[ki], values);
        out += "[" + in.CategoryNames[ki] + "]\n";
        for (int v = 0; v < values; ++v) {
            const std::string name = padRight(categoryValueName(in, k, v), width);
            if (in.FusionTest) {
                int count = 0;
                double sum1 = 0.0, sum2 = 0.0;
                // Goes through all answered trials again for each value. Two trials of one value
                // with first ratings 2 and 5 give sum1 = 7 and print 3.5.
                for (int t = 0; t < answeredTrials(in); ++t) {
                    const ReportTrial& tr = in.trials[static_cast<std::size_t>(t)];
                    if (tr.category[ki] != v) continue;
                    ++count;
                    sum1 += ratingOf(in, tr.speaker1);
                    sum2 += ratingOf(in, tr.speaker2);
                }
                // A value that no trial had gets no line, which also keeps the division from
                // meeting a count of 0.
                if (count > 0)
                    out += name + "  " + real("%4.1f", sum1 / count) + "  " + real("%4.1f", sum2 / count) + "\n";
            } else {
                const int trials = at(in.CategoryTrialCounts[ki], v, 0);
                // As in the fusion case, values without trials are left out.
                if (trials <= 0) continue;
                out += name +
                       categoryScoreText(in.RatingListOn != 0, at(in.CategoryCorrectCounts[ki], v, 0),
                                         at(in.CategoryRatingSums[ki], v, 0.0), trials) +
                       "\n";
            }
        }
        out += "\n";
    }
}

void sequenceSection(std::string& out, const ResultReportInput& in) {
    if (!in.StoryListsOn) return;
    out += "[TEST_SEQUENCE]\n";
    // An index outside the label array, such as -1 for no response, gives an empty text.
    auto label = [](const ReportTrial& tr, int index) {
        return (index >= 0 && index < MaxTokenTexts) ? tr.labels[static_cast<std::size_t>(index)] : std::string();
    };
    for (int t = 0; t < answeredTrials(in); ++t) {
        const ReportTrial& tr = in.trials[static_cast<std::size_t>(t)];
        // " ==>> " marks a response equal to the answer and " >>>> " a different one, so errors
        // can be found by searching for the arrow.
        out += label(tr, tr.answer) + (tr.response == tr.answer ? " ==>> " : " >>>> ") + label(tr, tr.response) + "\n";
    }
}

}  // namespace

// Local time in the layout of ctime, line break included; callers that want none have to remove
// it. The names come from fixed tables, so the text stays English under any locale.
std::string clockText(std::time_t t) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Zeroed first, so the fields are defined even if the conversion fails.
    std::tm tm{};
    localtime_r(&t, &tm);
    return pv::format("%s %s %2d %02d:%02d:%02d %d\n", days[tm.tm_wday % 7], months[tm.tm_mon % 12], tm.tm_mday,
                      tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_year + 1900);
}

// Puts a CR before every LF without looking at what precedes it, so the input should hold bare
// LFs: a CR LF in it would become CR CR LF. The extra sixteenth reserved is room for one line
// break in 16 bytes.
std::string toCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Makes the one-line copy first, then lets each section append to the same string. The order of
// the calls is the order in the file, and each section after the header decides for itself whether
// it applies.
std::string buildResultReport(const ResultReportInput& input, std::time_t now) {
    const ResultReportInput in = oneLineTexts(input);
    std::string out;
    header(out, in, now);
    noiseSection(out, in);
    vocoderSection(out, in);
    stereoSection(out, in);
    levelSection(out, in);
    scoreSection(out, in);
    fusionSection(out, in);
    dataMatrixSection(out, in);
    featureMatrices(out, in);
    categoryTables(out, in);
    sequenceSection(out, in);
    return out;
}

// Builds the plain list of choices, categories and responses for one run. It opens with blank
// lines and a rule, which set it apart from text already in the file.
std::string buildResponseList(const ResultReportInput& input, std::time_t now) {
    const ResultReportInput in = oneLineTexts(input);
    // Without categories the list shows none, whatever the count says.
    const int categories = in.CategoryOn ? clampCount(in.CategoryCount, MaxCategoryRows) : 0;
    const int choices = clampCount(in.ChoiceCount, MaxChoices);
    std::string out = "\n\n----------------\n";
    out += "Account: " + in.SubjectLastName + ", " + in.SubjectFirstName + "\n";
    out += "Session: " + in.CurrentSessionName + "\n";
    std::string date = clockText(now);
    // Removes the line break that clockText adds, since this line writes its own.
    date.erase(std::remove(date.begin(), date.end(), '\n'), date.end());
    out += "Date: " + trim(date) + "\n";
    out += "Configuration: " + in.ConfigFile + "\n";
    out += "Project: " + in.ProjectTitle + "\n";
    out += "Task: " + in.TaskListText + "\n";
    out += "Code and Note: ";
    if (in.NotesTaken) out += pv::format("%d ", static_cast<int>(in.NotesCode)) + in.NotesText;
    out += "\n";
    out += "\n[CHOICE-LIST]\n";
    out += pv::format("Choice Number: %d\n", in.ChoiceCount);
    // oneLineTexts leaves the choice labels as they are, so they are joined here; a label with a
    // line break would otherwise take two lines of the list.
    for (int c = 0; c < choices; ++c) out += oneLine(at(in.ChoiceLabels, c, std::string())) + "\n";
    out += "\n[CATEGORY-LIST]\n";
    out += pv::format("Category Number: %d\n", categories);
    for (int k = 0; k < categories; ++k) {
        const auto ki = static_cast<std::size_t>(k);
        const int values = clampCount(in.CategoryValueCount[ki], MaxCategoryValues);
        out += in.CategoryNames[ki] + "\n";
        out += pv::format("%d\n", in.CategoryValueCount[ki]);
        // Missing names are written as empty lines, so a value keeps its place in the list.
        for (int v = 0; v < values; ++v) out += categoryValueName(in, k, v) + "\n";
    }
    out += "\n[RESPONSE-LIST]\n";
    out += pv::format("Total Trials: %d\n", in.TrialCount);
    // Counts by TrialCount and not by CurrentTrial; appendResponseListFile calls this only when
    // the two are equal.
    const int trials = std::min(clampCount(in.TrialCount, MaxTokens), static_cast<int>(in.trials.size()));
    for (int t = 0; t < trials; ++t) {
        const ReportTrial& tr = in.trials[static_cast<std::size_t>(t)];
        out += pv::format("%3d%3d", tr.answer, tr.response);
        for (int k = 0; k < categories; ++k) out += pv::format("%3d", tr.category[static_cast<std::size_t>(k)]);
        out += "\n";
    }
    return out;
}

// Score text for one category value. With 7 of 8 correct it is " 7 / 8 = 87.5"; in rating mode a
// sum of 13.5 over 4 trials has the mean 3.375 and ends in 3.4. Zero trials give 0.0 instead of a
// division by zero.
std::string categoryScoreText(bool rating, int correct, double ratingSum, int trials) {
    if (rating) {
        const double mean = trials > 0 ? ratingSum / trials : 0.0;
        return " " + real("%g", ratingSum) + pv::format(" / %d = ", trials) + real("%4.1f", mean);
    }
    const double percent = trials > 0 ? double(correct) / trials * 100.0 : 0.0;
    return pv::format(" %d / %d = ", correct, trials) + real("%4.1f", percent);
}

// Makes one file name part out of free text: "a/b:c" becomes "a_b_c". Bytes are read as unsigned,
// so those from 0x80 up, as in UTF-8 letters, are kept and not taken for control characters.
std::string safeFileNamePart(const std::string& part) {
    std::string s;
    for (unsigned char c : part) {
        if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7F) s += '_';
        else s += static_cast<char>(c);
    }
    // Single dots stay, but pairs are replaced from left to right: "..." becomes "__.". The
    // replacement holds no dot, so the search can go on from the same place and comes to an end.
    for (std::size_t p = s.find(".."); p != std::string::npos; p = s.find("..", p)) s.replace(p, 2, "__");
    return s;
}

// In server mode 1 the account comes first, so equal session names of two accounts get separate
// files: "a12" and "first" give "A12_FIRST.PVR". Through the upper case, names that differ only in
// case lead to the same file.
std::string sessionResultFileName(int serverMode, const std::string& accountId, const std::string& sessionName) {
    std::string name = serverMode == 1 ? safeFileNamePart(accountId) + "_" + safeFileNamePart(sessionName)
                                       : safeFileNamePart(sessionName);
    return toUpperAscii(name + ".PVR");
}

// An absolute path is used where it points. Any other name lands directly in the "result" folder:
// its separators become "_", so "sub/x" is the file "sub_x" and not a file in a subfolder.
std::string resultFilePath(const std::string& name) {
    if (path::isAbsolute(name)) return path::resolve(name);
    return path::join(path::join(path::programFolder(), "result"), safeFileNamePart(name));
}

}  // namespace pv

namespace pv {
namespace {

// The common end of both writers: finds the path, turns the line ends into CR LF and appends. The
// folder is made only for names that go into "result"; for an absolute path it has to exist. A
// failure is shown to the user here, so callers need only pass the result on.
bool appendText(const std::string& name, const std::string& text) {
    const std::string file = resultFilePath(name);
    // The document makes the "result" folder at start-up; make it again when
    // it has gone since.
    if (!path::isAbsolute(name)) path::ensureFolder(path::folderOf(file));
    std::string error;
    if (appendRecord(file, toCrLf(text), error)) return true;
    messageBox("The results could not be written to the file\n" + file + "\n(" + error + ").", MbOk | MbIconWarning);
    return false;
}

}  // namespace

// Adds the full report to the named file and returns false when nothing could be written. The
// empty name is refused before a path is made from it.
bool writeResultReportFile(const std::string& name, const ResultReportInput& in, std::time_t now) {
    if (name.empty()) {
        messageBox(name + " is an invalid filename!!\nPlease double check it!");
        return false;
    }
    return appendText(name, buildResultReport(in, now));
}

bool appendResponseListFile(const std::string& name, const ResultReportInput& in, std::time_t now) {
    // An unfinished run writes no list and shows no message. The test has to come first, because
    // buildResponseList writes TrialCount trials whether they were answered or not.
    if (in.CurrentTrial != in.TrialCount) return false;
    if (name.empty()) {
        messageBox(name + " is an invalid filename!!\nPlease double check it!");
        return false;
    }
    return appendText(name, buildResponseList(in, now));
}

}  // namespace pv
