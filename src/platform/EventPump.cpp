#include "platform/EventPump.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace pv {

namespace {

// The user's input set aside while a pump holds it. When the outermost
// holding pump returns it goes back to the event queue, in its order, each
// event to its receiver (one whose receiver is gone is dropped).
class HeldInput : public QObject {
public:
    using QObject::QObject;
    int depth = 0;             // pumps holding input, nested
    int loopLevel = 0;         // the event-loop level of the outermost of them
    bool servingStop = false;  // the innermost of them serves the run's Stop and Pause
    std::function<bool(QObject*)> served;

    bool holding() const { return depth > 0 && QThread::currentThread()->loopLevel() == loopLevel; }

    // Hands the held events back to the event queue, in their order.
    void release() {
        std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> events;
        events.swap(events_);
        for (auto& [receiver, event] : events)
            if (receiver) QCoreApplication::postEvent(receiver.data(), event.release());
    }

protected:
    // Input is held where it reaches a widget: the window that takes it from
    // the window system first hands it on (to the widget under the mouse or
    // with the focus), so grabs and focus stay right when it comes back.
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (!holding() || !receiver->isWidgetType()) return false;
        const bool shortcut = event->type() == QEvent::ShortcutOverride;
        if (!shortcut && !isUserInput(event->type())) return false;
        if (servingStop && served && served(receiver)) return false;
        if (shortcut) {
            // Claimed for the widget, so no shortcut fires now; the key itself
            // is held and tries the shortcuts again when it comes back.
            event->accept();
            return true;
        }
        events_.emplace_back(receiver, event->clone());
        return true;
    }

private:
    static bool isUserInput(QEvent::Type t) {
        switch (t) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
        }
    }

    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> events_;
};

// The application's holder of input, or null off its thread or without one.
HeldInput* heldInput() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return nullptr;
    static QPointer<HeldInput> held;
    if (!held) held = new HeldInput(app);
    return held.data();
}

void pumpHoldingInput(HeldInput& held, bool servingStop) {
    if (held.depth++ == 0) {
        held.loopLevel = QThread::currentThread()->loopLevel();
        QCoreApplication::instance()->installEventFilter(&held);
    }
    const bool outerServing = held.servingStop;
    held.servingStop = servingStop;
    // The window system's input is taken in as well: the filter holds it at
    // its widget, unless it is for the Stop or Pause that this wait serves.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    held.servingStop = outerServing;
    if (--held.depth == 0) {
        QCoreApplication::instance()->removeEventFilter(&held);
        // Back in the queue, the input waits for whichever loop serves input
        // next (a holding pump that comes first sets it aside again).
        held.release();
    }
}

}  // namespace

void pumpEvents() {
    HeldInput* held = heldInput();
    if (!held) return;
    if (held->holding()) {
        pumpHoldingInput(*held, held->servingStop);
        return;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void pumpEventsButInput(Input held) {
    if (held == Input::Served) {
        pumpEvents();
        return;
    }
    if (HeldInput* h = heldInput()) pumpHoldingInput(*h, held == Input::HeldButStop);
}

void setServedWhileHeld(std::function<bool(QObject* receiver)> served) {
    if (HeldInput* h = heldInput()) h->served = std::move(served);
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
               int stepMs, Input input) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        pumpEventsButInput(input);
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
