#pragma once
// A device-independent bitmap held in memory: one block holding a 40-byte
// bitmap information header, the palette (blue, green, red, 0 per entry) and
// the pixel rows, bottom row first, each padded to 4 bytes.
#include <cstdint>
#include <memory>

class QImage;
class QPainter;

class CDib {
public:
    CDib() = default;
    virtual ~CDib();
    CDib(const CDib&) = delete;
    CDib& operator=(const CDib&) = delete;

    // A new image of the given size; the depth is rounded up to 1, 4, 8 or
    // 24 bits per pixel. Any previous block is freed. Returns the block, or
    // null when the size is empty or too large or memory runs out (the
    // object is then empty).
    std::uint8_t* Create(int width, int height, int bitsPerPixel);
    // The pixel rows; null when empty.
    std::uint8_t* GetBits();
    const std::uint8_t* GetBits() const;
    // Palette bytes (entries x 4).
    int GetPaletteSize() const { return paletteEntries() * 4; }
    // Header, palette and pixel bytes together.
    std::int64_t GetSize() const;
    // Copies the whole image to (x, y) at its own size; 1, or 0 when empty
    // or without a painter.
    int Draw(QPainter* painter, int x, int y) const;
    // Writes palette entry `index` (its low byte) when it exists.
    void SetPaletteIndex(int index, int red, int green, int blue);
    // Moves every palette entry `percent` (at most 100) toward `colour`
    // (0x00BBGGRR).
    void BlendPalette(std::uint32_t colour, int percent);
    // Becomes a copy of `other` (empty when it is empty).
    void Clone(const CDib& other);

    bool IsEmpty() const { return block_ == nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int BitsPerPixel() const { return bits_; }
    int RowBytes() const { return ((width_ * bits_ + 31) / 32) * 4; }
    const std::uint8_t* Block() const { return block_.get(); }
    // The image as the desktop shows it (top row first); null when empty.
    QImage ToImage() const;

    static constexpr int HeaderSize = 40;

private:
    int paletteEntries() const;
    std::int64_t imageSize() const { return static_cast<std::int64_t>(RowBytes()) * height_; }
    void clear();

    std::unique_ptr<std::uint8_t[]> block_;
    int width_ = 0;
    int height_ = 0;
    int bits_ = 0;
};
