#pragma once
// What the two graph screens of the main view draw (display modes 2 and 9):
// the plot frame, titles and scale labels with their fonts, the dotted grid,
// the curves and the point markers, computed from the document, the client
// size and the metrics of the fonts. The view only draws the lists
// (run/ui/ResultScreens.cpp), so the layout is tested without a display.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "results/ResultScreenText.h"

class CPravolinDoc;

namespace pv {

enum class GraphFont { Info, Title, Text, Vertical };

// Width of a text in a font and the font's line height. The vertical font
// measures like the text font: its width runs upwards.
struct GraphMetrics {
    std::function<int(GraphFont, const std::string&)> width;
    std::function<int(GraphFont)> height;
};

// A text: (x, y) is the top-left corner of its cell; for the vertical font
// the text runs upwards from (x, y), its cell spanning x .. x + height.
struct GraphText {
    int x = 0;
    int y = 0;
    std::string text;
    std::uint32_t color = ScreenBlack;
    GraphFont font = GraphFont::Info;
    bool opaque = false;  // on an opaque blue background (the text yellow)
    bool operator==(const GraphText&) const = default;
};

// An 8 x 8 circle or square centred on (x, y), with a 1-pixel pen.
struct GraphMarker {
    int x = 0;
    int y = 0;
    bool square = false;
    std::uint32_t pen = ScreenRed;
    bool filledWithFace = false;  // filled with the button face, else with `fill`
    std::uint32_t fill = ScreenRed;
};

// A line through the points, then the markers at them.
struct GraphLine {
    std::vector<std::array<int, 2>> points;
    std::uint32_t color = ScreenBlack;
    int width = 1;
    bool dotted = false;
    std::vector<GraphMarker> markers;
};

struct GraphDrawing {
    // The plot frame (a 2-pixel black rectangle filled like the background).
    int left = 0, top = 0, right = 0, bottom = 0;
    bool textured = false;  // the background is the tiled texture, else the button face
    std::vector<GraphText> texts;
    std::vector<GraphLine> lines;  // drawn in order: grid first, then each curve with its markers
};

// Display mode 2: the running score over the trials of the run.
GraphDrawing scoresOverTrialsDrawing(const CPravolinDoc& doc, int clientWidth, int clientHeight,
                                     const GraphMetrics& m);
// Display mode 9: the scores of the stored runs, with the levels or the SNR.
GraphDrawing scoresOverTimeDrawing(const CPravolinDoc& doc, int clientWidth, int clientHeight,
                                   const GraphMetrics& m);

}  // namespace pv
