// The frame around a run: full-screen mode asked for by the project for the
// length of a run, and the toolbar's run commands reaching the main view
// from the other panes; F2 before a log-in.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QToolBar>

#include "frame/ui/ShowHtmlView.h"
#include "frame/ui/TaskBarView.h"
#include "run/ui/RunTestSupport.h"

TEST(FrameRun, FullScreenAskedForByTheProjectLastsForTheRun) {
    pvtest::RunFixture f;
    CMainFrame& frame = *f.frame;
    f.doc->FullScreenRequested = 1;
    f.view().BeginTest();
    ASSERT_EQ(f.doc->Running, 1);
    EXPECT_TRUE(frame.FullScreen());
    EXPECT_TRUE(frame.isFullScreen());
    f.view().StopTest();
    EXPECT_FALSE(frame.FullScreen());
    EXPECT_FALSE(frame.isFullScreen());

    // Without the request the window stays as it is; one already in
    // full-screen mode stays so after the run.
    f.doc->FullScreenRequested = 0;
    frame.ToggleFullScreen();
    f.view().BeginTest();
    f.view().StopTest();
    EXPECT_TRUE(frame.FullScreen());
}

TEST(FrameRun, RunCommandsReachTheMainViewFromTheOtherPanes) {
    pvtest::RunFixture f;
    CMainFrame& frame = *f.frame;
    QApplication::setActiveWindow(&frame);
    // From the HTML pane: the view becomes the active pane and begins.
    frame.htmlView()->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(frame.activePane(), 2);
    ASSERT_TRUE(frame.commands().dispatch(CPravolinView::BeginTestId));
    EXPECT_EQ(f.doc->Running, 1);
    EXPECT_EQ(frame.activePane(), 1);
    // Stop from the HTML pane too.
    frame.htmlView()->setFocus();
    QApplication::processEvents();
    frame.commands().dispatch(CPravolinView::StopTestId);
    EXPECT_EQ(f.doc->Running, 0);

    // The task bar keeps Begin Test to itself: nothing happens.
    frame.taskBar()->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(frame.activePane(), 0);
    frame.commands().dispatch(CPravolinView::BeginTestId);
    EXPECT_EQ(f.doc->Running, 0);
}

// F2 before a listener has logged in: Begin Test is disabled and the key says
// once, from any pane, how to log in; logged in, F2 begins and says nothing.
TEST(FrameRun, F2BeforeALogInSaysHowToLogInAndAfterItBegins) {
    pvtest::RunFixture f;
    CMainFrame& frame = *f.frame;
    QApplication::setActiveWindow(&frame);
    f.doc->LoggedIn = 0;
    frame.updateCommandStates();
    ASSERT_FALSE(frame.action(CPravolinView::BeginTestId)->isEnabled());
    QWidget* panes[] = {frame.view(), frame.htmlView(), frame.taskBar()};
    for (QWidget* pane : panes) {
        pane->setFocus();
        QApplication::processEvents();
        f.sink->clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        EXPECT_EQ(f.sink->texts(), std::vector<std::string>{CMainFrame::LogInFirstText}) << pane->objectName().toStdString();
        EXPECT_EQ(f.doc->Running, 0);
    }
    // The way the text names is there: the File menu's item and the
    // toolbar's first button.
    QAction* logIn = frame.action(pvcmd::LogIn);
    ASSERT_TRUE(logIn);
    EXPECT_EQ(logIn->text().remove('&'), "Log In and/or Select Session");
    EXPECT_TRUE(frame.fileMenu()->actions().contains(logIn));
    EXPECT_EQ(frame.ToolBar()->actions().value(0), logIn);

    // Logged in, but on a task list (Begin Test waits for a task): no word
    // about logging in.
    f.doc->LoggedIn = 1;
    f.doc->DisplayMode = 123;
    frame.updateCommandStates();
    f.sink->clear();
    frame.view()->setFocus();
    QTest::keyClick(frame.view(), Qt::Key_F2);
    EXPECT_TRUE(f.sink->entries().empty());
    EXPECT_EQ(f.doc->Running, 0);

    f.doc->DisplayMode = 0;
    frame.updateCommandStates();
    QTest::keyClick(frame.view(), Qt::Key_F2);
    EXPECT_EQ(f.doc->Running, 1);
    EXPECT_TRUE(f.sink->entries().empty());
}
