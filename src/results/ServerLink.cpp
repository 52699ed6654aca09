#include "results/ServerLink.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/EventPump.h"
#include "platform/Text1252.h"
#include "platform/TextLines.h"

namespace {

using Clock = std::chrono::steady_clock;

long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// The longest single sleep on the socket between two pumps of the events.
constexpr int PumpStepMs = 10;
// How long a cancel request may take before it is left to finish alone.
constexpr int CancelLimitMs = 500;

// Marks the link as waiting for as long as it lives, then runs `end`.
template <typename End>
class WaitingMark {
public:
    WaitingMark(bool& waiting, End end) : waiting_(waiting), end_(end) { waiting_ = true; }
    ~WaitingMark() {
        waiting_ = false;
        end_();
    }
    WaitingMark(const WaitingMark&) = delete;
    WaitingMark& operator=(const WaitingMark&) = delete;

private:
    bool& waiting_;
    End end_;
};

// Asks the server to stop the request still running on `conn`. libpq's cancel
// opens a connection of its own and can block on a server that answers
// nothing, so it runs on a thread of its own that owns everything it uses; it
// is waited for a moment (events pumped) and otherwise left to end by itself.
void cancelRequest(pg_conn* conn, int limitMs) {
    PGcancel* cancel = PQgetCancel(conn);
    if (!cancel) return;
    auto done = std::make_shared<std::atomic<bool>>(false);
    try {
        std::thread worker([cancel, done] {
            char error[256];
            PQcancel(cancel, error, sizeof error);
            PQfreeCancel(cancel);
            done->store(true);
        });
        const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
        while (!done->load() && Clock::now() < deadline) {
            pv::pumpEventsButInput();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (done->load())
            worker.join();
        else
            worker.detach();
    } catch (const std::system_error&) {
        PQfreeCancel(cancel);  // no thread: the server stops the request when it notices the connection gone
    }
}

}  // namespace

CServerLink::CServerLink(int timeoutSeconds) : timeoutSeconds_(std::max(1, timeoutSeconds)) {}

CServerLink::~CServerLink() {
    if (conn_) PQfinish(conn_);
}

std::string CServerLink::Text(const char* utf8) { return pv::latinFromUtf8(utf8, utf8 ? std::strlen(utf8) : 0); }

std::string CServerLink::ErrorMessage() const {
    if (!conn_) return closing_ ? "the connection was closed" : "out of memory";
    return pv::trim(Text(PQerrorMessage(conn_)));
}

void CServerLink::Close() {
    closing_ = true;
    if (!waiting_) endWait();
}

void CServerLink::endWait() {
    if (closing_ && conn_) {
        PQfinish(conn_);
        conn_ = nullptr;
    }
}

bool CServerLink::Ready() const { return conn_ && !givenUp_ && PQstatus(conn_) == CONNECTION_OK; }

// Pumps the events, then waits on the socket for at most one step; again
// until the socket is ready for `events` or the deadline has passed. Returns
// the ready events, or 0 at the deadline. An answer that came while an event
// handler kept the pump busy past the deadline still counts.
int CServerLink::awaitSocket(short events, long long deadlineMs) {
    for (;;) {
        pv::pumpEventsButInput();
        const long long left = deadlineMs - nowMs();
        const int fd = PQsocket(conn_);
        if (fd < 0) return POLLERR;  // libpq reports what happened at its next call
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, static_cast<int>(std::clamp<long long>(left, 0, PumpStepMs)));
        if (r > 0) return p.revents ? p.revents : events;
        if (r < 0 && errno != EINTR) return POLLERR;
        if (left <= 0) return 0;
    }
}

