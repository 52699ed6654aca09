#include "platform/EventPump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <thread>

namespace pv {

void pumpEvents() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void pumpEventsButInput() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

RunLife::Token RunLife::begin() {
    ++generation_;
    running_ = true;
    return generation_;
}

void RunLife::end() {
    ++generation_;
    running_ = false;
}

namespace {
using Clock = std::chrono::steady_clock;

void sleepAtMost(int stepMs, Clock::duration left) {
    Clock::duration step = std::chrono::milliseconds(std::max(stepMs, 1));
    std::this_thread::sleep_for(std::min(step, left));
}
}  // namespace

bool waitPumping(int ms, const std::function<bool()>& alive, int stepMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(ms, 0));
    for (;;) {
        pumpEvents();
        if (alive && !alive()) return false;
        Clock::duration left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) return true;
        sleepAtMost(stepMs, left);
    }
}

bool waitForRun(int ms, const RunLife& life, RunLife::Token token, int stepMs) {
    return waitPumping(ms, [&life, token] { return life.alive(token); }, stepMs);
}

bool waitUntil(const std::function<bool()>& done, const std::function<bool()>& alive, int timeoutMs,
               int stepMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        pumpEvents();
        if (done && done()) return true;
        if (alive && !alive()) return false;
        if (timeoutMs >= 0) {
            Clock::duration left = deadline - Clock::now();
            if (left <= Clock::duration::zero()) return false;
            sleepAtMost(stepMs, left);
        } else {
            sleepAtMost(stepMs, std::chrono::milliseconds(std::max(stepMs, 1)));
        }
    }
}

}  // namespace pv
