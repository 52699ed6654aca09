/*
 * Stands in for a print service on a loopback port, passing requests to a real one while it
 * delays, cuts up or breaks off the traffic, or answering by itself. Construction opens the
 * listener, points CUPS at it and starts the thread that accepts; each connection then gets its
 * own thread, in relay or answerAlone. The settings and counters those threads share with the test
 * are atomics, and the list of threads has a mutex. Destruction stops and joins them all before
 * the former CUPS server is restored.
 */
#include "support/ServiceRelay.h"

#include "support/Programs.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <random>
#include <utility>
#include <vector>

#include <cups/cups.h>
#include <gtest/gtest.h>

namespace pvtest {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* Continue = "HTTP/1.1 100 Continue\r\n\r\n";

// send may take just part of the data, hence the loop. MSG_NOSIGNAL turns a peer that has gone
// into a false result instead of a SIGPIPE that would end the test program.
bool sendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Cuts what the service sends into the pieces of its answers: each HTTP head
// (an interim one too) once it has come whole, and each part of a body as it
// comes.
class AnswerPieces {
public:
    enum class Kind { Interim, Head, Body };
    struct Piece {
        Kind kind;
        std::string bytes;
        bool firstOfBody;  // the first part of an answer's body
    };

    // State carries over between calls, so a head or body may be split anywhere across reads. One
    // call can also give several pieces, even of more than one answer.
    std::vector<Piece> feed(std::string bytes) {
        std::vector<Piece> out;
        while (!bytes.empty()) {
            if (inBody_) {
                const std::size_t n =
                    bodyLeft_ < 0 ? bytes.size() : std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(bodyLeft_));
                out.push_back({Kind::Body, bytes.substr(0, n), !bodyBegun_});
                bodyBegun_ = true;
                bytes.erase(0, n);
                // With 10 bytes left, a read of 6 gives one piece and leaves 4; a next read of 9
                // gives a piece of 4, and the other 5 start a new head. A negative length is never
                // counted down.
                if (bodyLeft_ > 0 && (bodyLeft_ -= static_cast<long long>(n)) == 0) inBody_ = false;
                continue;
            }
            head_ += bytes;
            bytes.clear();
            const std::size_t end = head_.find("\r\n\r\n");
            if (end == std::string::npos) break;
            // What follows the blank line goes round the loop again, as body or as the next head.
            bytes = head_.substr(end + 4);
            std::string head = head_.substr(0, end + 4);
            head_.clear();
            const std::size_t space = head.find(' ');
            const int status = space == std::string::npos ? 0 : std::atoi(head.c_str() + space + 1);
            // An interim head has no body and leaves the body state alone, so the final head is
            // expected next.
            if (status >= 100 && status < 200) {
                out.push_back({Kind::Interim, std::move(head), false});
                continue;
            }
            bodyLeft_ = lengthOf(head);
            inBody_ = bodyLeft_ != 0;
            bodyBegun_ = false;
            out.push_back({Kind::Head, std::move(head), false});
        }
        return out;
    }
    // The program asks again: a body of no given length has ended.
    void nextRequest() {
        // Such a body has no end that feed could see, so the next request is taken as the sign. A
        // counted body runs on to its length.
        if (bodyLeft_ < 0) inBody_ = false;
    }

private:
    // The head's Content-Length; -1 when it gives none (chunked).
    static long long lengthOf(const std::string& head) {
        std::string lower = head;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        // The leading line break makes the name match at the start of a header line only; 17 is
        // the length of the text searched for. Lower-casing comes first because header names may
        // be in any case.
        const std::size_t at = lower.find("\r\ncontent-length:");
        return at == std::string::npos ? -1 : std::atoll(lower.c_str() + at + 17);
    }

    std::string head_;
    bool inBody_ = false;
    bool bodyBegun_ = false;
    // Bytes of the body still to come; negative when the head gave no length.
    long long bodyLeft_ = 0;
};

}  // namespace

ServiceRelay::ServiceRelay(int servicePort) : servicePort_(servicePort) { listen(); }

ServiceRelay::ServiceRelay(std::string statusLine) : statusLine_(std::move(statusLine)) { listen(); }

// rawMode_ is a flag of its own because serve would otherwise take the empty statusLine_ to mean
// relaying.
ServiceRelay::ServiceRelay(Raw answer) : raw_(std::move(answer)), rawMode_(true) { listen(); }

void ServiceRelay::listen() {
    listener_ = listenOnLoopback(16, port_);
    if (listener_ < 0) {
        ADD_FAILURE() << "the relay could not listen";
        return;
    }
    // The old value has to be saved before the next line overwrites it.
    if (const char* s = std::getenv("CUPS_SERVER")) hadServer_ = true, oldServer_ = s;
    setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(port_)).c_str(), 1);
    // Drops a server CUPS has already settled on, so that it looks at the environment again.
    cupsSetServer(nullptr);
    acceptor_ = std::thread([this] { serve(); });
}

