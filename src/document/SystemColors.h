#pragma once
// Colours the program takes from the desktop on other systems. There is no
// system colour table here, so the classic light desktop colours are fixed
// values (Windows colour values 0x00BBGGRR).
namespace pv {
inline constexpr int ButtonFaceColor = 0xF0F0F0;
inline constexpr int ButtonShadowColor = 0xA0A0A0;
inline constexpr int ButtonHighlightColor = 0xFFFFFF;
// The colour of selected items (RGB(0, 120, 215)).
inline constexpr int HighlightColor = 0xD77800;
}  // namespace pv
