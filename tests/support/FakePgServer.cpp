#include "support/FakePgServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>

namespace pvtest {
namespace {

constexpr std::uint32_t SslRequest = 80877103;
constexpr std::uint32_t GssRequest = 80877104;
constexpr std::uint32_t CancelRequest = 80877102;

void putInt32(std::vector<char>& out, std::uint32_t v) {
    const std::uint32_t n = htonl(v);
    const char* p = reinterpret_cast<const char*>(&n);
    out.insert(out.end(), p, p + 4);
}

void putInt16(std::vector<char>& out, std::uint16_t v) {
    const std::uint16_t n = htons(v);
    const char* p = reinterpret_cast<const char*>(&n);
    out.insert(out.end(), p, p + 2);
}

void putText(std::vector<char>& out, const std::string& s) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back('\0');
}

// One message: its type, its length, its body.
std::vector<char> message(char type, const std::vector<char>& body) {
    std::vector<char> out{type};
    putInt32(out, static_cast<std::uint32_t>(body.size() + 4));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<char> parameterStatus(const std::string& name, const std::string& value) {
    std::vector<char> body;
    putText(body, name);
    putText(body, value);
    return message('S', body);
}

std::vector<char> notice() {
    std::vector<char> body;
    for (const auto& [field, text] : {std::pair<char, std::string>{'S', "NOTICE"}, {'V', "NOTICE"}, {'C', "00000"},
                                      {'M', "the fake server keeps talking"}}) {
        body.push_back(field);
        putText(body, text);
    }
    body.push_back('\0');
    return message('N', body);
}

// Waits until `fd` is ready for `events` or 100 ms have passed.
bool ready(int fd, short events) {
    pollfd p{fd, events, 0};
    return ::poll(&p, 1, 100) > 0;
}

// Reads exactly `n` bytes unless the client goes or `stop` is set.
bool readExactly(int fd, char* out, std::size_t n, const std::atomic<bool>& stop) {
    while (n > 0) {
        if (stop.load()) return false;
        if (!ready(fd, POLLIN)) continue;
        const ssize_t got = ::recv(fd, out, n, 0);
        if (got <= 0) return false;
        out += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

bool sendAll(int fd, const std::vector<char>& data, const std::atomic<bool>& stop) {
    std::size_t done = 0;
    while (done < data.size()) {
        if (stop.load()) return false;
        if (!ready(fd, POLLOUT)) continue;
        const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::uint32_t int32At(const char* p) {
    std::uint32_t n = 0;
    std::memcpy(&n, p, 4);
    return ntohl(n);
}

}  // namespace

FakePgServer::FakePgServer(Mode mode, bool paced, double floodSeconds, std::size_t floodBytes)
    : mode_(mode), paced_(paced), floodSeconds_(floodSeconds), floodBytes_(floodBytes) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
}

FakePgServer::~FakePgServer() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    for (std::thread& t : talks_) t.join();
    if (listener_ >= 0) ::close(listener_);
}

void FakePgServer::serve() {
    while (!stop_.load()) {
        if (!ready(listener_, POLLIN)) continue;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        talks_.emplace_back([this, client] {
            talk(client);
            ::close(client);
        });
    }
}

bool FakePgServer::flood(int client, const std::vector<char>& one) {
    // Unpaced, many messages to a write, so that the flood is as fast as the client reads.
    std::vector<char> batch = one;
    while (!paced_ && batch.size() < (std::size_t(64) << 10)) batch.insert(batch.end(), one.begin(), one.end());
    const auto began = std::chrono::steady_clock::now();
    std::size_t sent = 0;
    while (sent < floodBytes_ &&
           std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() < floodSeconds_) {
        if (!sendAll(client, batch, stop_)) return false;
        sent += batch.size();
        sent_ += batch.size();
        if (paced_) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void FakePgServer::talk(int client) {
    // The startup packet, after any TLS or GSS request (answered "no").
    for (;;) {
        char head[8];
        if (!readExactly(client, head, 8, stop_)) return;
        const std::uint32_t length = int32At(head);
        const std::uint32_t code = int32At(head + 4);
        if (length < 8 || length > 10000) return;
        std::vector<char> rest(length - 8);
        if (!readExactly(client, rest.data(), rest.size(), stop_)) return;
        if (code == CancelRequest) return;
        if (code == SslRequest || code == GssRequest) {
            if (!sendAll(client, {'N'}, stop_)) return;
            continue;
        }
        break;
    }
    std::vector<char> welcome;
    std::vector<char> body;
    putInt32(body, 0);
    const std::vector<char> authOk = message('R', body);
    welcome.insert(welcome.end(), authOk.begin(), authOk.end());
    if (mode_ == Mode::NoticesAtLogIn) {
        if (!sendAll(client, welcome, stop_)) return;
        flood(client, notice());
        return;
    }
    for (const auto& [name, value] : {std::pair<std::string, std::string>{"client_encoding", "UTF8"},
                                      {"server_encoding", "UTF8"},
                                      {"server_version", "15.0"},
                                      {"standard_conforming_strings", "on"},
                                      {"integer_datetimes", "on"},
                                      {"DateStyle", "ISO, MDY"}}) {
        const std::vector<char> m = parameterStatus(name, value);
        welcome.insert(welcome.end(), m.begin(), m.end());
    }
    body.clear();
    putInt32(body, 4242);
    putInt32(body, 1234);
    const std::vector<char> key = message('K', body);
    welcome.insert(welcome.end(), key.begin(), key.end());
    const std::vector<char> idle = message('Z', {'I'});
    welcome.insert(welcome.end(), idle.begin(), idle.end());
    if (!sendAll(client, welcome, stop_)) return;
    // The request's messages up to its Sync.
    for (;;) {
        char head[5];
        if (!readExactly(client, head, 5, stop_)) return;
        const std::uint32_t length = int32At(head + 1);
        if (length < 4 || length > (1u << 24)) return;
        std::vector<char> rest(length - 4);
        if (!readExactly(client, rest.data(), rest.size(), stop_)) return;
        if (head[0] == 'X') return;
        if (head[0] == 'S') break;
    }
    if (mode_ == Mode::NoticesToRequest) {
        flood(client, notice());
        return;
    }
    // ParseComplete, BindComplete, a row description of one text column,
    // then rows.
    std::vector<char> start = message('1', {});
    const std::vector<char> bound = message('2', {});
    start.insert(start.end(), bound.begin(), bound.end());
    body.clear();
    putInt16(body, 1);
    putText(body, "x");
    putInt32(body, 0);
    putInt16(body, 0);
    putInt32(body, 25);  // text
    putInt16(body, static_cast<std::uint16_t>(-1));
    putInt32(body, static_cast<std::uint32_t>(-1));
    putInt16(body, 0);
    const std::vector<char> description = message('T', body);
    start.insert(start.end(), description.begin(), description.end());
    if (!sendAll(client, start, stop_)) return;
    body.clear();
    putInt16(body, 1);
    putInt32(body, 10);
    putText(body, "0123456789");
    body.pop_back();  // a field has no terminating NUL
    flood(client, message('D', body));
}

}  // namespace pvtest
