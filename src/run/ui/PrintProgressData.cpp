// The progress page's data, from the user's progress of the current task.
#include "run/ui/PravolinView.h"

pv::ProgressPrintInput CPravolinView::ProgressPrintData() const { return {}; }
