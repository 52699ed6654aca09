// The subject and configuration window: its project list follows the chosen
// file, OK stores the fields and reads the chosen project, Cancel changes
// nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "document/PravolinDoc.h"
#include "document/ui/SubjectConfigDialog.h"
#include "platform/MessageSink.h"
#include "platform/ui/Picture.h"
#include "support/PixelProbe.h"
#include "support/TestFolder.h"

namespace {

// Works the subject window through its own widgets and compares the document before and after OK
// or Cancel. The fixture gives each test a new document, a folder for files it writes, and a sink
// that records messages instead of showing them. A test sets up doc first, because the dialog
// takes its starting values when constructed, then edits widgets and clicks a button. The number
// of texts in the sink tells whether a step reported an error.
class SubjectDialog : public ::testing::Test {
protected:
    pvtest::TestFolder folder;
    std::unique_ptr<CPravolinDoc> doc = std::make_unique<CPravolinDoc>();
    pv::ScopedRecordingSink sink;
    const QString full = QString::fromStdString(pvtest::fixturePath("config/full.PV"));
};

// Keeps the order of the box, so a comparison checks the position of each project as well as its
// name; ChosenProject is an index into that order.
QStringList items(const QComboBox* box) {
    QStringList list;
    for (int i = 0; i < box->count(); ++i) list << box->itemText(i);
    return list;
}

TEST_F(SubjectDialog, ChosenFileFillsTheProjectListAndOkReadsTheChosenProject) {
    CSubjectConfigDialog dialog(*doc);
    EXPECT_FALSE(dialog.projectList()->isEnabled());  // no file yet

    dialog.chooseConfigurationFile(full);
    EXPECT_TRUE(dialog.projectList()->isEnabled());
    EXPECT_EQ(items(dialog.projectList()), (QStringList{"Vowels", "Words", "Plain", "Texts"}));
    EXPECT_EQ(dialog.configurationEdit()->text(), full);
    EXPECT_EQ(dialog.settings().ProjectListRead, 1);

    // Index 2 is the third entry, "Plain". Its title in the file is "Plain Test", so the title
    // expected after OK proves that this project was read and not the first one.
    dialog.projectList()->setCurrentIndex(2);
    dialog.lastNameEdit()->setText("Berg");
    dialog.testIdEdit()->setText("42");
    dialog.runAllProjectsCheck()->setChecked(true);
    // Nothing reaches the document before OK.
    EXPECT_EQ(doc->SubjectConfigDlg.ConfigFile, "");
    EXPECT_EQ(doc->ProjectLoaded, 0);

    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(doc->SubjectConfigDlg.ConfigFile, full.toStdString());
    EXPECT_EQ(doc->SubjectConfigDlg.ChosenProject, 2);
    EXPECT_EQ(doc->SubjectConfigDlg.ProjectCount, 4);
    EXPECT_EQ(doc->SubjectConfigDlg.SubjectLastName, "Berg");
    EXPECT_EQ(doc->SubjectConfigDlg.TestIdCode, 42);
    EXPECT_EQ(doc->SubjectConfigDlg.RunAllProjects, 1);
    EXPECT_EQ(doc->ProjectLoaded, 1);
    EXPECT_EQ(doc->ProjectTitle, "Plain Test");
    EXPECT_EQ(doc->TrialCount, 3);
    EXPECT_TRUE(sink->texts().empty());
}

// The test ID is kept in the results record's 16 bits: OK refuses what they
// cannot hold, as the notes window does, and takes nothing then.
TEST_F(SubjectDialog, TestIdOutsideTheRecordIsRefusedAtOk) {
    struct Case {
        const char* text;
        bool taken;
        int code;
    };
    // 0 and 32767 are the ends of the accepted range, and 32768 is the first number past it. 65536
    // would turn into 0 if it were merely cut to 16 bits, and 99999999999 does not even fit a
    // 32-bit int. Blanks around a number are accepted, an empty field is not.
    const Case cases[] = {{"0", true, 0},           {"32767", true, 32767},     {" 12 ", true, 12},
                          {"32768", false, 0},      {"65536", false, 0},        {"-1", false, 0},
                          {"99999999999", false, 0}, {"", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Set again in each round, because an accepted case has stored its own values in the
        // shared document. After a refusal exactly 7 and "before" must still be there.
        doc->SubjectConfigDlg.TestIdCode = 7;
        doc->SubjectConfigDlg.SubjectLastName = "before";
        sink->clear();
        CSubjectConfigDialog dialog(*doc);
        // The name is valid in every case, so a refused ID also shows whether OK stores other
        // fields before it checks the number.
        dialog.lastNameEdit()->setText("Berg");
        dialog.testIdEdit()->setText(c.text);
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        if (c.taken) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(doc->SubjectConfigDlg.TestIdCode, c.code);
            EXPECT_EQ(doc->SubjectConfigDlg.SubjectLastName, "Berg");
            EXPECT_TRUE(sink->texts().empty());
        } else {
            // QDialog's result is 0, the same as Rejected, until the dialog is closed, so this
            // check does not tell a window still open from a cancelled one.
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(doc->SubjectConfigDlg.TestIdCode, 7);
            EXPECT_EQ(doc->SubjectConfigDlg.SubjectLastName, "before");
            ASSERT_EQ(sink->texts().size(), 1u);
            const std::string said = sink->texts()[0];
            // Either message will do, as long as exactly one is shown: one is for numbers out of
            // range, the other for text that gives no integer.
            EXPECT_TRUE(said.find("Please enter a number from 0 to 32767.") != std::string::npos ||
                        said == "Please enter an integer.")
                << said;
        }
    }
}

TEST_F(SubjectDialog, OpensOnTheStoredFileAndProject) {
    doc->SubjectConfigDlg.ConfigFile = full.toStdString();
    doc->SubjectConfigDlg.ChosenProject = 3;
    // No file is chosen by hand here: the constructor alone must read the project list from the
    // stored path and then select entry 3, the last of the four.
    CSubjectConfigDialog dialog(*doc);
    EXPECT_TRUE(dialog.projectList()->isEnabled());
    EXPECT_EQ(dialog.projectList()->currentText(), "Texts");
    EXPECT_EQ(dialog.lastNameEdit()->text(), QString::fromStdString(doc->SubjectConfigDlg.SubjectLastName));
}

TEST_F(SubjectDialog, CancelLeavesTheDocumentAsItWas) {
    doc->SubjectConfigDlg.ConfigFile = full.toStdString();
    doc->SubjectConfigDlg.ChosenProject = 2;
    // Loads the third project for real, so that the checks after Cancel cover the loaded project
    // as well as the dialog's fields.
    ASSERT_TRUE(doc->SubjectConfigDlg.ReadProjectList());
    ASSERT_TRUE(doc->ReadConfiguration());
    // A full copy, taken after the list was read and before the dialog exists, so it holds the
    // state that Cancel must leave.
    const CSubjectConfigDlg before = doc->SubjectConfigDlg;

    CSubjectConfigDialog dialog(*doc);
    // This file differs from full.PV in path, number of projects (1 against 4) and first name
    // ("Only" against "Vowels"), so anything of it that leaked into the document would show below.
    dialog.chooseConfigurationFile(QString::fromStdString(folder.write(
        "other.PV", "[PROJECT_LISTS]\nPROJECT_NUMBER=1\nPROJECT_SET=Only\n[Only]\n")));
    EXPECT_EQ(items(dialog.projectList()), QStringList{"Only"});
    dialog.lastNameEdit()->setText("Changed");
    dialog.showTestNotesCheck()->setChecked(false);
    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);

    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(doc->SubjectConfigDlg.ConfigFile, before.ConfigFile);
    EXPECT_EQ(doc->SubjectConfigDlg.ProjectCount, 4);
    EXPECT_EQ(doc->SubjectConfigDlg.ProjectNames[0], "Vowels");
    EXPECT_EQ(doc->SubjectConfigDlg.ChosenProject, 2);
    EXPECT_EQ(doc->SubjectConfigDlg.SubjectLastName, before.SubjectLastName);
    EXPECT_EQ(doc->SubjectConfigDlg.ShowTestNotes, before.ShowTestNotes);
    EXPECT_EQ(doc->ProjectTitle, "Plain Test");
}

