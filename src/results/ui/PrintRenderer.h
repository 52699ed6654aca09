#pragma once
// Draws the laid-out items of a printed page on a printer (or any paint
// device) and measures the page fonts there.
#include <QFont>
#include <QRect>
#include <array>
#include <vector>

#include "results/PrintLayout.h"

class QPainter;
class QPaintDevice;

namespace pv {

// The page fonts at the device's resolution.
class PrintFonts : public PrintMeasure {
public:
    PrintFonts(QPaintDevice* device, int dpiY);
    int textWidth(PrintFont font, const std::string& text) const override;
    int textHeight(PrintFont font) const override;
    int externalLeading(PrintFont font) const override;
    const QFont& font(PrintFont f) const { return fonts_[static_cast<std::size_t>(f)]; }

private:
    QPaintDevice* device_;
    int dpiY_;
    std::array<QFont, 8> fonts_;
};

// One drawn text, in device pixels: what a preview and a printout must agree on.
struct DrawnText {
    std::string text;
    QPoint at;
    bool operator==(const DrawnText&) const = default;
};

// Draws `items` (twips, y up, origin at the printable area's top-left) with
// `painter` in device pixels of `dpiX` x `dpiY`. Returns the texts drawn.
std::vector<DrawnText> drawPrintItems(QPainter& painter, const std::vector<PrintItem>& items, const PrintFonts& fonts,
                                      int dpiX, int dpiY);

}  // namespace pv
