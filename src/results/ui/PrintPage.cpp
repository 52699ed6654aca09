/*
 * Prints a bitmap file by turning its edges from inches into device pixels, copying its pixels
 * into an image and stretching that image over the resulting rectangle.
 */
#include "results/ui/PrintPage.h"

#include <QImage>
#include <QPainter>

#include "results/PrintBitmapFile.h"

CPrintPage::CPrintPage(const QRect& printRect, QPainter& painter, int dpiX, int dpiY)
    : painter_(painter), dpiX_(dpiX < 1 ? 600 : dpiX), dpiY_(dpiY < 1 ? 600 : dpiY), place_(printRect)
{
}

CPrintPage::~CPrintPage() = default;

int CPrintPage::ToPixels(double inches, int dpi) { return inches <= 0 ? 0 : static_cast<int>(inches * dpi); }

void CPrintPage::push()
{
    if (top_ < 9) stack_[++top_] = State{place_, name_};
}

void CPrintPage::pop()
{
    if (top_ < 0) return;
    place_ = stack_[top_].place;
    name_ = stack_[top_].name;
    --top_;
}

void CPrintPage::PrintBitmap(double top, double left, double bottom, double right, const std::string& fileName)
{
    push();
    const int t = ToPixels(top, dpiY_), l = ToPixels(left, dpiX_);
    const int b = ToPixels(bottom, dpiY_), r = ToPixels(right, dpiX_);
    // This QRect constructor counts both corners as inside, hence the minus 1: with l = 0 and r =
    // 600 the width is 600, as in `target` below.
    place_ = QRect(QPoint(l, t), QPoint(r - 1, b - 1));
    name_ = fileName;
    // Emptied before the file is read, so LastPrinted never reports an earlier picture when this
    // one fails.
    last_ = Place{};
    if (auto pic = pv::ReadPrintBitmap(fileName)) {
        const int h = pic->height < 0 ? -pic->height : pic->height;
        QImage image(pic->width, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < pic->width; ++x) line[x] = 0xFF000000u | pic->pixel(x, y);
        }
        const QRect target(l, t, r - l, b - t);
        painter_.drawImage(target, image);
        last_ = Place{target, fileName};
    }
    pop();
}
