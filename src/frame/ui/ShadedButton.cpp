/*
 * Computes a button face as an 8-bit picture and paints it. MakeShading lays a 256-entry ramp from
 * shadow over face to highlight into the palette, gives each pixel an index from a curved profile
 * plus random grain, and derives the hover face from the result. OnDrawBackground builds nothing
 * and only picks one of the two pictures, so MakeShading has to run first and again after a change
 * of size.
 */
#include "frame/ui/ShadedButton.h"

#include <QPainter>
#include <algorithm>

#include "document/SystemColors.h"
#include "platform/Random.h"

namespace {

int channel(int ref, int shift) { return (ref >> shift) & 0xFF; }

}  // namespace

CShadedButton::CShadedButton(QWidget* parent) : CSkinButton(parent) {}

CShadedButton::CShadedButton(const QString& text, QWidget* parent) : CSkinButton(text, parent) {}

CShadedButton::~CShadedButton() = default;

void CShadedButton::MakeShading(int /*kind*/, int granularity, int highlight, int colouring, std::uint32_t colour) {
    const int W = width(), H = height();
    std::uint8_t* block = normal_.Create(W, H, 8);
    if (block == nullptr) {
        hover_.Clone(normal_);  // empty as well
        return;
    }

    // Shadow to face over entries 0..127, face to highlight over 128..255.
    const int S = pv::ButtonShadowColor, F = pv::ButtonFaceColor, L = pv::ButtonHighlightColor;
    // k counts in 128ths: 0 gives a, 128 gives b. The lower half stops at k = 127 and the upper
    // half starts at k = 1, so the face colour lies between entries 127 and 128, and entry 255 is
    // the exact highlight colour.
    auto mix = [](int a, int b, int k) { return (a * (128 - k) + b * k) / 128; };
    for (int i = 0; i < 128; ++i)
        normal_.SetPaletteIndex(i, mix(channel(S, 0), channel(F, 0), i), mix(channel(S, 8), channel(F, 8), i),
                                mix(channel(S, 16), channel(F, 16), i));
    for (int j = 1; j <= 128; ++j)
        normal_.SetPaletteIndex(127 + j, mix(channel(F, 0), channel(L, 0), j), mix(channel(F, 8), channel(L, 8), j),
                                mix(channel(F, 16), channel(L, 16), j));
    normal_.BlendPalette(colour, colouring);

    // The cushion: a cubic profile falling from the top-left to the
    // bottom-right, squeezed into g..255-g, plus up to +-g of grain.
    const int g = std::clamp(granularity, 0, 255);
    // Divides a random number into steps of grain. With g = 8, D is 32767 / 16 = 2047, so draws of
    // 0..32767 give 0..16, and subtracting g makes that -8..8.
    const int D = 32767 / std::max(2 * g, 1);
    std::uint8_t* bits = normal_.GetBits();
    const int rowBytes = normal_.RowBytes();
    for (int r = 0; r < H; ++r) {  // stored rows: bottom row first
        const int a = (255 * r) / H - 127;
        const int ty = a * a * a / 16384;
        std::uint8_t* row = bits + static_cast<std::int64_t>(r) * rowBytes;
        for (int x = 0; x < W; ++x) {
            const int b = (255 * (W - x)) / W - 127;
            const int tx = b * b * b / 16384;
            // The two cubic terms cancel out near the middle: with both at 0, v is 128, about the
            // face colour.
            int v = (tx + ty) * (128 - g) / 128 + 128;
            if (v < g) v = g;
            if (v > 255 - g) v = 255 - g;
            row[x] = static_cast<std::uint8_t>(v + pv::pvRand() / D - g);
        }
    }

    // Cloned before the blend, so both faces share the same grain and differ only in their
    // palettes.
    hover_.Clone(normal_);
    hover_.BlendPalette(static_cast<std::uint32_t>(pv::HighlightColor), highlight);
}

int CShadedButton::OnDrawBackground(QPainter& p, const QRect&) {
    if (!isHovered())
        normal_.Draw(&p, 0, 0);
    else if (IsPressed())
        hover_.Draw(&p, 1, 1);
    else
        hover_.Draw(&p, 0, 0);
    return 0;
}

int CShadedButton::OnDrawBorder(QPainter& p, const QRect& rect) {
    return CSkinButton::OnDrawBorder(p, rect);
}
