#pragma once
// What the task bar shows while a run is in progress instead of its buttons:
// the scores over the trials answered so far in a small graph, the counts of
// the run and its confusion table, laid out for the pane's size and the
// metrics of its font (all texts use GraphFont::Info).
#include "results/ResultGraphs.h"

class CPravolinDoc;

namespace pv {

GraphDrawing taskBarRunSummaryDrawing(const CPravolinDoc& doc, int clientWidth, int clientHeight,
                                      const GraphMetrics& m);

}  // namespace pv
