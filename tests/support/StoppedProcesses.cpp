#include "support/StoppedProcesses.h"

#include <signal.h>

#include <fstream>

#include "support/PgCluster.h"

namespace pvtest {

StoppedProcesses::StoppedProcesses(const std::vector<int>& pids) {
    for (int pid : pids)
        if (pid > 0 && ::kill(pid, SIGSTOP) == 0) pids_.push_back(pid);
}

StoppedProcesses::~StoppedProcesses() { thaw(); }

void StoppedProcesses::thaw() {
    for (int pid : pids_) ::kill(pid, SIGCONT);
    pids_.clear();
}

int postmasterPid(const PgCluster& cluster) {
    if (!cluster.running()) return 0;
    std::ifstream in(cluster.socketDir() + "/data/postmaster.pid");
    int pid = 0;
    in >> pid;
    return pid;
}

}  // namespace pvtest
