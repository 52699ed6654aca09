#include "results/PrintService.h"

#include <cups/cups.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/EventPump.h"

namespace pv {
namespace {

using Clock = std::chrono::steady_clock;

// What one talk with the print service shares between its thread and the
// caller. The caller reads `outcome` only once `finished` is set.
struct Talk {
    Clock::time_point deadline;
    std::atomic<bool> finished{false};
    std::atomic<bool> abandoned{false};
    bool timedOut = false;  // the talk's thread only
    PrintOutcome outcome;
};

int msLeft(const Talk& t) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t.deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60000));
}

// libcups asks, each time an answer keeps it waiting a while, whether to wait on.
int waitOn(http_t*, void* data) {
    auto* t = static_cast<Talk*>(data);
    if (Clock::now() < t->deadline && !t->abandoned.load()) return 1;
    t->timedOut = true;
    return 0;
}

http_t* connectTo(Talk& t) {
    int cancel = 0;
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, msLeft(t), &cancel);
    if (!http) {
        t.outcome.result = Clock::now() >= t.deadline ? PrintOutcome::Result::NotAnswering : PrintOutcome::Result::NoService;
        return nullptr;
    }
    httpSetTimeout(http, 0.1, waitOn, &t);
    return http;
}

ipp_t* newRequest(ipp_op_t op, const std::string& printer) {
    ipp_t* r = ippNewRequest(op);
    if (!printer.empty()) {
        char uri[HTTP_MAX_URI];
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                         printer.c_str());
        ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    }
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return r;
}

void askFor(ipp_t* r, std::initializer_list<const char*> names) {
    const std::vector<const char*> list(names);
    ippAddStrings(r, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", static_cast<int>(list.size()), nullptr,
                  list.data());
}

std::string textOf(ipp_t* response, const char* name) {
    ipp_attribute_t* a = ippFindAttribute(response, name, IPP_TAG_ZERO);
    const char* s = a ? ippGetString(a, 0, nullptr) : nullptr;
    return s ? std::string(s) : std::string();
}

// A request that got no answer: the service did not answer in time, or the
// connection broke (which the caller reports as a refusal with the reason).
void noAnswer(Talk& t) {
    if (t.timedOut) {
        t.outcome.result = PrintOutcome::Result::NotAnswering;
    } else {
        t.outcome.result = PrintOutcome::Result::Refused;
        t.outcome.reason = cupsLastErrorString();
    }
}

// The default printer, or why there is none (the outcome is set then).
bool findDefault(http_t* http, Talk& t) {
    if (cups_dest_t* dest = cupsGetNamedDest(http, nullptr, nullptr)) {
        t.outcome.printer = dest->name;
        cupsFreeDests(1, dest);
        return true;
    }
    if (t.timedOut) {
        t.outcome.result = PrintOutcome::Result::NotAnswering;
        return false;
    }
    ipp_t* r = newRequest(IPP_OP_CUPS_GET_PRINTERS, std::string());
    ippAddInteger(r, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "limit", 1);
    askFor(r, {"printer-name"});
    ipp_t* response = cupsDoRequest(http, r, "/");
    if (t.timedOut) {
        t.outcome.result = PrintOutcome::Result::NotAnswering;
    } else {
        const bool any = response && ippFindAttribute(response, "printer-name", IPP_TAG_NAME);
        t.outcome.result = any ? PrintOutcome::Result::NoDefault : PrintOutcome::Result::NoPrinter;
    }
    ippDelete(response);
    return false;
}

// Whether the printer takes jobs; the outcome says why not when it does not.
bool takesJobs(http_t* http, Talk& t) {
    ipp_t* r = newRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, t.outcome.printer);
    askFor(r, {"printer-is-accepting-jobs", "printer-state-message"});
    ipp_t* response = cupsDoRequest(http, r, "/");
    if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
        noAnswer(t);
        ippDelete(response);
        return false;
    }
    ipp_attribute_t* accepting = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    const bool takes = !accepting || ippGetBoolean(accepting, 0);
    if (!takes) {
        t.outcome.result = PrintOutcome::Result::Refused;
        t.outcome.reason = "it does not accept jobs";
        if (const std::string message = textOf(response, "printer-state-message"); !message.empty())
            t.outcome.reason += " (" + message + ")";
    }
    ippDelete(response);
    return takes;
}

