#include "results/DataMirror.h"

#include <libpq-fe.h>

#include <cmath>
#include <set>
#include <vector>

#include "platform/CNumbers.h"
#include "platform/MessageSink.h"
#include "results/AccountDesk.h"
#include "results/CentralServer.h"
#include "results/LocalAccounts.h"
#include "results/ResultsDatabase.h"
#include "results/ResultsStore.h"

namespace {

std::string localProblem(const CResultsStore& store) {
    return "The local results database velk.mdb cannot be read or written.\n(" + store.LastError() + ")";
}

// A record as the user knows it, for the list of those not sent.
std::string recordText(const StoredRecord& s) {
    const ResultRecord& r = s.record;
    std::string text =
        s.kind == StoredRecord::Test ? "the test" : pv::format("the training run (level %d)", r.TypeOrLevel);
    const double score = r.Correct;
    const std::string scoreText = std::isnan(score)      ? "not a number"
                                  : !std::isfinite(score) ? "not finite"
                                                          : pv::formatReal("%.1f", score) + " %";
    return text + pv::format(" of task %d in session %d, score %s", r.TaskId, r.SessionId, scoreText.c_str());
}

// Every number of the record is finite (the local database takes no other).
bool finiteNumbers(const StoredRecord& s) {
    const ResultRecord& r = s.record;
    return std::isfinite(r.Correct) && std::isfinite(r.Snr) && std::isfinite(r.Stdev) &&
           (!r.Date.valid || std::isfinite(r.Date.days));
}

std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

// The first few lines of a list, each on a line of its own.
std::string listText(const std::vector<std::string>& lines) {
    std::string text;
    const std::size_t shown = 8;
    for (std::size_t i = 0; i < lines.size() && i < shown; ++i) text += "\n- " + lines[i];
    if (lines.size() > shown) text += pv::format("\n- and %d more.", static_cast<int>(lines.size() - shown));
    return text;
}

// The records the server did not take, each with the reason (the first few).
std::string notSentText(const std::vector<std::string>& lines, int total) {
    std::string text = pv::format("%d of the %d records of this account that the central server lacked could not "
                                  "be sent to it. They stay on this computer and are tried again at the next "
                                  "Synchronize.\n",
                                  static_cast<int>(lines.size()), total);
    return text + listText(lines);
}

std::string recordsText(int n) {
    return n == 0 ? std::string("no records") : n == 1 ? std::string("1 record") : pv::format("%d records", n);
}

}  // namespace

std::string SynchronizedText(const MirrorCounts& counts) {
    if (counts.sent == 0 && counts.received == 0)
        return "The Central Server and the Local PC already hold the same data: nothing was to be synchronized.";
    return "The data have been successfully synchronized between the Central Server and the Local PC!\n" +
           recordsText(counts.sent) + " sent to the central server, " + recordsText(counts.received) +
           " copied from it to this computer.";
}

void CDataMirror::MirrorAccount(const std::string& accountId) {
    MirrorCounts counts;
    std::string error;
    if (Mirror(accountId, counts, error)) {
        pv::messageBox(SynchronizedText(counts), pv::MbOk | pv::MbIconInformation);
        return;
    }
    const bool partly = counts.notSent || counts.notReceived;
    const char* const heading = partly ? "Not all the data could be synchronized between the Central Server and the "
                                         "Local PC.\n\n"
                                       : "The data could not be synchronized between the Central Server and the "
                                         "Local PC.\n\n";
    pv::messageBox(heading + error, pv::MbOk | pv::MbIconWarning);
}

