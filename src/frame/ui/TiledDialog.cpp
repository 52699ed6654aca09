/*
 * Gives dialogs a tiled background in two ways: SetDialogPattern puts a bitmap brush into the
 * palette, while CTiledDialog paints its own bitmap through Tile.
 */
#include "frame/ui/TiledDialog.h"

#include <QPainter>

#include "platform/ui/Picture.h"

void SetDialogPattern(QWidget* dialog) {
    const QImage pattern = pv::bitmapResource(440).image();
    if (pattern.isNull()) return;
    QPalette p = dialog->palette();
    p.setBrush(QPalette::Window, QBrush(pattern));
    dialog->setPalette(p);
    dialog->setAutoFillBackground(true);
}

CTiledBitmap::~CTiledBitmap() = default;

void CTiledBitmap::SetTileBitmap(const QImage& bitmap) {
    bitmap_ = bitmap;
    width_ = bitmap.width();
    height_ = bitmap.height();
}

bool CTiledBitmap::Tile(QPainter& painter, int left, int top, int right, int bottom) const {
    if (bitmap_.isNull() || width_ <= 0 || height_ <= 0) return false;
    const int w = right - left, h = bottom - top;
    // Tiles on the right and lower edges may run over and rely on the painter's clipping: width
    // 250 with a 100 pixel bitmap draws at 0, 100 and 200.
    for (int y = 0; y < h; y += height_)
        for (int x = 0; x < w; x += width_) painter.drawImage(x, y, bitmap_);
    return true;
}

CTiledDialog::CTiledDialog(QWidget* parent) : QDialog(parent) {}

void CTiledDialog::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    // QRect's right and bottom are inclusive, hence the + 1 below.
    const QRect r = rect();
    // Without a bitmap Qt's own erase has already painted the background.
    if (!Tile(p, r.left(), r.top(), r.right() + 1, r.bottom() + 1)) QDialog::paintEvent(event);
}
