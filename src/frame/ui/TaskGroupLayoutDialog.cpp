/*
 * Lets the user edit the task bar's look through tables that tie control ids to members of the
 * settings struct. The constructor copies the document's struct into Settings, builds the controls
 * from the tables, shows the values and only then connects the signals. Font, colour and texture
 * picks change Settings at once, while typed numbers wait in their fields until UpdateData reads
 * them. ShowValues is the way back from Settings to the controls. Settings and the fields must
 * therefore be kept in step: a value changed in one place only is lost at the next read or show.
 */
#include "frame/ui/TaskGroupLayoutDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/PravolinDoc.h"
#include "frame/BackgroundNames.h"
#include "frame/ui/BackgroundPickerDlg.h"
#include "frame/ui/ColorSwatch.h"
#include "frame/ui/LayoutDialogControls.h"
#include "frame/ui/Pickers.h"
#include "frame/ui/SkinButton.h"
#include "platform/Path.h"
#include "platform/Text1252.h"
#include "platform/ui/Picture.h"

const char* const CTaskGroupLayoutDialog::Title = "Layout Controls for Task Groups ";
const char* const CTaskGroupLayoutDialog::SaveToFileTitle = "Save TaskBarModule Status to File...";
const char* const CTaskGroupLayoutDialog::SaveToFileFilter =
    "TaskBarModule File (*.tbm)|*.tbm|All Files (*.*)|*.*||";

namespace {

using S = CTaskGroupLayoutDlg;
using pvlayout::Check;
using pvlayout::Colour;
using pvlayout::Number;
using pvlayout::Radios;
using pvlayout::all;
using pvlayout::ref;

// Each row gives control id, label, member, lowest and highest value. The same table builds the
// fields, fills them and reads them back, so a new row needs no other code. Id 1101 is also
// written by SetWidthPercent.
constexpr Number<S> kBarMargins[] = {
    {1110, "Left", &S::TaskBarLeftMargin, 0, 100},   {1111, "Top", &S::TaskBarTopMargin, 0, 100},
    {1099, "Right", &S::TaskBarRightMargin, 0, 100}, {1100, "Bottom", &S::TaskBarBottomMargin, 0, 100},
    {1101, "Width\nHeight", &S::TaskBarWidthPercent, 0, 100},
};
constexpr Number<S> kButtonMargins[] = {
    {1112, "Left", &S::TaskButtonLeftMargin, 0, 100},   {1113, "Top", &S::TaskButtonTopMargin, 0, 100},
    {1108, "Right", &S::TaskButtonRightMargin, 0, 100}, {1109, "Bottom", &S::TaskButtonBottomMargin, 0, 100},
    {1117, "Sep", &S::TaskButtonGap, 0, 100},
};
constexpr Number<S> kOverallMargins[] = {
    {1118, "Left", &S::TaskBarOverallLeft, 0, 100},
    {1123, "Top", &S::TaskBarOverallTop, 0, 100},
    {1124, "Right", &S::TaskBarOverallRight, 0, 100},
    {1125, "Bottom", &S::TaskBarOverallBottom, 0, 100},
};
// The constructor places these by position: row 0 goes under the picture choices, row 1 beside the
// bottom buttons. OnAutoLayout refers to the second one by its id, 1186.
constexpr Check<S> kChecks[] = {
    {1179, "Show Button with Bitmap File", &S::TaskBarShowPictures},
    {1186, "Automatic Layout Optimization", &S::TaskBarAutoLayout},
};
// Ids and labels pair up by position, so 1122 is "Bottom Side" and 1107 "Right Side". The
// constructor also picks the groups by index: 0 and 1 beside the font, 2 with the pictures, 3
// between the margins. It builds them in table order into radios_, which showRadios and readRadios
// later take together with this table.
const Radios<S> kRadios[] = {
    {"Response Button Style", {1096, 1088}, {"Standard Push Button", "Flat Push Button"}, &S::TaskBarFlat},
    {"Response Button Mode", {1120, 1098}, {"Standard Push Button", "Transparent Push Button"}, &S::TaskBarTransparent},
    {"Bitmap Display",
     {1178, 1087, 1093, 1094},
     {"Bitmap only ", "Bitmap with Labels (Horizontal)", "Bitmap with Labels (Vertical)", "Bitmap with Labels (Overlap)"},
     &S::TaskBarPictureMode},
    {"Task Bar Locations", {1122, 1107, 1114, 1116}, {"Bottom Side", "Right Side", "Top Side", "Left Side"},
     &S::TaskBarLocation},
};
// The two small numbers are the place in the grid; the first one matches the headings given to
// colourGrid, 0 for "Button Colors" and 1 for "Colors with Button Pushed".
constexpr Colour<S> kColours[] = {
    {1097, 1106, &S::TaskBarBackColor, 0, 0, "Background Color of the Buttons"},
    {1092, 1105, &S::TaskBarTextColor, 0, 1, "Text Color of the Buttons"},
    {1091, 1104, &S::TaskBarPushedBackColor, 1, 0, "Background Color of the Pushed Button"},
    {1089, 1102, &S::TaskBarPushedTextColor, 1, 1, "Text Color of the Pushed Button"},
};
// The mask colour is shown on its own skinned button instead of a sample, so it stays out of
// kColours and has its own branch in OnChooseColor and its own ShowMaskColor.
constexpr int MaskButton = 1090;
// Pointers to members let one loop serve all texture buttons. The member behind field holds a
// background index, where 0 stands for no texture.
struct Texture {
    int button;
    const char* text;
    int S::*field;
    int S::*plainColour;  // shown with no texture; null: none
};
constexpr Texture kTextures[] = {
    {1121, "Non-pushed Button", &S::TaskBarTexture, &S::TaskBarBackColor},
    {1153, "Bushed Button", &S::TaskBarPushedTexture, &S::TaskBarPushedBackColor},
    {1185, "Task Background", &S::TaskBarBackgroundTexture, nullptr},
};
// The ids skinButton will look up. A new skinned button must be added here too, or skinButton
// returns null for it and calls on the result crash. Button 5 is missing because it is a plain
// form button.
constexpr int kSkinButtons[] = {4, 1153, 1121, 1185, MaskButton, 3, 1, 2};

}  // namespace

