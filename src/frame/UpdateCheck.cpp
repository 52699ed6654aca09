#include "frame/UpdateCheck.h"

#include <array>
#include <cstdlib>
#include <string>
#include <string_view>

#include "frame/WebFetch.h"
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

namespace {

// The three numbers of a version "a.b.c": each part one to nine decimal
// digits, the first above 0. False for any other text.
bool versionNumbers(const std::string& text, std::array<long, 3>& numbers)
{
    std::size_t at = 0;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0 && (at >= text.size() || text[at++] != '.')) return false;
        const std::size_t from = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        if (at == from || at - from > 9) return false;
        numbers[i] = std::stol(text.substr(from, at - from));
    }
    return at == text.size() && numbers[0] > 0;
}

}  // namespace

void EvaluateVersionText(const std::string& fetched, UpdateCheckState& state)
{
    // A page saved as "UTF-8 with BOM" begins with the byte-order mark,
    // which is no part of its text.
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    const std::string_view page = fetched;
    const std::string text =
        trim(std::string(page.starts_with(byteOrderMark) ? page.substr(byteOrderMark.size()) : page));
    const std::string firstLine = trim(text.substr(0, text.find_first_of("\r\n")));
    std::array<long, 3> latest{}, own{};
    if (!versionNumbers(firstLine, latest) || !versionNumbers(BuiltInVersion, own)) {
        state.NewerVersionAvailable = 0;
        state.LatestVersionText.clear();
        state.UpdateCheckOk = 0;
        return;
    }
    state.LatestVersionText = firstLine;
    // Part by part as numbers: 5.10.1 is newer than 5.05.03, 5.5.3 the same.
    state.NewerVersionAvailable = latest > own ? 1 : 0;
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
