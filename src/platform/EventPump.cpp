#include "platform/EventPump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace pv {

namespace {

// The pumps under way that hold or drop the user's input, innermost last,
// each with the event-loop level it runs at: a modal window that a handler
// opens meanwhile runs a loop of its own one level deeper, and there input is
// served as usual (Qt blocks what the modal window blocks).
class WaitInput : public QObject {
public:
    using QObject::QObject;
    struct Pump {
        Input input;
        int loopLevel;
        const std::function<bool(QObject*, QEvent*)>* served;  // the pump's own, or null: the program's
    };
    std::vector<Pump> pumps;
    std::function<bool(QObject*, QEvent*)> served;

    // What the innermost pump of this loop level does with input.
    Input current() const {
        if (pumps.empty() || pumps.back().loopLevel != QThread::currentThread()->loopLevel()) return Input::Served;
        return pumps.back().input;
    }
    // Whether a StopOnly pump delivers this input.
    bool serves(QObject* receiver, QEvent* event) const {
        const std::function<bool(QObject*, QEvent*)>* test = pumps.back().served ? pumps.back().served : &served;
        return *test && (*test)(receiver, event);
    }

protected:
    // A StopOnly pump drops the input where it reaches a widget (the window
    // that takes it from the window system first finds the widget under the
    // mouse or with the focus), so the test sees the widget it is meant for.
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (!receiver->isWidgetType() || current() != Input::StopOnly) return false;
        const bool shortcut = event->type() == QEvent::ShortcutOverride;
        if (!shortcut && !isUserInput(event->type())) return false;
        if (serves(receiver, event)) return false;
        // A key's shortcut override is claimed for the widget, so that no
        // shortcut fires; the key itself is then dropped.
        if (shortcut) event->accept();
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
};

// The application's record of waiting pumps, or null off its thread or without one.
WaitInput* waitInput() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return nullptr;
    static QPointer<WaitInput> w;
    if (!w) w = new WaitInput(app);
    return w.data();
}

void pumpWithInput(WaitInput& w, Input input, const std::function<bool(QObject*, QEvent*)>* served = nullptr) {
    if (w.pumps.empty()) QCoreApplication::instance()->installEventFilter(&w);
    w.pumps.push_back({input, QThread::currentThread()->loopLevel(), served});
    // Held: the window system's input stays in its queue. StopOnly: it is
    // taken in, and the filter drops what is not served.
    QCoreApplication::processEvents(input == Input::Held ? QEventLoop::ExcludeUserInputEvents
                                                          : QEventLoop::AllEvents);
    w.pumps.pop_back();
    if (w.pumps.empty()) QCoreApplication::instance()->removeEventFilter(&w);
    // The input left in the queue is taken by the next turn of a loop that
    // takes input only once the event dispatcher is woken (Qt's glib
    // dispatcher looks at the window system's queue only then): wake it, so
    // that the input comes when the wait is over, not at the next event.
    if (input == Input::Held)
        if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) d->wakeUp();
}

}  // namespace

void pumpEvents() {
    WaitInput* w = waitInput();
    if (!w) return;
    const Input input = w->current();
    if (input == Input::Served)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    else
        pumpWithInput(*w, input, w->pumps.back().served);
}

void pumpEventsButInput(Input held) {
    if (held == Input::Served) {
        pumpEvents();
        return;
    }
    if (WaitInput* w = waitInput()) pumpWithInput(*w, held);
}

void pumpEventsServing(const std::function<bool(QObject* receiver, QEvent* event)>& served) {
    if (WaitInput* w = waitInput()) pumpWithInput(*w, Input::StopOnly, &served);
}

void setServedWhileHeld(std::function<bool(QObject* receiver, QEvent* event)> served) {
    if (WaitInput* w = waitInput()) w->served = std::move(served);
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
