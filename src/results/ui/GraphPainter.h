#pragma once
// Draws a graph laid out by results/ResultGraphs.h: the 2-pixel black frame
// filled with the background, the lines with their markers, then the texts.
#include <QBrush>
#include <QFont>
#include <functional>

#include "results/ResultGraphs.h"

class QPainter;

namespace pv {

using GraphFontFor = std::function<const QFont&(GraphFont)>;

void paintGraphDrawing(QPainter& dc, const GraphDrawing& g, const QBrush& frameFill, const GraphFontFor& fontFor);

}  // namespace pv
