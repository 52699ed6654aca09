/*
 * Reads BMP, GIF and JPEG files into 32-bit images, then resamples, erodes, combines and draws
 * them. Loading runs in a fixed order: the bytes are read whole, a checker for the given type
 * walks their structure, and then Qt decodes them. What is kept is converted to ARGB32, because
 * the pixel loops treat scan lines as arrays of QRgb. A failed load leaves a null picture, for
 * which the operations return null or draw nothing, so callers can pass it on unchecked.
 */
#include "platform/ui/Picture.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/CNumbers.h"
#include "platform/Path.h"
#include "platform/RegularFile.h"

namespace pv {

namespace {

// Changes ASCII letters only, so the result does not depend on the locale and other bytes of a
// path stay as they are.
std::string upper(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

void setError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// Each byte goes through an unsigned type, since a plain char of 0x80 or more could be negative
// and spill ones into the higher bits. The top byte is widened before its shift because it would
// not fit a signed int. The caller must have checked that four bytes exist at the offset.
std::uint32_t le32(const QByteArray& b, int at) {
    return static_cast<std::uint8_t>(b[at]) | (static_cast<std::uint8_t>(b[at + 1]) << 8) |
           (static_cast<std::uint8_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24);
}
std::uint16_t le16(const QByteArray& b, int at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | (static_cast<std::uint8_t>(b[at + 1]) << 8));
}

bool bmpComplete(const QByteArray& b, std::string* error) {
    if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') return setError(error, "not a BMP file"), false;
    const std::uint32_t offBits = le32(b, 10);
    const std::uint32_t headerSize = le32(b, 14);
    if (headerSize < 12 || 14u + headerSize > static_cast<std::uint32_t>(b.size()))
        return setError(error, "truncated BMP header"), false;
    std::int64_t width = 0, height = 0;
    int bpp = 0;
    std::uint32_t compression = 0, sizeImage = 0;
    // The old 12-byte header stores width and height as unsigned 16-bit values. The 26 bytes
    // required at the start (14 + 12) cover these reads.
    if (headerSize == 12) {
        width = le16(b, 18);
        height = le16(b, 20);
        bpp = le16(b, 24);
    } else {
        if (b.size() < 54) return setError(error, "truncated BMP header"), false;
        width = static_cast<std::int32_t>(le32(b, 18));
        height = static_cast<std::int32_t>(le32(b, 22));
        bpp = le16(b, 28);
        compression = le32(b, 30);
        sizeImage = le32(b, 34);
    }
    // A negative height marks rows stored top to bottom; only the row count matters for the size.
    if (height < 0) height = -height;
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768)
        return setError(error, "BMP size out of range"), false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return setError(error, "BMP depth not supported"), false;
    std::int64_t needed = 0;
    // Uncompressed rows are padded to a multiple of four bytes: a width of 5 at 24 bits gives (120
    // + 31) / 32 = 4 words, so 16 bytes for 15 of data. The product is 64-bit because the largest
    // permitted picture needs 4 GB.
    if (compression == 0 || compression == 3) {
        const std::int64_t stride = ((width * bpp + 31) / 32) * 4;
        needed = static_cast<std::int64_t>(offBits) + stride * height;
    } else {
        // The length of compressed data does not follow from the dimensions, so the size stated in
        // the header is used.
        needed = static_cast<std::int64_t>(offBits) + sizeImage;
    }
    if (offBits < 14u + headerSize || needed > b.size()) return setError(error, "truncated BMP pixel data"), false;
    return true;
}

// Skips GIF data sub-blocks starting at `at`; false when the file ends first.
bool skipSubBlocks(const QByteArray& b, qsizetype& at) {
    while (true) {
        // A block length may have carried the position past the end, and this test catches that on
        // the next round. On success the position is just after the zero-length block that closes
        // the chain.
        if (at >= b.size()) return false;
        const int len = static_cast<std::uint8_t>(b[at]);
        at += 1;
        if (len == 0) return true;
        at += len;
    }
}

bool gifComplete(const QByteArray& b, std::string* error) {
    if (b.size() < 13 || !(b.startsWith("GIF87a") || b.startsWith("GIF89a")))
        return setError(error, "not a GIF file"), false;
    // The signature takes 6 bytes and the screen descriptor 7. Its flags tell whether a global
    // colour table follows: low bits of 7 mean 256 entries of 3 bytes, 768 in all.
    qsizetype at = 13;
    const int flags = static_cast<std::uint8_t>(b[10]);
    if (flags & 0x80) at += 3 * (1 << ((flags & 7) + 1));
    bool anyImage = false;
    while (at < b.size()) {
        const int tag = static_cast<std::uint8_t>(b[at]);
        // The trailer byte ends the walk, and bytes after it are not looked at. It counts only
        // once an image block has been passed in full.
        if (tag == 0x3B) {
            if (!anyImage) return setError(error, "GIF without a picture"), false;
            return true;
        }
        if (tag == 0x21) {
            // Steps over the extension's introducer and label; the rest is a chain of sub-blocks.
            at += 2;
            if (!skipSubBlocks(b, at)) break;
        } else if (tag == 0x2C) {
            // An image descriptor is 10 bytes with its flags in the last, so all of it must be
            // present before they are read. A local colour table is sized like the global one.
            if (at + 10 > b.size()) break;
            const int local = static_cast<std::uint8_t>(b[at + 9]);
            at += 10;
            if (local & 0x80) at += 3 * (1 << ((local & 7) + 1));
            at += 1;  // LZW minimum code size
            if (!skipSubBlocks(b, at)) break;
            anyImage = true;
        } else {
            return setError(error, "damaged GIF block"), false;
        }
    }
    return setError(error, "truncated GIF file"), false;
}

bool jpegComplete(const QByteArray& b, std::string* error) {
    if (b.size() < 4 || static_cast<std::uint8_t>(b[0]) != 0xFF || static_cast<std::uint8_t>(b[1]) != 0xD8)
        return setError(error, "not a JPEG file"), false;
    qsizetype at = 2;
    bool frame = false;
    while (at + 4 <= b.size()) {
        if (static_cast<std::uint8_t>(b[at]) != 0xFF) return setError(error, "damaged JPEG segment"), false;
        const int marker = static_cast<std::uint8_t>(b[at + 1]);
        // Extra 0xFF bytes may pad the space before a marker. Moving on by one keeps the last of
        // them as the marker's own prefix.
        if (marker == 0xFF) {
            at += 1;
            continue;
        }
        // The length is stored high byte first and counts its own two bytes but not the marker. A
        // value of 16 therefore moves the position on by 18.
        const int len = (static_cast<std::uint8_t>(b[at + 2]) << 8) | static_cast<std::uint8_t>(b[at + 3]);
        if (len < 2) return setError(error, "damaged JPEG segment"), false;
        // Frame headers lie in C0 to CF, except C4, C8 and CC, which are not frames. A scan
        // without an earlier frame header could not be decoded.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) frame = true;
        at += 2 + len;
        if (marker == 0xDA) {
            if (!frame) return setError(error, "JPEG without a frame"), false;
            // Entropy-coded data runs to the end-of-image marker.
            for (qsizetype i = at; i + 1 < b.size(); ++i)
                if (static_cast<std::uint8_t>(b[i]) == 0xFF && static_cast<std::uint8_t>(b[i + 1]) == 0xD9) return true;
            break;
        }
    }
    return setError(error, "truncated JPEG file"), false;
}

// A null result makes load() refuse the type before it touches the file.
const char* formatOf(int type) {
    switch (type) {
    case PictureBmp: return "BMP";
    case PictureGif: return "GIF";
    case PictureJpeg: return "JPEG";
    default: return nullptr;
    }
}

// Blends the four pixels around a point by its fractional position: 100 and 200 at a fraction of
// 0.25 give 125. Clamping the point and the second neighbour repeats the edge pixels and keeps
// reads inside the image. The source must be a non-empty ARGB32 image.
QRgb bilinear(const QImage& src, double sx, double sy) {
    const int w = src.width(), h = src.height();
    sx = std::clamp(sx, 0.0, static_cast<double>(w - 1));
    sy = std::clamp(sy, 0.0, static_cast<double>(h - 1));
    const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
    const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    const double fx = sx - x0, fy = sy - y0;
    const QRgb* r0 = reinterpret_cast<const QRgb*>(src.constScanLine(y0));
    const QRgb* r1 = reinterpret_cast<const QRgb*>(src.constScanLine(y1));
    const QRgb a = r0[x0], b = r0[x1], c = r1[x0], d = r1[x1];
    auto mix = [&](int (*ch)(QRgb)) {
        const double top = ch(a) + (ch(b) - ch(a)) * fx;
        const double bottom = ch(c) + (ch(d) - ch(c)) * fx;
        return static_cast<int>(top + (bottom - top) * fy + 0.5);
    };
    return qRgba(mix(qRed), mix(qGreen), mix(qBlue), mix(qAlpha));
}

}  // namespace

