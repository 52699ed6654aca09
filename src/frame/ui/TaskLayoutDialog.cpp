/*
 * Lets the user edit the look of the task-list screen on a copy of the document's settings. Tables
 * tie control ids to members of the settings struct, and the same tables serve to build, show and
 * read the controls. The constructor must fill the combo boxes before ShowValues selects items in
 * them. Font, colour and browsed picture go into Settings at once; lists, radios, checks and
 * numbers wait in the controls until UpdateData takes them over together. Saving under another
 * name hands the copy to the document's writer without replacing the document's own settings.
 */
#include "frame/ui/TaskLayoutDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/DocLimits.h"
#include "document/PravolinDoc.h"
#include "frame/BackgroundNames.h"
#include "frame/ui/ColorSwatch.h"
#include "frame/ui/LayoutDialogControls.h"
#include "frame/ui/Pickers.h"

const char* const CTaskLayoutDialog::Title = "Layout Controls for Individual Tasks within One Task Group";
const char* const CTaskLayoutDialog::SaveAsTitle = "Choosing Layout Status File";
const char* const CTaskLayoutDialog::SaveAsFilter = "Status File for Layout (*.DAT)|*.DAT|All Files (*.*)|*.*||";
const char* const CTaskLayoutDialog::BrowseTitle = "Task Image File";
// Pairs of label and pattern parted by bars, with a double bar at the end; the patterns inside one
// pair are parted by semicolons.
const char* const CTaskLayoutDialog::BrowseFilter =
    "Image File (*.bmp;*.JPG;*.JPEG;*.GIF;*.PNG;*.ICO;*.TIFF;*.TIF;*.TGA;*.PCX)|*.bmp;*.JPG;*.JPEG;*.GIF;*.PNG;*.ICO;"
    "*.TIFF;*.TIF;*.TGA;*.PCX|All Files (*.*)|*.*||";

namespace {

using S = CTaskLayoutDlg;
using pvlayout::Check;
using pvlayout::Colour;
using pvlayout::Number;
using pvlayout::Radios;
using pvlayout::all;

// Rows and columns beyond a group's 50 tasks would make a file the program
// itself refuses to read back.
constexpr Number<S> kMargins[] = {
    {1110, "Left", &S::TaskScreenLeftMargin},    {1111, "Top", &S::TaskScreenTopMargin},
    {1099, "Right", &S::TaskScreenRightMargin},  {1100, "Bottom", &S::TaskScreenBottomMargin},
    {1101, "X Sep", &S::TaskScreenXSeparation},  {1116, "Y Sep", &S::TaskScreenYSeparation},
};
// The upper limit comes from the document's own constant, so a change there moves the limit of
// these two fields with it.
constexpr Number<S> kGrid[] = {
    {1122, "Row #", &S::TaskScreenRows, 0, pv::MaxTasksPerGroup},
    {1123, "Column #", &S::TaskScreenColumns, 0, pv::MaxTasksPerGroup},
};
constexpr Check<S> kChecks[] = {
    {1179, "Show Button with Bitmap File", &S::TaskScreenShowPictures},
    {1180, "Stretch Bitmap to Fit the Button", &S::TaskScreenStretch},
    {1181, "Show Labels for Each Task", &S::TaskScreenShowLabels},
};
// Groups 0 and 1 go to the top row and group 2 beside the background box, so their order here
// decides where they appear. They are built in table order into radios_, which is later used side
// by side with this table.
const Radios<S> kRadios[] = {
    {"Response Button Mode", {1120, 1098}, {"Standard Push Button", "Transparent Push Button"},
     &S::TaskScreenTransparent},
    {"Response Button Style", {1096, 1088}, {"Standard Push Button", "Flat Push Button"}, &S::TaskScreenFlat},
    {"Bitmap Display",
     {1178, 1087, 1093, 1094},
     {"Bitmap only ", "Bitmap with Labels (Horizontal)", "Bitmap with Labels (Vertical)", "Bitmap with Labels (Overlap)"},
     &S::TaskScreenPictureMode},
};
// The mask colour is an ordinary row here, with column 0 to itself. The first small number matches
// the three headings given to colourGrid, so the button colours are in column 1 and the pushed
// ones in column 2.
constexpr Colour<S> kColours[] = {
    {1090, 1103, &S::TaskScreenMaskColor, 0, 0, "Mask Color for Bitmap Display"},
    {1097, 1106, &S::TaskScreenBackColor, 1, 0, "Background Color of the Buttons"},
    {1092, 1105, &S::TaskScreenTextColor, 1, 1, "Text Color of the Buttons"},
    {1091, 1104, &S::TaskScreenPushedBackColor, 2, 0, "Background Color of the Pushed Button"},
    {1089, 1102, &S::TaskScreenPushedTextColor, 2, 1, "Text Color of the Pushed Button"},
};
// A combo box whose selected position is itself the stored value, with no translation between the
// two. Reordering a list's items would thus change the meaning of settings already saved.
struct List {
    int id;
    const char* label;
    int S::*field;
};
// The constructor takes labels from here by position, but writes the ids 1124, 1125 and 1128 out
// again for the last three. Moving a row without changing the constructor would put a label beside
// the wrong list.
constexpr List kLists[] = {
    {1153, "Image List for Pushed Button", &S::TaskScreenPushedTexture},
    {1121, "Image List for Non-Pushed Button", &S::TaskScreenTexture},
    {1124, "Response Screen Background", &S::TaskScreenBackground},
    {1125, "Pre-defined Image List", &S::TaskScreenBackgroundIndex},
    {1128, "Display Mode", &S::TaskScreenImageMode},
};

}  // namespace

