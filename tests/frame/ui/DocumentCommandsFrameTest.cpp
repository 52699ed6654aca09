// The document's commands as the user reaches them: menu entries, keys,
// enabled and checked states, and the windows they open.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <filesystem>
#include <functional>

#include "document/PravolinDoc.h"
#include "document/ui/FolderPairDlg.h"
#include "frame/ui/EncodeConfigDialog.h"
#include "frame/ui/MainFrame.h"
#include "frame/ui/OptionsSheet.h"
#include "frame/ui/Pickers.h"
#include "frame/ui/SelectSoundsDialog.h"
#include "platform/ui/Picture.h"
#include "support/PixelProbe.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "support/TestFolder.h"

namespace fs = std::filesystem;

namespace {

// Runs `act` on the modal window once it is up.
template <class W>
void onModal(std::function<void(W&)> act) {
    // The timer fires only when an event loop runs, which is the loop of the modal window the test
    // opens next. So this is called before the command is triggered, and `act` must close the
    // window or the trigger does not return. `act` is captured by copy because the parameter is
    // gone by then.
    QTimer::singleShot(0, [act] {
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        act(*w);
    });
}

// Members are destroyed in reverse order, so the frame goes before the document it was built on,
// and the message sink and the folder outlast both.
class DocumentCommands : public ::testing::Test {
protected:
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    CPravolinDoc doc;
    CMainFrame frame{doc};

    void SetUp() override {
        frame.resize(1000, 800);
        frame.show();
        // Delivers the pending show and layout events, so each test starts with a frame that is
        // already up.
        QApplication::processEvents();
    }
    // The picker is global and a test may install a lambda that refers to its own locals, so it is
    // cleared before the next test can reach it.
    void TearDown() override { pvui::setOpenFilePicker({}); }
};

TEST_F(DocumentCommands, EveryDocumentCommandHasItsMenuEntryAndKey) {
    struct Entry {
        int id;
        QMenu* menu;
        const char* text;
        QKeySequence key;
    };
    const Entry entries[] = {
        {pvcmd::Options, frame.advancedMenu(), "&Options...", QKeySequence(Qt::Key_F10)},
        {pvcmd::CalibrationAndOthers, frame.advancedMenu(), "&Calibration and Others...", QKeySequence(Qt::Key_F8)},
        {pvcmd::SelectSounds, frame.advancedMenu(), "&Select Sounds...", QKeySequence(Qt::Key_F9)},
        {pvcmd::TrainingMode, frame.testMenu(), "Enable/Disable Training Mode", QKeySequence()},
        {pvcmd::SelectBlock, frame.advancedMenu(), "Select &Block", QKeySequence(Qt::CTRL | Qt::Key_F9)},
        {pvcmd::SetupAsio, frame.advancedMenu(), "Setup &ASIO Controls", QKeySequence(Qt::CTRL | Qt::Key_F10)},
        {pvcmd::OpenModuleInNotepad, frame.moduleMenu(), "&Open Current Module with Notepad", QKeySequence()},
        {pvcmd::StereoProcessing, frame.advancedMenu(), "Stereo Processing Module", QKeySequence()},
        {pvcmd::BinauralCalibration, frame.advancedMenu(), "Binaural Calibration Module", QKeySequence()},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.text);
        QAction* a = frame.action(e.id);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(e.menu, nullptr);
        EXPECT_TRUE(e.menu->actions().contains(a));
        EXPECT_EQ(a->text(), e.text);
        // An empty QKeySequence in the table is a check too: that entry must have no shortcut at
        // all.
        EXPECT_EQ(a->shortcut(), e.key);
    }
    // The commands with a key only.
    ASSERT_NE(frame.keyAction(pvcmd::EncodeConfiguration), nullptr);
    EXPECT_EQ(frame.keyAction(pvcmd::EncodeConfiguration)->shortcut(),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_F6));
    ASSERT_NE(frame.keyAction(pvcmd::ResaveStatusFiles), nullptr);
    EXPECT_EQ(frame.keyAction(pvcmd::ResaveStatusFiles)->shortcut(),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_A));
    EXPECT_EQ(frame.keyAction(pvcmd::SpeechProcessor)->shortcut(), QKeySequence(Qt::Key_F6));
}

