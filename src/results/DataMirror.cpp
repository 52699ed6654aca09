#include "results/DataMirror.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/CNumbers.h"
#include "platform/MessageSink.h"
#include "results/AccountDesk.h"
#include "results/CentralServer.h"
#include "results/LocalAccounts.h"
#include "results/ResultsDatabase.h"
#include "results/ResultsStore.h"
#include "results/WorkAside.h"

namespace {

std::string localProblem(const CResultsStore& store) {
    return "The local results database velk.mdb cannot be read or written.\n(" + store.LastError() + ")";
}

// A record as the user knows it, for the list of those not sent; a record of
// a session that the server no longer holds is told by the session's name
// (its number here says nothing to the user).
std::string recordText(const StoredRecord& s, const std::string* sessionName = nullptr) {
    const ResultRecord& r = s.record;
    std::string text =
        s.kind == StoredRecord::Test ? "the test" : pv::format("the training run (level %d)", r.TypeOrLevel);
    const double score = r.Correct;
    const std::string scoreText = std::isnan(score)      ? "not a number"
                                  : !std::isfinite(score) ? "not finite"
                                                          : pv::formatReal("%.1f", score) + " %";
    const std::string session =
        sessionName ? "the session \"" + *sessionName + "\"" : pv::format("session %d", r.SessionId);
    return text + pv::format(" of task %d in %s, score %s", r.TaskId, session.c_str(), scoreText.c_str());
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

// What Synchronize found besides the records it copied.
std::string foundText(const MirrorCounts& counts) {
    std::string text;
    if (!counts.rehomed.empty())
        text += "\n\nThe central server no longer held these sessions of this account (as after a restore from a "
                "backup); their records on this computer went to its session of the same name:" +
                listText(counts.rehomed);
    for (const ServerRecords& s : counts.elsewhere) {
        const std::string which = s.identity.empty()
                                      ? std::string("a central server used before this computer told servers apart")
                                      : "another central server, the one whose identity is " + s.identity;
        text += "\n\nThis computer still holds " + recordsText(s.records) + " of this account in sessions of " +
                which +
                (s.records == 1 ? ", which is not known to be on that server. It is not sent to this server: it "
                                  "waits here for its own and goes to it at a Synchronize with it."
                                : ", which are not known to be on that server. They are not sent to this server: they "
                                  "wait here for their own and go to it at a Synchronize with it.");
    }
    return text;
}

}  // namespace

std::string SynchronizedText(const MirrorCounts& counts) {
    if (counts.sent == 0 && counts.received == 0)
        return "The Central Server and the Local PC already hold the same data: nothing was to be synchronized." +
               foundText(counts);
    return "The data have been successfully synchronized between the Central Server and the Local PC!\n" +
           recordsText(counts.sent) + " sent to the central server, " + recordsText(counts.received) +
           " copied from it to this computer." + foundText(counts);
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
    pv::messageBox(heading + error + foundText(counts), pv::MbOk | pv::MbIconWarning);
}

namespace {

// The account's records of copies of the server's sessions that the server
// no longer lists (a session lost with a backup restored, its number perhaps
// another session's by now) and that it lacks: each session's go to the
// account's session of the same name on the server, made anew when the
// server lacks that too, and are filed under it here as well. The sessions
// are made in one statement (one by one only when the server refuses that,
// so that each is told with its own reason), and the records filed here in
// one transaction, off the window's thread: a computer stopped in between
// finds the sessions made by their names at the next Synchronize. A record
// that cannot be brought there is named in `notSent` with the reason; a lost
// connection stops it all (`lost`). False with `error` when this computer's
// database fails.
bool rehome(CCentralServer& server, const std::string& accountId, std::vector<StoredRecord*>& strays,
            std::vector<SessionInfo>& serverSessions, std::set<int32_t>& ownSessions, MirrorCounts& counts,
            std::vector<std::string>& notSent, std::string& lost, std::string& error) {
    const std::string database = CResultsDatabase::DatabasePath();
    CLocalAccounts accounts(database);
    std::vector<SessionInfo> copies;
    if (!pv::runAside([&] { return accounts.Sessions(accountId, true, copies, error); })) return false;
    std::map<int32_t, std::string> copyName;
    for (const SessionInfo& c : copies) copyName.emplace(c.id, c.name);
    std::map<std::string, int32_t> byName;
    for (const SessionInfo& s : serverSessions) byName.emplace(s.name, s.id);
    std::map<int32_t, std::vector<StoredRecord*>> bySession;
    for (StoredRecord* r : strays) bySession[r->record.SessionId].push_back(r);
    strays.clear();

    // The sessions to be made anew, all at once.
    const bool identified = !server.Identity().empty();
    std::vector<std::string> missing;
    for (const auto& [localId, records] : bySession) {
        const auto named = copyName.find(localId);
        if (identified && named != copyName.end() && !byName.count(named->second)) missing.push_back(named->second);
    }
    std::sort(missing.begin(), missing.end());
    missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
    std::set<std::string> madeAnew;
    std::vector<SessionInfo> made, found;
    std::string batchError;
    if (!missing.empty() && server.CreateSessions(missing, made, batchError)) {
        for (const SessionInfo& session : made) madeAnew.insert(session.name);
        if (made.size() < missing.size()) {
            // Some were made meanwhile (by another computer of the account's): taken as the server lists them.
            std::vector<SessionInfo> now;
            std::string why;
            if (server.Sessions(now, why))
                for (const SessionInfo& session : now)
                    if (!byName.count(session.name) && !madeAnew.count(session.name) &&
                        std::binary_search(missing.begin(), missing.end(), session.name))
                        found.push_back(session);
        }
    } else if (!missing.empty() && (!server.Answered() || PQstatus(server.Connection()) != CONNECTION_OK)) {
        lost = batchError;
    }
    // Copies here of sessions the server made or holds, before any record is
    // filed under them; from then on they are the server's sessions.
    const auto adopt = [&](const std::vector<SessionInfo>& sessions) {
        if (!pv::runAside([&] { return accounts.PutCentralSessions(accountId, server.Identity(), sessions, error); }))
            return false;
        for (const SessionInfo& session : sessions) {
            serverSessions.push_back(session);
            byName.emplace(session.name, session.id);
            ownSessions.insert(session.id);
        }
        return true;
    };
    found.insert(found.end(), made.begin(), made.end());
    if (!found.empty() && !adopt(found)) return false;

    std::vector<StoredRecord> moving;
    std::vector<int32_t> targets;
    std::vector<StoredRecord*> moved;
    for (auto& [localId, records] : bySession) {
        const auto named = copyName.find(localId);
        std::string why = lost;
        int32_t target = 0;
        bool fresh = false;
        if (why.empty() && !identified) {
            why = "the central server no longer holds its session, and as it has no identity of its own (it was "
                  "set up by an earlier version), this computer cannot tell that session from one of another server";
        } else if (why.empty() && named == copyName.end()) {
            why = "this computer holds no session for it";
        } else if (why.empty()) {
            const auto found = byName.find(named->second);
            if (found != byName.end()) {
                target = found->second;
                fresh = madeAnew.erase(named->second) > 0;  // told once, as the session is made once
            } else if (server.CreateSession(named->second, target, why)) {
                // The server refused the sessions as a whole, but takes this one.
                fresh = true;
                if (!adopt({SessionInfo{target, named->second}})) return false;
            } else {
                target = 0;
                if (!server.Answered() || PQstatus(server.Connection()) != CONNECTION_OK) lost = why;
                why = "the central server no longer holds its session, and could not make the session \"" +
                      named->second + "\" anew: " + oneLine(why);
            }
        }
        if (target == 0) {
            for (const StoredRecord* r : records)
                notSent.push_back(recordText(*r, named == copyName.end() ? nullptr : &named->second) + ": " +
                                  oneLine(why));
            continue;
        }
        for (StoredRecord* r : records) {
            moving.push_back(*r);
            targets.push_back(target);
            moved.push_back(r);
        }
        counts.rehomed.push_back(pv::format("\"%s\" (%s%s)", named->second.c_str(),
                                            recordsText(static_cast<int>(records.size())).c_str(),
                                            fresh ? ", the session made anew" : ""));
    }
    if (!moving.empty()) {
        CResultsStore store(database);
        if (!pv::runAside([&] { return store.MoveRecords(moving, targets); })) {
            error = localProblem(store);
            return false;
        }
    }
    for (std::size_t i = 0; i < moved.size(); ++i) {
        moved[i]->record.SessionId = targets[i];
        strays.push_back(moved[i]);
    }
    return true;
}

}  // namespace

bool CDataMirror::Mirror(const std::string& accountId, MirrorCounts& counts, std::string& error) {
    // Held for the whole work, whatever happens to the log-in meanwhile.
    const std::shared_ptr<CCentralServer> connection = CAccountDesk::HeldServer();
    CCentralServer* const server = connection.get();
    if (!server || server->AccountId() != accountId || accountId.empty()) {
        error = "Please log in to the central server first.";
        return false;
    }
    if (!server->Usable(error)) return false;

    // The local copies of the account's sessions first: they tell its
    // central records from those of a Local PC account of the same name.
    // Each holds its own id here, a copy of another server's or account's
    // session moving aside. A record of the server is stored here only under
    // one of these: any other session id (one of the Local PC mode's, or one
    // the server did not list as the account's) would put it into someone
    // else's data.
    const std::string database = CResultsDatabase::DatabasePath();
    std::vector<SessionInfo> sessions;
    if (!server->Sessions(sessions, error)) return false;
    CLocalAccounts accounts(database);
    if (!pv::runAside([&] { return accounts.PutCentralSessions(accountId, server->Identity(), sessions, error); }))
        return false;
    std::set<int32_t> ownSessions;
    for (const SessionInfo& s : sessions) ownSessions.insert(s.id);

    std::vector<StoredRecord> local, remote;
    std::vector<TaskDefinition> localTasks, remoteTasks;
    {
        CResultsStore store(database);
        std::vector<std::pair<std::string, int>> elsewhere;
        if (!pv::runAside([&] {
                return store.ListCentralRecords(accountId, server->Identity(), local) &&
                       store.ListTaskDefinitions(localTasks) &&
                       store.CountRecordsOfOtherServers(accountId, server->Identity(), elsewhere);
            })) {
            error = localProblem(store);
            return false;
        }
        for (const auto& [identity, n] : elsewhere) counts.elsewhere.push_back(ServerRecords{identity, n});
    }
    if (!server->ListRecords(remote, error) || !server->ListTaskDefinitions(remoteTasks, error)) return false;

    std::set<std::string> localKeys;
    std::map<std::string, int32_t> remoteKeys;  // the account's records on the server: key, session
    for (const StoredRecord& r : local) localKeys.insert(r.uid);
    for (const StoredRecord& r : remote)
        if (r.accountId == accountId) remoteKeys.emplace(r.uid, r.record.SessionId);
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

    // To the server: every record it lacks, those of sessions it no longer
    // holds under the account's session of the same name. One it refuses
    // stays here and is named; the others still go. A lost connection ends
    // the sending.
    std::vector<std::string> notSent;
    std::string lost;
    std::vector<StoredRecord*> toSend, strays;
    // A record of a session that the server no longer holds, which the server
    // holds already (another computer brought it back), is filed here under
    // the server's session of it.
    std::vector<StoredRecord> refile;
    std::vector<int32_t> refileTo;
    for (StoredRecord& r : local) {
        const auto held = remoteKeys.find(r.uid);
        if (held == remoteKeys.end()) {
            (ownSessions.count(r.record.SessionId) ? toSend : strays).push_back(&r);
        } else if (!ownSessions.count(r.record.SessionId) && ownSessions.count(held->second)) {
            refile.push_back(r);
            refileTo.push_back(held->second);
        }
    }
    if (!refile.empty()) {
        CResultsStore store(database);
        if (!pv::runAside([&] { return store.MoveRecords(refile, refileTo); })) {
            error = localProblem(store);
            return false;
        }
    }
    const int lacking = static_cast<int>(toSend.size() + strays.size());
    if (!strays.empty() &&
        !rehome(*server, accountId, strays, sessions, ownSessions, counts, notSent, lost, error))
        return false;
    toSend.insert(toSend.end(), strays.begin(), strays.end());
    // What the server is known to hold from now on: what it held, and what it took.
    std::vector<StoredRecord> held;
    for (const StoredRecord& r : local)
        if (remoteKeys.count(r.uid)) held.push_back(r);
    for (const StoredRecord* r : toSend) {
        std::string why = lost;
        if (lost.empty()) {
            if (server->StoreRecord(*r, why)) {
                ++counts.sent;
                held.push_back(*r);
                continue;
            }
            if (!server->Answered() || PQstatus(server->Connection()) != CONNECTION_OK) lost = why;
        }
        notSent.push_back(recordText(*r) + ": " + oneLine(why));
    }
    counts.notSent = static_cast<int>(notSent.size());
    {
        CResultsStore store(database);
        if (!pv::runAside([&] { return store.MarkHeld(server->Identity(), held); })) {
            error = localProblem(store);
            return false;
        }
    }
    if (!lost.empty()) {
        error = notSentText(notSent, lacking);
        return false;
    }

    // To this computer: the task definitions of the records it lacks (one
    // it has keeps its own), then the records.
    std::set<int32_t> localTaskIds, receivedTaskIds;
    for (const TaskDefinition& t : localTasks) localTaskIds.insert(t.taskId);
    for (const StoredRecord* r : toReceive) receivedTaskIds.insert(r->record.TaskId);
    CResultsStore store(database);
    const bool stored = pv::runAside([&] {
        for (const TaskDefinition& t : remoteTasks) {
            if (localTaskIds.count(t.taskId) || !receivedTaskIds.count(t.taskId)) continue;
            if (!store.StoreTaskDefinition(t.taskId, t.testFlag, t.title, t.category)) return false;
        }
        std::vector<StoredRecord> received;
        for (const StoredRecord* r : toReceive) received.push_back(*r);
        if (!store.InsertStoredRecords(received)) return false;
        counts.received = static_cast<int>(received.size());
        return store.MarkHeld(server->Identity(), received) != 0;
    });
    if (!stored) {
        error = localProblem(store);
        return false;
    }
    std::vector<std::string> problems;
    if (!notSent.empty()) problems.push_back(notSentText(notSent, lacking));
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
