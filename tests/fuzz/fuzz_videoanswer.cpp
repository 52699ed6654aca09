// The external video player's exchange files read here: the answer file
// (taken only when whole; the input is the file now and, after a NUL byte,
// the file a tick before) and the path file naming the exchange folder.
#include <filesystem>

#include "FuzzSupport.h"
#include "run/VideoPlayerFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pvfuzz::Environment& env = pvfuzz::Environment::get();
    env.beginInput();
    const std::vector<std::string> parts = pvfuzz::split(data, size, std::string(1, '\0'));
    const std::string& now = parts[0];
    const std::string previous = parts.size() > 1 ? parts[1] : std::string();
    const pv::videoplayer::Answer answer = pv::videoplayer::parseAnswer(now, previous);
    pvfuzz::check(!answer.whole || !now.empty(), "an empty answer file is never whole");

    const std::string pathFile = env.programFolder() + "/" + pv::videoplayer::PathIni;
    pvfuzz::writeFile(pathFile, data, size);
    (void)pv::videoplayer::answerFile(env.programFolder());
    (void)pv::videoplayer::exchangeFile(env.programFolder(), pv::videoplayer::TrialFile);
    std::error_code ec;
    std::filesystem::remove(pathFile, ec);
    return 0;
}
