/*
 * Plays the server's side of the PostgreSQL wire protocol on loopback, and on a Unix socket too
 * when the script names a folder. One thread accepts clients and gives each its own thread, which
 * either floods the client with notices or rows (talk) or answers by a script (follow). Both build
 * their replies from the same small message helpers. Reads wait in steps of 100 ms and look at the
 * shared stop flag between them, which is how the destructor gets to join the threads. With TLS, a
 * relay thread sits between the socket and the script, so follow() reads and writes plain bytes
 * either way.
 */
#include "support/FakePgServer.h"

#include "support/Programs.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace pvtest {
namespace {

// These come where a startup packet has its protocol version, with 1234 as the major number: 1234
// * 65536 + 5679 = 80877103 asks for TLS.
constexpr std::uint32_t SslRequest = 80877103;
constexpr std::uint32_t GssRequest = 80877104;
constexpr std::uint32_t CancelRequest = 80877102;

// Integers go out in network byte order: 25 becomes 00 00 00 19. A caller's -1, cast to unsigned,
// becomes FF FF FF FF, the protocol's mark for "none" or "variable".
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

// The NUL ends the text on the wire, so `s` must hold none itself. Where a length is sent instead,
// the NUL has to be taken off again.
void putText(std::vector<char>& out, const std::string& s) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back('\0');
}

