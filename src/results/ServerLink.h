#pragma once
// The one connection to the central server through which every exchange
// goes, opening and reopening it included. No exchange waits longer than the
// server timeout: requests go out with libpq's asynchronous calls and the
// answer is awaited on the connection's socket while the program's events are
// pumped, so the window keeps answering (it paints, its timers fire; the
// user's clicks and keys wait until the exchange is over, so that nothing new
// begins in the middle of a save or a Synchronize; a wait that the user may
// give up serves its own button, see UserStop). A server that does not answer in
// time has its request cancelled and the connection is given up: nothing more
// is sent over it until Reopen() has opened it anew.
//
// The deadline holds whatever the socket does: a server that keeps sending
// is followed only a moment past it. One exchange (the opening included)
// takes at most MaxAnswerBytes from the server over TCP (over a local socket
// the deadline alone bounds it); a server that sends more is given up as one
// that does not answer. The server's notices go to the
// program's log (category "pravolin.server"), a few per exchange.
//
// The opening (and each reopening) runs on a thread of its own, so that
// work libpq does without returning (a SCRAM key derivation of as many
// rounds as the server asks for) never holds up the window; past the
// deadline it is given up and left to end by itself (see CServerOpening,
// which also keeps the password from a server that has not proven itself).
// The server's texts are cut to MaxServerText bytes before they are used.
//
// While one exchange waits, a second one (from an event handler run by the
// pump) is refused at once and leaves the connection alone.
//
// libpq's and the server's texts are UTF-8; ErrorMessage() and Text() give
// them in the program's 8-bit text. Text parameters travel with a NUL as its
// private-use form U+E000 (PostgreSQL's text holds no NUL), and FieldText()
// turns the private-use forms U+E000 + code back into control characters, as
// the record lists do.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QEvent;
class QObject;
struct pg_conn;
struct pg_result;

class CServerLink {
public:
    // How the last exchange, opening or reopening ended.
    enum class Outcome {
        Answered,  // the server answered (an answer may still be a refusal)
        NoAnswer,  // no answer within the timeout, or more than MaxAnswerBytes: given up
        Lost,      // the connection failed or could not be made
        Busy,      // another exchange was waiting on the connection
        Stopped,   // the user gave the wait up (see UserStop): given up as one without an answer is
    };
    using Params = std::vector<std::optional<std::string>>;  // UTF-8 text, nullopt for null

    // Why the last opening failed, as far as libpq's codes tell (its texts
    // are in the languages of this computer and of the server).
    struct Refusal {
        std::string sqlState;         // the SQLSTATE of the server's FATAL, "" when none came
        bool neededPassword = false;  // the server asked for a password and none was given
        bool noTls = false;           // the server answered the TLS request with "no TLS"
        bool tlsFailed = false;       // the server agreed to TLS and the handshake failed (not tried without it)
        bool wrongHost = false;       // ... with verified TLS, where the server's certificate is signed by the root
                                      // certificate but not made for the host the connection names
        bool notSigned = false;       // ... with verified TLS, where the server's certificate is not signed by the
                                      // root certificate (a handshake that checks nothing gets through)
        // The certificates the server showed (DER, its own first) in the first handshake that checked
        // less and got through, for this program to check them itself (see ServerCertificate.h).
        std::vector<std::string> serverChain;
        bool serverFull = false;      // too_many_connections (53300), not for the account's own limit: the server
                                      // (or its database) has no free connection
        int refusedRequest = 0;       // an authentication request that is not SCRAM (3: clear text, 5: MD5, ...): not answered
        long long scramIterations = 0;  // a SCRAM iteration count past the bound: not answered
        bool unproven = false;        // the log-in broke off in the authentication without the server's error
                                      // (a request libpq does not answer over TLS, a server failing its own proof,
                                      // an answer that is not PostgreSQL's)
        bool inAuthentication = false;  // the opening failed in the authentication exchange
    };

    // The most of a server's text (a message, a notice) that is used: the
    // rest is cut off before anything else is done with it.
    static constexpr std::size_t MaxServerText = 2000;

    // The most one exchange takes from the server: room for some hundred
    // thousand records, far more than the program's largest answer (every
    // record a tester can read) needs.
    static constexpr long long MaxAnswerBytes = 128LL << 20;

