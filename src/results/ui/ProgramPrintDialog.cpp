/*
 * Shows a dialog whose printer list arrives after the window is built. The constructor lays out
 * the widgets with the list and the accept button disabled, then starts the question and a timer;
 * look() polls for the answer and hands it to answered(), which fills the list or records the
 * failure. List positions match found_.printers index for index, and for Print one more entry, the
 * PDF file, stands at the index equal to the number of printers; showPrinter(), printer(),
 * toPdfFile() and pageLayout() all rest on that. The free functions at the end look up a printer's
 * paper and turn its name into a layout.
 */
#include "results/ui/ProgramPrintDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/MessageSink.h"
#include "platform/ui/NumberField.h"

#include "platform/Path.h"

namespace pv {

namespace {

// Why the printers could not be listed, for Print Setup's dialog.
QString troubleOf(const PrintOutcome& o)
{
    using R = PrintOutcome::Result;
    // Printed means the question went well, so it gives no text; a result without a case of its
    // own falls through to the general sentence at the end.
    switch (o.result) {
    case R::NoService: return "No print service is running.";
    case R::NotAnswering: return "The print service does not answer.";
    case R::Lost: return "The connection to the print service broke.";
    case R::Unusable:
        return QString("The print service could not be used (it answered \"%1\").").arg(QString::fromStdString(o.reason));
    case R::NotIpp: return "The print service could not be used (its answer was not in the print service's language, IPP).";
    case R::NoPrinter: return "No printer is installed.";
    case R::Refused:
        return QString("The print service did not list its printers: %1").arg(QString::fromStdString(o.reason));
    case R::Printed: return QString();
    default: break;
    }
    return "The print service could not be asked for its printers.";
}

// A printer as the list shows it: its name, and its state when it cannot
// print now.
QString shownPrinter(const ServicePrinter& p)
{
    QStringList state;
    if (p.stopped) state << "stopped";
    if (!p.accepting) state << "not accepting jobs";
    const QString name = QString::fromStdString(p.name);
    // Both values go in with one arg() call, so a "%2" inside a printer's name is not taken for a
    // placeholder. A printer "Lab" that is stopped and takes no jobs reads "Lab (stopped, not
    // accepting jobs)". This text is for display only; printer() takes the plain name from found_.
    return state.isEmpty() ? name : QString("%1 (%2)").arg(name, state.join(", "));
}

}  // namespace

ProgramPrintDialog::ProgramPrintDialog(Purpose purpose, const std::string& preferred, QWidget* parent)
    : QDialog(parent), purpose_(purpose), preferred_(preferred)
{
    setWindowTitle(purpose == Purpose::Print ? "Print" : "Print Setup");
    auto* layout = new QVBoxLayout(this);
    status_ = new QLabel("Asking the print service for its printers ...", this);
    status_->setObjectName("status");
    status_->setWordWrap(true);
    layout->addWidget(status_);
    auto* form = form_ = new QFormLayout;
    printers_ = new QComboBox(this);
    printers_->setObjectName("printers");
    // The list and the accept button stay disabled until answered() has filled the list, so
    // nothing can be accepted before that.
    printers_->setEnabled(false);
    printers_->setMinimumContentsLength(24);
    form->addRow("&Printer:", printers_);
    info_ = new QLabel(this);
    info_->setObjectName("info");
    form->addRow("Description:", info_);
    // A plain field that takes every key: what it cannot print is refused
    // with a word at Print, never changed behind the user's back.
    copies_ = new QLineEdit("1", this);
    copies_->setObjectName("copies");
    form->addRow("Number of &copies:", copies_);
    fileRow_ = new QWidget(this);
    auto* fileLayout = new QHBoxLayout(fileRow_);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    file_ = new QLineEdit(fileRow_);
    file_->setObjectName("file");
    file_->setMinimumWidth(280);
    auto* browse = new QPushButton("&Browse...", fileRow_);
    browse->setObjectName("browse");
    // A push button in a dialog is auto-default, so with the focus on it Browse would take Enter
    // away from the default button.
    browse->setAutoDefault(false);
    fileLayout->addWidget(file_, 1);
    fileLayout->addWidget(browse);
    form->addRow("&File:", fileRow_);
    form->setRowVisible(fileRow_, false);
    connect(browse, &QPushButton::clicked, this, &ProgramPrintDialog::browse);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    print_ = buttons->addButton(purpose == Purpose::Print ? "&Print" : "OK", QDialogButtonBox::AcceptRole);
    print_->setObjectName("print");
    print_->setEnabled(false);
    print_->setDefault(true);
    layout->addWidget(buttons);
    // accept() is virtual, so this connection still reaches the override below and its checks.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ProgramPrintDialog::reject);
    // Connected before the list is filled: the first entry added becomes current and already calls
    // showPrinter(), which is why answered() sets found_ first.
    connect(printers_, &QComboBox::currentIndexChanged, this, &ProgramPrintDialog::showPrinter);

    question_ = askPrinters(PrintServiceLimitMs);
    // The answer is looked for every 20 ms. The timer fires only from an event loop, so look()
    // cannot run before the constructor is done.
    timer_.setInterval(20);
    connect(&timer_, &QTimer::timeout, this, &ProgramPrintDialog::look);
    timer_.start();
}

ProgramPrintDialog::~ProgramPrintDialog()
{
    // A question is still held here only when the dialog goes away without an answer or a cancel;
    // look() and reject() both drop it.
    if (question_) question_->giveUp();
}

void ProgramPrintDialog::look()
{
    // Until the worker is ready each tick ends here. Afterwards the question is dropped and the
    // timer stopped before answered() runs, since that may close the dialog, and asking() must be
    // false by then.
    if (!question_ || !question_->ready()) return;
    ServicePrinters found = question_->answer();
    question_->giveUp();
    question_.reset();
    timer_.stop();
    answered(std::move(found));
}

void ProgramPrintDialog::answered(ServicePrinters found)
{
    found_ = std::move(found);
    // A service that answers with an empty list counts as a failure, so the code after the next
    // check can rely on at least one printer.
    if (found_.asked.result == PrintOutcome::Result::Printed && found_.printers.empty())
        found_.asked.result = PrintOutcome::Result::NoPrinter;
    if (found_.asked.result != PrintOutcome::Result::Printed) {
        failed_ = true;
        status_->setText(troubleOf(found_.asked));
        // Closes with done() directly, as there is no question left for reject() to give up. Print
        // Setup stays open to show the reason, with its accept button still disabled.
        if (purpose_ == Purpose::Print) done(QDialog::Rejected);
        return;
    }
    // With printers A, B and C, preferred C and default B, pick is 2 and byDefault 1, so C is
    // selected; without a match for the preferred name it is B, and with neither the first entry,
    // as -1 is raised to 0.
    int pick = -1, byDefault = -1;
    for (std::size_t i = 0; i < found_.printers.size(); ++i) {
        const std::string& name = found_.printers[i].name;
        printers_->addItem(shownPrinter(found_.printers[i]));
        if (name == preferred_) pick = static_cast<int>(i);
        if (name == found_.defaultPrinter) byDefault = static_cast<int>(i);
    }
    // Must be added after all the printers, because its index is recognised as
    // found_.printers.size().
    if (purpose_ == Purpose::Print) printers_->addItem(pdfFileEntry());
    printers_->setCurrentIndex(pick >= 0 ? pick : std::max(byDefault, 0));
    // setCurrentIndex() sends no signal when the index is already current, so the description is
    // brought up to date here in any case.
    showPrinter(printers_->currentIndex());
    const QString byName = QString::fromStdString(found_.defaultPrinter);
    // The default is the one a page printed without this dialog goes to;
    // one set on this computer may name a printer the service lacks.
    status_->setText(found_.defaultPrinter.empty() ? QString("No printer is set as the default printer.")
                     : byDefault < 0 ? QString("The default printer \"%1\" is no longer installed.").arg(byName)
                                     : QString("The default printer is \"%1\".").arg(byName));
    printers_->setEnabled(true);
    print_->setEnabled(true);
    printers_->setFocus();
}

void ProgramPrintDialog::showPrinter(int index)
{
    const bool toFile = index >= 0 && index == static_cast<int>(found_.printers.size());
    form_->setRowVisible(fileRow_, toFile);
    // Copies do not apply to a file; accept() skips their check for it too.
    copies_->setEnabled(!toFile);
    if (toFile) {
        info_->setText("The page is written to a PDF file.");
        // Only an empty field gets the suggestion, so a name typed earlier survives switching to a
        // printer and back.
        if (file_->text().isEmpty()) file_->setText(path::shown(suggested_));
        return;
    }
    // A combo box with no current entry reports -1; the description is then left as it was.
    if (index < 0 || index >= static_cast<int>(found_.printers.size())) return;
    info_->setText(QString::fromStdString(found_.printers[static_cast<std::size_t>(index)].info));
}

void ProgramPrintDialog::browse()
{
    // Qt's own file dialog, not the desktop's: it asks no other process.
    QFileDialog files(this, "Print to File", file_->text(), "PDF files (*.pdf)");
    files.setObjectName("pdfFile");
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptSave);
    files.setFileMode(QFileDialog::AnyFile);
    // A name typed without an extension gets one: "page" becomes "page.pdf".
    files.setDefaultSuffix("pdf");
    if (!file_->text().isEmpty()) files.selectFile(file_->text());
    if (files.exec() == QDialog::Accepted && !files.selectedFiles().isEmpty())
        file_->setText(path::shown(path::toStored(files.selectedFiles().first())));
}

