/*
 * Shows and edits the grid, margin, gap, shortcut and protocol settings of a page. Three tables
 * tie edit numbers to CPageLayout members and drive building, filling and reading alike, so the
 * three steps cannot disagree about a field. Edits stay in the controls until takeValues gathers
 * them into work_, which it replaces as a whole or not at all.
 */
#include "frame/ui/LayoutPage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The numbers hold within this page only: 1105 is an edit here and a swatch on the font page.
struct IntField {
    int id;
    const char* label;
    int CPageLayout::*field;
};
constexpr IntField kPixels[] = {
    {1105, "Left Margin", &CPageLayout::LeftMargin},   {1106, "Top Margin", &CPageLayout::TopMargin},
    {1098, "Right Margin", &CPageLayout::RightMargin}, {1099, "Bottom Margin", &CPageLayout::BottomMargin},
    {1097, "H Separation", &CPageLayout::ColumnGap},   {1107, "V Separation", &CPageLayout::RowGap},
};
// Must have as many entries as kPixels: the loops put the addresses of both tables in one brace
// list, which needs a single array type. kGrid has two entries instead of six and so gets a loop
// of its own.
constexpr IntField kPercents[] = {
    {1109, "Left Margin", &CPageLayout::LeftMarginPercent},
    {1110, "Top Margin", &CPageLayout::TopMarginPercent},
    {1102, "Right Margin", &CPageLayout::RightMarginPercent},
    {1103, "Bottom Margin", &CPageLayout::BottomMarginPercent},
    {1104, "H Separation", &CPageLayout::ColumnGapPercent},
    {1111, "V Separation", &CPageLayout::RowGapPercent},
};
constexpr IntField kGrid[] = {
    {1100, "Rows", &CPageLayout::Rows},
    {1101, "Columns", &CPageLayout::Columns},
};

}  // namespace

CLayoutPage::CLayoutPage(CPageLayout& settings, QWidget* parent)
    : COptionPage("Layouts and Shortcuts", parent), target_(settings), work_(settings) {
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    addCheck(left, 1084, "Keyboard Shortcuts to Response Buttons");
    addEdit(left, 1108, "Keyboard Shortcut Mapping ");
    addCheck(left, 1166, "Keyboard Shortcut \nMapping Protocol\nfor Preview ENABLED");
    addCheck(left, 1167, "ABX Protocol Enabled");
    auto* gridBox = new QGroupBox("Layout", this);
    auto* gridForm = new QFormLayout(gridBox);
    for (const IntField& f : kGrid) addEdit(gridForm, f.id, f.label);
    left->addWidget(gridBox);
    left->addStretch();
    layout->addLayout(left);

    auto* pixels = new QGroupBox("Pixel", this);
    auto* pixelForm = new QFormLayout(pixels);
    for (const IntField& f : kPixels) addEdit(pixelForm, f.id, f.label);
    layout->addWidget(pixels);
    auto* percents = new QGroupBox("%", this);
    auto* percentLayout = new QVBoxLayout(percents);
    auto* percentForm = new QFormLayout;
    for (const IntField& f : kPercents) addEdit(percentForm, f.id, f.label);
    percentLayout->addLayout(percentForm);
    addCheck(percentLayout, 1168, "Relative Ratio for Margin and Layout");
    layout->addWidget(percents);

    // The controls are filled before the toggled handlers are connected, so showing the stored
    // values triggers neither handler.
    setChecked(1084, work_.ShortcutsOn);
    setText(1108, work_.ShortcutMap);
    setChecked(1166, work_.PreviewShortcuts);
    setChecked(1167, work_.AbxProtocol);
    setChecked(1168, work_.RelativeLayout);
    for (const auto* table : {&kPixels, &kPercents})
        for (const IntField& f : *table) setInt(f.id, work_.*f.field);
    for (const IntField& f : kGrid) setInt(f.id, work_.*f.field);

    // The preview shortcut protocol and the ABX protocol exclude each other.
    connect(check(1166), &QCheckBox::toggled, this, [this](bool on) {
        // Clearing the other box fires its toggled signal with on false, which does nothing, so
        // the two handlers cannot chase each other.
        if (on) setChecked(1167, 0);
    });
    connect(check(1167), &QCheckBox::toggled, this, [this](bool on) {
        if (on) setChecked(1166, 0);
    });
}

bool CLayoutPage::takeValues() {
    // Values are gathered in a copy so that a refused edit leaves work_ whole: if "Rows" is
    // refused, the margins already read are dropped too.
    CPageLayout w = work_;
    for (const auto* table : {&kPixels, &kPercents})
        for (const IntField& f : *table) {
            const auto v = intValue(f.id);
            if (!v) return false;
            w.*f.field = *v;
        }
    for (const IntField& f : kGrid) {
        const auto v = intValue(f.id);
        if (!v) return false;
        w.*f.field = *v;
    }
    w.ShortcutsOn = checked(1084);
    w.ShortcutMap = text(1108);
    w.PreviewShortcuts = checked(1166);
    w.AbxProtocol = checked(1167);
    w.RelativeLayout = checked(1168);
    work_ = w;
    return true;
}
