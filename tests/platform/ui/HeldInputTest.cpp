// Pumping events while the user's input waits, sent the way the window
// system sends it. A holding pump leaves keys and clicks in the window
// system's queue: the next loop that takes input gets them, in their order,
// and a modal window opened meanwhile blocks them as it blocks any input for
// the windows behind it. A pump of a sound drops them, but for what it
// serves at once. Nothing is copied and sent again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <ctime>

#include "platform/EventPump.h"
#include "support/WindowInput.h"

namespace {

using pvtest::queueClick;
using pvtest::queueText;

// The program's own loop, for a moment.
void serveAMoment() { QTest::qWait(30); }

// A shown top-level window with a line edit that has the focus, and a button.
struct Window {
    QWidget top;
    QLineEdit* edit = new QLineEdit(&top);
    QPushButton* button = new QPushButton("x", &top);
    int clicks = 0;
    Window() {
        auto* layout = new QVBoxLayout(&top);
        layout->addWidget(edit);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        top.resize(300, 120);
        top.show();
        top.activateWindow();
        edit->setFocus();
        QApplication::processEvents();
    }
    QWindow* window() { return top.windowHandle(); }
};

TEST(HeldInput, KeysTypedDuringAHoldingPumpArriveAtTheNextFullPumpInTheirOrder) {
    Window w;
    int ticks = 0;
    QTimer::singleShot(0, &w.top, [&] {
        ++ticks;
        queueText("ab", w.window());
        queueText("c", w.window());
    });
    pv::pumpEventsButInput();
    EXPECT_EQ(ticks, 1);  // timers are served
    EXPECT_EQ(w.edit->text(), QString());
    // A full pump inside a holding pump holds as well.
    QTimer::singleShot(0, &w.top, [&] {
        queueText("d", w.window());
        pv::pumpEvents();
        ++ticks;
    });
    pv::pumpEventsButInput();
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(w.edit->text(), QString());
    serveAMoment();
    EXPECT_EQ(w.edit->text(), QStringLiteral("abcd"));
}

// After a wait the program returns to its own event loop, which serves the
// input held meanwhile.
TEST(HeldInput, HeldInputReachesItsWidgetThroughTheProgramsOwnLoop) {
    Window w;
    QTimer::singleShot(0, &w.top, [&w] { queueText("xy", w.window()); });
    pv::pumpEventsButInput();
    EXPECT_EQ(w.edit->text(), QString());
    serveAMoment();
    EXPECT_EQ(w.edit->text(), QStringLiteral("xy"));
}

// A click held for a widget that is gone meanwhile reaches nothing of it.
TEST(HeldInput, AClickHeldForAWidgetThatIsGoneIsLost) {
    Window w;
    QTimer::singleShot(0, &w.top, [&w] { queueClick(w.button); });
    pv::pumpEventsButInput();
    EXPECT_EQ(w.clicks, 0);
    delete w.button;
    serveAMoment();
    EXPECT_EQ(w.clicks, 0);
}

TEST(HeldInput, AModalWindowOpenedDuringAHoldGetsItsInput) {
    QString typed;
    QTimer::singleShot(0, [&typed] {
        QDialog dialog;
        auto* edit = new QLineEdit(&dialog);
        (new QVBoxLayout(&dialog))->addWidget(edit);
        QTimer::singleShot(0, &dialog, [&dialog] { queueText("ok", dialog.windowHandle()); });
        QTimer::singleShot(100, &dialog, [&dialog] { dialog.accept(); });
        // A safety net: the dialog never stays open.
        QTimer::singleShot(30000, &dialog, [&dialog] { dialog.reject(); });
        dialog.exec();
        typed = edit->text();
    });
    pv::pumpEventsButInput();
    EXPECT_EQ(typed, QStringLiteral("ok"));
}

// The case of a wait followed by a message: the click made on the window
// during the wait meets the modal window opened after it, which blocks it;
// it never reaches the window behind, neither then nor after.
TEST(HeldInput, AClickDuringAWaitIsBlockedByAModalWindowOpenedAfterIt) {
    for (pv::Input input : {pv::Input::Held, pv::Input::StopOnly}) {
        SCOPED_TRACE(input == pv::Input::Held ? "held" : "stop only");
        Window w;
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (++ticks == 3) queueClick(w.button);
        });
        timer.start(2);
        EXPECT_TRUE(pv::waitUntil([&ticks] { return ticks >= 20; }, {}, 60000, 1, input));
        timer.stop();
        EXPECT_EQ(w.clicks, 0);
        int clicksWhileOpen = -1;
        {
            QDialog box(&w.top);
            box.setModal(true);
            QTimer::singleShot(150, &box, [&] {
                clicksWhileOpen = w.clicks;
                box.accept();
            });
            QTimer::singleShot(30000, &box, [&box] { box.reject(); });
            box.exec();
        }
        serveAMoment();
        EXPECT_EQ(clicksWhileOpen, 0) << "the click reached the window behind the modal one";
        EXPECT_EQ(w.clicks, 0) << "the click arrived after the modal window";
    }
}

