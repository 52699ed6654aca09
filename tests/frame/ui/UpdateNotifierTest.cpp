// The main view's look at the update check: a newer version slides in the
// notifier with the program's text; the same version or a failed check shows
// nothing; the look stops once the check is done.
#include <QApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include "document/PravolinDoc.h"
#include "frame/UpdateCheck.h"
#include "frame/ui/TaskbarNotifier.h"
#include "platform/MessageSink.h"
#include "platform/ui/Picture.h"
#include "run/ui/PravolinView.h"
#include "support/LocalHttpServer.h"
#include "support/TestFolder.h"

using pvtest::LocalHttpServer;

namespace {

class UpdateNotifierTest : public ::testing::Test {
protected:
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    CPravolinDoc doc;
    CPravolinView view{doc};

    // Starts the check and looks as the timer does until it is done.
    void checkAgainst(const std::string& address)
    {
        view.StartUpdateCheck(address);
        ASSERT_TRUE(view.UpdateCheckTimerActive());
        QElapsedTimer t;
        t.start();
        while (!view.UpdateCheck()->Done() && t.elapsed() < 15000) QApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(view.UpdateCheck()->Done());
        view.OnUpdateCheckTimer();
        EXPECT_FALSE(view.UpdateCheckTimerActive());
        EXPECT_TRUE(sink->entries().empty());
    }
};

}  // namespace

TEST_F(UpdateNotifierTest, NewerVersionSlidesInTheNotifier) {
    LocalHttpServer server(LocalHttpServer::Mode::Text, "6.01.02\n");
    checkAgainst(server.url());
    ASSERT_NE(view.Notifier(), nullptr);
    EXPECT_NE(view.Notifier()->state(), CTaskbarNotifier::Hidden);
    EXPECT_EQ(view.Notifier()->text().toStdString(), "New Version\n 6.01.02 \nis available!");
    EXPECT_TRUE(view.Notifier()->isVisible());
    // Its skin: a framed, shaded panel with the band of the logo's colours at
    // the top; the pure green round it is see-through.
    CTaskbarNotifier& n = *view.Notifier();
    EXPECT_EQ(n.size(), QSize(260, 110));
    const QImage shown = n.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.pixel(40, 10), qRgb(230, 120, 20));
    EXPECT_EQ(shown.pixel(130, 10), qRgb(40, 160, 70));
    EXPECT_EQ(shown.pixel(220, 10), qRgb(30, 110, 210));
    EXPECT_EQ(shown.pixel(1, 55), qRgb(20, 40, 120));  // the frame
    EXPECT_FALSE(n.mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(n.mask().contains(QPoint(259, 109)));
    EXPECT_TRUE(n.mask().contains(QPoint(130, 55)));
    EXPECT_EQ(n.textRect(), QRect(QPoint(30, 20), QPoint(230, 90)));
}

TEST_F(UpdateNotifierTest, SameVersionOrNoServerShowsNothing) {
    LocalHttpServer same(LocalHttpServer::Mode::Text, "5.05.03");
    checkAgainst(same.url());
    EXPECT_EQ(view.Notifier()->state(), CTaskbarNotifier::Hidden);
    EXPECT_FALSE(view.Notifier()->isVisible());
}

TEST_F(UpdateNotifierTest, UnreachableServerShowsNothing) {
    LocalHttpServer down(LocalHttpServer::Mode::Down);
    checkAgainst(down.url());
    EXPECT_EQ(view.Notifier()->state(), CTaskbarNotifier::Hidden);
}

TEST(TaskbarNotifier, AppearsStaysAndGoes) {
    CTaskbarNotifier n;
    n.SetSkin(pv::bitmapResource(498).image(), QColor(0, 255, 0));
    n.Show("hello", 30, 1000, 30);  // shown long enough for a late step of a busy machine to see it
    EXPECT_EQ(n.state(), CTaskbarNotifier::Appearing);
    QElapsedTimer t;
    t.start();
    bool sawShowing = false;
    while (n.state() != CTaskbarNotifier::Hidden && t.elapsed() < 30000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        sawShowing = sawShowing || n.state() == CTaskbarNotifier::Showing;
    }
    EXPECT_TRUE(sawShowing);
    EXPECT_EQ(n.state(), CTaskbarNotifier::Hidden);
    EXPECT_FALSE(n.isVisible());
    // The text stays inside the skin with its margins.
    EXPECT_EQ(n.textRect(), QRect(QPoint(30, 20), QPoint(n.skin().width() - 30, n.skin().height() - 20)));
}
