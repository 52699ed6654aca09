#pragma once
// Settings of the "Buttons and Bitmaps" option page: the look of the response
// buttons and the response screen's background. Plain data.
#include <string>

class CPageButton {
public:
    int ButtonStyle = 0;            // 0 standard, 1 flat push buttons
    int ShowButtonBitmaps = 0;      // "Show Button with Bitmap File"
    int BitmapLabelMode = 0;        // 0 bitmap only, 1 horizontal, 2 vertical, 3 overlap labels
    int TransparentButtons = 0;     // "Button Mode": 0 standard, 1 transparent
    int ScreenBackground = 0;       // 0 none, 1 pre-defined, 2 external bitmap
    int ScreenBackgroundIndex = 0;  // index into BackgroundNames
    std::string ScreenImagePath;    // "Background from External Bitmap"
    int ScreenImageMode = 0;        // 0 tile, 1 center, 2 stretch
};
