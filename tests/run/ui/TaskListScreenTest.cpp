// The task-list screen on the real main view: a group's tasks shown by the
// Task Lists commands, enabled by the level reached, a task opened by a click
// (its status file, test code, title, saved training state), and the two
// context menus of the right mouse button.
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QFontMetrics>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "document/PravolinDoc.h"
#include "frame/ui/MainFrame.h"
#include "frame/ui/TaskBarView.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "platform/ui/FontMap.h"
#include "platform/ui/Picture.h"
#include "run/EndOfRun.h"
#include "run/EndOfRunSupport.h"
#include "run/ui/PravolinView.h"
#include "support/PixelProbe.h"
#include "support/TestFolder.h"
#include "run/ui/OwnPainting.h"
#include "support/TaskGroups.h"

namespace {

// Each test drives a real main frame over a document filled by hand. The frame holds a reference
// to the document, so it is declared last and goes first when the members are destroyed.
struct TaskScreen : ::testing::Test {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    std::unique_ptr<CPravolinDoc> doc = std::make_unique<CPravolinDoc>();
    std::unique_ptr<CMainFrame> frame;

    // RepeatGap tells the tests whose settings are in force: 11 is in the task's status file, 3 is
    // what the document holds before a task is opened. The file must therefore be saved between
    // the two assignments.
    void SetUp() override {
        pvtest::writeSyllableTokens(folder);
        ASSERT_TRUE(pvtest::loadSyllables(*doc, folder));
        CPravolinDoc& d = *doc;
        d.ServerMode = 0;
        d.LoggedIn = 1;
        d.CurrentSessionName = "morning";
        d.CurrentAccountId = "acc7";
        d.PageShow.RepeatGap = 11;
        ASSERT_TRUE(d.SaveStatusFile(folder.file("task1.pvs")));
        d.PageShow.RepeatGap = 3;
        d.TaskGroupCount = 2;
        CTaskGroup& g = pvtest::twoTaskGroup(d.TaskGroups[1], "Consonants");
        // The letter case differs from the task1.pvs saved above, so on a case-sensitive file
        // system the task opens only if its file is found without regard to case.
        g.TaskStatusFiles[0] = "Task1.PVS";
        g.TaskTestCodes[0] = 12;
        g.TaskTestNames[0] = "CONS";
        g.EvaluationCode = 5;
        // Clearing the low ends lets the first task start at level 0. The second then gets 3..5,
        // which leaves out the level 0 the listener has here, so one button is enabled and the
        // other is not.
        g.TaskLevelLow = {};
        g.TaskLevelLow[1] = 3;
        g.TaskLevelHigh[1] = 5;
        d.TaskGroups[0].GroupTitle = "Vowels";
        // The frame is built once the groups are in place, then sized, shown and given its pending
        // events, so the view has a real size before a test reads any geometry.
        frame = std::make_unique<CMainFrame>(d);
        frame->resize(900, 700);
        frame->show();
        QApplication::processEvents();
    }
    // The frame must go before the document it refers to. Objects handed to deleteLater are
    // normally freed by an event loop, and none runs here, so their delete events are sent by hand
    // to keep them out of the next test.
    void TearDown() override {
        frame.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    CPravolinView& view() { return *frame->view(); }

    // The group commands follow the regular-display command: group 0 is TaskListRegularId + 1,
    // group 1 is TaskListRegularId + 2. A failed ASSERT here leaves only this helper, and the
    // calling test goes on.
    void showGroup(int g) {
        ASSERT_TRUE(frame->commands().dispatch(CPravolinView::TaskListRegularId + 1 + g));
        QApplication::processEvents();
    }
};

}  // namespace

TEST_F(TaskScreen, AGroupsTasksAreShownAndTheLevelReachedOpensThem) {
    showGroup(1);
    EXPECT_EQ(doc->DisplayMode, 123);
    EXPECT_EQ(doc->CurrentTaskGroup, 1);
    EXPECT_EQ(doc->TaskLayoutDlg.TaskScreenColumns, 2);
    // The first button is asked for its visibility again after the list is left, so leaving must
    // hide the button objects and not delete them.
    CSkinButton* first = view().TaskButton(0);
    CSkinButton* second = view().TaskButton(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The group has two tasks, so index 2 is the first one past the end and must give null, not a
    // spare button.
    EXPECT_EQ(view().TaskButton(2), nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->accessibleName(), "First");
    EXPECT_TRUE(first->isEnabled());    // 0..100 holds the level 0
    EXPECT_FALSE(second->isEnabled());  // 3..5 does not
    EXPECT_EQ(view().TaskScreenTitle(), "morning: Consonants");
    // Begin Test is off on the task list.
    EXPECT_FALSE(frame->commands().state(CPravolinView::BeginTestId).enabled);

    // Regular Interface Display leaves it and hides the buttons.
    ASSERT_TRUE(frame->commands().dispatch(CPravolinView::TaskListRegularId));
    QApplication::processEvents();
    EXPECT_EQ(doc->DisplayMode, 0);
    EXPECT_EQ(doc->RegularInterface, 1);
    EXPECT_FALSE(first->isVisible());
}

TEST_F(TaskScreen, ATaskOpensWithItsStatusFileCodeAndTitle) {
    showGroup(1);
    // This goes through the button itself, so it also covers the link from a click to the command.
    // The later openings call OnCommand with the button's id directly.
    QTest::mouseClick(view().TaskButton(0), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(doc->CurrentTask, 0);
    EXPECT_EQ(doc->PageShow.RepeatGap, 11);  // the task's settings
    EXPECT_EQ(doc->TestCode, 12);
    EXPECT_EQ(doc->TestCodeOn, 1);
    EXPECT_EQ(doc->TestName, "CONS");
    EXPECT_EQ(frame->windowTitle(), "morning: CONS");
    EXPECT_EQ(doc->DisplayMode, 0);
    EXPECT_EQ(doc->ProjectLoaded, 1);
    EXPECT_TRUE(frame->commands().state(CPravolinView::BeginTestId).enabled);

    // With ServerMode on, the window title puts the listener's last and first name before the
    // session name, which then stands in brackets. With it off, the session name stands alone.
    doc->ServerMode = 1;
    doc->SubjectConfigDlg.SubjectLastName = "Smith";
    doc->SubjectConfigDlg.SubjectFirstName = "Ann";
    showGroup(1);
    view().OnCommand(CPravolinView::TaskButtonBaseId);
    EXPECT_EQ(frame->windowTitle(), "Smith, Ann(morning): CONS");
}

TEST_F(TaskScreen, ASavedTrainingStateIsOfferedAndTakenOnlyWhenChosen) {
    // The state the end of a training run saves for this listener and task
    // (the task of group 1, once it is the task that is open).
    doc->OpenedTaskGroup = 1;
    // The document is given the task's identity before the path is asked for, because
    // taskStatusFilePath has only the document to work from. RepeatGap 42 marks this saved state,
    // apart from the 11 of the task's own file and the 3 of the setup.
    doc->CurrentTask = 0;
    doc->TestCode = 12;
    doc->PageShow.RepeatGap = 42;
    const std::string saved = pv::taskStatusFilePath(*doc);
    ASSERT_TRUE(pv::path::ensureFolder(pv::path::folderOf(saved)));
    ASSERT_TRUE(doc->SaveStatusFile(saved));

    // Refusing comes first on purpose of the check: the second round finds the saved state only if
    // the refusal left it in place. The expected gap is 11 after the refusal and 42 after the
    // acceptance.
    for (bool previous : {false, true}) {
        int asked = 0;
        // The hook answers in place of the listener; true means going on from the saved state. It
        // refers to variables of this round, so each round must set it anew before a task is
        // opened.
        view().ContinueTrainingHook = [&] {
            ++asked;
            return previous;
        };
        showGroup(1);
        view().OnCommand(CPravolinView::TaskButtonBaseId);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(doc->PageShow.RepeatGap, previous ? 42 : 11) << previous;
        EXPECT_EQ(doc->TestCode, 12);
    }
}

// The settings stay as they were, with the gap still at the 3 of the setup, but the screen does
// change: the task list is left and DisplayMode returns to 0.
TEST_F(TaskScreen, AMissingStatusFileChangesNothing) {
    doc->TaskGroups[1].TaskStatusFiles[0] = "nowhere.pvs";
    const int code = doc->TestCode;
    showGroup(1);
    view().OnCommand(CPravolinView::TaskButtonBaseId);
    EXPECT_EQ(doc->TestCode, code);
    EXPECT_EQ(doc->PageShow.RepeatGap, 3);
    EXPECT_EQ(doc->DisplayMode, 0);
}

TEST_F(TaskScreen, RightClickOpensTheStatusOrTheTaskListsMenu) {
    struct Case {
        int displayMode;
        Qt::KeyboardModifiers modifiers;
        const char* menu;  // nullptr: none opens
    };
    // On the regular screen (mode 0) the modifier decides: Ctrl gives the status menu, no key the
    // task lists, Shift nothing. On the task list (mode 123) the same three all give the task
    // lists menu.
    for (const Case& c : {Case{0, Qt::ControlModifier, "StatusMenu"}, Case{0, Qt::NoModifier, "TaskListsMenu"},
                          Case{0, Qt::ShiftModifier, nullptr}, Case{123, Qt::ControlModifier, "TaskListsMenu"},
                          Case{123, Qt::NoModifier, "TaskListsMenu"}, Case{123, Qt::ShiftModifier, "TaskListsMenu"}}) {
        // The mode is written straight into the document, without the command that shows a list.
        // The group stays 1 in every case, so the check marks below can differ only through the
        // mode.
        doc->DisplayMode = c.displayMode;
        doc->CurrentTaskGroup = 1;
        QString opened;
        QStringList items;
        std::vector<bool> checked;
        // The runner takes the place of the menu's own modal loop, which would wait for a user.
        // Returning null means nothing was chosen, so no command alters the document between the
        // cases.
        view().MenuRunner = [&](QMenu& menu, QPoint) -> QAction* {
            opened = menu.objectName();
            for (QAction* a : menu.actions()) {
                items << a->text();
                checked.push_back(a->isChecked());
            }
            return nullptr;
        };
        // The held-buttons argument is NoButton because, at a release, the button is no longer
        // down. sendEvent delivers at once, so the runner has filled the variables by the time it
        // returns.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(20, 20), QPointF(view().mapToGlobal(QPoint(20, 20))),
                            Qt::RightButton, Qt::NoButton, c.modifiers);
        QApplication::sendEvent(&view(), &release);
        EXPECT_EQ(opened, c.menu ? QString(c.menu) : QString()) << c.displayMode << " " << int(c.modifiers);
        if (opened == "StatusMenu") {
            // The empty string is the separator, an action without text.
            EXPECT_EQ(items, (QStringList{"Load Previous Status", "Save Current Status", "Save Current Status As", "",
                                          "Calibration Level and Noise", "Sound Token Selection", "Options"}));
        } else if (opened == "TaskListsMenu") {
            // The group entries are made from the group titles, with an ampersand marking the
            // shortcut letter. Two groups and the regular display make three entries.
            EXPECT_EQ(items, (QStringList{"&Regular Interface Display", "Show &Vowels Tasks", "Show &Consonants Tasks"}));
            // Exactly one entry is ticked: mode 0 gives true, false, false, and mode 123 with
            // group 1 gives false, false, true.
            EXPECT_EQ(checked, (std::vector<bool>{c.displayMode != 123, false, c.displayMode == 123}));
        }
    }
    // Nothing opens during a run.
    doc->Running = 1;
    QString opened;
    // The runner left by the loop refers to variables that no longer exist, so it must be replaced
    // before another event is sent.
    view().MenuRunner = [&](QMenu& menu, QPoint) -> QAction* {
        opened = menu.objectName();
        return nullptr;
    };
    // A plain right click opened a menu in both modes above, so an empty name here can only come
    // from the run being on.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(20, 20), QPointF(20, 20), Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&view(), &release);
    EXPECT_TRUE(opened.isEmpty());
    doc->Running = 0;
}

// The Status menu's settings commands show their own pictures beside their
// texts: the level meter, the note over a list, the ticked boxes; the light
// grey around them is see-through.
TEST_F(TaskScreen, TheStatusMenusSettingsCommandsShowTheirPictures) {
    // One pixel of a picture and the exact colour it must have, enough to tell the pictures apart.
    struct Spot {
        QPoint at;
        QRgb colour;
    };
    // The keys are command ids, compared with the data each menu action carries.
    const std::map<int, Spot> spots = {{32787, {{1, 7}, qRgb(40, 50, 90)}},
                                       {32841, {{3, 3}, qRgb(30, 60, 160)}},
                                       {32866, {{10, 2}, qRgb(30, 60, 160)}}};
    std::map<int, QImage> pictures;
    QImage shown;
    // An action without an icon adds no entry, so the count of three below catches a missing
    // picture. ARGB32 keeps the alpha channel, which the see-through check needs.
    view().MenuRunner = [&](QMenu& menu, QPoint) -> QAction* {
        for (QAction* a : menu.actions())
            if (spots.count(a->data().toInt()) && !a->icon().isNull())
                pictures[a->data().toInt()] =
                    a->icon().pixmap(QSize(16, 15)).toImage().convertToFormat(QImage::Format_ARGB32);
        shown = pvtest::shot(menu);
        return nullptr;
    };
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(20, 20), QPointF(view().mapToGlobal(QPoint(20, 20))),
                        Qt::RightButton, Qt::NoButton, Qt::ControlModifier);
    QApplication::sendEvent(&view(), &release);
    ASSERT_EQ(pictures.size(), 3u);
    for (const auto& [id, spot] : spots) {
        // Only ids from the table were stored and all three are there, so this lookup finds each
        // picture and never adds an empty one.
        const QImage& p = pictures[id];
        ASSERT_EQ(p.size(), QSize(16, 15)) << id;
        // The whole value is compared, alpha included, so the spot must be fully opaque. The top
        // right corner, checked next, must be fully transparent.
        EXPECT_EQ(p.pixel(spot.at), spot.colour | 0xFF000000u) << id;
        EXPECT_EQ(qAlpha(p.pixel(15, 0)), 0) << id;
        // The menu shows it.
        EXPECT_GT(pvtest::countNear(shown, spot.colour, 0), 3) << id;
    }
}

TEST_F(TaskScreen, TheTaskBarOpensAGroupsListAndMainWindowLeavesIt) {
    frame->taskBar()->OnSize();
    // The first button is Main Window and the groups follow it, so group 1 is two further on.
    frame->taskBar()->OnCommand(CTaskBarView::FirstButtonId + 2);  // group 1
    QApplication::processEvents();
    EXPECT_EQ(doc->DisplayMode, 123);
    EXPECT_EQ(doc->CurrentTaskGroup, 1);
    EXPECT_EQ(doc->MainRowPercent, 90);
    EXPECT_EQ(doc->RegularInterface, 0);
    ASSERT_NE(view().TaskButton(0), nullptr);
    EXPECT_TRUE(view().TaskButton(0)->isVisible());
    frame->taskBar()->OnCommand(CTaskBarView::FirstButtonId);  // Main Window
    QApplication::processEvents();
    EXPECT_EQ(doc->DisplayMode, 0);
    EXPECT_EQ(doc->MainRowPercent, 80);
    // Both a button that is gone and one that is hidden count as having left the list.
    EXPECT_FALSE(view().TaskButton(0) && view().TaskButton(0)->isVisible());
}

namespace {

using pvtest::ownPainting;
// Where an image from ownPainting has this colour, the tests take it that the view itself painted
// nothing there.
const QRgb kUnpainted = pvtest::Unpainted;

QPoint centreOf(const pv::LayoutRect& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

}  // namespace

TEST_F(TaskScreen, TheTitleAndTaskFontsFitTheirSpaceAndTheTitleTextIsCentred) {
    doc->TaskGroups[1].TaskCaptions[1] = "A much longer second task\nin two lines";
    // Copied before the list is shown, to prove at the end that fitting works on a font of its own
    // and does not write back to the settings.
    const pv::LogFont userFont = doc->TaskLayoutDlg.TaskScreenFont3;
    showGroup(1);
    CPravolinView& v = view();
    const pv::TaskScreenGeometry& g = v.TaskGeometry;
    // The title: fitted (never above 48 pixels) and centred in its band.
    ASSERT_TRUE(v.HasFittedTaskFont[0]);
    // The font numbers start at 1 and the fitted flags at 0: title is font 1 and flag 0, caption 2
    // and 1, task 3 and 2. A negative height is a character height in pixels, so -48 is the
    // largest size allowed and -1 the smallest.
    const pv::LogFont title = v.TaskScreenLogFont(1);
    EXPECT_GE(title.height, -48);
    EXPECT_LT(title.height, 0);
    const QFontMetrics tm(pv::FontMap::toQFont(title));
    const int titleWidth = tm.horizontalAdvance(QString::fromStdString(v.TaskScreenTitle()));
    EXPECT_LE(titleWidth, g.TaskTitleRect.width() + 2);
    EXPECT_LE(tm.height(), g.TaskTitleRect.height() + 2);
    EXPECT_EQ(g.TaskTitleTextRect.width(), titleWidth);
    // The test repeats the whole-number halving, so the match is exact: a 101-pixel title in a
    // 300-pixel band starts 99 pixels in.
    EXPECT_EQ(g.TaskTitleTextRect.left - g.TaskTitleRect.left, (g.TaskTitleRect.width() - titleWidth) / 2);
    EXPECT_EQ(g.TaskTitleTextRect.top - g.TaskTitleRect.top, (g.TaskTitleRect.height() - tm.height()) / 2);
    // The task font: the longest line 1.36 times over still fits the smaller button, and the buttons use it.
    ASSERT_TRUE(v.HasFittedTaskFont[2]);
    const QFont taskFont = pv::FontMap::toQFont(v.TaskScreenLogFont(3));
    const QFontMetrics fm(taskFont);
    const int space = std::min(g.TaskRects[0].width(), g.TaskRects[1].width());
    // The two bounds hold the font from both sides, so a needlessly small one fails as well. For a
    // button 200 pixels wide the line must measure between about 118 and 150 pixels.
    EXPECT_LE(fm.horizontalAdvance("A much longer second task") * 1.36, space + 4);
    EXPECT_GE(fm.horizontalAdvance("A much longer second task") * 1.36, space * 0.8);
    EXPECT_EQ(v.TaskButton(1)->font().pixelSize(), taskFont.pixelSize());
    // No task shows a picture: the caption font is not fitted.
    EXPECT_FALSE(v.HasFittedTaskFont[1]);
    // The settings keep the user's fonts.
    EXPECT_EQ(doc->TaskLayoutDlg.TaskScreenFont3.height, userFont.height);
    EXPECT_NE(v.TaskScreenLogFont(3).height, userFont.height);
}

TEST_F(TaskScreen, CaptionsOfPictureTasksGetTheirFontAndTextBoxes) {
    QImage pic(120, 90, QImage::Format_RGB32);
    pic.fill(qRgb(0, 160, 0));
    ASSERT_TRUE(pic.save(QString::fromStdString(folder.file("task.bmp")), "BMP"));
    CTaskGroup& g = doc->TaskGroups[1];
    // Both tasks get the picture, so both buttons are without text and the captions stand in bands
    // of their own.
    g.TaskPictures[0] = g.TaskPictures[1] = folder.file("task.bmp");
    g.TaskCaptions[0] = "First\nline two";
    g.TaskCaptions[1] = "Second, with a caption far too long for its band";
    CTaskLayoutDlg& s = doc->TaskLayoutDlg;
    s.TaskScreenShowPictures = 1;
    s.TaskScreenShowLabels = 1;
    s.TaskScreenPictureMode = 0;
    s.TaskScreenBackground = 1;
    doc->TaskGroups[1].GroupYSeparation = 10;
    showGroup(1);
    CPravolinView& v = view();
    ASSERT_EQ(v.TaskHasPicture[0], 1);
    // Picture-only buttons: the task font is left alone.
    EXPECT_FALSE(v.HasFittedTaskFont[2]);
    ASSERT_TRUE(v.HasFittedTaskFont[1]);
    const pv::LogFont caption = v.TaskScreenLogFont(2);
    // Captions are held to 24 pixels, half the limit of the title.
    EXPECT_GE(caption.height, -24);
    const QFontMetrics fm(pv::FontMap::toQFont(caption));
    const pv::LayoutRect& band = v.TaskGeometry.TaskCaptionRects[1];
    // The caption may fill about four fifths of its band: 164 pixels at most in a band of 200, the
    // 4 being slack for rounding.
    EXPECT_LE(fm.horizontalAdvance(QString::fromStdString(g.TaskCaptions[1])), band.width() * 0.8 + 4);
    // Its text box: the text with the spaces round it, every line, centred
    // across the band from its top.
    const pv::LayoutRect& text = v.TaskGeometry.TaskCaptionTextRects[1];
    // The fit above measures the bare caption, but the box is sized with a space at each end, so
    // it is a little wider than the fitted text.
    const int cx = fm.horizontalAdvance(QString::fromStdString(" " + g.TaskCaptions[1] + " "));
    EXPECT_EQ(text.top, band.top);
    EXPECT_EQ(text.height(), fm.height());
    EXPECT_EQ(text.width(), cx);
    EXPECT_EQ(text.left - band.left, (band.width() - cx) / 2);
    const pv::LayoutRect& twoLines = v.TaskGeometry.TaskCaptionTextRects[0];
    EXPECT_EQ(twoLines.height(), 2 * fm.height());
    // The spaces go round the caption as a whole, so the first line gains only the leading one and
    // the last line only the trailing one. The wider of the two sets the box.
    EXPECT_EQ(twoLines.width(), std::max(fm.horizontalAdvance(" First"), fm.horizontalAdvance("line two ")));
    // Over a tiled background the box is blue all over, the text yellow.
    const QImage shot = ownPainting(v);
    // Right and bottom lie just outside the rectangle, so the last pixel is one less each way. Two
    // opposite corners show that the fill covers the full box.
    EXPECT_EQ(shot.pixel(twoLines.right - 1, twoLines.bottom - 1), qRgb(0, 0, 255));
    EXPECT_EQ(shot.pixel(twoLines.left, twoLines.top), qRgb(0, 0, 255));
    // Which pixels the letters cover depends on the font, so a single pixel of pure yellow
    // anywhere in the box is enough.
    bool yellow = false;
    for (int y = twoLines.top; y < twoLines.bottom; ++y)
        for (int x = twoLines.left; x < twoLines.right; ++x) yellow = yellow || shot.pixel(x, y) == qRgb(255, 255, 0);
    EXPECT_TRUE(yellow);
}

TEST_F(TaskScreen, ATiledBackgroundGoesRoundStandardTaskButtons) {
    CTaskLayoutDlg& s = doc->TaskLayoutDlg;
    s.TaskScreenBackground = 1;
    s.TaskScreenBackgroundIndex = 4;
    s.TaskScreenImageMode = 0;
    s.TaskScreenTransparent = 0;
    showGroup(1);
    CPravolinView& v = view();
    const QPoint inside = centreOf(v.TaskGeometry.TaskRects[0]);
    ASSERT_FALSE(v.TaskBackgroundRegion.empty());
    // The same index as in the settings picks the bitmap to compare with. It is converted to RGB32
    // so that its pixel values can be matched exactly.
    const QImage tile = pv::bitmapResource(pv::BackgroundBitmapIds[4]).image().convertToFormat(QImage::Format_RGB32);
    QImage shot = ownPainting(v);
    // The view leaves the place of a standard button unpainted.
    EXPECT_EQ(shot.pixel(inside), kUnpainted);
    const QPoint corner(3, v.height() - 3);
    // Tiling starts at the view's top left corner, so the remainder gives the tile's pixel: with a
    // tile 64 high, row 697 shows tile row 57.
    EXPECT_EQ(shot.pixel(corner), tile.pixel(corner.x() % tile.width(), corner.y() % tile.height()));
    // Transparent task buttons: the pattern lies under them as well.
    s.TaskScreenTransparent = 1;
    // The group is shown again after each change of the settings, so that the view takes them up
    // before it is painted.
    showGroup(1);
    shot = ownPainting(v);
    EXPECT_EQ(shot.pixel(inside), tile.pixel(inside.x() % tile.width(), inside.y() % tile.height()));
    // Centred: one copy in the middle, the rest left alone.
    s.TaskScreenTransparent = 0;
    s.TaskScreenImageMode = 1;
    showGroup(1);
    shot = ownPainting(v);
    EXPECT_EQ(shot.pixel(corner), kUnpainted);
    // The copy's left edge is half the spare width: a tile 64 wide in a view of 900 starts at 418,
    // so the middle column 450 shows tile column 32. Rows work alike.
    EXPECT_EQ(shot.pixel(v.width() / 2, v.height() / 2),
              tile.pixel(v.width() / 2 - (v.width() - tile.width()) / 2, v.height() / 2 - (v.height() - tile.height()) / 2));
}
