#pragma once
// The settings that point the program at a server on this machine.
#include "results/CentralServer.h"

namespace pvtest {

// A server on 127.0.0.1 at `port`, answering within `timeoutSeconds`.
inline ServerSettings localServerSettings(int port, int timeoutSeconds) {
    ServerSettings s;
    s.host = "127.0.0.1";
    s.port = port;
    s.timeoutSeconds = timeoutSeconds;
    return s;
}

}  // namespace pvtest
