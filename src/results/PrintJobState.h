#pragma once
// A print job's state as the print service tells it, read the same way by
// the hand-over's first look at a job and by the watcher that follows it.
//
// A job is known by what the service gave it (results/PrintJobIdentity.h),
// not by its number alone.
#include <cups/cups.h>

#include <atomic>
#include <memory>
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
    int state = 0;           // the job's state (IPP job-state) as told; 0: not told
    std::string progress;    // the printer's words about a job not yet done (may be empty)
};

// A request for the state of job `job` known by `id`.
ipp_t* newJobStateRequest(int job, const JobIdentity& id);

// What the service's answer to that request says; a job it names under the
// number that is not the one known by `id` is a job the service no longer
// knows. The first answer that finds the job completes `id`.
JobState jobStateOf(ipp_t* response, JobIdentity& id);

// How long a subscription to the ends of jobs lasts at most: longer than a
// job is followed.
inline constexpr int JobSubscriptionLeaseSeconds = 40 * 60;

// A subscription on the printer `printer` of the service at `host`:`port`
// to the ends of its jobs (completed, aborted or cancelled), read by pulling
// its events; begun before a job is sent, so that the end of a job the
// service drops at once is still told. It is made on a thread and a
// connection of its own, within `limitMs`; its number is -1 while it is
// being made, 0 when the service made none.
std::shared_ptr<const std::atomic<int>> subscribeToJobEnds(const std::string& host, int port,
                                                           const std::string& printer, int limitMs);

// The number of the subscription in `id` (-1: being made; 0: none).
int subscriptionOf(const JobIdentity& id);

// A request for the events of the subscription in `id`.
ipp_t* newJobEventsRequest(const JobIdentity& id);
// Whether the events tell the end of job `job` known by `id` (its number and
// its name); `ended` says then how it ended. A subscription the service does
// not know, or no such event, tells nothing.
bool jobEndOf(ipp_t* response, int job, const JobIdentity& id, JobState& ended);

// Ends the subscription in `id` (its job is no longer followed).
ipp_t* newSubscriptionCancelRequest(const JobIdentity& id);

}  // namespace pv
