#include "results/ui/ProgramPrinter.h"

#include <QCoreApplication>
#include <QPrinter>
#include <QPrinterInfo>

namespace pv {

QPrinter& programPrinter()
{
    // Made on first use and deleted while the application object still exists.
    static QPrinter* printer = [] {
        auto* p = new QPrinter(QPrinter::HighResolution);
        qAddPostRoutine([] { delete printer; printer = nullptr; });
        return p;
    }();
    return *printer;
}

bool printerInstalled() { return !QPrinterInfo::availablePrinters().isEmpty(); }

}  // namespace pv
