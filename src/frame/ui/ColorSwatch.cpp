/*
 * Paints a widget in one colour, unpacking the red byte from the lowest bits.
 */
#include "frame/ui/ColorSwatch.h"

#include <QPainter>

QColor qColorOfRef(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

CColorSwatch::CColorSwatch(QWidget* parent) : QWidget(parent) { setMinimumSize(16, 12); }

void CColorSwatch::PaintSwatch(std::uint32_t colour) {
    colour_ = colour;
    update();
}

void CColorSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor c = qColorOfRef(colour_);
    p.setPen(QPen(c, 1));
    p.setBrush(c);
    // drawRect with a one-pixel pen reaches one pixel further right and down, hence -2 for a
    // margin of 1.
    p.drawRect(rect().adjusted(1, 1, -2, -2));
}
