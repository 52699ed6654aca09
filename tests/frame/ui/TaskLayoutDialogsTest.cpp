// The two layout dialogs opened by their keys in the running frame: Shift+F9
// (the task-list screen) and Shift+F10 (the task bar). Every group of
// settings changed in the dialog reaches the document, the files written and
// the subject's stored copy, each read back through the program's own
// readers; Cancel leaves every byte as it was; Reset and automatic layout
// give their values; refused values and files that cannot be written keep
// the dialog and the settings; the panes show the result.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "document/PravolinDoc.h"
#include "document/SystemColors.h"
#include "frame/ui/BackgroundPickerDlg.h"
#include "frame/ui/ColorSwatch.h"
#include "frame/ui/LockSplitterWnd.h"
#include "frame/ui/MainFrame.h"
#include "frame/ui/OptionPage.h"
#include "frame/ui/Pickers.h"
#include "frame/ui/ShadedButton.h"
#include "frame/ui/SkinButton.h"
#include "frame/ui/TaskBarView.h"
#include "frame/ui/TaskGroupLayoutDialog.h"
#include "frame/ui/TaskLayoutDialog.h"
#include "platform/IniStore.h"
#include "platform/MessageSink.h"
#include "platform/ui/Picture.h"
#include "run/ui/PravolinView.h"
#include "support/PixelProbe.h"
#include "support/TestFolder.h"
#include "support/TaskGroups.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A file that is missing or cannot be opened gives an empty vector, so comparing it with known
// bytes fails without a separate check.
Bytes fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Controls are found by their object name, "id" followed by the number, at any depth in the
// dialog. A wrong number or type is reported but does not stop the test, and the null pointer goes
// back to the caller.
template <class W>
W* control(QWidget& dialog, int id) {
    W* w = dialog.findChild<W*>(QString("id%1").arg(id));
    EXPECT_NE(w, nullptr) << "control " << id;
    return w;
}

// What a user does to one control.
using Change = std::function<void(QWidget&)>;

// The text is kept as a pointer, so pass a literal or something that outlives the change. setText
// does not run a validator, so bad text such as "abc" reaches the dialog's own checks.
Change typeInto(int id, const char* text) {
    return [=](QWidget& d) { control<QLineEdit>(d, id)->setText(text); };
}
// Works for push buttons, radio buttons and check boxes alike. On a check box it toggles, so the
// result depends on the state before; a disabled button ignores it.
Change click(int id) {
    return [=](QWidget& d) { control<QAbstractButton>(d, id)->click(); };
}
Change select(int id, int item) {
    return [=](QWidget& d) { control<QComboBox>(d, id)->setCurrentIndex(item); };
}
// Replaces the shared colour picker before pressing the button, so no picker window opens. The
// answer stays installed until another replaces it or TearDown clears it. Colours have red in the
// lowest byte.
Change pickColour(int button, std::uint32_t colour) {
    return [=](QWidget& d) {
        pvui::setColorPicker([colour](std::uint32_t& c) {
            c = colour;
            return true;
        });
        control<QPushButton>(d, button)->click();
    };
}
// Height and points are given separately, because the dialog stores both, the points in its label.
// The pairs used agree at 96 dots per inch: 24 pixels x 72 / 96 = 18 points.
Change pickFont(const char* face, int height, int points) {
    return [=](QWidget& d) {
        pvui::setFontPicker([=](pv::LogFont& f, int& p) {
            f = pv::makeFont(face, height, 700);
            p = points;
            return true;
        });
        control<QPushButton>(d, 1119)->click();
    };
}
// The background picker answers with picture `index`.
Change pickTexture(int button, int index) {
    // The picker is a real modal dialog and blocks the click that opens it. The timer is therefore
    // queued first and fires inside the picker's own event loop, where it is the active modal
    // widget.
    return [=](QWidget& d) {
        QTimer::singleShot(0, [index] {
            auto* picker = qobject_cast<CBackgroundPickerDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(picker, nullptr);
            picker->button(index)->click();
        });
        control<QPushButton>(d, button)->click();
    };
}
// The path is taken by value, so the change can be kept and run later without depending on the
// caller's string.
Change pickImage(std::string path) {
    return [=](QWidget& d) {
        pvui::setOpenFilePicker([path](const QString& title, std::string& p) {
            EXPECT_EQ(title, "Task Image File");
            p = path;
            return true;
        });
        control<QPushButton>(d, 1126)->click();
    };
}

// Runs `act` on the modal dialog D once it is up; closes it with Cancel if
// `act` left it open.
template <class D>
void onDialog(std::function<void(D&)> act) {
    // Call this before pressing the key: the key press blocks while the dialog is open, and the
    // queued timer runs inside its event loop. For the same reason `act` may use the caller's
    // locals by reference, as they are still alive then. Rejecting a dialog left open lets the key
    // press return.
    QTimer::singleShot(0, [act] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        act(*d);
        if (d->isVisible()) d->reject();
    });
}

// One setting of the task bar: how a user changes it, and a test for the new value. The test has
// to fail before the change, or passing afterwards would prove nothing.
struct BarCase {
    const char* name;
    Change change;
    std::function<bool(const CTaskGroupLayoutDlg&)> holds;
};
using B = CTaskGroupLayoutDlg;

