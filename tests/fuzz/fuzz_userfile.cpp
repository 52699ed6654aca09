// The user files of the "users" folder (the session user file and the
// auto-loading user file): read by a fresh document with a module list of
// its own. A file is always taken as present; the selected module is then
// either unchanged or a listed module whose name the file holds.
#include <filesystem>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "document/PravolinDoc.h"
#include "platform/Path.h"
#include "platform/TextLines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pvfuzz::Environment& env = pvfuzz::Environment::get();
    env.beginInput();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string sessionFile, autoFile;
    {
        auto doc = std::make_unique<CPravolinDoc>();
        doc->ServerMode = 0;
        doc->LoggedIn = 1;
        doc->CurrentSessionName = "fuzz";
        doc->ModuleCount = 2;
        doc->ModuleFiles[0] = "first.pvi";
        doc->ModuleFiles[1] = "Second.pvi";
        sessionFile = pv::path::resolve(doc->SessionUserFilePath());
        autoFile = pv::path::resolve(doc->AutoLoadFilePath());
        for (const std::string& file : {sessionFile, autoFile}) {
            std::filesystem::create_directories(std::filesystem::path(file).parent_path());
            FILE* f = std::fopen(file.c_str(), "wb");
            pvfuzz::check(f != nullptr, "the user file can be written");
            if (!f) return 0;
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        for (bool session : {true, false}) {
            doc->SelectedModule = 0;
            const bool present = session ? doc->SerializeUserFile(true) : doc->SerializeAutoLoadFile(true);
            pvfuzz::check(present, "an existing user file is reported as present");
            pvfuzz::check(doc->SelectedModule == 0 || doc->SelectedModule == 1, "only a listed module is selected");
            if (doc->SelectedModule == 1)
                pvfuzz::check(bytes.size() >= 5 && pv::equalsNoCase(bytes.substr(5), "Second.pvi"),
                              "a module is selected only by its index and its name");
        }
        doc->LoggedIn = 0;
    }
    // The document's closing save must not feed the next input.
    std::filesystem::remove(sessionFile);
    std::filesystem::remove(autoFile);
    return 0;
}
