#pragma once
// The reader of the header and footer pictures of printed pages: Windows
// bitmap files with or without their 14-byte file header, with a 40-byte
// information header or an old 12-byte core header, uncompressed, with 1, 4,
// 8, 16, 24 or 32 bits per pixel.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pv {

struct BitmapPicture {
    int width = 0;
    int height = 0;             // rows as stored: positive bottom-up, negative top-down
    int bitsPerPixel = 0;
    std::vector<std::uint32_t> palette;  // 0x00RRGGBB
    std::vector<std::uint8_t> rows;      // stride = ((bits * width + 31) / 32) * 4
    int stride() const { return ((bitsPerPixel * width + 31) / 32) * 4; }
    // Colour of pixel (x, y), y counted from the top of the picture.
    std::uint32_t pixel(int x, int y) const;
};

// Reads the whole picture; none for a file that cannot be opened, a short or
// unsupported header, a compressed picture, sizes past 32768 pixels, or rows
// shorter than the header announces.
std::optional<BitmapPicture> ReadPrintBitmap(const std::string& path);

}  // namespace pv
