#pragma once
// A program folder pointed at a central server on 127.0.0.1, and a listener
// logged in to it through the account desk, as the run tests on a real
// server begin.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "document/PravolinDoc.h"
#include "platform/IniStore.h"
#include "results/AccountDesk.h"
#include "support/LocalServerSettings.h"
#include "support/TestFolder.h"

namespace pvtest {

// The program's settings in `folder`: the server on `port`, answering within
// `timeoutSeconds`; the stores read them again.
inline void pointAtServer(const TestFolder& folder, int port, int timeoutSeconds) {
    folder.write("Pravolin.ini", localServerIni(port, timeoutSeconds));
    pv::resetStores();
}

// The document and the account desk in server mode, nobody logged in.
inline void serverModeLoggedOut(CPravolinDoc& d) {
    d.ServerMode = 1;
    CAccountDesk::SetServerMode(1);
    d.LoggedIn = 0;
}

// Log In answered by `account` with `password` and the session "Monday",
// new at the first log-in.
inline void logInToServer(CPravolinDoc& d, const std::string& account, const std::string& password) {
    CAccountDesk::SetPicker([account, password](CAccountDesk& desk) {
        std::string e;
        std::vector<SessionInfo> sessions;
        if (!desk.SignIn(account, password, e) || !desk.Sessions(sessions, e)) return 0;
        for (const SessionInfo& s : sessions)
            if (s.name == "Monday") return desk.ChooseSession(s.id) ? 1 : 0;
        int32_t id = 0;
        return desk.CreateSession("Monday", id, e) && desk.ChooseSession(id) ? 1 : 0;
    });
    d.OnLogIn();
    CAccountDesk::SetPicker({});
    ASSERT_EQ(d.LoggedIn, 1);
}

}  // namespace pvtest
