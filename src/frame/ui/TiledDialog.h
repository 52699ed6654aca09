#pragma once
// A dialog whose background is a bitmap tiled from the top-left corner when
// one is set; without one it is erased the usual way.
#include <QDialog>
#include <QImage>

class QPainter;

class CTiledBitmap {
public:
    virtual ~CTiledBitmap();
    void SetTileBitmap(const QImage& bitmap);
    bool HasTileBitmap() const { return !bitmap_.isNull(); }
    // Copies the bitmap in tiles of its own size from the painter's (0, 0)
    // over the width right - left and the height bottom - top; false when
    // there is no bitmap.
    bool Tile(QPainter& painter, int left, int top, int right, int bottom) const;

protected:
    QImage bitmap_;
    int width_ = 0;
    int height_ = 0;
};

// The pattern the program's dialogs show behind their controls (bitmap
// 440, tiled); edit fields and lists keep their own colours.
void SetDialogPattern(QWidget* dialog);

class CTiledDialog : public QDialog, public CTiledBitmap {
    Q_OBJECT
public:
    explicit CTiledDialog(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