void ProgramPrintDialog::accept()
{
    // The file is checked before the copies, whose disabled field may hold text that is no number.
    // A refusal returns without QDialog::accept(), which keeps the dialog open.
    if (toPdfFile()) {
        if (file_->text().trimmed().isEmpty()) {
            status_->setText("Name the PDF file the page is written to.");
            file_->setFocus();
            return;
        }
        QDialog::accept();
        return;
    }
    // Print takes the copies as they are written, or none.
    std::string why;
    // 1 and 999 pass, 0 and 1000 are refused. Print Setup does not check the field, and copies()
    // falls back to 1 there if the text is no valid number.
    if (purpose_ == Purpose::Print && !pvui::boundedInt(copies_->text(), 1, MaxCopies, why)) {
        pv::messageBox(why);
        copies_->setFocus();
        copies_->selectAll();
        return;
    }
    QDialog::accept();
}

void ProgramPrintDialog::reject()
{
    // Cancel while the printers are being asked: the question is given up.
    if (question_) {
        question_->giveUp();
        question_.reset();
        timer_.stop();
    }
    QDialog::reject();
}

// The flag decides, not the outcome, so there is no text while the question is open or after it
// was cancelled.
std::string ProgramPrintDialog::trouble() const { return failed_ ? troubleOf(found_.asked).toStdString() : std::string(); }

