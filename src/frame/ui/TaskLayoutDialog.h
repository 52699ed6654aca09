#pragma once
// Shift+F9, "Layout Controls for Individual Tasks within One Task Group":
// the task-list screen's fonts, colours, textures, button styles, margins,
// grid and background. The dialog edits a working copy (`Settings`); the
// frame takes it after "&Change" or "Change+&Save" (which also asks for the
// subject's own layout file of the group), Cancel leaves the document's
// settings as they were. "Save &As..." writes the copy into a layout file of
// any name and leaves the dialog open.
#include <vector>

#include "frame/TaskLayoutDlg.h"
#include "frame/ui/LayoutDialog.h"

class CColorSwatch;
class CPravolinDoc;

class CTaskLayoutDialog : public CLayoutDialog {
    Q_OBJECT
public:
    CTaskLayoutDialog(CPravolinDoc& doc, QWidget* parent = nullptr);
    static constexpr int HelpId = 313;
    static const char* const Title;
    static const char* const SaveAsTitle;
    static const char* const SaveAsFilter;
    static const char* const BrowseTitle;
    static const char* const BrowseFilter;

    CTaskLayoutDlg Settings;  // the working copy

    // The sample of colour button 1090, 1097, 1092, 1091 or 1089.
    CColorSwatch* swatch(int colorButton) const;

    void OnChooseFont();
    void OnChooseColor(int colorButton);
    void OnBrowseImage();
    void OnChangeSave();
    void OnSaveAs();

private:
    bool UpdateData() override;
    void ShowValues();

    CPravolinDoc& doc_;
    std::vector<CColorSwatch*> swatches_;
};
