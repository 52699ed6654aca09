#pragma once
// A print job's state as the print service tells it, read the same way by
// the hand-over's first look at a job and by the watcher that follows it.
#include <cups/cups.h>

#include <string>

namespace pv {

struct JobState {
    bool ended = false;      // the service is done with the job
    bool completed = false;  // ... and printed it
    std::string reason;      // the service's own words when it is done without printing
};

// A request for the state of job `job`.
ipp_t* newJobStateRequest(int job);

// What the service's answer to that request says.
JobState jobStateOf(ipp_t* response);

}  // namespace pv