bool CServerLink::awaitOpening(bool reopening) {
    const long long deadline = nowMs() + timeoutSeconds_ * 1000LL;
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    for (;;) {
        if (state == PGRES_POLLING_OK) break;
        if (state == PGRES_POLLING_FAILED || PQstatus(conn_) == CONNECTION_BAD) {
            outcome_ = Outcome::Lost;
            return false;
        }
        if (!awaitSocket(state == PGRES_POLLING_READING ? POLLIN : POLLOUT, deadline)) {
            givenUp_ = true;
            ++giveUps_;
            outcome_ = Outcome::NoAnswer;
            return false;
        }
        state = reopening ? PQresetPoll(conn_) : PQconnectPoll(conn_);
    }
    // Requests are sent without blocking; text travels as UTF-8 whatever the
    // server's default is.
    const char* encoding = PQparameterStatus(conn_, "client_encoding");
    if (PQsetnonblocking(conn_, 1) != 0 || !encoding || std::string(encoding) != "UTF8") {
        outcome_ = Outcome::Lost;
        return false;
    }
    givenUp_ = false;
    outcome_ = Outcome::Answered;
    return true;
}

bool CServerLink::Open(const std::vector<std::pair<const char*, std::string>>& params) {
    if (waiting_) {
        outcome_ = Outcome::Busy;
        return false;
    }
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
    closing_ = false;
    std::vector<const char*> keys, values;
    for (const auto& [k, v] : params) {
        keys.push_back(k);
        values.push_back(v.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    WaitingMark mark(waiting_, [this] { endWait(); });
    givenUp_ = false;
    conn_ = PQconnectStartParams(keys.data(), values.data(), 0);
    if (!conn_ || PQstatus(conn_) == CONNECTION_BAD) {
        outcome_ = Outcome::Lost;
        return false;
    }
    return awaitOpening(false);
}

bool CServerLink::Reopen() {
    if (waiting_) {
        outcome_ = Outcome::Busy;
        return false;
    }
    if (!conn_) {
        outcome_ = Outcome::Lost;
        return false;
    }
    WaitingMark mark(waiting_, [this] { endWait(); });
    // Closes the old connection, answered or not, and starts a new one.
    if (!PQresetStart(conn_)) {
        outcome_ = Outcome::Lost;
        return false;
    }
    return awaitOpening(true);
}

void CServerLink::giveUp() {
    givenUp_ = true;
    ++giveUps_;
    outcome_ = Outcome::NoAnswer;
    cancelRequest(conn_, std::min(CancelLimitMs, timeoutSeconds_ * 1000));
}

pg_result* CServerLink::Exec(const char* sql, const Params& params) {
    if (waiting_) {
        outcome_ = Outcome::Busy;
        return nullptr;
    }
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        outcome_ = Outcome::Lost;
        return nullptr;
    }
    if (givenUp_) {
        outcome_ = Outcome::NoAnswer;
        return nullptr;
    }
    WaitingMark mark(waiting_, [this] { endWait(); });
    const long long deadline = nowMs() + timeoutSeconds_ * 1000LL;
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
    if (!PQsendQueryParams(conn_, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0)) {
        outcome_ = Outcome::Lost;
        return nullptr;
    }
    // The request may not fit the socket at once.
    for (;;) {
        const int flushed = PQflush(conn_);
        if (flushed == 0) break;
        if (flushed < 0) {
            outcome_ = Outcome::Lost;
            return nullptr;
        }
        const int ready = awaitSocket(POLLIN | POLLOUT, deadline);
        if (!ready) {
            giveUp();
            return nullptr;
        }
        if ((ready & POLLIN) && !PQconsumeInput(conn_)) {
            outcome_ = Outcome::Lost;
            return nullptr;
        }
    }
    // Every result of the statement, up to the end of the exchange; the
    // first one is the answer.
    pg_result* answer = nullptr;
    for (;;) {
        while (PQisBusy(conn_)) {
            if (!awaitSocket(POLLIN, deadline)) {
                PQclear(answer);
                giveUp();
                return nullptr;
            }
            if (!PQconsumeInput(conn_) && PQisBusy(conn_)) {
                PQclear(answer);
                outcome_ = Outcome::Lost;
                return nullptr;
            }
        }
        PGresult* r = PQgetResult(conn_);
        if (!r) break;
        if (!answer)
            answer = r;
        else
            PQclear(r);
    }
    outcome_ = answer && PQstatus(conn_) == CONNECTION_OK ? Outcome::Answered : Outcome::Lost;
    return answer;
}
