#include "platform/CommandTable.h"

#include "platform/WorkWait.h"

namespace pv {

void CommandTable::add(int id, Handler handler, UpdateRule update) {
    if (single_.count(id) || findRange(id)) replaced_.push_back(id);
    single_[id] = {std::move(handler), std::move(update)};
}

void CommandTable::addRange(int first, int last, RangeHandler handler,
                            std::function<void(int, CommandState&)> update) {
    if (last < first) return;
    ranges_[first] = Range{last, std::move(handler), std::move(update)};
}

void CommandTable::remove(int id) {
    if (single_.erase(id) == 0) ranges_.erase(id);
}

const CommandTable::Range* CommandTable::findRange(int id) const {
    // The range with the greatest first id at or below `id` that still covers
    // it; earlier ranges are looked at too in case ranges overlap.
    auto it = ranges_.upper_bound(id);
    while (it != ranges_.begin()) {
        --it;
        if (it->second.last >= id) return &it->second;
    }
    return nullptr;
}

bool CommandTable::has(int id) const {
    auto it = single_.find(id);
    if (it != single_.end()) return static_cast<bool>(it->second.first);
    const Range* r = findRange(id);
    return r && r->handler;
}

bool CommandTable::dispatch(int id) {
    auto it = single_.find(id);
    if (it != single_.end()) {
        if (!it->second.first) return false;
        if (!state(id).enabled) return false;
        // A copy: the handler may change the table (even remove itself).
        Handler handler = it->second.first;
        handler();
        return true;
    }
    const Range* r = findRange(id);
    if (!r || !r->handler) return false;
    if (!state(id).enabled) return false;
    RangeHandler handler = r->handler;
    handler(id);
    return true;
}

CommandState CommandTable::state(int id) const {
    CommandState s = ruledState(id);
    // Nothing runs inside work of the program's own that is waited for: not
    // by a key or a click (they wait in the queue), nor by any other road.
    if (WorkWait::active()) s.enabled = false;
    return s;
}

CommandState CommandTable::ruledState(int id) const {
    CommandState s;
    auto it = single_.find(id);
    if (it != single_.end()) {
        if (!it->second.first) {
            s.enabled = false;
        } else if (it->second.second) {
            it->second.second(s);
        }
        return s;
    }
    const Range* r = findRange(id);
    if (!r || !r->handler) {
        // No handler takes the id: a menu item bound to it is shown disabled.
        s.enabled = false;
        return s;
    }
    if (r->update) r->update(id, s);
    return s;
}

}  // namespace pv