TEST_F(SubjectDialog, FileWithoutProjectListDisablesTheListAndOkReadsNothing) {
    CSubjectConfigDialog dialog(*doc);
    const std::string broken = pvtest::fixturePath("invalid/config/no_project_list.PV");
    dialog.chooseConfigurationFile(QString::fromStdString(broken));
    EXPECT_FALSE(dialog.projectList()->isEnabled());
    // The one message comes from choosing the file. The count is checked again after OK, where a
    // second message would mean that a read was attempted.
    ASSERT_EQ(sink->texts().size(), 1u);
    EXPECT_EQ(dialog.configurationEdit()->text().toStdString(), broken);

    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    EXPECT_EQ(doc->SubjectConfigDlg.ConfigFile, broken);  // the new file is kept
    EXPECT_EQ(doc->ProjectLoaded, 0);
    EXPECT_EQ(sink->texts().size(), 1u);  // no configuration read was tried
}

TEST_F(SubjectDialog, TypingAnAuthorizationCodeLocksTheFileChoice) {
    CSubjectConfigDialog dialog(*doc);
    EXPECT_TRUE(dialog.browseButton()->isEnabled());
    // A single character is enough, so the lock depends on the field having text and not on a
    // correct code. Emptying the field again frees the button.
    QTest::keyClicks(dialog.authorizationEdit(), "x");
    EXPECT_FALSE(dialog.browseButton()->isEnabled());
    QTest::keyClick(dialog.authorizationEdit(), Qt::Key_Backspace);
    EXPECT_TRUE(dialog.browseButton()->isEnabled());
}

}  // namespace

// Like the other dialogs it shows the dialogs' pattern, and its OK and Cancel
// carry the check and the cross, brighter while pressed.
TEST_F(SubjectDialog, TheDialogIsTiledAndOkAndCancelCarryTheirIcons) {
    CSubjectConfigDialog dialog(*doc);
    dialog.show();
    QApplication::processEvents();
    // The corner of 8 by 4 has 32 pixels, so a count of 32 means that each of them matches the
    // pattern.
    EXPECT_EQ(pvtest::countTiled(pvtest::shot(dialog), pv::bitmapResource(440).image(), QRect(0, 0, 8, 4)), 32);
    struct Case {
        QPushButton* button;
        QRgb normal, hot;
    };
    for (const Case& c : {Case{dialog.okButton(), qRgb(0, 140, 30), qRgb(40, 200, 60)},
                          Case{dialog.cancelButton(), qRgb(190, 20, 20), qRgb(240, 60, 50)}}) {
        EXPECT_GT(pvtest::countNear(pvtest::shot(*c.button), c.normal, 6), 60) << c.button->text().toStdString();
        // setDown changes only the look and emits no clicked signal. A real click would run OK or
        // Cancel and could close the dialog before the second button is checked.
        c.button->setDown(true);
        EXPECT_GT(pvtest::countNear(pvtest::shot(*c.button), c.hot, 6), 60) << c.button->text().toStdString();
        c.button->setDown(false);
    }
}
