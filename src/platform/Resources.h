#pragma once
// Where the program's own resources (pictures) are found, and the sizes of
// BMP files read from their headers, for code that measures pictures without
// decoding them.
#include <string>

namespace pv {

void setResourceFolder(const std::string& folder);
std::string resourceFolder();
// Bitmap resource `id`: "<resources>/pictures/bitmap_<id>.bmp".
std::string bitmapResourcePath(int id);
// Cursor resource `id`: "<resources>/pictures/cursor_<id>.bmp".
std::string cursorResourcePath(int id);

// Width and height of the BMP file at `resolvedPath`, read from its headers;
// false when the file cannot be read or is not a BMP picture of a sane size.
bool bmpSize(const std::string& resolvedPath, int& width, int& height);

}  // namespace pv