// In order: each changes a value away from what the cases before left.
const BarCase kBarCases[] = {
    {"font", pickFont("Liberation Serif", -24, 18),
     [](const B& b) {
         // The label is checked beside the font because it is a text of its own, built from the
         // points and the face name.
         return b.TaskBarFont.faceName == "Liberation Serif" && b.TaskBarFont.height == -24 &&
                b.TaskBarFontLabel == "18 pt. Liberation Serif";
     }},
    {"mask colour", pickColour(1090, 0x00FF00), [](const B& b) { return b.TaskBarMaskColor == 0x00FF00; }},
    {"button colour", pickColour(1097, 0x123456), [](const B& b) { return b.TaskBarBackColor == 0x123456; }},
    {"text colour", pickColour(1092, 0x0000FF), [](const B& b) { return b.TaskBarTextColor == 0x0000FF; }},
    {"pushed colour", pickColour(1091, 0x654321), [](const B& b) { return b.TaskBarPushedBackColor == 0x654321; }},
    {"pushed text colour", pickColour(1089, 0x00FFFF), [](const B& b) { return b.TaskBarPushedTextColor == 0x00FFFF; }},
    {"texture", pickTexture(1121, 5), [](const B& b) { return b.TaskBarTexture == 5; }},
    {"pushed texture", pickTexture(1153, 0), [](const B& b) { return b.TaskBarPushedTexture == 0; }},
    {"task-bar background", pickTexture(1185, 11), [](const B& b) { return b.TaskBarBackgroundTexture == 11; }},
    {"standard buttons", click(1096), [](const B& b) { return b.TaskBarFlat == 0; }},
    {"transparent buttons", click(1098), [](const B& b) { return b.TaskBarTransparent == 1; }},
    {"picture mode", click(1094), [](const B& b) { return b.TaskBarPictureMode == 3; }},
    {"location", click(1114), [](const B& b) { return b.TaskBarLocation == 2; }},
    {"no pictures", click(1179), [](const B& b) { return b.TaskBarShowPictures == 0; }},
    {"automatic layout off", click(1186), [](const B& b) { return b.TaskBarAutoLayout == 0; }},
    {"task-bar margins",
     [](QWidget& d) {
         // Each edit gets a different number, so two controls wired to each other's settings would
         // be noticed.
         for (auto [id, text] : {std::pair{1110, "1"}, {1111, "2"}, {1099, "3"}, {1100, "4"}}) typeInto(id, text)(d);
     },
     [](const B& b) {
         return b.TaskBarLeftMargin == 1 && b.TaskBarTopMargin == 2 && b.TaskBarRightMargin == 3 &&
                b.TaskBarBottomMargin == 4;
     }},
    {"width", typeInto(1101, "30"), [](const B& b) { return b.TaskBarWidthPercent == 30; }},
    {"button margins",
     [](QWidget& d) {
         for (auto [id, text] : {std::pair{1112, "5"}, {1113, "6"}, {1108, "7"}, {1109, "8"}, {1117, "9"}})
             typeInto(id, text)(d);
     },
     [](const B& b) {
         return b.TaskButtonLeftMargin == 5 && b.TaskButtonTopMargin == 6 && b.TaskButtonRightMargin == 7 &&
                b.TaskButtonBottomMargin == 8 && b.TaskButtonGap == 9;
     }},
    {"overall margins",
     [](QWidget& d) {
         // These come after the case that switches automatic layout off. With it on, OK may refit
         // the width and the space at the bottom, and the typed numbers would be lost.
         for (auto [id, text] : {std::pair{1118, "11"}, {1123, "12"}, {1124, "13"}, {1125, "14"}})
             typeInto(id, text)(d);
     },
     [](const B& b) {
         return b.TaskBarOverallLeft == 11 && b.TaskBarOverallTop == 12 && b.TaskBarOverallRight == 13 &&
                b.TaskBarOverallBottom == 14;
     }},
};

// The same pattern as BarCase for the settings of the task-list screen. The two dialogs share some
// control numbers with different meanings: 1101 is a separation here and the column width there.
struct ScreenCase {
    const char* name;
    Change change;
    std::function<bool(const CTaskLayoutDlg&)> holds;
};
using T = CTaskLayoutDlg;

// The cases run in order on one document and keep what earlier ones set, so each has to choose a
// value that differs from the current one. The clicked check boxes rely on their state at that
// point.
const ScreenCase kScreenCases[] = {
    {"task font", pickFont("Liberation Sans", -32, 24),
     [](const T& t) {
         return t.TaskScreenFont3.faceName == "Liberation Sans" && t.TaskScreenFont3.height == -32 &&
                t.TaskScreenFontLabel == "24 pt. Liberation Sans";
     }},
    {"mask colour", pickColour(1090, 0x0000FF), [](const T& t) { return t.TaskScreenMaskColor == 0x0000FF; }},
    {"button colour", pickColour(1097, 0x123456), [](const T& t) { return t.TaskScreenBackColor == 0x123456; }},
    {"text colour", pickColour(1092, 0x00FFFF), [](const T& t) { return t.TaskScreenTextColor == 0x00FFFF; }},
    {"pushed colour", pickColour(1091, 0x654321), [](const T& t) { return t.TaskScreenPushedBackColor == 0x654321; }},
    {"pushed text colour", pickColour(1089, 0x00FF00), [](const T& t) { return t.TaskScreenPushedTextColor == 0x00FF00; }},
    {"pushed texture", select(1153, 5), [](const T& t) { return t.TaskScreenPushedTexture == 5; }},
    {"texture", select(1121, 0), [](const T& t) { return t.TaskScreenTexture == 0; }},
    {"background kind", select(1124, 2), [](const T& t) { return t.TaskScreenBackground == 2; }},
    {"pre-defined background", select(1125, 19), [](const T& t) { return t.TaskScreenBackgroundIndex == 19; }},
    {"display mode", select(1128, 2), [](const T& t) { return t.TaskScreenImageMode == 2; }},
    {"transparent buttons", click(1098), [](const T& t) { return t.TaskScreenTransparent == 1; }},
    {"flat buttons", click(1088), [](const T& t) { return t.TaskScreenFlat == 1; }},
    {"picture mode", click(1093), [](const T& t) { return t.TaskScreenPictureMode == 2; }},
    {"no pictures", click(1179), [](const T& t) { return t.TaskScreenShowPictures == 0; }},
    {"no stretching", click(1180), [](const T& t) { return t.TaskScreenStretch == 0; }},
    {"no labels", click(1181), [](const T& t) { return t.TaskScreenShowLabels == 0; }},
    {"margins",
     [](QWidget& d) {
         // The -6 shows that a margin of this screen may be negative, unlike the overall margins
         // of the task bar, where -1 is refused.
         for (auto [id, text] : {std::pair{1110, "3"}, {1111, "4"}, {1099, "5"}, {1100, "-6"}, {1101, "8"}, {1116, "9"}})
             typeInto(id, text)(d);
     },
     [](const T& t) {
         return t.TaskScreenLeftMargin == 3 && t.TaskScreenTopMargin == 4 && t.TaskScreenRightMargin == 5 &&
                t.TaskScreenBottomMargin == -6 && t.TaskScreenXSeparation == 8 && t.TaskScreenYSeparation == 9;
     }},
    {"grid",
     [](QWidget& d) {
         // 50 is accepted here, while 51 typed as the number of rows is refused in
         // RefusedValuesKeepEitherDialogOpenAndChangeNothing.
         typeInto(1122, "4")(d);
         typeInto(1123, "50")(d);
     },
     [](const T& t) { return t.TaskScreenRows == 4 && t.TaskScreenColumns == 50; }},
};

