#include "results/PrintService.h"

#include <cups/cups.h>
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/EventPump.h"
#include "results/IppExchange.h"
#include "results/PrintJobState.h"
#include "results/PrintServiceProbe.h"

namespace pv {
namespace {

using Clock = std::chrono::steady_clock;

// How long past its limit a talk looks at what answered (less than the
// caller's grace).
constexpr int ProbeGraceMs = 300;
// How long the subscription to the ends of the printer's jobs may take to be
// made (alongside the hand-over, which does not wait on it).
constexpr int JobEndsLimitMs = 10000;
// How long past its limit the caller still waits for a talk.
constexpr auto CallerGrace = std::chrono::milliseconds(500);

// What one talk with the print service shares between its thread and the
// caller. The talk's thread alone uses `outcome`, `timedOut` and `handedOver`;
// the rest is under the lock: the stage of the hand-over, which each side
// moves on only from Asking (the talk to Sending when it begins to send the
// job, the caller to GivenUp when it stops waiting), what the talk published
// (a page whose sending began, a job taken) and, once it is done, its outcome.
struct Talk {
    enum class Stage { Asking, Sending, GivenUp };
    Clock::time_point deadline;
    std::atomic<bool> finished{false};
    std::atomic<bool> abandoned{false};  // the caller stopped waiting: every wait ends
    bool timedOut = false;     // the talk's thread only: its limit ran out in a wait
    bool handedOver = false;   // the talk's thread only: the whole page went out
    std::string paper;         // the talk's thread only: the printer's default paper, as the service names it
    PrintOutcome outcome;
    std::mutex lock;
    Stage stage = Stage::Asking;  // under the lock
    PrintOutcome published;       // under the lock
    // A page made by the caller on the printer's paper, under the lock: the
    // talk asks for it (`wantsPage`, with `media`), the caller gives it.
    bool wantsPage = false;
    std::string media;
    bool pageGiven = false;
    std::string page;
    std::condition_variable pageCame;

