#pragma once
// A print service of the test's own: Debian's cupsd started in the
// foreground with its configuration, spool, cache, state and log in a
// temporary folder, listening on 127.0.0.1 at a free port, and stopped by its
// process id afterwards. Its queues are "file:" devices in that folder that
// keep each job's document as it was sent (a pass-through filter: CUPS 2.4
// runs no filter at all for a raw queue, and writes nothing then).
//
// For as long as it lives the program and the lp tools find it: CUPS_SERVER
// names it, and HOME and CUPS_SERVERROOT are folders of its own (neither the
// user's nor the system's lpoptions is read); all are put back afterwards.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pvtest {

class CupsServer {
public:
    // A service that keeps its jobs once done (CUPS's own default), or one
    // that drops each job as soon as it is done (PreserveJobHistory No).
    enum class JobHistory { Kept, None };
    explicit CupsServer(JobHistory history = JobHistory::Kept);
    ~CupsServer();
    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;

    // False when the print service's programs are not installed (why() says
    // so); a service that cannot be started fails the test instead.
    bool available() const { return available_; }
    bool running() const { return pid_ > 0; }
    const std::string& why() const { return why_; }
    int port() const { return port_; }
    int pid() const { return pid_; }

    // A queue that accepts jobs and keeps the last job's document; with
    // Failing::AtOnce its filter fails every job, with Failing::Later it
    // takes each job and fails it (a paper jam) after `LaterSeconds`, with
    // Failing::MuchLater after `MuchLaterSeconds`.
    enum class Failing { Never, AtOnce, Later, MuchLater };
    static constexpr int LaterSeconds = 3;
    static constexpr int MuchLaterSeconds = 15;
    bool addQueue(const std::string& name, Failing failing = Failing::Never);
    bool removeQueue(const std::string& name);
    bool makeDefault(const std::string& name);
    // The default set on this computer, as `lpoptions -d` writes it: into
    // the user's lpoptions (~/.cups/lpoptions of HOME) or the system's (that
    // of CUPS_SERVERROOT), both in the service's folder. An empty name
    // removes the file.
    enum class Lpoptions { User, System };
    bool setLocalDefault(Lpoptions where, const std::string& name);
    // cupsreject: the queue refuses jobs with `reason`.
    bool reject(const std::string& name, const std::string& reason);
    // cupsdisable: the queue takes jobs and keeps them waiting.
    bool pause(const std::string& name);
    // The queue's default paper, a page size its description has ("A4", the
    // default, or "Letter"); a service that comes back has A4 again.
    bool setPaper(const std::string& name, const std::string& pageSize);
    // The numbers of the queue's jobs not yet done.
    std::vector<int> waitingJobs(const std::string& name) const;
    // A job of another user (`lp -U user`), a small PDF document; its
    // number, 0 when it was not taken.
    int submitAs(const std::string& user, const std::string& queue) const;
    // The service crashes (killed, with what it started) and a new one comes
    // up on the same port, with the same queues and the same default, that
    // knows nothing of the old one's jobs and numbers its own afresh.
    // `meanwhile` runs while the new service answers on a port of its own
    // only (the tools here talk to it there), so that what it does (a job
    // submitted) is in place before anyone else reaches the service again.
    bool crashAndComeBack(const std::function<void()>& meanwhile = nullptr);
    // The last document the queue printed; waits up to `waitMs` for one.
    std::string printed(const std::string& name, int waitMs = 15000) const;
    // How many jobs the service took for the queue (its access log's
    // Print-Job requests it answered with success).
    int jobsTaken(const std::string& name) const;
    // How many jobs the service's own log says it completed (printed).
    int jobsCompleted() const;
    // Whether a connection to the service is open now (also one it has not
    // taken yet because it is stopped).
    bool connected() const;
    // The service's own log.
    std::string log() const;

private:
    bool tool(std::vector<std::string> args, std::string* output = nullptr) const;
    bool start(const std::string& conf);
    void stop();

    JobHistory history_ = JobHistory::Kept;
    bool available_ = false;
    std::string why_;
    std::string dir_;
    int port_ = 0;
    int pid_ = 0;
    std::string oldServer_, oldHome_, oldRoot_;
    bool hadServer_ = false, hadHome_ = false, hadRoot_ = false;
    std::vector<std::pair<std::string, Failing>> queues_;  // as added, for a service that comes back
    std::string default_;
    std::string toolServer_;  // where the tools talk to the service when not where CUPS_SERVER says
};

}  // namespace pvtest
