/*
 * Works out the paths shared with the external player, builds the text of a trial, and reads an
 * answer out of its bytes. exchangeFile appends a name to whatever exchangePrefix returns, whereas
 * answerFile bypasses that prefix and stays in the program folder. Writing trial files and polling
 * for answers is left to the caller: the one file opened here is the path file.
 */
#include "run/VideoPlayerFiles.h"

#include <fstream>
#include <iterator>

#include "platform/CNumbers.h"
#include "platform/Path.h"

namespace pv::videoplayer {

std::string exchangePrefix(const std::string& programFolder) {
    const std::string ini = pv::path::resolve(pv::path::join(programFolder, PathIni));
    std::ifstream in(ini, std::ios::binary);
    if (in) {
        std::string word;
        char c = 0;
        while (in.get(c) && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {}
        if (in) {
            do {
                if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0') break;
                word.push_back(c);
            } while (word.size() < 1023 && in.get(c));
        }
        // A file that is empty or holds white space alone gives no word and falls back to the
        // program folder, just as a missing one does.
        if (!word.empty()) return word;
    }
    return programFolder + "/";
}

std::string exchangeFile(const std::string& programFolder, const char* name) {
    return pv::path::resolve(exchangePrefix(programFolder) + name, programFolder);
}

std::string answerFile(const std::string& programFolder) {
    return pv::path::resolve(pv::path::join(programFolder, AnswerFile));
}

std::string trialFileText(const Trial& t) {
    std::string s;
    auto line = [&s](const std::string& l) { s += l + "\n"; };
    line(t.clipPath);
    line(t.audioOnly ? "AUDIO_ONLY=YES" : "AUDIO_ONLY=NO");
    line(t.firstTrial ? "NEW_BUTTON=YES" : "NEW_BUTTON=NO");
    line(t.previewMode ? "PREVIEW_MODE=YES" : "PREVIEW_MODE=NO");
    line(std::to_string(t.trialNumber));
    line(std::to_string(t.trialCount));
    line(std::to_string(t.choiceLabels.size()));
    line(std::to_string(t.rows));
    line(std::to_string(t.columns));
    for (const std::string& l : t.choiceLabels) line(l);
    return s;
}

Answer parseAnswer(const std::string& bytes, const std::string& previousBytes) {
    Answer a;
    if (bytes.empty()) return a;
    const std::size_t end = bytes.find('\n');
    std::string first = bytes.substr(0, end == std::string::npos ? bytes.size() : end);
    if (first.size() > 1023) first.resize(1023);
    // Without a line feed "1" may still be growing into "12"; it counts once two reads running
    // have both given "1".
    a.whole = end != std::string::npos || bytes == previousBytes;
    a.value = pv::toInt(first);
    return a;
}

}  // namespace pv::videoplayer
