/*
 * Builds logical font records and turns a font's height into a point-size label.
 */
#include "platform/LogFont.h"

#include <cstdlib>

#include "platform/CNumbers.h"

namespace pv {

std::string fontLabel(const LogFont& font) {
    // Widened before negating, so the smallest 32-bit height cannot overflow; -16 becomes 16 and
    // shows as 12 pt.
    long long h = font.height;
    if (h < 0) h = -h;
    return format("%d pt. %s", static_cast<int>(h * 3 / 4), font.faceName.c_str());
}

LogFont makeFont(const std::string& face, int height, int weight) {
    LogFont f;
    f.height = height;
    f.weight = weight;
    f.charSet = 1;  // DEFAULT_CHARSET
    f.pitchAndFamily = 0x30;
    f.faceName = face.substr(0, 31);
    return f;
}

}  // namespace pv
