#pragma once
// The program's own print dialog: the printers and the default as a worker
// found them (results/PrintService.h, askPrinters), each with its state when
// it cannot print now (stopped, or not accepting jobs), the number of copies,
// and Print (or OK, for Print Setup) and Cancel. The page is a single one and
// needs no range. Print's dialog also offers a PDF file as the destination
// (the last entry of the list, with the file's name in a field of its own or
// chosen in a file dialog).
//
// Qt's print dialog is not used: it, QPrinterInfo and a QPrinter for a
// system printer ask the print service on the thread that makes them, with
// no bound, and a slow service would hold the window for as long. This
// dialog asks nothing on the window's thread: while the worker asks, the
// dialog says so and Cancel works; a timer of the window looks for the
// answer. When the service could not be asked, or has no printer, Print's
// dialog closes by itself as cancelled and `failed()` says why; Print
// Setup's says why and stays open.
#include <QDialog>
#include <QPageLayout>
#include <QTimer>
#include <memory>
#include <string>

#include "results/PrintService.h"

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pv {

class ProgramPrintDialog final : public QDialog {
    Q_OBJECT
public:
    enum class Purpose { Print, Setup };
    // `preferred`: the printer picked first when the service has it (the one
    // chosen in Print Setup); else the default, else the first.
    ProgramPrintDialog(Purpose purpose, const std::string& preferred, QWidget* parent);
    ~ProgramPrintDialog() override;

    // Whether the printers are still being asked.
    bool asking() const { return question_ != nullptr; }
    // The service could not be asked or has no printer (the dialog closed).
    bool failed() const { return failed_; }
    // What the question found: `asked` says why it failed (NoPrinter: no
    // printer listed).
    const ServicePrinters& found() const { return found_; }
    const PrintOutcome& asked() const { return found_.asked; }
    // Why the printers could not be listed, in a sentence (empty: they were).
    std::string trouble() const;

    // The choice (once accepted). Print is accepted only with a number of
    // copies from 1 to MaxCopies in its field; any other is refused with a
    // message and the dialog stays as it was.
    static constexpr int MaxCopies = 999;
    std::string printer() const;
    int copies() const;
    // The page on the chosen printer's default paper (else `fallback`'s); a
    // PDF file's on the default printer's paper.
    QPageLayout pageLayout(const QPageLayout& fallback) const;

    // The page goes into a PDF file instead of to a printer (once accepted).
    bool toPdfFile() const;
    // That file, as an absolute path (a name of no folder is one in the
    // program folder); the one offered as it was given while the field
    // still shows it.
    std::string pdfFile() const;
    // The file offered when the PDF file is chosen and none is named yet.
    void suggestPdfFile(const std::string& path);
    // The list's entry for a PDF file.
    static QString pdfFileEntry();

    void accept() override;
    void reject() override;

private:
    void look();
    void answered(ServicePrinters found);
    void showPrinter(int index);
    void browse();

    Purpose purpose_;
    std::string preferred_;
    std::shared_ptr<PrinterQuestion> question_;
    ServicePrinters found_;
    bool failed_ = false;
    QTimer timer_;
    QLabel* status_ = nullptr;
    QComboBox* printers_ = nullptr;
    QLabel* info_ = nullptr;
    QLineEdit* copies_ = nullptr;
    QPushButton* print_ = nullptr;
    QFormLayout* form_ = nullptr;
    QWidget* fileRow_ = nullptr;
    QLineEdit* file_ = nullptr;
    std::string suggested_;
};

// The page layout of `fallback` on the paper the print service names
// (a self-describing PWG name, "iso_a4_210x297mm", "na_letter_8.5x11in");
// `fallback` itself when the name gives no size.
QPageLayout layoutOnPaper(const std::string& media, const QPageLayout& fallback);

// The default paper of the printer that Print's dialog offers first among
// `found` (`preferred` when the service has it, else the default); empty
// when the service names none.
std::string offeredPaper(const ServicePrinters& found, const std::string& preferred);

}  // namespace pv