    // The caller waits no more: the talk is done, or its limit (and the
    // caller's grace) is past.
    bool over() const { return finished.load() || Clock::now() >= deadline + CallerGrace; }
};

// Runs `work` on a thread of its own, left to end by itself; here when no
// thread can be made (bounded by the talk's own waits).
void onItsThread(const std::function<void()>& work) {
    try {
        std::thread(work).detach();
    } catch (const std::system_error&) {
        work();
    }
}

void publish(Talk& t) {
    std::lock_guard<std::mutex> hold(t.lock);
    t.published = t.outcome;
}

// Whether the talk may take its next step: the caller still waits and the
// limit has not run out. When not, nothing was handed over.
bool goOn(Talk& t) {
    if (!t.abandoned.load() && Clock::now() < t.deadline) return true;
    t.outcome.result = PrintOutcome::Result::NotAnswering;
    return false;
}

// The moment of hand-over: the job is begun only while the caller still
// waits; from then on a caller that stops waiting tells the page as handed
// over but not confirmed.
bool beginSending(Talk& t) {
    std::lock_guard<std::mutex> hold(t.lock);
    if (t.stage != Talk::Stage::Asking || Clock::now() >= t.deadline) {
        t.outcome.result = PrintOutcome::Result::NotAnswering;
        return false;
    }
    t.stage = Talk::Stage::Sending;
    t.published = t.outcome;
    t.published.result = PrintOutcome::Result::NotConfirmed;
    return true;
}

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
    if (!goOn(t)) return nullptr;
    int cancel = 0;
    t.outcome.host = cupsServer();
    t.outcome.port = ippPort();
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

bool failed(ipp_t* response) { return ippGetStatusCode(response) > IPP_STATUS_OK_EVENTS_COMPLETE; }

// The service's own words for a request it refused: its status message, or
// the status's name where it gave none.
std::string refusalOf(ipp_t* response) {
    std::string said = textOf(response, "status-message");
    if (said.empty()) said = ippErrorString(ippGetStatusCode(response));
    return said;
}

// A request that got no IPP answer, told by what came of it: the limit ran
// out in a wait (or the caller stopped waiting), unless a server of another
// language sits there; what answered is no print service (an HTTP error
// status); or else what a look of its own finds there
// (results/PrintServiceProbe.h): libcups says the same of a server that
// closes the connection and of one that answers in another language, and
// takes an answer cut short for one that is no IPP. Once the whole page has
// gone out, it was handed over all the same.
void noAnswer(http_t* http, Talk& t) {
    using R = PrintOutcome::Result;
    if (t.handedOver) {
        t.outcome.result = R::NotConfirmed;
    } else if (t.timedOut || t.abandoned.load() || Clock::now() >= t.deadline) {
        // A server that said a line of its own and then waits is no slow
        // print service: a moment's look tells it.
        const auto grace = Clock::now() + std::chrono::milliseconds(ProbeGraceMs);
        const bool other = !t.abandoned.load() && probePrintService(grace) == ServiceAnswer::NotIpp;
        t.outcome.result = other ? R::NotIpp : R::NotAnswering;
    } else if (const http_status_t s = httpGetStatus(http); s >= HTTP_STATUS_MULTIPLE_CHOICES) {
        t.outcome.result = R::Unusable;
        t.outcome.reason = std::to_string(static_cast<int>(s)) + " " + httpStatus(s);
    } else {
        switch (probePrintService(t.deadline)) {
        case ServiceAnswer::NotIpp: t.outcome.result = R::NotIpp; break;
        case ServiceAnswer::Silent: t.outcome.result = R::NotAnswering; break;
        case ServiceAnswer::Ipp:  // it answers: this connection broke
        case ServiceAnswer::Closed:
        case ServiceAnswer::Unreachable: t.outcome.result = R::Lost; break;
        }
    }
}

// One question to the service on the talk's connection, when the talk may
// go on; the answer, or null with the outcome saying why there is none.
ipp_t* ask(http_t* http, Talk& t, ipp_t* request) {
    if (!goOn(t)) {
        ippDelete(request);
        return nullptr;
    }
    ipp_t* response = exchangeIpp(http, request, "/", msLeft(t));
    if (!response) noAnswer(http, t);
    return response;
}

// The first word of the first "Default" line of an lpoptions file: the
// default the user (or the administrator) chose on this computer.
std::string lpoptionsDefault(const std::string& path) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string key, name;
        words >> key >> name;
        if (strcasecmp(key.c_str(), "Default") == 0 && !name.empty()) return name;
    }
    return std::string();
}

// The default printer set on this computer, as the print service's own
// tools take it before they ask the service: LPDEST, PRINTER (but "lp"), the
// user's lpoptions, the system's; empty when none is. An instance
// ("queue/instance") prints on its queue.
std::string localDefault() {
    std::string name;
    if (const char* lpdest = std::getenv("LPDEST"); lpdest && *lpdest) {
        name = lpdest;
    } else if (const char* printer = std::getenv("PRINTER"); printer && *printer && std::strcmp(printer, "lp") != 0) {
        name = printer;
    } else {
        if (const char* home = std::getenv("HOME"); home && *home)
            name = lpoptionsDefault(std::string(home) + "/.cups/lpoptions");
        if (name.empty()) {
            const char* root = std::getenv("CUPS_SERVERROOT");
            name = lpoptionsDefault(std::string(root && *root ? root : "/etc/cups") + "/lpoptions");
        }
    }
    return name.substr(0, name.find('/'));
}

// The default printer, or why there is none (the outcome is set then): no
// default only when the service answered that it has none.
bool findDefault(http_t* http, Talk& t) {
    using R = PrintOutcome::Result;
    if (std::string local = localDefault(); !local.empty()) {
        t.outcome.printer = local;
        return true;
    }
    ipp_t* r = newRequest(IPP_OP_CUPS_GET_DEFAULT, std::string());
    askFor(r, {"printer-name"});
    ipp_t* response = ask(http, t, r);
    if (!response) return false;
    const ipp_status_t status = ippGetStatusCode(response);
    const bool refused = failed(response);
    const std::string name = textOf(response, "printer-name");
    const std::string refusal = refused ? refusalOf(response) : std::string();
    ippDelete(response);
    if (!refused && !name.empty()) {
        t.outcome.printer = name;
        return true;
    }
    if (refused && status != IPP_STATUS_ERROR_NOT_FOUND) {
        t.outcome.result = R::Unusable;  // the service refused to name its default
        t.outcome.reason = refusal;
        return false;
    }
    // The service has no default: whether it has a printer at all.
    r = newRequest(IPP_OP_CUPS_GET_PRINTERS, std::string());
    ippAddInteger(r, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "limit", 1);
    askFor(r, {"printer-name"});
    response = ask(http, t, r);
    if (!response) return false;
    const bool any = ippFindAttribute(response, "printer-name", IPP_TAG_NAME) != nullptr;
    t.outcome.result = any ? R::NoDefault : R::NoPrinter;
    ippDelete(response);
    return false;
}

