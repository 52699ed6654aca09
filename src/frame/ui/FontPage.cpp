/*
 * Lets the user choose four fonts, five colours and two button textures, trying the colours and
 * textures on a sample button. Two tables tie control numbers to members of CPageFont, and the
 * building, painting and choosing code walks them. Font, colour and texture choices go into work_
 * as they are made, while takeValues reads the check box and rereads the textures. The caller's
 * settings change only when commit copies work_ over them, so target_ must still exist then.
 */
#include "frame/ui/FontPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "frame/BackgroundNames.h"
#include "frame/ui/ColorSwatch.h"
#include "frame/ui/LayoutDialogControls.h"
#include "frame/ui/Pickers.h"
#include "frame/ui/SkinButton.h"
#include "platform/CNumbers.h"
#include "platform/ui/Picture.h"

namespace {

// Each font's button shows "..." and is known to a screen reader by the font
// it chooses.
struct FontRow {
    int button;
    int label;
    const char* text;
    const char* buttonName;
    // Pointer to member, applied as work_.*font, so one handler serves all four fonts.
    pv::LogFont CPageFont::*font;
};
// The position in this table is also the index into FontLabels and the row passed to OnChooseFont,
// so reordering it would pair descriptions with the wrong fonts.
constexpr FontRow kFonts[4] = {
    {1085, 1093, "Push Buttons Labels:", "Font of the Push Buttons Labels", &CPageFont::ButtonLabelFont},
    {1086, 1094, "Result/Project Info Display:", "Font of the Result/Project Info Display", &CPageFont::InfoFont},
    {1087, 1095, "\"Correct Answer\" Title", "Font of the \"Correct Answer\" Title", &CPageFont::CorrectTitleFont},
    {1088, 1096, "\"Wrong Answer\" Title", "Font of the \"Wrong Answer\" Title", &CPageFont::WrongTitleFont},
};
// The colour buttons show "Colors", "BK" and "FG" and are known by the colour they set.
struct ColorRow {
    int button;
    int swatch;
    const char* name;
    int CPageFont::*colour;
};
// swatches_ runs parallel to this table, not to the button numbers: entry 1 is button 1097 with
// swatch 1106. The constructor picks entries by position, so a new order would swap labels and
// places on the page.
constexpr ColorRow kColors[5] = {
    {1090, 1103, "Mask Color for Bitmap Display", &CPageFont::MaskColor},
    {1097, 1106, "Background Color of the Buttons", &CPageFont::ButtonBackColor},
    {1092, 1105, "Text Color of the Buttons", &CPageFont::ButtonTextColor},
    {1091, 1104, "Background Color of the Pushed Button", &CPageFont::PushedBackColor},
    {1089, 1102, "Text Color of the Pushed Button", &CPageFont::PushedTextColor},
};

// Keeps the bits and changes only the type, so -1 becomes 0xFFFFFFFF.
std::uint32_t ref(int colour) { return static_cast<std::uint32_t>(colour); }

}  // namespace

CFontPage::CFontPage(CPageFont& settings, QWidget* parent)
    : COptionPage("Fonts and Colors", parent), target_(settings), work_(settings) {
    auto* layout = new QVBoxLayout(this);
    auto* fonts = new QGridLayout;
    for (int r = 0; r < 4; ++r) {
        fonts->addWidget(new QLabel(kFonts[r].text, this), r, 0);
        QLineEdit* shown = addEdit(nullptr, kFonts[r].label);
        shown->setReadOnly(true);
        shown->setAccessibleName(kFonts[r].text);
        fonts->addWidget(shown, r, 1);
        QPushButton* choose = addButton(nullptr, kFonts[r].button, "...");
        choose->setAccessibleName(kFonts[r].buttonName);
        fonts->addWidget(choose, r, 2);
    }
    layout->addLayout(fonts);
    addCheck(layout, 1160, "Adjust Font Size Baed On the Button Size");

    auto* colours = new QGridLayout;
    // Places one button with its swatch in the next column. A label goes in column 0 only when one
    // is given, so the FG pairs in columns 3 and 4 share the label of the BK pair in 1 and 2.
    const auto colourRow = [&](int row, int col, const ColorRow& c, const QString& label, const QString& text) {
        if (!label.isEmpty()) colours->addWidget(new QLabel(label, this), row, 0);
        QPushButton* choose = addButton(nullptr, c.button, text);
        choose->setAccessibleName(c.name);
        colours->addWidget(choose, row, col);
        auto* s = new CColorSwatch(this);
        s->setObjectName(QString("id%1").arg(c.swatch));
        colours->addWidget(s, row, col + 1);
        // Files the swatch under its table position; all five must be filled before paintSwatches,
        // which dereferences each without a check.
        for (std::size_t i = 0; i < 5; ++i)
            if (kColors[i].button == c.button) swatches_[i] = s;
    };
    colourRow(0, 1, kColors[0], "Mask Color for Bitmap Display", "Colors");
    colourRow(1, 1, kColors[1], "Button Colors", "BK");
    colourRow(1, 3, kColors[2], {}, "FG");
    colourRow(2, 1, kColors[3], "Colors with Button Pushed", "BK");
    colourRow(2, 3, kColors[4], {}, "FG");
    auto* normalTexture = addCombo(nullptr, 1121, {});
    auto* pushedTexture = addCombo(nullptr, 1153, {});
    normalTexture->setAccessibleName("Texture of the Buttons");
    pushedTexture->setAccessibleName("Texture of the Pushed Button");
    colours->addWidget(normalTexture, 1, 5);
    colours->addWidget(pushedTexture, 2, 5);
    layout->addLayout(colours);
    sample_ = new CSkinButton("Test Colors", this);
    sample_->setObjectName("id1109");
    sample_->setMinimumHeight(48);
    layout->addWidget(sample_);
    layout->addStretch();

    // OnInitDialog: the descriptions are shown as kept (a new document's read "14 pt. Times New Roman").
    for (const FontRow& f : kFonts) setText(f.label, work_.FontLabels[static_cast<std::size_t>(&f - kFonts)]);
    setChecked(1160, work_.AdjustFontToButtons);
    fillCombo(1121, pvlayout::textureItems());
    fillCombo(1153, pvlayout::textureItems());
    setIndex(1121, work_.ButtonTexture);
    setIndex(1153, work_.PushedTexture);
    sampleFlat_ = false;
    setSampleColors(false);
    sample_->SetFlat(false);
    UpdateSampleTexture();
    paintSwatches();

    for (int r = 0; r < 4; ++r) connect(button(kFonts[r].button), &QPushButton::clicked, this, [this, r] { OnChooseFont(r); });
    for (const ColorRow& c : kColors) {
        const int id = c.button;
        connect(button(id), &QPushButton::clicked, this, [this, id] { OnChooseColor(id); });
    }
    connect(sample_, &QPushButton::clicked, this, &CFontPage::OnTestColors);
    for (int id : {1121, 1153})
        connect(combo(id), &QComboBox::activated, this, [this] {
            work_.ButtonTexture = index(1121, work_.ButtonTexture);
            work_.PushedTexture = index(1153, work_.PushedTexture);
            UpdateSampleTexture();
        });
}

