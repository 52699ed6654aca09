#pragma once
// Shift+F10, "Layout Controls for Task Groups ": the task bar's font,
// colours, textures, button styles, margins and automatic layout. The dialog
// edits a working copy (`Settings`); the frame takes it after "&OK" or
// "&Save" (which also asks for the subject's stored copy), Cancel leaves the
// document's settings as they were. "&Save to File" writes the copy into a
// task-bar settings file and leaves the dialog open.
#include <vector>

#include "frame/TaskGroupLayoutDlg.h"
#include "frame/ui/LayoutDialog.h"

class CColorSwatch;
class CPravolinDoc;
class CSkinButton;

class CTaskGroupLayoutDialog : public CLayoutDialog {
    Q_OBJECT
public:
    CTaskGroupLayoutDialog(CPravolinDoc& doc, QWidget* parent = nullptr);
    static constexpr int HelpId = 382;
    static const char* const Title;
    static const char* const SaveToFileTitle;
    static const char* const SaveToFileFilter;

    CTaskGroupLayoutDlg Settings;  // the working copy

    // The sample of colour button 1097, 1092, 1091 or 1089.
    CColorSwatch* swatch(int colorButton) const;
    // The skinned buttons 1, 2, 3, 4, 1090, 1121, 1153 and 1185.
    CSkinButton* skinButton(int id) const;

    // The task-bar column's share of the frame, measured before the dialog opens.
    void SetWidthPercent(int percent);

    void OnChooseFont();
    // Colour button 1090 (mask), 1097, 1092, 1091 or 1089.
    void OnChooseColor(int colorButton);
    // Texture button 1121 (normal), 1153 (pushed) or 1185 (task-bar background).
    void OnChooseTexture(int textureButton);
    void OnReset();
    void OnAutoLayout();
    void OnSave();
    void OnSaveToFile();

private:
    bool UpdateData() override;
    // Settings -> controls, samples and previews.
    void ShowValues();
    void ShowTexture(int textureButton);
    void ShowMaskColor();

    CPravolinDoc& doc_;
    std::vector<CColorSwatch*> swatches_;
};
