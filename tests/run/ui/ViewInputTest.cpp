// The main view's start-up, its answer keys, the double click, the menu key
// and the clip window's closing, on the real main window.
#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "document/PravolinDoc.h"
#include "frame/UpdateCheck.h"
#include "frame/ui/MainFrame.h"
#include "frame/ui/NewMenu.h"
#include "frame/ui/TaskbarNotifier.h"
#include "frame/ui/VideoClipDlg.h"
#include "platform/IniStore.h"
#include "platform/MessageSink.h"
#include "platform/TextLines.h"
#include "platform/Path.h"
#include "run/VideoPlayerFiles.h"
#include "run/ui/PravolinView.h"
#include "run/ui/RunTestSupport.h"
#include "support/TestFolder.h"

namespace {

using pvtest::RunFixture;

// ---- start-up ------------------------------------------------------------------

TEST(ViewStartUp, TheStepsRunInTheirOrderAndOnlyOnce) {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    CPravolinDoc doc;
    CPravolinView view(doc);
    std::vector<std::string> steps;
    // The hook must be set before the first call, since it is told each step's name as the step
    // runs. The name is copied into a string, so the list does not depend on the pointer
    // afterwards.
    view.InitialUpdateHook = [&steps](const char* step) { steps.emplace_back(step); };
    view.OnInitialUpdate();
    const std::vector<std::string> order{"screen",   "task-settings", "task-bar-settings", "module", "module-menu",
                                         "notifier", "update-state",  "timer-66",          "update-thread"};
    EXPECT_EQ(steps, order);
    // A second call must add nothing: had the steps run again, the hook would have filled the list
    // to eighteen names instead of nine.
    view.OnInitialUpdate();
    EXPECT_EQ(steps, order);
    EXPECT_TRUE(view.InitialUpdateDone());
    // No address: the check ends at once with nothing found and nothing said.
    ASSERT_NE(view.UpdateCheck(), nullptr);
    // qWaitFor keeps the event loop turning, so the check can finish while the test waits for it,
    // for 30 seconds at the longest.
    ASSERT_TRUE(QTest::qWaitFor([&view] { return view.UpdateCheck()->Done(); }, 30000));
    EXPECT_EQ(view.UpdateCheck()->State().UpdateCheckOk, 0);
    EXPECT_TRUE(view.UpdateCheckTimerActive());
    // The timer outlives the end of the check; it is its handler, called here by hand, that finds
    // the check done and stops it.
    view.OnUpdateCheckTimer();
    EXPECT_FALSE(view.UpdateCheckTimerActive());
    EXPECT_TRUE(sink->entries().empty());
}

// A module with one group of three tasks, its task-bar file named "mod.tbm".
std::string moduleText() {
    // ROW_COLUMN=1 3 is one row of three columns, which a test below expects to find in the
    // document once the module is read.
    return "[TASK_MODULE]\nMODULE_CODE=5\nMODULE_TITLE=Clinic\nMODULE_LAYOUT=mod.tbm\n"
           "[TASK_PREDEFINED]\nTASK_TITLE=Vowels\nROW_COLUMN=1 3\nTASK_LISTS=One\nTASK_LISTS=Two\nTASK_LISTS=Three\n";
}

// SetUp lays out the files and settings that an earlier session would have left, and start() then
// builds the document and the frame on them. The two are kept apart so that a test can change the
// folder in between.
struct StartUp : ::testing::Test {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    std::unique_ptr<CPravolinDoc> doc;
    // Declared after doc, because the frame is built on a reference to the document and members
    // are destroyed in reverse order.
    std::unique_ptr<CMainFrame> frame;

