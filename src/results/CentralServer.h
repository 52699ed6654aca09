#pragma once
// The clinic's central results server: a PostgreSQL database in which every
// account is a login role. A listener signs in with the role's own password
// (the server's SCRAM authentication) and row-level security keeps the
// connection to the listener's own rows, whatever it sends; testers read the
// rows of the listeners given to them. The schema and roles are in
// resources/server/pravolin_server.sql.
//
// Every call returns false (or 0) on failure with a message for the user.
// Every exchange goes through one CServerLink: none waits longer than the
// server timeout, and the window keeps answering while one waits.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "results/LocalAccounts.h"
#include "results/ResultsStore.h"
#include "results/ServerLink.h"

struct pg_conn;

// Where the server is: machine settings under the program key.
struct ServerSettings {
    std::string host = "localhost";
    int port = 5432;
    std::string database = "pravolin";
    bool requireTls = true;         // refuse a server that offers no TLS, and check its certificate; without
                                    // it, TLS is used when the server offers it and only SCRAM is answered
    std::string rootCertificate;    // the certificate authority that signed the server's certificate
    int timeoutSeconds = 5;         // the longest wait for the server: connecting, and every exchange

    // Set when Pravolin.ini holds a value that cannot be used: a port that
    // is not a number from 1 to 65535, a timeout that is not one from 1 to
    // MaxTimeoutSeconds. It names the file, the keys and the values as
    // written; Connect refuses such settings with it.
    std::string problem;
    std::string portAsWritten;  // a port that cannot be used, as written (for Where)
    static constexpr int MaxTimeoutSeconds = 600;

    // "ServerHost", "ServerPort", "ServerDatabase", "ServerRequireTls",
    // "ServerRootCertificate" and "ServerTimeout" under `keyPath` in the
    // machine store, read afresh from its file at each call, blanks around
    // each value taken off; missing or empty values keep the defaults above (verified TLS unless
    // ServerRequireTls=0 is written: an empty or other value keeps it).
    static ServerSettings FromMachineStore(const std::string& keyPath);
    std::string Where() const;  // "host:port/database", for messages
};

class CCentralServer {
public:
    ~CCentralServer();
    CCentralServer(const CCentralServer&) = delete;
    CCentralServer& operator=(const CCentralServer&) = delete;

    // Signs in (`password` is UTF-8); nullptr with the reason in `error` when the server cannot be
    // reached, refuses the password or is not a Pravolin server.
    static std::unique_ptr<CCentralServer> Connect(const ServerSettings& settings, const std::string& accountId,
                                                   const std::string& password, std::string& error);

    const std::string& AccountId() const { return accountId_; }
    const ServerSettings& Settings() const { return settings_; }
    // True when the connection works, reconnecting once when it was lost or
    // the server did not answer (but not within an Attempt that found it
    // silent already).
    bool Usable(std::string& error);
    // True while an exchange waits for the server.
    bool Waiting() const;
    // Closes the connection (one that waits, once its wait is over).
    void Close();
    // False when the last exchange got no answer in time or lost the connection.
    bool Answered() const;

    // One action of the user (the save at the end of a run) asks a server
    // that did not answer only once: while an Attempt lives, a server found
    // silent is not asked again, and the action goes on on this computer.
    class Attempt {
    public:
        Attempt();
        ~Attempt();
        Attempt(const Attempt&) = delete;
        Attempt& operator=(const Attempt&) = delete;
    };

    // The account's names, and the server's identity (Identity()). An
    // account whose code another listener account of the server holds in
    // another case is refused, naming both: the program keeps a listener's
    // files under the code whatever its case.
    bool ReadAccount(std::string& lastName, std::string& firstName, std::string& error);
    // The identity that the set-up gave the server, so that this computer
    // keeps the sessions of two servers apart however their ids agree (a
    // server set up anew, a backup restored, a trial server); "" for a
    // server set up by an earlier version, until it is set up again.
    const std::string& Identity() const { return identity_; }
    // The account's sessions; a session id the program could not keep apart
    // from those of the Local PC mode is refused with a message, and so is a
    // list longer than MaxSessions (the server gives one account no more ids).
    bool Sessions(std::vector<SessionInfo>& out, std::string& error);
    static constexpr int MaxSessions = 100000;
    bool CreateSession(const std::string& name, int32_t& id, std::string& error);
    // Makes the account's sessions of these names in one statement, all or
    // none; a name the account holds already makes none and is left out of
    // `made`. False with `error` when the server refused the statement as a
    // whole (a name it cannot take, the account's session numbers used up):
    // CreateSession then tells each name's own reason.
    bool CreateSessions(const std::vector<std::string>& names, std::vector<SessionInfo>& made, std::string& error);

    // Stores a record of the signed-in account under its key; a key the
    // account holds there already stores nothing and succeeds. True only
    // when the server holds the record. (Task definitions are written by
    // testers and the administrator, never by a listener's connection.)
    bool StoreRecord(const StoredRecord& record, std::string& error);
    // Every record the connection can read, oldest first (tests, then
    // training runs), and the task definitions.
    bool ListRecords(std::vector<StoredRecord>& out, std::string& error);
    bool ListTaskDefinitions(std::vector<TaskDefinition>& out, std::string& error);

    // The reads of the results database, over the rows the connection sees.
    int FetchRecordsXml(int kind, int32_t sessionId, int32_t taskId, std::string& xml);
    int FetchMatrixTexts(int32_t sessionId, int32_t code, std::vector<std::string>& texts);
    int FetchTestLevel(int32_t sessionId, int32_t evaluationCode, double& level);

    pg_conn* Connection() const;

private:
    CCentralServer() = default;
    std::string failure(const std::string& what) const;
    // False with a message naming them when the server holds other listener
    // accounts whose codes differ from this one's only in case.
    bool noCaseTwin(std::string& error);
    bool centralSessionId(long long raw, const std::string& name, int32_t& id, std::string& error) const;
    template <class Answer>
    bool sessionsIn(const Answer& answer, const std::string& what, std::vector<SessionInfo>& out,
                    std::string& error) const;
    bool reachable(std::string& error);
    bool unanswered() const;  // no answer in time, or the user gave the wait up
    std::string noAnswer() const;
    std::string busy() const;
    std::string malformed(const std::string& what) const;

    std::unique_ptr<CServerLink> conn_;
    // The Attempt last seen by Usable(), and how often the link had been given up when it began.
    unsigned long long attemptSeen_ = 0;
    unsigned long long giveUpsBefore_ = 0;
    std::string accountId_;
    std::string identity_;
    ServerSettings settings_;
};

// The message for a connection that could not be made: told by what libpq's
// codes say (`refusal`), with libpq's or the server's own text after it.
std::string centralConnectProblem(const ServerSettings& settings, const CServerLink::Refusal& refusal,
                                  const std::string& serverMessage);
