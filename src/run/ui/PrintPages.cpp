// The main view's printed page: the frame pictures and the report of the
// display mode, on the printer, into a PDF file or in the print preview.
#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QPainter>
#include <QPdfWriter>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ctime>

#include "document/PravolinDoc.h"
#include "platform/CNumbers.h"
#include "platform/EventPump.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "platform/ReplaceFile.h"
#include "results/PrintJobWatcher.h"
#include "results/PrintService.h"
#include "results/ReportFiles.h"
#include "results/ui/HandOverDialog.h"
#include "results/ui/PrintPage.h"
#include "results/ui/ProgramPrinter.h"
#include "results/ui/ProgramPreviewDialog.h"
#include "results/ui/ProgramPrintDialog.h"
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
    if (auto* writer = dynamic_cast<QPdfWriter*>(&page)) return writer->resolution();
    return dpiOf(page.logicalDpiY());
}

// The print service the environment names, as a message names it.
std::string namedService(const pv::PrintOutcome& o)
{
    const char* named = std::getenv("CUPS_SERVER");
    const std::string where = o.port > 0 && !o.host.empty() && o.host[0] != '/'
                                  ? o.host + ":" + std::to_string(o.port)
                                  : o.host;
    if (named && *named) return "The print service that CUPS_SERVER names (" + std::string(named) + ")";
    return "The print service at " + where;
}

// Why a page was not printed, in the words of the messages. The reasons of a
// page never handed over lead into what became of it (": ..."); a refusal
// and a page not confirmed are sentences of their own.
std::string notPrinted(const pv::PrintOutcome& o)
{
    using R = pv::PrintOutcome::Result;
    switch (o.result) {
    case R::NoService: return "No print service is running";
    case R::NotAnswering: return "The print service does not answer";
    case R::Lost: return "The connection to the print service broke before the page was handed over";
    case R::Unusable: return namedService(o) + " could not be used (it answered \"" + o.reason + "\")";
    case R::NotIpp:
        return namedService(o) + " could not be used (its answer was not in the print service's language, IPP)";
    case R::NoPrinter: return "No printer is installed";
    case R::NoDefault: return "No printer is set as the default printer";
    case R::Gone: return "The printer \"" + o.printer + "\" is no longer installed";
    case R::Refused: {
        std::string said = "The printer \"" + o.printer + "\" refused the page: " + o.reason;
        if (said.back() != '.') said += '.';
        return said;
    }
    case R::NotConfirmed:
        return "The page was handed over to the printer \"" + o.printer +
               "\", but the print service did not confirm that it took it; the page may still print.";
    case R::Printed: break;
    }
    return std::string();
}

bool isSentence(const pv::PrintOutcome& o)
{
    return o.result == pv::PrintOutcome::Result::Refused || o.result == pv::PrintOutcome::Result::NotConfirmed;
}

