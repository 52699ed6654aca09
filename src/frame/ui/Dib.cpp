/*
 * Holds a bitmap as one memory block: header, then palette, then pixel rows stored from the bottom
 * up. Create() lays out the block and sets the size fields that the other methods use to find
 * their way in it; without a block they do nothing or return an empty result. SetPaletteIndex()
 * and BlendPalette() change colours in place, and Draw() goes through ToImage(), which converts to
 * a top-down QImage.
 */
#include "frame/ui/Dib.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Images larger than this are refused rather than allocated.
constexpr std::int64_t kMaxBlockBytes = std::int64_t{512} * 1024 * 1024;

// Writes the lowest byte first, whatever the byte order of the machine, and needs no alignment of
// p.
void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace

CDib::~CDib() = default;

void CDib::clear() {
    block_.reset();
    width_ = height_ = bits_ = 0;
}

int CDib::paletteEntries() const {
    switch (bits_) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

// The old image is dropped first, so after any failure the object is empty. The new block is
// zeroed, which makes pixels and palette entries 0 until they are set.
std::uint8_t* CDib::Create(int width, int height, int bitsPerPixel) {
    clear();
    if (width <= 0 || height <= 0) return nullptr;
    // Depths are rounded up to a supported one: 5 becomes 8, and 16 becomes 24.
    const int bits = bitsPerPixel <= 1 ? 1 : bitsPerPixel <= 4 ? 4 : bitsPerPixel <= 8 ? 8 : 24;
    // Rows are padded to whole groups of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) /
    // 32 = 4 groups, so 16 bytes.
    const std::int64_t rowBytes = ((static_cast<std::int64_t>(width) * bits + 31) / 32) * 4;
    const std::int64_t image = rowBytes * height;
    const int entries = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    const std::int64_t total = HeaderSize + entries * 4 + image;
    if (image > kMaxBlockBytes) return nullptr;
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[static_cast<size_t>(total)]());
    if (!block) return nullptr;
    std::uint8_t* h = block.get();
    put32(h + 0, HeaderSize);
    put32(h + 4, static_cast<std::uint32_t>(width));
    put32(h + 8, static_cast<std::uint32_t>(height));
    put16(h + 12, 1);
    put16(h + 14, static_cast<std::uint16_t>(bits));
    put32(h + 16, 0);  // no compression
    put32(h + 20, static_cast<std::uint32_t>(image));
    // resolutions and colour counts stay 0
    block_ = std::move(block);
    width_ = width;
    height_ = height;
    bits_ = bits;
    return block_.get();
}

// The pointer goes stale at the next clear(), Create() or Clone() into this object.
std::uint8_t* CDib::GetBits() {
    return block_ ? block_.get() + HeaderSize + GetPaletteSize() : nullptr;
}

const std::uint8_t* CDib::GetBits() const {
    return block_ ? block_.get() + HeaderSize + GetPaletteSize() : nullptr;
}

std::int64_t CDib::GetSize() const {
    return HeaderSize + GetPaletteSize() + imageSize();
}

// Only the low byte of the index counts, so 256 means entry 0. An entry beyond the palette is
// ignored, as is every call on a 24-bit image, which has none.
void CDib::SetPaletteIndex(int index, int red, int green, int blue) {
    const int i = index & 0xFF;
    if (!block_ || i >= paletteEntries()) return;
    std::uint8_t* e = block_.get() + HeaderSize + i * 4;
    e[0] = static_cast<std::uint8_t>(blue);
    e[1] = static_cast<std::uint8_t>(green);
    e[2] = static_cast<std::uint8_t>(red);
    e[3] = 0;
}

// Moves each palette entry towards the colour by the given percentage, with anything over 100
// taken as 100. A component of 100 blended 25 percent towards 200 gives (200 * 25 + 100 * 75) /
// 100 = 125. Repeated calls add up, since the result replaces the entry.
void CDib::BlendPalette(std::uint32_t colour, int percent) {
    if (!block_) return;
    percent = std::min(percent, 100);
    const int c[3] = {static_cast<int>((colour >> 16) & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                      static_cast<int>(colour & 0xFF)};  // blue, green, red as stored
    std::uint8_t* e = block_.get() + HeaderSize;
    for (int i = 0; i < paletteEntries(); ++i, e += 4)
        for (int k = 0; k < 3; ++k) e[k] = static_cast<std::uint8_t>((c[k] * percent + e[k] * (100 - percent)) / 100);
}

// Copying onto itself must return early, because Create() would free the source. If the source is
// empty or the allocation fails, this object ends up empty.
void CDib::Clone(const CDib& other) {
    if (&other == this) return;
    if (!other.block_ || !Create(other.width_, other.height_, other.bits_)) {
        clear();
        return;
    }
    // Create() got the same size and depth, so both blocks have equal length and one copy takes
    // header, palette and pixels.
    std::memcpy(block_.get(), other.block_.get(), static_cast<size_t>(GetSize()));
}

QImage CDib::ToImage() const {
    if (!block_) return QImage();
    const std::uint8_t* pal = block_.get() + HeaderSize;
    const std::uint8_t* bits = GetBits();
    const int rowBytes = RowBytes();
    QImage img;
    if (bits_ == 24) {
        img = QImage(width_, height_, QImage::Format_RGB32);
        for (int y = 0; y < height_; ++y) {
            const std::uint8_t* row = bits + static_cast<std::int64_t>(height_ - 1 - y) * rowBytes;
            auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < width_; ++x) out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        }
        return img;
    }
    // 1-, 4- and 8-bit images all become one index byte per pixel, with the palette as colour
    // table.
    img = QImage(width_, height_, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < paletteEntries(); ++i) table.append(qRgb(pal[4 * i + 2], pal[4 * i + 1], pal[4 * i]));
    img.setColorTable(table);
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* row = bits + static_cast<std::int64_t>(height_ - 1 - y) * rowBytes;
        std::uint8_t* out = img.scanLine(y);
        for (int x = 0; x < width_; ++x) {
            switch (bits_) {
            case 8: out[x] = row[x]; break;
            // The left pixel of a pair is in the high half: byte 0x3A gives 3, then 10.
            case 4: out[x] = static_cast<std::uint8_t>((x & 1) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4)); break;
            // The leftmost pixel is the highest bit: byte 0xA0 starts 1, 0, 1.
            default: out[x] = static_cast<std::uint8_t>((row[x / 8] >> (7 - (x & 7))) & 1); break;
            }
        }
    }
    return img;
}

// Converts the whole image on each call; returns 1 when drawn, 0 without an image or painter.
int CDib::Draw(QPainter* painter, int x, int y) const {
    if (!block_ || painter == nullptr) return 0;
    painter->drawImage(x, y, ToImage());
    return 1;
}
