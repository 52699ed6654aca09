#pragma once
// What every fuzz target shares: one program environment per process (Qt's
// core application, numbers in the "C" locale, no sound device, a temporary
// program folder holding a copy of the demo folder, the recording message
// sink), a folder for the files of one input, and the failure of a check.
//
// A target is a libFuzzer entry point (LLVMFuzzerTestOneInput). The fuzz
// build links it with libFuzzer; the normal build links it with
// replay_main.cpp, which runs every file of the target's corpus folder.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/MessageSink.h"

class CPravolinDoc;
class QTimer;

namespace pvfuzz {

class Environment {
public:
    // Set up at the first call.
    static Environment& get();

    // The program folder (a copy of the demo folder).
    const std::string& programFolder() const { return programFolder_; }
    // A folder for the files of one input, emptied by beginInput().
    const std::string& work() const { return work_; }
    std::string workFile(const std::string& name) const { return work_ + "/" + name; }

    // Starts an input: empties the work folder, drops the cached INI stores,
    // clears the recorded messages and puts the program folder back as the
    // current one.
    void beginInput();

    pv::RecordingSink& sink() { return *sink_; }

private:
    Environment();
    std::string root_;
    std::string programFolder_;
    std::string work_;
    std::shared_ptr<pv::RecordingSink> sink_;
};

// While it lives, every playback wait of the document ends as soon as it
// starts (the waits pump events; a zero timer asks them to stop).
class PlaybackStopper {
public:
    explicit PlaybackStopper(CPravolinDoc& doc);
    ~PlaybackStopper();
    PlaybackStopper(const PlaybackStopper&) = delete;
    PlaybackStopper& operator=(const PlaybackStopper&) = delete;

private:
    std::unique_ptr<QTimer> timer_;
};

// Writes bytes to a file (its folder created).
void writeFile(const std::string& path, const void* data, std::size_t size);
inline void writeFile(const std::string& path, const std::string& bytes) {
    writeFile(path, bytes.data(), bytes.size());
}
std::string readFile(const std::string& path);

// A check of a target failed: says why and aborts, which both libFuzzer and
// the replay report as a finding.
[[noreturn]] void fail(const std::string& why);
inline void check(bool ok, const char* why) {
    if (!ok) fail(why);
}

// Splits an input at a separator byte sequence (the parts of a target whose
// input is several files).
std::vector<std::string> split(const std::uint8_t* data, std::size_t size, const std::string& separator);

}  // namespace pvfuzz
