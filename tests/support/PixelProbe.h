#pragma once
// Pixel probes of rendered widgets: how many pixels of a grab are of a
// colour (within a tolerance per channel), and where they lie.
#include <QImage>
#include <QRect>
#include <QWidget>
#include <cstdlib>

namespace pvtest {

inline bool near(QRgb a, QRgb b, int tolerance = 12) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// What the widget shows, children included.
inline QImage shot(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The pixels of `img` inside `area` (all of it when empty) that pass `test`.
template <class Test>
int countPixels(const QImage& img, Test test, QRect area = QRect()) {
    if (area.isNull()) area = img.rect();
    area = area.intersected(img.rect());
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(img.pixel(x, y))) ++n;
    return n;
}

inline int countNear(const QImage& img, QRgb colour, int tolerance = 12, QRect area = QRect()) {
    return countPixels(img, [&](QRgb c) { return near(c, colour, tolerance); }, area);
}

// The bounding box of the pixels near `colour`; null when there are none.
inline QRect boxOf(const QImage& img, QRgb colour, int tolerance = 12) {
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (near(img.pixel(x, y), colour, tolerance)) box |= QRect(x, y, 1, 1);
    return box;
}

// How many pixels of `area` show `pattern` tiled from the image's top-left
// corner.
inline int countTiled(const QImage& img, const QImage& pattern, QRect area) {
    if (pattern.isNull()) return 0;
    const QImage p = pattern.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (img.pixel(x, y) == p.pixel(x % p.width(), y % p.height())) ++n;
    return n;
}

}  // namespace pvtest