// A refusal of a request about the printer: the service no longer has it,
// or its own words.
void refused(ipp_t* response, Talk& t) {
    if (ippGetStatusCode(response) == IPP_STATUS_ERROR_NOT_FOUND) {
        t.outcome.result = PrintOutcome::Result::Gone;
        return;
    }
    t.outcome.result = PrintOutcome::Result::Refused;
    t.outcome.reason = refusalOf(response);
}

// Whether the printer takes jobs; the outcome says why not when it does not.
bool takesJobs(http_t* http, Talk& t) {
    ipp_t* r = newRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, t.outcome.printer);
    askFor(r, {"printer-is-accepting-jobs", "printer-state-message", "media-default"});
    ipp_t* response = ask(http, t, r);
    if (!response) return false;
    bool takes = false;
    if (failed(response)) {
        refused(response, t);
    } else {
        ipp_attribute_t* accepting = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
        takes = !accepting || ippGetBoolean(accepting, 0);
        t.paper = textOf(response, "media-default");
        if (!takes) {
            t.outcome.result = PrintOutcome::Result::Refused;
            t.outcome.reason = "it does not accept jobs";
            if (const std::string message = textOf(response, "printer-state-message"); !message.empty())
                t.outcome.reason += " (" + message + ")";
        }
    }
    ippDelete(response);
    return takes;
}

// Sends the document as one Print-Job request; the job's number or 0 (the
// outcome says why then).
int sendJob(http_t* http, Talk& t, const std::string& pdf, const std::string& title, const PrintOptions& options) {
    ipp_t* r = newRequest(IPP_OP_PRINT_JOB, t.outcome.printer);
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, CUPS_FORMAT_PDF);
    if (!options.empty()) {
        cups_option_t* list = nullptr;
        int count = 0;
        for (const auto& [name, value] : options) count = cupsAddOption(name.c_str(), value.c_str(), count, &list);
        cupsEncodeOptions2(r, count, list, IPP_TAG_OPERATION);
        cupsEncodeOptions2(r, count, list, IPP_TAG_JOB);
        cupsFreeOptions(count, list);
    }
    const std::string resource = "/printers/" + t.outcome.printer;
    if (!beginSending(t)) {
        ippDelete(r);
        return 0;  // the caller no longer waits: nothing of the page is sent
    }
    // The length counts the request itself and the document after it.
    http_status_t status = cupsSendRequest(http, r, resource.c_str(), ippLength(r) + pdf.size());
    std::size_t sent = 0;
    while (status == HTTP_STATUS_CONTINUE && sent < pdf.size()) {
        const std::size_t n = std::min<std::size_t>(65536, pdf.size() - sent);
        status = cupsWriteRequestData(http, pdf.data() + sent, n);
        if (status == HTTP_STATUS_CONTINUE) sent += n;
    }
    if (status == HTTP_STATUS_CONTINUE && sent == pdf.size()) {
        // From here on the service may print the page whatever it answers.
        t.handedOver = true;
        t.outcome.result = PrintOutcome::Result::NotConfirmed;
        publish(t);
    }
    ipp_t* response = t.timedOut ? nullptr : readIppAnswer(http);
    ippDelete(r);
    int job = 0;
    if (!response) {
        noAnswer(http, t);
    } else if (failed(response)) {
        refused(response, t);
    } else if (ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER)) {
        job = ippGetInteger(id, 0);
        t.outcome.identity = jobIdentityOf(http, response);
    }
    if (response && !failed(response) && job <= 0) t.outcome.result = PrintOutcome::Result::NotConfirmed;
    ippDelete(response);
    return job;
}

