#include "results/PrintJobState.h"

namespace pv {

ipp_t* newJobStateRequest(int job) {
    ipp_t* r = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const std::string uri = "ipp://localhost/jobs/" + std::to_string(job);
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    const char* names[] = {"job-state", "job-state-reasons", "job-printer-state-message"};
    ippAddStrings(r, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, names);
    return r;
}

JobState jobStateOf(ipp_t* response) {
    JobState s;
    ipp_attribute_t* state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
    const int value = state ? ippGetInteger(state, 0) : IPP_JSTATE_PENDING;
    s.ended = value >= IPP_JSTATE_STOPPED;
    s.completed = value == IPP_JSTATE_COMPLETED;
    if (!s.ended || s.completed) return s;
    if (ipp_attribute_t* m = ippFindAttribute(response, "job-printer-state-message", IPP_TAG_TEXT)) {
        if (const char* text = ippGetString(m, 0, nullptr)) s.reason = text;
    }
    if (s.reason.empty()) {
        s.reason = value == IPP_JSTATE_CANCELED  ? "the job was cancelled"
                   : value == IPP_JSTATE_ABORTED ? "the job was aborted"
                                                 : "the job was stopped";
        if (ipp_attribute_t* why = ippFindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD)) {
            std::string keywords;
            for (int i = 0; i < ippGetCount(why); ++i) {
                const char* k = ippGetString(why, i, nullptr);
                if (!k || std::string(k) == "none") continue;
                if (!keywords.empty()) keywords += ", ";
                keywords += k;
            }
            if (!keywords.empty()) s.reason += " (" + keywords + ")";
        }
    }
    return s;
}

}  // namespace pv
