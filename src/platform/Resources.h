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
// Menu picture of command `id` (16 x 15, light grey see-through):
// "<resources>/pictures/menu_<id>.bmp".
std::string menuPictureResourcePath(int commandId);

// Width and height of the BMP file at `resolvedPath`, read from its headers;
// false when the file cannot be read or is not a BMP picture of a sane size.
bool bmpSize(const std::string& resolvedPath, int& width, int& height);

// The pictures of the 20 pre-defined backgrounds, in the order of their names.
inline constexpr int BackgroundBitmapIds[20] = {303, 466, 440, 438, 441, 439, 335, 444, 380, 445,
                                                344, 341, 446, 317, 347, 296, 411, 469, 468, 467};

}  // namespace pv
