#include "results/ui/ProgramPrinter.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPdfWriter>
#include <optional>

namespace pv {
namespace {

std::optional<QPageLayout> chosenLayout;
std::string chosenPrinter;

}  // namespace

QPageLayout programPageLayout()
{
    if (chosenLayout) return *chosenLayout;
    // The layout a page gets where nobody chose one (a writer into memory,
    // never opened).
    QBuffer nowhere;
    QPdfWriter unused(&nowhere);
    return unused.pageLayout();
}

void setProgramPageLayout(const QPageLayout& layout) { chosenLayout = layout; }

std::string programPrinterName() { return chosenPrinter; }

void setProgramPrinterName(const std::string& name) { chosenPrinter = name; }

}  // namespace pv
