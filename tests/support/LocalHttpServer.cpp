/*
 * Serves one fixed kind of answer on a loopback port, so that a test can see how a client copes
 * with it. The constructor binds the port and starts a thread, which takes clients one at a time,
 * reads the request head and writes what the mode calls for. The stop flag and the byte count are
 * atomic because the test's thread uses them while the server runs. The destructor raises the flag
 * and joins the thread before it closes the listener.
 */
#include "support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace pvtest {

namespace {

// Loops because one send may take only part of the data. MSG_NOSIGNAL turns a client that has gone
// into a false return instead of a SIGPIPE, which would end the test program.
bool sendAll(int fd, const char* data, std::size_t n, const std::atomic<bool>& stop, std::atomic<std::size_t>& sent)
{
    while (n > 0 && !stop) {
        const ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
        if (w <= 0) return false;
        data += w;
        n -= std::size_t(w);
        sent += std::size_t(w);
    }
    return n == 0;
}

}  // namespace

LocalHttpServer::LocalHttpServer(Mode mode, std::string body, std::size_t hugeBytes)
    : mode_(mode), body_(std::move(body)), hugeBytes_(hugeBytes)
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back which.
    addr.sin_port = 0;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    if (mode_ == Mode::Down) {
        // The port was free a moment ago and nothing listens on it now.
        ::close(listener_);
        // Keeps the destructor from closing this descriptor number a second time.
        listener_ = -1;
        return;
    }
    ::listen(listener_, 8);
    thread_ = std::thread([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer()
{
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
}

std::string LocalHttpServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LocalHttpServer::serve()
{
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        // Wakes after 50 ms without a client so that the loop sees stop_.
        if (::poll(&p, 1, 50) <= 0) continue;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) continue;
        answer(client);
        ::close(client);
    }
}

void LocalHttpServer::answer(int client)
{
    // Reads the request head (up to a blank line, or what comes in a moment).
    std::string request;
    char buf[2048];
    // The size is checked before each read, so a request holds at most 65535 + 2048 bytes.
    while (!stop_ && request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        pollfd p{client, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) break;
        const ssize_t r = ::recv(client, buf, sizeof buf, 0);
        if (r <= 0) break;
        request.append(buf, std::size_t(r));
    }
    switch (mode_) {
    case Mode::Text: {
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                 std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n";
        sendAll(client, head.data(), head.size(), stop_, sent_);
        sendAll(client, body_.data(), body_.size(), stop_, sent_);
        break;
    }
    // Holds the only serving thread, so later clients also wait until stop_.
    case Mode::Slow:
        while (!stop_) ::usleep(20000);
        break;
    case Mode::Huge: {
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                 std::to_string(hugeBytes_) + "\r\nConnection: close\r\n\r\n";
        if (!sendAll(client, head.data(), head.size(), stop_, sent_)) break;
        // Keeps the answer within its Content-Length. With hugeBytes_ 100000 and a 10-byte body,
        // those 10 bytes go first, then 65536 and 34454 spaces; with hugeBytes_ 4, only 4 bytes of
        // the body go.
        const std::size_t lead = body_.size() < hugeBytes_ ? body_.size() : hugeBytes_;
        if (!sendAll(client, body_.data(), lead, stop_, sent_)) break;
        std::vector<char> block(65536, ' ');
        for (std::size_t left = hugeBytes_ - lead; left > 0 && !stop_;) {
            const std::size_t n = left < block.size() ? left : block.size();
            if (!sendAll(client, block.data(), n, stop_, sent_)) break;
            left -= n;
        }
        break;
    }
    case Mode::Garbage:
        sendAll(client, body_.data(), body_.size(), stop_, sent_);
        break;
    case Mode::Down:
        break;
    }
}

}  // namespace pvtest
