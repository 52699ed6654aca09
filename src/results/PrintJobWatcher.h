#pragma once
// Follows each job the program handed to the print service until the service
// says it is completed or failed, or a generous bound passes (the job is then
// left to the service). It runs on a thread of its own, with connections and
// timeouts of its own, so neither the window nor the next run waits on it.
// A job that failed or was cancelled is kept, with the service's reason,
// until its owner (the window that printed it) takes it; the owner then says
// so and writes its page as a PDF file.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pv {

struct WatchedJob {
    std::string host;  // the print service that took the job
    int port = 0;
    std::string printer;
    int job = 0;
    std::string pdf;    // the page, for the PDF file if it is not printed
    std::string path;   // where that file goes
    std::string what;   // the page as its message names it ("results page")
};

struct FailedJob {
    WatchedJob job;
    std::string reason;  // the service's own words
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
    };
    void run();
    // One look at the job: true when it is ended (`failed` says why when not printed).
    bool look(const Entry& e, std::string& failed, bool& failedNow);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Entry> jobs_;
    std::vector<std::pair<const void*, FailedJob>> failed_;
    bool stop_ = false;
    bool running_ = false;
    std::thread thread_;
};

}  // namespace pv
