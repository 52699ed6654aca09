#pragma once
// Pictures read from BMP, GIF and JPEG files and the few operations the
// response screen needs on them: resample, erode, combine, draw and tile.
// Files are checked for a complete structure before they are decoded, so a
// truncated or fake file is refused instead of being shown half grey.
#include <QImage>

#include "platform/Resources.h"
#include <QRect>
#include <QString>
#include <cstdint>
#include <string>

class QPainter;

namespace pv {

// Picture file types, as the program numbers them.
enum PictureType : int { PictureUnknown = -1, PictureBmp = 1, PictureGif = 2, PictureJpeg = 3 };

// The type a path names: GIF when the upper-cased path holds ".GIF", else JPEG
// for ".JPG" or ".JPEG", else BMP for ".BMP", else unknown.
int pictureTypeOf(const std::string& path);

// A Windows colour value 0x00BBGGRR as a colour and back.
QColor colorFromRef(std::uint32_t ref);
std::uint32_t refFromColor(const QColor& c);

class Picture {
public:
    Picture() = default;
    explicit Picture(QImage image);

    // Loads a file of the given type. The stored path is resolved first
    // (program folder, "\" separators, case). False, with the reason in
    // `error` when given, for a missing, truncated, fake or undecodable file.
    bool load(const std::string& storedPath, int type, std::string* error = nullptr);
    // Loads with the type the path names.
    static Picture fromFile(const std::string& storedPath, std::string* error = nullptr);

    bool isNull() const { return image_.isNull(); }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    const QImage& image() const { return image_; }

    // Resampled to exactly w x h: bilinear, edge pixels repeated, no averaging
    // over larger areas.
    Picture resampled(int w, int h) const;
    // Mode 1: resampled to w x h only when the picture is wider or taller than
    // that (otherwise kept at its own size); mode 0: always.
    Picture scaledTo(int w, int h, int mode) const;
    // 3 x 3 erosion: each colour channel takes the smallest value of its
    // neighbourhood (edges repeated).
    Picture eroded() const;
    // The overlay resampled to the base's size and combined with it pixel by
    // pixel with a bitwise AND. Null when either is null.
    static Picture combinedAnd(const Picture& base, const Picture& overlay);

    // A copy in which every pixel of the key colour is fully transparent.
    QImage keyedImage(QRgb key) const;

    void drawAt(QPainter& p, int x, int y) const;
    void drawStretched(QPainter& p, const QRect& target) const;
    void tile(QPainter& p, const QRect& target) const;

    // Checks that the bytes hold a complete file of the type (1, 2 or 3).
    static bool isComplete(const QByteArray& bytes, int type, std::string* error = nullptr);

private:
    QImage image_;
};

// The program's own pictures, found by resource id in the resource folder
// (platform/Resources.h).
Picture bitmapResource(int id);


}  // namespace pv
