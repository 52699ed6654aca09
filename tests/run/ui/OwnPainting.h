#pragma once
// What a widget paints itself, without its children and its filled
// background, on a colour no picture of the program uses: what a test finds
// still of that colour was not painted.
#include <QImage>
#include <QWidget>

namespace pvtest {

inline const QRgb Unpainted = qRgb(255, 0, 255);

inline QImage ownPainting(QWidget& v) {
    QImage img(v.size(), QImage::Format_RGB32);
    img.fill(Unpainted);
    const bool filled = v.autoFillBackground();
    v.setAutoFillBackground(false);
    v.render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
    v.setAutoFillBackground(filled);
    return img;
}

}  // namespace pvtest
