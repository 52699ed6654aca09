#include "results/ServerLink.h"

#include <libpq-fe.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <QLoggingCategory>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/EventPump.h"
#include "platform/Text1252.h"
#include "platform/WorkWait.h"
#include "platform/TextLines.h"
#include "results/PasswordHash.h"
#include "results/ServerOpening.h"

namespace {

using Clock = std::chrono::steady_clock;

long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// The longest single sleep on the socket between two pumps of the events.
constexpr int PumpStepMs = 10;
// How long a cancel request may take before it is left to finish alone.
constexpr int CancelLimitMs = 500;
// How long a socket that has data is still read once the deadline has passed
// (an answer that came while an event handler kept the pump busy counts).
constexpr int LateGraceMs = 200;
// The server's notices logged in one exchange; the rest are counted.
constexpr int NoticeLogLimit = 10;

Q_LOGGING_CATEGORY(serverLog, "pravolin.server")

// The innermost wait that the user may give up, or null.
CServerLink::UserStop* currentStop = nullptr;

bool isStateChar(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

bool isStateAt(const std::string& text, std::size_t s) {
    return s + 7 <= text.size() &&
           std::all_of(text.begin() + static_cast<long>(s), text.begin() + static_cast<long>(s + 5), isStateChar) &&
           text.compare(s + 5, 2, ": ") == 0;
}

// Where the SQLSTATE of a server message stands in libpq's verbose form
// ("<severity>:  <SQLSTATE>: <text>"): the offset of the last one, or npos.
std::size_t stateAt(const std::string& text) {
    std::size_t found = std::string::npos;
    for (std::size_t at = text.find(":  "); at != std::string::npos; at = text.find(":  ", at + 1))
        if (isStateAt(text, at + 3)) found = at + 3;
    return found;
}

// A line of the verbose form that tells where in the server the message was
// made ("<label>:  <function>, <file>.c:<line>").
bool isLocationLine(const std::string& line) {
    const std::size_t at = line.find(":  ");
    if (at == std::string::npos) return false;
    const std::string where = line.substr(at + 3);
    const std::size_t colon = where.rfind(':');
    if (colon == std::string::npos || colon + 1 >= where.size() || colon < 2 || where.compare(colon - 2, 2, ".c") != 0)
        return false;
    return std::all_of(where.begin() + static_cast<long>(colon + 1), where.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// The verbose form without the SQLSTATE and the location: the default form.
// One pass: every SQLSTATE after a ":  " goes (and one that its removal
// brings there).
std::string withoutCodes(const std::string& verbose) {
    std::string text;
    text.reserve(verbose.size());
    for (std::size_t i = 0; i < verbose.size();) {
        if (verbose.compare(i, 3, ":  ") == 0) {
            text += ":  ";
            i += 3;
            while (isStateAt(verbose, i)) i += 7;
            continue;
        }
        text += verbose[i++];
    }
    std::string out;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        if (!isLocationLine(text.substr(begin, end - begin)))
            out.append(text, begin, std::min(end + 1, text.size()) - begin);
        begin = end + 1;
    }
    return out;
}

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
            CServerLink::pump();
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

CServerLink::UserStop::UserStop(std::function<bool()> stopped, std::function<bool(QObject*, QEvent*)> served)
    : stopped_(std::move(stopped)), served_(std::move(served)), outer_(currentStop) {
    currentStop = this;
}

CServerLink::UserStop::~UserStop() { currentStop = outer_; }

void CServerLink::pump() {
    if (currentStop)
        pv::pumpEventsServing(currentStop->served_);
    else
        pv::pumpEventsButInput();
}

bool CServerLink::stopAsked() { return currentStop && currentStop->stopped_ && currentStop->stopped_(); }

CServerLink::CServerLink(int timeoutSeconds) : timeoutSeconds_(std::max(1, timeoutSeconds)) {}

CServerLink::~CServerLink() {
    if (conn_) PQfinish(conn_);
    for (auto& [key, value] : params_)
        if (key == "password") pv::wipe(value);
}

long long CServerLink::ReceivedBytes(int fd) {
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
        length < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
        return -1;
    return static_cast<long long>(info.tcpi_bytes_received);
}

std::string CServerLink::CutText(const char* utf8) {
    if (!utf8) return std::string();
    std::size_t bytes = ::strnlen(utf8, MaxServerText + 1);
    if (bytes > MaxServerText) {
        bytes = MaxServerText;
        // Not in the middle of a character: back to the start of the one cut.
        while (bytes > 0 && (static_cast<unsigned char>(utf8[bytes]) & 0xC0) == 0x80) --bytes;
    }
    return std::string(utf8, bytes);
}

std::string CServerLink::Text(const char* utf8) {
    const std::string cut = CutText(utf8);
    return pv::latinFromUtf8(cut.data(), cut.size());
}

std::string CServerLink::FieldText(const char* utf8, std::size_t bytes) {
    return pv::toLatin(pv::controlsBack(QString::fromUtf8(utf8 ? utf8 : "", utf8 ? static_cast<qsizetype>(bytes) : 0)));
}

std::string CServerLink::ErrorMessage() const {
    if (!conn_) return closing_ ? "the connection was closed" : "out of memory";
    const std::string message = CutText(PQerrorMessage(conn_));
    return pv::trim(Text(openFailed_ ? withoutCodes(message).c_str() : message.c_str()));
}

void CServerLink::onNotice(void* link, const char* message) {
    CServerLink* self = static_cast<CServerLink*>(link);
    if (self->notices_++ < NoticeLogLimit)
        qCInfo(serverLog).noquote() << "The central server says:" << QString::fromStdString(CutText(message)).trimmed();
}

void CServerLink::beginExchange(long long receivedBase) {
    receivedBase_ = receivedBase;
    lateUntilMs_ = -1;
    notices_ = 0;
    overran_ = false;
    stopped_ = false;
}

void CServerLink::Close() {
    closing_ = true;
    if (!waiting_) endWait();
}

void CServerLink::endWait() {
    if (notices_ > NoticeLogLimit)
        qCInfo(serverLog) << "The central server sent" << notices_ - NoticeLogLimit << "more notices in one exchange.";
    notices_ = 0;
    if (closing_ && conn_) {
        PQfinish(conn_);
        conn_ = nullptr;
    }
}

bool CServerLink::Ready() const { return conn_ && !givenUp_ && PQstatus(conn_) == CONNECTION_OK; }

// Pumps the events, then waits on the socket for at most one step; again
// until the socket is ready for `events` or the deadline has passed. Returns
// the ready events, or 0 at the deadline. An answer that came while an event
// handler kept the pump busy past the deadline still counts: the socket is
// read for LateGraceMs more at most, however much it still brings. Once the
// socket has received more than MaxAnswerBytes in the exchange it no longer
// counts as ready either (0, with overran_ set).
int CServerLink::awaitSocket(short events, long long deadlineMs) {
    for (;;) {
        pump();
        if (stopAsked()) {
            stopped_ = true;
            return 0;
        }
        const int fd = PQsocket(conn_);
        if (fd < 0) return POLLERR;  // libpq reports what happened at its next call
        if (const long long received = CServerLink::ReceivedBytes(fd); received >= 0 && received - receivedBase_ > MaxAnswerBytes) {
            overran_ = true;
            return 0;
        }
        const long long now = nowMs();
        if (now >= deadlineMs) {
            if (lateUntilMs_ < 0)
                lateUntilMs_ = now + LateGraceMs;
            else if (now >= lateUntilMs_)
                return 0;
        }
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, static_cast<int>(std::clamp<long long>(deadlineMs - now, 0, PumpStepMs)));
        if (r > 0) return p.revents ? p.revents : events;
        if (r < 0 && errno != EINTR) return POLLERR;
        if (now >= deadlineMs) return 0;
    }
}

// The opening runs on a thread of its own (see CServerOpening) while the
// events are pumped here; past the deadline and a moment's grace the opening
// is given up and left to end by itself.
bool CServerLink::open() {
    const long long deadline = nowMs() + timeoutSeconds_ * 1000LL;
    const pv::WorkWait wait;
    WaitingMark mark(waiting_, [this] { endWait(); });
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
    givenUp_ = false;
    refusal_ = Refusal{};
    openFailed_ = false;
    overran_ = false;
    stopped_ = false;
    auto opening = std::make_shared<CServerOpening>(params_, guard_, deadline, MaxAnswerBytes);
    bool finished = false;
    try {
        std::thread worker([opening] {
            opening->Run();
            opening->Finish();
        });
        while (!opening->Finished() && nowMs() < deadline + LateGraceMs) {
            pump();
            if (stopAsked()) {
                stopped_ = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        finished = opening->Abandon();
        if (finished)
            worker.join();
        else
            worker.detach();
    } catch (const std::system_error&) {
        // No thread: the opening runs here, bounded by its deadline but for libpq's own work.
        opening->Run();
        opening->Finish();
        finished = true;
    }
    int count = 0;
    const std::vector<std::string> notices = opening->TakeNotices(count);
    for (const std::string& n : notices)
        qCInfo(serverLog).noquote() << "The central server says:" << QString::fromStdString(n).trimmed();
    if (count > CServerOpening::NoticeLimit)
        qCInfo(serverLog) << "The central server sent" << count - CServerOpening::NoticeLimit
                          << "more notices in one exchange.";
    if (!finished) {
        givenUp_ = true;
        if (stopped_) {
            outcome_ = Outcome::Stopped;
            return false;
        }
        ++giveUps_;
        outcome_ = Outcome::NoAnswer;
        return false;
    }
    conn_ = opening->conn;
    opening->conn = nullptr;
    refusal_ = opening->refusal;
    overran_ = opening->overran;
    if (conn_) PQsetNoticeProcessor(conn_, &CServerLink::onNotice, this);
    if (opening->outcome == Outcome::NoAnswer) {
        givenUp_ = true;
        ++giveUps_;
        outcome_ = Outcome::NoAnswer;
        return false;
    }
    if (opening->outcome != Outcome::Answered || !conn_) {
        openingFailed();
        return false;
    }
    PQsetErrorVerbosity(conn_, PQERRORS_DEFAULT);
    // Requests are sent without blocking; text travels as UTF-8 whatever the
    // server's default is.
    const char* encoding = PQparameterStatus(conn_, "client_encoding");
    if (PQsetnonblocking(conn_, 1) != 0 || !encoding || std::string(encoding) != "UTF8") {
        outcome_ = Outcome::Lost;
        return false;
    }
    outcome_ = Outcome::Answered;
    return true;
}

void CServerLink::openingFailed() {
    openFailed_ = true;
    outcome_ = Outcome::Lost;
    if (!conn_) return;
    const std::string text = CutText(PQerrorMessage(conn_));
    if (const std::size_t at = stateAt(text); at != std::string::npos) refusal_.sqlState = text.substr(at, 5);
    // The account's own limit is told by the routine of the server that
    // checks it (the verbose form names it, in no language) or by the
    // server's English text; every other too_many_connections is the
    // server's: no connection slot free, or none left but the superuser's.
    if (refusal_.sqlState == "53300")
        refusal_.serverFull = text.find("InitializeSessionUserId,") == std::string::npos &&
                              text.find("too many connections for role") == std::string::npos;
    refusal_.neededPassword = PQconnectionNeedsPassword(conn_) != 0;
    // Broken off in the authentication with no error of the server's: libpq
    // refused what the server asked for, or the server did not prove itself.
    if (refusal_.inAuthentication && refusal_.sqlState.empty() && !refusal_.neededPassword) refusal_.unproven = true;
}

bool CServerLink::Open(const std::vector<std::pair<std::string, std::string>>& params, Guard guard) {
    if (waiting_) {
        outcome_ = Outcome::Busy;
        return false;
    }
    for (auto& [key, value] : params_)
        if (key == "password") pv::wipe(value);
    params_ = params;
    guard_ = guard;
    closing_ = false;
    return open();
}

bool CServerLink::Reopen() {
    if (waiting_) {
        outcome_ = Outcome::Busy;
        return false;
    }
    if (params_.empty() || closing_) {
        outcome_ = Outcome::Lost;
        return false;
    }
    // Closes the old connection, answered or not, and opens a new one.
    return open();
}

void CServerLink::giveUp() {
    givenUp_ = true;
    if (stopped_) {
        // At once: the cancel request is left to end by itself.
        outcome_ = Outcome::Stopped;
        cancelRequest(conn_, 0);
        return;
    }
    ++giveUps_;
    outcome_ = Outcome::NoAnswer;
    cancelRequest(conn_, static_cast<int>(std::min<long long>(CancelLimitMs, timeoutSeconds_ * 1000LL)));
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
    const pv::WorkWait wait;
    WaitingMark mark(waiting_, [this] { endWait(); });
    const long long deadline = nowMs() + timeoutSeconds_ * 1000LL;
    beginExchange(std::max(0LL, CServerLink::ReceivedBytes(PQsocket(conn_))));
    // A NUL travels in its private-use form: the server's text holds none.
    std::vector<std::string> carried;
    carried.reserve(params.size());
    std::vector<const char*> values;
    for (const auto& p : params) {
        if (!p) {
            values.push_back(nullptr);
            continue;
        }
        std::string& text = carried.emplace_back();
        for (char c : *p) {
            if (c == '\0')
                text += pv::carriedControl(0);
            else
                text += c;
        }
        values.push_back(text.c_str());
    }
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
