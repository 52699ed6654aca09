#pragma once
// Copies one account's data between the local database and the central
// server in both directions: the account's sessions, the records of its
// central sessions that either side lacks (by their keys) and the task
// definitions of the records copied here. Running it again changes nothing;
// a record stored locally while the server could not be reached gets there
// on the next run. Records of a Local PC account of the same name, and those
// of another central server's sessions (a server the clinic used before),
// stay on this computer.
#include <string>

struct MirrorCounts {
    int sent = 0;      // records sent to the server
    int received = 0;  // records copied to this computer
    int notSent = 0;   // records the server did not take (they stay here)
    int notReceived = 0;  // records of the server passed over: numbers that are not finite, or a session
                          // that the server does not list among the account's own
};

// What a Synchronize that went well did, for the user: how many records went
// each way, or that there was nothing to do.
std::string SynchronizedText(const MirrorCounts& counts);

class CDataMirror {
public:
    // Needs the account's central log-in. What was done, or why it failed,
    // is told to the user.
    static void MirrorAccount(const std::string& accountId);
    // The same without messages: false with the reason in `error`. A record
    // the server refuses does not stop the others; what was not sent, and
    // why, is named in `error`. So is a record of the server that holds a
    // number that is not finite: it is not copied here, the others are.
    static bool Mirror(const std::string& accountId, MirrorCounts& counts, std::string& error);
};
