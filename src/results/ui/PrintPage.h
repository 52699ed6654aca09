#pragma once
// The page-printing engine: places pictures on a printer page by positions
// in inches from the top-left corner of the printable area.
#include <QRect>
#include <string>
#include <vector>

class QPainter;

class CPrintPage {
public:
    // `painter` draws on the printer page in device pixels; `dpiX`/`dpiY` are
    // the printer's pixels per inch (fewer than 1 counts as 600).
    CPrintPage(const QRect& printRect, QPainter& painter, int dpiX, int dpiY);
    virtual ~CPrintPage();

    // Prints the bitmap file stretched into the place; prints nothing when
    // the file cannot be read. The engine's state is as before afterwards.
    virtual void PrintBitmap(double top, double left, double bottom, double right, const std::string& fileName);

    int PixelsPerInchX() const { return dpiX_; }
    int PixelsPerInchY() const { return dpiY_; }
    // Device pixels of a position in inches: 0 for 0 or less.
    static int ToPixels(double inches, int dpi);

    struct Place {
        QRect rect;
        std::string name;
    };
    // Where the last picture was drawn (an empty rectangle when nothing was).
    const Place& LastPrinted() const { return last_; }

private:
    struct State {
        QRect place;
        std::string name;
    };
    void push();
    void pop();

    QPainter& painter_;
    int dpiX_, dpiY_;
    QRect place_;
    std::string name_;
    State stack_[10];
    int top_ = -1;
    Place last_;
};
