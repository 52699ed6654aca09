// The test notes window: OK and "Go TASKs" write the values back, Cancel
// leaves them, a code that does not fit is refused and the window stays.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>


#include "frame/TestNotesDlg.h"
#include "frame/ui/SkinButton.h"
#include "frame/ui/TestNotesDialog.h"
#include "platform/ui/Picture.h"
#include "platform/MessageSink.h"
#include "support/PixelProbe.h"

namespace {

struct Outcome {
    int result;
    CTestNotesDlg settings;
};

// Opens the window over settings with code 12 and notes "old", types the
// given code and notes, and presses the button.
Outcome run(const char* code, const char* notes, QPushButton* (CTestNotesDialog::*button)() const) {
    Outcome o{-1, {}};
    o.settings.TestIdCode = 12;
    o.settings.TestNotes = "old";
    o.settings.GoToTasks = 1;
    CTestNotesDialog dlg(o.settings);
    dlg.show();
    EXPECT_EQ(dlg.codeEdit()->text(), "12");
    EXPECT_EQ(dlg.notesEdit()->toPlainText(), "old");
    dlg.codeEdit()->clear();
    QTest::keyClicks(dlg.codeEdit(), code);
    dlg.notesEdit()->clear();
    QTest::keyClicks(dlg.notesEdit(), notes);
    QTest::mouseClick((dlg.*button)(), Qt::LeftButton);
    o.result = dlg.isVisible() ? -1 : dlg.result();
    return o;
}

TEST(TestNotesDialog, OkWritesBackAndClearsTheTaskRequest) {
    pv::ScopedRecordingSink sink;
    const Outcome o = run("345", "loud fan", &CTestNotesDialog::okButton);
    EXPECT_EQ(o.result, QDialog::Accepted);
    EXPECT_EQ(o.settings.TestIdCode, 345);
    EXPECT_EQ(o.settings.TestNotes, "loud fan");
    EXPECT_EQ(o.settings.GoToTasks, 0);
    EXPECT_TRUE(sink->entries().empty());
}

TEST(TestNotesDialog, GoTasksClosesLikeOkAndAsksForTheTaskList) {
    pv::ScopedRecordingSink sink;
    const Outcome o = run("7", "n", &CTestNotesDialog::goTasksButton);
    EXPECT_EQ(o.result, QDialog::Accepted);
    EXPECT_EQ(o.settings.TestIdCode, 7);
    EXPECT_EQ(o.settings.TestNotes, "n");
    EXPECT_EQ(o.settings.GoToTasks, 1);
}

TEST(TestNotesDialog, CancelLeavesCodeAndNotes) {
    pv::ScopedRecordingSink sink;
    const Outcome o = run("999", "changed", &CTestNotesDialog::cancelButton);
    EXPECT_EQ(o.result, QDialog::Rejected);
    EXPECT_EQ(o.settings.TestIdCode, 12);
    EXPECT_EQ(o.settings.TestNotes, "old");
    EXPECT_EQ(o.settings.GoToTasks, 0);  // each opening clears the request
}

TEST(TestNotesDialog, TooLongCodeIsRefusedAndTheWindowStaysOpen) {
    for (auto button : {&CTestNotesDialog::okButton, &CTestNotesDialog::goTasksButton}) {
        pv::ScopedRecordingSink sink;
        const Outcome o = run("70000", "x", button);
        EXPECT_EQ(o.result, -1);  // still open
        EXPECT_EQ(o.settings.TestIdCode, 12);
        EXPECT_EQ(o.settings.TestNotes, "old");
        EXPECT_EQ(o.settings.GoToTasks, 0);
        ASSERT_EQ(sink->entries().size(), 1u);
        EXPECT_TRUE(sink->contains("does not fit"));
    }
}

}  // namespace

// The window shows the program's dialog pattern, and its three buttons the
// icons of OK, Cancel and "Go TASKs", each with its pressed look.
TEST(TestNotesDialog, TheWindowIsTiledAndItsButtonsCarryTheirIcons) {
    CTestNotesDlg settings;
    CTestNotesDialog dlg(settings);
    dlg.show();
    QApplication::processEvents();
    EXPECT_EQ(pvtest::countTiled(pvtest::shot(dlg), pv::bitmapResource(440).image(), QRect(0, 0, 8, 4)), 32);
    struct Case {
        QPushButton* button;
        QRgb normal, hot;
    };
    // (this window shows the bright check and cross until pressed)
    for (const Case& c : {Case{dlg.okButton(), qRgb(40, 200, 60), qRgb(0, 140, 30)},
                          Case{dlg.cancelButton(), qRgb(240, 60, 50), qRgb(190, 20, 20)}}) {
        EXPECT_GT(pvtest::countNear(pvtest::shot(*c.button), c.normal, 6), 60) << c.button->text().toStdString();
        c.button->setDown(true);
        EXPECT_GT(pvtest::countNear(pvtest::shot(*c.button), c.hot, 6), 60) << c.button->text().toStdString();
        c.button->setDown(false);
    }
    QPushButton* go = dlg.goTasksButton();
    const QImage plain = pvtest::shot(*go);
    go->setDown(true);
    EXPECT_NE(pvtest::shot(*go), plain);
    go->setDown(false);
    auto* skin = qobject_cast<CSkinButton*>(go);
    ASSERT_NE(skin, nullptr);
}