CTaskGroupLayoutDialog::CTaskGroupLayoutDialog(CPravolinDoc& doc, QWidget* parent)
    : CLayoutDialog(Title, HelpId, parent), Settings(doc.TaskGroupLayoutDlg), doc_(doc) {
    setObjectName("TaskGroupLayoutDialog");
    COptionForm& f = *form_;

    // Font and button looks.
    auto* top = new QHBoxLayout;
    top->addWidget(pvlayout::fontControls(f), 2);
    for (int i = 0; i < 2; ++i) top->addWidget(pvlayout::radioBox(f, kRadios[i], radios_));

    // Pictures, colours and textures.
    auto* pictures = new QVBoxLayout;
    pictures->addWidget(pvlayout::radioBox(f, kRadios[2], radios_));
    f.addCheck(pictures, kChecks[0].id, QString::fromLatin1(kChecks[0].text));
    auto* maskRow = new QHBoxLayout;
    maskRow->addWidget(new QLabel(tr("Mask Color for Bitmap Display"), &f));
    CSkinButton* mask = pvlayout::addSkinButton(f, MaskButton, tr("Colors"));
    // The button itself says only "Colors", so the accessible name tells what the colour is for.
    mask->setAccessibleName(tr("Mask Color for Bitmap Display"));
    maskRow->addWidget(mask);
    pictures->addLayout(maskRow);

    QGridLayout* colours = pvlayout::colourGrid(f, all(kColours), {tr("Button Colors"), tr("Colors with Button Pushed")},
                                                swatches_);
    auto* textures = new QVBoxLayout;
    for (const Texture& t : kTextures) {
        CSkinButton* b = pvlayout::addSkinButton(f, t.button, QString::fromLatin1(t.text));
        b->setMinimumHeight(36);
        textures->addWidget(b);
    }
    auto* middle = new QHBoxLayout;
    middle->addLayout(pictures);
    middle->addWidget(pvlayout::groupBox(&f, tr("Colors"), colours));
    middle->addWidget(pvlayout::groupBox(&f, tr("Texture for Buttons"), textures));

    // Margins and places.
    auto* margins = new QHBoxLayout;
    margins->addWidget(pvlayout::groupBox(&f, tr("TaskBar Margins"), pvlayout::numberGrid(f, all(kBarMargins), 2)));
    margins->addWidget(pvlayout::groupBox(&f, tr("Button Margins"), pvlayout::numberGrid(f, all(kButtonMargins), 2)));
    margins->addWidget(pvlayout::radioBox(f, kRadios[3], radios_));
    margins->addWidget(pvlayout::groupBox(&f, tr("Overall Margins"), pvlayout::numberGrid(f, all(kOverallMargins), 2)));

    auto* buttons = new QHBoxLayout;
    f.addCheck(buttons, kChecks[1].id, QString::fromLatin1(kChecks[1].text));
    buttons->addStretch();
    buttons->addWidget(pvlayout::addSkinButton(f, 4, tr("&Reset")));
    buttons->addWidget(f.addButton(nullptr, 5, tr("&Save to File")));
    buttons->addWidget(pvlayout::addSkinButton(f, 3, tr("&Save")));
    buttons->addWidget(pvlayout::addSkinButton(f, 1, tr("&OK")));
    buttons->addWidget(pvlayout::addSkinButton(f, 2, tr("Cancel")));

    auto* content = new QVBoxLayout(&f);
    content->addLayout(top);
    content->addLayout(middle);
    content->addLayout(margins);
    content->addLayout(buttons);
    // The controls are laid out on form_, and the dialog holds nothing but form_. Zero margins
    // here keep the border from being added twice.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(form_);

    // The buttons' looks.
    skinButton(4)->SetFlat(false);
    skinButton(1)->SetIconsById(157, 158);
    skinButton(2)->SetIconsById(155, 156);
    skinButton(3)->SetIconsById(154, 153);
    for (int id : {1, 2, 3}) skinButton(id)->SetFlat(false);
    skinButton(1)->setDefault(true);
    skinButton(MaskButton)->SetFlat(false);
    // The copy may still carry a request from an earlier opening, so it is cleared before the user
    // can close the dialog.
    Settings.TaskBarSaveRequested = 0;
    // This has to come before the connections below: filling check box 1186 could otherwise fire
    // OnAutoLayout and replace the stored margins with automatic ones as soon as the dialog opens.
    ShowValues();

    connect(f.button(1119), &QPushButton::clicked, this, &CTaskGroupLayoutDialog::OnChooseFont);
    connect(skinButton(MaskButton), &QPushButton::clicked, this, [this] { OnChooseColor(MaskButton); });
    for (const Colour<S>& c : kColours) {
        // The handler runs long after the loop has ended, so it keeps its own copy of the id.
        const int id = c.button;
        connect(f.button(id), &QPushButton::clicked, this, [this, id] { OnChooseColor(id); });
    }
    for (const Texture& t : kTextures) {
        const int id = t.button;
        connect(skinButton(id), &QPushButton::clicked, this, [this, id] { OnChooseTexture(id); });
    }
    // toggled also fires when code changes the box, not just on a user's click, so any later call
    // that flips 1186 can reach OnAutoLayout.
    connect(f.check(1186), &QCheckBox::toggled, this, &CTaskGroupLayoutDialog::OnAutoLayout);
    connect(skinButton(4), &QPushButton::clicked, this, &CTaskGroupLayoutDialog::OnReset);
    connect(f.button(5), &QPushButton::clicked, this, &CTaskGroupLayoutDialog::OnSaveToFile);
    connect(skinButton(3), &QPushButton::clicked, this, &CTaskGroupLayoutDialog::OnSave);
    connect(skinButton(1), &QPushButton::clicked, this, &CTaskGroupLayoutDialog::accept);
    connect(skinButton(2), &QPushButton::clicked, this, &QDialog::reject);
}