TEST(HeldInput, AWaitThatHoldsInputServesTimersAndHoldsClicks) {
    Window w;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks == 2) queueClick(w.button);
    });
    timer.start(1);
    EXPECT_TRUE(pv::waitUntil([&ticks] { return ticks >= 5; }, {}, 60000, 1, pv::Input::Held));
    timer.stop();
    EXPECT_EQ(w.clicks, 0);
    serveAMoment();
    EXPECT_EQ(w.clicks, 1);
}

// A wait of a sound drops the clicks and keys made meanwhile, for good, but
// serves at once what the program's test passes.
TEST(HeldInput, AWaitOfASoundDropsInputButServesWhatItIsToldTo) {
    Window w;
    QPushButton* stop = new QPushButton("stop", &w.top);
    w.top.layout()->addWidget(stop);
    QApplication::processEvents();
    int stops = 0, stopsDuringWait = 0;
    QObject::connect(stop, &QPushButton::clicked, [&stops] { ++stops; });
    pv::setServedWhileHeld([stop](QObject* receiver, QEvent*) { return receiver == stop; });
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (ticks == 2) {
            queueClick(w.button);
            queueText("ab", w.window());
        }
        if (ticks == 4) queueClick(stop);
        if (ticks == 10) stopsDuringWait = stops;
    });
    timer.start(2);
    EXPECT_TRUE(pv::waitUntil([&ticks] { return ticks >= 12; }, {}, 60000, 1, pv::Input::StopOnly));
    timer.stop();
    pv::setServedWhileHeld(nullptr);
    EXPECT_EQ(stopsDuringWait, 1) << "the served click waited";
    serveAMoment();
    EXPECT_EQ(w.clicks, 0);
    EXPECT_EQ(w.edit->text(), QString());
    EXPECT_EQ(stops, 1);
}

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The mouse moving over the window all through a long wait costs the
// program next to nothing: no input is taken up again and again. The bound
// is generous (a third of the time waited, where a pump that copies held
// input each time round takes more than the whole of it).
TEST(HeldInput, MouseMovesDuringALongWaitCostLittleTime) {
    for (pv::Input input : {pv::Input::Held, pv::Input::StopOnly}) {
        SCOPED_TRACE(input == pv::Input::Held ? "held" : "stop only");
        Window w;
        int moves = 0;
        QTimer mover;
        QObject::connect(&mover, &QTimer::timeout, [&] {
            for (int k = 0; k < 4; ++k, ++moves) pvtest::queueMove(&w.top, QPoint(10 + moves % 200, 40));
        });
        mover.start(1);
        QElapsedTimer wall;
        const double cpu0 = processCpuSeconds();
        wall.start();
        pv::waitUntil([&wall] { return wall.elapsed() >= 4000; }, {}, 60000, 2, input);
        const double cpu = processCpuSeconds() - cpu0;
        const double seconds = static_cast<double>(wall.elapsed()) / 1000.0;
        mover.stop();
        QApplication::processEvents();
        EXPECT_GT(moves, 1000);
        EXPECT_LT(cpu, seconds / 3) << cpu << " s of processor time in " << seconds << " s";
    }
}

}  // namespace
