// The frame around a run: full-screen mode asked for by the project for the
// length of a run, and the toolbar's run commands reaching the main view
// from the other panes.
#include <gtest/gtest.h>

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
