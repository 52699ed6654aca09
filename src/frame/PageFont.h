#pragma once
// Settings of the "Fonts and Colors" option page: the four fonts of the
// response and result screens with their descriptions, and the button
// colours (Windows colour values 0x00BBGGRR). Fonts are kept as logical-font
// records; the GUI makes real fonts from them.
#include <array>
#include <string>

#include "platform/LogFont.h"

class CPageFont {
public:
    pv::LogFont ButtonLabelFont;   // "Push Buttons Labels:"
    pv::LogFont InfoFont;          // "Result/Project Info Display:"
    pv::LogFont CorrectTitleFont;  // "Correct Answer" title
    pv::LogFont WrongTitleFont;    // "Wrong Answer" title
    // "%d pt. %s" descriptions of the four fonts, in the order above.
    std::array<std::string, 4> FontLabels;

    int AdjustFontToButtons = 0;   // "Adjust Font Size Baed On the Button Size"
    int MaskColor = 0;
    int ButtonBackColor = 0;
    int ButtonTextColor = 0;
    int ButtonTexture = 0;         // 0 plain colours, 1..19 a background picture
    int PushedBackColor = 0;
    int PushedTextColor = 0;
    int PushedTexture = 0;

    // Sets the four descriptions from the fonts.
    void RebuildFontLabels() {
        FontLabels[0] = pv::fontLabel(ButtonLabelFont);
        FontLabels[1] = pv::fontLabel(InfoFont);
        FontLabels[2] = pv::fontLabel(CorrectTitleFont);
        FontLabels[3] = pv::fontLabel(WrongTitleFont);
    }
};
