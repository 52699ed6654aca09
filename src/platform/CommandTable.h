#pragma once
// One table of commands in place of message maps: command id -> handler,
// and an update rule that recomputes a command's enabled and checked state.
// The GUI binds menu items, buttons and shortcuts to ids; the run engine and
// the tests dispatch ids directly.
#include <functional>
#include <map>
#include <vector>

namespace pv {

struct CommandState {
    bool enabled = true;
    bool checked = false;
};

class CommandTable {
public:
    using Handler = std::function<void()>;
    using RangeHandler = std::function<void(int id)>;
    using UpdateRule = std::function<void(CommandState&)>;

    void add(int id, Handler handler, UpdateRule update = {});
    // Ids first..last (inclusive) handled by one handler given the id.
    void addRange(int first, int last, RangeHandler handler, std::function<void(int, CommandState&)> update = {});
    void remove(int id);
    bool has(int id) const;
    // Runs the handler; false when no handler takes the id or it is disabled.
    bool dispatch(int id);
    // The state by the update rule (enabled when there is no rule; disabled
    // when no handler takes the id). Every command is disabled, and so
    // refused, while work of the program's own is waited for (WorkWait).
    CommandState state(int id) const;
    // Ids added again while a handler already took them, in order: each
    // command is meant to be registered by one place only.
    const std::vector<int>& replacedIds() const { return replaced_; }

private:
    struct Range {
        int last;
        RangeHandler handler;
        std::function<void(int, CommandState&)> update;
    };
    std::map<int, std::pair<Handler, UpdateRule>> single_;
    std::map<int, Range> ranges_;  // keyed by first id
    std::vector<int> replaced_;
    const Range* findRange(int id) const;
    CommandState ruledState(int id) const;
};

}  // namespace pv
