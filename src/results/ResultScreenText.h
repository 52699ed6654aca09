#pragma once
// What the result screens of the main view show: every text with its place
// and colour, computed from the document and the metrics of the screen font.
// The view only draws the list (run/ui/ResultScreens.cpp), so the layout is
// built and tested without a display.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class CPravolinDoc;

namespace pv {

inline constexpr std::uint32_t ScreenBlack = 0x000000;  // 0xRRGGBB
inline constexpr std::uint32_t ScreenRed = 0xFF0000;
inline constexpr std::uint32_t ScreenBlue = 0x0000FF;
inline constexpr std::uint32_t ScreenYellow = 0xFFFF00;

// One text; (x, y) is its top-left corner in unscrolled client pixels.
struct ScreenItem {
    int x = 0;
    int y = 0;
    std::string text;  // 8-bit, as the document keeps it
    std::uint32_t color = ScreenBlack;
    bool opaque = false;  // on an opaque blue background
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
// Display mode 10: the accumulated confusion matrix, its totals and the most
// confused pair (only the background when there is no matrix).
ScreenDrawing accumulatedMatrixDrawing(const CPravolinDoc& doc, const TextMeasure& m);
// The most confused pair (i < j) of an n x n matrix: the largest share of
// confusions among the pair's answers; ties and no confusion keep the first.
std::pair<int, int> mostConfusedPair(const std::vector<std::array<int, 100>>& matrix, int n);
// Display mode 3: the project's settings and its choice and token tables.
ScreenDrawing projectInfoDrawing(const CPravolinDoc& doc, const TextMeasure& m);

// Keyboard and wheel scrolling of a result screen.
enum class ScrollKey { Left, Right, Up, Down, Home };
// Moves the offsets (0 or negative) by half the client size within the
// content; true when they changed.
bool scrollResultOffsets(ScrollKey key, int clientWidth, int clientHeight, int contentWidth, int contentHeight,
                         int& offsetX, int& offsetY);

}  // namespace pv
