#pragma once
// Colours the program takes from the desktop on other systems. There is no
// system colour table here, so the classic light-grey button face is used as
// a fixed value (Windows colour value 0x00BBGGRR).
namespace pv {
inline constexpr int ButtonFaceColor = 0xF0F0F0;
}  // namespace pv
