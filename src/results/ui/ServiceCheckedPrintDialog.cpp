/*
 * Asks the print service, within a time limit, before Qt's print dialog may accept, and rejects
 * the dialog when no usable answer came back.
 */
#include "results/ui/ServiceCheckedPrintDialog.h"

namespace pv {

bool unreachedService(const PrintOutcome& o)
{
    using R = PrintOutcome::Result;
    return o.result == R::NotAnswering || o.result == R::Lost || o.result == R::Unusable || o.result == R::NotIpp;
}

void ServiceCheckedPrintDialog::accept()
{
    asked_ = askPrintService(PrintServiceLimitMs);
    if (unreachedService(asked_)) {
        unanswered_ = true;
        reject();
        return;
    }
    QPrintDialog::accept();
}

}  // namespace pv
