#include "results/ServerOpening.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#include "results/PasswordHash.h"

namespace {

using Clock = std::chrono::steady_clock;

long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// The longest single sleep on a socket, so that a given-up opening notices soon.
constexpr int StepMs = 10;
// The authentication messages of a log-in are small (libpq takes a request
// of at most 2000 bytes); a server that sends larger ones, or more of them
// than this in all, is not taken for a PostgreSQL server.
constexpr std::uint32_t MaxAuthMessage = 32768;
constexpr long long MaxAuthBytes = 1 << 20;

// PostgreSQL's authentication requests.
constexpr std::uint32_t AuthOk = 0;
constexpr std::uint32_t AuthSasl = 10;
constexpr std::uint32_t AuthSaslContinue = 11;
constexpr std::uint32_t AuthSaslFinal = 12;

std::atomic<int> alive{0};

std::uint32_t int32At(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// The iteration count of a SCRAM server-first message ("r=...,s=...,i=N"),
// -1 when it holds none that is a number.
long long scramIterations(const unsigned char* data, std::size_t bytes) {
    const std::string text(reinterpret_cast<const char*>(data), bytes);
    std::size_t at = text.rfind(",i=");
    if (at == std::string::npos) return -1;
    at += 3;
    long long n = 0;
    std::size_t digits = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits) {
        if (n > (1LL << 40)) return 1LL << 40;  // far past any bound: kept from overflowing
        n = n * 10 + (text[at] - '0');
    }
    return digits ? n : -1;
}

// Waits until `fd` is ready for `events`, at most until `deadlineMs` and in
// steps that notice `abandoned`: the ready events, 0 at the deadline or when
// abandoned.
int awaitFd(int fd, short events, long long deadlineMs, const std::atomic<bool>& abandoned) {
    for (;;) {
        if (abandoned.load()) return 0;
        const long long left = deadlineMs - nowMs();
        if (left <= 0) return 0;
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, StepMs)));
        if (r > 0) return p.revents ? p.revents : events;
        if (r < 0 && errno != EINTR) return POLLERR;
    }
}

// Sends all of `data` to `fd` (a non-blocking socket) before the deadline.
bool sendAll(int fd, const unsigned char* data, std::size_t bytes, long long deadlineMs,
             const std::atomic<bool>& abandoned) {
    while (bytes > 0) {
        const ssize_t n = ::send(fd, data, bytes, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            data += n;
            bytes -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!(awaitFd(fd, POLLOUT, deadlineMs, abandoned) & POLLOUT)) return false;
            continue;
        }
        return false;
    }
    return true;
}

// The server's side of libpq's socket while a log-in without TLS is under
// way: libpq's socket is replaced by one end of a socket pair, and what the
// server sends reaches libpq only in whole messages, each one read first.
// Once AuthenticationOk has reached libpq and libpq has taken everything,
// the server's socket is put back under libpq's descriptor; whatever the
// server sent after it is still there for libpq to read.
class AuthRelay {
public:
    enum class Result { Moved, Refused, NoAnswer, Failed };

    AuthRelay() = default;
    ~AuthRelay() {
        if (server_ >= 0) ::close(server_);
        if (mine_ >= 0) ::close(mine_);
    }
    AuthRelay(const AuthRelay&) = delete;
    AuthRelay& operator=(const AuthRelay&) = delete;

    bool began() const { return began_; }
    bool active() const { return server_ >= 0; }
    bool authenticated() const { return authenticated_; }
    int serverSocket() const { return server_; }

