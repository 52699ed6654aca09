#pragma once
// The printer of the program: chosen in the print dialog, used by Print and
// Print Preview. Making it asks the print service for the default printer,
// so automatic printing, which must not wait on a print service that does
// not answer, never makes it (see results/PrintService.h).
class QPrinter;
class QPageLayout;

namespace pv {

QPrinter& programPrinter();
// The page layout of the program's printer once it has been made (the
// paper chosen in the print dialog); until then a PDF writer's own.
QPageLayout programPageLayout();

}  // namespace pv
