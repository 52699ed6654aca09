// The dialog bases and the background picker.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "frame/ui/BackgroundPickerDlg.h"
#include "frame/ui/NewPropertySheet.h"
#include "frame/ui/SkinButton.h"
#include "frame/ui/TiledDialog.h"

// Drives the dialog classes as live widgets and checks what ends up on screen: button positions
// and captions, the logo strip's pixels, the repeated tile. Modal results come from a zero timer
// queued before exec(), which fires inside the dialog's own event loop. The painting tests grab a
// widget into an image and compare pixels, so they need no reference pictures.
TEST(BackgroundPicker, ShowsTheTwentyPicturesAndReturnsTheChosenOne) {
    struct Case {
        int picked, mode;
    };
    // Index 0 in mode 1 is the overlap: that button is both the colours entry and the current
    // choice, and the colours caption wins. Index 5 shows the current choice in both modes,
    // without and with the colours entry.
    for (const Case c : {Case{0, 1}, Case{5, 0}, Case{5, 1}}) {
        CBackgroundPickerDlg picker;
        picker.PickedIndex = c.picked;
        picker.PickerMode = c.mode;
        picker.show();
        (void)QTest::qWaitForWindowExposed(&picker);
        const int W = picker.width(), H = picker.height();
        for (int k = 0; k < 20; ++k) {
            CSkinButton* b = picker.button(k);
            ASSERT_TRUE(b->isVisible()) << k;
            EXPECT_TRUE(b->isFlatLook());
            // The product is taken before the division, so rounding does not add up across
            // columns: with W = 503, column 2 starts at 1006 / 5 = 201, not at 2 * 100.
            EXPECT_EQ(b->geometry().topLeft(), QPoint((k % 5) * W / 5, (k / 5) * H / 4)) << k;
            const bool colours = c.mode == 1 && k == 0;
            EXPECT_EQ(b->hasBitmaps(), !colours) << k;
            const QString caption = colours ? "Background\nColors" : k == c.picked ? "Current\nChoice" : "";
            EXPECT_EQ(b->text(), caption) << c.picked << " " << c.mode << " " << k;
        }
        EXPECT_FALSE(picker.button(20)->isVisible());
        picker.hide();
    }

    CBackgroundPickerDlg picker;
    picker.PickedIndex = 3;
    // The click has to be queued first, since exec() returns only once the dialog has closed.
    QTimer::singleShot(0, [&picker] { QTest::mouseClick(picker.button(7), Qt::LeftButton); });
    EXPECT_EQ(picker.exec(), QDialog::Accepted);
    EXPECT_EQ(picker.PickedIndex, 7);

    // Closing without a choice keeps the index.
    CBackgroundPickerDlg closed;
    closed.PickedIndex = 3;
    QTimer::singleShot(0, [&closed] { closed.close(); });
    EXPECT_EQ(closed.exec(), QDialog::Rejected);
    EXPECT_EQ(closed.PickedIndex, 3);
}

TEST(NewPropertySheet, PaintsTheEmbossedLogoBetweenTheTabsAndOk) {
    // Both images come from sheets that differ only in the logo text, so a difference between them
    // can only be the logo.
    auto image = [](const QString& logo) {
        CNewPropertySheet sheet("Calibration, Presentation, and Background");
        sheet.AddPage(new QLabel("page"), "Page");
        sheet.resize(500, 300);
        sheet.SetLogoFont("Arial", 18, 700, false, false);
        sheet.SetLogoText(logo);
        sheet.show();
        (void)QTest::qWaitForWindowExposed(&sheet);
        const QRect r = sheet.logoRect();
        EXPECT_EQ(r.left(), sheet.tabs()->geometry().left());
        // QRect::right() is the last column inside the rectangle, so the strip ends on the pixel
        // just before the OK button.
        EXPECT_EQ(r.right(), sheet.okButton()->mapTo(&sheet, QPoint(0, 0)).x() - 1);
        return sheet.grab().toImage().copy(r);
    };
    const QImage none = image(QString());
    const QImage logo = image("Corvenal Technology");
    ASSERT_EQ(none.size(), logo.size());
    EXPECT_NE(none, logo);
    // The empty logo paints nothing: the strip is plain.
    const QRgb first = none.pixel(0, 0);
    int other = 0;
    for (int y = 0; y < none.height(); ++y)
        for (int x = 0; x < none.width(); ++x) other += none.pixel(x, y) != first;
    EXPECT_EQ(other, 0);
}

TEST(TiledDialog, TilesItsBitmapFromTheCornerOrErasesAsUsual) {
    QImage tile(7, 5, QImage::Format_RGB32);
    tile.fill(Qt::blue);
    // One red pixel marks the tile's origin, so red must return at multiples of 7 across and 5
    // down: (14, 10) is the third tile each way and (56, 35) the ninth across and eighth down.
    tile.setPixel(0, 0, qRgb(255, 0, 0));
    CTiledDialog d;
    d.resize(60, 40);
    QImage plain = d.grab().toImage();
    EXPECT_NE(plain.pixel(0, 0), qRgb(255, 0, 0));
    d.SetTileBitmap(tile);
    const QImage tiled = d.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (QPoint p : {QPoint(0, 0), QPoint(7, 0), QPoint(14, 10), QPoint(56, 35)})
        EXPECT_EQ(tiled.pixel(p), qRgb(255, 0, 0)) << p.x() << "," << p.y();
    EXPECT_EQ(tiled.pixel(1, 1), qRgb(0, 0, 255));
    CTiledBitmap none;
    QPainter painter(&plain);
    // A bitmap that was never loaded reports false, telling the caller that nothing was tiled.
    EXPECT_FALSE(none.Tile(painter, 0, 0, 10, 10));
}
