/*
 * Turns both sets of layout settings into readable text and shows each in a dialog with a
 * read-only listing. Each dialog works on its own copy of the document's settings and closes with
 * a flag of 0 or 1 that tells the caller whether a stored copy is wanted too. Saving to a file
 * goes through a replaceable file chooser; the copy is then swapped into the document while the
 * document's serializer runs, and swapped back after. An empty path from the chooser means that
 * the user gave up.
 */
#include "frame/ui/TaskLayoutDialogs.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "document/PravolinDoc.h"
#include "frame/BackgroundNames.h"
#include "frame/ui/BackgroundPickerDlg.h"
#include "platform/CNumbers.h"
#include "platform/MessageSink.h"
#include "platform/Text1252.h"

namespace pvui {

namespace {
// One chooser shared by both dialogs. As a local static it is created on first use, so it can be
// set during start-up whatever the order in which files are initialized. It begins empty.
SaveFileChooser& chooser() {
    static SaveFileChooser c;
    return c;
}
}  // namespace

// Replaces the chooser for all later saves; passing an empty one brings the Qt file dialog back.
void setSaveFileChooser(SaveFileChooser c) { chooser() = std::move(c); }

// A replacement gets the parent and the suggested path and must return an empty string for a
// cancelled choice, as the Qt dialog does, because the callers test for just that.
std::string chooseSaveFile(QWidget* parent, const std::string& suggested) {
    if (chooser()) return chooser()(parent, suggested);
    return pv::toLatin(QFileDialog::getSaveFileName(parent, QObject::tr("Save As"), pv::fromLatin(suggested)));
}

}  // namespace pvui

namespace {

// Keeps the low 24 bits, so a negative or oversized value still prints as six digits: 255 gives
// 0x0000FF and -1 gives 0xFFFFFF.
std::string colour(int c) { return pv::format("0x%06X", static_cast<unsigned>(c) & 0xFFFFFFu); }
// Weight 700 is the usual bold weight, so 700 and above add ", bold" while 400 adds nothing.
std::string font(const pv::LogFont& f) { return pv::fontLabel(f) + (f.weight >= 700 ? ", bold" : ""); }
// The temporary behind c_str() lives until the whole call has ended, so the pointer is valid while
// format reads it.
std::string texture(int i) { return i == 0 ? "none" : pv::format("%d (%s)", i, backgroundName(i).c_str()); }

QPlainTextEdit* makeListing(QWidget* parent) {
    auto* l = new QPlainTextEdit(parent);
    l->setReadOnly(true);
    l->setObjectName("SettingsListing");
    l->setMinimumSize(420, 360);
    return l;
}

void saveFailed(const std::string& path) {
    pv::messageBox("Sorry! I can not write the file \"" + path + "\".", pv::MbIconWarning);
}

}  // namespace

// Writes one "name: value" line per entry, for instance "Rows x columns: 5 x 2". The text is for
// reading only; nothing here parses it back.
std::string describeTaskLayout(const CTaskLayoutDlg& t) {
    std::string s;
    // Both helpers append to s by reference, and num goes through line, so the line format is set
    // in this one place.
    auto line = [&](const char* name, const std::string& v) { s += std::string(name) + ": " + v + "\n"; };
    auto num = [&](const char* name, int v) { line(name, pv::format("%d", v)); };
    line("Font 1", font(t.TaskScreenFont1));
    line("Font 2", font(t.TaskScreenFont2));
    line("Task names", font(t.TaskScreenFont3));
    line("Text colour", colour(t.TaskScreenTextColor));
    line("Background colour", colour(t.TaskScreenBackColor));
    line("Pushed text colour", colour(t.TaskScreenPushedTextColor));
    line("Pushed background colour", colour(t.TaskScreenPushedBackColor));
    line("Transparent colour", colour(t.TaskScreenMaskColor));
    line("Texture", texture(t.TaskScreenTexture));
    line("Pushed texture", texture(t.TaskScreenPushedTexture));
    num("Transparent buttons", t.TaskScreenTransparent);
    num("Flat buttons", t.TaskScreenFlat);
    num("Show pictures", t.TaskScreenShowPictures);
    num("Show labels", t.TaskScreenShowLabels);
    num("Picture mode", t.TaskScreenPictureMode);
    line("Margins (left, top, right, bottom) %",
         pv::format("%d, %d, %d, %d", t.TaskScreenLeftMargin, t.TaskScreenTopMargin, t.TaskScreenRightMargin,
                    t.TaskScreenBottomMargin));
    line("Separations (columns, rows) %", pv::format("%d, %d", t.TaskScreenXSeparation, t.TaskScreenYSeparation));
    line("Rows x columns", pv::format("%d x %d", t.TaskScreenRows, t.TaskScreenColumns));
    num("Background (0 none, 1 pre-defined, 2 picture)", t.TaskScreenBackground);
    // Printed whatever the background mode is, and without texture(), so index 0 appears under its
    // own name and not as "none".
    line("Pre-defined background", backgroundName(t.TaskScreenBackgroundIndex));
    line("Background picture", t.TaskScreenImagePath);
    num("Image mode (0 tile, 1 center, 2 stretch)", t.TaskScreenImageMode);
    num("Stretch", t.TaskScreenStretch);
    return s;
}

