/*
 * Shares the indices of one job between the calling thread and a set of helper threads that is
 * kept between jobs. run() publishes the job under the mutex, wakes the helpers and works along
 * with them; work() hands out indices through the atomic next_. The pool holds one job at a time,
 * and a refused caller loops over its indices itself.
 */
#include "audio/Parallel.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <vector>

namespace pv::dsp {

namespace {

class Pool {
public:
    ~Pool()
    {
        {
            // The flag is set under the mutex so that a helper between testing its wait condition
            // and falling asleep cannot miss the wake-up.
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_)
            t.join();
    }

    // False when the pool is in use; the caller then runs the work itself.
    bool run(std::size_t count, std::size_t helpers, IndexCall call, void* context)
    {
        // A call from inside a job is turned away here without touching the mutex.
        if (insideWork)
            return false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (busy_ || stop_)
                return false;
            busy_ = true;
            try {
                // The pool grows to the largest number of helpers asked for so far, and its
                // threads stay until the destructor joins them.
                while (threads_.size() < helpers)
                    threads_.emplace_back([this] { serve(); });
            } catch (const std::system_error&) {
                // No more threads to be had: work with those there are.
            }
            helpers = std::min(helpers, threads_.size());
            call_ = call;
            context_ = context;
            count_ = count;
            next_ = 0;
            wanted_ = helpers;
            joined_ = 0;
            finished_ = 0;
            error_ = nullptr;
            // Tells waiting helpers that this is a new job. It is raised before the mutex is
            // released, so a thread just created, with seen = 0, also finds a difference.
            ++generation_;
        }
        wake_.notify_all();
        work();
        std::exception_ptr error;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Helpers that have not started yet stay out of this job.
            wanted_ = joined_;
            // Joined helpers may still be using context_, which parallelFor points at the caller's
            // function object, so run() must not return before they finish.
            done_.wait(lock, [this] { return finished_ == joined_; });
            error = error_;
            busy_ = false;
        }
        if (error)
            std::rethrow_exception(error);
        return true;
    }

private:
    void work()
    {
        insideWork = true;
        // Each fetch-and-increment yields a different index, so none runs twice. call_, context_
        // and count_ are read without the mutex because busy_ keeps them fixed until all joined
        // helpers are done.
        for (std::size_t i = next_++; i < count_; i = next_++) {
            try {
                call_(context_, i);
            } catch (...) {
                std::lock_guard<std::mutex> lock(mutex_);
                if (!error_)
                    error_ = std::current_exception();
                next_ = count_;  // skip what is left
            }
        }
        insideWork = false;
    }

    void serve()
    {
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            // The generation keeps a helper from joining the same job twice, and wanted_ limits
            // how many join: with seven threads and two helpers wanted, five go on waiting.
            wake_.wait(lock, [&] { return stop_ || (generation_ != seen && joined_ < wanted_); });
            if (stop_)
                return;
            seen = generation_;
            ++joined_;
            lock.unlock();
            work();
            lock.lock();
            // Can hold while others are yet to join; the waiting caller is not misled, as it
            // closes the job to newcomers before it waits.
            if (++finished_ == joined_)
                done_.notify_all();
        }
    }

    static thread_local bool insideWork;

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    bool busy_ = false;
    bool stop_ = false;
    std::uint64_t generation_ = 0;
    IndexCall call_ = nullptr;
    void* context_ = nullptr;
    std::size_t count_ = 0;
    std::atomic<std::size_t> next_{0};
    std::size_t wanted_ = 0, joined_ = 0, finished_ = 0;
    std::exception_ptr error_;
};

thread_local bool Pool::insideWork = false;

}  // namespace

void runOnPool(std::size_t count, std::size_t helpers, IndexCall call, void* context)
{
    // Built on the first call that needs helpers. In the fallback loop below an exception leaves
    // at once, and the later indices do not run.
    static Pool pool;
    if (!pool.run(count, helpers, call, context))
        for (std::size_t i = 0; i < count; ++i)
            call(context, i);
}

}  // namespace pv::dsp