// The text is searched for anywhere in the path, so order decides: "a.gif.bmp" is taken as GIF.
int pictureTypeOf(const std::string& path) {
    const std::string u = upper(path);
    if (u.find(".GIF") != std::string::npos) return PictureGif;
    if (u.find(".JPG") != std::string::npos || u.find(".JPEG") != std::string::npos) return PictureJpeg;
    if (u.find(".BMP") != std::string::npos) return PictureBmp;
    return PictureUnknown;
}

// Red sits in the lowest byte, so 0x000080FF gives red 255, green 128, blue 0. The top byte is
// ignored, and the way back drops alpha.
QColor colorFromRef(std::uint32_t ref) { return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF); }

std::uint32_t refFromColor(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

Picture::Picture(QImage image)
    : image_(image.isNull() ? QImage() : image.convertToFormat(QImage::Format_ARGB32)) {}

bool Picture::isComplete(const QByteArray& bytes, int type, std::string* error) {
    switch (type) {
    case PictureBmp: return bmpComplete(bytes, error);
    case PictureGif: return gifComplete(bytes, error);
    case PictureJpeg: return jpegComplete(bytes, error);
    default: return setError(error, "unknown picture type"), false;
    }
}

bool Picture::load(const std::string& storedPath, int type, std::string* error) {
    // Cleared first, so that no earlier picture survives a failed load.
    image_ = QImage();
    const char* format = formatOf(type);
    if (!format) return setError(error, "unknown picture type"), false;
    const std::string resolved = pv::path::resolve(storedPath);
    // Read by its bytes: a name need not be text. Pictures are small; a file
    // past 64 MB is not one of ours.
    std::string data;
    FileRefusal why = FileRefusal::None;
    if (!readRegularFile(resolved, MaxArchiveBytes, data, &why))
        return setError(error, why == FileRefusal::TooLarge ? std::string("picture file too large") : "cannot open " + resolved),
               false;
    const QByteArray bytes = QByteArray::fromStdString(data);
    // The check must come before decoding, as a decoder may accept a cut-off file and return a
    // partly filled image.
    if (!isComplete(bytes, type, error)) return false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    QImage img;
    if (!reader.read(&img) || img.isNull())
        return setError(error, "cannot decode picture: " + reader.errorString().toStdString()), false;
    image_ = img.convertToFormat(QImage::Format_ARGB32);
    return true;
}

// The result of load() is not passed on; a caller sees failure by isNull() and the reason in the
// error text.
Picture Picture::fromFile(const std::string& storedPath, std::string* error) {
    Picture p;
    p.load(storedPath, pictureTypeOf(storedPath), error);
    return p;
}

Picture Picture::resampled(int w, int h) const {
    if (isNull() || w <= 0 || h <= 0) return {};
    QImage out(w, h, QImage::Format_ARGB32);
    const double scaleX = static_cast<double>(width()) / w;
    const double scaleY = static_cast<double>(height()) / h;
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        // Maps pixel centres to pixel centres. Going from 8 pixels to 2, the scale is 4 and the
        // points are 1.5 and 5.5, so only source pixels 1, 2, 5 and 6 count. When enlarging, the
        // first point can be negative, and bilinear() clamps it.
        const double sy = (y + 0.5) * scaleY - 0.5;
        for (int x = 0; x < w; ++x) line[x] = bilinear(image_, (x + 0.5) * scaleX - 0.5, sy);
    }
    return Picture(out);
}

