// Work of the program's own that the window waits for keeps to itself. While
// Synchronize moves a listener's data on this computer off the window's
// thread, or while it waits for a central server that does not answer yet
// (a real cluster), Log Out and Synchronize pressed in the menus and Log In
// pressed on the toolbar by their accessibility actions (as a screen reader
// presses them, past the input queue) are refused: the listener stays signed
// in, one Synchronize runs and says what it did. The main window closed
// meanwhile closes once the work is over and its message answered, its close
// prompt asked then.
#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QTimer>
#include <QToolBar>

#include <atomic>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "frame/ui/MainFrame.h"
#include "results/AccountDesk.h"
#include "results/CentralServer.h"
#include "results/WorkAside.h"
#include "run/ui/RunTestSupport.h"
#include "support/CentralLogIn.h"
#include "support/ModalMessages.h"
#include "support/PgCluster.h"
#include "support/StoppedProcesses.h"
#include "support/WindowInput.h"

namespace {

const char* const kNothingToDo =
    "The Central Server and the Local PC already hold the same data: nothing was to be synchronized.";

// The accessible interface of `action`'s item in `menu`, as a screen reader finds it.
QAccessibleInterface* menuItem(QMenu* menu, QAction* action) {
    QAccessibleInterface* m = QAccessible::queryAccessibleInterface(menu);
    if (!m) return nullptr;
    for (int i = 0; i < m->childCount(); ++i)
        if (QAccessibleInterface* c = m->child(i); c && c->object() == action) return c;
    return nullptr;
}

// Presses `item` by its accessibility action; false when it has none.
bool press(QAccessibleInterface* item) {
    if (!item || !item->actionInterface()) return false;
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

// Where Synchronize is held for a while: its local work off the window's
// thread, or its first exchange with the server; and whether the commands are
// pressed then, or the main window only closed.
struct Hold {
    const char* name;
    bool server;
    bool presses;
};

void PrintTo(const Hold& hold, std::ostream* out) { *out << hold.name; }

class SynchronizeHeld : public ::testing::TestWithParam<Hold> {};

TEST_P(SynchronizeHeld, RefusesTheCommandsPressedByAScreenReaderAndTheWindowClosesAfterItsEnd) {
    const Hold hold = GetParam();
    pvtest::PgCluster cluster;
    if (!cluster.available()) GTEST_SKIP() << cluster.why();
    ASSERT_TRUE(cluster.running());
    ASSERT_TRUE(cluster.addListener("lena", "Lind", "Lena", "lena's pw"));
    pvtest::RunFixture f;
    CPravolinDoc& d = *f.doc;
    // A time-out far beyond the hold.
    pvtest::pointAtServer(f.folder, cluster.port(), 30);
    pvtest::serverModeLoggedOut(d);
    ASSERT_NO_FATAL_FAILURE(pvtest::logInToServer(d, "lena", "lena's pw"));
    ASSERT_TRUE(CAccountDesk::Server());
    int logIns = 0;
    CAccountDesk::SetPicker([&logIns](CAccountDesk&) {
        ++logIns;
        return 0;
    });
    CMainFrame& frame = *f.frame;
    std::vector<std::size_t> prompts;  // how many messages had come at each close prompt
    pvtest::ScopedModalMessages messages(400);
    frame.setCloseGuard([&prompts, &messages] {
        prompts.push_back(messages->texts.size());
        return true;
    });
    QAction* logOut = frame.action(pvcmd::LogOut);
    QAction* sync = frame.action(pvcmd::Synchronize);
    QAction* logIn = frame.action(pvcmd::LogIn);
    frame.updateCommandStates();
    ASSERT_TRUE(logOut->isEnabled() && sync->isEnabled() && logIn->isEnabled());
    QAccessibleInterface* logOutItem = menuItem(frame.fileMenu(), logOut);
    QAccessibleInterface* syncItem = menuItem(frame.serverMenu(), sync);
    QAccessibleInterface* logInButton = QAccessible::queryAccessibleInterface(frame.ToolBar()->widgetForAction(logIn));
    ASSERT_TRUE(logOutItem && syncItem && logInButton);

    // The hold, until released.
    std::atomic<bool> released{false};
    std::atomic<int> heldAside{0};
    std::unique_ptr<pvtest::StoppedProcesses> frozen;
    if (hold.server) {
        frozen = std::make_unique<pvtest::StoppedProcesses>(
            std::vector<int>{PQbackendPID(CAccountDesk::Server()->Connection())});
        ASSERT_EQ(frozen->count(), 1u);
    } else {
        pv::setAsideStart([&released, &heldAside] {
            ++heldAside;
            while (!released.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        });
    }
    auto release = [&] {
        released = true;
        if (frozen) frozen->thaw();
    };
    // Once the work has been held for 0.3 s: the three pressed, the window
    // closed; the hold ends 0.9 s later (a toolbar button pressed so clicks
    // a moment later), or in any case after 20 s.
    int enabledDuring = 0, pressed = 0;
    bool done = false;
    QElapsedTimer clock;
    clock.start();
    qint64 heldSince = -1;
    QTimer look;
    look.setInterval(5);
    QObject::connect(&look, &QTimer::timeout, [&] {
        const bool holding = hold.server ? CAccountDesk::Server() && CAccountDesk::Server()->Waiting()
                                         : heldAside.load() > 0;
        if (done || !holding) return;
        if (heldSince < 0) heldSince = clock.elapsed();
        if (clock.elapsed() - heldSince < 300) return;
        done = true;
        for (QAction* a : {logOut, sync, logIn}) enabledDuring += a->isEnabled();
        if (hold.presses) {
            pressed += press(logOutItem);
            pressed += press(syncItem);
            pressed += press(logInButton);
        }
        pvtest::queueClose(&frame);
        QTimer::singleShot(900, &frame, release);
    });
    look.start();
    QTimer::singleShot(20000, &frame, release);

    sync->trigger();
    look.stop();
    release();
    pv::setAsideStart({});
    ASSERT_TRUE(done) << "the work was not held";
    ASSERT_EQ(pressed, hold.presses ? 3 : 0);
    if (!hold.server) {
        EXPECT_GE(heldAside.load(), 1);
    }
    EXPECT_EQ(enabledDuring, 0) << "offered during the work";
    EXPECT_EQ(messages->texts, std::vector<std::string>{kNothingToDo});
    EXPECT_TRUE(CAccountDesk::Server()) << "signed out during the work";
    EXPECT_EQ(d.LoggedIn, 1);
    EXPECT_EQ(logIns, 0) << "the Log In window opened during the work";

    // The close comes now that the work and its message are over.
    EXPECT_TRUE(QTest::qWaitFor([&frame] { return !frame.isVisible(); }, 10000)) << "the close was lost";
    EXPECT_EQ(prompts, std::vector<std::size_t>{1u});
    CAccountDesk::SetPicker({});
    CAccountDesk().LogOut();
}

INSTANTIATE_TEST_SUITE_P(Holds, SynchronizeHeld,
                         ::testing::Values(Hold{"LocalWorkPressed", false, true}, Hold{"LocalWorkClosed", false, false},
                                           Hold{"ServerWaitPressed", true, true}, Hold{"ServerWaitClosed", true, false}),
                         [](const ::testing::TestParamInfo<Hold>& i) { return i.param.name; });

}  // namespace