// The order matters: once the accepting thread is joined, no connection thread can be added and
// the listener is no longer polled. The threads are joined outside the lock, from a list of their
// own.
ServiceRelay::~ServiceRelay() {
    stop_.store(true);
    if (acceptor_.joinable()) acceptor_.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        threads.swap(threads_);
    }
    for (std::thread& t : threads) t.join();
    if (listener_ >= 0) ::close(listener_);
    if (hadServer_)
        setenv("CUPS_SERVER", oldServer_.c_str(), 1);
    else
        unsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
}

void ServiceRelay::serve() {
    while (!stop_.load()) {
        pollfd p{listener_, POLLIN, 0};
        // The short timeout bounds how long a stop goes unnoticed.
        if (::poll(&p, 1, 20) <= 0) continue;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) continue;
        connections_.fetch_add(1);
        std::lock_guard<std::mutex> lock(mutex_);
        // The thread uses this object, so the destructor must join it. It also owns the client
        // socket and closes it, which is why relay and answerAlone leave it open.
        threads_.emplace_back([this, client] {
            if (statusLine_.empty() && !rawMode_)
                relay(client);
            else
                answerAlone(client);
            ::close(client);
        });
    }
}

// Bytes from the program go on at once; the service's answers wait in a
// queue until their time has come.
void ServiceRelay::relay(int client) {
    const int service = connectTo(servicePort_);
    if (service < 0) return;
    struct Held {
        Clock::time_point at;
        std::string bytes;
    };
    std::deque<Held> answers;
    // Seeded from the descriptor number, so a connection with the same descriptor draws the same
    // sequence.
    std::mt19937 random(static_cast<unsigned>(client) * 7919u);
    AnswerPieces pieces;
    Clock::time_point lastPiece = Clock::now();  // when the last piece held goes on
    bool asked = false;  // the program sent bytes since the service's last answer
    // A request to "/printers/..." is a job when its IPP operation is
    // Print-Job or Send-Document (printer questions go there too).
    enum class Request { Other, Collecting, Job } request = Request::Other;
    std::string head;    // a request to "/printers/..." up to its operation
    // How much of the present request has gone to the service, counted from its request line.
    long jobBytes = 0;
    bool serviceOpen = true;
    std::string recent;  // the program's last bytes, to find a request line across reads
    const auto never = Clock::time_point::max();
    // An answer never overtakes the one before it: if the last is due at 50 ms and a new one at
    // 20, both go at 50. Behind one held for never, everything waits.
    auto hold = [&](Clock::time_point at, std::string bytes) {
        if (!answers.empty() && answers.back().at > at) at = answers.back().at;
        answers.push_back({at, std::move(bytes)});
    };
    char buffer[65536];
    while (!stop_.load()) {
        // The timeout also wakes the loop to send held answers when neither side has anything to
        // say.
        pollfd p[2] = {{client, POLLIN, 0}, {service, static_cast<short>(serviceOpen ? POLLIN : 0), 0}};
        ::poll(p, 2, 10);
        if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            std::string bytes(buffer, static_cast<std::size_t>(n));
            const std::string look = recent + bytes;
            recent = look.substr(look.size() > 64 ? look.size() - 64 : 0);
            if (request == Request::Other && head.empty()) {
                if (const std::size_t at = look.find("POST /printers/"); at != std::string::npos) {
                    request = Request::Collecting;
                    head = look.substr(at);
                    // If 9 bytes of the request line went on in the last read and 100 come now,
                    // head has 109 and jobBytes starts at 9. If the request begins 30 bytes into
                    // this read, it starts at -30, and adding n below sets it right.
                    jobBytes = static_cast<long>(head.size()) - n;
                    recent.clear();
                }
            } else if (request == Request::Collecting) {
                head += bytes;
            }
            if (request == Request::Collecting) {
                const std::size_t end = head.find("\r\n\r\n");
                // The four bytes after the blank line are read as an IPP version and a big-endian
                // operation, so bytes 00 02 there mean Print-Job. Until they have come, the
                // request stays in Collecting.
                if (end != std::string::npos && head.size() >= end + 8) {
                    const int op = (static_cast<unsigned char>(head[end + 6]) << 8) | static_cast<unsigned char>(head[end + 7]);
                    request = op == 0x0002 || op == 0x0006 ? Request::Job : Request::Other;
                }
            }
            if (request == Request::Job) {
                const long cut = cutAfter_.load();
                if (cut >= 0 && jobBytes + n >= cut) {
                    // With a cut at 1000, 900 bytes gone and 300 just read, 100 more are sent and
                    // both connections end. The maximum covers a cut already passed before the
                    // operation was known. A negative setting means no cut.
                    sendAll(service, buffer, static_cast<std::size_t>(std::max<long>(cut - jobBytes, 0)));
                    break;
                }
            }
            jobBytes += n;
            if (!sendAll(service, buffer, static_cast<std::size_t>(n))) break;
            asked = true;
            pieces.nextRequest();
        }
        if (serviceOpen && (p[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t n = ::recv(service, buffer, sizeof buffer, 0);
            if (n <= 0) {
                // The loop goes on, since held answers may still be due; it ends below once the
                // queue is empty.
                serviceOpen = false;
            } else {
                std::string bytes(buffer, static_cast<std::size_t>(n));
                // An answer in pieces: each held by itself, the bytes left none.
                if (const Pieces mode = pieces_.load(); mode != Pieces::Whole) {
                    // The exchange empties bytes, so the handling of whole answers further down
                    // finds nothing to do.
                    for (AnswerPieces::Piece& piece : pieces.feed(std::exchange(bytes, std::string()))) {
                        // Delays add up from the piece before: with a draw of 30 ms each, pieces
                        // arriving at 0 and 5 go on at 30 and 60. Outside Every, the first part of
                        // a body is delayed and hold keeps the rest behind it.
                        std::uniform_int_distribution<int> pick(pieceMin_.load(), pieceMax_.load());
                        auto at = Clock::now();
                        if (mode == Pieces::Every || piece.firstOfBody)
                            at = std::max(at, lastPiece) + std::chrono::milliseconds(pick(random));
                        if (piece.kind == AnswerPieces::Kind::Head) {
                            // The answer ends the request; the next one starts afresh.
                            if (request == Request::Job) jobs_.fetch_add(1);
                            request = Request::Other;
                            head.clear();
                            asked = false;
                        }
                        hold(at, std::move(piece.bytes));
                        // Read back from the queue because hold may have moved the time later.
                        lastPiece = answers.back().at;
                    }
                }
                const std::size_t continueSize = std::char_traits<char>::length(Continue);
                // The interim answer has its own delay and does not end the request, so request
                // and asked stay as they are.
                if (bytes.rfind(Continue, 0) == 0) {
                    hold(Clock::now() + std::chrono::milliseconds(interimDelay_.load()), bytes.substr(0, continueSize));
                    bytes.erase(0, continueSize);
                }
                // Taking the value and setting -1 in one step lets a single answer on a single
                // connection be cut. It goes straight to the client, past the queue.
                if (const long cut = bytes.empty() ? -1 : cutFirstAnswer_.exchange(-1); cut >= 0) {
                    sendAll(client, bytes.data(), std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(cut)));
                    break;
                }
                if (!bytes.empty()) {
                    auto at = Clock::now();
                    if (request == Request::Job) {
                        const int ms = jobDelay_.load();
                        // A negative delay holds the answer back for good; the connection then
                        // lasts until the program leaves or the relay stops.
                        at = ms < 0 ? never : at + std::chrono::milliseconds(ms);
                        jobs_.fetch_add(1);
                    } else if (asked && maxDelay_.load() > 0) {
                        std::uniform_int_distribution<int> pick(minDelay_.load(), maxDelay_.load());
                        at += std::chrono::milliseconds(pick(random));
                    }
                    // The answer ends the request; the next one starts afresh.
                    request = Request::Other;
                    head.clear();
                    // Further reads of the same answer get no delay of their own, but hold still
                    // queues them behind its first part.
                    asked = false;
                    hold(at, std::move(bytes));
                }
            }
        }
        while (!answers.empty() && answers.front().at <= Clock::now()) {
            if (!sendAll(client, answers.front().bytes.data(), answers.front().bytes.size())) break;
            answers.pop_front();
        }
        if (!serviceOpen && answers.empty()) break;
    }
    ::close(service);
}

