/*
 * Builds the IPP requests about a print job and turns the answers into a JobState. A job's
 * identity starts with the service's answer to the hand-over and is completed by the first state
 * answer that finds the job; later answers are checked against it. When the service has dropped
 * the job, its end can still be read from the events of a subscription begun earlier. That
 * subscription is made on a detached thread, which shares its number with the job's identity
 * through an atomic. The other functions only build or read messages and leave the sending to
 * their caller.
 */
#include "results/PrintJobState.h"

#include "results/IppExchange.h"

#include <chrono>
#include <system_error>
#include <thread>

namespace pv {
namespace {

// IPP_TAG_ZERO finds the attribute whatever its value type. A missing one gives "", which the
// comparisons below take as not known.
std::string textOf(ipp_t* response, const char* name) {
    ipp_attribute_t* a = ippFindAttribute(response, name, IPP_TAG_ZERO);
    const char* s = a ? ippGetString(a, 0, nullptr) : nullptr;
    return s ? std::string(s) : std::string();
}

// Two values that are both known and not the same.
bool differ(const std::string& known, const std::string& seen) {
    return !known.empty() && !seen.empty() && known != seen;
}

// Whether the job the answer describes is the one known by `id`; the first
// answer that finds it completes `id`.
bool isTheJob(ipp_t* response, JobIdentity& id) {
    const std::string uuid = textOf(response, "job-uuid");
    const std::string user = textOf(response, "job-originating-user-name");
    ipp_attribute_t* c = ippFindAttribute(response, "time-at-creation", IPP_TAG_INTEGER);
    const int created = c ? ippGetInteger(c, 0) : 0;
    // Two known uuids settle the matter alone; creation time and user count only when either side
    // lacks one.
    if (!id.uuid.empty() && !uuid.empty()) return id.uuid == uuid;
    // An earlier look has filled in the identity. A value missing on either side is no
    // contradiction: a known creation time of 100 against an answer without one still passes.
    if (id.created != 0 || !id.user.empty())
        return !(id.created != 0 && created != 0 && id.created != created) && !differ(id.user, user);
    // Seen for the first time: a job the service made after it answered
    // ours is another one. (Only a creation time on the clock of the
    // answer's date can be later than it; a service that counts from its
    // start gives far smaller numbers.)
    if (id.answered > 0 && created > id.answered) return false;
    // Later looks are compared with these values. If the answer gave neither a creation time nor a
    // user, the next look without a uuid to compare counts as a first one again.
    if (id.uuid.empty()) id.uuid = uuid;
    id.created = created;
    id.user = user;
    return true;
}

}  // namespace

JobIdentity jobIdentityOf(http_t* http, ipp_t* answer) {
    JobIdentity id;
    id.uri = textOf(answer, "job-uri");
    id.uuid = textOf(answer, "job-uuid");
    // Without a Date field `answered` stays 0, which turns off the test for jobs created after the
    // answer.
    if (const char* date = http ? httpGetField(http, HTTP_FIELD_DATE) : nullptr; date && *date)
        id.answered = httpGetDateTime(date);
    return id;
}

ipp_t* newJobStateRequest(int job, const JobIdentity& id) {
    ipp_t* r = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const std::string uri = id.uri.empty() ? "ipp://localhost/jobs/" + std::to_string(job) : id.uri;
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    const char* names[] = {"job-state",  "job-state-reasons", "job-printer-state-message",
                           "job-uuid",   "time-at-creation",  "job-originating-user-name"};
    // The count must match the array. The last three names feed isTheJob, the first three the
    // state and the words for the user.
    ippAddStrings(r, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 6, nullptr, names);
    return r;
}

namespace {

// The service's words for a job that ended without printing, from `where`
// (the answer about the job, or the event of its end).
std::string whyNotPrinted(ipp_t* where, int value) {
    // The printer's own message is used alone when there is one. Otherwise a phrase for the state
    // is followed by the reason keywords, as in "the job was aborted (document-format-error)";
    // "none" is IPP's keyword for no reason.
    std::string reason;
    if (ipp_attribute_t* m = ippFindAttribute(where, "job-printer-state-message", IPP_TAG_TEXT)) {
        if (const char* text = ippGetString(m, 0, nullptr)) reason = text;
    }
    if (!reason.empty()) return reason;
    reason = value == IPP_JSTATE_CANCELED  ? "the job was cancelled"
             : value == IPP_JSTATE_ABORTED ? "the job was aborted"
                                           : "the job was stopped";
    if (ipp_attribute_t* why = ippFindAttribute(where, "job-state-reasons", IPP_TAG_KEYWORD)) {
        std::string keywords;
        for (int i = 0; i < ippGetCount(why); ++i) {
            const char* k = ippGetString(why, i, nullptr);
            if (!k || std::string(k) == "none") continue;
            if (!keywords.empty()) keywords += ", ";
            keywords += k;
        }
        if (!keywords.empty()) reason += " (" + keywords + ")";
    }
    return reason;
}

}  // namespace

JobState jobStateOf(ipp_t* response, JobIdentity& id) {
    JobState s;
    const ipp_status_t status = ippGetStatusCode(response);
    // Identity is tested only on successful answers, and the test may complete `id`. Another error
    // is not taken as a lost job: with no job-state in the answer it reads as pending, so the job
    // counts as not ended.
    if (status == IPP_STATUS_ERROR_NOT_FOUND || (status <= IPP_STATUS_OK_EVENTS_COMPLETE && !isTheJob(response, id))) {
        s.unknown = true;
        return s;
    }
    ipp_attribute_t* state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
    const int value = state ? ippGetInteger(state, 0) : IPP_JSTATE_PENDING;
    s.state = value;
    // The comparison rests on IPP's numbering: pending 3, held 4 and processing 5 are below
    // stopped 6, cancelled 7, aborted 8 and completed 9. A stopped job therefore counts as ended,
    // without having printed.
    s.ended = value >= IPP_JSTATE_STOPPED;
    s.completed = value == IPP_JSTATE_COMPLETED;
    if (!s.ended) {
        if (ipp_attribute_t* m = ippFindAttribute(response, "job-printer-state-message", IPP_TAG_TEXT))
            if (const char* text = ippGetString(m, 0, nullptr)) s.progress = text;
        return s;
    }
    if (!s.completed) s.reason = whyNotPrinted(response, value);
    return s;
}

namespace {

using Clock = std::chrono::steady_clock;

// libcups calls this when a wait on the connection times out: 1 goes on waiting, 0 gives up.
int untilDeadline(http_t*, void* data) {
    return Clock::now() < *static_cast<const Clock::time_point*>(data) ? 1 : 0;
}

}  // namespace

std::shared_ptr<const std::atomic<int>> subscribeToJobEnds(const std::string& host, int port,
                                                           const std::string& printer, int limitMs) {
    auto made = std::make_shared<std::atomic<int>>(-1);
    // Everything is captured by value because the detached thread can outlive the caller and its
    // arguments.
    auto work = [made, host, port, printer, limitMs] {
        // Made, or not: no longer being made once this ends.
        struct Done {
            std::atomic<int>& made;
            ~Done() {
                int beingMade = -1;
                // Runs on every way out, early returns included. Only -1 is replaced, so a number
                // already stored stays.
                made.compare_exchange_strong(beingMade, 0);
            }
        } done{*made};
        // Set before connecting, so that the time spent on the connection counts towards the limit
        // of the exchange.
        Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limitMs);
        int cancel = 0;
        http_t* http = httpConnect2(host.c_str(), port, nullptr, AF_UNSPEC, cupsEncryption(), 1, limitMs, &cancel);
        if (!http) return;
        httpSetTimeout(http, 0.1, untilDeadline, &deadline);
        char uri[HTTP_MAX_URI];
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", port, "/printers/%s",
                         printer.c_str());
        ipp_t* r = ippNewRequest(IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS);
        ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
        ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        ippAddString(r, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-pull-method", nullptr, "ippget");
        ippAddString(r, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-events", nullptr, "job-completed");
        // The lease lets the service drop the subscription by itself if it is never cancelled.
        ippAddInteger(r, IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-lease-duration", JobSubscriptionLeaseSeconds);
        ipp_t* response = exchangeIpp(http, r, "/", limitMs);
        httpClose(http);
        if (response && ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE)
            if (ipp_attribute_t* a = ippFindAttribute(response, "notify-subscription-id", IPP_TAG_INTEGER))
                made->store(ippGetInteger(a, 0));
        ippDelete(response);
    };
    try {
        std::thread(work).detach();
    } catch (const std::system_error&) {
        // The work never ran, so its Done guard cannot clear the -1; without this the subscription
        // would seem to be in the making for ever.
        made->store(0);  // no thread: no subscription (a job the service drops is then told as one it no longer knows)
    }
    return made;
}

// Once the number is no longer -1 it does not change, so a caller that has seen one above 0 gets
// the same one in the requests below.
int subscriptionOf(const JobIdentity& id) { return id.subscription ? id.subscription->load() : 0; }

namespace {

// Addressed to the service rather than to a printer; the subscription number added by the callers
// says which one is meant.
ipp_t* newSubscriptionRequest(ipp_op_t op) {
    ipp_t* r = ippNewRequest(op);
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return r;
}

}  // namespace

// Meant for a subscription number above 0: -1 and 0 would be put into the request unchecked.
ipp_t* newJobEventsRequest(const JobIdentity& id) {
    ipp_t* r = newSubscriptionRequest(IPP_OP_GET_NOTIFICATIONS);
    ippAddInteger(r, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-ids", subscriptionOf(id));
    // Asking from sequence number 1 also brings events that came before this request, such as the
    // end of a job that was done at once.
    ippAddInteger(r, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-sequence-numbers", 1);
    return r;
}

bool jobEndOf(ipp_t* response, int job, const JobIdentity& id, JobState& ended) {
    if (!response || ippGetStatusCode(response) > IPP_STATUS_OK_EVENTS_COMPLETE) return false;
    // One event per group: the first group with the job's number and name.
    for (ipp_attribute_t* a = ippFirstAttribute(response); a;) {
        while (a && ippGetGroupTag(a) != IPP_TAG_EVENT_NOTIFICATION) a = ippNextAttribute(response);
        if (!a) break;
        int number = 0, value = 0;
        std::string name, event;
        // whyNotPrinted searches a whole message, so the event's reasons are copied into one of
        // their own; searched in the full response, it could find the words of another job's
        // event.
        ipp_t* group = ippNew();  // the event's attributes, for its reasons
        for (; a && ippGetGroupTag(a) == IPP_TAG_EVENT_NOTIFICATION; a = ippNextAttribute(response)) {
            const char* n = ippGetName(a);
            if (!n) break;  // the next event's group begins
            const std::string attribute = n;
            if (attribute == "notify-job-id") number = ippGetInteger(a, 0);
            else if (attribute == "job-state") value = ippGetInteger(a, 0);
            else if (attribute == "job-name") name = ippGetString(a, 0, nullptr) ? ippGetString(a, 0, nullptr) : "";
            else if (attribute == "notify-subscribed-event")
                event = ippGetString(a, 0, nullptr) ? ippGetString(a, 0, nullptr) : "";
            if (attribute == "job-state-reasons" || attribute == "job-printer-state-message")
                ippCopyAttribute(group, a, 0);
        }
        // A name missing on either side does not count against the event, but two different names
        // do: an event for job 12 named "Letter" is passed over when ours is "Report". An event
        // without a job-state leaves value at 0 and is not taken as an end.
        const bool theJob = number == job && event == "job-completed" && value >= IPP_JSTATE_STOPPED &&
                            (id.name.empty() || name.empty() || name == id.name);
        if (theJob) {
            // Clears whatever the caller's state held; when no event matches, it is left
            // untouched.
            ended = JobState();
            ended.ended = true;
            ended.state = value;
            ended.completed = value == IPP_JSTATE_COMPLETED;
            if (!ended.completed) ended.reason = whyNotPrinted(group, value);
        }
        // Freed whether or not the event matched; the reason is already a string of its own.
        ippDelete(group);
        if (theJob) return true;
        // Steps over the nameless attribute that libcups puts between groups, so that the next
        // round starts on the next event.
        if (a && !ippGetName(a)) a = ippNextAttribute(response);
    }
    return false;
}

// Like the events request, this needs a subscription number above 0.
ipp_t* newSubscriptionCancelRequest(const JobIdentity& id) {
    ipp_t* r = newSubscriptionRequest(IPP_OP_CANCEL_SUBSCRIPTION);
    ippAddInteger(r, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-id", subscriptionOf(id));
    return r;
}

}  // namespace pv
