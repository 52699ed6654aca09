/*
 * Fills the task-bar settings with fixed defaults; the reset ends by applying the automatic-layout
 * values, which can also be set on their own.
 */
#include "frame/TaskGroupLayoutDlg.h"

#include "document/SystemColors.h"

void CTaskGroupLayoutDlg::SetResetValues() {
    TaskBarTransparent = 0;
    TaskBarFlat = 1;
    // Blue, since the high byte of 0x00BBGGRR is the blue part.
    TaskBarPushedTextColor = 0xFF0000;
    TaskBarMaskColor = 0xC8D0D4;
    TaskBarPushedBackColor = pv::ButtonFaceColor;
    TaskBarTextColor = 0x000000;
    TaskBarBackColor = pv::ButtonFaceColor;
    TaskBarTexture = TaskBarPushedTexture = TaskBarBackgroundTexture = 18;  // "Yellow Stucco"
    TaskBarShowPictures = 1;
    TaskBarPictureMode = 0;
    TaskBarLocation = 3;  // left side
    TaskBarAutoLayout = 1;
    // Automatic layout was just switched on, so the margins, gap and width must take the values
    // that belong to it.
    SetAutoLayoutValues();
}

void CTaskGroupLayoutDlg::SetAutoLayoutValues() {
    TaskBarLeftMargin = TaskBarTopMargin = TaskBarRightMargin = TaskBarBottomMargin = 0;
    TaskButtonLeftMargin = TaskButtonTopMargin = TaskButtonRightMargin = TaskButtonBottomMargin = 0;
    TaskButtonGap = 0;
    TaskBarOverallLeft = TaskBarOverallTop = TaskBarOverallRight = 0;
    TaskBarOverallBottom = 33;
    TaskBarWidthPercent = 14;
}
