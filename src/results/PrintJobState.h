#pragma once
// A print job's state as the print service tells it, read the same way by
// the hand-over's first look at a job and by the watcher that follows it.
//
// A job is known by what the service gave it (results/PrintJobIdentity.h),
// not by its number alone.
#include <cups/cups.h>

#include <string>

#include "results/PrintJobIdentity.h"

namespace pv {

// What the service's answer to the job (Print-Job) says of it. The rest of
// the identity comes with the first look that finds the job.
JobIdentity jobIdentityOf(http_t* http, ipp_t* answer);

struct JobState {
    bool ended = false;      // the service is done with the job
    bool completed = false;  // ... and printed it
    bool unknown = false;    // the service no longer knows the job (another job may bear its number)
    std::string reason;      // the service's own words when it is done without printing
};

// A request for the state of job `job` known by `id`.
ipp_t* newJobStateRequest(int job, const JobIdentity& id);

// What the service's answer to that request says; a job it names under the
// number that is not the one known by `id` is a job the service no longer
// knows. The first answer that finds the job completes `id`.
JobState jobStateOf(ipp_t* response, JobIdentity& id);

}  // namespace pv
