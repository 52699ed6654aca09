#pragma once
// Follows each job the program handed to the print service until the service
// says it is completed or failed. It runs on a thread of its own, with
// connections and timeouts of its own, so neither the window nor the next run
// waits on it. No page ends in silence without being known printed: a job
// that failed or was cancelled is kept, with the service's reason, until its
// owner (the window that printed it) takes it; the owner then says so and
// writes its page as a PDF file. So is a job the service no longer knows (a
// service that crashed and came back, or another one in its place: the
// service says it has no such job, or names another job by its number, and
// the subscription made with the job does not tell its end either), a job
// whose state the service has not told for `SilenceBound` (every look
// unanswered or late, or the service gone), and one still not done after
// `Bound`. The owner takes the jobs it still follows when it ends, with how
// far the service got, and says and writes them the same way.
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
    bool unanswered = false; // the service did not tell the job's state for `silentFor`: it may not have printed
    bool open = false;       // not done: still followed at its owner's end, or past the bound
    int state = 0;           // how far the service got: the job's state as last told (IPP job-state; 0: never told)
    std::string progress;    // ... and the printer's words with it (may be empty)
    std::chrono::seconds silentFor{0};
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
    // Whether the owner still has jobs followed.
    bool following(const void* owner);
    // The owner's jobs still followed, each with how far the service got
    // (open), no longer followed.
    std::vector<FailedJob> takeOpen(const void* owner);
    // The owner is gone: its jobs are dropped.
    void forget(const void* owner);

    // How long a job is followed at most.
    static constexpr std::chrono::minutes Bound{30};
    // How long the service may leave a job's state untold (its looks
    // unanswered) before the job is told as one not known to be printed.
    static constexpr std::chrono::minutes SilenceBound{3};
    // How long the program's end waits for the jobs still followed.
    static constexpr std::chrono::seconds ExitWait{8};
    // A shorter silence bound, for a test (zero: SilenceBound again).
    void setSilenceBound(std::chrono::milliseconds bound);

private:
    PrintJobWatcher() = default;
    struct Entry {
        const void* owner;
        WatchedJob job;
        std::chrono::steady_clock::time_point until;
        unsigned long serial;  // tells each job given apart
        std::chrono::steady_clock::time_point answered;  // the last answer about it (at first: when it was given)
        int state = 0;         // its state as last told (0: never)
        std::string progress;
    };
    // What one look at a job found.
    struct Seen {
        bool ended = false;         // the job is done with, or the service no longer knows it
        bool failed = false;        // ... without printing
        FailedJob told;             // why (failed): its reason, or that it was forgotten
        JobIdentity identity;       // the job's identity, completed by the look
        bool answered = false;      // the service told the job's state
        int state = 0;              // ... which
        std::string progress;
    };
    void run();
    // One look at the job.
    Seen look(const Entry& e);
    // The job as its owner is told it while it is not done.
    static FailedJob openOf(const Entry& e);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Entry> jobs_;
    std::vector<std::pair<const void*, FailedJob>> failed_;
    bool stop_ = false;
    bool running_ = false;
    unsigned long serial_ = 0;
    std::chrono::steady_clock::duration silenceBound_ = SilenceBound;
    std::thread thread_;
};

}  // namespace pv