// One message: its type, its length, its body.
std::vector<char> message(char type, const std::vector<char>& body) {
    std::vector<char> out{type};
    // The length counts its own four bytes but not the type: a body of 4 bytes gives a length of 8
    // and 9 bytes in all.
    putInt32(out, static_cast<std::uint32_t>(body.size() + 4));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// 'S' is ParameterStatus from the server; the same letter from a client is Sync.
std::vector<char> parameterStatus(const std::string& name, const std::string& value) {
    std::vector<char> body;
    putText(body, name);
    putText(body, value);
    return message('S', body);
}

// A notice is a run of fields, each a letter and a NUL-terminated text, closed by a single zero
// byte. It may come at nearly any point of a conversation and answers nothing, so a client that
// reads it still waits for its reply.
std::vector<char> notice() {
    std::vector<char> body;
    // The first element spells out the pair type because the bare braces after it give the
    // compiler nothing to deduce the list's type from.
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
    // An error or a hang-up also counts as ready, so that the recv or send that follows reports
    // it. A failed poll counts as not ready, and the caller goes round again.
    return ::poll(&p, 1, 100) > 0;
}

// Reads exactly `n` bytes unless the client goes or `stop` is set.
bool readExactly(int fd, char* out, std::size_t n, const std::atomic<bool>& stop) {
    // With `n` 0 this succeeds at once, which messages without a body, such as Sync, depend on.
    while (n > 0) {
        if (stop.load()) return false;
        if (!ready(fd, POLLIN)) continue;
        const ssize_t got = ::recv(fd, out, n, 0);
        // 0 means the client closed its end, a negative value an error; both end the conversation.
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
        // send may take just a part, hence the loop. Without MSG_NOSIGNAL a client that has gone
        // would raise SIGPIPE and end the whole test program.
        const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Copied rather than cast, since the length after a message's type byte starts at an odd address.
std::uint32_t int32At(const char* p) {
    std::uint32_t n = 0;
    std::memcpy(&n, p, 4);
    return ntohl(n);
}

// Same field layout as notice(). The severity is text to the client and closes nothing here: after
// "FATAL" the callers hang up themselves, after "ERROR" follow() goes on to ReadyForQuery.
std::vector<char> errorResponse(const char* severity, const std::string& code, const std::string& text,
                                const std::string& routine = {}) {
    std::vector<char> body;
    for (const auto& [field, value] : {std::pair<char, std::string>{'S', severity}, {'V', severity}, {'C', code},
                                       {'M', text}}) {
        body.push_back(field);
        putText(body, value);
    }
    // Where in the server the message was made, as PostgreSQL says it.
    if (!routine.empty())
        for (const auto& [field, value] :
             {std::pair<char, std::string>{'F', "postinit.c"}, {'L', "123"}, {'R', routine}}) {
            body.push_back(field);
            putText(body, value);
        }
    body.push_back('\0');
    return message('E', body);
}

// An authentication message with its code: 0 accepts, 3 asks for the password in clear, 5 for an
// MD5 hash, 10 and 11 carry SASL. `data` is added without a NUL, as a salt is raw bytes.
std::vector<char> authRequest(std::uint32_t code, const std::string& data = {}) {
    std::vector<char> body;
    putInt32(body, code);
    body.insert(body.end(), data.begin(), data.end());
    return message('R', body);
}

void append(std::vector<char>& out, const std::vector<char>& m) { out.insert(out.end(), m.begin(), m.end()); }

// A TLS context with a key and a certificate of its own, signed by nobody.
SSL_CTX* selfSignedContext() {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    // No session tickets: OpenSSL would write them once the handshake is
    // done, to a client that may have gone already (a handshake that checks
    // nothing, given up at once), and the write would raise SIGPIPE.
    if (context) SSL_CTX_set_num_tickets(context, 0);
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    // The three are checked together; the free calls below accept null, so a failure half-way
    // needs no path of its own.
    bool made = context && key && certificate;
    if (made) {
        // Versions count from zero, so 2 is X.509 v3.
        X509_set_version(certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        // Valid from an hour ago until a day from now, which leaves room for a clock that is a
        // little off.
        X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 86400);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("stand-in"), -1, -1, 0);
        // The issuer is the certificate's own subject. Signing comes after the fields are set,
        // because the signature covers them.
        made = X509_set_issuer_name(certificate, name) == 1 && X509_set_pubkey(certificate, key) == 1 &&
               X509_sign(certificate, key, EVP_sha256()) > 0 && SSL_CTX_use_certificate(context, certificate) == 1 &&
               SSL_CTX_use_PrivateKey(context, key) == 1;
    }
    // The context holds its own references by now, so these two can go.
    X509_free(certificate);
    EVP_PKEY_free(key);
    if (!made) {
        SSL_CTX_free(context);
        return nullptr;
    }
    return context;
}

// The server's end of TLS on a client's socket: once the handshake is done,
// what the client sends comes out of plain() decrypted, and what is written
// to plain() goes to the client encrypted, until either side closes.
class TlsChannel {
public:
    // Makes the handshake on the calling thread. Any failure returns early with no relay started,
    // which is what ok() reports, and the destructor clears up whatever was made. `stop` is kept
    // by reference and must outlive the channel.
    TlsChannel(SSL_CTX* context, int client, const std::atomic<bool>& stop) : client_(client), stop_(stop) {
        int pair[2];
        if (!context || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
        plain_ = pair[0];
        mine_ = pair[1];
        // Reads that wait at most a moment, so that a stopped server is noticed.
        const timeval step{0, 100000};
        ::setsockopt(client_, SOL_SOCKET, SO_RCVTIMEO, &step, sizeof step);
        ssl_ = SSL_new(context);
        if (!ssl_ || SSL_set_fd(ssl_, client_) != 1) return;
        for (;;) {
            if (stop_.load()) return;
            const int r = SSL_accept(ssl_);
            if (r == 1) break;
            // WANT_READ here is the 100 ms receive timeout running out, so the handshake is
            // resumed after a look at `stop`.
            if (SSL_get_error(ssl_, r) != SSL_ERROR_WANT_READ) return;
        }
        relay_ = std::thread([this] { relay(); });
    }
    ~TlsChannel() {
        // What was written to plain() still reaches the client.
        if (plain_ >= 0) ::shutdown(plain_, SHUT_WR);
        // The relay reads what is left in the pair, meets its end and finishes. It must be joined
        // before the TLS object and the descriptors it uses are released.
        if (relay_.joinable()) relay_.join();
        if (ssl_) SSL_free(ssl_);
        if (plain_ >= 0) ::close(plain_);
        if (mine_ >= 0) ::close(mine_);
    }
    TlsChannel(const TlsChannel&) = delete;
    TlsChannel& operator=(const TlsChannel&) = delete;

    bool ok() const { return relay_.joinable(); }
    int plain() const { return plain_; }

private:
    // Carries bytes both ways on one thread, so the TLS object is never used by two at once. On
    // leaving it shuts its end of the pair, and a read waiting on plain() ends as if the client
    // had gone.
    void relay() {
        char buffer[16384];
        while (!stop_.load()) {
            pollfd p[2] = {{client_, POLLIN, 0}, {mine_, POLLIN, 0}};
            // Bytes OpenSSL has already decrypted no longer show on the socket, so poll alone
            // could wait while data is at hand.
            if (SSL_pending(ssl_) == 0 && ::poll(p, 2, 100) <= 0) continue;
            if (SSL_pending(ssl_) > 0 || p[0].revents) {
                const int n = SSL_read(ssl_, buffer, sizeof buffer);
                // WANT_READ means no full record has come yet; nothing is passed on and the loop
                // tries again.
                if (n <= 0 && SSL_get_error(ssl_, n) != SSL_ERROR_WANT_READ) break;
                if (n > 0 && !sendAll(mine_, std::vector<char>(buffer, buffer + n), stop_)) break;
            }
            if (p[1].revents) {
                const ssize_t n = ::recv(mine_, buffer, sizeof buffer, 0);
                if (n <= 0 || SSL_write(ssl_, buffer, static_cast<int>(n)) != n) break;
            }
        }
        ::shutdown(mine_, SHUT_RDWR);
    }

    // Borrowed: whoever accepted the client closes it.
    int client_;
    const std::atomic<bool>& stop_;
    int plain_ = -1;
    int mine_ = -1;
    SSL* ssl_ = nullptr;
    std::thread relay_;
};

// The parameters a server reports after the log-in, one message each.
std::vector<char> serverParameters() {
    // Clients such as libpq take the server's version and encoding from these reports instead of
    // asking by query.
    std::vector<char> out;
    for (const auto& [name, value] : {std::pair<std::string, std::string>{"client_encoding", "UTF8"},
                                      {"server_encoding", "UTF8"},
                                      {"server_version", "15.0"},
                                      {"standard_conforming_strings", "on"},
                                      {"integer_datetimes", "on"},
                                      {"DateStyle", "ISO, MDY"}})
        append(out, parameterStatus(name, value));
    return out;
}

}  // namespace

// `script_` stays empty here, and that is what makes serve() choose talk().
FakePgServer::FakePgServer(Mode mode, bool paced, double floodSeconds, std::size_t floodBytes)
    : mode_(mode), paced_(paced), floodSeconds_(floodSeconds), floodBytes_(floodBytes) {
    listen();
}

FakePgServer::FakePgServer(Script script) : script_(std::move(script)) {
    // Made before listen() starts the thread that may use it. If it comes out null, the TLS
    // handshake fails and the client is dropped.
    if (script_->tls == Script::Tls::Yes) tlsContext_ = selfSignedContext();
    listen();
}

void FakePgServer::listen() {
    listener_ = pvtest::listenOnLoopback(8, port_);
    if (listener_ < 0) return;
    if (script_ && !script_->socketDir.empty()) {
        sockaddr_un u{};
        u.sun_family = AF_UNIX;
        // PostgreSQL's naming rule: a client given a folder as host and port 5433 opens
        // `.s.PGSQL.5433` in it. The name needs the port, so the loopback listener comes first.
        unixPath_ = script_->socketDir + "/.s.PGSQL." + std::to_string(port_);
        if (unixPath_.size() >= sizeof u.sun_path) return;
        std::memcpy(u.sun_path, unixPath_.c_str(), unixPath_.size() + 1);
        unixListener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (unixListener_ < 0 || ::bind(unixListener_, reinterpret_cast<sockaddr*>(&u), sizeof u) != 0 ||
            ::listen(unixListener_, 8) != 0) {
            // Without the Unix socket the script asked for, the port is taken back and no thread
            // is started.
            port_ = 0;
            return;
        }
    }
    // Started last, since serve() reads both descriptors without a lock.
    thread_ = std::thread([this] { serve(); });
}

FakePgServer::~FakePgServer() {
    stop_.store(true);
    // The accepting thread goes first: it alone adds to `talks_`, so the list can then be walked
    // without the mutex.
    if (thread_.joinable()) thread_.join();
    for (std::thread& t : talks_) t.join();
    if (listener_ >= 0) ::close(listener_);
    if (unixListener_ >= 0) {
        ::close(unixListener_);
        ::unlink(unixPath_.c_str());
    }
    // Freed after the conversations are joined, as their TLS channels were made from it. Null is
    // allowed.
    SSL_CTX_free(tlsContext_);
}

void FakePgServer::serve() {
    while (!stop_.load()) {
        // A negative descriptor (no Unix socket) is left out by poll.
        pollfd p[2] = {{listener_, POLLIN, 0}, {unixListener_, POLLIN, 0}};
        // The timeout bounds how long a stop goes unnoticed while no client comes.
        if (::poll(p, 2, 100) <= 0) continue;
        for (const pollfd& one : p) {
            if (one.fd < 0 || !(one.revents & POLLIN)) continue;
            const int client = ::accept(one.fd, nullptr, nullptr);
            if (client < 0) continue;
            std::lock_guard<std::mutex> lock(mutex_);
            ++connections_;
            // Finished threads stay in the list until the destructor joins them. The thread owns
            // `client` and closes it whichever way the conversation ends.
            talks_.emplace_back([this, client] {
                if (script_)
                    follow(client);
                else
                    talk(client);
                ::close(client);
                // Counted after the close, so a connection still open is not included.
                ++closed_;
            });
        }
    }
}

// Sends copies of one message until the byte limit or the time limit is reached. Unpaced, a
// 21-byte row is repeated 3121 times to make a batch of 65541 bytes. False means the client went
// or the server is stopping.
bool FakePgServer::flood(int client, const std::vector<char>& one) {
    // Unpaced, many messages to a write, so that the flood is as fast as the client reads.
    std::vector<char> batch = one;
    while (!paced_ && batch.size() < (std::size_t(64) << 10)) batch.insert(batch.end(), one.begin(), one.end());
    const auto began = std::chrono::steady_clock::now();
    std::size_t sent = 0;
    // Checked between whole batches, so the last one may run past `floodBytes_`.
    while (sent < floodBytes_ &&
           std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() < floodSeconds_) {
        if (!sendAll(client, batch, stop_)) return false;
        sent += batch.size();
        sent_ += batch.size();
        if (paced_) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// One log-in, at most one request, then the flood that the mode asks for. No flood is followed by
// a completion message: the connection just closes after it.
void FakePgServer::talk(int client) {
    // The startup packet, after any TLS or GSS request (answered "no").
    for (;;) {
        char head[8];
        if (!readExactly(client, head, 8, stop_)) return;
        const std::uint32_t length = int32At(head);
        const std::uint32_t code = int32At(head + 4);
        // The length includes the eight bytes already read; a smaller one would wrap round in the
        // subtraction below.
        if (length < 8 || length > 10000) return;
        std::vector<char> rest(length - 8);
        if (!readExactly(client, rest.data(), rest.size(), stop_)) return;
        // A cancel request comes on a connection of its own and gets no reply.
        if (code == CancelRequest) return;
        if (code == SslRequest || code == GssRequest) {
            // The refusal is a bare byte, not a message with a length. The client then carries on
            // in clear on the same connection.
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
        // No ReadyForQuery is sent, so the notices reach a client that is still logging in.
        if (!sendAll(client, welcome, stop_)) return;
        flood(client, notice());
        return;
    }
    append(welcome, serverParameters());
    body.clear();
    // The process id and secret a client would send back to cancel a request.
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
        // The request itself is read and dropped. The wait is for Sync, so the client has to use
        // the extended query protocol; a simple 'Q' has none.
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
    // After the name: no table, no column number, type text, variable size, no modifier, text
    // format.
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

// Returns a copy under the lock, since conversations may still be adding to it.
std::string FakePgServer::received() {
    std::lock_guard<std::mutex> lock(receivedMutex_);
    return received_;
}

// Records a piece once it has arrived whole; a broken-off one leaves no trace. Connections share
// one record, and under TLS it holds the decrypted bytes, not the handshake.
bool FakePgServer::readIn(int client, char* out, std::size_t n) {
    if (!readExactly(client, out, n, stop_)) return false;
    std::lock_guard<std::mutex> lock(receivedMutex_);
    received_.append(out, n);
    return true;
}

void FakePgServer::follow(int client) {
    const Script& script = *script_;
    // One message of the client: its type and body.
    auto next = [&](char& type, std::vector<char>& body) {
        // `client` is captured by reference, so once it is switched to the TLS channel's plain end
        // this reads from there.
        char head[5];
        if (!readIn(client, head, 5)) return false;
        const std::uint32_t length = int32At(head + 1);
        if (length < 4 || length > (1u << 24)) return false;
        type = head[0];
        body.assign(length - 4, '\0');
        return readIn(client, body.data(), body.size());
    };
    // The startup packet, after any TLS or GSS request; with TLS, everything
    // after the handshake goes through the channel's plain end.
    std::unique_ptr<TlsChannel> tls;
    for (;;) {
        char head[8];
        if (!readIn(client, head, 8)) return;
        const std::uint32_t length = int32At(head);
        const std::uint32_t code = int32At(head + 4);
        if (length < 8 || length > 10000) return;
        std::vector<char> rest(length - 8);
        if (!readIn(client, rest.data(), rest.size())) return;
        if (code == CancelRequest) return;
        if (code == SslRequest && script.tls == Script::Tls::YesThenNone) {
            // Yes, and then something that is no TLS handshake at all.
            sendAll(client, {'S'}, stop_);
            const std::string junk = "HTTP/1.1 400 Bad Request\r\n\r\n";
            sendAll(client, std::vector<char>(junk.begin(), junk.end()), stop_);
            return;
        }
        // Inside an established channel a second TLS request falls through to the "no" below.
        if (code == SslRequest && script.tls == Script::Tls::Yes && !tls) {
            if (!sendAll(client, {'S'}, stop_)) return;
            tls = std::make_unique<TlsChannel>(tlsContext_, client, stop_);
            if (!tls->ok()) return;
            // Changes this function's own copy; serve() still closes the real socket, after `tls`
            // has gone and delivered what was left.
            client = tls->plain();
            continue;
        }
        if (code == SslRequest || code == GssRequest) {
            if (!sendAll(client, {'N'}, stop_)) return;
            continue;
        }
        break;
    }
    char type = 0;
    std::vector<char> body;
    switch (script.auth) {
    case Script::Auth::None: break;
    case Script::Auth::ClearText:
    case Script::Auth::Md5:
        // The MD5 salt has to be exactly four bytes.
        if (!sendAll(client, script.auth == Script::Auth::ClearText ? authRequest(3) : authRequest(5, "salt"), stop_))
            return;
        if (!next(type, body)) return;
        // Refused whatever the client sent; what it sent can be looked up with received().
        sendAll(client, errorResponse("FATAL", "28P01", "password authentication failed for user"), stop_);
        return;
    case Script::Auth::Scram: {
        // The list is NUL-terminated names closed by an empty one, so the lengths are given by
        // hand: 19 + 14 + 1 = 34, and 14 + 1 = 15. The PLUS variant binds to the TLS channel and
        // is offered just there.
        const std::string mechanisms =
            tls ? std::string("SCRAM-SHA-256-PLUS\0SCRAM-SHA-256\0\0", 34) : std::string("SCRAM-SHA-256\0\0", 15);
        if (!sendAll(client, authRequest(10, mechanisms), stop_)) return;
        if (!next(type, body)) return;
        // The client's nonce, from "n,,n=,r=<nonce>" (or "p=tls-server-end-point,,n=,r=<nonce>").
        const std::string first(body.begin(), body.end());
        const std::size_t at = first.find("r=");
        if (at == std::string::npos) return;
        std::string nonce = first.substr(at + 2);
        // The set is built with its length so that the NUL belongs to it. From "n,,n=,r=abc" the
        // nonce is "abc".
        nonce = nonce.substr(0, nonce.find_first_of(std::string(",\0", 2)));
        // A client accepts the server's nonce only if it begins with its own: "abc" gives
        // "abcfakeservernonce". The script sets the iteration count, and so how much work the
        // client's proof takes.
        const std::string serverFirst = "r=" + nonce + "fakeservernonce,s=QSXCR+Q6sek8bf92,i=" +
                                        std::to_string(script.scramIterations);
        if (!sendAll(client, authRequest(11, serverFirst), stop_)) return;
        // The client's proof, and then nothing more: the client is left waiting.
        if (!next(type, body)) return;
        while (next(type, body)) {
        }
        return;
    }
    }
    std::vector<char> welcome = authRequest(0);
    if (!script.logInError.empty()) {
        // Comes after the accepted authentication, in the same write: the log-in fails although
        // the credentials passed.
        append(welcome, errorResponse("FATAL", script.logInErrorCode, script.logInError, script.logInErrorRoutine));
        sendAll(client, welcome, stop_);
        return;
    }
    append(welcome, serverParameters());
    std::vector<char> key;
    putInt32(key, 4242);
    putInt32(key, 1234);
    append(welcome, message('K', key));
    append(welcome, message('Z', {'I'}));
    if (!sendAll(client, welcome, stop_)) return;
    // Each request up to its Sync, then its answer.
    for (;;) {
        std::string sql;
        for (;;) {
            if (!next(type, body)) return;
            if (type == 'X') return;
            if (type == 'P') {
                // The statement's name, then its text.
                const std::size_t name = std::string(body.begin(), body.end()).find('\0');
                // Reads up to the NUL after the statement, leaving out the parameter types behind
                // it. For a body of NUL, "SELECT 1", NUL, `name` is 0 and `sql` is "SELECT 1".
                if (name != std::string::npos) sql = std::string(body.data() + name + 1);
            }
            if (type == 'S') break;
        }
        if (!script.silentAt.empty() && sql.find(script.silentAt) != std::string::npos) {
            // Taken, and then nothing more: the client is left waiting until it goes.
            while (next(type, body)) {
            }
            return;
        }
        const Answer* answer = nullptr;
        // The first entry whose piece occurs in the statement wins, so a more specific piece must
        // come before a general one.
        for (const auto& [piece, a] : script.answers)
            if (sql.find(piece) != std::string::npos) {
                answer = &a;
                break;
            }
        std::vector<char> out = message('1', {});
        append(out, message('2', {}));
        if (!answer) {
            // A statement the script does not know succeeds without columns or rows.
            append(out, message('n', {}));
            std::vector<char> done;
            putText(done, "SELECT 0");
            append(out, message('C', done));
        } else if (!answer->error.empty()) {
            // The ReadyForQuery below still follows, so the client can send its next request.
            append(out, errorResponse("ERROR", "42000", answer->error));
        } else {
            std::vector<char> description;
            putInt16(description, static_cast<std::uint16_t>(answer->columns.size()));
            for (const std::string& c : answer->columns) {
                putText(description, c);
                putInt32(description, 0);
                putInt16(description, 0);
                putInt32(description, 25);  // text
                putInt16(description, static_cast<std::uint16_t>(-1));
                putInt32(description, static_cast<std::uint32_t>(-1));
                putInt16(description, 0);
            }
            append(out, message('T', description));
            auto putRow = [&](const Row& row) {
                std::vector<char> data;
                putInt16(data, static_cast<std::uint16_t>(row.size()));
                for (const auto& v : row) {
                    if (!v) {
                        // A null value is length -1 and no bytes, which keeps it apart from an
                        // empty text of length 0.
                        putInt32(data, static_cast<std::uint32_t>(-1));
                        continue;
                    }
                    putInt32(data, static_cast<std::uint32_t>(v->size()));
                    data.insert(data.end(), v->begin(), v->end());
                }
                append(out, message('D', data));
            };
            for (const Row& row : answer->rows) putRow(row);
            // Made one by one and sent off from 64 KiB up, so a very large result is never held
            // whole.
            for (std::size_t i = 0; i < answer->madeRows; ++i) {
                putRow(answer->make(i));
                if (out.size() >= (std::size_t(64) << 10)) {
                    if (!sendAll(client, out, stop_)) return;
                    out.clear();
                }
            }
            std::vector<char> done;
            // Counts both kinds of rows: 2 fixed and 1000 made give "SELECT 1002".
            putText(done, "SELECT " + std::to_string(answer->rows.size() + answer->madeRows));
            append(out, message('C', done));
        }
        append(out, message('Z', {'I'}));
        if (!sendAll(client, out, stop_)) return;
    }
}

}  // namespace pvtest
