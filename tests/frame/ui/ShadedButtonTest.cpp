// Shaded faces: the palette, the cushion with its grain from the program's
// generator, the looks per state; and the in-memory bitmap underneath.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>

#include "document/SystemColors.h"
#include "frame/ui/Dib.h"
#include "frame/ui/ShadedButton.h"
#include "platform/Random.h"
#include "platform/ui/Picture.h"

namespace {

constexpr QRgb kRed = qRgb(255, 0, 0);

// A shown, active red window holding one shaded button of 100 x 30.
struct Stage {
    QWidget window;
    CShadedButton* button;
    Stage() {
        window.resize(200, 100);
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, QColor(kRed));
        window.setPalette(pal);
        window.setAutoFillBackground(true);
        button = new CShadedButton(&window);
        button->setGeometry(10, 10, 100, 30);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        (void)QTest::qWaitForWindowExposed(&window);
    }
    // The button's pixel at (x, y) as painted over its window.
    QRgb at(int x, int y) {
        return window.grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(10 + x, 10 + y);
    }
    // Pixels of the button's inner part (20..79 x 8..21) that differ from
    // `face` drawn at (dx, dy).
    int mismatches(const CDib& face, int dx = 0, int dy = 0) {
        const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage want = face.ToImage();
        int n = 0;
        for (int y = 8; y < 22; ++y)
            for (int x = 20; x < 80; ++x)
                if (shown.pixel(10 + x, 10 + y) != want.pixel(x - dx, y - dy)) ++n;
        return n;
    }
    void moveOver() {
        const QPoint p(50, 15);
        QMouseEvent move(QEvent::MouseMove, p, button->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(button, &move);
    }
};

int shadeBeforeNoise(int W, int H, int r, int x, int g) {
    const int a = (255 * r) / H - 127, b = (255 * (W - x)) / W - 127;
    int v = (b * b * b / 16384 + a * a * a / 16384) * (128 - g) / 128 + 128;
    return std::min(std::max(v, g), 255 - g);
}

TEST(ShadedButton, SameSeedSamePixelsAndTheGrainComesFromTheProgramGenerator) {
    Stage s;
    pv::pvSrand(1234);
    s.button->MakeShading(6, 8, 10, 0, 0);
    const CDib& face = s.button->NormalFace();
    ASSERT_EQ(face.Width(), 100);
    ASSERT_EQ(face.Height(), 30);
    ASSERT_EQ(face.BitsPerPixel(), 8);
    const std::string first(reinterpret_cast<const char*>(face.Block()), static_cast<size_t>(face.GetSize()));
    const std::string hover(reinterpret_cast<const char*>(s.button->HoverFace().Block()),
                            static_cast<size_t>(s.button->HoverFace().GetSize()));

    pv::pvSrand(1234);
    s.button->MakeShading(6, 8, 10, 0, 0);
    EXPECT_EQ(std::memcmp(first.data(), face.Block(), first.size()), 0);
    EXPECT_EQ(std::memcmp(hover.data(), s.button->HoverFace().Block(), hover.size()), 0);

    pv::pvSrand(99);
    s.button->MakeShading(6, 8, 10, 0, 0);
    EXPECT_NE(std::memcmp(first.data(), face.Block(), first.size()), 0);

    // Every pixel is the cushion's shade plus one draw of grain, rows from
    // the bottom up, columns left to right.
    pv::Random15 replay(99);
    const int D = 32767 / 16;
    int wrong = 0;
    for (int r = 0; r < 30; ++r)
        for (int x = 0; x < 100; ++x) {
            const int expected = shadeBeforeNoise(100, 30, r, x, 8) + replay.next() / D - 8;
            if (face.GetBits()[r * face.RowBytes() + x] != expected) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    // The corners of a 100 x 30 cushion.
    EXPECT_EQ(shadeBeforeNoise(100, 30, 29, 0, 8), 247);
    EXPECT_EQ(shadeBeforeNoise(100, 30, 0, 99, 8), 8);
}

TEST(ShadedButton, PaletteRunsFromShadowOverFaceToHighlightAndHoverLeansToTheHighlightColour) {
    Stage s;
    s.button->MakeShading();
    const QImage normal = s.button->NormalFace().ToImage();
    const QImage hover = s.button->HoverFace().ToImage();
    const auto table = normal.colorTable();
    ASSERT_EQ(table.size(), 256);
    EXPECT_EQ(table[0], pv::colorFromRef(pv::ButtonShadowColor).rgb());
    EXPECT_EQ(table[128], qRgb((240 * 127 + 255) / 128, (240 * 127 + 255) / 128, (240 * 127 + 255) / 128));
    EXPECT_EQ(table[127], qRgb((160 * 1 + 240 * 127) / 128, (160 * 1 + 240 * 127) / 128, (160 * 1 + 240 * 127) / 128));
    EXPECT_EQ(table[255], pv::colorFromRef(pv::ButtonHighlightColor).rgb());
    // Hover: 10 % toward RGB(0, 120, 215), truncated.
    const QRgb h = hover.colorTable()[255];
    EXPECT_EQ(h, qRgb((0 * 10 + 255 * 90) / 100, (120 * 10 + 255 * 90) / 100, (215 * 10 + 255 * 90) / 100));
    // Same pixels, other palette.
    EXPECT_EQ(std::memcmp(s.button->NormalFace().GetBits(), s.button->HoverFace().GetBits(), 100 * 30), 0);
}

TEST(ShadedButton, LooksPerState) {
    Stage s;
    // Before any shading the button shows no face of its own.
    EXPECT_EQ(s.at(50, 15), kRed);

    s.button->MakeShading();
    const CDib& normal = s.button->NormalFace();
    const CDib& hover = s.button->HoverFace();
    EXPECT_EQ(s.mismatches(normal), 0);
    EXPECT_GT(s.mismatches(hover), 0);

    // Flat and hovered: the hover face; pressed too: shifted one pixel.
    s.moveOver();
    ASSERT_TRUE(s.button->isHovered());
    EXPECT_EQ(s.mismatches(hover), 0);
    s.button->setDown(true);
    EXPECT_EQ(s.mismatches(hover, 1, 1), 0);
    EXPECT_GT(s.mismatches(hover), 0);
    s.button->setDown(false);

    // Not flat: never hovered, so the normal face even while pressed.
    s.button->SetFlat(false);
    s.moveOver();
    EXPECT_FALSE(s.button->isHovered());
    s.button->setDown(true);
    EXPECT_EQ(s.mismatches(normal), 0);
    s.button->setDown(false);

    // Resized without new shading: the old faces from the top-left corner,
    // the parent shows beyond them.
    s.button->SetFlat(true);
    s.button->resize(140, 50);
    EXPECT_EQ(s.mismatches(normal), 0);
    EXPECT_EQ(s.at(120, 40), kRed);
    s.button->MakeShading();
    EXPECT_EQ(s.button->NormalFace().Width(), 140);

    // An empty window gives empty faces.
    s.button->resize(0, 20);
    s.button->MakeShading();
    EXPECT_TRUE(s.button->NormalFace().IsEmpty());
    EXPECT_TRUE(s.button->HoverFace().IsEmpty());
}

TEST(Dib, CreateRoundsTheDepthAndLaysOutTheBlock) {
    struct Case {
        int asked, bits, palette;
    };
    const Case cases[] = {{0, 1, 8}, {1, 1, 8}, {2, 4, 64}, {4, 4, 64}, {5, 8, 1024}, {8, 8, 1024}, {16, 24, 0}, {32, 24, 0}};
    for (const Case& c : cases) {
        CDib d;
        ASSERT_NE(d.Create(13, 5, c.asked), nullptr) << c.asked;
        EXPECT_EQ(d.BitsPerPixel(), c.bits) << c.asked;
        EXPECT_EQ(d.GetPaletteSize(), c.palette) << c.asked;
        const int rowBytes = ((13 * c.bits + 31) / 32) * 4;
        EXPECT_EQ(d.RowBytes(), rowBytes);
        EXPECT_EQ(d.GetSize(), 40 + c.palette + rowBytes * 5);
        EXPECT_EQ(d.GetBits(), d.Block() + 40 + c.palette);
        const std::uint8_t* h = d.Block();
        EXPECT_EQ(h[0], 40);
        EXPECT_EQ(h[4], 13);
        EXPECT_EQ(h[8], 5);
        EXPECT_EQ(h[12], 1);
        EXPECT_EQ(h[14], c.bits);
        EXPECT_EQ(h[20] | (h[21] << 8), rowBytes * 5);
    }
    CDib empty;
    EXPECT_EQ(empty.Create(0, 5, 8), nullptr);
    EXPECT_EQ(empty.GetBits(), nullptr);
    EXPECT_EQ(empty.Draw(nullptr, 0, 0), 0);
    QImage target(4, 4, QImage::Format_RGB32);
    QPainter p(&target);
    EXPECT_EQ(empty.Draw(&p, 0, 0), 0);
    EXPECT_EQ(empty.Create(1 << 20, 1 << 20, 24), nullptr);  // refused, not allocated
}

TEST(Dib, PaletteEntriesBlendAndClone) {
    CDib d;
    d.Create(2, 2, 8);
    d.SetPaletteIndex(1, 200, 100, 50);
    d.SetPaletteIndex(256 + 2, 10, 20, 30);  // the low byte counts
    d.BlendPalette(0x0000FF, 50);            // halfway to red
    QImage img = d.ToImage();
    EXPECT_EQ(img.colorTable()[1], qRgb((255 * 50 + 200 * 50) / 100, 50, 25));
    EXPECT_EQ(img.colorTable()[2], qRgb((255 + 10) / 2, 10, 15));
    d.BlendPalette(0x123456, 150);  // counts as 100
    for (QRgb c : d.ToImage().colorTable()) EXPECT_EQ(c, qRgb(0x56, 0x34, 0x12));

    d.GetBits()[0] = 7;  // bottom-left
    CDib copy;
    copy.Clone(d);
    ASSERT_EQ(copy.GetSize(), d.GetSize());
    EXPECT_EQ(std::memcmp(copy.Block(), d.Block(), static_cast<size_t>(d.GetSize())), 0);
    EXPECT_EQ(copy.ToImage().pixelIndex(0, 1), 7);

    CDib small;
    small.Create(3, 1, 1);
    small.SetPaletteIndex(2, 1, 1, 1);  // no such entry: nothing written
    EXPECT_EQ(small.GetPaletteSize(), 8);

    // Drawn at its own size, bottom row stored first.
    CDib rgb;
    rgb.Create(2, 2, 24);
    std::uint8_t* bits = rgb.GetBits();
    bits[0] = 255;                   // bottom-left blue
    bits[rgb.RowBytes() + 5] = 255;  // top-right red
    QImage target(4, 4, QImage::Format_RGB32);
    target.fill(Qt::green);
    {
        QPainter p(&target);
        EXPECT_EQ(rgb.Draw(&p, 1, 1), 1);
    }
    EXPECT_EQ(target.pixel(1, 2), qRgb(0, 0, 255));
    EXPECT_EQ(target.pixel(2, 1), qRgb(255, 0, 0));
    EXPECT_EQ(target.pixel(3, 3), qRgb(0, 255, 0));
}

}  // namespace
