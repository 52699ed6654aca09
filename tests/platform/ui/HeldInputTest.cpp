// Pumping events while holding the user's input: keys and clicks that reach
// the program during such a pump wait for the next full pump and then arrive
// in their order; a modal window opened meanwhile is operated as usual.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/EventPump.h"

namespace {

TEST(HeldInput, KeysTypedDuringAHoldingPumpArriveAtTheNextFullPump) {
    QLineEdit edit;
    edit.show();
    QApplication::processEvents();
    int ticks = 0;
    QTimer::singleShot(0, &edit, [&] {
        ++ticks;
        QTest::keyClicks(&edit, "ab");
        QTest::keyClicks(&edit, "c");
    });
    pv::pumpEventsButInput();
    EXPECT_EQ(ticks, 1);  // timers are served
    EXPECT_EQ(edit.text(), QString());
    // A full pump inside a holding pump holds as well.
    QTimer::singleShot(0, &edit, [&] {
        QTest::keyClicks(&edit, "d");
        pv::pumpEvents();
        ++ticks;
    });
    pv::pumpEventsButInput();
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(edit.text(), QString());
    pv::pumpEvents();
    EXPECT_EQ(edit.text(), QStringLiteral("abcd"));
}

// After a wait the program returns to its own event loop, which serves the
// input held meanwhile.
TEST(HeldInput, HeldInputReachesItsWidgetThroughTheProgramsOwnLoop) {
    QLineEdit edit;
    edit.show();
    QApplication::processEvents();
    QTimer::singleShot(0, &edit, [&edit] { QTest::keyClicks(&edit, "xy"); });
    pv::pumpEventsButInput();
    EXPECT_EQ(edit.text(), QString());
    QApplication::processEvents();
    EXPECT_EQ(edit.text(), QStringLiteral("xy"));
}

TEST(HeldInput, AClickHeldForAWidgetThatIsGoneIsDropped) {
    auto* button = new QPushButton("x");
    button->show();
    QApplication::processEvents();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
    pv::pumpEventsButInput();
    EXPECT_EQ(clicks, 0);
    delete button;
    pv::pumpEvents();
    EXPECT_EQ(clicks, 0);
}

TEST(HeldInput, AModalWindowOpenedDuringAHoldGetsItsInput) {
    QString typed;
    QTimer::singleShot(0, [&typed] {
        QDialog dialog;
        auto* edit = new QLineEdit(&dialog);
        (new QVBoxLayout(&dialog))->addWidget(edit);
        QTimer::singleShot(0, &dialog, [&dialog, edit] {
            QTest::keyClicks(edit, "ok");
            dialog.accept();
        });
        // A safety net: the dialog never stays open.
        QTimer::singleShot(30000, &dialog, [&dialog] { dialog.reject(); });
        dialog.exec();
        typed = edit->text();
    });
    pv::pumpEventsButInput();
    EXPECT_EQ(typed, QStringLiteral("ok"));
}

TEST(HeldInput, AWaitThatHoldsInputServesTimersAndHoldsClicks) {
    QPushButton button("x");
    button.show();
    QApplication::processEvents();
    int clicks = 0, ticks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&clicks] { ++clicks; });
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks == 2) QTest::mouseClick(&button, Qt::LeftButton);
    });
    timer.start(1);
    EXPECT_TRUE(pv::waitUntil([&ticks] { return ticks >= 5; }, {}, 60000, 1, pv::Input::Held));
    timer.stop();
    EXPECT_EQ(clicks, 0);
    pv::pumpEvents();
    EXPECT_EQ(clicks, 1);
}

}  // namespace
