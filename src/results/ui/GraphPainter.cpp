/*
 * Paints a laid-out graph using its coordinates unchanged. Later drawing covers earlier: markers
 * lie over their own line, the next line over both, and texts over everything.
 */
#include "results/ui/GraphPainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include "document/SystemColors.h"
#include "platform/Text1252.h"
#include "platform/ui/Picture.h"

namespace pv {
namespace {

// Takes red from the high byte: 0x336699 gives 51, 102, 153. Bits above the lowest 24 are ignored.
QColor fromRgb(std::uint32_t c) {
    return QColor(static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF));
}

}  // namespace

void paintGraphDrawing(QPainter& dc, const GraphDrawing& g, const QBrush& frameFill, const GraphFontFor& fontFor) {
    dc.save();
    dc.setPen(QPen(Qt::black, 2));
    dc.setBrush(frameFill);
    // A QRect made from two points includes both: left 10 and right 110 give a width of 101.
    dc.drawRect(QRect(QPoint(g.left, g.top), QPoint(g.right, g.bottom)));
    for (const GraphLine& line : g.lines) {
        QPolygon points;
        for (const auto& p : line.points) points << QPoint(p[0], p[1]);
        dc.setPen(QPen(fromRgb(line.color), line.width, line.dotted ? Qt::DotLine : Qt::SolidLine));
        dc.setBrush(Qt::NoBrush);
        dc.drawPolyline(points);
        for (const GraphMarker& mk : line.markers) {
            dc.setPen(QPen(fromRgb(mk.pen), 1));
            dc.setBrush(mk.filledWithFace ? colorFromRef(static_cast<std::uint32_t>(ButtonFaceColor)) : fromRgb(mk.fill));
            // Centred on the point: x = 100 gives an outline from 96 to 104.
            const QRect box(mk.x - 4, mk.y - 4, 8, 8);
            if (mk.square)
                dc.drawRect(box);
            else
                dc.drawEllipse(box);
        }
    }
    for (const GraphText& t : g.texts) {
        const QFont& font = fontFor(t.font);
        const QFontMetrics fm(font);
        const QString text = fromEightBit(t.text);
        dc.setFont(font);
        dc.save();
        // Moving the origin before rotating turns a vertical text about its own position; it then
        // reads upwards from there.
        dc.translate(t.x, t.y);
        if (t.font == GraphFont::Vertical) dc.rotate(-90);
        if (t.opaque) dc.fillRect(QRect(0, 0, fm.horizontalAdvance(text), fm.height()), fromRgb(ScreenBlue));
        dc.setPen(fromRgb(t.color));
        // drawText takes the baseline, so adding the ascent puts the text's top at the origin,
        // matching the filled box.
        dc.drawText(QPoint(0, fm.ascent()), text);
        dc.restore();
    }
    dc.restore();
}

}  // namespace pv