    // Puts the relay between libpq's descriptor `fd` and the server.
    bool begin(int fd) {
        began_ = true;
        fd_ = fd;
        server_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (server_ < 0) return false;
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0) return false;
        mine_ = pair[0];
        const bool swapped = ::dup3(pair[1], fd, O_CLOEXEC) == fd;
        ::close(pair[1]);
        return swapped;
    }

    // Waits for either side, then passes on what libpq sent and the whole
    // messages of the server that may reach libpq. Refused: a request that
    // is not SCRAM, or not of a PostgreSQL server (`refusal` says which).
    Result step(long long deadlineMs, const std::atomic<bool>& abandoned, CServerLink::Refusal& refusal) {
        for (;;) {
            if (abandoned.load()) return Result::NoAnswer;
            const long long left = deadlineMs - nowMs();
            if (left <= 0) return Result::NoAnswer;
            pollfd p[2] = {{mine_, POLLIN, 0}, {server_, static_cast<short>(serverOpen() ? POLLIN : 0), 0}};
            const int r = ::poll(p, 2, static_cast<int>(std::min<long long>(left, StepMs)));
            if (r < 0 && errno != EINTR) return Result::Failed;
            if (r <= 0) continue;
            bool moved = false;
            if (p[0].revents) {
                if (!passClientBytes(deadlineMs, abandoned)) return Result::Failed;
                moved = true;
            }
            if (p[1].revents) {
                const Result got = passServerMessages(deadlineMs, abandoned, refusal, moved);
                if (got != Result::Moved) return got;
            }
            if (moved) return Result::Moved;
            // Only part of a message so far: the rest is waited for.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Hands libpq's descriptor back to the server's socket once libpq has
    // read everything passed to it.
    bool end(long long deadlineMs, const std::atomic<bool>& abandoned) {
        if (!passClientBytes(deadlineMs, abandoned)) return false;
        int unread = 0;
        if (::ioctl(fd_, FIONREAD, &unread) != 0 || unread != 0) return false;
        if (::dup3(server_, fd_, O_CLOEXEC) != fd_) return false;
        ::close(server_);
        ::close(mine_);
        server_ = mine_ = -1;
        return true;
    }

private:
    bool serverOpen() const { return !serverClosed_ && !authenticated_; }

    bool passClientBytes(long long deadlineMs, const std::atomic<bool>& abandoned) {
        unsigned char buffer[16384];
        for (;;) {
            const ssize_t n = ::recv(mine_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                if (!sendAll(server_, buffer, static_cast<std::size_t>(n), deadlineMs, abandoned)) return false;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
    }

    Result refuse(CServerLink::Refusal& refusal) {
        refusal.unproven = true;
        return Result::Refused;
    }

    Result passServerMessages(long long deadlineMs, const std::atomic<bool>& abandoned,
                              CServerLink::Refusal& refusal, bool& moved) {
        if (!serverOpen()) return Result::Moved;
        std::vector<unsigned char> peeked(MaxAuthMessage + 1 + 64);
        const ssize_t n = ::recv(server_, peeked.data(), peeked.size(), MSG_PEEK | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return Result::Moved;
        if (n <= 0) {
            // The server went: libpq is told so by the end of its socket.
            serverClosed_ = true;
            ::shutdown(mine_, SHUT_WR);
            moved = true;
            return Result::Moved;
        }
        const std::size_t got = static_cast<std::size_t>(n);
        std::size_t whole = 0;
        while (whole + 5 <= got && !authenticated_) {
            const unsigned char* m = peeked.data() + whole;
            const std::uint32_t length = int32At(m + 1);
            if (length < 4 || length > MaxAuthMessage) return refuse(refusal);
            if (whole + 1 + length > got) break;
            if (m[0] == 'R') {
                if (length < 8) return refuse(refusal);
                const std::uint32_t request = int32At(m + 5);
                if (request == AuthOk) {
                    authenticated_ = true;
                } else if (request == AuthSaslContinue) {
                    const long long rounds = scramIterations(m + 9, length - 8);
                    if (rounds > CServerOpening::MaxScramIterations) {
                        refusal.scramIterations = rounds;
                        return Result::Refused;
                    }
                } else if (request != AuthSasl && request != AuthSaslFinal) {
                    refusal.refusedRequest = static_cast<int>(std::min<std::uint32_t>(request, 1u << 30));
                    return Result::Refused;
                }
            }
            whole += 1 + length;
        }
        if (whole == 0) return Result::Moved;
        relayed_ += static_cast<long long>(whole);
        if (relayed_ > MaxAuthBytes) return refuse(refusal);
        std::vector<unsigned char> taken(whole);
        std::size_t read = 0;
        while (read < whole) {
            const ssize_t r = ::recv(server_, taken.data() + read, whole - read, MSG_DONTWAIT);
            if (r > 0) {
                read += static_cast<std::size_t>(r);
                continue;
            }
            if (r < 0 && errno == EINTR) continue;
            return Result::Failed;  // peeked bytes are there to be read
        }
        if (!sendAll(mine_, taken.data(), whole, deadlineMs, abandoned)) return Result::Failed;
        moved = true;
        return Result::Moved;
    }

    bool began_ = false;
    int fd_ = -1;
    int server_ = -1;
    int mine_ = -1;
    bool serverClosed_ = false;
    bool authenticated_ = false;
    long long relayed_ = 0;
};

// Begins a connection with these libpq keywords and values.
PGconn* startConnection(const std::vector<std::pair<std::string, std::string>>& params) {
    std::vector<const char*> keys, values;
    for (const auto& [k, v] : params) {
        keys.push_back(k.c_str());
        values.push_back(v.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    return PQconnectStartParams(keys.data(), values.data(), 0);
}

// The certificates the server showed in the handshake of `conn` (DER, its own first).
std::vector<std::string> peerCertificates(PGconn* conn) {
    std::vector<std::string> chain;
    SSL* ssl = static_cast<SSL*>(PQsslStruct(conn, "OpenSSL"));
    STACK_OF(X509)* shown = ssl ? SSL_get_peer_cert_chain(ssl) : nullptr;
    for (int i = 0; shown && i < sk_X509_num(shown) && i < 16; ++i) {
        X509* x = sk_X509_value(shown, i);
        const int bytes = i2d_X509(x, nullptr);
        if (bytes <= 0 || bytes > (1 << 20)) break;
        std::string der(static_cast<std::size_t>(bytes), '\0');
        unsigned char* p = reinterpret_cast<unsigned char*>(der.data());
        if (i2d_X509(x, &p) != bytes) break;
        chain.push_back(std::move(der));
    }
    ERR_clear_error();
    return chain;
}

}  // namespace

CServerOpening::CServerOpening(const std::vector<std::pair<std::string, std::string>>& params, Guard guard,
                               long long deadlineMs, long long maxBytes)
    : params_(params), guard_(guard), deadlineMs_(deadlineMs), maxBytes_(maxBytes) {
    alive.fetch_add(1);
}

CServerOpening::~CServerOpening() {
    if (conn) PQfinish(conn);
    for (auto& [key, value] : params_)
        if (key == "password") pv::wipe(value);
    alive.fetch_sub(1);
}

int CServerOpening::Alive() { return alive.load(); }

void CServerOpening::onNotice(void* self, const char* message) {
    CServerOpening* opening = static_cast<CServerOpening*>(self);
    std::lock_guard<std::mutex> lock(opening->noticeMutex_);
    if (opening->noticeCount_++ < NoticeLimit) opening->notices_.push_back(CServerLink::CutText(message));
}

std::vector<std::string> CServerOpening::TakeNotices(int& count) {
    std::lock_guard<std::mutex> lock(noticeMutex_);
    count = noticeCount_;
    noticeCount_ = 0;
    std::vector<std::string> taken;
    taken.swap(notices_);
    return taken;
}

bool CServerOpening::overrun(int fd) {
    const long long received = CServerLink::ReceivedBytes(fd);
    if (received < 0 || received <= maxBytes_) return false;
    overran = true;
    return true;
}

void CServerOpening::Finish() {
    std::lock_guard<std::mutex> lock(endMutex_);
    if (abandoned.load()) {
        if (conn) PQfinish(conn);
        conn = nullptr;
        outcome = CServerLink::Outcome::NoAnswer;
    }
    finished_ = true;
}

bool CServerOpening::Abandon() {
    std::lock_guard<std::mutex> lock(endMutex_);
    if (!finished_) abandoned.store(true);
    return finished_;
}

bool CServerOpening::Finished() {
    std::lock_guard<std::mutex> lock(endMutex_);
    return finished_;
}

void CServerOpening::Run() {
    Step step = attempt(true);
    if (step == Step::WithoutTls) {
        if (conn) PQfinish(conn);
        conn = nullptr;
        step = attempt(false);
    }
    if (step == Step::Failed && refusal.tlsFailed && guard_ == Guard::VerifiedTls) findCertificateFault();
    switch (step) {
    case Step::Opened: outcome = CServerLink::Outcome::Answered; break;
    case Step::NoAnswer:
    case Step::Abandoned: outcome = CServerLink::Outcome::NoAnswer; break;
    case Step::Failed:
    case Step::WithoutTls: outcome = CServerLink::Outcome::Lost; break;
    }
}

CServerOpening::Step CServerOpening::attempt(bool tls) {
    std::vector<std::pair<std::string, std::string>> all = params_;
    all.emplace_back("sslmode", !tls ? "disable" : guard_ == Guard::VerifiedTls ? "verify-full" : "require");
    // Over TLS only SCRAM with channel binding: libpq answers no other request.
    all.emplace_back("channel_binding", tls ? "require" : "disable");
    all.emplace_back("gssencmode", "disable");
    conn = startConnection(all);
    for (auto& [key, value] : all)
        if (key == "password") pv::wipe(value);
    if (!conn) return Step::Failed;
    PQsetNoticeProcessor(conn, &CServerOpening::onNotice, this);
    // The verbose form of the server's messages carries their SQLSTATE.
    PQsetErrorVerbosity(conn, PQERRORS_VERBOSE);
    if (PQstatus(conn) == CONNECTION_BAD) return Step::Failed;

    AuthRelay relay;
    bool tlsAgreed = false;
    ConnStatusType before = PQstatus(conn);
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    for (;;) {
        if (abandoned.load()) return Step::Abandoned;
        if (state == PGRES_POLLING_OK) return Step::Opened;
        if (state == PGRES_POLLING_FAILED || PQstatus(conn) == CONNECTION_BAD) {
            // The server agreed to TLS and the handshake failed: not tried again without it.
            refusal.tlsFailed = tlsAgreed && before == CONNECTION_SSL_STARTUP;
            refusal.inAuthentication = before == CONNECTION_AWAITING_RESPONSE;
            return Step::Failed;
        }
        if (!tls && !relay.began() && PQstatus(conn) == CONNECTION_AWAITING_RESPONSE &&
            !relay.begin(PQsocket(conn)))
            return Step::Failed;
        if (relay.active()) {
            if (overrun(relay.serverSocket())) return Step::NoAnswer;
            switch (relay.step(deadlineMs_, abandoned, refusal)) {
            case AuthRelay::Result::Moved: break;
            case AuthRelay::Result::NoAnswer: return Step::NoAnswer;
            case AuthRelay::Result::Refused:
            case AuthRelay::Result::Failed: return Step::Failed;
            }
        } else {
            const int fd = PQsocket(conn);
            if (fd >= 0) {
                if (overrun(fd)) return Step::NoAnswer;
                if (!awaitFd(fd, state == PGRES_POLLING_READING ? POLLIN : POLLOUT, deadlineMs_, abandoned))
                    return abandoned.load() ? Step::Abandoned : Step::NoAnswer;
            }
            // The server's one-byte answer to the TLS request, before libpq takes it.
            if (PQstatus(conn) == CONNECTION_SSL_STARTUP && !PQsslInUse(conn)) {
                char answer = 0;
                if (::recv(PQsocket(conn), &answer, 1, MSG_PEEK | MSG_DONTWAIT) == 1) {
                    refusal.noTls = answer == 'N';
                    tlsAgreed = answer == 'S';
                    if (refusal.noTls && tls && guard_ == Guard::TlsWhenOffered) return Step::WithoutTls;
                }
            }
        }
        before = PQstatus(conn);
        state = PQconnectPoll(conn);
        if (relay.active() && relay.authenticated() && state != PGRES_POLLING_FAILED &&
            PQstatus(conn) != CONNECTION_AWAITING_RESPONSE && PQstatus(conn) != CONNECTION_BAD &&
            !relay.end(deadlineMs_, abandoned)) {
            refusal.unproven = true;
            return Step::Failed;
        }
    }
}

// Why a verified handshake failed, found by handshakes that check less,
// each given up as soon as it is done (see handshakeDone): the certificate
// is signed by the root certificate and the host check alone fails (once
// more, so that a handshake that merely broke off is not taken for it), or
// only a handshake that checks nothing gets through. Anything else (every
// handshake breaks off, or all get through now) is no fault of the
// certificate's. The certificates that the first handshake to get through
// showed are kept, so that the program can check them itself: a handshake
// that broke off on the way (a flaky network, a server restarting) fails
// as a check of the certificate would.
void CServerOpening::findCertificateFault() {
    if (handshakeDone("verify-ca", nullptr, &refusal.serverChain)) {
        refusal.wrongHost = !handshakeDone("verify-full", nullptr, nullptr);
        return;
    }
    // libpq checks nothing under "require" when the root certificate file
    // it is given does not exist; below a file that is no folder none can.
    refusal.notSigned = handshakeDone("require", "/dev/null/none", &refusal.serverChain);
}

// A TLS handshake of `sslmode` (with `rootCertificate` in place of the
// settings' one, when given), given up as soon as it is done: the log-in's
// first message (the account) is never sent, nor the password.
bool CServerOpening::handshakeDone(const char* sslmode, const char* rootCertificate,
                                   std::vector<std::string>* chain) {
    std::vector<std::pair<std::string, std::string>> all;
    for (const auto& [key, value] : params_)
        if (key != "password" && key != "user" && !(rootCertificate && key == "sslrootcert"))
            all.emplace_back(key, value);
    if (rootCertificate) all.emplace_back("sslrootcert", rootCertificate);
    all.emplace_back("sslmode", sslmode);
    all.emplace_back("gssencmode", "disable");
    PGconn* probe = startConnection(all);
    if (!probe) return false;
    bool done = false;
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (PQstatus(probe) != CONNECTION_BAD && state != PGRES_POLLING_FAILED && state != PGRES_POLLING_OK) {
        // The handshake is done once libpq is about to send the log-in's first message.
        if (PQsslInUse(probe) && PQstatus(probe) == CONNECTION_MADE) {
            done = true;
            if (chain) *chain = peerCertificates(probe);
            break;
        }
        const int fd = PQsocket(probe);
        if (fd < 0 || !awaitFd(fd, state == PGRES_POLLING_READING ? POLLIN : POLLOUT, deadlineMs_, abandoned)) break;
        state = PQconnectPoll(probe);
    }
    PQfinish(probe);
    return done;
}
