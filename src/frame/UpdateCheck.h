#pragma once
// The update check: a worker thread reads the newest version text from the
// maker's site and leaves its result for the main view, which looks once a
// second. The result is published by the done flag, written last with
// release order and read with acquire order, so the text and the other flags
// are complete when the view sees it set.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace pv {

inline constexpr const char* BuiltInVersion = "5.05.03";

struct UpdateCheckState {
    std::string LatestVersionText;          // the fetched version; empty when not valid
    std::atomic<int> UpdateCheckOk{1};
    std::atomic<int> NewerVersionAvailable{0};  // 1 when that version is newer than ours
    std::atomic<int> UpdateCheckDone{0};
    std::atomic<bool> Abort{false};         // set when the program closes
    long ConnectTimeoutMs = 5000;
    long TotalTimeoutMs = 10000;

    void Reset();
};

// Checks a fetched text (a leading UTF-8 byte-order mark taken as nothing):
// its whole first line must be a version of three numbers joined by "."
// (only the first must be above 0); sets the text and the flags of `state`
// (not the done flag). Only a version above the built-in one, compared part
// by part as numbers, counts as newer.
void EvaluateVersionText(const std::string& fetched, UpdateCheckState& state);

// The worker: fetch, evaluate, then the done flag.
void UpdateCheckThread(const std::string& address, std::shared_ptr<UpdateCheckState> state);

// Owns one check: started once, ended (aborted and joined) with the owner.
class UpdateChecker {
public:
    UpdateChecker();
    ~UpdateChecker();
    UpdateChecker(const UpdateChecker&) = delete;
    UpdateChecker& operator=(const UpdateChecker&) = delete;

    // Empties the result: no text, not done, nothing newer, usable.
    void Reset() { state_->Reset(); }
    // Starts the worker (once); an empty address finishes the check at once
    // with nothing found.
    void Start(const std::string& address);
    const UpdateCheckState& State() const { return *state_; }
    UpdateCheckState& State() { return *state_; }
    bool Done() const { return state_->UpdateCheckDone.load(std::memory_order_acquire) != 0; }

private:
    std::shared_ptr<UpdateCheckState> state_;
    std::thread worker_;
};

// The version-text address: the "Version" key of the web page settings, or
// the maker's default. The environment variable PV_UPDATE_ADDRESS, when set,
// stands in for both; set empty (as every test does), nothing is fetched.
std::string UpdateCheckAddress();

}  // namespace pv
