// The main frame's panes: sizes from the document and locked splitter bars.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitterHandle>
#include <QToolBar>
#include <QUrl>
#include <set>

#include "document/PravolinDoc.h"
#include "frame/ui/LockSplitterWnd.h"
#include "frame/ui/MainFrame.h"
#include "frame/ui/ShowHtmlView.h"
#include "platform/ui/Picture.h"
#include "run/MainScreenLayout.h"
#include "platform/MessageSink.h"
#include "support/PixelProbe.h"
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
    for (int percent : {80, 90, 100}) {
        doc.MainRowPercent = percent;
        frame.layoutPanes();
        EXPECT_NEAR(mainShare(), percent / 100.0, 0.02) << percent;
        EXPECT_FALSE(frame.InnerSplitter()->isLocked());
    }
    // A small share leaves the main view its minimum.
    doc.MainRowPercent = 2;
    frame.layoutPanes();
    EXPECT_EQ(frame.InnerSplitter()->sizes()[0], CMainFrame::MainViewMinimumHeight);
}

// The web pages of the Help and Module menus give the HTML pane the room,
// but the main view keeps a height that shows the main screen's logo whole;
// the bar between them can be dragged, and a dragged split stays when the
// window is resized.
TEST_F(FrameTest, WebPagesLeaveTheMainViewUsableAndTheirPaneCanBeResized) {
    CShowHtmlView::setExternalOpener([](const QUrl&) { return true; });
    const int logo = pv::bitmapResource(pv::LogoBitmapId).height();
    ASSERT_GT(logo, 0);
    auto item = [](QMenu* menu, int id) -> QAction* {
        for (QAction* a : menu->actions())
            if (a->data().toInt() == id) return a;
        return nullptr;
    };
    CLockSplitterWnd* inner = frame.InnerSplitter();
    const std::pair<QMenu*, int> commands[] = {{frame.helpMenu(), pvcmd::HowToUse},
                                               {frame.helpMenu(), pvcmd::CheckForUpdate},
                                               {frame.moduleMenu(), pvcmd::CheckAdditionalModules}};
    for (const auto& [menu, id] : commands) {
        doc.MainRowPercent = 80;
        frame.layoutPanes();
        QAction* a = item(menu, id);
        ASSERT_TRUE(a) << id;
        a->trigger();
        QApplication::processEvents();
        const QList<int> s = inner->sizes();
        EXPECT_GE(s[0], logo + 20) << id;  // the logo with room above and below
        EXPECT_GT(s[1], 2 * s[0]) << id;   // and the page has the most of the column
        EXPECT_FALSE(inner->isLocked()) << id;
    }

    // Dragged down, the pane is smaller; the window resized, the split stays.
    dragBar(inner, 150);
    const QList<int> dragged = inner->sizes();
    EXPECT_NEAR(dragged[0], CMainFrame::MainViewMinimumHeight + 150, 10);
    const double share = double(dragged[0]) / (dragged[0] + dragged[1]);
    frame.resize(1000, 700);
    QApplication::processEvents();
    EXPECT_NEAR(mainShare(), share, 0.02);
    // Dragged up past its minimum, the main view keeps the minimum.
    dragBar(inner, -600);
    EXPECT_EQ(inner->sizes()[0], CMainFrame::MainViewMinimumHeight);
    const double least = mainShare();
    frame.resize(1000, 800);
    QApplication::processEvents();
    EXPECT_GE(inner->sizes()[0], CMainFrame::MainViewMinimumHeight);
    EXPECT_NEAR(mainShare(), least, 0.02);
    CShowHtmlView::setExternalOpener(nullptr);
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

// The toolbar: Log In | Print, Confusion Matrix, Progress Charts | Preview |
// Begin, Pause, Stop, each button showing its picture of the strips in the
// look of its state (normal, or grey when disabled) on the button face.
TEST_F(FrameTest, TheToolbarShowsItsPicturesInGroups) {
    QToolBar* bar = frame.ToolBar();
    std::vector<int> ids;
    for (QAction* a : bar->actions()) ids.push_back(a->isSeparator() ? 0 : a->data().toInt());
    EXPECT_EQ(ids, (std::vector<int>{32885, 0, 57608, 32775, 32872, 0, 32817, 0, 32771, 32773, 32772}));

    // The pictures come in the strips' order: the hot look at a spot of each.
    struct Spot {
        int id;
        QPoint at;
        QRgb colour;
    };
    auto actionOf = [bar](int id) -> QAction* {
        for (QAction* a : bar->actions())
            if (!a->isSeparator() && a->data().toInt() == id) return a;
        return nullptr;
    };
    for (const Spot& s : {Spot{32885, {26, 32}, qRgb(40, 90, 200)}, Spot{57608, {30, 25}, qRgb(110, 115, 130)},
                          Spot{32775, {17, 9}, qRgb(30, 60, 170)}, Spot{32872, {48, 30}, qRgb(200, 40, 40)},
                          Spot{32817, {13, 24}, qRgb(20, 40, 120)}, Spot{32771, {30, 24}, qRgb(30, 170, 50)},
                          Spot{32773, {22, 24}, qRgb(30, 90, 200)}, Spot{32772, {32, 24}, qRgb(210, 30, 30)}}) {
        QAction* a = actionOf(s.id);
        ASSERT_NE(a, nullptr) << s.id;
        const QImage hot = a->icon().pixmap(QSize(64, 48), QIcon::Active).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(hot.size(), QSize(64, 48)) << s.id;
        EXPECT_EQ(hot.pixel(s.at) & 0xFFFFFF, s.colour & 0xFFFFFF) << s.id;
        // Light grey became the button face; nothing black is left.
        EXPECT_EQ(hot.pixel(1, 1) & 0xFFFFFF, frame.palette().color(QPalette::Button).rgb() & 0xFFFFFF) << s.id;
        EXPECT_EQ(pvtest::countPixels(hot, [](QRgb c) { return (c & 0xFFFFFF) == 0 && qAlpha(c) == 255; }), 0);
        EXPECT_FALSE(a->isIconVisibleInMenu());

        // The button shows the picture of its state.
        QWidget* button = bar->widgetForAction(a);
        ASSERT_NE(button, nullptr);
        const QImage shown = pvtest::shot(*button);
        const QImage expected =
            a->icon().pixmap(QSize(64, 48), a->isEnabled() ? QIcon::Normal : QIcon::Disabled).toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb face = expected.pixel(1, 1);
        std::set<QRgb> colours;
        int drawn = 0;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                if (expected.pixel(x, y) != face) {
                    colours.insert(expected.pixel(x, y));
                    ++drawn;
                }
        ASSERT_GT(drawn, 100) << s.id;
        EXPECT_GT(pvtest::countPixels(shown, [&](QRgb c) { return colours.count(c) > 0; }), drawn * 3 / 4) << s.id;
    }
}
