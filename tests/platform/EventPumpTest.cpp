/*
 * Checks waits that keep Qt events flowing, and the clock used to time them. A zero-delay timer
 * queues a change that can only happen once the wait itself pumps events, so the result shows both
 * the pumping and the reaction to it. Some waits watch a plain predicate, others a token handed
 * out by RunLife.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include "platform/Counter.h"
#include "platform/EventPump.h"

namespace {

TEST(EventPump, WaitStopsWhenAPostedEventEndsTheRun) {
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    bool alive = true;
    QTimer::singleShot(0, [&alive] { alive = false; });
    // The event is dispatched by the first pump, so the wait ends long before
    // its full length.
    const std::int64_t start = pv::counterNow();
    // False means the run died before the time was up; the 30-second bound below leaves a slow
    // machine ample room.
    EXPECT_FALSE(pv::waitPumping(60000, [&alive] { return alive; }, 10));
    EXPECT_LT(pv::counterMs(start, pv::counterNow()), 30000.0);
}

TEST(EventPump, WaitWithTheRunAliveRunsOutAndPumpsAtTheEnd) {
    int fired = 0;
    QTimer::singleShot(0, [&fired] { ++fired; });
    // Even a wait of zero length pumps once, and an empty predicate counts as alive.
    EXPECT_TRUE(pv::waitPumping(0, {}, 10));
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(pv::waitPumping(5, [] { return true; }, 1));
}

TEST(EventPump, RunTokensDieWhenTheRunEnds) {
    pv::RunLife life;
    EXPECT_FALSE(life.running());
    const auto first = life.begin();
    EXPECT_TRUE(life.alive(first));
    life.end();
    EXPECT_FALSE(life.alive(first));
    // This token must differ from the first, or a wait left over from the ended run would take the
    // new run for its own.
    const auto second = life.begin();
    EXPECT_TRUE(life.alive(second));
    EXPECT_FALSE(life.alive(first));  // a later run is not the old one's

    QTimer::singleShot(0, [&life] { life.end(); });
    EXPECT_FALSE(pv::waitForRun(60000, life, second, 10));
}

TEST(EventPump, WaitUntilDoneOrDead) {
    bool done = false;
    QTimer::singleShot(0, [&done] { done = true; });
    EXPECT_TRUE(pv::waitUntil([&done] { return done; }, {}, 60000, 2));

    bool alive = true;
    QTimer::singleShot(0, [&alive] { alive = false; });
    EXPECT_FALSE(pv::waitUntil([] { return false; }, [&alive] { return alive; }, -1, 2));

    EXPECT_FALSE(pv::waitUntil([] { return false; }, {}, 0, 2));
}

TEST(Counter, FrequencyAndMilliseconds) {
    EXPECT_EQ(pv::counterFrequency(), 1000000000);
    // Ticks are nanoseconds, so 1500000 of them make 1.5 ms.
    EXPECT_DOUBLE_EQ(pv::counterMs(0, 1500000), 1.5);
    const std::int64_t a = pv::counterNow();
    const std::int64_t b = pv::counterNow();
    // Two reads may fall on the same tick, so equality is allowed.
    EXPECT_GE(b, a);
    const std::int64_t m = pv::monotonicMs();
    EXPECT_GE(pv::monotonicMs(), m);
}

}  // namespace