// Sends the document as one Print-Job request; the job's number or 0.
int sendJob(http_t* http, Talk& t, const std::string& pdf, const std::string& title) {
    ipp_t* r = newRequest(IPP_OP_PRINT_JOB, t.outcome.printer);
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, CUPS_FORMAT_PDF);
    const std::string resource = "/printers/" + t.outcome.printer;
    // The length counts the request itself and the document after it.
    http_status_t status = cupsSendRequest(http, r, resource.c_str(), ippLength(r) + pdf.size());
    for (std::size_t sent = 0; status == HTTP_STATUS_CONTINUE && sent < pdf.size();) {
        const std::size_t n = std::min<std::size_t>(65536, pdf.size() - sent);
        status = cupsWriteRequestData(http, pdf.data() + sent, n);
        sent += n;
    }
    ipp_t* response = cupsGetResponse(http, resource.c_str());
    ippDelete(r);
    int job = 0;
    if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
        noAnswer(t);
    } else if (ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER)) {
        job = ippGetInteger(id, 0);
    }
    if (response && job <= 0 && t.outcome.result != PrintOutcome::Result::Refused) {
        t.outcome.result = PrintOutcome::Result::Refused;
        t.outcome.reason = "the print service gave the job no number";
    }
    ippDelete(response);
    return job;
}

// Follows the job for `settleMs`: a job the service stops, aborts or cancels
// at once (a filter that fails) is a refusal with the service's reason.
void settle(http_t* http, Talk& t, int settleMs) {
    const auto until = std::min(t.deadline, Clock::now() + std::chrono::milliseconds(settleMs));
    while (Clock::now() < until) {
        ipp_t* r = newRequest(IPP_OP_GET_JOB_ATTRIBUTES, t.outcome.printer);
        ippAddInteger(r, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", t.outcome.job);
        askFor(r, {"job-state", "job-state-reasons", "job-printer-state-message"});
        ipp_t* response = cupsDoRequest(http, r, "/");
        if (!response) return;  // handed over all the same
        ipp_attribute_t* state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
        const int s = state ? ippGetInteger(state, 0) : IPP_JSTATE_PENDING;
        const bool ended = s >= IPP_JSTATE_STOPPED;
        if (ended && s != IPP_JSTATE_COMPLETED) {
            t.outcome.result = PrintOutcome::Result::Refused;
            t.outcome.reason = textOf(response, "job-printer-state-message");
            if (t.outcome.reason.empty()) t.outcome.reason = "the job ended with " + textOf(response, "job-state-reasons");
        }
        ippDelete(response);
        if (ended) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Runs `work` on a thread of its own while the events are pumped here (the
// user's input held) until it is done or the limit (and a moment's grace) is
// past; then the talk is given up and its thread left to end by itself.
PrintOutcome talk(int limitMs, std::function<void(Talk&)> work) {
    auto t = std::make_shared<Talk>();
    t->deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    auto run = [t, work = std::move(work)] {
        work(*t);
        t->finished.store(true);
    };
    try {
        std::thread worker(run);
        const bool done = waitUntil([&t] { return t->finished.load(); }, nullptr, limitMs + 500, 2, Input::Held);
        if (!done) {
            t->abandoned.store(true);
            worker.detach();
            PrintOutcome late;
            late.result = PrintOutcome::Result::NotAnswering;
            return late;
        }
        worker.join();
    } catch (const std::system_error&) {
        run();  // no thread: the talk runs here, bounded by its own waits
    }
    return t->outcome;
}

}  // namespace

PrintOutcome printOnDefaultPrinter(const std::string& pdf, const std::string& title, int limitMs, int settleMs) {
    return talk(limitMs, [pdf, title, settleMs](Talk& t) {
        http_t* http = connectTo(t);
        if (!http) return;
        if (findDefault(http, t) && takesJobs(http, t)) {
            t.outcome.job = sendJob(http, t, pdf, title);
            if (t.outcome.job > 0) {
                t.outcome.result = PrintOutcome::Result::Printed;
                settle(http, t, settleMs);
            }
        }
        httpClose(http);
    });
}

PrintOutcome checkPrinter(const std::string& name, int limitMs) {
    return talk(limitMs, [name](Talk& t) {
        http_t* http = connectTo(t);
        if (!http) return;
        t.outcome.printer = name;
        if (takesJobs(http, t)) t.outcome.result = PrintOutcome::Result::Printed;
        httpClose(http);
    });
}

std::string lastJobRefusal() {
    return cupsLastError() > IPP_STATUS_OK_CONFLICTING ? std::string(cupsLastErrorString()) : std::string();
}

}  // namespace pv
