#pragma once
// Copies one account's data between the local database and the central
// server in both directions: records either side lacks (by their keys), the
// task definitions they use and the account's sessions. Running it again
// changes nothing; a record stored locally while the server could not be
// reached gets there on the next run.
#include <string>

struct MirrorCounts {
    int sent = 0;      // records sent to the server
    int received = 0;  // records copied to this computer
};

class CDataMirror {
public:
    // Needs the account's central log-in. A failure is told to the user.
    static void MirrorAccount(const std::string& accountId);
    // The same without messages: false with the reason in `error`.
    static bool Mirror(const std::string& accountId, MirrorCounts& counts, std::string& error);
};
