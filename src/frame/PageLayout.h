#pragma once
// Settings of the "Layouts and Shortcuts" option page: the response-button
// grid, its margins and the keyboard shortcuts. Plain data.
#include <string>

class CPageLayout {
public:
    int ShortcutsOn = 0;        // "Keyboard Shortcuts to Response Buttons"
    std::string ShortcutMap;    // "Keyboard Shortcut Mapping "
    int PreviewShortcuts = 0;   // shortcut mapping protocol for preview
    int AbxProtocol = 0;        // "ABX Protocol Enabled"
    int LeftMargin = 0;         // pixels
    int TopMargin = 0;
    int RightMargin = 0;
    int BottomMargin = 0;
    int ColumnGap = 0;          // "H Separation" (pixels)
    int RowGap = 0;             // "V Separation" (pixels)
    int LeftMarginPercent = 0;
    int TopMarginPercent = 0;
    int RightMarginPercent = 0;
    int BottomMarginPercent = 0;
    int ColumnGapPercent = 0;
    int RowGapPercent = 0;
    int RelativeLayout = 0;     // "Relative Ratio for Margin and Layout"
    int Rows = 0;
    int Columns = 0;
};