Picture Picture::scaledTo(int w, int h, int mode) const {
    if (isNull()) return {};
    // A picture that fits is kept, never enlarged. One that is too large in either direction is
    // stretched to exactly w x h, without keeping its proportions.
    if (mode == 1 && width() <= w && height() <= h) return *this;
    return resampled(w, h);
}

Picture Picture::eroded() const {
    if (isNull()) return {};
    // Results go to a separate image, since eroding in place would feed changed pixels into their
    // neighbours. Channels are reduced independently, so pure red beside pure green becomes black.
    QImage out(width(), height(), QImage::Format_ARGB32);
    const int w = width(), h = height();
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            int r = 255, g = 255, b = 255, a = 255;
            for (int dy = -1; dy <= 1; ++dy) {
                const QRgb* src = reinterpret_cast<const QRgb*>(image_.constScanLine(std::clamp(y + dy, 0, h - 1)));
                for (int dx = -1; dx <= 1; ++dx) {
                    const QRgb px = src[std::clamp(x + dx, 0, w - 1)];
                    r = std::min(r, qRed(px));
                    g = std::min(g, qGreen(px));
                    b = std::min(b, qBlue(px));
                    a = std::min(a, qAlpha(px));
                }
            }
            line[x] = qRgba(r, g, b, a);
        }
    }
    return Picture(out);
}