CTaskLayoutDialog::CTaskLayoutDialog(CPravolinDoc& doc, QWidget* parent)
    : CLayoutDialog(Title, HelpId, parent), Settings(doc.TaskLayoutDlg), doc_(doc) {
    setObjectName("TaskLayoutDialog");
    COptionForm& f = *form_;

    // Textures and button looks.
    auto* lists = new QGridLayout;
    for (int i = 0; i < 2; ++i) {
        lists->addWidget(new QLabel(QString::fromLatin1(kLists[i].label), &f), i, 0);
        lists->addWidget(f.addCombo(nullptr, kLists[i].id, {}), i, 1);
    }
    auto* top = new QHBoxLayout;
    top->addWidget(pvlayout::groupBox(&f, tr("Button Textures"), lists), 2);
    for (int i = 0; i < 2; ++i) top->addWidget(pvlayout::radioBox(f, kRadios[i], radios_));

    // Font, margins and grid.
    auto* middle = new QHBoxLayout;
    middle->addWidget(pvlayout::fontControls(f), 2);
    middle->addWidget(pvlayout::groupBox(&f, tr("Margin Controls"), pvlayout::numberGrid(f, all(kMargins), 2)));
    middle->addWidget(pvlayout::groupBox(&f, tr("Layout"), pvlayout::numberGrid(f, all(kGrid), 1)));

    // The screen's background.
    auto* background = new QGridLayout;
    background->addWidget(new QLabel(QString::fromLatin1(kLists[2].label), &f), 0, 0);
    // The order of the items fixes the stored number: 0 none, 1 pre-defined, 2 external bitmap.
    background->addWidget(f.addCombo(nullptr, 1124, {}, {tr("None"), tr("Pre-defined background"),
                                                         tr("External bitmap as background")}),
                          0, 1);
    background->addWidget(new QLabel(QString::fromLatin1(kLists[3].label), &f), 1, 0);
    background->addWidget(f.addCombo(nullptr, 1125, {}), 1, 1);
    background->addWidget(new QLabel(tr("Background from External Bitmap"), &f), 2, 0);
    background->addWidget(f.addEdit(nullptr, 1127), 2, 1);
    background->addWidget(f.addButton(nullptr, 1126, tr("&Browse")), 2, 2);
    background->addWidget(new QLabel(QString::fromLatin1(kLists[4].label), &f), 3, 0);
    // Stored by position as well: 0 tile, 1 center, 2 stretch.
    background->addWidget(f.addCombo(nullptr, 1128, {}, {tr("Tile"), tr("Center"), tr("Stretch")}), 3, 1);

    // Pictures and colours.
    auto* pictures = new QVBoxLayout;
    pictures->addWidget(pvlayout::radioBox(f, kRadios[2], radios_));
    for (const Check<S>& c : kChecks) f.addCheck(pictures, c.id, QString::fromLatin1(c.text));
    QGridLayout* colours = pvlayout::colourGrid(
        f, all(kColours), {tr("Mask Color for Bitmap Display"), tr("Button Colors"), tr("Colors with Button Pushed")},
        swatches_);
    auto* lower = new QHBoxLayout;
    lower->addWidget(pvlayout::groupBox(&f, tr("Response Screen Background"), background), 2);
    lower->addLayout(pictures);
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(pvlayout::groupBox(&f, tr("Colors"), colours));
    colourRow->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* change = f.addButton(buttons, 1, tr("&Change"));
    f.addButton(buttons, 2, tr("Cancel"));
    f.addButton(buttons, 3, tr("Change+&Save"));
    f.addButton(buttons, 4, tr("Save &As..."));
    change->setDefault(true);

    auto* content = new QVBoxLayout(&f);
    content->addLayout(top);
    content->addLayout(middle);
    content->addLayout(lower);
    content->addLayout(colourRow);
    content->addLayout(buttons);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(form_);

    // The texture lists: item i >= 1 is background picture i.
    f.fillCombo(1153, pvlayout::textureItems());
    f.fillCombo(1121, pvlayout::textureItems());
    // Filled straight from the names, so item i is background name i.
    f.fillCombo(1125, std::vector<std::string>(BackgroundNames.begin(), BackgroundNames.end()));
    // A request left in the document's settings by an earlier opening must not count for this one.
    Settings.TaskScreenSaveRequested = 0;
    // Comes after the lists are filled, since an empty list has no item to select, and before the
    // connections, so no handler of this class runs while the controls are being set.
    ShowValues();

    connect(f.button(1119), &QPushButton::clicked, this, &CTaskLayoutDialog::OnChooseFont);
    for (const Colour<S>& c : kColours) {
        // Copied for the handler, which runs after the loop is gone.
        const int id = c.button;
        connect(f.button(id), &QPushButton::clicked, this, [this, id] { OnChooseColor(id); });
    }
    connect(f.button(1126), &QPushButton::clicked, this, &CTaskLayoutDialog::OnBrowseImage);
    connect(change, &QPushButton::clicked, this, &CTaskLayoutDialog::accept);
    connect(f.button(2), &QPushButton::clicked, this, &QDialog::reject);
    connect(f.button(3), &QPushButton::clicked, this, &CTaskLayoutDialog::OnChangeSave);
    connect(f.button(4), &QPushButton::clicked, this, &CTaskLayoutDialog::OnSaveAs);
}

