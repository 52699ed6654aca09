/*
 * Sends one hand-built IPP request over a plain socket to the server CUPS is set to use, and sorts
 * the raw reply into a ServiceAnswer. probePrintService connects, sends the text made by question,
 * then reads in a loop and gives all bytes so far to judge after each read. judge keeps no state
 * between calls: it starts again from the first byte and returns false while more is needed. Every
 * wait takes its length from the one deadline through msUntil, so the steps share a single time
 * budget.
 */
#include "results/PrintServiceProbe.h"

#include <cups/cups.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace pv {
namespace {

using Clock = std::chrono::steady_clock;

int msUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Never negative, because poll takes a negative timeout as no limit; past the deadline it is 0
    // and poll returns at once.
    return static_cast<int>(std::clamp<long long>(left, 0, 60000));
}

ssize_t append(void* context, ipp_uchar_t* buffer, size_t bytes) {
    static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(buffer), bytes);
    // Reports the whole block as written, so ippWriteIO goes on with the next part of the message.
    return static_cast<ssize_t>(bytes);
}

// A whole HTTP request that asks for the default printer.
std::string question() {
    ipp_t* r = ippNewRequest(IPP_OP_CUPS_GET_DEFAULT);
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    std::string body;
    ippWriteIO(&body, append, 1, nullptr, r);
    ippDelete(r);
    return "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/ipp\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// What the bytes come to so far: judged, or more needed (false).
bool judge(const std::string& in, bool ended, ServiceAnswer& answer) {
    std::string rest = in;
    for (;;) {
        const std::string head = "HTTP/";
        if (rest.size() < head.size()) {
            // A short start such as "HT" can still become "HTTP/" and waits for more; "220" cannot
            // and is judged at once.
            if (!startsWith(head, rest)) return answer = ServiceAnswer::NotIpp, true;
            if (ended) return answer = ServiceAnswer::Closed, true;
            return false;
        }
        if (!startsWith(rest, head)) return answer = ServiceAnswer::NotIpp, true;
        const std::size_t end = rest.find("\r\n\r\n");
        if (end == std::string::npos) {
            if (rest.size() > 16384) return answer = ServiceAnswer::NotIpp, true;
            if (ended) return answer = ServiceAnswer::Closed, true;  // an HTTP answer cut short
            return false;
        }
        const std::size_t space = rest.find(' ');
        const int status = space < end ? std::atoi(rest.c_str() + space + 1) : 0;
        // The loop then judges what follows the blank line as a new answer, so several interim
        // answers in a row are skipped too.
        if (status == 100) {  // an interim answer: the real one follows
            rest.erase(0, end + 4);
            continue;
        }
        if (status < 200 || status >= 300) return answer = ServiceAnswer::Ipp, true;  // an HTTP status of its own
        // An IPP message begins with its version, 1.x or 2.x.
        if (rest.size() <= end + 4) {
            if (ended) return answer = ServiceAnswer::Closed, true;
            return false;
        }
        const unsigned char major = static_cast<unsigned char>(rest[end + 4]);
        return answer = major == 1 || major == 2 ? ServiceAnswer::Ipp : ServiceAnswer::NotIpp, true;
    }
}

}  // namespace

ServiceAnswer probePrintService(Clock::time_point deadline) {
    const std::string port = std::to_string(ippPort());
    http_addrlist_t* list = httpAddrGetList(cupsServer(), AF_UNSPEC, port.c_str());
    if (!list) return ServiceAnswer::Unreachable;
    int fd = -1;
    // At least 1 ms, so that a deadline already reached still gives a positive timeout.
    const bool connected = httpAddrConnect2(list, &fd, std::max(msUntil(deadline), 1), nullptr) != nullptr;
    httpAddrFreeList(list);
    if (!connected || fd < 0) return Clock::now() >= deadline ? ServiceAnswer::Silent : ServiceAnswer::Unreachable;
    const std::string ask = question();
    std::size_t sent = 0;
    while (sent < ask.size()) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, msUntil(deadline)) <= 0) break;
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the program. A failed send still leads on to the read loop, where a reply
        // or the close can be seen.
        const ssize_t n = ::send(fd, ask.data() + sent, ask.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    std::string in;
    ServiceAnswer answer = ServiceAnswer::Silent;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, msUntil(deadline));
        if (ready <= 0) break;  // silent from here on: judged by what came
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        // Nothing was read, but the connection still stands; other errors, such as a reset, count
        // as its end.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        const bool ended = n <= 0;
        if (n > 0) in.append(buffer, static_cast<std::size_t>(n));
        if (judge(in, ended, answer) || ended) break;
    }
    ::close(fd);
    return answer;
}

}  // namespace pv