// Asks the caller for the page on the printer's paper and waits for it
// within the limit; empty when it did not come or could not be made
// (nothing is sent then).
std::string awaitPage(Talk& t) {
    std::unique_lock<std::mutex> hold(t.lock);
    if (t.stage == Talk::Stage::Asking) {
        t.media = t.paper;
        t.wantsPage = true;
        t.pageCame.wait_until(hold, t.deadline, [&t] { return t.pageGiven || t.abandoned.load(); });
    }
    std::string page = t.pageGiven && !t.abandoned.load() ? std::move(t.page) : std::string();
    if (page.empty()) t.outcome.result = PrintOutcome::Result::NotAnswering;
    return page;
}

// Follows the job for `settleMs`: a job the service stops, aborts or cancels
// at once (a filter that fails) is a refusal with the service's reason.
void settle(http_t* http, Talk& t, int settleMs) {
    const auto until = std::min(t.deadline, Clock::now() + std::chrono::milliseconds(settleMs));
    while (Clock::now() < until) {
        ipp_t* response = exchangeIpp(http, newJobStateRequest(t.outcome.job, t.outcome.identity), "/", msLeft(t));
        if (!response) return;  // handed over all the same; the job's watcher follows it
        const JobState state = jobStateOf(response, t.outcome.identity);
        ippDelete(response);
        if (state.ended) {
            if (!state.completed) {
                t.outcome.result = PrintOutcome::Result::Refused;
                t.outcome.reason = state.reason;
            }
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The subscription to the ends of the jobs of the printer the outcome names,
// begun before the printer is asked whether it takes jobs, on a connection of
// its own: made by the time the job is.
std::shared_ptr<const std::atomic<int>> subscribeFor(const Talk& t) {
    return subscribeToJobEnds(t.outcome.host, t.outcome.port, t.outcome.printer, JobEndsLimitMs);
}

// Hands the page over to the printer the outcome names.
void handOver(http_t* http, Talk& t, const std::string& pdf, const std::string& title, const PrintOptions& options,
              int settleMs, std::shared_ptr<const std::atomic<int>> subscription) {
    const int job = sendJob(http, t, pdf, title, options);
    if (job <= 0) return;
    t.outcome.job = job;
    t.outcome.identity.name = title;
    t.outcome.identity.subscription = std::move(subscription);
    t.outcome.result = PrintOutcome::Result::Printed;
    publish(t);
    settle(http, t, settleMs);
}

// The caller stops waiting for the talk: a talk done meanwhile gives its
// outcome; one that has not begun to send the job sends nothing more and the
// page was not handed over; one that has gives what it published (handed
// over but not confirmed, or the job taken).
PrintOutcome giveUp(Talk& t) {
    std::lock_guard<std::mutex> hold(t.lock);
    t.abandoned.store(true);
    if (t.stage == Talk::Stage::Asking && !t.finished.load()) {
        t.stage = Talk::Stage::GivenUp;
        t.published.result = PrintOutcome::Result::NotAnswering;
    }
    t.pageCame.notify_all();
    return t.published;
}

// A talk on a thread of its own, given up by its caller at the latest once
// the limit (and a moment's grace) is past; its thread is left to end by
// itself then, and the outcome is what the two sides agreed it had come to.
class TalkOnItsThread final : public PageHandOver {
public:
    TalkOnItsThread(int limitMs, std::function<void(Talk&)> work, PageMaker page)
        : t_(std::make_shared<Talk>()), page_(std::move(page)) {
        t_->deadline = Clock::now() + std::chrono::milliseconds(limitMs);
        t_->published.result = PrintOutcome::Result::NotAnswering;
        auto run = [t = t_, work = std::move(work)] {
            work(*t);
            std::lock_guard<std::mutex> hold(t->lock);
            t->published = t->outcome;
            t->finished.store(true);
        };
        onItsThread(run);
    }
    ~TalkOnItsThread() override { pv::giveUp(*t_); }
    bool ready() override {
        if (page_) makePage();
        return t_->over();
    }
    PrintOutcome outcome() override { return pv::giveUp(*t_); }  // a talk done gives its own outcome
    PrintOutcome giveUp() override { return pv::giveUp(*t_); }

private:
    // The page made here, on the caller's thread, once the talk asks for it.
    void makePage() {
        std::string media;
        {
            std::lock_guard<std::mutex> hold(t_->lock);
            if (!t_->wantsPage) return;
            media = t_->media;
        }
        const PageMaker make = std::move(page_);
        page_ = nullptr;
        std::string made = make(media);
        {
            std::lock_guard<std::mutex> hold(t_->lock);
            t_->page = std::move(made);
            t_->pageGiven = true;
        }
        t_->pageCame.notify_all();
    }

    std::shared_ptr<Talk> t_;
    PageMaker page_;  // the caller's thread only
};

std::shared_ptr<PageHandOver> startTalk(int limitMs, std::function<void(Talk&)> work, PageMaker page = nullptr) {
    return std::make_shared<TalkOnItsThread>(limitMs, std::move(work), std::move(page));
}

// Runs `work` on a thread of its own while the events are pumped here (the
// user's input held) until it is done or the limit (and a moment's grace) is
// past.
PrintOutcome talk(int limitMs, std::function<void(Talk&)> work, PageMaker page = nullptr) {
    const std::shared_ptr<PageHandOver> h = startTalk(limitMs, std::move(work), std::move(page));
    waitUntil([&h] { return h->ready(); }, nullptr, -1, 2, Input::Held);
    return h->outcome();
}

// On the default printer: `pdf`, or (`made`) the page the caller makes on
// the printer's paper once the printer is known.
std::function<void(Talk&)> onDefaultPrinter(const std::string& pdf, bool made, const std::string& title, int settleMs) {
    return [pdf, made, title, settleMs](Talk& t) {
        http_t* http = connectTo(t);
        if (!http) return;
        if (findDefault(http, t)) {
            auto subscription = subscribeFor(t);
            if (takesJobs(http, t)) {
                const std::string page = made ? awaitPage(t) : pdf;
                if (!page.empty()) handOver(http, t, page, title, PrintOptions(), settleMs, std::move(subscription));
            }
        }
        httpClose(http);
    };
}

std::function<void(Talk&)> onPrinter(const std::string& pdf, const std::string& title, const std::string& name,
                                     const PrintOptions& options, int settleMs) {
    return [pdf, title, name, options, settleMs](Talk& t) {
        http_t* http = connectTo(t);
        if (!http) return;
        t.outcome.printer = name;
        auto subscription = subscribeFor(t);
        if (takesJobs(http, t)) handOver(http, t, pdf, title, options, settleMs, std::move(subscription));
        httpClose(http);
    };
}

}  // namespace

PrintOutcome printOnDefaultPrinter(const std::string& pdf, const std::string& title, int limitMs, int settleMs) {
    return talk(limitMs, onDefaultPrinter(pdf, false, title, settleMs));
}

PrintOutcome printOnDefaultPrinter(const PageMaker& page, const std::string& title, int limitMs, int settleMs) {
    return talk(limitMs, onDefaultPrinter(std::string(), true, title, settleMs), page);
}

PrintOutcome printOnPrinter(const std::string& pdf, const std::string& title, const std::string& name,
                            const PrintOptions& options, int limitMs, int settleMs) {
    return talk(limitMs, onPrinter(pdf, title, name, options, settleMs));
}

std::shared_ptr<PageHandOver> startPrintOnDefaultPrinter(const std::string& pdf, const std::string& title, int limitMs,
                                                         int settleMs) {
    return startTalk(limitMs, onDefaultPrinter(pdf, false, title, settleMs));
}

std::shared_ptr<PageHandOver> startPrintOnDefaultPrinter(const PageMaker& page, const std::string& title, int limitMs,
                                                         int settleMs) {
    return startTalk(limitMs, onDefaultPrinter(std::string(), true, title, settleMs), page);
}

std::shared_ptr<PageHandOver> startPrintOnPrinter(const std::string& pdf, const std::string& title,
                                                  const std::string& name, const PrintOptions& options, int limitMs,
                                                  int settleMs) {
    return startTalk(limitMs, onPrinter(pdf, title, name, options, settleMs));
}

PrintOutcome askPrintService(int limitMs) {
    return talk(limitMs, [](Talk& t) {
        http_t* http = connectTo(t);
        if (!http) return;
        ipp_t* r = newRequest(IPP_OP_CUPS_GET_DEFAULT, std::string());
        askFor(r, {"printer-name"});
        ipp_t* response = ask(http, t, r);
        if (response) t.outcome.result = PrintOutcome::Result::Printed;  // an answer, with a default or without
        ippDelete(response);
        httpClose(http);
    });
}

namespace {

// The printers as CUPS-Get-Printers lists them; printer-type marks the
// service's default, and a default set on this computer (localDefault)
// comes before it.
void listPrinters(Talk& t, ServicePrinters& found) {
    http_t* http = connectTo(t);
    if (!http) return;
    ipp_t* r = newRequest(IPP_OP_CUPS_GET_PRINTERS, std::string());
    askFor(r, {"printer-name", "printer-info", "printer-type", "media-default", "printer-state",
               "printer-is-accepting-jobs"});
    ipp_t* response = exchangeIpp(http, r, "/", msLeft(t));
    if (!response) {
        noAnswer(http, t);
    } else if (failed(response) && ippGetStatusCode(response) != IPP_STATUS_ERROR_NOT_FOUND) {
        t.outcome.result = PrintOutcome::Result::Refused;  // not found: no printer at all
        t.outcome.reason = refusalOf(response);
    } else {
        t.outcome.result = PrintOutcome::Result::Printed;
        ipp_attribute_t* a = ippFirstAttribute(response);
        while (a) {
            while (a && ippGetGroupTag(a) != IPP_TAG_PRINTER) a = ippNextAttribute(response);
            ServicePrinter p;
            bool isDefault = false;
            for (; a && ippGetGroupTag(a) == IPP_TAG_PRINTER; a = ippNextAttribute(response)) {
                const char* name = ippGetName(a);
                if (!name) continue;
                const std::string n = name;
                const char* text = ippGetValueTag(a) == IPP_TAG_ENUM || ippGetValueTag(a) == IPP_TAG_INTEGER
                                       ? nullptr
                                       : ippGetString(a, 0, nullptr);
                if (n == "printer-name" && text) p.name = text;
                else if (n == "printer-info" && text) p.info = text;
                else if (n == "media-default" && text) p.media = text;
                else if (n == "printer-type") isDefault = (ippGetInteger(a, 0) & CUPS_PRINTER_DEFAULT) != 0;
                else if (n == "printer-state") p.stopped = ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
                else if (n == "printer-is-accepting-jobs" && ippGetValueTag(a) == IPP_TAG_BOOLEAN)
                    p.accepting = ippGetBoolean(a, 0) != 0;
            }
            if (p.name.empty()) continue;
            if (isDefault) found.defaultPrinter = p.name;
            found.printers.push_back(std::move(p));
        }
        // The computer's own default over the service's: the printer that
        // a page printed without a chosen one goes to (findDefault).
        if (std::string local = localDefault(); !local.empty()) found.defaultPrinter = local;
    }
    ippDelete(response);
    httpClose(http);
}

class AskedPrinters final : public PrinterQuestion {
public:
    explicit AskedPrinters(int limitMs) {
        talk_.deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    }
    bool ready() const override { return talk_.over(); }
    ServicePrinters answer() const override {
        if (talk_.finished.load()) return found_;
        ServicePrinters none;
        none.asked.result = PrintOutcome::Result::NotAnswering;
        return none;
    }
    void giveUp() override { talk_.abandoned.store(true); }

    // On the question's own thread.
    void run() {
        listPrinters(talk_, found_);
        found_.asked = talk_.outcome;
        if (found_.asked.result != PrintOutcome::Result::Printed) found_.printers.clear();
        talk_.finished.store(true);
    }

private:
    Talk talk_;
    ServicePrinters found_;  // the question's thread's until finished
};

}  // namespace

std::shared_ptr<PrinterQuestion> askPrinters(int limitMs) {
    auto question = std::make_shared<AskedPrinters>(limitMs);
    onItsThread([question] { question->run(); });
    return question;
}

}  // namespace pv
