#include "frame/UpdateCheck.h"

#include <cstdlib>
#include <cstring>

#include "frame/WebFetch.h"
#include "platform/CNumbers.h"
#include "platform/IniStore.h"
#include "platform/TextLines.h"

namespace pv {

void UpdateCheckState::Reset()
{
    LatestVersionText.clear();
    UpdateCheckDone.store(0);
    NewerVersionAvailable.store(0);
    UpdateCheckOk.store(1);
}

void EvaluateVersionText(const std::string& fetched, UpdateCheckState& state)
{
    const std::string text = trim(fetched);
    if (text.empty()) {
        state.NewerVersionAvailable = 0;
        state.LatestVersionText.clear();
        state.UpdateCheckOk = 0;
        return;
    }
    const std::string version = text.substr(0, std::strlen(BuiltInVersion));
    const std::size_t first = version.find('.');
    const std::size_t second = first == std::string::npos ? std::string::npos : version.find('.', first + 1);
    const bool wellFormed = second != std::string::npos && toInt(version.substr(0, first)) > 0 &&
                            toInt(version.substr(first + 1, second - first - 1)) > 0 &&
                            toInt(version.substr(second + 1)) > 0;
    if (!wellFormed) {
        state.LatestVersionText.clear();
        state.UpdateCheckOk = 0;
        return;
    }
    state.LatestVersionText = version;
    if (!equalsNoCase(version, BuiltInVersion)) state.NewerVersionAvailable = 1;
}

void UpdateCheckThread(const std::string& address, std::shared_ptr<UpdateCheckState> state)
{
    state->NewerVersionAvailable = 0;
    state->UpdateCheckOk = 1;
    state->LatestVersionText.clear();
    std::string fetched;
    if (!address.empty()) {
        CWebFetch fetch;
        fetch.SetTimeouts(state->ConnectTimeoutMs, state->TotalTimeoutMs);
        fetch.SetAbortFlag(&state->Abort);
        if (auto text = fetch.Fetch(address)) fetched = *text;
    }
    EvaluateVersionText(fetched, *state);
    state->UpdateCheckDone.store(1, std::memory_order_release);
}

UpdateChecker::UpdateChecker() : state_(std::make_shared<UpdateCheckState>()) {}

UpdateChecker::~UpdateChecker()
{
    state_->Abort = true;
    if (worker_.joinable()) worker_.join();
}

void UpdateChecker::Start(const std::string& address)
{
    if (worker_.joinable()) return;  // one check per owner
    worker_ = std::thread(UpdateCheckThread, address, state_);
}

std::string UpdateCheckAddress()
{
    if (const char* address = std::getenv("PV_UPDATE_ADDRESS")) return trim(address);
    if (auto v = machineStore().value("Software\\Corvenal Technology\\OVELK\\WebPages", "Version"))
        return trim(*v);
    return "https://www.corvenal.example/ovelk/version.txt";
}

}  // namespace pv
