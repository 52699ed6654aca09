/*
 * Loads an uncompressed Windows bitmap into memory and gives out its pixels as 0x00RRGGBB. The
 * reader goes through the file in order (optional file header, information header, palette, rows),
 * and a failure at a checked step gives no picture rather than part of one. The rows stay packed
 * as in the file; pixel() does the flipping and unpacking at each call. It relies on the sizes the
 * reader has checked and does not check x and y itself.
 */
#include "results/PrintBitmapFile.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/Path.h"

namespace pv {

namespace {

// Numbers are put together byte by byte, lowest first, so the host's byte order and alignment do
// not matter.
std::uint32_t u16(const std::uint8_t* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }
std::uint32_t u32(const std::uint8_t* p) { return u16(p) | u16(p + 2) << 16; }
std::int32_t s32(const std::uint8_t* p) { return static_cast<std::int32_t>(u32(p)); }

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Gives the number of palette entries to read, or -1 for a stated count above 256. Without a
// stated count, 1, 4 and 8 bits take the full palette and deeper pictures none.
int colourCount(bool core, std::uint32_t used, int bits) {
    if (!core && used != 0) return used <= 256 ? static_cast<int>(used) : -1;
    switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

}  // namespace

std::uint32_t BitmapPicture::pixel(int x, int y) const {
    // With a height of 10, y = 0 reads stored row 9; a negative height reads row y as it is.
    const int row = height > 0 ? height - 1 - y : y;
    const std::uint8_t* r = rows.data() + std::size_t(row) * std::size_t(stride());
    // A palette may be shorter than the pixel bits can address; an index past its end gives black.
    auto pal = [this](unsigned i) { return i < palette.size() ? palette[i] : 0u; };
    switch (bitsPerPixel) {
    // The leftmost pixel sits in the highest bit: x = 10 is byte 1, shifted right by 5.
    case 1: return pal((r[x / 8] >> (7 - x % 8)) & 1);
    case 4: return pal((r[x / 2] >> (x % 2 ? 0 : 4)) & 15);
    case 8: return pal(r[x]);
    case 16: {
        const std::uint32_t v = u16(r + 2 * x);
        // Stretches a 5-bit channel to 0..255: 31 becomes 255 and 16 becomes 131.
        auto c = [v](int shift) { return ((v >> shift) & 31) * 255 / 31; };
        return c(10) << 16 | c(5) << 8 | c(0);
    }
    case 24: return std::uint32_t(r[3 * x + 2]) << 16 | std::uint32_t(r[3 * x + 1]) << 8 | r[3 * x];
    case 32: return std::uint32_t(r[4 * x + 2]) << 16 | std::uint32_t(r[4 * x + 1]) << 8 | r[4 * x];
    default: return 0;
    }
}

std::optional<BitmapPicture> ReadPrintBitmap(const std::string& path) {
    const std::string file = path::resolve(path);
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(file.c_str(), "rb"));
    if (!f) return std::nullopt;
    std::fseek(f.get(), 0, SEEK_END);
    const long fileSize = std::ftell(f.get());
    std::fseek(f.get(), 0, SEEK_SET);
    if (fileSize <= 0) return std::nullopt;

    std::uint8_t fh[14];
    if (std::fread(fh, 1, 14, f.get()) != 14) return std::nullopt;
    long rowsOffset = 0;
    // Without the "BM" mark the 14 bytes just read belong to the information header, so reading
    // starts over; rowsOffset stays 0, which means that the rows follow the palette.
    if (fh[0] != 'B' || fh[1] != 'M') std::fseek(f.get(), 0, SEEK_SET);  // no file header
    else rowsOffset = static_cast<long>(u32(fh + 10));
    const long start = 0;  // the picture starts the file

    std::uint8_t ih[40];
    if (std::fread(ih, 1, 4, f.get()) != 4) return std::nullopt;
    const std::uint32_t headerSize = u32(ih);
    BitmapPicture pic;
    std::uint32_t compression = 0, used = 0;
    const bool core = headerSize == 12;
    if (core) {
        if (std::fread(ih + 4, 1, 8, f.get()) != 8) return std::nullopt;
        pic.width = static_cast<int>(u16(ih + 4));
        pic.height = static_cast<int>(u16(ih + 6));
        pic.bitsPerPixel = static_cast<int>(u16(ih + 10));
    } else if (headerSize == 40) {
        if (std::fread(ih + 4, 1, 36, f.get()) != 36) return std::nullopt;
        pic.width = s32(ih + 4);
        pic.height = s32(ih + 8);
        pic.bitsPerPixel = static_cast<int>(u16(ih + 14));
        compression = u32(ih + 16);
        used = u32(ih + 32);
    } else {
        return std::nullopt;
    }
    const int bits = pic.bitsPerPixel;
    if (compression != 0 || !(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32))
        return std::nullopt;
    // These limits keep the stride within an int: 32768 pixels of 32 bits make 131072 bytes. Times
    // 32768 rows that is 2^32, which is why the size below is worked out as long long.
    if (pic.width <= 0 || pic.width > 32768 || pic.height == 0 || pic.height < -32768 || pic.height > 32768)
        return std::nullopt;

    const int colours = colourCount(core, used, bits);
    if (colours < 0) return std::nullopt;
    // Core palettes have three bytes an entry, the others four; the fourth is read to stay in step
    // and then ignored.
    const int entry = core ? 3 : 4;
    pic.palette.resize(static_cast<std::size_t>(colours));
    for (int i = 0; i < colours; ++i) {
        std::uint8_t e[4] = {};
        if (std::fread(e, 1, static_cast<std::size_t>(entry), f.get()) != static_cast<std::size_t>(entry))
            return std::nullopt;
        pic.palette[static_cast<std::size_t>(i)] = std::uint32_t(e[2]) << 16 | std::uint32_t(e[1]) << 8 | e[0];
    }
    if (rowsOffset != 0) std::fseek(f.get(), start + rowsOffset, SEEK_SET);

    // The rows must all be in the file: their size comes from the picture's
    // own dimensions and is checked against what the file holds before it is
    // allocated.
    const long long need = static_cast<long long>(pic.stride()) * std::llabs(pic.height);
    const long here = std::ftell(f.get());
    // An offset past the end of the file makes the remainder negative, so it is refused here too.
    if (here < 0 || need > fileSize - here) return std::nullopt;
    pic.rows.resize(static_cast<std::size_t>(need));
    std::size_t done = 0;
    while (done < pic.rows.size()) {
        const std::size_t piece = pic.rows.size() - done > 32768 ? 32768 : pic.rows.size() - done;
        if (std::fread(pic.rows.data() + done, 1, piece, f.get()) != piece) return std::nullopt;
        done += piece;
    }
    return pic;
}

}  // namespace pv
