#pragma once
// The print service (CUPS) as the program uses it: a printed page, as a whole
// PDF document, handed to the printer that is the default at that moment
// (made on that printer's own paper once the service has named it) or to a
// printer picked in the print dialog, and the service asked whether it
// answers at all. Each call opens a
// connection of its own to the service the environment names (CUPS_SERVER,
// the user's and the system's client.conf) and reads the default afresh, so
// a printer made the default while the program runs is the one used: the
// default this computer sets as the print tools read it (LPDEST, PRINTER,
// the user's and the system's lpoptions), else the service's own.
//
// A print service that does not answer (a hung cupsd) never holds the caller
// longer than the call's limit: the talk with the service runs on a thread of
// its own, the limit is one deadline for the whole talk that bounds every
// wait of it (never the gap between two pieces of an answer: an answer that
// comes whole by then is read however it is split, results/IppExchange.h),
// and the calling thread
// pumps its events meanwhile (the user's input held), so the window goes on
// painting; or the caller starts the hand-over (startPrintOn...) and runs
// its own event loop meanwhile. A thread still busy past the limit is left
// to end by itself.
//
// The hand-over has one moment that the caller and the talk's thread agree
// on: the talk begins to send the job only while the caller still waits for
// it, and a caller that gives up before tells the page as not handed over
// (nothing of it is sent afterwards); a caller that gives up after tells it
// as handed over but not confirmed.
//
// What became of a page is told apart by what the service said: not handed
// over (the service was not reached, did not answer within the limit, closed
// the connection, or is no print service: an HTTP error status, or an answer
// that is no IPP), handed over but not confirmed (the page may still print),
// no printer or no default (only when the service answered so), a printer the
// service no longer has, refused by the printer (in the service's own words),
// or taken as a job with a number, which results/PrintJobWatcher.h then
// follows to its end.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "results/PrintJobIdentity.h"

namespace pv {

struct PrintOutcome {
    enum class Result {
        Printed,       // the service took the job (a question: the service answered)
        NoService,     // nothing listens where the print service should be
        NotAnswering,  // the service took no answer within the limit; nothing was handed over
        Lost,          // the service closed the connection before the page was handed over
        Unusable,      // what answers there is no print service (an HTTP error status)
        NotIpp,        // what answers there answered in another language than the print service's (IPP)
        NoPrinter,     // the service has no printer
        NoDefault,     // printers, but none is the default
        Gone,          // the service no longer has the printer
        Refused,       // the printer refused the job, or the job failed at once
        NotConfirmed,  // the whole page was handed over, but the service never confirmed it
    };
    Result result = Result::NoService;
    std::string printer;  // the printer asked (Printed, Gone, Refused, NotConfirmed)
    std::string reason;   // Refused: the service's own words; Unusable: the HTTP status it answered
    int job = 0;          // the job's number (Printed)
    JobIdentity identity; // what else tells the job apart, as the service gave it (Printed)
    std::string host;     // the service talked to, for following the job (Printed)
    int port = 0;
};

// Job options ("copies", "sides", ...) as the print service names them.
using PrintOptions = std::vector<std::pair<std::string, std::string>>;

// Hands `pdf` to the default printer as one job called `title`; waits for
// the job a moment (`settleMs`, within the limit) to tell a job that fails
// at once. Returns within about `limitMs`.
PrintOutcome printOnDefaultPrinter(const std::string& pdf, const std::string& title, int limitMs, int settleMs = 1000);

// Makes the page, as a whole PDF document, on the paper the service names as
// the printer's default ("iso_a4_210x297mm", "na_letter_8.5x11in"; empty
// when it names none); empty when the page could not be made. It is called
// on the caller's thread, at most once, when the printer is known and takes
// jobs (the talk waits for the page meanwhile, within its limit); not at all
// when the hand-over ends before.
using PageMaker = std::function<std::string(const std::string& media)>;

// The same with the page made on the default printer's own paper.
PrintOutcome printOnDefaultPrinter(const PageMaker& page, const std::string& title, int limitMs, int settleMs = 1000);

// The same on the printer `name` (a queue of the service), with `options`.
PrintOutcome printOnPrinter(const std::string& pdf, const std::string& title, const std::string& name,
                            const PrintOptions& options, int limitMs, int settleMs = 1000);

// A page being handed over on a thread of its own, for a caller that goes on
// with its own event loop (the user's input served) and looks at `ready()`
// now and then on its thread (a hand-over with a PageMaker makes the page
// there, in ready()). It is ready, whatever the service does, about the
// limit after it was started.
class PageHandOver {
public:
    virtual ~PageHandOver() = default;
    virtual bool ready() = 0;
    // What became of the page (once ready; before, the same as giveUp()).
    virtual PrintOutcome outcome() = 0;
    // The caller no longer waits (the moment of hand-over): a page whose
    // sending had not begun is not sent (NotAnswering); one whose sending had
    // begun is handed over but not confirmed, or the job taken.
    virtual PrintOutcome giveUp() = 0;
};
std::shared_ptr<PageHandOver> startPrintOnDefaultPrinter(const std::string& pdf, const std::string& title, int limitMs,
                                                         int settleMs = 1000);
std::shared_ptr<PageHandOver> startPrintOnDefaultPrinter(const PageMaker& page, const std::string& title, int limitMs,
                                                         int settleMs = 1000);
std::shared_ptr<PageHandOver> startPrintOnPrinter(const std::string& pdf, const std::string& title,
                                                  const std::string& name, const PrintOptions& options, int limitMs,
                                                  int settleMs = 1000);

// Whether the print service answers: Printed when it answered (with or
// without printers), or NoService, NotAnswering, Lost, Unusable or NotIpp.
PrintOutcome askPrintService(int limitMs);

// How long a page waits for the print service at most.
inline constexpr int PrintServiceLimitMs = 4000;

// A printer of the service, as the program's print dialog lists it.
struct ServicePrinter {
    std::string name;   // the queue
    std::string info;   // the description the service gives it (may be empty)
    std::string media;  // its default paper as the service names it ("iso_a4_210x297mm"; may be empty)
    bool stopped = false;   // its state is "stopped" (cupsdisable, a printer that failed)
    bool accepting = true;  // it accepts jobs (not after cupsreject)
};

// The service's printers and its default, as a worker found them.
struct ServicePrinters {
    PrintOutcome asked;  // Printed: the service answered; else why it could not be asked
    std::vector<ServicePrinter> printers;
    // The default printer as a page printed without a chosen printer finds
    // it (the one set on this computer, else the service's); empty when none
    // is the default. It may name a printer the service does not list.
    std::string defaultPrinter;
};

// The question for the printers, asked on a thread of its own; the caller
// goes on with its own event loop and looks at `ready()` now and then. It
// is ready, whatever the service does, about `limitMs` after it was asked.
class PrinterQuestion {
public:
    virtual ~PrinterQuestion() = default;
    virtual bool ready() const = 0;
    // What was found (once ready; before, the service counts as not answering).
    virtual ServicePrinters answer() const = 0;
    // The caller no longer waits: the talk ends at its next wait.
    virtual void giveUp() = 0;
};
std::shared_ptr<PrinterQuestion> askPrinters(int limitMs);

}  // namespace pv
