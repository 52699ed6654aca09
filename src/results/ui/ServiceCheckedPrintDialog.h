#pragma once
// Qt's print dialog, whose Print button first asks the print service on a
// worker, bounded, whether it answers: Qt's own dialog, on Print, asks the
// service about the chosen printer on the window's thread, and a service that
// froze while the dialog was open would hold the window for as long. When
// it does not answer, the dialog closes as cancelled and `unanswered()`
// says why.
#include <QPrintDialog>

#include "results/PrintService.h"

namespace pv {

class ServiceCheckedPrintDialog final : public QPrintDialog {
public:
    ServiceCheckedPrintDialog(QPrinter* printer, QWidget* parent) : QPrintDialog(printer, parent) {}
    void accept() override;
    // Print found the service not answering (the outcome of the question).
    bool unanswered() const { return unanswered_; }
    const PrintOutcome& asked() const { return asked_; }

private:
    bool unanswered_ = false;
    PrintOutcome asked_;
};

// Whether the print service could not be asked anything (not answering, the
// connection broken, or no print service where one is named: an HTTP error
// status, or an answer that is no IPP).
bool unreachedService(const PrintOutcome& o);

}  // namespace pv
