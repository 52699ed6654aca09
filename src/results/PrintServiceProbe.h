#pragma once
// One look at what answers where the print service should be, for a
// question that came back with no answer the program could read: a question
// of its own (which default printer) on a connection of its own, and the
// first bytes that come back. It tells a server that speaks another language
// than the print service's (IPP) from one that closes the connection and
// from one that is silent, which the failed question alone does not.
#include <chrono>

namespace pv {

enum class ServiceAnswer {
    Ipp,          // an HTTP answer that carries IPP (or an HTTP status of its own)
    NotIpp,       // bytes that are no HTTP answer, or an HTTP answer that carries no IPP
    Closed,       // the connection closed with nothing said, or in the middle of an HTTP answer
    Silent,       // nothing came by the deadline
    Unreachable,  // no connection could be made
};

// Asks the print service the environment names; returns by `deadline`.
ServiceAnswer probePrintService(std::chrono::steady_clock::time_point deadline);

}  // namespace pv