// Writes a whole PDF document to `path` (platform/ReplaceFile.h). False when
// it was not written.
bool writePdfFile(const std::string& pdf, const std::string& path)
{
    return !pdf.empty() && pv::replaceFile(path, pdf);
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

namespace {

// The name of a page written as a PDF file or handed over as a job:
// "<SESSION>_<yyyymmdd>_<hhmmss>".
std::string pageName(const CPravolinDoc& d)
{
    std::string base = pv::sessionResultFileName(d.ServerMode, d.CurrentAccountId, d.CurrentSessionName);
    if (const std::size_t dot = base.rfind('.'); dot != std::string::npos) base.erase(dot);
    if (base.empty()) base = "RESULTS";
    return base + "_" + QDateTime::currentDateTime().toString("yyyyMMdd_HHmmss").toStdString();
}

// Where the page called `name` is written when it is not printed: the
// "result" folder beside the report.
std::string pagePath(const std::string& name) { return pv::resultFilePath(name + ".pdf"); }

// Writes the page into that folder (made when missing, as it may be by the
// time a page the printer failed is written).
bool writePage(const std::string& pdf, const std::string& path)
{
    pv::path::ensureFolder(pv::path::folderOf(path));
    return writePdfFile(pdf, path);
}

// "... was written to the following file: \n<path>", or could not be.
std::string writtenTo(bool written, const std::string& path)
{
    return std::string(written ? "was written to the following file: \n" : "could not be written to the following file: \n") +
           path;
}

// A page of manual printing that was not printed: the message says why and
// offers the page as a PDF file in the "result" folder.
void offerPdf(const std::string& why, const std::string& notDone, const std::function<std::string()>& page,
              const std::string& name)
{
    const std::string asked = why + "\n" + (notDone.empty() ? std::string("Write the page to a PDF file as well?")
                                                           : notDone + " Write the page to a PDF file instead?");
    if (pv::messageBox(asked, pv::MbYesNo | pv::MbIconQuestion) != pv::IdYes) return;
    const std::string path = pagePath(name);
    pv::messageBox("The page " + writtenTo(writePage(page(), path), path));
}

}  // namespace

// No Qt printing class that asks the print service is used here. Print's
// dialog and the preview are the program's own (results/ui/
// ProgramPrintDialog.h, ProgramPreviewDialog.h); every question to the
// service runs on a worker, bounded (results/PrintService.h). What of Qt's
// printing the window's thread still uses: QPdfWriter (it makes the page as
// a PDF document, or measures the preview's page, and writes into memory),
// QPageLayout and QPageSize (plain values). None of them loads Qt's print
// support or talks to the print service; QPrinter, QPrinterInfo,
// QPrintDialog and QPrintPreviewDialog are not used at all.
void CPravolinView::OnPrint()
{
    const pv::PrintReport report = pv::printReportFor(document().DisplayMode);
    const std::string name = pageName(document());
    using R = pv::PrintOutcome::Result;
    pv::ProgramPrintDialog dlg(pv::ProgramPrintDialog::Purpose::Print, pv::programPrinterName(), this);
    dlg.suggestPdfFile(pagePath(name));
    if (dlg.exec() != QDialog::Accepted) {
        // The service could not be asked for its printers, or has none.
        if (dlg.failed())
            offerPdf(dlg.asked().result == R::Refused ? dlg.trouble() : notPrinted(dlg.asked()) + ".",
                     "The page was not printed.", [&] { return PrintPageAsPdf(report); }, name);
        return;
    }
    if (dlg.toPdfFile()) {
        // The page kept as a PDF file: nothing goes to the print service.
        // The file offered in the "result" folder makes that folder when it
        // is missing, as a page not printed does; a file named otherwise is
        // written only where its folder is.
        const std::string path = dlg.pdfFile();
        const std::string pdf = PrintPageAsPdf(report, dlg.pageLayout(pv::programPageLayout()));
        if (pdf.empty()) pv::messageBox("Sorry! The page could not be printed: it could not be made.");
        else if (!(path == pagePath(name) ? writePage(pdf, path) : writePdfFile(pdf, path)))
            offerPdf("Sorry! The page could not be written to the following file: \n" + path,
                     "Nothing was written there.", [&pdf] { return pdf; }, name);
        return;
    }
    // The page, made by the program's PDF writer on the printer's paper, goes
    // through the program's own bounded hand-over.
    const QPageLayout layout = dlg.pageLayout(pv::programPageLayout());
    pv::setProgramPageLayout(layout);
    const std::string pdf = PrintPageAsPdf(report, layout);
    if (pdf.empty()) {
        pv::messageBox("Sorry! The page could not be printed: it could not be made.");
        return;
    }
    pv::PrintOptions options;
    if (dlg.copies() > 1) options.emplace_back("copies", std::to_string(dlg.copies()));
    // Handed over on a worker, a window of the program saying so meanwhile.
    bool cancelled = false;
    const pv::PrintOutcome sent = pv::handOverShowing(
        pv::startPrintOnPrinter(pdf, name, dlg.printer(), options, pv::PrintServiceLimitMs), this, cancelled);
    if (cancelled) {
        offerPdf("Printing was cancelled.", "The page was not printed.", [&pdf] { return pdf; }, name);
        return;
    }
    if (sent.result == R::Printed) {
        WatchPrintJob(sent, pdf, pagePath(name), "page");
        return;
    }
    const std::string why = isSentence(sent) ? notPrinted(sent) : notPrinted(sent) + ".";
    offerPdf(why, sent.result == R::NotConfirmed ? "" : "The page was not printed.", [&pdf] { return pdf; }, name);
}

void CPravolinView::OnPrintPreview()
{
    // Drawn without a printer, at once, on the paper of the last page
    // printed; drawn again on the paper of the printer the preview's Print
    // offers first once a worker has asked the print service for it (the
    // window waits for nothing).
    pv::ProgramPreviewDialog dlg(
        pv::programPageLayout(), [this](QPainter& painter, QPagedPaintDevice& page) { PrintPage(painter, page); },
        this);
    std::shared_ptr<pv::PrinterQuestion> question = pv::askPrinters(pv::PrintServiceLimitMs);
    QTimer look;
    look.setInterval(50);
    connect(&look, &QTimer::timeout, &dlg, [&] {
        if (!question || !question->ready()) return;
        const pv::ServicePrinters found = question->answer();
        question->giveUp();
        question.reset();
        look.stop();
        const std::string media = pv::offeredPaper(found, pv::programPrinterName());
        if (!media.empty()) dlg.setPageLayout(pv::layoutOnPaper(media, dlg.pageLayout()));
    });
    look.start();
    if (PrintPreviewOverride) PrintPreviewOverride(dlg);
    else dlg.exec();
    look.stop();
    if (question) question->giveUp();
    // The preview's own Print goes the way of Print (Ctrl+P).
    if (dlg.printAsked()) OnPrint();
}

void CPravolinView::OnPrintSetup()
{
    pv::ProgramPrintDialog dlg(pv::ProgramPrintDialog::Purpose::Setup, pv::programPrinterName(), this);
    if (dlg.exec() == QDialog::Accepted) pv::setProgramPrinterName(dlg.printer());
}

std::string CPravolinView::PrintPageAsPdf(pv::PrintReport report)
{
    return PrintPageAsPdf(report, pv::programPageLayout());
}

std::string CPravolinView::PrintPageAsPdf(pv::PrintReport report, const QPageLayout& layout)
{
    // Made by Qt's PDF writer, which asks no print service anything.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return std::string();
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        writer.setPageLayout(layout);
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
    PrintOnDefaultPrinter(pv::PrintReport::TestResults);
}

void CPravolinView::PrintResults()
{
    // The toolbar's page: the display mode's, on the default printer of now.
    PrintOnDefaultPrinter(pv::printReportFor(document().DisplayMode), true);
}

void CPravolinView::PrintOnDefaultPrinter(pv::PrintReport report, bool manual)
{
    const std::string name = pageName(document());
    // The page is made on the paper of the printer it goes to, once the
    // service has named that printer and its paper; where it never did, on
    // the paper of the last page printed.
    std::string pdf;
    bool made = false;
    const pv::PageMaker page = [&](const std::string& media) {
        made = true;
        const QPageLayout layout = pv::layoutOnPaper(media, pv::programPageLayout());
        pdf = PrintPageAsPdf(report, layout);
        if (!pdf.empty()) pv::setProgramPageLayout(layout);
        return pdf;
    };
    bool cancelled = false;
    const pv::PrintOutcome sent =
        manual ? pv::handOverShowing(pv::startPrintOnDefaultPrinter(page, name, pv::PrintServiceLimitMs), this,
                                     cancelled)
               : pv::printOnDefaultPrinter(page, name, pv::PrintServiceLimitMs);
    if (!made) pdf = PrintPageAsPdf(report);
    if (!pdf.empty() && sent.result == pv::PrintOutcome::Result::Printed) {
        WatchPrintJob(sent, pdf, pagePath(name), "results page");
        return;
    }
    // Not printed, or not confirmed: the page goes into the "result" folder
    // beside the report.
    const std::string path = pagePath(name);
    const bool written = writePage(pdf, path);
    std::string said = pdf.empty()  ? std::string("Sorry! The results page could not be made")
                       : cancelled ? std::string("Printing was cancelled, the results page was not printed")
                                   : notPrinted(sent);
    if (!pdf.empty() && sent.result == pv::PrintOutcome::Result::NotConfirmed)
        said += "\nThe results page " + std::string(written ? "was also written" : "could not be written either") +
                " to the following file: \n" + path;
    else if (!pdf.empty() && isSentence(sent))
        said += "\nThe results page " + writtenTo(written, path);
    else
        said += ": the results page " + writtenTo(written, path);
    pv::messageBox(said);
}

void CPravolinView::WatchPrintJob(const pv::PrintOutcome& sent, const std::string& pdf, const std::string& path,
                                  const std::string& what)
{
    pv::WatchedJob job;
    job.host = sent.host;
    job.port = sent.port;
    job.printer = sent.printer;
    job.job = sent.job;
    job.pdf = pdf;
    job.path = path;
    job.what = what;
    job.identity = sent.identity;
    pv::PrintJobWatcher::instance().watch(this, std::move(job));
    if (!printJobTimer_) {
        printJobTimer_ = new QTimer(this);
        printJobTimer_->setInterval(250);
        connect(printJobTimer_, &QTimer::timeout, this, &CPravolinView::OnPrintJobTimer);
    }
    printJobTimer_->start();
}

void CPravolinView::OnPrintJobTimer()
{
    // Nothing is said in the middle of a run, nor over another modal window.
    if (document().Running || QApplication::activeModalWidget()) return;
    TellFailedPrintJobs();
    if (!pv::PrintJobWatcher::instance().busy(this)) printJobTimer_->stop();
}

namespace {

// "3 minutes", "1 minute", "8 seconds".
std::string durationText(std::chrono::seconds d)
{
    const long long s = d.count();
    if (s >= 60 && s % 60 == 0) return std::to_string(s / 60) + (s == 60 ? " minute" : " minutes");
    return std::to_string(s) + (s == 1 ? " second" : " seconds");
}

// How far the print service got with a job not done, as it last said.
std::string howFar(const pv::FailedJob& f)
{
    std::string said;
    switch (f.state) {
    case 3: said = "the print service last said that its job waits in the queue"; break;      // pending
    case 4: said = "the print service last said that its job is held"; break;                 // held
    case 5: said = "the print service last said that the printer is printing it"; break;      // processing
    default: return "the print service has not said how far it got";
    }
    if (!f.progress.empty()) said += " (" + f.progress + ")";
    return said;
}

// What a followed page came to, when it is not known to be printed.
std::string toldOf(const pv::FailedJob& f, bool atTheEnd)
{
    const std::string handed = "The " + f.job.what + " was handed over to the printer \"" + f.job.printer + "\", but ";
    if (f.forgotten)
        return handed + "the print service no longer knows its job; the " + f.job.what + " may not have printed.";
    if (f.unanswered)
        return handed + "the print service has not told what became of its job for " + durationText(f.silentFor) +
               "; the " + f.job.what + " may not have printed.";
    if (f.open) {
        const std::string when = atTheEnd ? "it is not known to be printed as the program ends: "
                                          : "after " + durationText(pv::PrintJobWatcher::Bound) +
                                                " it is not known to be printed: ";
        return handed + when + howFar(f) + ".";
    }
    std::string said = "The printer \"" + f.job.printer + "\" did not print the " + f.job.what + ": " + f.reason;
    if (said.back() != '.') said += '.';
    return said;
}

// Says each of `jobs` and writes its page as its PDF file.
void tellJobs(const std::vector<pv::FailedJob>& jobs, bool atTheEnd)
{
    for (const pv::FailedJob& f : jobs)
        pv::messageBox(toldOf(f, atTheEnd) + "\nThe " + f.job.what + " " +
                       writtenTo(writePage(f.job.pdf, f.job.path), f.job.path));
}

}  // namespace

void CPravolinView::TellFailedPrintJobs()
{
    // Failures that come in while one is said are said too.
    for (std::vector<pv::FailedJob> failed; !(failed = pv::PrintJobWatcher::instance().takeFailed(this)).empty();)
        tellJobs(failed, false);
}

bool CPravolinView::FollowsPrintJobs() { return pv::PrintJobWatcher::instance().following(this); }

void CPravolinView::EndPrintJobs()
{
    pv::PrintJobWatcher& watcher = pv::PrintJobWatcher::instance();
    // A moment for the pages just handed over to be done with, the window
    // painting (the user's input held).
    if (watcher.following(this))
        pv::waitUntil([&watcher, this] { return !watcher.following(this); }, nullptr,
                      static_cast<int>(std::chrono::milliseconds(pv::PrintJobWatcher::ExitWait).count()), 10,
                      pv::Input::Held);
    TellFailedPrintJobs();
    tellJobs(watcher.takeOpen(this), true);
    TellFailedPrintJobs();  // an end told meanwhile
}

void CPravolinView::RegisterPrintCommands(pv::CommandTable& table)
{
    table.add(PrintId, [this] { OnPrint(); }, [](pv::CommandState& s) { s.enabled = true; });
    table.add(PrintPreviewId, [this] { OnPrintPreview(); }, [](pv::CommandState& s) { s.enabled = true; });
}
