#pragma once
// Work on this computer's results database that may take a while (a whole
// list of a server's sessions, every record filed under another session)
// runs on a thread of its own, while the calling thread (the window's) waits
// for it as a wait for the central server does (CServerLink::pump): the
// window paints and its timers fire; the user's clicks and keys wait until
// the work is done, so that nothing new begins in its middle.
//
// The work owns what it uses for the time it runs (its own database
// connection); it is always waited for to its end, so whatever it refers to
// on the caller's stack outlives it. Without a thread to spare it runs on the
// calling thread.
#include <functional>

namespace pv {

void runAside(const std::function<void()>& work);

// For the tests: run on the work's thread before each piece of work (one
// that holds the work at that point for a while); null: none.
void setAsideStart(std::function<void()> start);

// The same for work with a result.
template <typename Work>
auto runAside(Work work) -> decltype(work()) {
    decltype(work()) result{};
    runAside(std::function<void()>([&] { result = work(); }));
    return result;
}

}  // namespace pv
