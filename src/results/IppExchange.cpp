#include "results/IppExchange.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace pv {
namespace {

// An answer's body larger than this is no answer of the print service's to
// the program's questions.
constexpr std::size_t MostBodyBytes = 16u << 20;
// The length libcups gives a body whose answer names none.
constexpr off_t UntilClosed = 2147483647;

struct Bytes {
    const std::string& bytes;
    std::size_t at = 0;
};

ssize_t readBytes(void* context, ipp_uchar_t* buffer, size_t wanted) {
    auto* in = static_cast<Bytes*>(context);
    const std::size_t n = std::min(wanted, in->bytes.size() - in->at);
    std::memcpy(buffer, in->bytes.data() + in->at, n);
    in->at += n;
    return static_cast<ssize_t>(n);
}

// The IPP message `bytes` hold, or null when they hold none whole: a message
// ends with a tag of its own, and one cut short does not read.
ipp_t* ippOf(const std::string& bytes) {
    Bytes in{bytes};
    ipp_t* message = ippNew();
    if (ippReadIO(&in, readBytes, 1, nullptr, message) == IPP_STATE_DATA) return message;
    ippDelete(message);
    return nullptr;
}

}  // namespace

ipp_t* readIppAnswer(http_t* http) {
    const http_state_t state = httpGetState(http);
    if (state != HTTP_STATE_POST_RECV && state != HTTP_STATE_POST_SEND) return nullptr;  // no request sent
    // Interim answers ("100 Continue") until the real one's head.
    http_status_t status = HTTP_STATUS_CONTINUE;
    while ((status = httpUpdate(http)) == HTTP_STATUS_CONTINUE && httpGetState(http) != HTTP_STATE_WAITING) {
    }
    if (status != HTTP_STATUS_OK) {
        if (status != HTTP_STATUS_ERROR) httpFlush(http);  // an HTTP status of the service's own
        return nullptr;
    }
    // The body, whole: each wait for its next piece asks the connection's
    // callback, none ends it by itself. A body of no given length (one that
    // ends only with the connection) is whole once it reads as IPP.
    const bool untilClosed = httpGetLength2(http) == UntilClosed;
    std::string body;
    ipp_t* response = nullptr;
    char buffer[32768];
    for (ssize_t n; !response && body.size() <= MostBodyBytes && (n = httpRead2(http, buffer, sizeof buffer)) > 0;) {
        body.append(buffer, static_cast<std::size_t>(n));
        if (untilClosed && body.back() == IPP_TAG_END) response = ippOf(body);  // the tag a message ends with
    }
    if (httpGetState(http) != HTTP_STATE_WAITING) httpFlush(http);  // not read to its end: the connection is done with
    return response ? response : ippOf(body);
}

ipp_t* exchangeIpp(http_t* http, ipp_t* request, const char* resource, int reconnectMs) {
    // A local authentication of an earlier request is stale by now.
    if (const char* auth = httpGetAuthString(http); auth && std::strncmp(auth, "Local ", 6) == 0)
        httpSetAuthString(http, nullptr, nullptr);
    const std::size_t length = ippLength(request);
    const int reconnect = std::max(reconnectMs, 1);
    ipp_t* response = nullptr;
    // Asked again only where the service asked for authentication or encryption.
    for (int attempt = 0; attempt < 3 && !response; ++attempt) {
        http_status_t status = cupsSendRequest(http, request, resource, length);
        if (status <= HTTP_STATUS_CONTINUE || status == HTTP_STATUS_OK) {
            response = readIppAnswer(http);
            status = httpGetStatus(http);
        }
        if (response) break;
        if (status == HTTP_STATUS_UNAUTHORIZED) {
            if (cupsDoAuthentication(http, "POST", resource) != 0 || httpReconnect2(http, reconnect, nullptr) != 0) break;
        } else if (status == HTTP_STATUS_UPGRADE_REQUIRED) {
            if (httpReconnect2(http, reconnect, nullptr) != 0 || httpEncryption(http, HTTP_ENCRYPTION_REQUIRED) != 0)
                break;
        } else {
            break;
        }
    }
    ippDelete(request);
    return response;
}

}  // namespace pv
