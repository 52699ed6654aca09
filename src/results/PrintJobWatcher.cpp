#include "results/PrintJobWatcher.h"

#include <cups/cups.h>

#include <algorithm>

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
    jobs_.push_back({owner, std::move(job), Clock::now() + Bound});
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

bool PrintJobWatcher::busy(const void* owner) {
    std::lock_guard<std::mutex> hold(mutex_);
    return std::any_of(jobs_.begin(), jobs_.end(), [owner](const Entry& e) { return e.owner == owner; }) ||
           std::any_of(failed_.begin(), failed_.end(), [owner](const auto& f) { return f.first == owner; });
}

void PrintJobWatcher::forget(const void* owner) {
    std::lock_guard<std::mutex> hold(mutex_);
    std::erase_if(jobs_, [owner](const Entry& e) { return e.owner == owner; });
    std::erase_if(failed_, [owner](const auto& f) { return f.first == owner; });
}

bool PrintJobWatcher::look(const Entry& e, std::string& failed, bool& failedNow) {
    Look l{Clock::now() + LookLimit, &stop_, &mutex_};
    int cancel = 0;
    const int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(LookLimit).count());
    http_t* http = httpConnect2(e.job.host.c_str(), e.job.port, nullptr, AF_UNSPEC, cupsEncryption(), 1, ms, &cancel);
    if (!http) return false;  // not reachable now: looked at again later
    httpSetTimeout(http, 0.1, waitOn, &l);
    ipp_t* response = cupsDoRequest(http, newJobStateRequest(e.job.job), "/");
    httpClose(http);
    if (!response) return false;
    const JobState state = jobStateOf(response);
    const bool gone = ippGetStatusCode(response) == IPP_STATUS_ERROR_NOT_FOUND;
    ippDelete(response);
    if (gone) return true;  // the service no longer knows it: left to the service
    if (state.ended && !state.completed) {
        failed = state.reason;
        failedNow = true;
    }
    return state.ended;
}

void PrintJobWatcher::run() {
    std::unique_lock<std::mutex> hold(mutex_);
    while (!stop_ && !jobs_.empty()) {
        const std::vector<Entry> now = jobs_;
        hold.unlock();
        std::vector<std::pair<const Entry*, std::string>> ended;
        std::vector<const Entry*> done;
        for (const Entry& e : now) {
            std::string reason;
            bool failedNow = false;
            if (look(e, reason, failedNow) || Clock::now() >= e.until) {
                done.push_back(&e);
                if (failedNow) ended.emplace_back(&e, reason);
            }
        }
        hold.lock();
        for (const Entry* e : done) {
            // Still watched (its owner did not forget it meanwhile)?
            auto it = std::find_if(jobs_.begin(), jobs_.end(), [e](const Entry& j) {
                return j.owner == e->owner && j.job.job == e->job.job && j.job.host == e->job.host && j.job.port == e->job.port;
            });
            if (it == jobs_.end()) continue;
            for (const auto& [f, reason] : ended)
                if (f == e) failed_.emplace_back(e->owner, FailedJob{e->job, reason});
            jobs_.erase(it);
        }
        if (jobs_.empty()) break;
        wake_.wait_for(hold, Pause, [this] { return stop_; });
    }
    running_ = false;
}

}  // namespace pv
