/*
 * Measures text in the page fonts and draws laid-out items with them. The layout works in twips,
 * 1440 to the inch, with y growing upward; the painter works in device pixels with y growing
 * downward, and the conversions between the two are made here. Measuring and drawing share the
 * same QFont objects, so a text takes the room that was reckoned for it when both use the same
 * device and resolution.
 */
#include "results/ui/PrintRenderer.h"

#include <QFontMetrics>
#include <QPainter>

#include "platform/Text1252.h"
#include "platform/ui/FontMap.h"

namespace pv {

namespace {

struct FontSpec {
    const char* face;
    int twips;
    bool bold, italic;
};

// Title, heading, body, section, group, note, axis, number.
constexpr FontSpec kFonts[] = {
    {"Arial", 400, true, false}, {"Arial", 250, true, false}, {"Arial", 210, false, false},
    {"Arial", 210, true, false}, {"Arial", 210, true, true},  {"Arial", 180, false, false},
    {"Arial", 210, false, false}, {"Courier New", 200, false, false},
};

QColor colour(std::uint32_t rgb) { return QColor(int(rgb >> 16 & 255), int(rgb >> 8 & 255), int(rgb & 255)); }

}  // namespace

PrintFonts::PrintFonts(QPaintDevice* device, int dpiY) : device_(device), dpiY_(dpiY < 1 ? 600 : dpiY)
{
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
        // A PrintFont value is used directly as an index into fonts_, so the rows of kFonts must
        // stay in the order of those values.
        const FontSpec& s = kFonts[i];
        QFont f(FontMap::family(s.face));
        // At 600 dpi, 210 twips give 210 * 600 / 1440 = 87 pixels. The lower bound of 1 is there
        // because Qt refuses a pixel size of 0.
        f.setPixelSize(std::max(1, s.twips * dpiY_ / 1440));
        f.setBold(s.bold);
        f.setItalic(s.italic);
        fonts_[i] = f;
    }
}

int PrintFonts::textWidth(PrintFont font, const std::string& text) const
{
    const QFontMetrics fm(fonts_[static_cast<std::size_t>(font)], device_);
    // Measured in pixels, returned in twips: 100 pixels at 600 dpi are 240.
    return fm.horizontalAdvance(fromEightBit(text)) * 1440 / dpiY_;
}

int PrintFonts::textHeight(PrintFont font) const
{
    const QFontMetrics fm(fonts_[static_cast<std::size_t>(font)], device_);
    return fm.height() * 1440 / dpiY_;
}

int PrintFonts::externalLeading(PrintFont font) const
{
    const QFontMetrics fm(fonts_[static_cast<std::size_t>(font)], device_);
    return std::max(0, fm.leading()) * 1440 / dpiY_;
}

std::vector<DrawnText> drawPrintItems(QPainter& painter, const std::vector<PrintItem>& items, const PrintFonts& fonts,
                                      int dpiX, int dpiY)
{
    auto px = [dpiX](int x) { return int(static_cast<long long>(x) * dpiX / 1440); };
    // The sign turns y over: at 600 dpi, a y of -720 lies 300 pixels down the page. The product is
    // widened so that it cannot overflow an int.
    auto py = [dpiY](int y) { return int(-static_cast<long long>(y) * dpiY / 1440); };
    auto pen = [dpiX](int twips) { return std::max(1, twips * dpiX / 1440); };
    std::vector<DrawnText> drawn;
    painter.save();
    for (const PrintItem& it : items) {
        switch (it.kind) {
        case PrintItem::Line:
            painter.setPen(QPen(colour(it.rgb), pen(it.pen)));
            painter.drawLine(px(it.x), py(it.y), px(it.x2), py(it.y2));
            break;
        case PrintItem::Frame:
            painter.setPen(QPen(colour(it.rgb), pen(it.pen)));
            // The white fill covers whatever earlier items drew inside the frame, so the order of
            // the items matters.
            painter.setBrush(Qt::white);
            painter.drawRect(QRect(QPoint(px(it.x), py(it.y)), QPoint(px(it.x2), py(it.y2))));
            painter.setBrush(Qt::NoBrush);
            break;
        case PrintItem::Dot: {
            painter.setPen(QPen(colour(it.rgb), pen(it.pen)));
            painter.setBrush(colour(it.rgb));
            // Here x2 is the dot's diameter, not a position: 60 twips at 600 dpi make 25 pixels
            // and a radius of 12.
            const int r = std::max(1, px(it.x2) / 2);
            painter.drawEllipse(QPoint(px(it.x), py(it.y)), r, r);
            painter.setBrush(Qt::NoBrush);
            break;
        }
        default: {
            const QFont& f = fonts.font(it.font);
            const QFontMetrics fm(f, painter.device());
            const QString text = fromEightBit(it.text);
            painter.setFont(f);
            painter.setPen(colour(it.rgb));
            QPoint at(px(it.x), py(it.y));
            // For TextRight, x is the right end of the text and y its vertical middle; for
            // TextCentre, the text is centred between x and x2.
            if (it.kind == PrintItem::TextRight) at = QPoint(at.x() - fm.horizontalAdvance(text), at.y() - fm.height() / 2);
            else if (it.kind == PrintItem::TextCentre)
                at = QPoint((at.x() + px(it.x2) - fm.horizontalAdvance(text)) / 2, at.y());
            if (it.kind == PrintItem::TextTurned) {
                // Reads upward: the text's top faces the left edge of the page.
                painter.save();
                painter.translate(at);
                painter.rotate(-90);
                painter.drawText(QPoint(0, fm.ascent()), text);
                painter.restore();
            } else {
                // `at` is the top of the text, while drawText expects the baseline, which lies one
                // ascent lower.
                painter.drawText(QPoint(at.x(), at.y() + fm.ascent()), text);
            }
            drawn.push_back(DrawnText{it.text, at});
        }
        }
    }
    painter.restore();
    return drawn;
}

}  // namespace pv