// Gives each test a folder, a document and a shown main window. The frame holds a reference to the
// document, so the document is made first and has to outlive it.
class LayoutDialogs : public ::testing::Test {
protected:
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    std::unique_ptr<CPravolinDoc> doc;
    std::unique_ptr<CMainFrame> frame;

    void SetUp() override {
        doc = std::make_unique<CPravolinDoc>();
        // The subject's name and the group number go into the name of the subject's own settings
        // file, so they are set before a test asks for its path.
        doc->SubjectConfigDlg.SubjectLastName = "Berg";
        doc->SubjectConfigDlg.SubjectFirstName = "Ana";
        doc->CurrentTaskGroup = 1;
        frame = std::make_unique<CMainFrame>(*doc);
        frame->resize(1000, 800);
        frame->show();
        QApplication::setActiveWindow(frame.get());
        (void)QTest::qWaitForWindowExposed(frame.get());
        frame->layoutPanes();
        // Drops whatever was reported while the frame came up. The tests compare the list of
        // messages exactly or expect it to be empty.
        sink->clear();
    }
    // The pickers are shared by the whole program and may refer to locals of the finished test, so
    // they are emptied first. The frame goes next, and its postponed deletions are carried out
    // while the document still exists.
    void TearDown() override {
        pvui::setColorPicker({});
        pvui::setFontPicker({});
        pvui::setOpenFilePicker({});
        pvui::setSaveFilePicker({});
        frame.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The keys, pressed in the main window (active again after a dialog).
    void press(Qt::Key key) {
        // Activating the frame again matters for a second key press, since the dialog before it
        // was the active window. The key click returns only after the dialog it opens has closed.
        QApplication::setActiveWindow(frame.get());
        QTest::keyClick(frame.get(), key, Qt::ShiftModifier);
    }
    void shiftF9() { press(Qt::Key_F9); }
    void shiftF10() { press(Qt::Key_F10); }

    // Save dialogs answer with `path` (and note the title they were shown with).
    void saveAnswers(const std::string& path, QString* title = nullptr) {
        // `title` is written when the save dialog would be shown, so the caller's variable has to
        // live until the layout dialog has closed.
        pvui::setSaveFilePicker([path, title](const QString& t, std::string& p) {
            if (title) *title = t;
            p = path;
            return true;
        });
    }

    // The files as the program reads them, by a document of their own.
    CTaskGroupLayoutDlg readTaskBarFile(const std::string& path) {
        // A second document does the reading, so the running one is not touched and cannot lend
        // its values. The flag true reads; false, used elsewhere in these tests, writes.
        CPravolinDoc reader;
        EXPECT_TRUE(reader.SerializeTaskBarModule(path, true)) << path;
        return reader.TaskGroupLayoutDlg;
    }
    CTaskGroupLayoutDlg readStoredCopy() {
        CPravolinDoc reader;
        // The stored copy is kept per subject, so the reader needs the same subject before it can
        // find the right one.
        reader.SubjectConfigDlg = doc->SubjectConfigDlg;
        EXPECT_TRUE(reader.SerializeTaskBarRegistry(true));
        return reader.TaskGroupLayoutDlg;
    }
    CTaskLayoutDlg readLayoutFile(const std::string& path) {
        CPravolinDoc reader;
        EXPECT_TRUE(reader.SerializeLayoutStatus(path, true)) << path;
        return reader.TaskLayoutDlg;
    }
    std::vector<std::string> storedCopy() {
        std::vector<std::string> values;
        for (const char* v : {"TaskFont", "TaskColor", "TaskPos", "TaskBack"})
            values.push_back(pv::machineStore().value(doc->TaskBarRegistrySection(), v).value_or("(none)"));
        return values;
    }
};

}  // namespace

// Runs each case through a dialog of its own and looks for the value in three places. Save to File
// writes the file and Save then fills the document and the stored copy, so one pass covers all
// three.
TEST_F(LayoutDialogs, ShiftF10EverySettingReachesTheTaskBarItsFileAndTheStoredCopy) {
    const std::string tbm = folder.file("bar.tbm");
    for (const BarCase& c : kBarCases) {
        SCOPED_TRACE(c.name);
        // Without this, the file of the case before could satisfy the check when nothing new was
        // written.
        std::filesystem::remove(tbm);
        QString title;
        saveAnswers(tbm, &title);
        onDialog<CTaskGroupLayoutDialog>([&](CTaskGroupLayoutDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Layout Controls for Task Groups ");
            c.change(d);
            // The dialog works on its own copy of the settings. Were a change to go straight into
            // the document, Cancel could not take it back.
            EXPECT_FALSE(c.holds(doc->TaskGroupLayoutDlg)) << "the document changed before OK";
            // Save to File writes the dialog's values and leaves it open.
            click(5)(d);
            EXPECT_TRUE(d.isVisible());
            click(3)(d);
        });
        shiftF10();
        EXPECT_EQ(title, "Save TaskBarModule Status to File...");
        EXPECT_TRUE(c.holds(doc->TaskGroupLayoutDlg));
        EXPECT_TRUE(c.holds(readTaskBarFile(tbm)));
        EXPECT_TRUE(c.holds(readStoredCopy()));
    }
    // None of the accepted values and successful writes may have raised a message in the whole
    // run.
    EXPECT_TRUE(sink->entries().empty());
}