// A selection rather than a full dump: TaskBarLocation and the TaskBar margins, for example, are
// not printed, so two different settings can give the same text.
std::string describeTaskGroupLayout(const CTaskGroupLayoutDlg& b) {
    std::string s;
    auto line = [&](const char* name, const std::string& v) { s += std::string(name) + ": " + v + "\n"; };
    auto num = [&](const char* name, int v) { line(name, pv::format("%d", v)); };
    line("Font", font(b.TaskBarFont));
    line("Text colour", colour(b.TaskBarTextColor));
    line("Background colour", colour(b.TaskBarBackColor));
    line("Pushed text colour", colour(b.TaskBarPushedTextColor));
    line("Pushed background colour", colour(b.TaskBarPushedBackColor));
    line("Transparent colour", colour(b.TaskBarMaskColor));
    line("Texture", texture(b.TaskBarTexture));
    line("Pushed texture", texture(b.TaskBarPushedTexture));
    line("Task-bar background", texture(b.TaskBarBackgroundTexture));
    num("Transparent buttons", b.TaskBarTransparent);
    num("Flat buttons", b.TaskBarFlat);
    num("Show pictures", b.TaskBarShowPictures);
    num("Picture mode", b.TaskBarPictureMode);
    num("Width %", b.TaskBarWidthPercent);
    num("Automatic layout", b.TaskBarAutoLayout);
    line("Button margins (left, top, right, bottom) %",
         pv::format("%d, %d, %d, %d", b.TaskButtonLeftMargin, b.TaskButtonTopMargin, b.TaskButtonRightMargin,
                    b.TaskButtonBottomMargin));
    num("Gap between buttons", b.TaskButtonGap);
    line("Whole column (left, top, right, bottom) %",
         pv::format("%d, %d, %d, %d", b.TaskBarOverallLeft, b.TaskBarOverallTop, b.TaskBarOverallRight,
                    b.TaskBarOverallBottom));
    return s;
}

// ---- Shift+F9 ------------------------------------------------------------------