TEST_F(DocumentCommands, OptionsOpensTheSheetAndOkMarksTheDocument) {
    onModal<COptionsSheet>([](COptionsSheet& s) {
        EXPECT_EQ(s.tabs()->count(), 6);
        s.accept();
    });
    frame.action(pvcmd::Options)->trigger();
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(DocumentCommands, TrainingModeFollowsProjectLogInAndTheConfusedPairSwitch) {
    // The document's fields are plain variables, so the actions take up a change only when
    // updateCommandStates() runs. It is called here for the initial state and again after the two
    // flags are set.
    frame.updateCommandStates();
    QAction* mode = frame.action(pvcmd::TrainingMode);
    EXPECT_FALSE(mode->isEnabled());
    doc.ProjectLoaded = 1;
    doc.LoggedIn = 1;
    frame.updateCommandStates();
    EXPECT_TRUE(mode->isEnabled());
    EXPECT_FALSE(mode->isChecked());
    // Triggering must switch on both training options and also refresh the check mark, as no
    // updateCommandStates() call follows.
    mode->trigger();
    EXPECT_EQ(doc.PageTrain.RepeatConfusedPair, 1);
    EXPECT_EQ(doc.PageTrain.ShowPercentCorrect, 1);
    EXPECT_TRUE(mode->isChecked());
}

TEST_F(DocumentCommands, CalibrationSheetIsClosedWhileRunning) {
    doc.Running = 1;
    frame.updateCommandStates();
    EXPECT_FALSE(frame.action(pvcmd::CalibrationAndOthers)->isEnabled());
    doc.Running = 0;
    frame.updateCommandStates();
    EXPECT_TRUE(frame.action(pvcmd::CalibrationAndOthers)->isEnabled());
}

TEST_F(DocumentCommands, EncodeConfigurationShowsTheCodeOfTheChosenFile) {
    const std::string path = folder.write("test.PV", "[PROJECT_LISTS]\n");
    // Stands in for the file dialog: it fills in the path and returns true, as if the user had
    // chosen the file. The click on Browse below reaches it synchronously, so the edits can be
    // read right after.
    pvui::setOpenFilePicker([&](const QString& title, std::string& chosen) {
        EXPECT_EQ(title, "Choosing Configuration File");
        chosen = path;
        return true;
    });
    onModal<CEncodeConfigDialog>([&](CEncodeConfigDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Encode Configuration File");
        d.browseButton()->click();
        EXPECT_EQ(d.fileEdit()->text().toStdString(), path);
        EXPECT_TRUE(d.codeEdit()->text().startsWith("0000-16"));
        d.accept();
    });
    frame.keyAction(pvcmd::EncodeConfiguration)->trigger();
}

TEST_F(DocumentCommands, ResaveAsksForTheFoldersAndStoresTheFiles) {
    fs::create_directories(folder.file("in"));
    // Exactly one status file is put in the source folder, which is why the summary below must
    // report a total of 1.
    ASSERT_TRUE(doc.SaveStatusFile(folder.file("in/one.pvs")));
    onModal<CFolderPairDlg>([&](CFolderPairDlg& d) {
        d.sourceEdit()->setText(QString::fromStdString(folder.file("in")));
        d.targetEdit()->setText(QString::fromStdString(folder.file("out")));
        d.accept();
    });
    frame.keyAction(pvcmd::ResaveStatusFiles)->trigger();
    EXPECT_TRUE(pv::path::exists(folder.file("out/one.pvs")));
    EXPECT_TRUE(sink->contains("Total Number of PVS Files Processed = 1"));

    onModal<CFolderPairDlg>([](CFolderPairDlg& d) { d.reject(); });
    // The first run left its summary in the sink. Without clearing it, the check that a cancelled
    // dialog reports nothing would fail.
    sink->clear();
    frame.keyAction(pvcmd::ResaveStatusFiles)->trigger();
    EXPECT_TRUE(sink->entries().empty());
}

TEST_F(DocumentCommands, ClosingAsksTheDocumentFirst) {
    int asked = 0;
    bool allow = false;
    // The guard captures `allow` by reference, so changing the variable later changes its answer
    // without installing it again. A false answer must leave the frame visible.
    frame.setCloseGuard([&] {
        ++asked;
        return allow;
    });
    frame.close();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(frame.isVisible());
    allow = true;
    frame.close();
    EXPECT_FALSE(frame.isVisible());
}

// A project of three choices, two of them named alike, and one category row.
class SelectSounds : public DocumentCommands {
protected:
    void SetUp() override {
        DocumentCommands::SetUp();
        // Six tokens cover each pair of three choices and two talkers. The numbers after a file
        // name are the choice and the category value, so b.wav 1 0 is "da" by the male talker.
        // Choices 0 and 2 share the label "ba" on purpose.
        folder.write("p.PV",
                     "[PROJECT_LISTS]\nPROJECT_NUMBER=1\nPROJECT_SET=P\n[P]\nCHOICE_NUMBER=3\nTOKEN_NUMBER=6\n"
                     "TOKEN_LABELS=L\nTOKEN_LISTS=T\nTOKEN_PATH=tokens\nPROJECT_TITLE=Small\nTOKEN_CATEGORY=C\n"
                     "[L]\nba\nda\nba\n[C]\nNUMBER_CATEGORY=1\nCATEGORY_NAME=Talker\nCATEGORY_NUMBER=2\n"
                     "CATEGORY_LIST=male female\n[T]\na.wav 0 0\nb.wav 1 0\nc.wav 2 0\nd.wav 0 1\ne.wav 1 1\n"
                     "f.wav 2 1\n");
        CSubjectConfigDlg& dlg = doc.SubjectConfigDlg;
        dlg.ConfigFile = folder.file("p.PV");
        // The order matters: the project list is read first, then a project is chosen from it, and
        // only then can its configuration be read.
        ASSERT_TRUE(dlg.ReadProjectList());
        dlg.ChosenProject = 0;
        ASSERT_TRUE(doc.ReadConfiguration());
        doc.PageShow.SetRepeats = 1;
    }
    static QStringList items(QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }
};

TEST_F(SelectSounds, ChoicesAndValuesMoveAndReachTheNextRunsTrials) {
    // The dialog is given the document's own selection data, yet works on its lists until
    // accept(). The checks before and after OK rest on that.
    CSelectSoundsDialog dialog(doc.SelectSoundsDlg, doc.ChoiceOffered);
    ASSERT_EQ(dialog.selectionMenu()->count(), 2);
    EXPECT_EQ(dialog.selectionMenu()->itemText(0), "Main Tokens Selection");
    EXPECT_EQ(dialog.selectionMenu()->itemText(1), "SubCategory Selection: Talker");
    EXPECT_EQ(items(dialog.selected()), (QStringList{"ba", "da", "ba"}));
    // Everything starts on the selected side, so the available list is empty and there is nothing
    // to move across.
    EXPECT_FALSE(dialog.selectButton()->isEnabled());
    EXPECT_FALSE(dialog.selectAllButton()->isEnabled());

    // The two choices named "ba" leave together.
    dialog.selected()->item(2)->setSelected(true);
    // Only row 2 is marked, but row 0 has the same name and leaves with it, so "da" alone remains
    // and both "ba" entries turn up as available.
    dialog.removeButton()->click();
    EXPECT_EQ(items(dialog.selected()), QStringList{"da"});
    EXPECT_EQ(items(dialog.available()), (QStringList{"ba", "ba"}));
    EXPECT_EQ(doc.ChoiceOffered[0], 1);  // nothing changes before OK

    dialog.selectionMenu()->setCurrentIndex(1);
    // Qt emits activated() only for a user's choice, not for setCurrentIndex(), so the signal is
    // sent by hand to make the dialog switch its lists.
    emit dialog.selectionMenu()->activated(1);
    EXPECT_EQ(items(dialog.selected()), (QStringList{"male", "female"}));
    dialog.selected()->item(1)->setSelected(true);
    dialog.removeButton()->click();
    dialog.adjustBox()->setChecked(false);
    dialog.accept();

    EXPECT_EQ(doc.ChoiceOffered[0], 0);
    EXPECT_EQ(doc.ChoiceOffered[1], 1);
    EXPECT_EQ(doc.ChoiceOffered[2], 0);
    // Row 0 is Talker and value 1 is "female", the entry removed above.
    EXPECT_EQ(doc.SelectSoundsDlg.CategorySelected[0][1], 0);
    EXPECT_EQ(doc.SelectSoundsDlg.AdjustButtonsToSubset, 0);
    ASSERT_TRUE(doc.BuildTrialSequence());
    // One choice left, one talker left and one repeat give 1 * 1 * 1 = 1 trial.
    ASSERT_EQ(doc.TrialCount, 1);
    EXPECT_EQ(doc.TrialOrder[0], 1);  // "da" said by the male talker
}

// The dialog is tiled with the dialogs' pattern; its four buttons carry
// their icons: the arrows right and left, the check and the cross.
TEST_F(SelectSounds, TheDialogIsTiledAndItsButtonsCarryTheirIcons) {
    CSelectSoundsDialog dialog(doc.SelectSoundsDlg, doc.ChoiceOffered);
    dialog.show();
    dialog.selected()->item(1)->setSelected(true);
    // Removing "da", whose name is unique, leaves entries in both lists. With one list empty, some
    // buttons would be disabled and the enabled check in the loop would fail.
    dialog.removeButton()->click();  // now every button can be used
    QApplication::processEvents();
    // The area is 8 by 4 pixels, so a count of 32 means that each pixel in it matches the pattern.
    EXPECT_EQ(pvtest::countTiled(pvtest::shot(dialog), pv::bitmapResource(440).image(), QRect(0, 0, 8, 4)), 32);
    const QRgb arrow = qRgb(40, 90, 200);
    struct Case {
        QPushButton* button;
        QRgb colour;
        int pointsTo;  // -1 left, 1 right, 0 no arrow
    };
    for (const Case& c : {Case{dialog.selectButton(), arrow, 1}, Case{dialog.removeButton(), arrow, -1},
                          Case{dialog.selectAllButton(), qRgb(0, 140, 30), 0},
                          Case{dialog.removeAllButton(), qRgb(190, 20, 20), 0}}) {
        ASSERT_TRUE(c.button->isEnabled()) << c.button->text().toStdString();
        const QImage img = pvtest::shot(*c.button);
        EXPECT_GT(pvtest::countNear(img, c.colour, 8), 60) << c.button->text().toStdString();
        if (c.pointsTo == 0) continue;
        // The arrow's head is the narrow end of its box.
        const QRect box = pvtest::boxOf(img, c.colour, 8);
        const int q = box.width() / 4;
        const int left = pvtest::countNear(img, c.colour, 8, QRect(box.left(), box.top(), q, box.height()));
        // QRect::right() is inclusive, hence the + 1: a box from 10 to 29 is 20 wide, q is 5, and
        // the last quarter starts at 25 and covers 25 to 29.
        const int right = pvtest::countNear(img, c.colour, 8, QRect(box.right() - q + 1, box.top(), q, box.height()));
        // The head's quarter holds fewer coloured pixels than the opposite one, so an arrow to the
        // right has more of them on its left side.
        EXPECT_EQ(left > right, c.pointsTo > 0) << c.button->text().toStdString();
    }
}

TEST_F(SelectSounds, CancelKeepsTheSelectionAndTheStatusFile) {
    // Taken before the dialog is built, so a change that reached the saved data ahead of OK would
    // show up in the comparison at the end.
    const auto before = doc.StatusFileBytes();
    CSelectSoundsDialog dialog(doc.SelectSoundsDlg, doc.ChoiceOffered);
    dialog.removeAllButton()->click();
    EXPECT_TRUE(items(dialog.selected()).isEmpty());
    EXPECT_FALSE(dialog.removeButton()->isEnabled());
    dialog.reject();
    EXPECT_EQ(doc.StatusFileBytes(), before);
}

TEST_F(SelectSounds, TheCommandNeedsALogIn) {
    doc.LoggedIn = 0;
    frame.updateCommandStates();
    EXPECT_FALSE(frame.action(pvcmd::SelectSounds)->isEnabled());
}

TEST(SelectSoundsLists, WordTrainingOffersOnlyTheCategoryRows) {
    CSelectSoundsDlg s;
    // With no choices the main entry is left out of the menu, and the category rows stand alone in
    // their stored order.
    s.SelectChoiceCount = 0;
    s.SelectCategoryCount = 2;
    s.SelectCategoryNames[0] = "Initial";
    s.SelectCategoryNames[1] = "Final";
    EXPECT_EQ(s.SelectionMenu(), (std::vector<std::string>{"Initial", "Final"}));
    // The two names stay in their slots; the count alone decides how many are listed, so zero
    // hides them.
    s.SelectCategoryCount = 0;
    s.SelectChoiceCount = 3;
    EXPECT_EQ(s.SelectionMenu(), std::vector<std::string>{"Main Tokens Selection"});
}

}  // namespace
