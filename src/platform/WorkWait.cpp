#include "platform/WorkWait.h"

#include <chrono>
#include <utility>

namespace pv {

namespace {

using Clock = std::chrono::steady_clock;

// Each thread's own: the waits of a worker thread (none, as it is) would
// say nothing about the window's.
struct Waits {
    int depth = 0;
    Clock::time_point since;
    std::function<void()> onBegin;
};

Waits& waits() {
    thread_local Waits w;
    return w;
}

}  // namespace

WorkWait::WorkWait() {
    Waits& w = waits();
    if (w.depth++ > 0) return;
    w.since = Clock::now();
    if (w.onBegin) {
        // A copy: the callback may set another.
        const std::function<void()> begin = w.onBegin;
        begin();
    }
}

WorkWait::~WorkWait() { --waits().depth; }

bool WorkWait::active() { return waits().depth > 0; }

long long WorkWait::ageMs() {
    const Waits& w = waits();
    if (w.depth <= 0) return 0;
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - w.since).count();
}

void WorkWait::setOnBegin(std::function<void()> onBegin) { waits().onBegin = std::move(onBegin); }

}  // namespace pv
