#include "results/ui/ProgramPrinter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPdfWriter>
#include <QPrinter>

namespace pv {
namespace {

QPrinter* printer = nullptr;

}  // namespace

QPrinter& programPrinter()
{
    // Made on first use and deleted while the application object still exists.
    if (!printer) {
        printer = new QPrinter(QPrinter::HighResolution);
        qAddPostRoutine([] {
            delete printer;
            printer = nullptr;
        });
    }
    return *printer;
}

QPageLayout programPageLayout()
{
    if (printer) return printer->pageLayout();
    // The layout a page gets where nobody chose one (a writer into memory,
    // never opened).
    QBuffer nowhere;
    QPdfWriter unused(&nowhere);
    return unused.pageLayout();
}

}  // namespace pv