CColorSwatch* CFontPage::swatch(int colorButton) const {
    for (std::size_t i = 0; i < 5; ++i)
        if (kColors[i].button == colorButton) return swatches_[i];
    return nullptr;
}

void CFontPage::paintSwatches() {
    for (std::size_t i = 0; i < 5; ++i) swatches_[i]->PaintSwatch(ref(work_.*kColors[i].colour));
}

// The hot state takes the pushed colours, and with focusToo the focus state does as well. The
// constructor leaves the focus colours alone; choosing a colour or clicking the sample sets them.
void CFontPage::setSampleColors(bool focusToo) {
    sample_->SetColor(CSkinButton::HotBack, ref(work_.PushedBackColor), false);
    sample_->SetColor(CSkinButton::HotText, ref(work_.PushedTextColor), false);
    sample_->SetColor(CSkinButton::NormalBack, ref(work_.ButtonBackColor), false);
    sample_->SetColor(CSkinButton::NormalText, ref(work_.ButtonTextColor), false);
    if (focusToo) {
        sample_->SetColor(CSkinButton::FocusBack, ref(work_.PushedBackColor), false);
        sample_->SetColor(CSkinButton::FocusText, ref(work_.PushedTextColor), false);
    }
    sample_->update();
}

// The pattern is switched off first so that going back to item 0, plain colours, removes an
// earlier picture. Pictures are 1 to BackgroundCount - 1. With normal 3 and pushed 0 only picture
// 3 is set; with normal 0 and pushed 5 there is no pattern at all, as the pushed picture counts
// only beside a normal one.
void CFontPage::UpdateSampleTexture() {
    sample_->SetPatternBackground(false);
    const int normal = work_.ButtonTexture;
    const int pushed = work_.PushedTexture;
    if (normal > 0 && normal < BackgroundCount) {
        sample_->SetPatternBackground(true);
        if (pushed > 0 && pushed < BackgroundCount)
            sample_->SetPatternBitmaps(pv::BackgroundBitmapIds[normal], pv::BackgroundBitmapIds[pushed]);
        else
            sample_->SetPatternBitmap(pv::BackgroundBitmapIds[normal]);
    }
    sample_->update();
}

void CFontPage::OnChooseFont(int row) {
    if (row < 0 || row > 3) return;
    // A cancelled dialog leaves font and description untouched, so the edit needs no refresh.
    if (!pvlayout::chooseFont(this, work_.*kFonts[row].font, work_.FontLabels[static_cast<std::size_t>(row)])) return;
    setText(kFonts[row].label, work_.FontLabels[static_cast<std::size_t>(row)]);
}

void CFontPage::OnChooseColor(int colorButton) {
    for (std::size_t i = 0; i < 5; ++i) {
        if (kColors[i].button != colorButton) continue;
        // The picker works on a copy, so cancelling returns before the field, swatch or sample
        // changes.
        std::uint32_t c = ref(work_.*kColors[i].colour);
        if (!pvui::pickColor(this, c)) return;
        work_.*kColors[i].colour = static_cast<int>(c);
        swatches_[i]->PaintSwatch(c);
        setSampleColors(true);
        UpdateSampleTexture();
        return;
    }
}

void CFontPage::OnTestColors() {
    sampleFlat_ = !sampleFlat_;
    sample_->SetFlat(sampleFlat_);
    setSampleColors(true);
    // Takes the keyboard focus to the page itself instead of leaving it on the sample just
    // clicked.
    setFocus();
}

// Fonts and colours are already in work_, so only the check box and the lists are read. Nothing
// here can be refused, hence the constant true.
bool CFontPage::takeValues() {
    work_.AdjustFontToButtons = checked(1160);
    work_.ButtonTexture = index(1121, work_.ButtonTexture);
    work_.PushedTexture = index(1153, work_.PushedTexture);
    return true;
}
