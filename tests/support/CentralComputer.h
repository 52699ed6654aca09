#pragma once
// A clinic computer for the tests of the central-server mode: a document set
// up for a two-choice test whose runs are saved to the databases, a log-in
// that makes or picks a session by name, and reads of its velk.mdb.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "results/AccountDesk.h"
#include "results/LocalAccounts.h"
#include "results/ResultsStore.h"
#include "support/ClinicComputer.h"

namespace pvtest {

// A log-in dialog driven by a script: sign in, make or pick a session.
struct ScriptedLogIn {
    std::string account, password, session;
    std::string* error;
    int operator()(CAccountDesk& desk) {
        if (!desk.SignIn(account, password, *error)) return 0;
        std::vector<SessionInfo> sessions;
        if (!desk.Sessions(sessions, *error)) return 0;
        for (const SessionInfo& s : sessions)
            if (s.name == session) return desk.ChooseSession(s.id) ? 1 : 0;
        int32_t id = 0;
        if (!desk.CreateSession(session, id, *error)) return 0;
        return desk.ChooseSession(id) ? 1 : 0;
    }
};

// One computer of the clinic: its own program folder and document, set to
// the test cluster.
struct CentralComputer : ClinicComputer {
    explicit CentralComputer(int port, const std::string& extra = "") : ClinicComputer(port, extra) {
        doc->ChoiceCount = 2;
        doc->TestCode = 701;
        doc->TestName = "LONGVOWELS";
        doc->ChoiceLabels[0] = "a";
        doc->ChoiceLabels[1] = "e";
    }
    bool logIn(const std::string& account, const std::string& password, const std::string& session) {
        return logInBy(ScriptedLogIn{account, password, session, &error}, account);
    }
    // The end of a test run with this score: the record goes to the databases.
    int finishRun(double score, int diagonal) {
        doc->RunScore = score;
        doc->ConfusionMatrix[0][0] = diagonal;
        doc->ConfusionMatrix[1][1] = diagonal;
        doc->ConfusionMatrix[0][1] = 1;
        return doc->SaveRunToResultsDatabase(120);
    }
    // A test record kept only on this computer (as when the server could not
    // be reached); its key.
    std::string keepLocally(const std::string& account, int32_t session, float score) {
        std::string uid;
        CResultsStore store(folder->file("velk.mdb"));
        EXPECT_EQ(store.StoreTestResult(0, 120, 0, score, 46000.5, "1 0 0 1", 1, 80.0f, 0.0f, "", 701, session, account,
                                        &uid),
                  1);
        return uid;
    }
    std::vector<std::string> localColumn(const std::string& sql) {
        sqlite3* db = nullptr;
        sqlite3_open(folder->file("velk.mdb").c_str(), &db);
        sqlite3_stmt* st = nullptr;
        std::vector<std::string> out;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                out.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }
    int localCount(const char* table = "Test") {
        sqlite3* db = nullptr;
        sqlite3_open(folder->file("velk.mdb").c_str(), &db);
        sqlite3_stmt* st = nullptr;
        int n = -1;
        const std::string sql = std::string("SELECT count(*) FROM ") + table + ";";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
        return n;
    }
};

}  // namespace pvtest