bool CDataMirror::Mirror(const std::string& accountId, MirrorCounts& counts, std::string& error) {
    CCentralServer* server = CAccountDesk::Server();
    if (!server || server->AccountId() != accountId || accountId.empty()) {
        error = "Please log in to the central server first.";
        return false;
    }
    if (!server->Usable(error)) return false;

    // The local copies of the account's sessions first: they tell its
    // central records from those of a Local PC account of the same name.
    const std::string database = CResultsDatabase::DatabasePath();
    std::vector<SessionInfo> sessions;
    if (!server->Sessions(sessions, error)) return false;
    // Each holds its own id here, a copy of another server's or account's
    // session moving aside. A record of the server is stored here only under
    // one of these: any other session id (one of the Local PC mode's, or one
    // the server did not list as the account's) would put it into someone
    // else's data.
    std::set<int32_t> ownSessions;
    CLocalAccounts accounts(database);
    for (const SessionInfo& s : sessions) {
        if (!accounts.PutCentralSession(accountId, server->Identity(), s, error)) return false;
        ownSessions.insert(s.id);
    }

    std::vector<StoredRecord> local, remote;
    std::vector<TaskDefinition> localTasks, remoteTasks;
    {
        CResultsStore store(database);
        if (!store.ListCentralRecords(accountId, server->Identity(), local)) {
            error = localProblem(store);
            return false;
        }
        if (!store.ListTaskDefinitions(localTasks)) {
            error = localProblem(store);
            return false;
        }
    }
    if (!server->ListRecords(remote, error) || !server->ListTaskDefinitions(remoteTasks, error)) return false;

    std::set<std::string> localKeys, remoteKeys;
    for (const StoredRecord& r : local) localKeys.insert(r.uid);
    for (const StoredRecord& r : remote)
        if (r.accountId == accountId) remoteKeys.insert(r.uid);
    // The server's records that this computer lacks; one whose numbers are
    // not all finite is passed over (the server keeps it as it is).
    std::vector<const StoredRecord*> toReceive;
    std::vector<std::string> notReceived, notOwnSession;
    for (const StoredRecord& r : remote) {
        if (r.accountId != accountId || localKeys.count(r.uid)) continue;
        if (!ownSessions.count(r.record.SessionId))
            notOwnSession.push_back(recordText(r));
        else if (finiteNumbers(r))
            toReceive.push_back(&r);
        else
            notReceived.push_back(recordText(r));
    }
    counts.notReceived = static_cast<int>(notReceived.size() + notOwnSession.size());

    // To the server: every record it lacks. One it refuses stays here and is
    // named; the others still go. A lost connection ends the sending.
    std::vector<std::string> notSent;
    int toSend = 0;
    std::string lost;
    for (const StoredRecord& r : local) {
        if (remoteKeys.count(r.uid)) continue;
        ++toSend;
        std::string why = lost;
        if (lost.empty()) {
            if (server->StoreRecord(r, why)) {
                ++counts.sent;
                continue;
            }
            if (!server->Answered() || PQstatus(server->Connection()) != CONNECTION_OK) lost = why;
        }
        notSent.push_back(recordText(r) + ": " + oneLine(why));
    }
    counts.notSent = static_cast<int>(notSent.size());
    if (!lost.empty()) {
        error = notSentText(notSent, toSend);
        return false;
    }

    // To this computer: the task definitions of the records it lacks (one
    // it has keeps its own), then the records.
    std::set<int32_t> localTaskIds, receivedTaskIds;
    for (const TaskDefinition& t : localTasks) localTaskIds.insert(t.taskId);
    for (const StoredRecord* r : toReceive) receivedTaskIds.insert(r->record.TaskId);
    CResultsStore store(database);
    for (const TaskDefinition& t : remoteTasks) {
        if (localTaskIds.count(t.taskId) || !receivedTaskIds.count(t.taskId)) continue;
        if (!store.StoreTaskDefinition(t.taskId, t.testFlag, t.title, t.category)) {
            error = localProblem(store);
            return false;
        }
    }
    for (const StoredRecord* r : toReceive) {
        if (!store.InsertStoredRecord(*r)) {
            error = localProblem(store);
            return false;
        }
        ++counts.received;
    }
    std::vector<std::string> problems;
    if (!notSent.empty()) problems.push_back(notSentText(notSent, toSend));
    if (!notReceived.empty()) {
        const int n = static_cast<int>(notReceived.size());
        problems.push_back(pv::format("The central server %s holds %d %s of this account with numbers that are not "
                                      "finite. This computer cannot keep %s; the other records were copied.",
                                      server->Settings().Where().c_str(), n, n == 1 ? "record" : "records",
                                      n == 1 ? "it" : "them") +
                           listText(notReceived));
    }
    if (!notOwnSession.empty()) {
        const int n = static_cast<int>(notOwnSession.size());
        problems.push_back(pv::format("The central server %s listed %d %s of this account under a session number "
                                      "that it does not list among this account's sessions. %s not copied to this "
                                      "computer, where that number may be another session's; the other records were.",
                                      server->Settings().Where().c_str(), n, n == 1 ? "record" : "records",
                                      n == 1 ? "It was" : "They were") +
                           listText(notOwnSession));
    }
    if (problems.empty()) return true;
    error = problems[0];
    for (std::size_t i = 1; i < problems.size(); ++i) error += "\n\n" + problems[i];
    return false;
}