CTaskLayoutDialog::CTaskLayoutDialog(CPravolinDoc& doc, QWidget* parent)
    : CTiledDialog(parent), Settings(doc.TaskLayoutDlg), doc_(doc), listing_(makeListing(this)),
      change_(new QPushButton(tr("&Change"), this)), changeSave_(new QPushButton(tr("Change+&Save"), this)),
      saveAs_(new QPushButton(tr("Save &As..."), this)) {
    setObjectName("TaskLayoutDialog");
    setWindowTitle(tr("Predefined Task Controls"));
    setProperty("helpId", HelpId);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {change_, changeSave_, saveAs_, cancel}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(listing_, 1);
    layout->addLayout(buttons);
    // Cleared in the copy, so a request kept in the document from an earlier opening is not
    // carried over.
    Settings.TaskScreenSaveRequested = 0;
    // Filled once. Apart from the request flag, which is not listed, the handlers here leave the
    // copy as it was, so the text stays right.
    listing_->setPlainText(pv::fromLatin(describeTaskLayout(Settings)));
    change_->setDefault(true);
    // The flag is set before accept(), because accept() ends the dialog and the caller may read
    // Settings straight after.
    connect(change_, &QPushButton::clicked, this, [this] {
        Settings.TaskScreenSaveRequested = 0;
        accept();
    });
    connect(changeSave_, &QPushButton::clicked, this, [this] {
        Settings.TaskScreenSaveRequested = 1;
        accept();
    });
    connect(saveAs_, &QPushButton::clicked, this, &CTaskLayoutDialog::OnSaveAs);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Leaves the dialog open whether the file was written or not.
void CTaskLayoutDialog::OnSaveAs() {
    const std::string path = pvui::chooseSaveFile(this, doc_.ProgramFolder + "/Task_Setting.Dat");
    if (path.empty()) return;
    // The file is written from this dialog's settings.
    std::swap(doc_.TaskLayoutDlg, Settings);
    const bool ok = doc_.SerializeLayoutStatus(path, false);
    // Swapped back before the result is looked at, so the document has its own settings again even
    // after a failed write and while the message is on screen.
    std::swap(doc_.TaskLayoutDlg, Settings);
    if (!ok) saveFailed(path);
}

// ---- Shift+F10 -----------------------------------------------------------------

CTaskGroupLayoutDialog::CTaskGroupLayoutDialog(CPravolinDoc& doc, QWidget* parent)
    : QDialog(parent), Settings(doc.TaskGroupLayoutDlg), doc_(doc), listing_(makeListing(this)),
      ok_(new QPushButton(tr("&OK"), this)), save_(new QPushButton(tr("&Save"), this)),
      saveToFile_(new QPushButton(tr("&Save to File"), this)), background_(new QPushButton(tr("&Background..."), this)) {
    setObjectName("TaskGroupLayoutDialog");
    setWindowTitle(tr("Predefined Taskbar Controls"));
    setProperty("helpId", HelpId);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {background_, ok_, save_, saveToFile_, cancel}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(listing_, 1);
    layout->addLayout(buttons);
    Settings.TaskBarSaveRequested = 0;
    // Goes through the shared method because this listing, unlike the task dialog's, can change
    // while the dialog is open.
    refreshListing();
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, [this] {
        Settings.TaskBarSaveRequested = 0;
        accept();
    });
    // Differs from the OK handler only in the 1, which asks for the stored copy as well.
    connect(save_, &QPushButton::clicked, this, [this] {
        Settings.TaskBarSaveRequested = 1;
        accept();
    });
    connect(saveToFile_, &QPushButton::clicked, this, &CTaskGroupLayoutDialog::OnSaveToFile);
    connect(background_, &QPushButton::clicked, this, &CTaskGroupLayoutDialog::OnBackground);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Rebuilds the whole text from the copy. Code that changes a listed member of Settings has to call
// this, as nothing watches the struct.
void CTaskGroupLayoutDialog::refreshListing() {
    listing_->setPlainText(pv::fromLatin(describeTaskGroupLayout(Settings)));
}

void CTaskGroupLayoutDialog::OnSaveToFile() {
    std::string suggested = doc_.TaskBarModulePath();
    // With no module path known to the document, the suggestion falls back to module.tbm in the
    // program folder.
    if (suggested.empty()) suggested = doc_.ProgramFolder + "/module.tbm";
    const std::string path = pvui::chooseSaveFile(this, suggested);
    if (path.empty()) return;
    // The same exchange as in the task dialog: the document holds this copy during the write and
    // gets its own settings back before an error is reported.
    std::swap(doc_.TaskGroupLayoutDlg, Settings);
    const bool ok = doc_.SerializeTaskBarModule(path, false);
    std::swap(doc_.TaskGroupLayoutDlg, Settings);
    if (!ok) saveFailed(path);
}

// Changes the background texture in the copy only, so Cancel in this dialog still drops it. The
// picker opens at the present index, and leaving it without accepting keeps setting and listing as
// they were.
void CTaskGroupLayoutDialog::OnBackground() {
    CBackgroundPickerDlg picker(this);
    picker.PickedIndex = Settings.TaskBarBackgroundTexture;
    picker.PickerMode = 1;
    if (picker.exec() != QDialog::Accepted) return;
    Settings.TaskBarBackgroundTexture = picker.PickedIndex;
    refreshListing();
}
