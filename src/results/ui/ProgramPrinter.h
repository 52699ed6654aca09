#pragma once
// The printer of the program: chosen in the print dialog, used by Print and
// Print Preview. Making it asks the print service for the default printer on
// the calling thread, so it is made only once the service has answered a
// bounded question (results/PrintService.h); the automatic page and the
// toolbar's page never make it.
class QPrinter;
class QPageLayout;

namespace pv {

QPrinter& programPrinter();
// The page layout of the program's printer once it has been made (the
// paper chosen in the print dialog); until then a PDF writer's own.
QPageLayout programPageLayout();

}  // namespace pv