// OK, unlike Save, changes the document for the session only. The stored copy is compared with a
// snapshot taken before, and the task bar is examined for the new look.
TEST_F(LayoutDialogs, ShiftF10OkWithoutSaveLeavesTheStoredCopyAndRelaysTheTaskBar) {
    const auto stored = storedCopy();
    onDialog<CTaskGroupLayoutDialog>([](CTaskGroupLayoutDialog& d) {
        pickColour(1097, 0x123456)(d);
        pickColour(1092, 0x0000FF)(d);
        click(1096)(d);
        click(1186)(d);  // automatic layout off: the width is taken
        typeInto(1101, "25")(d);
        click(1)(d);
    });
    shiftF10();
    EXPECT_EQ(storedCopy(), stored);
    EXPECT_EQ(doc->TaskGroupLayoutDlg.TaskBarWidthPercent, 25);
    // Lets pending layout and repaint events run before the buttons and the column are measured.
    QApplication::processEvents();
    // The button is fetched after the dialog, because laying the bar out again may replace the
    // buttons.
    CShadedButton* first = frame->taskBar()->GroupButton(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->color(CSkinButton::NormalBack), qColorOfRef(0x123456));
    EXPECT_EQ(first->color(CSkinButton::NormalText), qColorOfRef(0x0000FF));
    EXPECT_FALSE(first->isFlatLook());
    const QList<int> columns = frame->OuterSplitter()->sizes();
    // A splitter 1000 pixels wide would give 1000 x 25 / 100 = 250. The margin of 8 pixels leaves
    // room for the handle and for rounding.
    EXPECT_NEAR(columns[0], frame->OuterSplitter()->width() * 25 / 100, 8);
    EXPECT_FALSE(frame->OuterSplitter()->isLocked());
}

TEST_F(LayoutDialogs, ShiftF10CancelLeavesTheSettingsFilesAndColumnAsTheyWere) {
    const std::string tbm = folder.file("bar.tbm");
    // The file and the stored copy are written first, so that there is something on disk and in
    // the store that a faulty Cancel could change.
    ASSERT_TRUE(doc->SerializeTaskBarModule(tbm, false));
    doc->SerializeTaskBarRegistry(false);
    const Bytes before = doc->TaskBarModuleBytes();
    const auto stored = storedCopy();
    const QList<int> columns = frame->OuterSplitter()->sizes();
    saveAnswers(folder.file("other.tbm"));
    onDialog<CTaskGroupLayoutDialog>([](CTaskGroupLayoutDialog& d) {
        for (const BarCase& c : kBarCases) c.change(d);
        // Reset leaves automatic layout on, so the next click switches it off and the width of 40
        // is a real pending change when Cancel comes.
        click(4)(d);  // Reset
        click(1186)(d);
        typeInto(1101, "40")(d);
        click(2)(d);
    });
    shiftF10();
    EXPECT_EQ(doc->TaskGroupLayoutDlg.TaskBarFontLabel, "12 pt. Comic Sans MS");
    EXPECT_EQ(doc->TaskBarModuleBytes(), before);
    EXPECT_EQ(fileBytes(tbm), before);
    EXPECT_EQ(storedCopy(), stored);
    // A save answer was ready, but Save to File was never pressed, so no file may have been made.
    EXPECT_FALSE(std::filesystem::exists(folder.file("other.tbm")));
    EXPECT_EQ(frame->OuterSplitter()->sizes(), columns);
}

