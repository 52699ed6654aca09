// The side title of a pop-up menu stays readable along the whole band.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

#include "frame/ui/NewMenu.h"

namespace {
// WCAG's relative luminance of a colour.
double luminance(const QColor& c) {
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
}  // namespace

TEST(NewMenu, TheTitleBandContrastsWithTheTitleUpToItsTop) {
    CNewMenu menu;
    menu.SetMenuTitle("Task Lists", CNewMenu::TitleGradient | CNewMenu::TitleSunken);
    for (int i = 0; i < 3; ++i) menu.addAction(QString("Item %1").arg(i));
    menu.adjustSize();
    const QImage shot = menu.grab().toImage();
    const QColor text = menu.palette().color(QPalette::HighlightedText);
    const int x = 2;  // inside the band, clear of the title's letters
    for (int y : {2, shot.height() / 2, shot.height() - 3})
        EXPECT_GE(contrast(shot.pixelColor(x, y), text), 2.0) << "at y " << y << " of " << shot.height();
}
