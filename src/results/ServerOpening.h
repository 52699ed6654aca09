#pragma once
// One opening of the connection to the central server, driven on a thread of
// its own: work that libpq does without returning (the key derivation of a
// SCRAM log-in, as many rounds as the server asks for) never holds up the
// window, and the window's thread stops waiting at the deadline whatever the
// opening does. An opening that is given up finishes by itself on its thread
// and frees everything it has: it owns all it uses and keeps no reference to
// the link that started it. Alive() counts it until then: the program does
// not run its exit's teardown under it (see CPravolinApp::endOfProgram).
//
// The password goes out only for SCRAM, and over TLS once the server has
// agreed to it (without verified TLS a server that is not the clinic's still
// takes part in the SCRAM exchange, but gets neither the password nor a hash
// that stands for it):
//   - Every opening asks for TLS first and never retries without it once the
//     server has said yes (libpq's "prefer" would, after a failed handshake).
//     Over TLS, libpq takes SCRAM with channel binding only: it answers no
//     other authentication request.
//   - With VerifiedTls, the server's certificate must match the host and be
//     signed by the root certificate, and a server without TLS is refused.
//     Where the handshake fails, handshakes that check less tell whether
//     the host or the signature was at fault; they end before the log-in
//     begins (they send neither the account nor the password).
//   - With TlsWhenOffered, a server that answers "no TLS" is opened anew
//     without TLS; then every authentication request reaches libpq only once
//     it is read here in full and found to be SCRAM (or the end of the
//     log-in): the server's side of the socket goes through a relay until the
//     log-in is over, so libpq never sees a request for the password in clear
//     text or as an MD5 hash, nor one for more rounds of key derivation than
//     MaxScramIterations.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "results/ServerLink.h"

struct pg_conn;

class CServerOpening {
public:
    using Guard = CServerLink::Guard;

    // The most rounds of SCRAM key derivation taken from a server whose
    // requests are read here (PostgreSQL asks for 4096 unless set otherwise).
    static constexpr long long MaxScramIterations = 1000000;

    // `params`: libpq's keywords and values without the TLS ones; the password among them.
    CServerOpening(const std::vector<std::pair<std::string, std::string>>& params, Guard guard, long long deadlineMs,
                   long long maxBytes);
    ~CServerOpening();
    CServerOpening(const CServerOpening&) = delete;
    CServerOpening& operator=(const CServerOpening&) = delete;

    // Runs the opening to its end (on the opening's thread).
    void Run();

    // Ends the opening's run (on its thread): an opening given up closes its
    // connection now.
    void Finish();
    // Gives the opening up unless it has finished (on the window's thread):
    // true when it had finished, and its outcome below may be taken.
    bool Abandon();
    bool Finished();

    // The outcome, to be taken once the opening has finished.
    pg_conn* conn = nullptr;  // opened, or failed with libpq's message; taken by the link
    CServerLink::Outcome outcome = CServerLink::Outcome::Lost;
    bool overran = false;
    CServerLink::Refusal refusal;

    // The server's notices of the opening: the first `limit` of them (cut to
    // a bounded length), and how many came in all.
    std::vector<std::string> TakeNotices(int& count);
    static constexpr int NoticeLimit = 10;

    // How many openings exist (any thread): an opening given up counts until
    // its thread has ended all its work with libpq and freed it.
    static int Alive();

private:
    enum class Step { Opened, Failed, NoAnswer, WithoutTls, Abandoned };
    Step attempt(bool tls);
    void findCertificateFault();
    bool handshakeDone(const char* sslmode, const char* rootCertificate, std::vector<std::string>* chain);
    static void onNotice(void* self, const char* message);
    bool overrun(int fd);

    std::vector<std::pair<std::string, std::string>> params_;
    Guard guard_;
    long long deadlineMs_;
    long long maxBytes_;
    std::atomic<bool> abandoned{false};
    std::mutex endMutex_;
    bool finished_ = false;
    std::mutex noticeMutex_;
    std::vector<std::string> notices_;
    int noticeCount_ = 0;
};
