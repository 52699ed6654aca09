#pragma once
// The "Fonts and Colors" page: edits a working copy of a CPageFont, written
// back by commit() after the sheet's OK. Five swatches show the colours and
// a sample button shows them together with the textures.
#include <array>

#include "frame/PageFont.h"
#include "frame/ui/OptionPage.h"

class CColorSwatch;
class CSkinButton;

class CFontPage : public COptionPage {
    Q_OBJECT
public:
    explicit CFontPage(CPageFont& settings, QWidget* parent = nullptr);
    bool takeValues() override;
    void commit() override { target_ = work_; }
    const CPageFont& values() const { return work_; }

    CSkinButton* sample() const { return sample_; }
    // Swatch of a colour button (1090, 1097, 1092, 1091, 1089).
    CColorSwatch* swatch(int colorButton) const;

    // Font row 0..3 (buttons 1085..1088).
    void OnChooseFont(int row);
    // Colour button 1089, 1090, 1091, 1092 or 1097.
    void OnChooseColor(int colorButton);
    void OnTestColors();
    void UpdateSampleTexture();

private:
    void setSampleColors(bool focusToo);
    void paintSwatches();

    CPageFont& target_;
    CPageFont work_;
    CSkinButton* sample_ = nullptr;
    bool sampleFlat_ = false;
    std::array<CColorSwatch*, 5> swatches_{};
};
