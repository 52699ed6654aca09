#pragma once
// One question to the print service and its answer, on a libcups connection
// whose waits its caller bounds: httpSetTimeout with a callback that says,
// each time a wait has lasted the connection's moment, whether to wait on
// (the exchange's deadline not yet past, the caller still waiting). Every
// wait here goes through that callback, so the caller's deadline bounds the
// whole exchange, and an answer that comes whole by then is read however its
// bytes are split: an HTTP head and its IPP body written apart, a slow or
// lossy link that brings it in pieces.
//
// libcups' own reading of an IPP answer (cupsDoRequest, cupsGetResponse)
// waits only one such moment for each further piece of the IPP body, asking
// no callback, and takes a longer gap for an answer that never came; here
// the body is read whole first, as HTTP, and only then read as IPP.
#include <cups/cups.h>

namespace pv {

// Sends `request` (deleted here) to `resource` and reads its answer,
// authenticating or upgrading to encryption where the service asks for it,
// as libcups does (a new connection made within `reconnectMs`). Null when no
// whole IPP answer came; httpGetStatus then gives an HTTP status of the
// service's own where it answered with one.
ipp_t* exchangeIpp(http_t* http, ipp_t* request, const char* resource, int reconnectMs);

// The answer to a request sent with cupsSendRequest (and the document after
// it with cupsWriteRequestData); null when no whole IPP answer came.
ipp_t* readIppAnswer(http_t* http);

}  // namespace pv