CColorSwatch* CTaskGroupLayoutDialog::swatch(int colorButton) const {
    return pvlayout::swatchOf(all(kColours), swatches_, colorButton);
}

// Finds the button by its object name, "id" plus the number, so 1121 is looked up as "id1121".
// Null comes back for an id outside kSkinButtons, and also when the form has no skinned button of
// that name.
CSkinButton* CTaskGroupLayoutDialog::skinButton(int id) const {
    for (int known : kSkinButtons)
        if (known == id) return form_->findChild<CSkinButton*>(QString("id%1").arg(id));
    return nullptr;
}

// Both places must be written. UpdateData reads field 1101 back, so a width set in Settings alone
// would be replaced by the old text of the field.
void CTaskGroupLayoutDialog::SetWidthPercent(int percent) {
    Settings.TaskBarWidthPercent = percent;
    form_->setInt(1101, percent);
}

void CTaskGroupLayoutDialog::ShowValues() {
    COptionForm& f = *form_;
    f.setText(1115, Settings.TaskBarFontLabel);
    pvlayout::showRadios(f, all(kRadios), radios_, Settings);
    pvlayout::showChecks(f, all(kChecks), Settings);
    pvlayout::showNumbers(f, all(kBarMargins), Settings);
    pvlayout::showNumbers(f, all(kButtonMargins), Settings);
    pvlayout::showNumbers(f, all(kOverallMargins), Settings);
    pvlayout::paintSwatches(all(kColours), swatches_, Settings);
    ShowMaskColor();
    for (const Texture& t : kTextures) ShowTexture(t.button);
}

