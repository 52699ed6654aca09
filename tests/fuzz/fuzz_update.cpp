// The update check's answer: whatever the server sends, the result is either
// nothing found or a version of the form a.b.c, the first line of the answer.
#include "FuzzSupport.h"
#include "frame/UpdateCheck.h"
#include "platform/CNumbers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The reader hands over at most one buffer of text, up to its first zero.
    std::string answer(reinterpret_cast<const char*>(data), size < 4095 ? size : 4095);
    answer = answer.c_str();
    pv::UpdateCheckState state;
    pv::EvaluateVersionText(answer, state);
    const std::string& v = state.LatestVersionText;
    if (!state.UpdateCheckOk) {
        pvfuzz::check(v.empty() && !state.NewerVersionAvailable, "nothing found leaves no version");
        return 0;
    }
    pvfuzz::check(!v.empty() && v.size() <= 3 * 9 + 2 && v.find_first_of("\r\n") == std::string::npos,
                  "a found version is one short line");
    const std::size_t a = v.find('.'), b = v.find('.', a + 1);
    pvfuzz::check(a != std::string::npos && b != std::string::npos && v.find('.', b + 1) == std::string::npos &&
                      pv::toInt(v.substr(0, a)) > 0,
                  "a found version has three parts");
    pvfuzz::check(!state.NewerVersionAvailable || v != pv::BuiltInVersion, "newer is not the same");
    return 0;
}
