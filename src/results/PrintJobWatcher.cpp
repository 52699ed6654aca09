#include "results/PrintJobWatcher.h"

#include <cups/cups.h>

#include <algorithm>

#include "results/IppExchange.h"
#include "results/PrintJobState.h"

namespace pv {
namespace {

using Clock = std::chrono::steady_clock;

// How long one look at a job may wait for the service, and the pause between looks.
constexpr auto LookLimit = std::chrono::seconds(5);
constexpr auto Pause = std::chrono::milliseconds(300);

struct Look {
    Clock::time_point deadline;
    const bool* stop;
    std::mutex* mutex;
};

int waitOn(http_t*, void* data) {
    auto* l = static_cast<Look*>(data);
    std::lock_guard<std::mutex> hold(*l->mutex);
    return Clock::now() < l->deadline && !*l->stop ? 1 : 0;
}

}  // namespace

PrintJobWatcher& PrintJobWatcher::instance() {
    static PrintJobWatcher watcher;
    return watcher;
}

PrintJobWatcher::~PrintJobWatcher() {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void PrintJobWatcher::watch(const void* owner, WatchedJob job) {
    std::lock_guard<std::mutex> hold(mutex_);
    const auto now = Clock::now();
    jobs_.push_back({owner, std::move(job), now + Bound, ++serial_, now, 0, std::string()});
    if (running_) return;
    if (thread_.joinable()) thread_.join();  // a thread that found no more jobs
    running_ = true;
    thread_ = std::thread([this] { run(); });
}

std::vector<FailedJob> PrintJobWatcher::takeFailed(const void* owner) {
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<FailedJob> taken;
    for (auto& [who, f] : failed_)
        if (who == owner) taken.push_back(std::move(f));
    std::erase_if(failed_, [owner](const auto& f) { return f.first == owner; });
    return taken;
}

bool PrintJobWatcher::hasFailed(const void* owner) {
    std::lock_guard<std::mutex> hold(mutex_);
    return std::any_of(failed_.begin(), failed_.end(), [owner](const auto& f) { return f.first == owner; });
}

bool PrintJobWatcher::busy(const void* owner) {
    std::lock_guard<std::mutex> hold(mutex_);
    return std::any_of(jobs_.begin(), jobs_.end(), [owner](const Entry& e) { return e.owner == owner; }) ||
           std::any_of(failed_.begin(), failed_.end(), [owner](const auto& f) { return f.first == owner; });
}

bool PrintJobWatcher::following(const void* owner) {
    std::lock_guard<std::mutex> hold(mutex_);
    return std::any_of(jobs_.begin(), jobs_.end(), [owner](const Entry& e) { return e.owner == owner; });
}

std::vector<FailedJob> PrintJobWatcher::takeOpen(const void* owner) {
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<FailedJob> taken;
    for (const Entry& e : jobs_)
        if (e.owner == owner) taken.push_back(openOf(e));
    std::erase_if(jobs_, [owner](const Entry& e) { return e.owner == owner; });
    return taken;
}

void PrintJobWatcher::forget(const void* owner) {
    std::lock_guard<std::mutex> hold(mutex_);
    std::erase_if(jobs_, [owner](const Entry& e) { return e.owner == owner; });
    std::erase_if(failed_, [owner](const auto& f) { return f.first == owner; });
}

void PrintJobWatcher::setSilenceBound(std::chrono::milliseconds bound) {
    std::lock_guard<std::mutex> hold(mutex_);
    silenceBound_ = bound.count() > 0 ? Clock::duration(bound) : Clock::duration(SilenceBound);
}

FailedJob PrintJobWatcher::openOf(const Entry& e) {
    FailedJob f;
    f.job = e.job;
    f.open = true;
    f.state = e.state;
    f.progress = e.progress;
    return f;
}

PrintJobWatcher::Seen PrintJobWatcher::look(const Entry& e) {
    Seen seen;
    seen.identity = e.job.identity;
    Look l{Clock::now() + LookLimit, &stop_, &mutex_};
    int cancel = 0;
    const int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(LookLimit).count());
    http_t* http = httpConnect2(e.job.host.c_str(), e.job.port, nullptr, AF_UNSPEC, cupsEncryption(), 1, ms, &cancel);
    if (!http) return seen;  // not reachable now: looked at again later
    httpSetTimeout(http, 0.1, waitOn, &l);
    ipp_t* response = exchangeIpp(http, newJobStateRequest(e.job.job, seen.identity), "/", ms);
    if (!response) {
        httpClose(http);
        return seen;
    }
    JobState state = jobStateOf(response, seen.identity);
    const bool notFound = ippGetStatusCode(response) == IPP_STATUS_ERROR_NOT_FOUND;
    ippDelete(response);
    const int subscription = subscriptionOf(seen.identity);
    if (notFound && subscription < 0) {
        httpClose(http);
        return seen;  // its subscription is still being made: looked at again later
    }
    if (notFound && subscription > 0) {
        // A service that keeps no job history drops a job once it is done:
        // its end is among the events of the subscription made with it, if
        // this is the service that took it.
        ipp_t* events = exchangeIpp(http, newJobEventsRequest(seen.identity), "/", ms);
        if (!events) {
            httpClose(http);
            return seen;  // looked at again later
        }
        if (JobState end; jobEndOf(events, e.job.job, seen.identity, end)) state = end;
        ippDelete(events);
    }
    seen.answered = true;
    seen.state = state.state;
    seen.progress = state.progress;
    if (state.unknown) {
        // Not found, or another job under its number: whatever became of
        // the page, the service can no longer tell.
        seen.ended = seen.failed = true;
        seen.told.forgotten = true;
    } else if (state.ended) {
        seen.ended = true;
        seen.failed = !state.completed;
        seen.told.reason = state.reason;
        // Its subscription is no longer needed (else its lease ends it).
        if (subscription > 0)
            ippDelete(exchangeIpp(http, newSubscriptionCancelRequest(seen.identity), "/", ms));
    }
    httpClose(http);
    return seen;
}

void PrintJobWatcher::run() {
    std::unique_lock<std::mutex> hold(mutex_);
    while (!stop_ && !jobs_.empty()) {
        const std::vector<Entry> now = jobs_;
        hold.unlock();
        std::vector<std::pair<unsigned long, Seen>> seen;
        for (const Entry& e : now) seen.emplace_back(e.serial, look(e));
        hold.lock();
        for (auto& [serial, s] : seen) {
            // Still watched (its owner did not forget or take it meanwhile)?
            auto it = std::find_if(jobs_.begin(), jobs_.end(), [id = serial](const Entry& j) { return j.serial == id; });
            if (it == jobs_.end()) continue;
            const auto at = Clock::now();
            if (s.answered) {
                it->answered = at;
                it->state = s.state;
                it->progress = s.progress;
            }
            if (!s.ended) {
                it->job.identity = s.identity;
                // Not done: told once the service has left it untold too
                // long, or the bound has passed.
                const bool silent = at - it->answered >= silenceBound_;
                if (!silent && at < it->until) continue;
                FailedJob told = openOf(*it);
                told.unanswered = silent;
                told.silentFor = std::chrono::duration_cast<std::chrono::seconds>(silenceBound_);
                failed_.emplace_back(it->owner, std::move(told));
                jobs_.erase(it);
                continue;
            }
            if (s.failed) {
                s.told.job = it->job;  // the page, for its owner's message and PDF file
                failed_.emplace_back(it->owner, std::move(s.told));
            }
            jobs_.erase(it);
        }
        if (jobs_.empty()) break;
        wake_.wait_for(hold, Pause, [this] { return stop_; });
    }
    running_ = false;
}

}  // namespace pv