// Reads into a staged copy and takes it over only when every number group was read. If one group
// fails, Settings keeps all its old values, including the radios and checks already read into the
// copy. Starting from Settings preserves what has no field to read, such as the font, colours and
// textures already picked.
bool CTaskGroupLayoutDialog::UpdateData() {
    const COptionForm& f = *form_;
    S staged = Settings;
    staged.TaskBarFontLabel = f.text(1115);
    pvlayout::readRadios(f, all(kRadios), radios_, staged);
    pvlayout::readChecks(f, all(kChecks), staged);
    if (!pvlayout::readNumbers(f, all(kBarMargins), staged) || !pvlayout::readNumbers(f, all(kButtonMargins), staged) ||
        !pvlayout::readNumbers(f, all(kOverallMargins), staged))
        return false;
    Settings = staged;
    return true;
}

// Makes a texture button a preview of its own setting: the picture when there is one, else the
// plain colour it stands for. An id that is not in kTextures changes nothing.
void CTaskGroupLayoutDialog::ShowTexture(int textureButton) {
    for (const Texture& t : kTextures) {
        if (t.button != textureButton) continue;
        CSkinButton* b = skinButton(t.button);
        const int index = Settings.*t.field;
        b->SetFlat(true, false);
        // Both bounds guard the array lookup below, whatever number the settings hold. Index 0, a
        // negative one or one equal to BackgroundCount takes the plain branch; index 1 shows
        // BackgroundBitmapIds[1].
        if (index > 0 && index < BackgroundCount) {
            b->SetPatternBackground(true);
            b->SetPatternBitmap(pv::BackgroundBitmapIds[static_cast<std::size_t>(index)]);
        } else {
            b->SetPatternBackground(false);
            if (t.plainColour) {
                // Normal and hot states get the same colour, so the preview does not change under
                // the mouse.
                b->SetColor(CSkinButton::NormalBack, ref(Settings.*t.plainColour), false);
                b->SetColor(CSkinButton::HotBack, ref(Settings.*t.plainColour), false);
            } else {
                b->SetDefaultColors(false);
            }
        }
        b->update();
    }
}

