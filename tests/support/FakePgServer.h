#pragma once
// A stand-in for a PostgreSQL server on 127.0.0.1 that speaks just enough of
// the wire protocol for a log-in (no TLS, AuthenticationOk, the parameters
// libpq needs, ReadyForQuery) and then misbehaves: it floods the client
// with notices during the log-in, or answers the first request with notices
// or with rows that do not end, as fast as the client reads or (paced) one
// message every 2 ms. A flood stops after `floodSeconds` or `floodBytes`, or
// when the client goes; cancel requests are taken and ignored.
#include <atomic>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace pvtest {

class FakePgServer {
public:
    enum class Mode { NoticesAtLogIn, NoticesToRequest, RowsToRequest };

    FakePgServer(Mode mode, bool paced, double floodSeconds, std::size_t floodBytes);
    ~FakePgServer();
    FakePgServer(const FakePgServer&) = delete;
    FakePgServer& operator=(const FakePgServer&) = delete;

    int port() const { return port_; }
    // Bytes of the floods sent in all.
    std::size_t floodSent() const { return sent_.load(); }

private:
    void serve();
    void talk(int client);
    bool flood(int client, const std::vector<char>& message);

    Mode mode_;
    bool paced_;
    double floodSeconds_;
    std::size_t floodBytes_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> sent_{0};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::thread> talks_;
};

}  // namespace pvtest
