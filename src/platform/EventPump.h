#pragma once
// Waiting the way the run engine waits: pump the waiting events, then test
// whether the same run is still alive. Works without widgets (QtCore's event
// loop); with no application object the pump only sleeps.
#include <cstdint>
#include <functional>

class QEvent;
class QObject;

namespace pv {

// Dispatches the events waiting in the current thread's event loop. Inside a
// pump that holds or drops input (a handler it runs pumping again) it does
// the same with input.
void pumpEvents();

// What a wait does with the user's input (mouse, wheel, keys, touch) that
// reaches the program meanwhile. Nothing is ever copied and sent again: a
// copy would skip the blocking of a modal window opened after the wait.
//  Served:   delivered as it comes.
//  Held:     left in the window system's queue (Qt's ExcludeUserInputEvents)
//            for whichever loop takes input next; a modal window opened after
//            the wait blocks it as it blocks any input for the windows behind.
//  StopOnly: dropped, except what the test set by setServedWhileHeld passes
//            (the run's Stop and Pause), which is delivered at once: for the
//            waits of a sound, which a click must not outlive but which can
//            always be stopped.
// The window goes on painting and timers fire in every case.
enum class Input { Served, Held, StopOnly };

// The same as pumpEvents with Input::Held or Input::StopOnly.
void pumpEventsButInput(Input held = Input::Held);

// The same as pumpEventsButInput(Input::StopOnly), delivering the input that
// `served` names in place of the program's (a wait that one button of its
// window gives up).
void pumpEventsServing(const std::function<bool(QObject* receiver, QEvent* event)>& served);

// Names the input that a StopOnly wait delivers: a test on the object that
// would receive it (the widget under the mouse or with the focus) and the
// event. One test for the program; null: none.
void setServedWhileHeld(std::function<bool(QObject* receiver, QEvent* event)> served);

// A run's life: a generation counter that moves on when a run begins and when
// it is stopped or paused, so a wait begun in one run never mistakes a later
// run for its own.
class RunLife {
public:
    using Token = std::uint64_t;
    // Starts a new run; returns its token.
    Token begin();
    // Ends the current run (stop or pause): every outstanding token dies.
    void end();
    bool alive(Token t) const { return running_ && t == generation_; }
    bool running() const { return running_; }
    Token current() const { return generation_; }

private:
    Token generation_ = 0;
    bool running_ = false;
};

// Waits `ms` milliseconds in steps of at most `stepMs`, pumping events before
// each sleep; the last sleep is shortened to the time left. Returns false as
// soon as `alive()` is false (checked after every pump), true when the time ran
// out with the run still alive. A null `alive` means "always alive".
bool waitPumping(int ms, const std::function<bool()>& alive, int stepMs = 10);

// Same, for a run's token.
bool waitForRun(int ms, const RunLife& life, RunLife::Token token, int stepMs = 10);

// Pumps until `done()` is true, `alive()` is false, or `timeoutMs` passed
// (negative: no limit). Returns true when done() became true. With
// Input::Held or StopOnly every pump holds or drops the user's input
// (pumpEventsButInput).
bool waitUntil(const std::function<bool()>& done, const std::function<bool()>& alive,
               int timeoutMs = -1, int stepMs = 2, Input input = Input::Served);

}  // namespace pv