Picture Picture::combinedAnd(const Picture& base, const Picture& overlay) {
    if (base.isNull() || overlay.isNull()) return {};
    const Picture top = (overlay.width() == base.width() && overlay.height() == base.height())
                            ? overlay
                            : overlay.resampled(base.width(), base.height());
    QImage out = base.image_;
    for (int y = 0; y < out.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const QRgb* o = reinterpret_cast<const QRgb*>(top.image_.constScanLine(y));
        // White in the overlay keeps the base colour and black gives black; 0xF0 with 0x3C gives
        // 0x30. Alpha is forced to opaque, whatever the inputs had.
        for (int x = 0; x < out.width(); ++x) line[x] = (line[x] & o[x]) | 0xFF000000u;
    }
    return Picture(out);
}

QImage Picture::keyedImage(QRgb key) const {
    if (isNull()) return {};
    QImage out = image_;
    // Alpha is left out of the comparison, and only an exact colour match is cleared.
    key &= 0x00FFFFFFu;
    for (int y = 0; y < out.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0x00FFFFFFu) == key) line[x] = 0;
    }
    return out;
}

void Picture::drawAt(QPainter& p, int x, int y) const {
    if (!isNull()) p.drawImage(x, y, image_);
}

void Picture::drawStretched(QPainter& p, const QRect& target) const {
    if (!isNull() && target.isValid()) p.drawImage(target, image_);
}

void Picture::tile(QPainter& p, const QRect& target) const {
    if (isNull() || !target.isValid()) return;
    // A pattern brush is anchored at the device origin, not at the rectangle.
    p.save();
    // Intersecting keeps any clip the caller has set, and the save and restore around it put that
    // clip back.
    p.setClipRect(target, Qt::IntersectClip);
    // Starts at the multiple of the tile size at or before the edge, so neighbouring areas join
    // without a seam: top 70 with height 32 starts at 64. Division rounds toward zero, so negative
    // edges need one more step back: -5 starts at -32. The clip hides the surplus.
    for (int y = (target.top() / height()) * height() - (target.top() < 0 ? height() : 0); y <= target.bottom();
         y += height())
        for (int x = (target.left() / width()) * width() - (target.left() < 0 ? width() : 0); x <= target.right();
             x += width())
            p.drawImage(x, y, image_);
    p.restore();
}

// A resource that cannot be loaded gives a null picture, with no message.
Picture bitmapResource(int id) {
    Picture p;
    p.load(bitmapResourcePath(id), PictureBmp);
    return p;
}

}  // namespace pv
