#pragma once
// Runs fn(0..count-1) on up to `threads` threads (0: one per hardware
// thread): the calling thread and helpers from a small pool that lives for
// the whole program, so a call costs no thread start. Each index runs
// exactly once; the calls are independent, so the result does not depend on
// the number of threads. A call made while the pool is busy (from another
// thread, or from inside fn) runs its indices on the calling thread. The
// first exception thrown by fn is rethrown to the caller once every index
// has finished or been skipped.
#include <algorithm>
#include <cstddef>
#include <thread>
#include <type_traits>

namespace pv::dsp {

using IndexCall = void (*)(void* context, std::size_t index);

// Runs call(context, i) for every i < count on the caller and `helpers`
// pool threads.
void runOnPool(std::size_t count, std::size_t helpers, IndexCall call, void* context);

template <class Fn>
void parallelFor(std::size_t count, int threads, Fn&& fn)
{
    std::size_t workers = threads > 0 ? static_cast<std::size_t>(threads)
                                      : std::max(1u, std::thread::hardware_concurrency());
    workers = std::min(workers, count);
    if (workers <= 1) {
        for (std::size_t i = 0; i < count; ++i)
            fn(i);
        return;
    }
    using F = std::remove_reference_t<Fn>;
    runOnPool(
        count, workers - 1, [](void* c, std::size_t i) { (*static_cast<F*>(c))(i); },
        const_cast<void*>(static_cast<const void*>(&fn)));
}

}  // namespace pv::dsp
