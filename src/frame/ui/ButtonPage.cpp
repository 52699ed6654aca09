/*
 * Builds the page's controls, fills them from the working copy work_ and reads them back into it.
 * The controls are found by numeric id, so the ids in the constructor must match those in the
 * handlers and in takeValues(). The handlers only enable controls or change the path text;
 * settings change in takeValues(), and the caller's object changes only in commit().
 */
#include "frame/ui/ButtonPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "frame/BackgroundNames.h"
#include "frame/ui/Pickers.h"

// Controls are created first, then loaded, then connected, so loading the values does not run the
// handlers.
CButtonPage::CButtonPage(CPageButton& settings, QWidget* parent)
    : COptionPage("Buttons and Bitmaps", parent), target_(settings), work_(settings) {
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* styleBox = new QGroupBox("Response Button Style", this);
    style_ = addRadios(new QVBoxLayout(styleBox), {1083, 1086}, {"Standard Push Button", "Flat Push Button"});
    left->addWidget(styleBox);
    addCheck(left, 1082, "Show Button with Bitmap File");
    auto* labelBox = new QGroupBox("Bitmap and Labels", this);
    labels_ = addRadios(new QVBoxLayout(labelBox), {1085, 1087, 1088, 1089},
                        {"Bitmap only ", "Bitmap with Labels (Horizontal)", "Bitmap with Labels (Vertical)",
                         "Bitmap with Labels (Overlap)"});
    left->addWidget(labelBox);
    auto* modeBox = new QGroupBox("Button Mode", this);
    mode_ = addRadios(new QVBoxLayout(modeBox), {1116, 1090}, {"Standard Button", "Transparent Button"});
    left->addWidget(modeBox);
    layout->addLayout(left);

    auto* right = new QGroupBox("Response Screen Background", this);
    auto* form = new QFormLayout(right);
    addCombo(form, 1113, "Response Screen Background",
             {"None", "Pre-defined background", "External bitmap as background"});
    addCombo(form, 1111, "Pre-defined Image List");
    auto* external = new QHBoxLayout;
    addEdit(external, 1112);
    addButton(external, 1110, "&Browse");
    form->addRow("Background from External Bitmap", external);
    addCombo(form, 1114, "Display Mode", {"Tile", "Center", "Stretch"});
    layout->addWidget(right);

    // OnInitDialog.
    setRadio(style_, work_.ButtonStyle);
    setChecked(1082, work_.ShowButtonBitmaps);
    setRadio(labels_, work_.BitmapLabelMode);
    setRadio(mode_, work_.TransparentButtons);
    setIndex(1113, work_.ScreenBackground);
    setPathText(1112, work_.ScreenImagePath);
    setIndex(1114, work_.ScreenImageMode);
    // The list is filled before its index is set, as an index needs an entry to select.
    fillCombo(1111, std::vector<std::string>(BackgroundNames.begin(), BackgroundNames.end()));
    setIndex(1111, work_.ScreenBackgroundIndex);
    // Called by hand because QComboBox::activated comes only from the user's choice, not from
    // setting an index in code.
    OnBackgroundMode();
    for (int id : {1085, 1087, 1088}) radio(id)->setEnabled(work_.ShowButtonBitmaps != 0);

    connect(combo(1113), &QComboBox::activated, this, &CButtonPage::OnBackgroundMode);
    connect(check(1082), &QCheckBox::toggled, this, &CButtonPage::OnShowBitmaps);
    connect(button(1110), &QPushButton::clicked, this, &CButtonPage::OnBrowseImage);
}

// Index 1 enables the image list, index 2 the path field, and index 0 neither. The disabled
// control keeps its value, so switching back loses nothing.
void CButtonPage::OnBackgroundMode() {
    const int mode = combo(1113)->currentIndex();
    combo(1111)->setEnabled(mode == 1);
    edit(1112)->setEnabled(mode == 2);
}

// Disabling a radio button does not uncheck it, so takeValues() still stores a greyed choice.
void CButtonPage::OnShowBitmaps() {
    // "Bitmap with Labels (Overlap)" stays available.
    for (int id : {1085, 1087, 1088}) radio(id)->setEnabled(check(1082)->isChecked());
}

void CButtonPage::OnBrowseImage() {
    std::string path = pathText(1112, work_.ScreenImagePath);
    // The path serves as both the starting point and the result; the field changes only when the
    // picker reports success.
    if (pvui::pickOpenFile(this, "Image File", ImageFilter, path, path)) setPathText(1112, path);
}

// Accepts whatever the controls hold, disabled ones included, and never refuses, so this page does
// not keep the sheet open.
bool CButtonPage::takeValues() {
    CPageButton& w = work_;
    // checkedId() is -1 when no button of the group is checked; the earlier setting then stays.
    // The same holds for the two groups below.
    if (style_->checkedId() >= 0) w.ButtonStyle = style_->checkedId();
    w.ShowButtonBitmaps = checked(1082);
    if (labels_->checkedId() >= 0) w.BitmapLabelMode = labels_->checkedId();
    if (mode_->checkedId() >= 0) w.TransparentButtons = mode_->checkedId();
    w.ScreenBackground = index(1113, w.ScreenBackground);
    w.ScreenBackgroundIndex = index(1111, w.ScreenBackgroundIndex);
    w.ScreenImagePath = pathText(1112, w.ScreenImagePath);
    w.ScreenImageMode = index(1114, w.ScreenImageMode);
    return true;
}
