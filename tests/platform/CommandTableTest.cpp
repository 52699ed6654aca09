/*
 * Checks how a command table decides whether an id runs. Handlers are registered for a single id
 * or for a range, with an optional rule that fills in a CommandState, and dispatch reports whether
 * a handler ran. Captured counters and lists back up that return value by showing which handler
 * was called and how often.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/CommandTable.h"
#include "platform/WorkWait.h"

namespace {

TEST(CommandTable, DispatchRunsEnabledHandlersOnly) {
    pv::CommandTable table;
    int begun = 0;
    bool canBegin = false;
    // The rule reads canBegin by reference and is asked again at dispatch, so flipping the flag
    // takes effect without adding the command anew.
    table.add(100, [&] { ++begun; }, [&](pv::CommandState& s) { s.enabled = canBegin; });
    table.add(101, [&] { ++begun; });

    EXPECT_FALSE(table.dispatch(100));
    EXPECT_EQ(begun, 0);
    canBegin = true;
    EXPECT_TRUE(table.dispatch(100));
    EXPECT_TRUE(table.dispatch(101));  // no rule: enabled
    EXPECT_EQ(begun, 2);
    EXPECT_FALSE(table.dispatch(999));  // nobody takes it
    EXPECT_FALSE(table.state(999).enabled);

    table.remove(100);
    EXPECT_FALSE(table.has(100));
    EXPECT_FALSE(table.dispatch(100));
}

TEST(CommandTable, RangesGiveTheIdAndSingleIdsComeFirst) {
    pv::CommandTable table;
    std::vector<int> seen;
    // Both bounds belong to the range: 8899 runs and 8900 is refused.
    table.addRange(
        8800, 8899, [&](int id) { seen.push_back(id); },
        [](int id, pv::CommandState& s) {
            s.enabled = id != 8805;
            s.checked = id == 8801;
        });
    // 8850 lies inside the range too; the -1 in seen, where the range handler would push 8850,
    // proves which one ran.
    table.add(8850, [&] { seen.push_back(-1); });

    EXPECT_TRUE(table.dispatch(8800));
    EXPECT_TRUE(table.dispatch(8899));
    EXPECT_FALSE(table.dispatch(8805));
    EXPECT_FALSE(table.dispatch(8900));
    EXPECT_TRUE(table.dispatch(8850));
    EXPECT_EQ(seen, (std::vector<int>{8800, 8899, -1}));
    EXPECT_TRUE(table.state(8801).checked);
    EXPECT_FALSE(table.state(8802).checked);
    EXPECT_TRUE(table.has(8870));
    EXPECT_FALSE(table.has(8799));

    table.remove(8800);  // removes the range by its first id
    EXPECT_FALSE(table.has(8870));
    EXPECT_TRUE(table.has(8850));
}

TEST(CommandTable, AHandlerMayRemoveItself) {
    pv::CommandTable table;
    int calls = 0;
    // The entry is removed while its own callable is still executing, so dispatch must keep that
    // callable alive until it returns.
    table.add(5, [&] {
        ++calls;
        table.remove(5);
    });
    EXPECT_TRUE(table.dispatch(5));
    EXPECT_FALSE(table.dispatch(5));
    EXPECT_EQ(calls, 1);
}


// While work of the program's own is waited for, no command runs, whatever
// its rule says: each is disabled (its checked state kept) and refused; from
// the end of the outermost of nested waits on, each runs again.
TEST(CommandTable, NoCommandRunsWhileWorkIsWaitedFor) {
    pv::CommandTable table;
    int ran = 0;
    table.add(100, [&] { ++ran; }, [](pv::CommandState& s) { s.checked = true; });
    table.addRange(8800, 8899, [&](int) { ++ran; });
    {
        const pv::WorkWait outer;
        {
            // This wait ends at the closing brace, before the checks, so a plain flag cleared by
            // its destructor would fail them.
            const pv::WorkWait inner;
        }
        EXPECT_TRUE(pv::WorkWait::active());
        for (int id : {100, 8801}) {
            EXPECT_FALSE(table.state(id).enabled) << id;
            EXPECT_FALSE(table.dispatch(id)) << id;
        }
        EXPECT_TRUE(table.state(100).checked);
    }
    EXPECT_FALSE(pv::WorkWait::active());
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(table.dispatch(100));
    EXPECT_TRUE(table.dispatch(8801));
    EXPECT_EQ(ran, 2);
}

}  // namespace
