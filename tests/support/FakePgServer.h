#pragma once
// A stand-in for a PostgreSQL server on 127.0.0.1 that speaks just enough of
// the wire protocol for a log-in (no TLS, AuthenticationOk, the parameters
// libpq needs, ReadyForQuery) and then misbehaves: it floods the client
// with notices during the log-in, or answers the first request with notices
// or with rows that do not end, as fast as the client reads or (paced) one
// message every 2 ms. A flood stops after `floodSeconds` or `floodBytes`, or
// when the client goes; cancel requests are taken and ignored.
//
// Or it follows a script: how it answers the TLS request (no; yes, then TLS
// with a certificate of its own that no authority signed; or yes and then no
// TLS at all), which authentication it asks for (none, the password in clear
// text, as MD5, or SCRAM with a given iteration count, after whose first
// exchange it waits silently; over TLS it offers SCRAM with channel binding), a FATAL error after the log-in, and the
// answer to each statement, found by a piece of its text: rows of text
// columns (as many as asked for, made one by one), or an error. A statement
// no answer names gets no rows; one that holds `silentAt` is taken and never
// answered, the connection kept open. Every byte the clients sent is kept. A
// scripted server may also listen on a Unix socket, as a server on the
// same machine does.
#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct ssl_ctx_st;

namespace pvtest {

class FakePgServer {
public:
    enum class Mode { NoticesAtLogIn, NoticesToRequest, RowsToRequest };

    using Row = std::vector<std::optional<std::string>>;  // text values, nullopt for NULL
    struct Answer {
        std::vector<std::string> columns;  // of type text
        std::vector<Row> rows;
        std::size_t madeRows = 0;  // rows made by `make` after `rows`
        std::function<Row(std::size_t)> make;
        std::string error;  // not empty: an ERROR with this message instead
    };
    struct Script {
        enum class Tls { No, Yes, YesThenNone } tls = Tls::No;
        enum class Auth { None, ClearText, Md5, Scram } auth = Auth::None;
        long long scramIterations = 4096;
        std::string logInError;  // not empty: a FATAL error with this message after the authentication,
        std::string logInErrorCode = "08P01";  // of this SQLSTATE,
        std::string logInErrorRoutine;         // and made by this routine of the server (none: not said)
        std::vector<std::pair<std::string, Answer>> answers;  // the first whose piece the statement holds
        std::string silentAt;  // not empty: a statement that holds this piece gets no answer at all
        std::string socketDir;  // not empty: also listens on <socketDir>/.s.PGSQL.<port>
    };

    FakePgServer(Mode mode, bool paced, double floodSeconds, std::size_t floodBytes);
    explicit FakePgServer(Script script);
    ~FakePgServer();
    FakePgServer(const FakePgServer&) = delete;
    FakePgServer& operator=(const FakePgServer&) = delete;

    int port() const { return port_; }
    // Bytes of the floods sent in all.
    std::size_t floodSent() const { return sent_.load(); }
    // Every byte the clients sent, in the order each connection sent them.
    std::string received();
    // The connections taken, and those of them the client has closed.
    int connections() const { return connections_.load(); }
    int closed() const { return closed_.load(); }

private:
    void listen();
    void serve();
    void talk(int client);
    void follow(int client);
    bool readIn(int client, char* out, std::size_t n);
    bool flood(int client, const std::vector<char>& message);

    std::optional<Script> script_;
    ssl_ctx_st* tlsContext_ = nullptr;  // for Tls::Yes
    std::mutex receivedMutex_;
    std::string received_;
    std::atomic<int> connections_{0};
    std::atomic<int> closed_{0};
    Mode mode_ = Mode::NoticesAtLogIn;
    bool paced_ = false;
    double floodSeconds_ = 0;
    std::size_t floodBytes_ = 0;
    int listener_ = -1;
    int unixListener_ = -1;
    std::string unixPath_;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> sent_{0};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::thread> talks_;
};

}  // namespace pvtest
