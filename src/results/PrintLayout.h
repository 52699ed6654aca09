#pragma once
// The printed result pages, laid out as a list of items in twips (1440 per
// inch; x from the left edge of the printable area, y growing upward from its
// top edge, so the page lies at negative y). The layout is fixed and measured
// with the printer's own font metrics through PrintMeasure; the painter that
// draws the items (results/ui/PrintPages) and the tests share the list.
#include <cstdint>
#include <string>
#include <vector>

#include "results/ReportFiles.h"

namespace pv {

enum class PrintFont { Title, Heading, Body, Section, Group, Note, Axis, Number };

inline constexpr std::uint32_t PrintBlack = 0x000000, PrintGrey = 0x666666, PrintBlue = 0x0000FF,
                               PrintRed = 0xFF0000;

struct PrintItem {
    enum Kind {
        Text,        // top-left of the text at (x, y)
        TextRight,   // right edge at x, centred vertically on y
        TextCentre,  // centred between x and x2, top at y
        TextTurned,  // turned a quarter (the axis title), its start at (x, y)
        Line,        // from (x, y) to (x2, y2)
        Frame,       // rectangle (x, y) - (x2, y2), white inside
        Dot          // a filled circle of diameter x2 centred on (x, y)
    };
    Kind kind = Text;
    PrintFont font = PrintFont::Body;
    std::uint32_t rgb = PrintBlack;
    int x = 0, y = 0, x2 = 0, y2 = 0;
    int pen = 1;  // pen width of lines, frames and dots (twips)
    std::string text;
};

// Font metrics of the printer, in twips.
class PrintMeasure {
public:
    virtual ~PrintMeasure() = default;
    virtual int textWidth(PrintFont font, const std::string& text) const = 0;
    // Character height of the font.
    virtual int textHeight(PrintFont font) const = 0;
    // Character height plus external leading.
    int lineHeight(PrintFont font) const { return textHeight(font) + externalLeading(font); }
    virtual int externalLeading(PrintFont font) const = 0;
};

// The three lines at the top of both pages.
struct PrintHead {
    int ServerMode = 0;
    std::string SubjectLastName, SubjectFirstName, CurrentSessionName;
    std::string TaskTestName;  // test name of the current task
    std::string DateText;      // "Fri Dec 18 15:50:00 2026"
};

struct ProgressPrintInput {
    // The summary of the first and the last run; without runs it is left
    // out, and so is a date line whose date is not known (empty).
    bool HasSummary = false;
    std::string FirstTestDate, LastTestDate;
    double FirstTestScore = 0, LastTestScore = 0;
    std::vector<double> ProgressScores;  // percent correct of each run, oldest first
};

// One ear's processor settings as the page prints them.
struct ProcessorPrintBlock {
    int ProcessorType = 0;
    double AnalysisLowHz = 0, AnalysisHighHz = 0;
    int AnalysisSlope = 0;
    int ChannelCount = 0, CarrierType = 0;
    double CarrierLowHz = 0, CarrierHighHz = 0;
    int CarrierSlope = 0;
    double EnvelopeCutoffHz = 0;
    int EnvelopeSlope = 0;
};

struct TestPrintInput {
    ResultReportInput report;
    std::string ProgramFolder;  // removed from the configuration file's path
    int Elevation = 0;
    int Bilateral = 0;                 // 1: separate ears
    ProcessorPrintBlock left, right;   // left: the only block unless Bilateral
};

void layoutPrintHead(const PrintHead& head, const PrintMeasure& m, std::vector<PrintItem>& out, int& y);
std::vector<PrintItem> layoutTestResultsPage(const PrintHead& head, const TestPrintInput& in, const PrintMeasure& m);
std::vector<PrintItem> layoutProgressPage(const PrintHead& head, const ProgressPrintInput& in, const PrintMeasure& m);

// The page of a display mode: 9 the progress page, 2 and 10 none (the frame
// pictures only), any other the test results page.
enum class PrintReport { None, Progress, TestResults };
PrintReport printReportFor(int displayMode);

// The date line: the C library's standard text form without its line break.
std::string printDateText(std::time_t now);

}  // namespace pv
