#pragma once
// Settings of the task bar (one button per task group): font, colours
// (0x00BBGGRR), textures and margins in percent. Plain data; the dialog
// window is separate.
#include <string>

#include "platform/LogFont.h"

class CTaskGroupLayoutDlg {
public:
    int TaskBarSaveRequested = 0;  // set by "&Save"
    pv::LogFont TaskBarFont;
    int TaskBarMaskColor = 0;
    int TaskBarPushedTextColor = 0;
    int TaskBarPushedBackColor = 0;
    int TaskBarBackColor = 0;
    int TaskBarTextColor = 0;
    int TaskBarTexture = 0;        // indices into BackgroundNames, 0 none
    int TaskBarPushedTexture = 0;
    int TaskBarBackgroundTexture = 0;
    std::string TaskBarSettingsFolder;  // the program folder

    int TaskBarShowPictures = 0;
    std::string TaskBarFontLabel;  // "%d pt. %s" describing TaskBarFont
    int TaskBarFlat = 0;           // 0 standard, 1 flat push buttons
    int TaskBarTransparent = 0;    // 0 standard, 1 transparent push buttons
    int TaskBarPictureMode = 0;    // 0 bitmap only .. 3 overlapping labels
    int TaskBarLeftMargin = 0;
    int TaskBarTopMargin = 0;
    int TaskBarRightMargin = 0;
    int TaskBarBottomMargin = 0;
    int TaskBarWidthPercent = 0;   // width of the task-bar pane, percent
    int TaskButtonLeftMargin = 0;
    int TaskButtonTopMargin = 0;
    int TaskButtonRightMargin = 0;
    int TaskButtonBottomMargin = 0;
    int TaskButtonGap = 0;
    int TaskBarLocation = 0;       // 0 bottom, 1 right, 2 top, 3 left
    int TaskBarOverallLeft = 0;
    int TaskBarOverallTop = 0;
    int TaskBarOverallRight = 0;
    int TaskBarOverallBottom = 0;
    int TaskBarAutoLayout = 0;

    // The values of "&Reset": everything but the font and its label.
    void SetResetValues();
    // Automatic layout is switched on: the margins, gap and width it uses.
    void SetAutoLayoutValues();
};
