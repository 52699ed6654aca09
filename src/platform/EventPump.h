#pragma once
// Waiting the way the run engine waits: pump the waiting events, then test
// whether the same run is still alive. Works without widgets (QtCore's event
// loop); with no application object the pump only sleeps.
#include <cstdint>
#include <functional>

class QObject;

namespace pv {

// Dispatches the events waiting in the current thread's event loop. Inside a
// pump that holds input (a handler it runs pumping again) it holds input as
// well.
void pumpEvents();

// Whether a wait serves the user's input as it comes or holds it until the
// wait is over; HeldButStop holds it too but serves the run's own Stop and
// Pause at once (see setServedWhileHeld), so that a sound that plays can
// still be stopped.
enum class Input { Served, Held, HeldButStop };

// The same as pumpEvents, but with Held (or HeldButStop) the user's input
// (mouse, wheel, keys, touch) waits until the next full pump: for waits in
// the middle of an action that a click must not interleave with (the window
// still paints, timers still fire). The input is set aside where it reaches
// its widget, and goes back to the queue, in its order, when the outermost
// holding pump returns, for the next full pump or the program's own event
// loop. A modal window opened by a handler in the meantime runs its own loop
// and gets its input as usual.
void pumpEventsButInput(Input held = Input::Held);

// Names the controls whose input a HeldButStop wait serves at once (the run's
// Stop and Pause): a test on the widget that would receive a click or key.
// One test for the program; null: none.
void setServedWhileHeld(std::function<bool(QObject* receiver)> served);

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
// Input::Held or HeldButStop every pump holds the user's input
// (pumpEventsButInput).
bool waitUntil(const std::function<bool()>& done, const std::function<bool()>& alive,
               int timeoutMs = -1, int stepMs = 2, Input input = Input::Served);

}  // namespace pv
