// The reader of the printed pages' frame pictures: with and without the file
// header, old core headers, palettes, 24-bit rows, large and truncated files.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "results/PrintBitmapFile.h"
#include "support/TestFolder.h"

namespace {

void le16(std::string& s, unsigned v) { s += char(v & 255), s += char(v >> 8 & 255); }
void le32(std::string& s, std::uint32_t v) { le16(s, v & 0xFFFF), le16(s, v >> 16); }

std::string infoHeader(int w, int h, int bits, std::uint32_t used = 0) {
    std::string s;
    le32(s, 40), le32(s, std::uint32_t(w)), le32(s, std::uint32_t(h)), le16(s, 1), le16(s, unsigned(bits));
    le32(s, 0), le32(s, 0), le32(s, 0), le32(s, 0), le32(s, used), le32(s, 0);
    return s;
}

std::string fileHeader(std::size_t total, std::size_t offset) {
    std::string s = "BM";
    le32(s, std::uint32_t(total)), le32(s, 0), le32(s, std::uint32_t(offset));
    return s;
}

// A 2 x 2 picture of 8 bits: red, green / blue, white (top row first).
std::string eightBit(bool withFileHeader) {
    std::string pal;
    const std::uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    for (std::uint32_t c : colours) pal += char(c & 255), pal += char(c >> 8 & 255), pal += char(c >> 16), pal += '\0';
    // Rows bottom-up, 4 bytes each.
    const std::string rows = std::string("\x02\x03\0\0", 4) + std::string("\x00\x01\0\0", 4);
    std::string body = infoHeader(2, 2, 8, 4) + pal + rows;
    return withFileHeader ? fileHeader(14 + body.size(), 14 + 40 + pal.size()) + body : body;
}

}  // namespace

TEST(PrintBitmap, WithOrWithoutFileHeaderTheSamePicture) {
    pvtest::TestFolder folder;
    for (bool header : {true, false}) {
        const auto pic = pv::ReadPrintBitmap(folder.write("p.bmp", eightBit(header)));
        ASSERT_TRUE(pic) << header;
        EXPECT_EQ(pic->width, 2);
        EXPECT_EQ(pic->pixel(0, 0), 0xFF0000u) << header;
        EXPECT_EQ(pic->pixel(1, 0), 0x00FF00u) << header;
        EXPECT_EQ(pic->pixel(0, 1), 0x0000FFu) << header;
        EXPECT_EQ(pic->pixel(1, 1), 0xFFFFFFu) << header;
    }
}

TEST(PrintBitmap, CoreHeaderWith256ThreeByteColours) {
    pvtest::TestFolder folder;
    std::string s;
    le32(s, 12), le16(s, 1), le16(s, 1), le16(s, 1), le16(s, 8);
    for (int i = 0; i < 256; ++i) s += char(i), s += char(255 - i), s += char(i / 2);  // blue, green, red
    s += std::string("\xC8\0\0\0", 4);  // the one pixel: colour 200
    const auto pic = pv::ReadPrintBitmap(folder.write("core.bmp", s));
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->pixel(0, 0), (100u << 16) | (55u << 8) | 200u);
}

TEST(PrintBitmap, TwentyFourBitsLargeAndTruncated) {
    pvtest::TestFolder folder;
    const int w = 200, h = 100;  // 60000 bytes of rows: read in pieces
    std::string rows;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) rows += char(x), rows += char(y), rows += char(7);
    const std::string body = infoHeader(w, h, 24) + rows;
    const std::string file = fileHeader(14 + body.size(), 54) + body;
    const auto pic = pv::ReadPrintBitmap(folder.write("big.bmp", file));
    ASSERT_TRUE(pic);
    EXPECT_TRUE(pic->palette.empty());
    EXPECT_EQ(pic->pixel(10, 0), (7u << 16) | (99u << 8) | 10u);  // the last row stored is the top
    EXPECT_FALSE(pv::ReadPrintBitmap(folder.write("cut.bmp", file.substr(0, file.size() - 1))));
    EXPECT_FALSE(pv::ReadPrintBitmap(folder.write("short.bmp", file.substr(0, 30))));
    EXPECT_FALSE(pv::ReadPrintBitmap(folder.file("missing.bmp")));
    // A header that claims a picture far larger than the file is not allocated.
    EXPECT_FALSE(pv::ReadPrintBitmap(folder.write("claims.bmp", fileHeader(0, 54) + infoHeader(30000, 30000, 32))));
    std::string odd = infoHeader(2, 2, 8);
    odd[0] = 52;  // a header size of neither 12 nor 40
    EXPECT_FALSE(pv::ReadPrintBitmap(folder.write("odd.bmp", odd + std::string(1100, '\0'))));
}