std::string ProgramPrintDialog::printer() const
{
    const int i = printers_->currentIndex();
    // The PDF entry lies one past the last printer, so it gives an empty name, as no selection
    // does.
    return i < 0 || i >= static_cast<int>(found_.printers.size()) ? std::string()
                                                                  : found_.printers[static_cast<std::size_t>(i)].name;
}

int ProgramPrintDialog::copies() const
{
    std::string why;
    return pvui::boundedInt(copies_->text(), 1, MaxCopies, why).value_or(1);
}

QPageLayout ProgramPrintDialog::pageLayout(const QPageLayout& fallback) const
{
    const int i = printers_->currentIndex();
    if (toPdfFile()) {
        // A file has no printer of its own, so the default printer's paper is looked up by name;
        // without a match the fallback stands.
        for (const ServicePrinter& p : found_.printers)
            if (p.name == found_.defaultPrinter) return layoutOnPaper(p.media, fallback);
        return fallback;
    }
    if (i < 0 || i >= static_cast<int>(found_.printers.size())) return fallback;
    return layoutOnPaper(found_.printers[static_cast<std::size_t>(i)].media, fallback);
}

bool ProgramPrintDialog::toPdfFile() const
{
    // The list of printers is empty until the answer is in, so this is false while asking.
    return purpose_ == Purpose::Print && !found_.printers.empty() &&
           printers_->currentIndex() == static_cast<int>(found_.printers.size());
}

std::string ProgramPrintDialog::pdfFile() const
{
    // The file offered, byte for byte while the field still shows it.
    const std::string named = path::toStored(file_->text().trimmed(), suggested_);
    return named == suggested_ ? suggested_ : path::resolve(named);
}

// Has to be set before the PDF entry is first chosen to show up in the field, since showPrinter()
// fills it only while it is empty.
void ProgramPrintDialog::suggestPdfFile(const std::string& path) { suggested_ = path; }

QString ProgramPrintDialog::pdfFileEntry() { return "Print to File (PDF)"; }

std::string offeredPaper(const ServicePrinters& found, const std::string& preferred)
{
    // The preferred name is tried on all printers before the default. An empty name is skipped so
    // that "none set" matches nothing, and the first match ends the search even if its paper is
    // empty.
    for (const std::string& name : {preferred, found.defaultPrinter})
        for (const ServicePrinter& p : found.printers)
            if (!name.empty() && p.name == name) return p.media;
    return std::string();
}

QPageLayout layoutOnPaper(const std::string& media, const QPageLayout& fallback)
{
    // The size is the name's last part: <width>x<height><unit>.
    static const QRegularExpression size("_(\\d+(?:\\.\\d+)?)x(\\d+(?:\\.\\d+)?)(mm|in)$");
    // "iso_a4_210x297mm" gives 210, 297 and "mm"; "na_letter_8.5x11in" gives 8.5, 11 and "in". A
    // name that does not end in such a size keeps the fallback.
    const QRegularExpressionMatch m = size.match(QString::fromStdString(media));
    if (!m.hasMatch()) return fallback;
    const QSizeF measured(m.captured(1).toDouble(), m.captured(2).toDouble());
    if (measured.width() <= 0 || measured.height() <= 0) return fallback;
    // Fuzzy matching lets a size close to a standard one become that standard size, so 210 by 297
    // mm is A4 and not a custom paper.
    const QPageSize paper(measured, m.captured(3) == "mm" ? QPageSize::Millimeter : QPageSize::Inch, QString(),
                          QPageSize::FuzzyMatch);
    if (!paper.isValid()) return fallback;
    QPageLayout layout = fallback;
    // The copy keeps the fallback's orientation. Its margins are passed along as the new minimum,
    // because setPageSize() otherwise resets the minimum margins to zero.
    layout.setPageSize(paper, fallback.margins());
    return layout;
}

}  // namespace pv