// Looks the button id up in kColours to find its sample in swatches_, so both must describe the
// same rows.
CColorSwatch* CTaskLayoutDialog::swatch(int colorButton) const {
    return pvlayout::swatchOf(all(kColours), swatches_, colorButton);
}

// Puts every table and the two text fields on screen. A member added to one of the tables is shown
// here without further code.
void CTaskLayoutDialog::ShowValues() {
    COptionForm& f = *form_;
    for (const List& l : kLists) f.setIndex(l.id, Settings.*l.field);
    f.setText(1115, Settings.TaskScreenFontLabel);
    f.setPathText(1127, Settings.TaskScreenImagePath);
    pvlayout::showRadios(f, all(kRadios), radios_, Settings);
    pvlayout::showChecks(f, all(kChecks), Settings);
    pvlayout::showNumbers(f, all(kMargins), Settings);
    pvlayout::showNumbers(f, all(kGrid), Settings);
    pvlayout::paintSwatches(all(kColours), swatches_, Settings);
}

// All or nothing: the controls are read into a staged copy, and Settings changes only if both
// number groups can be read. A bad row count, for example, also holds back a list choice made at
// the same time. Members with no control to read, such as TaskScreenFont3 and the colours, come
// through from Settings unchanged.
bool CTaskLayoutDialog::UpdateData() {
    const COptionForm& f = *form_;
    S staged = Settings;
    for (const List& l : kLists) staged.*l.field = f.index(l.id, staged.*l.field);
    staged.TaskScreenFontLabel = f.text(1115);
    staged.TaskScreenImagePath = f.pathText(1127, Settings.TaskScreenImagePath);
    pvlayout::readRadios(f, all(kRadios), radios_, staged);
    pvlayout::readChecks(f, all(kChecks), staged);
    if (!pvlayout::readNumbers(f, all(kMargins), staged) || !pvlayout::readNumbers(f, all(kGrid), staged)) return false;
    Settings = staged;
    return true;
}

// Changes the font and its label together. The label is shown at once because UpdateData reads it
// back from field 1115.
void CTaskLayoutDialog::OnChooseFont() {
    if (!pvlayout::chooseFont(this, Settings.TaskScreenFont3, Settings.TaskScreenFontLabel)) return;
    form_->setText(1115, Settings.TaskScreenFontLabel);
}

// The result can be ignored: apart from its sample, no control of this dialog shows a table
// colour.
void CTaskLayoutDialog::OnChooseColor(int colorButton) {
    pvlayout::chooseTableColour(this, all(kColours), swatches_, Settings, colorButton);
}

void CTaskLayoutDialog::OnBrowseImage() {
    // Starts from what the field holds now, so a path typed by hand is used as the starting point.
    // The same variable then receives the picked file.
    std::string path = form_->pathText(1127, Settings.TaskScreenImagePath);
    if (!pvui::pickOpenFile(this, QString::fromLatin1(BrowseTitle), QString::fromLatin1(BrowseFilter), path, path))
        return;
    // Setting and field are written together, since UpdateData works from both when it reads the
    // path.
    Settings.TaskScreenImagePath = path;
    form_->setPathText(1127, path);
}

void CTaskLayoutDialog::OnChangeSave() { AcceptSaving(Settings.TaskScreenSaveRequested); }

void CTaskLayoutDialog::OnSaveAs() {
    // The start path ends in a slash, so it names a folder and suggests no file. A bare "layout"
    // becomes "layout.DAT", and "layout.DAT" is kept. The writer gets Settings as an argument, so
    // the document's own struct need not be touched.
    SaveCopyAs(
        SaveAsTitle, SaveAsFilter, Settings.TaskScreenSettingsFolder + "/",
        [](const std::string& path) {
            // Only the upper-case extension counts: "layout.dat" becomes "layout.dat.DAT".
            return path.find(".DAT") == std::string::npos ? path + ".DAT" : path;
        },
        [this](const std::string& path) { return doc_.StoreLayoutStatus(path, Settings); });
}