TEST_F(LayoutDialogs, ShiftF10ResetAndAutomaticLayoutGiveTheirValues) {
    // Every setting away from what Reset gives.
    CTaskGroupLayoutDlg& b = doc->TaskGroupLayoutDlg;
    // Sets all fourteen numbers to 7, a value Reset gives to none of them, so a field that Reset
    // forgets shows up.
    for (int* v : {&b.TaskBarLeftMargin, &b.TaskBarTopMargin, &b.TaskBarRightMargin, &b.TaskBarBottomMargin,
                   &b.TaskButtonLeftMargin, &b.TaskButtonTopMargin, &b.TaskButtonRightMargin,
                   &b.TaskButtonBottomMargin, &b.TaskButtonGap, &b.TaskBarOverallLeft, &b.TaskBarOverallTop,
                   &b.TaskBarOverallRight, &b.TaskBarOverallBottom, &b.TaskBarWidthPercent})
        *v = 7;
    b.TaskBarTransparent = 1;
    b.TaskBarFlat = 0;
    b.TaskBarShowPictures = 0;
    b.TaskBarPictureMode = 2;
    b.TaskBarLocation = 1;
    b.TaskBarAutoLayout = 0;
    b.TaskBarMaskColor = b.TaskBarPushedTextColor = b.TaskBarPushedBackColor = 0x010203;
    b.TaskBarTextColor = b.TaskBarBackColor = 0x040506;
    b.TaskBarTexture = b.TaskBarPushedTexture = b.TaskBarBackgroundTexture = 4;
    b.TaskBarFont = pv::makeFont("Liberation Mono", -20, 400);
    b.TaskBarFontLabel = "15 pt. Liberation Mono";

    // The values of the Reset table; the font stays.
    CTaskGroupLayoutDlg reset = b;
    // The expected values start as a copy of the changed settings. Only what Reset is to alter is
    // overwritten, so the font and its label are expected to stay as set above.
    reset.TaskBarTransparent = 0;
    reset.TaskBarFlat = 1;
    reset.TaskBarPushedTextColor = 0xFF0000;
    reset.TaskBarMaskColor = 0xC8D0D4;
    reset.TaskBarPushedBackColor = reset.TaskBarBackColor = pv::ButtonFaceColor;
    reset.TaskBarTextColor = 0;
    reset.TaskBarTexture = reset.TaskBarPushedTexture = reset.TaskBarBackgroundTexture = 18;
    reset.TaskBarLeftMargin = reset.TaskBarTopMargin = reset.TaskBarRightMargin = reset.TaskBarBottomMargin = 0;
    reset.TaskBarWidthPercent = 14;
    reset.TaskBarShowPictures = 1;
    reset.TaskBarPictureMode = 0;
    reset.TaskBarLocation = 3;
    reset.TaskButtonGap = reset.TaskButtonLeftMargin = reset.TaskButtonTopMargin = reset.TaskButtonRightMargin =
        reset.TaskButtonBottomMargin = 0;
    reset.TaskBarOverallLeft = reset.TaskBarOverallTop = reset.TaskBarOverallRight = 0;
    reset.TaskBarOverallBottom = 33;
    reset.TaskBarAutoLayout = 1;

    // Reset, read back from the controls by OK.
    const std::string tbm = folder.file("reset.tbm");
    saveAnswers(tbm);
    onDialog<CTaskGroupLayoutDialog>([&](CTaskGroupLayoutDialog& d) {
        click(4)(d);
        // The controls are checked before anything is saved: Reset has to fill them in, because OK
        // and Save to File take their values from there. Control 1116 is the choice for location
        // 3.
        EXPECT_EQ(control<QLineEdit>(d, 1101)->text(), "14");
        EXPECT_TRUE(control<QRadioButton>(d, 1116)->isChecked());
        EXPECT_EQ(d.swatch(1097)->colour(), static_cast<std::uint32_t>(pv::ButtonFaceColor));
        click(5)(d);
        click(1)(d);
    });
    shiftF10();
    EXPECT_EQ(readTaskBarFile(tbm).TaskBarFont.faceName, "Liberation Mono");
    // Both sides are turned into the bytes of a file and compared, which covers each setting the
    // file holds without naming them one by one.
    EXPECT_EQ(doc->TaskBarModuleBytes(readTaskBarFile(tbm)), doc->TaskBarModuleBytes(reset));
    // OK refits the column to the pictures when they are known; the rest is Reset's.
    CTaskGroupLayoutDlg taken = doc->TaskGroupLayoutDlg;
    // The width and the space at the bottom may have been refitted to the pictures, so these two
    // are set to the expected numbers and only the others are really compared.
    taken.TaskBarWidthPercent = reset.TaskBarWidthPercent;
    taken.TaskBarOverallBottom = reset.TaskBarOverallBottom;
    EXPECT_EQ(doc->TaskBarModuleBytes(taken), doc->TaskBarModuleBytes(reset));

    // Automatic layout: on clears the margins and sets 33 and 14; off keeps them.
    doc->TaskGroupLayoutDlg.TaskBarAutoLayout = 0;
    onDialog<CTaskGroupLayoutDialog>([](CTaskGroupLayoutDialog& d) {
        // The box is still off here. All fourteen edits get 9, so the zeros and the 33 and 14 that
        // follow can only come from switching automatic layout on.
        for (int id : {1110, 1111, 1099, 1100, 1112, 1113, 1108, 1109, 1117, 1118, 1123, 1124, 1125, 1101})
            typeInto(id, "9")(d);
        click(1186)(d);
        for (int id : {1110, 1111, 1099, 1100, 1112, 1113, 1108, 1109, 1117, 1118, 1123, 1124})
            EXPECT_EQ(control<QLineEdit>(d, id)->text(), "0") << id;
        EXPECT_EQ(control<QLineEdit>(d, 1125)->text(), "33");
        EXPECT_EQ(control<QLineEdit>(d, 1101)->text(), "14");
        // Typed while automatic layout is on. The second click switches it off, which must keep
        // both this 5 and the 33 and 14 that were filled in.
        typeInto(1110, "5")(d);
        click(1186)(d);
        EXPECT_EQ(control<QLineEdit>(d, 1110)->text(), "5");
        EXPECT_EQ(control<QLineEdit>(d, 1125)->text(), "33");
        click(1)(d);
    });
    shiftF10();
    EXPECT_EQ(doc->TaskGroupLayoutDlg.TaskBarAutoLayout, 0);
    EXPECT_EQ(doc->TaskGroupLayoutDlg.TaskBarLeftMargin, 5);
    EXPECT_EQ(doc->TaskGroupLayoutDlg.TaskBarOverallBottom, 33);
    EXPECT_EQ(doc->TaskGroupLayoutDlg.TaskBarWidthPercent, 14);
}

// A text the dialog must not take, the edit it is typed into and the exact message expected.
struct Refusal {
    int edit;
    const char* text;
    const char* message;
};

TEST_F(LayoutDialogs, RefusedValuesKeepEitherDialogOpenAndChangeNothing) {
    // Covers numbers above and below the range and text that is no number. 2147483647 can still be
    // read as an integer, so it gets the range message and not the one for "abc".
    const Refusal barRefusals[] = {
        {1101, "120", "Please enter an integer between 0 and 100."},
        {1117, "-1", "Please enter an integer between 0 and 100."},
        {1125, "abc", "Please enter an integer."},
        {1118, "101", "Please enter an integer between 0 and 100."},
        {1125, "2147483647", "Please enter an integer between 0 and 100."},
        {1124, "-1", "Please enter an integer between 0 and 100."},
    };
    const Refusal screenRefusals[] = {
        {1122, "51", "Please enter an integer between 0 and 50."},
        {1110, "x", "Please enter an integer."},
    };
    // Snapshots of both sets of settings as file bytes. Comparing them at the end shows that no
    // refused value slipped into the document.
    const Bytes bar = doc->TaskBarModuleBytes(), screen = doc->LayoutStatusBytes();
    const std::string file = folder.file("refused.DAT");
    // A save path is ready on purpose: if a save button skipped the check, the file would appear
    // and the last checks would find it.
    saveAnswers(file);
    for (const Refusal& r : barRefusals) {
        SCOPED_TRACE(r.text);
        onDialog<CTaskGroupLayoutDialog>([&](CTaskGroupLayoutDialog& d) {
            typeInto(r.edit, r.text)(d);
            // Each button has to make the check itself. The messages are cleared before each
            // press, so the comparison demands exactly one message per press.
            for (int button : {1, 3, 5}) {  // OK, Save, Save to File
                sink->clear();
                click(button)(d);
                EXPECT_TRUE(d.isVisible()) << button;
                EXPECT_EQ(sink->texts(), std::vector<std::string>{r.message}) << button;
            }
        });
        shiftF10();
    }
    for (const Refusal& r : screenRefusals) {
        SCOPED_TRACE(r.text);
        onDialog<CTaskLayoutDialog>([&](CTaskLayoutDialog& d) {
            typeInto(r.edit, r.text)(d);
            // The numbers differ from the other dialog: here 4 is Save As, whereas there 4 is
            // Reset and 5 saves to a file.
            for (int button : {1, 3, 4}) {  // Change, Change+Save, Save As
                sink->clear();
                click(button)(d);
                EXPECT_TRUE(d.isVisible()) << button;
                EXPECT_EQ(sink->texts(), std::vector<std::string>{r.message}) << button;
            }
        });
        shiftF9();
    }
    EXPECT_EQ(doc->TaskBarModuleBytes(), bar);
    EXPECT_EQ(doc->LayoutStatusBytes(), screen);
    EXPECT_FALSE(std::filesystem::exists(file));
    // Change+Save was pressed too, so the subject's own file is a third place where a refused
    // value could have ended up.
    EXPECT_FALSE(std::filesystem::exists(doc->UserTaskSettingsPath(1)));
}

