#pragma once
// A logical font as the program stores it: the 14 members of the classic
// logical-font record. Faces are the Windows names ("Arial"); the GUI maps
// them to installed fonts through one substitution table.
#include <cstdint>
#include <string>

namespace pv {

struct LogFont {
    std::int32_t height = 0;  // negative: character height
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 0;  // 400 normal, 700 bold
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charSet = 0;  // a zeroed record; makeFont() gives 1, DEFAULT_CHARSET
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
    std::string faceName;  // at most 31 characters

    bool operator==(const LogFont&) const = default;
};

// "%d pt. %s": the absolute height times 3/4 rounded toward zero, and the face.
std::string fontLabel(const LogFont& font);

// A font as the document creates it: face, height, weight, pitch-and-family 0x30.
LogFont makeFont(const std::string& face, int height, int weight);

}  // namespace pv
