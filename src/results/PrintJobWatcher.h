#pragma once
// Follows each job the program handed to the print service until the service
// says it is completed or failed, or a generous bound passes (the job is then
// left to the service). It runs on a thread of its own, with connections and
// timeouts of its own, so neither the window nor the next run waits on it.
// A job that failed or was cancelled is kept, with the service's reason,
// until its owner (the window that printed it) takes it; the owner then says
// so and writes its page as a PDF file. So is a job the service no longer
// knows (a service that crashed and came back, or another one in its place):
// the service says it has no such job, or names another job by its number.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "results/PrintJobIdentity.h"

namespace pv {

struct WatchedJob {
    std::string host;  // the print service that took the job
    int port = 0;
    std::string printer;
    int job = 0;
    std::string pdf;    // the page, for the PDF file if it is not printed
    std::string path;   // where that file goes
    std::string what;   // the page as its message names it ("results page")
    JobIdentity identity;  // what else tells the job apart
};

struct FailedJob {
    WatchedJob job;
    std::string reason;      // the service's own words
    bool forgotten = false;  // the service no longer knows the job: it may not have printed
};

class PrintJobWatcher {
public:
    // The one watcher of the program; its thread runs while it has jobs.
    static PrintJobWatcher& instance();
    ~PrintJobWatcher();
    PrintJobWatcher(const PrintJobWatcher&) = delete;
    PrintJobWatcher& operator=(const PrintJobWatcher&) = delete;

    void watch(const void* owner, WatchedJob job);
    // The owner's failed jobs, each given once.
    std::vector<FailedJob> takeFailed(const void* owner);
    // Whether failed jobs wait for the owner to take them.
    bool hasFailed(const void* owner);
    // Whether the owner still has jobs followed or failed jobs not yet taken.
    bool busy(const void* owner);
    // The owner is gone: its jobs are left to the service.
    void forget(const void* owner);

    // How long a job is followed at most.
    static constexpr std::chrono::minutes Bound{30};

private:
    PrintJobWatcher() = default;
    struct Entry {
        const void* owner;
        WatchedJob job;
        std::chrono::steady_clock::time_point until;
        unsigned long serial;  // tells each job given apart
    };
    // What one look at a job found.
    struct Seen {
        bool ended = false;         // the job is done with, or the service no longer knows it
        bool failed = false;        // ... without printing
        FailedJob told;             // why (failed): its reason, or that it was forgotten
        JobIdentity identity;       // the job's identity, completed by the look
    };
    void run();
    // One look at the job.
    Seen look(const Entry& e);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Entry> jobs_;
    std::vector<std::pair<const void*, FailedJob>> failed_;
    bool stop_ = false;
    bool running_ = false;
    unsigned long serial_ = 0;
    std::thread thread_;
};

}  // namespace pv
