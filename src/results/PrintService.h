#pragma once
// The print service (CUPS) as automatic printing uses it: a printed page, as
// a whole PDF document, handed to the printer that is the default at that
// moment, and a printer asked whether it takes jobs. Each call opens a
// connection of its own to the service the environment names (CUPS_SERVER,
// the user's and the system's client.conf) and reads the default afresh, so
// a printer made the default while the program runs is the one used.
//
// A print service that does not answer (a hung cupsd) never holds the caller
// longer than the call's limit: the talk with the service runs on a thread of
// its own, every wait of it is bounded by the limit, and the calling thread
// pumps its events meanwhile (the user's input held), so the window goes on
// painting. A thread still busy past the limit is left to end by itself.
#include <string>

namespace pv {

struct PrintOutcome {
    enum class Result {
        Printed,       // the service took the job
        NoService,     // nothing listens where the print service should be
        NotAnswering,  // the service took no answer within the limit
        NoPrinter,     // the service has no printer
        NoDefault,     // printers, but none is the default
        Refused,       // the printer refused the job, or the job failed at once
    };
    Result result = Result::NoService;
    std::string printer;  // the printer asked (Printed, Refused)
    std::string reason;   // the service's own words for a refusal
    int job = 0;          // the job's number (Printed)
};

// Hands `pdf` to the default printer as one job called `title`; waits for
// the job a moment (`settleMs`, within the limit) to tell a job that fails
// at once. Returns within about `limitMs`.
PrintOutcome printOnDefaultPrinter(const std::string& pdf, const std::string& title, int limitMs, int settleMs = 1000);

// Whether printer `name` takes jobs: Printed when it does, Refused with the
// printer's reason when it does not, or why the service could not tell.
PrintOutcome checkPrinter(const std::string& name, int limitMs);

// The print service's refusal of the last request this thread sent it (Qt's
// own print engine hands its job over on the thread that prints); empty when
// it was taken.
std::string lastJobRefusal();

// How long the end of a run waits for the print service at most.
inline constexpr int PrintServiceLimitMs = 4000;

}  // namespace pv
