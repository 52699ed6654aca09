// The external video player's files: any answer file gives a whole answer
// only when its line is ended or it stayed the same for a tick, never for an
// empty file, with the value of the line's leading number; any
// "VIDEOPLAYER_PATH.INI" gives an exchange file path.
#include <string>

#include "FuzzSupport.h"
#include "platform/CNumbers.h"
#include "run/VideoPlayerFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace vp = pv::videoplayer;
    pvfuzz::Environment& env = pvfuzz::Environment::get();
    env.beginInput();
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const vp::Answer first = vp::parseAnswer(bytes, std::string());
    const vp::Answer again = vp::parseAnswer(bytes, bytes);
    const bool ended = bytes.find('\n') != std::string::npos;
    pvfuzz::check(first.whole == ended, "a first reading is whole only with its line ended");
    pvfuzz::check(again.whole == !bytes.empty(), "an unchanged file is whole unless it is empty");
    std::string line = bytes.substr(0, bytes.find('\n'));
    if (line.size() > 1023) line.resize(1023);
    pvfuzz::check(first.value == pv::toInt(line) && again.value == first.value, "the value is the line's number");

    pvfuzz::writeFile(env.workFile(vp::PathIni), data, size);
    const std::string trial = vp::exchangeFile(env.work(), vp::TrialFile);
    pvfuzz::check(trial.size() >= std::string(vp::TrialFile).size(), "an exchange file has a path");
    pvfuzz::check(vp::answerFile(env.work()).find(vp::AnswerFile) != std::string::npos,
                  "the answer is looked for in the program folder");
    return 0;
}