TEST_F(LayoutDialogs, ShiftF9EverySettingReachesTheScreenTheSubjectsFileAndTheSavedFile) {
    const std::string saved = folder.file("saved.DAT");
    const std::string own = doc->UserTaskSettingsPath(1);
    // The name is built from the last name, the first name and the current group, which SetUp made
    // Berg, Ana and 1. The spelling is part of the name that existing files are found by, so it
    // has to stay as it is.
    EXPECT_EQ(std::filesystem::path(own).filename(), "Berg_Ana_GROUP1_TASK_SETTTING.DAT");
    for (const ScreenCase& c : kScreenCases) {
        SCOPED_TRACE(c.name);
        // Only the chosen file is removed. The subject's own file stays between the cases, so
        // Change+Save also has to replace an existing one.
        std::filesystem::remove(saved);
        QString title;
        saveAnswers(saved, &title);
        onDialog<CTaskLayoutDialog>([&](CTaskLayoutDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Layout Controls for Individual Tasks within One Task Group");
            c.change(d);
            EXPECT_FALSE(c.holds(doc->TaskLayoutDlg)) << "the document changed before OK";
            click(4)(d);  // Save As leaves the dialog open
            EXPECT_TRUE(d.isVisible());
            click(3)(d);  // Change+Save
        });
        shiftF9();
        EXPECT_EQ(title, "Choosing Layout Status File");
        EXPECT_TRUE(c.holds(doc->TaskLayoutDlg));
        EXPECT_TRUE(c.holds(readLayoutFile(saved)));
        // Save As wrote the first file and Change+Save the second, so both ways of writing are
        // read back for each setting.
        EXPECT_TRUE(c.holds(readLayoutFile(own)));
    }
    EXPECT_TRUE(sink->entries().empty());
}

// A picture inside the program folder is stored as a relative path, one elsewhere in full. The
// document and the dialog keep the full path; shortening happens on writing and is undone on
// reading.
TEST_F(LayoutDialogs, ShiftF9BackgroundPictureIsStoredRelativeToTheProgramFolder) {
    const std::string picture = folder.file("bitmap/back.bmp");
    const std::string outside = "/elsewhere/back.bmp";
    struct Case {
        std::string chosen;
        std::string stored;
    };
    for (const Case& c : {Case{picture, "bitmap/back.bmp"}, Case{outside, outside}}) {
        SCOPED_TRACE(c.chosen);
        saveAnswers(folder.file("picture.DAT"));
        onDialog<CTaskLayoutDialog>([&](CTaskLayoutDialog& d) {
            pickImage(c.chosen)(d);
            // The edit shows the path as chosen, not the shortened form that goes into the file.
            EXPECT_EQ(control<QLineEdit>(d, 1127)->text().toStdString(), c.chosen);
            click(4)(d);
            click(1)(d);
        });
        shiftF9();
        EXPECT_EQ(doc->TaskLayoutDlg.TaskScreenImagePath, c.chosen);
        // The layout file is binary, but the path stands in it as plain characters, so its bytes
        // can be searched as text.
        const Bytes bytes = fileBytes(folder.file("picture.DAT"));
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_NE(text.find(c.stored), std::string::npos);
        // Finding the short path is not enough, since the full one contains it. The folder itself
        // must not occur anywhere in the file.
        EXPECT_EQ(text.find(folder.path()), std::string::npos);
        EXPECT_EQ(readLayoutFile(folder.file("picture.DAT")).TaskScreenImagePath, c.chosen);
    }
}

TEST_F(LayoutDialogs, ShiftF9SaveAsNamesAndCancelLeavesEverything) {
    struct Name {
        const char* chosen;
        const char* written;
    };
    // ".DAT" is added unless the name already ends in exactly that. The comparison minds the case,
    // so "layout.dat" becomes "layout.dat.DAT" while "group.DAT" stays.
    const Name names[] = {{"layout.dat", "layout.dat.DAT"}, {"plain", "plain.DAT"}, {"group.DAT", "group.DAT"}};
    const Bytes before = doc->LayoutStatusBytes();
    for (const Name& n : names) {
        SCOPED_TRACE(n.chosen);
        saveAnswers(folder.file(n.chosen));
        onDialog<CTaskLayoutDialog>([&](CTaskLayoutDialog& d) {
            // Cancel restores the starting point each time round, so the same toggles lead to the
            // same values for each of the three names.
            for (const ScreenCase& c : kScreenCases) c.change(d);
            click(4)(d);
            EXPECT_TRUE(d.isVisible());
            click(2)(d);  // Cancel after Save As
        });
        shiftF9();
        // The file holds the dialog's values; the document keeps its own.
        for (const ScreenCase& c : kScreenCases) EXPECT_TRUE(c.holds(readLayoutFile(folder.file(n.written)))) << c.name;
        // Save As reads the controls for the file alone. After Cancel the document must still give
        // the bytes it gave before the first dialog.
        EXPECT_EQ(doc->LayoutStatusBytes(), before);
    }
    EXPECT_FALSE(std::filesystem::exists(folder.file("layout.dat")));
    EXPECT_FALSE(std::filesystem::exists(doc->UserTaskSettingsPath(1)));
    EXPECT_TRUE(sink->entries().empty());
}

