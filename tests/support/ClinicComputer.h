#pragma once
// One computer of a clinic for the tests on a central server: its own
// program folder and document, the settings pointing at a server on
// 127.0.0.1, and a log-in through the account desk.
#include <memory>
#include <string>

#include "document/PravolinDoc.h"
#include "platform/IniStore.h"
#include "platform/MessageSink.h"
#include "results/AccountDesk.h"
#include "support/LocalServerSettings.h"
#include "support/TestFolder.h"

namespace pvtest {

struct ClinicComputer {
    std::unique_ptr<TestFolder> folder = std::make_unique<TestFolder>();
    pv::ScopedRecordingSink sink;
    std::unique_ptr<CPravolinDoc> doc;
    std::string error;

    // The server at `port` with a timeout of 3 s; `extra` adds settings.
    explicit ClinicComputer(int port, const std::string& extra = "") {
        folder->write("Pravolin.ini", localServerIni(port, 3, extra));
        pv::resetStores();
        doc = std::make_unique<CPravolinDoc>();
    }
    ~ClinicComputer() {
        CAccountDesk().LogOut();
        CAccountDesk::SetPicker({});
        doc.reset();
        pv::resetStores();
    }
    ClinicComputer(const ClinicComputer&) = delete;
    ClinicComputer& operator=(const ClinicComputer&) = delete;

    // Log In answered by `picker`: whether `account` is logged in now.
    bool logInBy(CAccountDesk::Picker picker, const std::string& account) {
        CAccountDesk::SetPicker(std::move(picker));
        doc->OnLogIn();
        CAccountDesk::SetPicker({});
        return doc->LoggedIn == 1 && doc->CurrentAccountId == account;
    }
};

}  // namespace pvtest