    void SetUp() override {
        folder.write("clinic.pvi", moduleText());
        // The task-list settings saved earlier: seven rows and picture mode 2.
        CPravolinDoc earlier;
        // Seven rows differ from the module's one row, so the value left after start-up tells
        // which of the two was read last. The module text has no picture mode, so the 2 must
        // survive.
        earlier.TaskLayoutDlg.TaskScreenRows = 7;
        earlier.TaskLayoutDlg.TaskScreenPictureMode = 2;
        ASSERT_TRUE(earlier.SerializeLayoutStatus(folder.file("Task_Setting.Dat"), false));
        // The task bar's colours: in the module's file, and the user's own.
        earlier.TaskGroupLayoutDlg.TaskBarBackColor = 0x123456;
        // Saved while the colour is 0x123456. The next lines change it to 0x654321 and save that
        // as the user's own, so each source has a colour that identifies it. Swapping the order
        // would mix them up.
        ASSERT_TRUE(earlier.SerializeTaskBarModule(folder.file("mod.tbm"), false));
        earlier.TaskGroupLayoutDlg.TaskBarBackColor = 0x654321;
        earlier.SerializeTaskBarRegistry(false);
    }
    // The frame's constructor also runs the view's initial update, so whatever a test wants
    // start-up to read must be in place before this call.
    void start() {
        doc = std::make_unique<CPravolinDoc>();
        frame = std::make_unique<CMainFrame>(*doc);
    }
    void TearDown() override {
        // The frame goes first, while the document it refers to still exists. Deletions put off
        // with deleteLater are then delivered by hand, since no event loop runs between tests.
        frame.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(StartUp, TheFrameStartsTheViewWithItsSettingsFilesModuleAndMenu) {
    start();
    CPravolinView& view = *frame->view();
    EXPECT_TRUE(view.InitialUpdateDone());
    const QSize screen = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(view.ScreenRect.right, screen.width());
    EXPECT_EQ(view.ScreenRect.bottom, screen.height());
    // width() leaves out the window's borders and frameGeometry() includes them, so the difference
    // takes the borders off the screen's size. With a screen of 1920 and a frame of 784 inside
    // 800, this gives 1920 + 784 - 800 = 1904.
    EXPECT_EQ(doc->FullClientWidth, screen.width() + frame->width() - frame->frameGeometry().width());
    EXPECT_EQ(doc->FullClientHeight, screen.height() + frame->height() - frame->frameGeometry().height());
    // The task-list settings were read before the module, whose first group
    // then gave its rows and columns.
    EXPECT_EQ(doc->TaskLayoutDlg.TaskScreenPictureMode, 2);
    EXPECT_EQ(doc->TaskLayoutDlg.TaskScreenRows, 1);
    EXPECT_EQ(doc->TaskLayoutDlg.TaskScreenColumns, 3);
    EXPECT_EQ(doc->TaskGroupLayoutDlg.TaskBarBackColor, 0x123456);
    EXPECT_EQ(doc->TaskGroupCount, 1);
    ASSERT_EQ(frame->moduleActions().size(), 1u);
    EXPECT_EQ(frame->moduleActions()[0]->text(), "CLINIC");
    EXPECT_TRUE(frame->moduleActions()[0]->isChecked());
    ASSERT_NE(view.Notifier(), nullptr);
    ASSERT_NE(view.UpdateCheck(), nullptr);
    EXPECT_TRUE(view.UpdateCheckTimerActive());
    EXPECT_TRUE(sink->entries().empty());
}

TEST_F(StartUp, WithoutTheModulesTaskBarFileTheUsersOwnSettingsAreRead) {
    // Removed before start(), because the module is read while the frame is being built. The
    // module still names the file, so this takes the path where the named file is missing.
    std::remove(folder.file("mod.tbm").c_str());
    start();
    EXPECT_EQ(doc->TaskGroupLayoutDlg.TaskBarBackColor, 0x654321);
    EXPECT_EQ(doc->TaskLayoutDlg.TaskScreenPictureMode, 2);
}

TEST(ViewLifetime, TheViewDeletesTheVideoPlayersExchangeFilesWhenItGoes) {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    CPravolinDoc doc;
    std::vector<std::string> files;
    for (const char* name : {pv::videoplayer::TrialFile, pv::videoplayer::IndicatorFile, pv::videoplayer::RunningFile}) {
        files.push_back(pv::videoplayer::exchangeFile(doc.ProgramFolder, name));
        // exchangeFile gives a full path, while the folder writes by names relative to itself,
        // hence the conversion. The check that follows makes sure both mean the same place;
        // otherwise the test could pass on files that never existed.
        folder.write(pv::path::makeRelative(files.back(), folder.path()), "1");
        ASSERT_TRUE(pv::path::exists(files.back())) << files.back();
    }
    {
        // The inner block ends the view's life before the files are looked for, while the document
        // it refers to is still there.
        CPravolinView view(doc);
        ASSERT_TRUE(view.EnsureClipDialog());
    }
    for (const std::string& f : files) EXPECT_FALSE(pv::path::exists(f)) << f;
}

TEST(UpdateAddress, TheEnvironmentStandsInForTheSetting) {
    pvtest::TestFolder folder;
    // The test program sets it empty: no test reaches the network.
    ASSERT_NE(std::getenv("PV_UPDATE_ADDRESS"), nullptr);
    EXPECT_EQ(pv::UpdateCheckAddress(), "");
    // Copied into a string, because the pointer from getenv may no longer be valid once the
    // variable is removed.
    const std::string kept = std::getenv("PV_UPDATE_ADDRESS");
    unsetenv("PV_UPDATE_ADDRESS");
    pv::machineStore().setString("Software\\Corvenal Technology\\OVELK\\WebPages", "Version",
                                 " http://127.0.0.1:9/version.txt ");
    // The stored address has a space at each end, and both are trimmed off.
    EXPECT_EQ(pv::UpdateCheckAddress(), "http://127.0.0.1:9/version.txt");
    // The environment belongs to the whole process, so the variable is put back for the tests that
    // run after this one.
    setenv("PV_UPDATE_ADDRESS", kept.c_str(), 1);
}

// ---- answer keys -----------------------------------------------------------------

TEST(ViewKeys, OnlyTheMappedKeysOfTheFirstChoicesAnswer) {
    RunFixture f("run/five.PV");
    f.doc->PageLayout.ShortcutMap = "ABCDEFG";  // longer than the five choices
    f.doc->PageLayout.ShortcutsOn = 1;
    f.view().BeginTest();
    ASSERT_EQ(f.doc->ChoiceCount, 5);
    // F and G lie beyond the five buttons, X outside the map.
    for (char c : {'F', 'G', 'X'}) {
        f.key(c);
        EXPECT_EQ(f.doc->CurrentTrial, 0) << c;
    }
    // E is the fifth letter of the map, position 4, and so presses the last of the five buttons.
    f.key('E');
    ASSERT_EQ(f.doc->CurrentTrial, 1);
    EXPECT_EQ(f.doc->Responses[0], 4);
}

TEST(ViewKeys, AMapOfThreeAnswersWithItsThreeKeysOnly) {
    RunFixture f("run/five.PV");
    f.doc->PageLayout.ShortcutMap = "ABC";
    f.view().BeginTest();
    // D and E have buttons on the screen but no letter in the map, so they must not move the run
    // on.
    for (char c : {'D', 'E'}) {
        f.key(c);
        EXPECT_EQ(f.doc->CurrentTrial, 0) << c;
    }
    for (int i = 0; i < 3; ++i) {
        f.key(static_cast<char>('A' + i));
        // Each mapped key answers one trial, so after key i the run stands at trial i + 1, and the
        // response stored is the letter's position in the map.
        ASSERT_EQ(f.doc->CurrentTrial, i + 1);
        EXPECT_EQ(f.doc->Responses[i], i);
    }
}

TEST(ViewKeys, ALowerCaseMapAnswersWithNoneOfItsLetters) {
    RunFixture f("run/five.PV");
    f.doc->PageLayout.ShortcutMap = "abc";  // as a status file may bring it
    f.view().BeginTest();
    // The keys arrive as capitals and are compared with the map as it stands; neither side is
    // converted to the other's case.
    for (char c : {'A', 'B', 'C'}) {
        f.key(c);
        EXPECT_EQ(f.doc->CurrentTrial, 0) << c;
    }
}

TEST(ViewKeys, TwoHeldKeysAnswerOnlyWhenTheLastIsReleased) {
    RunFixture f;  // three choices on J, K, L
    CPravolinView& v = f.view();
    v.BeginTest();
    QTest::keyPress(&v, Qt::Key_J);
    QTest::keyPress(&v, Qt::Key_K);
    EXPECT_TRUE(v.ResponseButton(0)->isDown());
    EXPECT_TRUE(v.ResponseButton(1)->isDown());
    // K is still held, so letting go of J lifts its button but gives no answer.
    QTest::keyRelease(&v, Qt::Key_J);
    EXPECT_EQ(f.doc->CurrentTrial, 0);
    EXPECT_FALSE(v.ResponseButton(0)->isDown());
    EXPECT_TRUE(v.ResponseButton(1)->isDown());
    QTest::keyRelease(&v, Qt::Key_K);
    ASSERT_EQ(f.doc->CurrentTrial, 1);
    // The answer is the key released last, K at position 1, not J, which was pressed first.
    EXPECT_EQ(f.doc->Responses[0], 1);
}

// ---- mouse and menu key --------------------------------------------------------------

TEST(ViewMouse, ADoubleClickLeavesAResultScreenButNeverTheTaskListOrARun) {
    RunFixture f;
    CPravolinView& v = f.view();
    struct Case {
        int displayMode;
        int running;
        int after;
    };
    for (const Case& c : {Case{1, 0, 0}, Case{10, 0, 0}, Case{123, 0, 123}, Case{0, 0, 0}, Case{1, 1, 1}}) {
        f.doc->DisplayMode = c.displayMode;
        f.doc->Running = c.running;
        // Set anew for each case, so that a reset to 0 can be told from an offset left alone. It
        // is reset just where the display mode changes: from 1 or 10 to 0, but not for 123, for 0
        // or during a run.
        f.doc->ScrollOffsetY = -40;
        QTest::mouseDClick(&v, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        EXPECT_EQ(f.doc->DisplayMode, c.after) << c.displayMode << " running " << c.running;
        EXPECT_EQ(f.doc->ScrollOffsetY, c.after != c.displayMode ? 0 : -40) << c.displayMode;
    }
    // The last case raised the flag without starting a run, so it is lowered again before the
    // fixture is torn down.
    f.doc->Running = 0;
}

TEST(ViewMouse, TheMenuKeyOpensTheStatusMenuAtTheViewsCorner) {
    RunFixture f;
    CPravolinView& v = f.view();
    QString opened;
    QPoint at;
    // Takes the place of showing the menu, which would otherwise wait for a choice. Returning null
    // means that nothing was chosen.
    v.MenuRunner = [&](QMenu& menu, QPoint global) -> QAction* {
        opened = menu.objectName();
        at = global;
        return nullptr;
    };
    auto send = [&v](QContextMenuEvent::Reason reason) {
        // The event's own position is well away from the corner, so a menu at (10, 10) shows that
        // the menu key ignores it.
        QContextMenuEvent e(reason, QPoint(200, 100), v.mapToGlobal(QPoint(200, 100)));
        QApplication::sendEvent(&v, &e);
        // The event counts as handled even when no menu opens, as for the mouse and during a run.
        EXPECT_TRUE(e.isAccepted());
    };
    for (int mode : {0, 1, 123}) {
        f.doc->DisplayMode = mode;
        opened.clear();
        send(QContextMenuEvent::Keyboard);
        EXPECT_EQ(opened, "StatusMenu") << mode;
        EXPECT_EQ(at, v.mapToGlobal(QPoint(10, 10)));
    }
    f.doc->DisplayMode = 0;
    // The right button's menus open on its release, not here.
    opened.clear();
    send(QContextMenuEvent::Mouse);
    EXPECT_TRUE(opened.isEmpty());
    // Nothing during a run.
    v.BeginTest();
    send(QContextMenuEvent::Keyboard);
    EXPECT_TRUE(opened.isEmpty());
}

TEST(ViewMouse, TheContextMenusCarryTheirSideTitlesAndTheStatusItemsPictures) {
    RunFixture f;
    CPravolinView& v = f.view();
    f.doc->TaskGroupCount = 1;
    f.doc->TaskGroups[0].GroupTitle = "Vowels";
    struct Seen {
        QString title;
        int flags = 0, band = 0, firstItemLeft = 0;
        std::vector<bool> pictures;
        QColor bandBottom, item;
    };
    Seen seen;
    v.MenuRunner = [&seen](QMenu& menu, QPoint) -> QAction* {
        auto* m = qobject_cast<CNewMenu*>(&menu);
        if (!m) return nullptr;
        // The menu is measured while it exists and the results are copied out. Assigning a whole
        // new Seen also empties the pictures noted for the menu before.
        seen = Seen{m->MenuTitle(), m->MenuTitleFlags(), m->SideBandWidth(),
                    m->actionGeometry(m->actions().front()).left(), {}, {}, {}};
        for (QAction* a : m->actions())
            if (!a->isSeparator()) seen.pictures.push_back(!a->icon().isNull());
        // The menu is never shown here, so it must be given its size before it is drawn into an
        // image.
        m->adjustSize();
        const QImage shot = m->grab().toImage();
        // One pixel comes from the middle of the side band near the bottom, the other from near
        // the right edge at half height, outside the band.
        seen.bandBottom = shot.pixelColor(seen.band / 2, shot.height() - 3);
        seen.item = shot.pixelColor(shot.width() - 3, shot.height() / 2);
        return nullptr;
    };
    v.ShowStatusMenu(v.mapToGlobal(QPoint(10, 10)));
    EXPECT_EQ(seen.title, "Status");
    EXPECT_EQ(seen.flags, 6);
    EXPECT_GT(seen.band, 0);
    EXPECT_GE(seen.firstItemLeft, seen.band);
    EXPECT_EQ(seen.pictures, (std::vector<bool>{true, true, true, true, true, true}));
    EXPECT_NE(seen.bandBottom, seen.item);
    // The gradient starts from the highlight colour at the bottom.
    const QColor highlight = v.palette().color(QPalette::Highlight);
    // The differences of the three channels are added up, so 3, 4 and 5 would just pass. Some
    // slack is needed because the pixel lies a little above the bottom edge, where the gradient
    // has already begun to change.
    EXPECT_LE(std::abs(seen.bandBottom.red() - highlight.red()) + std::abs(seen.bandBottom.green() - highlight.green()) +
                  std::abs(seen.bandBottom.blue() - highlight.blue()),
              12);
    v.ShowTaskListMenu(v.mapToGlobal(QPoint(10, 10)));
    EXPECT_EQ(seen.title, "Task Lists");
    EXPECT_EQ(seen.flags, 6);
    EXPECT_GE(seen.firstItemLeft, seen.band);
}

TEST(ViewMouse, ClosingTheClipWindowHidesItAndGivesTheViewTheKeys) {
    RunFixture f;
    CPravolinView& v = f.view();
    QApplication::setActiveWindow(f.frame.get());
    ASSERT_TRUE(v.EnsureClipDialog());
    CVideoClipDlg* clip = v.ClipDialog();
    clip->show();
    clip->activateWindow();
    QApplication::setActiveWindow(clip);
    // Without this the view might still be the frame's focus widget, and the wait below would
    // succeed at once without the closing having done anything.
    v.clearFocus();
    clip->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.frame->focusWidget() == &v; }, 30000));
    EXPECT_FALSE(clip->isVisible());
    EXPECT_EQ(v.ClipDialog(), clip);  // kept for the next clip
}

}  // namespace
