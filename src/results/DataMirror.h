#pragma once
// Copies one account's data between the local database and the central
// server in both directions: the account's sessions, the records of its
// central sessions that either side lacks (by their keys) and the task
// definitions of the records copied here. Running it again changes nothing;
// a record stored locally while the server could not be reached gets there
// on the next run. So do the records of a session that the server no longer
// holds (a backup restored): under the account's session of the same name
// there, made anew when needed. Records of a Local PC account of the same
// name, and those of another central server's sessions (a server the clinic
// used before), stay on this computer; the latter are counted and named.
#include <string>
#include <vector>

// The account's records on this computer in copies of another server's sessions.
struct ServerRecords {
    std::string identity;  // the server's ("" for copies kept before the servers were told apart)
    int records = 0;
};

struct MirrorCounts {
    int sent = 0;      // records sent to the server
    int received = 0;  // records copied to this computer
    int notSent = 0;   // records the server did not take (they stay here)
    int notReceived = 0;  // records of the server passed over: numbers that are not finite, or a session
                          // that the server does not list among the account's own
    // Sessions the server no longer held whose records went to its session of
    // the same name (for the user: the name, how many, whether it was made anew).
    std::vector<std::string> rehomed;
    // Records that wait here for another server, by server.
    std::vector<ServerRecords> elsewhere;
};

// What a Synchronize that went well did, for the user: how many records went
// each way, or that there was nothing to do, and what it found on the way
// (sessions the server no longer held, records of other servers).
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
