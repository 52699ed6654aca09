/*
 * Runs each piece of work on a thread made for that call while the calling thread pumps events
 * about every 2 ms, then joins it and rethrows there whatever the work threw.
 */
#include "results/WorkAside.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/WorkWait.h"
#include "results/ServerLink.h"

namespace pv {

namespace {
std::function<void()>& asideStart() {
    static std::function<void()> start;
    return start;
}
}  // namespace

void setAsideStart(std::function<void()> start) { asideStart() = std::move(start); }

void runAside(const std::function<void()>& work) {
    // Nothing that the work uses goes, and nothing new begins, before its end.
    const WorkWait wait;
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    std::thread worker;
    const std::function<void()> start = asideStart();
    try {
        worker = std::thread([&] {
            try {
                if (start) start();
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            // Reached after a throw as well, since the catch swallows it into failure; otherwise
            // the loop below would never end.
            done.store(true);
        });
    } catch (const std::system_error&) {
        // Only a failed thread start lands here, as the thread's body catches everything itself,
        // so the work has not already run.
        work();  // no thread to spare
        return;
    }
    while (!done.load()) {
        CServerLink::pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace pv
