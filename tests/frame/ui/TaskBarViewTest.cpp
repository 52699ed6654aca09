// The task bar's buttons: Main Window and one per task group, with the
// module's pictures or the groups' titles, stacked from the top.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <array>

#include "document/PravolinDoc.h"
#include "frame/ui/MainFrame.h"
#include "frame/ui/ShadedButton.h"
#include "frame/ui/TaskBarView.h"
#include "platform/CNumbers.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "support/TestFolder.h"

TEST(TaskBarView, OneButtonPerGroupBelowMainWindow) {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    std::string module = "[TASK_MODULE]\nMODULE_CODE=1\nMODULE_TITLE=Bar\nMODULE_LAYOUT=bar.tbm\n";
    for (int g = 0; g < 3; ++g) module += pv::format("[TASK_PREDEFINED]\nTASK_TITLE=Group %d\nTASK_LISTS=t\n", g + 1);
    folder.write("bar.pvi", module);
    CPravolinDoc doc;
    doc.TaskGroupLayoutDlg.TaskBarShowPictures = 0;
    doc.TaskGroupLayoutDlg.TaskBarAutoLayout = 0;
    doc.TaskGroupLayoutDlg.TaskBarOverallBottom = 0;
    CMainFrame frame(doc);
    frame.resize(1000, 800);
    frame.show();
    (void)QTest::qWaitForWindowExposed(&frame);
    frame.layoutPanes();
    CTaskBarView* bar = frame.taskBar();
    doc.RefreshPane(0, 0, 1);
    ASSERT_EQ(bar->ButtonCount(), 4);
    EXPECT_EQ(bar->GroupButton(0)->text(), "Main Window");
    int previousBottom = -1;
    for (int i = 0; i < 4; ++i) {
        CShadedButton* b = bar->GroupButton(i);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->isVisible());
        if (i > 0) {
            EXPECT_EQ(b->text(), pv::format("Group %d", i).c_str());
        }
        EXPECT_GT(b->geometry().top(), previousBottom) << i;
        previousBottom = b->geometry().bottom();
        EXPECT_FALSE(b->NormalFace().IsEmpty());  // shaded for its size
    }
    EXPECT_EQ(bar->GroupButton(4), nullptr);

    // With pictures the Main Window button shows the built-in ones.
    doc.TaskGroupLayoutDlg.TaskBarShowPictures = 1;
    doc.RefreshPane(0, 0, 1);
    EXPECT_TRUE(bar->GroupButton(0)->hasBitmaps());
    EXPECT_TRUE(bar->GroupButton(0)->text().isEmpty());
    EXPECT_EQ(bar->GroupButton(1)->text(), "Group 1");  // a group without pictures keeps its title
    QTest::mouseClick(bar->GroupButton(2), Qt::LeftButton);
    EXPECT_EQ(bar->PickedButton, 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A group's button plays the group's sound once when it opens the group's
// list (not for the list already shown, not for a missing file, not on a
// transparent task bar); during a run the pane hides its buttons and shows
// them again at the first paint after it.
TEST(TaskBarView, AGroupsSoundPlaysOnItsPressAndARunHidesTheButtons) {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    folder.write("press.wav", "RIFF");
    folder.write("bar.pvi", "[TASK_MODULE]\nMODULE_CODE=1\nMODULE_TITLE=Bar\nMODULE_LAYOUT=bar.tbm\n"
                            "[TASK_PREDEFINED]\nTASK_TITLE=Loud\nGROUP_SOUND=press.wav\nTASK_LISTS=t\n"
                            "[TASK_PREDEFINED]\nTASK_TITLE=Quiet\nGROUP_SOUND=nowhere.wav\nTASK_LISTS=t\n");
    std::vector<std::string> played;
    CSkinButton::setHoverSoundPlayer([&played](const std::string& path) { played.push_back(path); });
    {
        CPravolinDoc doc;
        doc.TaskGroupLayoutDlg.TaskBarShowPictures = 0;
        CMainFrame frame(doc);
        frame.resize(1000, 800);
        frame.show();
        (void)QTest::qWaitForWindowExposed(&frame);
        CTaskBarView* bar = frame.taskBar();
        doc.RefreshPane(0, 0, 1);
        ASSERT_EQ(bar->ButtonCount(), 3);
        const std::string sound = pv::path::resolve(folder.file("press.wav"));
        bar->OnCommand(CTaskBarView::FirstButtonId + 1);
        EXPECT_EQ(played, std::vector<std::string>{sound});
        EXPECT_EQ(doc.DisplayMode, 123);
        bar->OnCommand(CTaskBarView::FirstButtonId + 1);  // already shown
        bar->OnCommand(CTaskBarView::FirstButtonId + 2);  // no such file
        EXPECT_EQ(played.size(), 1u);
        EXPECT_EQ(doc.CurrentTaskGroup, 1);
        doc.TaskGroupLayoutDlg.TaskBarTransparent = 1;
        bar->OnCommand(CTaskBarView::FirstButtonId + 1);
        EXPECT_EQ(played.size(), 1u);
        EXPECT_EQ(doc.CurrentTaskGroup, 0);

        doc.Running = 1;
        bar->OnCommand(CTaskBarView::FirstButtonId);  // nothing while running
        EXPECT_EQ(doc.DisplayMode, 123);
        bar->repaint();
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(bar->GroupButton(i)->isVisible()) << i;
        doc.Running = 0;
        bar->repaint();
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(bar->GroupButton(i)->isVisible()) << i;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    CSkinButton::setHoverSoundPlayer(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// At start-up, with pictures fitted automatically, the column and the space
// under the buttons follow the screen; otherwise the settings stay.
TEST(TaskBarView, StartUpFitsTheColumnToTheScreen) {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    std::string module = "[TASK_MODULE]\nMODULE_CODE=1\nMODULE_TITLE=Bar\nMODULE_LAYOUT=bar.tbm\n";
    for (int g = 0; g < 3; ++g) module += "[TASK_PREDEFINED]\nTASK_TITLE=G\nTASK_LISTS=t\n";
    folder.write("bar.pvi", module);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    ASSERT_GE(screen.width(), 640);
    ASSERT_GE(screen.height(), 480);
    for (bool automatic : {true, false}) {
        CPravolinDoc doc;
        ASSERT_EQ(doc.TaskGroupCount, 3);
        CTaskGroupLayoutDlg& bar = doc.TaskGroupLayoutDlg;
        bar.TaskBarShowPictures = 1;
        bar.TaskBarAutoLayout = automatic ? 1 : 0;
        bar.TaskBarWidthPercent = 33;
        bar.TaskBarOverallBottom = 44;
        CTaskBarView view(doc);
        view.OnInitialUpdate();
        EXPECT_EQ(bar.TaskBarWidthPercent, automatic ? 15000 / screen.width() + 1 : 33);
        EXPECT_EQ(bar.TaskBarOverallBottom, automatic ? 4 * 8000 / screen.height() + 1 : 44);
    }
}

// Whatever margins the dialog, a .tbm file or the per-user copy held, every
// button lies on the pane (the margins are percentages, none of them may
// push a button off it or overflow the arithmetic).
TEST(TaskBarView, ButtonsStayOnThePaneWhateverTheMargins) {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    std::string module = "[TASK_MODULE]\nMODULE_CODE=1\nMODULE_TITLE=Bar\nMODULE_LAYOUT=bar.tbm\n";
    for (int g = 0; g < 3; ++g) module += "[TASK_PREDEFINED]\nTASK_TITLE=G\nTASK_LISTS=t\n";
    folder.write("bar.pvi", module);
    CPravolinDoc doc;
    ASSERT_EQ(doc.TaskGroupCount, 3);
    CTaskBarView view(doc);
    view.resize(200, 600);
    constexpr int Big = 2147483647;
    struct Case {
        const char* what;
        std::array<int, 4> overall;  // left, top, right, bottom
        std::array<int, 5> button;   // left, top, right, bottom, gap
    };
    const Case cases[] = {
        {"ordinary", {0, 0, 0, 33}, {5, 5, 5, 5, 10}},
        {"all of the pane", {100, 100, 100, 100}, {100, 100, 100, 100, 100}},
        {"left and right past each other", {70, 0, 70, 0}, {60, 0, 60, 0, 0}},
        {"top near the end", {0, 95, 0, 0}, {0, 0, 0, 0, 0}},
        {"the largest numbers", {Big, Big, Big, Big}, {Big, Big, Big, Big, Big}},
        {"the smallest numbers", {-Big, -Big, -Big, -Big}, {-Big, -Big, -Big, -Big, -Big}},
        {"a large gap", {0, 0, 0, 0}, {0, 90, 0, 90, 1000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTaskGroupLayoutDlg& bar = doc.TaskGroupLayoutDlg;
        bar.TaskBarShowPictures = 0;
        bar.TaskBarAutoLayout = 0;
        bar.TaskBarOverallLeft = c.overall[0];
        bar.TaskBarOverallTop = c.overall[1];
        bar.TaskBarOverallRight = c.overall[2];
        bar.TaskBarOverallBottom = c.overall[3];
        bar.TaskButtonLeftMargin = c.button[0];
        bar.TaskButtonTopMargin = c.button[1];
        bar.TaskButtonRightMargin = c.button[2];
        bar.TaskButtonBottomMargin = c.button[3];
        bar.TaskButtonGap = c.button[4];
        view.OnSize();
        ASSERT_EQ(view.ButtonCount(), 4);
        for (int i = 0; i < 4; ++i) {
            const QRect r = view.GroupButton(i)->geometry();
            EXPECT_GE(r.left(), 0) << i;
            EXPECT_GE(r.top(), 0) << i;
            EXPECT_LE(r.left() + r.width(), 200) << i;
            EXPECT_LE(r.top() + r.height(), 600) << i;
            EXPECT_GE(r.width(), 0) << i;
            EXPECT_GE(r.height(), 0) << i;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