TEST_F(LayoutDialogs, FilesThatCannotBeWrittenAreSaidAndNothingIsLost) {
    // A name inside a plain file cannot be created.
    folder.write("plain", "x");
    const std::string bad = folder.file("plain/layout.DAT");
    const std::string good = folder.file("good.DAT");
    // The picker below holds this variable by reference, so the test can switch between a bad and
    // a good path while the dialog stays open.
    std::string answer = bad;
    pvui::setSaveFilePicker([&answer](const QString&, std::string& p) {
        p = answer;
        return true;
    });
    onDialog<CTaskLayoutDialog>([&](CTaskLayoutDialog& d) {
        typeInto(1122, "5")(d);
        click(4)(d);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(sink->texts(), std::vector<std::string>{"Sorry! I can not write the file \"" + bad + "\"."});
        answer = good;
        // The second try succeeds without typing the 5 again, so the failed write has kept the
        // dialog's values.
        click(4)(d);
        click(2)(d);
    });
    shiftF9();
    EXPECT_EQ(readLayoutFile(good).TaskScreenRows, 5);

    // The subject's own file cannot be replaced: said, the change is kept.
    std::filesystem::create_directory(doc->UserTaskSettingsPath(1));
    // A directory now stands where the subject's file should go, so the write must fail. Messages
    // of the first part are dropped to leave just the one from this failure.
    sink->clear();
    onDialog<CTaskLayoutDialog>([](CTaskLayoutDialog& d) {
        typeInto(1123, "6")(d);
        click(3)(d);
    });
    shiftF9();
    // The new value is in the document although saving failed, so Change+Save reports the failure
    // but does not undo the change.
    EXPECT_EQ(doc->TaskLayoutDlg.TaskScreenColumns, 6);
    EXPECT_EQ(sink->texts(),
              std::vector<std::string>{"Sorry! I can not write the file \"" + doc->UserTaskSettingsPath(1) + "\"."});

    // The task-bar file the same way; an existing file keeps its bytes.
    const std::string tbm = folder.file("kept.tbm");
    ASSERT_TRUE(doc->SerializeTaskBarModule(tbm, false));
    const Bytes kept = fileBytes(tbm);
    answer = folder.file("plain/bar.tbm");
    // Clears the message about the subject's file, as the next check expects only the one for the
    // task-bar file.
    sink->clear();
    onDialog<CTaskGroupLayoutDialog>([&](CTaskGroupLayoutDialog& d) {
        pickColour(1097, 0x336699)(d);
        click(5)(d);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(sink->texts(), std::vector<std::string>{"Sorry! I can not write the file \"" + answer + "\"."});
        answer = tbm;
        click(5)(d);
        click(2)(d);
    });
    shiftF10();
    // The second press wrote to the existing file and replaced its contents. Cancel followed, so
    // the new colour is in the file but not in the document.
    EXPECT_NE(fileBytes(tbm), kept);
    EXPECT_EQ(readTaskBarFile(tbm).TaskBarBackColor, 0x336699);
    EXPECT_NE(doc->TaskGroupLayoutDlg.TaskBarBackColor, 0x336699);
}

TEST_F(LayoutDialogs, SamplesShowTheirColoursAndTexturesTheirPictures) {
    // Probes three points: the middle and (1, 1) must have the colour, the corner (0, 0) must not.
    // A sample painted right to its edge would fail on the last one.
    const auto sampleShows = [](CColorSwatch* s, std::uint32_t colour) {
        const QImage img = s->grab().toImage();
        const QColor c = qColorOfRef(colour);
        // Filled inside a one-pixel margin.
        return img.pixelColor(img.width() / 2, img.height() / 2) == c && img.pixelColor(1, 1) == c &&
               img.pixelColor(0, 0) != c;
    };
    onDialog<CTaskLayoutDialog>([&](CTaskLayoutDialog& d) {
        // Each button gets a colour 0x101010 above the one before, so a sample that follows the
        // wrong button shows. Button 1097 is the second and gets 0x102030 + 0x101010 = 0x203040,
        // which is checked again below.
        std::uint32_t colour = 0x102030;
        for (int button : {1090, 1097, 1092, 1091, 1089}) {
            pickColour(button, colour)(d);
            EXPECT_TRUE(sampleShows(d.swatch(button), colour)) << button;
            colour += 0x101010;
        }
        // A cancelled choice changes nothing.
        pvui::setColorPicker([](std::uint32_t& c) {
            // The picker changes the colour and still answers false, so the dialog has to go by
            // the answer and not by the changed variable.
            c = 0xFFFFFF;
            return false;
        });
        click(1097)(d);
        EXPECT_TRUE(sampleShows(d.swatch(1097), 0x203040));
    });
    shiftF9();

    onDialog<CTaskGroupLayoutDialog>([&](CTaskGroupLayoutDialog& d) {
        std::uint32_t colour = 0x405060;
        // The mask button is left out because it has no separate sample and is checked by itself
        // below.
        for (int button : {1097, 1092, 1091, 1089}) {
            pickColour(button, colour)(d);
            EXPECT_TRUE(sampleShows(d.swatch(button), colour)) << button;
            colour += 0x101010;
        }
        // The mask button shows its colour itself, with black text.
        pickColour(1090, 0x00FF00)(d);
        CSkinButton* mask = d.skinButton(1090);
        EXPECT_EQ(mask->color(CSkinButton::NormalBack), QColor(0, 255, 0));
        // Hot and normal background are the same, so the colour shown does not change when the
        // button is hovered or pressed.
        EXPECT_EQ(mask->color(CSkinButton::HotBack), QColor(0, 255, 0));
        EXPECT_EQ(mask->color(CSkinButton::NormalText), QColor(0, 0, 0));
        EXPECT_FALSE(mask->isFlatLook());
        const QImage face = mask->grab().toImage();
        // Four pixels in from the left is past the border and before the centred caption, so this
        // pixel is plain face.
        EXPECT_EQ(face.pixelColor(4, face.height() / 2), QColor(0, 255, 0));
        // A texture button without a texture shows the button colour; with one, its picture.
        pickTexture(1121, 0)(d);
        CSkinButton* normal = d.skinButton(1121);
        EXPECT_TRUE(normal->isFlatLook());
        // 1097 was the first button in the loop above and got 0x405060. The texture button takes
        // over that colour when there is no texture to show.
        EXPECT_EQ(normal->color(CSkinButton::NormalBack), qColorOfRef(0x405060));
        const QImage plain = normal->grab().toImage();
        pickTexture(1121, 8)(d);
        const QImage eight = normal->grab().toImage();
        pickTexture(1121, 7)(d);
        const QImage seven = normal->grab().toImage();
        // Differing from the plain face shows that a picture is drawn, and differing from number 8
        // that it follows the latest choice.
        EXPECT_NE(seven, plain);
        EXPECT_NE(seven, eight);
        EXPECT_EQ(d.Settings.TaskBarTexture, 7);
        // The picker closed without a choice keeps the texture.
        QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
        // Opens the picker that the queued timer then closes, so the click returns with no picture
        // chosen.
        click(1121)(d);
        EXPECT_EQ(d.Settings.TaskBarTexture, 7);
    });
    shiftF10();
}

