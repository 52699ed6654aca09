#include "results/WorkAside.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <system_error>
#include <thread>

#include "results/ServerLink.h"

namespace pv {

void runAside(const std::function<void()>& work) {
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    std::thread worker;
    try {
        worker = std::thread([&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            done.store(true);
        });
    } catch (const std::system_error&) {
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
