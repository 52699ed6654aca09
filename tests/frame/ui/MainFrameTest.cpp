// The main frame's panes: sizes from the document and locked splitter bars.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitterHandle>

#include "document/PravolinDoc.h"
#include "frame/ui/LockSplitterWnd.h"
#include "frame/ui/MainFrame.h"
#include "platform/MessageSink.h"
#include "support/TestFolder.h"

namespace {

class FrameTest : public ::testing::Test {
protected:
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    CPravolinDoc doc;
    CMainFrame frame{doc};

    void SetUp() override
    {
        frame.resize(1000, 800);
        frame.show();
        QApplication::processEvents();
        frame.layoutPanes();
    }

    double mainShare()
    {
        const QList<int> s = frame.InnerSplitter()->sizes();
        return double(s[0]) / double(s[0] + s[1]);
    }

    // Presses on the bar between the two panes of `splitter`, drags it by
    // `delta` pixels and releases it.
    static void dragBar(CLockSplitterWnd* splitter, int delta)
    {
        QSplitterHandle* h = splitter->handle(1);
        const QPoint from = h->rect().center();
        const QPoint to = splitter->orientation() == Qt::Vertical ? from + QPoint(0, delta) : from + QPoint(delta, 0);
        auto send = [h](QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
            QMouseEvent e(type, QPointF(local), QPointF(h->mapToGlobal(local)), Qt::LeftButton, buttons,
                          Qt::NoModifier);
            QApplication::sendEvent(h, &e);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
};

}  // namespace

TEST_F(FrameTest, MainViewTakesItsShareOfTheRightColumn) {
    for (int percent : {80, 90, 2, 100}) {
        doc.MainRowPercent = percent;
        frame.layoutPanes();
        EXPECT_NEAR(mainShare(), percent / 100.0, 0.02) << percent;
        EXPECT_FALSE(frame.InnerSplitter()->isLocked());
    }
}

TEST_F(FrameTest, DuringARunTheHtmlPaneIsClosedAndItsBarCannotBeDragged) {
    doc.Running = 1;
    frame.layoutPanes();
    EXPECT_EQ(frame.InnerSplitter()->sizes()[1], 0);
    EXPECT_TRUE(frame.InnerSplitter()->isLocked());

    // After the run the rows follow MainRowPercent again.
    doc.Running = 0;
    frame.layoutPanes();
    EXPECT_NEAR(mainShare(), 0.80, 0.02);
    EXPECT_FALSE(frame.InnerSplitter()->isLocked());
}

TEST_F(FrameTest, ALockedBarIgnoresTheMouseAndAnUnlockedOneMoves) {
    CLockSplitterWnd* inner = frame.InnerSplitter();
    inner->SetLock(true);
    const QList<int> before = inner->sizes();
    dragBar(inner, -100);
    EXPECT_EQ(inner->sizes(), before);

    inner->SetLock(false);
    dragBar(inner, -100);
    EXPECT_LT(inner->sizes()[0], before[0] - 50);
}

TEST_F(FrameTest, TaskBarColumnFollowsItsWidthPercentOrFitsThePicturesWithAutoLayout) {
    CTaskGroupLayoutDlg& bar = doc.TaskGroupLayoutDlg;
    bar.TaskBarShowPictures = 0;
    bar.TaskBarAutoLayout = 0;
    bar.TaskBarWidthPercent = 20;
    frame.layoutPanes();
    const int W = frame.OuterSplitter()->width();
    EXPECT_NEAR(frame.OuterSplitter()->sizes()[0], W * 20 / 100, 3);
    EXPECT_FALSE(frame.OuterSplitter()->isLocked());

    // Automatic layout: the column is the widest picture plus one, and locked.
    bar.TaskBarShowPictures = 1;
    bar.TaskBarAutoLayout = 1;
    doc.LargestPictureWidth = 150;
    doc.LargestPictureHeight = 80;
    frame.layoutPanes();
    EXPECT_NEAR(frame.OuterSplitter()->sizes()[0], 151, 3);
    EXPECT_EQ(bar.TaskBarWidthPercent, static_cast<int>(150 * 100.0 / W + 1.5));
    EXPECT_TRUE(frame.OuterSplitter()->isLocked());
}

// A command's state follows the document within one turn of the event loop,
// without anyone asking the frame to refresh it.
TEST_F(FrameTest, CommandStatesFollowTheDocumentWithinOneEventLoopTurn) {
    pv::CommandTable& table = frame.commands();
    bool allowed = false;
    table.add(40001, [] {}, [&](pv::CommandState& s) {
        s.enabled = allowed;
        s.checked = allowed;
    });
    QAction* a = frame.testMenu()->addAction("probe");
    a->setData(40001);
    frame.updateCommandStates();
    ASSERT_FALSE(a->isEnabled());

    for (bool next : {true, false, true}) {
        allowed = next;
        // One turn: the loop may wait, takes one posted event and returns.
        QMetaObject::invokeMethod(&frame, [] {}, Qt::QueuedConnection);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        EXPECT_EQ(a->isEnabled(), next);
        EXPECT_EQ(a->isChecked(), next);
        // A loop pumping without waiting (the run's waits) updates as well.
        allowed = !next;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        EXPECT_EQ(a->isEnabled(), !next);
        allowed = next;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

TEST_F(FrameTest, BeginTestIsEnabledTheTurnALoadedTestCanBegin) {
    QAction* begin = frame.action(32771);
    ASSERT_NE(begin, nullptr);
    doc.ProjectLoaded = 0;
    doc.LoggedIn = 1;
    doc.Running = 0;
    doc.DisplayMode = 0;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    EXPECT_FALSE(begin->isEnabled());
    doc.ProjectLoaded = 1;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    EXPECT_TRUE(begin->isEnabled());
    doc.DisplayMode = 123;  // the task-list screen
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    EXPECT_FALSE(begin->isEnabled());
}
