#pragma once
// What tells a print job apart from every other job of its print service,
// also from one that a service which crashed and came back (or another one in
// its place on the same port) gave the same number: the service starts its
// numbers afresh then, and the next job, another user's, may bear the number
// of a job the service no longer knows.
//
// A service that keeps no job history drops a job as soon as it is done; what
// became of it is then read from the events of a subscription the hand-over
// began on the printer as it began, on a connection of its own (so that the
// hand-over does not wait on it), well before the job is sent. A service that came back,
// or another one in its place, does not know that subscription (or kept no
// event of the job in it).
#include <atomic>
#include <ctime>
#include <memory>
#include <string>

namespace pv {

struct JobIdentity {
    std::string uri;           // job-uri, as the service gave it in its answer to the job
    std::string uuid;          // job-uuid
    int created = 0;           // time-at-creation, as the service counts it
    std::string user;          // job-originating-user-name
    std::time_t answered = 0;  // the service's own clock when it answered the job (0: not known)
    std::string name;          // job-name, as the job was sent
    // The printer's subscription to the ends of jobs, made for the job: its
    // number once the service made it (-1: being made; 0: none).
    std::shared_ptr<const std::atomic<int>> subscription;
};

}  // namespace pv
