#include "results/IppExchange.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace pv {
namespace {

// An answer's body larger than this is no answer of the print service's to
// the program's questions.
constexpr std::size_t MostBodyBytes = 16u << 20;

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
    // callback, none ends it by itself.
    std::string body;
    char buffer[32768];
    for (ssize_t n; body.size() <= MostBodyBytes && (n = httpRead2(http, buffer, sizeof buffer)) > 0;)
        body.append(buffer, static_cast<std::size_t>(n));
    if (httpGetState(http) != HTTP_STATE_WAITING) httpFlush(http);  // cut short: the connection is done with
    // An IPP message ends with a tag of its own: one cut short does not read.
    Bytes in{body};
    ipp_t* response = ippNew();
    if (ippReadIO(&in, readBytes, 1, nullptr, response) != IPP_STATE_DATA) {
        ippDelete(response);
        return nullptr;
    }
    return response;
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
