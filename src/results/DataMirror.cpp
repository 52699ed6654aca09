#include "results/DataMirror.h"

#include <set>
#include <vector>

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

}  // namespace

void CDataMirror::MirrorAccount(const std::string& accountId) {
    MirrorCounts counts;
    std::string error;
    if (!Mirror(accountId, counts, error))
        pv::messageBox("The data could not be synchronized between the Central Server and the Local PC.\n\n" + error,
                       pv::MbOk | pv::MbIconWarning);
}

bool CDataMirror::Mirror(const std::string& accountId, MirrorCounts& counts, std::string& error) {
    CCentralServer* server = CAccountDesk::Server();
    if (!server || server->AccountId() != accountId || accountId.empty()) {
        error = "Please log in to the central server first.";
        return false;
    }
    if (!server->Usable(error)) return false;

    const std::string database = CResultsDatabase::DatabasePath();
    std::vector<StoredRecord> local, remote;
    std::vector<TaskDefinition> localTasks, remoteTasks;
    {
        CResultsStore store(database);
        if (!store.ListAccountRecords(accountId, local)) {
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
    std::set<int32_t> localTaskIds, remoteTaskIds;
    for (const TaskDefinition& t : localTasks) localTaskIds.insert(t.taskId);
    for (const TaskDefinition& t : remoteTasks) remoteTaskIds.insert(t.taskId);

    // To the server: the task definitions first, then the records.
    std::set<int32_t> sentTasks;
    for (const StoredRecord& r : local)
        if (!remoteKeys.count(r.uid)) sentTasks.insert(r.record.TaskId);
    for (const TaskDefinition& t : localTasks)
        if (sentTasks.count(t.taskId) && !remoteTaskIds.count(t.taskId) && !server->StoreTaskDefinition(t, error))
            return false;
    for (const StoredRecord& r : local) {
        if (remoteKeys.count(r.uid)) continue;
        if (!server->StoreRecord(r, error)) return false;
        ++counts.sent;
    }

    // To this computer: the sessions, the task definitions, the records.
    std::vector<SessionInfo> sessions;
    if (!server->Sessions(sessions, error)) return false;
    CLocalAccounts accounts(database);
    for (const SessionInfo& s : sessions)
        if (!accounts.PutCentralSession(accountId, s, error)) return false;
    CResultsStore store(database);
    for (const TaskDefinition& t : remoteTasks) {
        if (localTaskIds.count(t.taskId)) continue;
        if (!store.StoreTaskDefinition(t.taskId, t.testFlag, t.title, t.category)) {
            error = localProblem(store);
            return false;
        }
    }
    for (const StoredRecord& r : remote) {
        if (r.accountId != accountId || localKeys.count(r.uid)) continue;
        if (!store.InsertStoredRecord(r)) {
            error = localProblem(store);
            return false;
        }
        ++counts.received;
    }
    return true;
}