    // A wait that the user may give up (the log-in window's Cancel): while
    // one lives, the waits of every link deliver the input that `served`
    // names, drop all other input, and end as soon as `stopped()` says so.
    // The wait is then given up at once, as one past the timeout is (an
    // opening left to end by itself, a request cancelled without waiting
    // for the server), with the outcome Stopped.
    class UserStop {
    public:
        UserStop(std::function<bool()> stopped, std::function<bool(QObject*, QEvent*)> served);
        ~UserStop();
        UserStop(const UserStop&) = delete;
        UserStop& operator=(const UserStop&) = delete;

    private:
        friend class CServerLink;
        std::function<bool()> stopped_;
        std::function<bool(QObject*, QEvent*)> served_;
        UserStop* outer_;
    };

    // Pumps the events as a wait of a link does (see UserStop), and whether
    // the user has given the wait up.
    static void pump();
    static bool stopAsked();

    explicit CServerLink(int timeoutSeconds);
    ~CServerLink();
    CServerLink(const CServerLink&) = delete;
    CServerLink& operator=(const CServerLink&) = delete;

    // How the password is guarded at the opening (see CServerOpening).
    enum class Guard { VerifiedTls, TlsWhenOffered };
    // Opens the connection with these libpq keywords and values (the TLS
    // ones are the guard's). The opening runs on a thread of its own and is
    // waited for with the events pumped, until the timeout at most.
    bool Open(const std::vector<std::pair<std::string, std::string>>& params, Guard guard);
    // Opens it anew with the same parameters (after a loss or no answer).
    bool Reopen();
    // Sends one parameterised statement and waits for its whole result:
    // nullptr when the server did not answer in time, the connection failed,
    // or another exchange is waiting (LastOutcome() says which). The caller
    // owns a returned result, also one that is an error.
    pg_result* Exec(const char* sql, const Params& params);
    // Closes the connection; one whose exchange still waits is closed as soon
    // as that wait is over. Nothing is sent over it afterwards.
    void Close();

    Outcome LastOutcome() const { return outcome_; }
    // The connection is open and was not given up.
    bool Ready() const;
    bool GivenUp() const { return givenUp_; }
    // How often the link was given up for want of an answer (not counting
    // the user's stops).
    unsigned long long GiveUps() const { return giveUps_; }
    // The last give-up was for a server that sent more than MaxAnswerBytes.
    bool Overran() const { return overran_; }
    const Refusal& LastRefusal() const { return refusal_; }
    bool Waiting() const { return waiting_; }
    int TimeoutSeconds() const { return timeoutSeconds_; }
    // libpq's message about the connection, trimmed, in 8-bit text.
    std::string ErrorMessage() const;
    // A server or libpq text in 8-bit text, cut to MaxServerText bytes.
    static std::string Text(const char* utf8);
    // The first MaxServerText bytes of a UTF-8 text (null: ""), not cutting a character.
    static std::string CutText(const char* utf8);
    // The bytes a TCP socket has received, -1 when it cannot tell (not TCP).
    static long long ReceivedBytes(int fd);
    // A field of a row in 8-bit text, the private-use forms back as control characters.
    static std::string FieldText(const char* utf8, std::size_t bytes);
    pg_conn* Handle() const { return conn_; }

private:
    bool open();
    void openingFailed();
    void beginExchange(long long receivedBase);
    int awaitSocket(short events, long long deadlineMs);
    void giveUp();
    void endWait();
    static void onNotice(void* link, const char* message);

    pg_conn* conn_ = nullptr;
    std::vector<std::pair<std::string, std::string>> params_;  // of the last Open, the password among them
    Guard guard_ = Guard::VerifiedTls;
    int timeoutSeconds_;
    bool waiting_ = false;
    bool closing_ = false;
    bool givenUp_ = false;
    unsigned long long giveUps_ = 0;
    Outcome outcome_ = Outcome::Lost;
    bool overran_ = false;
    bool stopped_ = false;  // the wait under way was given up by the user
    Refusal refusal_;
    bool openFailed_ = false;  // the last opening failed: its message is in the verbose form
    // The exchange under way: the bytes its socket had received before it,
    // the end of the moment past the deadline (-1 before the deadline), and
    // its notices.
    long long receivedBase_ = 0;
    long long lateUntilMs_ = -1;
    int notices_ = 0;
};
