#pragma once
// The "Buttons and Bitmaps" page: edits a working copy of a CPageButton,
// written back by commit() after the sheet's OK.
#include "frame/PageButton.h"
#include "frame/ui/OptionPage.h"

class CButtonPage : public COptionPage {
    Q_OBJECT
public:
    explicit CButtonPage(CPageButton& settings, QWidget* parent = nullptr);
    bool takeValues() override;
    void commit() override { target_ = work_; }
    const CPageButton& values() const { return work_; }

    void OnBackgroundMode();
    void OnShowBitmaps();
    void OnBrowseImage();

    static constexpr const char* ImageFilter =
        "Image File (*.bmp;*.JPG;*.JPEG;*.GIF;*.PNG;*.ICO;*.TIFF;*.TIF;*.TGA;*.PCX)|*.bmp;*.JPG;*.JPEG;*.GIF;*.PNG;*."
        "ICO;*.TIFF;*.TIF;*.TGA;*.PCX|All Files (*.*)|*.*||";

private:
    CPageButton& target_;
    CPageButton work_;
    class QButtonGroup* style_ = nullptr;
    class QButtonGroup* labels_ = nullptr;
    class QButtonGroup* mode_ = nullptr;
};
