#pragma once
// What the result screens of the main view show: every text with its place
// and colour, computed from the document and the metrics of the screen font.
// The view only draws the list (run/ui/ResultScreens.cpp), so the layout is
// built and tested without a display.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CPravolinDoc;

namespace pv {

inline constexpr std::uint32_t ScreenBlack = 0x000000;  // 0xRRGGBB
inline constexpr std::uint32_t ScreenRed = 0xFF0000;
inline constexpr std::uint32_t ScreenBlue = 0x0000FF;

// One text; (x, y) is its top-left corner in unscrolled client pixels.
struct ScreenItem {
    int x = 0;
    int y = 0;
    std::string text;  // 8-bit, as the document keeps it
    std::uint32_t color = ScreenBlack;
    bool operator==(const ScreenItem&) const = default;
};

struct ScreenDrawing {
    std::vector<ScreenItem> items;
    int contentWidth = 0;   // extent of the drawing; bounds the scrolling
    int contentHeight = 0;
};

// The metrics of the screen font: the width of a text and the line height.
struct TextMeasure {
    std::function<int(const std::string&)> width;
    int lineHeight = 16;
};

// The text of the sample whose height is the line height.
inline constexpr const char* LineHeightSample = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Display mode 1: score summary, confusion table, feature and category tables,
// loudspeaker errors.
ScreenDrawing testResultsDrawing(const CPravolinDoc& doc, const TextMeasure& m);
// Display mode 5: score summary, the answered trials, category tables.
ScreenDrawing trialListDrawing(const CPravolinDoc& doc, const TextMeasure& m);
// Display mode 3: the project's settings and its choice and token tables.
ScreenDrawing projectInfoDrawing(const CPravolinDoc& doc, const TextMeasure& m);

// Keyboard and wheel scrolling of a result screen.
enum class ScrollKey { Left, Right, Up, Down, Home };
// Moves the offsets (0 or negative) by half the client size within the
// content; true when they changed.
bool scrollResultOffsets(ScrollKey key, int clientWidth, int clientHeight, int contentWidth, int contentHeight,
                         int& offsetX, int& offsetY);

}  // namespace pv
