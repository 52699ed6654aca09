#pragma once
// Stops processes with SIGSTOP for as long as the object lives (or until
// thawed), so that a server seems to hang while its connections stay open.
#include <cstddef>
#include <vector>

namespace pvtest {

class PgCluster;

class StoppedProcesses {
public:
    explicit StoppedProcesses(const std::vector<int>& pids);
    ~StoppedProcesses();
    StoppedProcesses(const StoppedProcesses&) = delete;
    StoppedProcesses& operator=(const StoppedProcesses&) = delete;
    // How many of the processes were stopped.
    std::size_t count() const { return pids_.size(); }
    void thaw();

private:
    std::vector<int> pids_;
};

// The cluster's postmaster (0 when it is not running).
int postmasterPid(const PgCluster& cluster);

}  // namespace pvtest