// No service: each request is read up to its end and answered with the
// status line alone, or with the raw answer.
void ServiceRelay::answerAlone(int client) {
    std::string in;
    char buffer[65536];
    while (!stop_.load()) {
        // Bytes read past one request stay in the buffer, so a request that has already come is
        // answered before polling again.
        const std::size_t end = in.find("\r\n\r\n");
        if (end != std::string::npos) {
            std::size_t length = 0;
            const std::size_t field = in.find("Content-Length:");
            // The name must lie within the head, so the same text in a body is not taken for the
            // length. Without it the request ends at the blank line.
            if (field != std::string::npos && field < end) length = std::strtoul(in.c_str() + field + 15, nullptr, 10);
            if (in.size() >= end + 4 + length) {
                in.erase(0, end + 4 + length);
                // A statusLine_ of "403 Forbidden" gives the first line "HTTP/1.1 403 Forbidden".
                // The zero length tells the client that no body follows, so the connection can
                // serve its next request.
                const std::string status = "HTTP/1.1 " + statusLine_ +
                                           "\r\nContent-Length: 0\r\nUpgrade: TLS/1.2,TLS/1.1,TLS/1.0\r\n\r\n";
                const std::string& answer = rawMode_ ? raw_.bytes : status;
                if (!sendAll(client, answer.data(), answer.size())) return;
                if (rawMode_ && raw_.thenClose) return;
                continue;
            }
        }
        pollfd p{client, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0) continue;
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        in.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace pvtest
