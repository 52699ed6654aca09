#pragma once
// The program's printing choices: the printer chosen in Print Setup (picked
// first by Print's dialog) and the page layout of the last page printed (the
// paper of its printer). No QPrinter is made for them: making one asks the
// print service on the calling thread.
#include <string>

class QPageLayout;

namespace pv {

// The page layout of the last page printed (on the paper of its printer);
// until then a PDF writer's own.
QPageLayout programPageLayout();
void setProgramPageLayout(const QPageLayout& layout);

// The printer chosen in Print Setup (empty: the default).
std::string programPrinterName();
void setProgramPrinterName(const std::string& name);

}  // namespace pv
