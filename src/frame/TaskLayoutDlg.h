#pragma once
// Settings of the task-list screen (the tasks of one task group as picture
// buttons): fonts, colours (0x00BBGGRR), textures, margins in percent, grid
// and background. Plain data; the dialog window is separate.
#include <string>

#include "platform/LogFont.h"

class CTaskLayoutDlg {
public:
    pv::LogFont TaskScreenFont1;
    pv::LogFont TaskScreenFont2;
    pv::LogFont TaskScreenFont3;  // task names
    int TaskScreenMaskColor = 0;
    int TaskScreenPushedTextColor = 0;
    int TaskScreenPushedBackColor = 0;
    int TaskScreenBackColor = 0;
    int TaskScreenTextColor = 0;
    int TaskScreenSaveRequested = 0;       // set by "Change+&Save"
    std::string TaskScreenSettingsFolder;  // the program folder

    int TaskScreenPushedTexture = 0;       // 0 plain colours, 1..19 a background picture
    int TaskScreenTexture = 0;
    int TaskScreenTransparent = 0;
    int TaskScreenFlat = 0;
    std::string TaskScreenFontLabel;       // "%d pt. %s" of TaskScreenFont3
    int TaskScreenLeftMargin = 0;
    int TaskScreenTopMargin = 0;
    int TaskScreenRightMargin = 0;
    int TaskScreenBottomMargin = 0;
    int TaskScreenXSeparation = 0;
    int TaskScreenYSeparation = 0;
    int TaskScreenRows = 0;
    int TaskScreenColumns = 0;
    int TaskScreenBackground = 0;          // 0 none, 1 pre-defined, 2 external bitmap
    int TaskScreenShowPictures = 0;
    int TaskScreenBackgroundIndex = 0;     // index into BackgroundNames
    std::string TaskScreenImagePath;       // external background bitmap
    int TaskScreenImageMode = 0;           // 0 tile, 1 center, 2 stretch
    int TaskScreenPictureMode = 0;         // 0 bitmap only .. 3 overlapping labels
    int TaskScreenStretch = 0;
    int TaskScreenShowLabels = 0;
};