TEST_F(LayoutDialogs, ShiftF9ChangeRelaysTheTaskListScreen) {
    CPravolinDoc& d = *doc;
    // The task list needs a group with tasks in it, otherwise there would be no button to compare
    // before and after.
    d.TaskGroupCount = 2;
    pvtest::twoTaskGroup(d.TaskGroups[1], "Consonants");
    ASSERT_TRUE(frame->commands().dispatch(CPravolinView::TaskListRegularId + 2));
    QApplication::processEvents();
    ASSERT_EQ(d.DisplayMode, 123);
    CPravolinView& view = *frame->view();
    ASSERT_NE(view.TaskButton(0), nullptr);
    // Keeps a copy of the rectangle and not the button, since the change may lay the screen out
    // with new buttons.
    const QRect wide = view.TaskButton(0)->geometry();

    onDialog<CTaskLayoutDialog>([](CTaskLayoutDialog& dlg) {
        pickColour(1097, 0x123456)(dlg);
        pickColour(1092, 0x0000FF)(dlg);
        click(1088)(dlg);
        typeInto(1110, "30")(dlg);  // a wide left margin
        click(1)(dlg);
    });
    shiftF9();
    QApplication::processEvents();
    // Asked for again after the dialog; the pointer from before may no longer be valid.
    CSkinButton* first = view.TaskButton(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->color(CSkinButton::NormalBack), qColorOfRef(0x123456));
    EXPECT_EQ(first->color(CSkinButton::NormalText), qColorOfRef(0x0000FF));
    EXPECT_TRUE(first->isFlatLook());
    // The left margin of 30 has to move the button to the right. Only the direction is checked, as
    // the exact place depends on the size of the view.
    EXPECT_GT(first->geometry().left(), wide.left());
    // Change alone alters the running screen. The subject's file is written by Change+Save, so it
    // must not exist here.
    EXPECT_FALSE(std::filesystem::exists(doc->UserTaskSettingsPath(1)));
}

// The task-group layout dialog's OK, Cancel and Save carry their icons above
// the pattern of the dialogs: the check, the cross and the disk, brighter
// while the button is pressed.
TEST_F(LayoutDialogs, ShiftF10ButtonsCarryTheirIconsOverThePattern) {
    struct Case {
        int id;
        QRgb normal, hot;
    };
    // The checks below run inside the dialog's callback. The flag shows at the end that the
    // callback got past finding the dialog and was really run.
    bool seen = false;
    onDialog<CTaskGroupLayoutDialog>([&](CTaskGroupLayoutDialog& d) {
        seen = true;
        for (const Case& c : {Case{1, qRgb(0, 140, 30), qRgb(40, 200, 60)}, Case{2, qRgb(190, 20, 20), qRgb(240, 60, 50)},
                              Case{3, qRgb(30, 70, 170), qRgb(60, 120, 230)}}) {
            CSkinButton* b = d.skinButton(c.id);
            ASSERT_NE(b, nullptr);
            const QImage normal = pvtest::shot(*b);
            // Colours within 6 of the icon's count as a match, and more than 60 such pixels are
            // taken as the icon being there. The pressed colour must not occur yet, so that
            // finding it after setDown means something.
            EXPECT_GT(pvtest::countNear(normal, c.normal, 6), 60) << c.id;
            EXPECT_EQ(pvtest::countNear(normal, c.hot, 6), 0) << c.id;
            // The icon stands left of the caption, inside the button.
            const QRect icon = pvtest::boxOf(normal, c.normal, 6);
            // The icon may reach at most a little past the middle, 16 pixels, which leaves the
            // caption to its right.
            EXPECT_LT(icon.right(), b->width() / 2 + 16) << c.id;
            b->setDown(true);
            EXPECT_GT(pvtest::countNear(pvtest::shot(*b), c.hot, 6), 60) << c.id;
            // Lets go of the button again so that it is not left looking pressed when the dialog
            // itself is probed.
            b->setDown(false);
        }
        // Between the controls the dialog shows the pattern of bitmap 440.
        EXPECT_EQ(pvtest::countTiled(pvtest::shot(d), pv::bitmapResource(440).image(), QRect(0, 0, 8, 4)), 32);
    });
    shiftF10();
    EXPECT_TRUE(seen);
}
