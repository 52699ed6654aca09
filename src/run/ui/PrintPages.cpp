// The main view's printed page: the frame pictures and the report of the
// display mode, on the printer, into a PDF file or in the print preview.
#include <QDateTime>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <ctime>

#include "document/PravolinDoc.h"
#include "platform/CNumbers.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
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

std::vector<pv::DrawnText> CPravolinView::PrintPage(QPainter& painter, QPrinter& printer)
{
    const int dpiX = dpiOf(printer.logicalDpiX()), dpiY = dpiOf(printer.logicalDpiY());
    const QRect printable = printer.pageLayout().paintRectPixels(printer.resolution());
    PrintPageFrame(painter, QRect(QPoint(0, 0), printable.size()), dpiX, dpiY);
    const pv::PrintFonts fonts(&printer, dpiY);
    std::vector<pv::PrintItem> items;
    switch (pv::printReportFor(document().DisplayMode)) {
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
    QPainter painter;
    if (!painter.begin(&printer)) {
        pv::messageBox("Sorry! The page could not be printed: the printer did not start.");
        return;
    }
    PrintPage(painter, printer);
    painter.end();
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

bool CPravolinView::PrintToPdf(const std::string& path)
{
    // Written under a temporary name and renamed when complete, both by the
    // path's bytes; Qt writes into the file opened here.
    const std::string temp = path + ".part";
    {
        pv::path::OpenedFile file = pv::path::OpenedFile::forWriting(temp);
        bool written = file.isOpen();
        if (written) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file.qtName());
            printer.setPageLayout(pv::programPrinter().pageLayout());
            QPainter painter;
            written = painter.begin(&printer);
            if (written) {
                PrintPage(painter, printer);
                written = painter.end();
            }
        }
        if (!written) {
            if (file.isOpen()) std::remove(temp.c_str());
            pv::messageBox("Sorry! The results page could not be written to the following file: \n" + path);
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        pv::messageBox("Sorry! The results page could not be written to the following file: \n" + path);
        return false;
    }
    return true;
}

void CPravolinView::PrintResultsAutomatically()
{
    if (pv::printerInstalled()) {
        OnPrint(false);
        return;
    }
    // No printer: the page goes into the "result" folder beside the report.
    const CPravolinDoc& d = document();
    std::string base = pv::sessionResultFileName(d.ServerMode, d.CurrentAccountId, d.CurrentSessionName);
    if (const std::size_t dot = base.rfind('.'); dot != std::string::npos) base.erase(dot);
    if (base.empty()) base = "RESULTS";
    const std::string name =
        base + "_" + QDateTime::currentDateTime().toString("yyyyMMdd_HHmmss").toStdString() + ".pdf";
    const std::string path = pv::resultFilePath(name);
    pv::path::ensureFolder(pv::path::folderOf(path));
    if (PrintToPdf(path))
        pv::messageBox("No printer is installed: the results page was written to the following file: \n" + path);
}

void CPravolinView::RegisterPrintCommands(pv::CommandTable& table)
{
    table.add(PrintId, [this] { OnPrint(true); }, [](pv::CommandState& s) { s.enabled = true; });
    table.add(PrintPreviewId, [this] { OnPrintPreview(); }, [](pv::CommandState& s) { s.enabled = true; });
}
