#pragma once
// A relay of the test's own between the program and a print service on
// 127.0.0.1 (support/CupsServer.h), for a slow or broken service: it can
// hold back every answer a while, hold back the answer to a job (a Print-Job
// request; the printer questions are answered) for a while or for good, let
// an answer come in pieces with pauses between them (its head, then its
// body, as a slow or lossy link brings it), cut
// a job's connection in the middle of its document, or stand in for a server
// that answers every request with an HTTP status of its own, or with bytes
// of its own, and is no print service at all.
//
// For as long as it lives the program finds the relay in place of the
// service (CUPS_SERVER names it); the old value is put back afterwards.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pvtest {

class ServiceRelay {
public:
    // A relay to the service on 127.0.0.1:`servicePort`.
    explicit ServiceRelay(int servicePort);
    // No service behind it: every request gets `statusLine` ("403 Forbidden").
    explicit ServiceRelay(std::string statusLine);
    // No service behind it: each request, once it has come in whole, gets
    // `bytes` as its answer, then the connection is closed when `thenClose`
    // (empty bytes: closed without a word).
    struct Raw {
        std::string bytes;
        bool thenClose = false;
    };
    explicit ServiceRelay(Raw answer);
    ~ServiceRelay();
    ServiceRelay(const ServiceRelay&) = delete;
    ServiceRelay& operator=(const ServiceRelay&) = delete;

    int port() const { return port_; }

    // Each answer of the service is held back a time between minMs and maxMs.
    void delayAnswers(int minMs, int maxMs) { minDelay_ = minMs, maxDelay_ = maxMs; }
    // Every answer of the service is held back `ms`: the printer questions',
    // the job's, and the interim "100 Continue" before a request's body.
    void delayEveryAnswer(int ms) { minDelay_ = maxDelay_ = jobDelay_ = interimDelay_ = ms; }
    // The answer to each job is held back `ms`; -1 holds it for good.
    void delayJobAnswer(int ms) { jobDelay_ = ms; }
    // The head of each answer goes on as it comes, the rest of it (its IPP
    // body) a time between minMs and maxMs after the head.
    void delayAnswersRest(int minMs, int maxMs) { pieceMin_ = minMs, pieceMax_ = maxMs, pieces_ = Pieces::Rest; }
    // Every piece of each answer (an interim "100 Continue", the head, each
    // part of the body as it comes from the service) is held a time between
    // minMs and maxMs after the piece before it.
    void delayEveryPiece(int minMs, int maxMs) { pieceMin_ = minMs, pieceMax_ = maxMs, pieces_ = Pieces::Every; }
    // The service's first answer (to whichever question comes first) is cut
    // after `bytes`, and that connection closed; later ones go through.
    void cutFirstAnswerAfter(long bytes) { cutFirstAnswer_ = bytes; }
    // A job's connection is cut once `bytes` of its request have gone through.
    void cutJobAfter(long bytes) { cutAfter_ = bytes; }
    // How many jobs the service answered (whether or not the answer got through).
    int jobsSeen() const { return jobs_.load(); }
    // How many connections the program opened to the service.
    int connections() const { return connections_.load(); }

private:
    void listen();
    void serve();
    void relay(int client);
    void answerAlone(int client);

    std::string statusLine_;
    Raw raw_;
    bool rawMode_ = false;
    int servicePort_ = 0;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<int> minDelay_{0}, maxDelay_{0}, jobDelay_{0}, interimDelay_{0};
    enum class Pieces { Whole, Rest, Every };
    std::atomic<Pieces> pieces_{Pieces::Whole};
    std::atomic<int> pieceMin_{0}, pieceMax_{0};
    std::atomic<long> cutAfter_{-1}, cutFirstAnswer_{-1};
    std::atomic<int> jobs_{0};
    std::atomic<int> connections_{0};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
    std::string oldServer_;
    bool hadServer_ = false;
};

}  // namespace pvtest
