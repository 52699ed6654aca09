#pragma once
// The files through which the external video player "quelvo" and this
// program hand over trials and answers: where they lie, what a trial file
// holds, and when an answer file is whole enough to be taken.
#include <string>
#include <vector>

namespace pv::videoplayer {

inline constexpr const char* ProgramName = "quelvo";
inline constexpr const char* PathIni = "VIDEOPLAYER_PATH.INI";      // in the program folder
inline constexpr const char* TrialFile = "VIDEOPLAYER_FILE.dat";     // written here
inline constexpr const char* IndicatorFile = "VIDEOPLAYER_INDICATOR.dat";  // the player took the trial
inline constexpr const char* RunningFile = "VIDEOPLAYER_RUNNING.dat";      // the player runs
inline constexpr const char* AnswerFile = "QUELVO_FILE.dat";         // in the program folder

// The exchange folder prefix: the first word of "VIDEOPLAYER_PATH.INI" in
// the program folder (the names are appended to it directly, so it ends in
// a separator), or the program folder and a separator without that file.
std::string exchangePrefix(const std::string& programFolder);
// An exchange file's path as it is opened here.
std::string exchangeFile(const std::string& programFolder, const char* name);
// The answer file's path as it is opened here.
std::string answerFile(const std::string& programFolder);

// One trial handed to the player.
struct Trial {
    std::string clipPath;
    bool audioOnly = false;
    bool firstTrial = false;   // NEW_BUTTON=YES
    bool previewMode = false;
    int trialNumber = 1;       // 1-based
    int trialCount = 0;
    int rows = 0;
    int columns = 0;
    std::vector<std::string> choiceLabels;  // ChoiceCount of them
};
// The trial file: one item per line, each ended by a line feed.
std::string trialFileText(const Trial& t);

// An answer file's first line (at most 1023 characters) is whole when it
// ends in a line feed, or when the file read now is the same as the one read
// a tick before (a player that ends the line without a line feed has then
// finished writing). An empty file is never whole.
struct Answer {
    bool whole = false;
    int value = 0;  // the line's leading decimal number (0 when it holds none)
};
Answer parseAnswer(const std::string& bytes, const std::string& previousBytes);

}  // namespace pv::videoplayer