void CTaskGroupLayoutDialog::ShowMaskColor() {
    CSkinButton* b = skinButton(MaskButton);
    b->SetColor(CSkinButton::NormalBack, ref(Settings.TaskBarMaskColor), false);
    b->SetColor(CSkinButton::HotBack, ref(Settings.TaskBarMaskColor), false);
    b->SetColor(CSkinButton::NormalText, 0x000000, false);
    b->SetColor(CSkinButton::HotText, 0x000000, false);
    b->update();
}

// The new label must also go into field 1115, because UpdateData takes the label from there and
// would otherwise bring the old one back.
void CTaskGroupLayoutDialog::OnChooseFont() {
    if (!pvlayout::chooseFont(this, Settings.TaskBarFont, Settings.TaskBarFontLabel)) return;
    form_->setText(1115, Settings.TaskBarFontLabel);
}

void CTaskGroupLayoutDialog::OnChooseColor(int colorButton) {
    if (colorButton == MaskButton) {
        if (pvlayout::chooseColour(this, Settings.TaskBarMaskColor)) ShowMaskColor();
        return;
    }
    // With 1097 picked and TaskBarTexture at 0, TaskBarBackColor changes and button 1121 has to be
    // painted anew; 1091 does the same for 1153. A false result ends here with no previews
    // redrawn.
    if (!pvlayout::chooseTableColour(this, all(kColours), swatches_, Settings, colorButton)) return;
    // A texture button without a texture shows these colours.
    for (const Texture& t : kTextures) ShowTexture(t.button);
}

void CTaskGroupLayoutDialog::OnChooseTexture(int textureButton) {
    for (const Texture& t : kTextures) {
        if (t.button != textureButton) continue;
        // The picker starts at the present index, and a result other than Accepted leaves both
        // setting and preview alone.
        CBackgroundPickerDlg picker(this);
        picker.PickedIndex = Settings.*t.field;
        picker.PickerMode = 1;
        if (picker.exec() != QDialog::Accepted) return;
        Settings.*t.field = picker.PickedIndex;
        ShowTexture(t.button);
        return;
    }
}

// Works on the copy only. Numbers typed but not yet read are overwritten, since ShowValues refills
// every field.
void CTaskGroupLayoutDialog::OnReset() {
    Settings.SetResetValues();
    ShowValues();
}

void CTaskGroupLayoutDialog::OnAutoLayout() {
    // Switching it off keeps the values it set.
    Settings.TaskBarAutoLayout = form_->checked(1186);
    if (!Settings.TaskBarAutoLayout) return;
    // The three number groups are refilled because this changes Settings behind the fields;
    // without it UpdateData would read the old numbers back. Numbers typed before switching the
    // box on are lost.
    Settings.SetAutoLayoutValues();
    pvlayout::showNumbers(*form_, all(kBarMargins), Settings);
    pvlayout::showNumbers(*form_, all(kButtonMargins), Settings);
    pvlayout::showNumbers(*form_, all(kOverallMargins), Settings);
}

void CTaskGroupLayoutDialog::OnSave() { AcceptSaving(Settings.TaskBarSaveRequested); }

void CTaskGroupLayoutDialog::OnSaveToFile() {
    // Passes on the start folder, a rule for the name and the writer. The name rule looks for a
    // dot in the file name alone, so "/a.b/room" becomes "/a.b/room.TBM", while "/a.b/room.v2"
    // stays as it is. The writer reaches Settings through this, so it stores the values held when
    // it is called, not those held when the button was pressed.
    SaveCopyAs(
        SaveToFileTitle, SaveToFileFilter, pv::path::join(Settings.TaskBarSettingsFolder, "status") + "/",
        [](const std::string& path) {
            // The file kind's extension when the name has none.
            return pv::path::fileName(path).find('.') == std::string::npos ? path + ".TBM" : path;
        },
        [this](const std::string& path) { return doc_.StoreTaskBarModule(path, Settings); });
}
