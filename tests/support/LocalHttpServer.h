#pragma once
// A tiny web server on 127.0.0.1 for tests that stand in for a web site. It
// answers every request the same way: with a text, slowly, hugely, with
// bytes that are no HTTP at all, or not at all (the port is closed).
#include <atomic>
#include <string>
#include <thread>

namespace pvtest {

class LocalHttpServer {
public:
    enum class Mode { Text, Slow, Huge, Garbage, Down };

    // Text: "200 OK" with `body`. Slow: accepts and says nothing until
    // stopped. Huge: a 200 answer of `hugeBytes` bytes that starts with `body`. Garbage: `body` as
    // raw bytes with no status line. Down: nothing listens on the port.
    explicit LocalHttpServer(Mode mode, std::string body = std::string(),
                             std::size_t hugeBytes = std::size_t(100) << 20);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path = "/version.txt") const;
    // Bytes the server wrote in all (Huge: how far the client let it go).
    std::size_t bytesSent() const { return sent_.load(); }

private:
    void serve();
    void answer(int client);

    Mode mode_;
    std::string body_;
    std::size_t hugeBytes_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> sent_{0};
    std::thread thread_;
};

}  // namespace pvtest
