// The main view's printed page: the frame pictures and the report of the
// display mode, on the printer, into a PDF file or in the print preview.
#include <QBuffer>
#include <QDateTime>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <cstdio>
#include <ctime>

#include "document/PravolinDoc.h"
#include "platform/CNumbers.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "results/PrintService.h"
#include "results/ReportFiles.h"
#include "results/ui/PrintPage.h"
#include "results/ui/ProgramPrinter.h"
#include "run/ui/PravolinView.h"

namespace {

pv::PrintHead printHead(const CPravolinDoc& d)
{
    pv::PrintHead h;
    h.ServerMode = d.ServerMode;
    h.SubjectLastName = d.SubjectConfigDlg.SubjectLastName;
    h.SubjectFirstName = d.SubjectConfigDlg.SubjectFirstName;
    h.CurrentSessionName = d.CurrentSessionName;
    h.TaskTestName = d.OpenedTaskEntry(&CTaskGroup::TaskTestNames);  // the task that ran
    h.DateText = pv::printDateText(std::time(nullptr));
    return h;
}

pv::ProcessorPrintBlock processorBlock(const CSpeechProcessor& sp)
{
    pv::ProcessorPrintBlock b;
    b.ProcessorType = sp.ProcessorType;
    b.AnalysisLowHz = sp.AnalysisLowHz;
    b.AnalysisHighHz = sp.AnalysisHighHz;
    b.AnalysisSlope = sp.AnalysisSlope;
    b.ChannelCount = sp.ChannelCount;
    b.CarrierType = sp.CarrierType;
    b.CarrierLowHz = sp.CarrierLowHz;
    b.CarrierHighHz = sp.CarrierHighHz;
    b.CarrierSlope = sp.CarrierSlope;
    b.EnvelopeCutoffHz = sp.EnvelopeCutoffHz;
    b.EnvelopeSlope = sp.EnvelopeSlope;
    return b;
}

int dpiOf(int v) { return v < 1 ? 600 : v; }

int resolutionOf(QPagedPaintDevice& page)
{
    if (auto* printer = dynamic_cast<QPrinter*>(&page)) return printer->resolution();
    if (auto* writer = dynamic_cast<QPdfWriter*>(&page)) return writer->resolution();
    return dpiOf(page.logicalDpiY());
}

// The print service's queue of a printer (Qt names an instance "queue/instance").
std::string queueOf(const QPrinter& printer)
{
    const QString name = printer.printerName();
    return name.section('/', 0, 0).toStdString();
}

// Why a page was not printed, in the words of the messages.
std::string notPrinted(const pv::PrintOutcome& o)
{
    using R = pv::PrintOutcome::Result;
    switch (o.result) {
    case R::NoService: return "No print service is running";
    case R::NotAnswering: return "The print service does not answer";
    case R::NoPrinter: return "No printer is installed";
    case R::NoDefault: return "No printer is set as the default printer";
    case R::Refused: {
        std::string said = "The printer \"" + o.printer + "\" refused the page: " + o.reason;
        if (said.back() != '.') said += '.';
        return said;
    }
    case R::Printed: break;
    }
    return std::string();
}

// Writes a whole PDF document to `path`, under a temporary name renamed when
// complete, both by the path's bytes. False when it was not written.
bool writePdfFile(const std::string& pdf, const std::string& path)
{
    if (pdf.empty()) return false;
    const std::string temp = path + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(pdf.data(), 1, pdf.size(), f) == pdf.size();
    if (std::fclose(f) != 0 || !written || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace

void CPravolinView::PrintPageFrame(QPainter& painter, const QRect& printRect, int dpiX, int dpiY)
{
    CPrintPage page(printRect, painter, dpiX, dpiY);
    LastPrintedPictures.clear();
    struct Picture {
        const char* file;
        bool footer;
    };
    for (const Picture& p : {Picture{"bitmap/ovelk_footer.bmp", true}, Picture{"bitmap/ovelk_header.bmp", false}}) {
        const std::string path = pv::path::join(document().ProgramFolder, p.file);
        const QImage measured = LoadBitmapFile(path);
        if (measured.isNull() || measured.width() <= 0) continue;  // left out without a message
        const double r = (double(measured.height()) / page.PixelsPerInchY()) /
                         (double(measured.width()) / page.PixelsPerInchX());
        if (p.footer) page.PrintBitmap(10.5 - 6 * r, 1.0, 10.5, 7.0, path);
        else page.PrintBitmap(1.0, 2.0, 1.0 + 4 * r, 6.0, path);
        if (!page.LastPrinted().rect.isEmpty()) LastPrintedPictures.push_back(page.LastPrinted().rect);
    }
}

std::vector<pv::PrintItem> CPravolinView::PrintTestResults(const pv::PrintMeasure& m)
{
    CPravolinDoc& d = document();
    pv::TestPrintInput in;
    in.report = d.ReportInput();
    in.ProgramFolder = d.ProgramFolder;
    in.Elevation = d.SpeechProcessor.Elevation;
    in.Bilateral = d.SpeechProcessor.Bilateral;
    if (d.SpeechProcessor.ProcessingEnabled && d.ChoiceCount <= 12) {
        // With separate ears the left ear's settings print first; the right
        // ear's stay loaded afterwards.
        if (in.Bilateral == 1) d.SpeechProcessor.LoadLeftEarSettings();
        in.left = processorBlock(d.SpeechProcessor);
        if (in.Bilateral == 1) {
            d.SpeechProcessor.LoadRightEarSettings();
            in.right = processorBlock(d.SpeechProcessor);
        }
    }
    return pv::layoutTestResultsPage(printHead(d), in, m);
}

std::vector<pv::PrintItem> CPravolinView::PrintProgressReport(const pv::PrintMeasure& m)
{
    return pv::layoutProgressPage(printHead(document()), ProgressPrintData(), m);
}

std::vector<pv::DrawnText> CPravolinView::PrintPage(QPainter& painter, QPagedPaintDevice& page)
{
    return PrintPage(painter, page, pv::printReportFor(document().DisplayMode));
}

std::vector<pv::DrawnText> CPravolinView::PrintPage(QPainter& painter, QPagedPaintDevice& page, pv::PrintReport report)
{
    const int dpiX = dpiOf(page.logicalDpiX()), dpiY = dpiOf(page.logicalDpiY());
    const QRect printable = page.pageLayout().paintRectPixels(resolutionOf(page));
    PrintPageFrame(painter, QRect(QPoint(0, 0), printable.size()), dpiX, dpiY);
    const pv::PrintFonts fonts(&page, dpiY);
    std::vector<pv::PrintItem> items;
    switch (report) {
    case pv::PrintReport::Progress: items = PrintProgressReport(fonts); break;
    case pv::PrintReport::TestResults: items = PrintTestResults(fonts); break;
    case pv::PrintReport::None: break;
    }
    LastPrintedTexts = pv::drawPrintItems(painter, items, fonts, dpiX, dpiY);
    return LastPrintedTexts;
}

void CPravolinView::OnPrint(bool withDialog)
{
    QPrinter& printer = pv::programPrinter();
    printer.setFromTo(1, 1);
    if (withDialog) {
        QPrintDialog dlg(&printer, this);
        dlg.setWindowTitle("Print");
        if (dlg.exec() != QDialog::Accepted) return;
    }
    const bool onPrinter = printer.outputFormat() == QPrinter::NativeFormat;
    if (onPrinter) {
        // A printer that refuses jobs, or a print service that does not
        // answer, is told before the page is made (Qt's own hand-over says nothing).
        const pv::PrintOutcome asked = pv::checkPrinter(queueOf(printer), pv::PrintServiceLimitMs);
        if (asked.result == pv::PrintOutcome::Result::Refused || asked.result == pv::PrintOutcome::Result::NotAnswering) {
            pv::messageBox(notPrinted(asked) + "\nThe page was not printed.");
            return;
        }
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        pv::messageBox("Sorry! The page could not be printed: the printer did not start.");
        return;
    }
    PrintPage(painter, printer);
    painter.end();
    if (onPrinter) {
        if (const std::string refusal = pv::lastJobRefusal(); !refusal.empty()) {
            pv::PrintOutcome refused;
            refused.result = pv::PrintOutcome::Result::Refused;
            refused.printer = queueOf(printer);
            refused.reason = refusal;
            pv::messageBox(notPrinted(refused) + "\nThe page was not printed.");
        }
    }
}

void CPravolinView::OnPrintPreview()
{
    QPrintPreviewDialog dlg(&pv::programPrinter(), this);
    dlg.setWindowTitle("Print Preview");
    connect(&dlg, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) {
        QPainter painter(printer);
        PrintPage(painter, *printer);
    });
    if (PrintPreviewOverride) PrintPreviewOverride(dlg);
    else dlg.exec();
}

std::string CPravolinView::PrintPageAsPdf(pv::PrintReport report)
{
    // Made by Qt's PDF writer, which asks no print service anything.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return std::string();
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        writer.setPageLayout(pv::programPageLayout());
        QPainter painter;
        if (!painter.begin(&writer)) return std::string();
        PrintPage(painter, writer, report);
        if (!painter.end()) return std::string();
    }
    return bytes.toStdString();
}

bool CPravolinView::PrintToPdf(const std::string& path)
{
    if (writePdfFile(PrintPageAsPdf(pv::printReportFor(document().DisplayMode)), path)) return true;
    pv::messageBox("Sorry! The results page could not be written to the following file: \n" + path);
    return false;
}

void CPravolinView::PrintResultsAutomatically()
{
    // The test results page, whatever result screen the run ended on.
    const std::string pdf = PrintPageAsPdf(pv::PrintReport::TestResults);
    const CPravolinDoc& d = document();
    std::string base = pv::sessionResultFileName(d.ServerMode, d.CurrentAccountId, d.CurrentSessionName);
    if (const std::size_t dot = base.rfind('.'); dot != std::string::npos) base.erase(dot);
    if (base.empty()) base = "RESULTS";
    const std::string name = base + "_" + QDateTime::currentDateTime().toString("yyyyMMdd_HHmmss").toStdString();
    pv::PrintOutcome sent;
    if (!pdf.empty()) {
        sent = pv::printOnDefaultPrinter(pdf, name, pv::PrintServiceLimitMs);
        if (sent.result == pv::PrintOutcome::Result::Printed) return;
    }
    // Not printed: the page goes into the "result" folder beside the report.
    const std::string path = pv::resultFilePath(name + ".pdf");
    pv::path::ensureFolder(pv::path::folderOf(path));
    const bool written = writePdfFile(pdf, path);
    std::string said = pdf.empty() ? std::string("Sorry! The results page could not be made") : notPrinted(sent);
    // A refusal is a sentence of its own; the other reasons lead into the file.
    said += sent.result == pv::PrintOutcome::Result::Refused ? "\nThe results page " : ": the results page ";
    said += written ? "was written to the following file: \n" : "could not be written to the following file: \n";
    pv::messageBox(said + path);
}

void CPravolinView::RegisterPrintCommands(pv::CommandTable& table)
{
    table.add(PrintId, [this] { OnPrint(true); }, [](pv::CommandState& s) { s.enabled = true; });
    table.add(PrintPreviewId, [this] { OnPrintPreview(); }, [](pv::CommandState& s) { s.enabled = true; });
}
