#pragma once
// The text of the result report and of the response list of a run.
//
// Everything the two texts show is gathered into one plain record first
// (CPravolinDoc does that from its fields), so the layout is built and tested
// apart from the document. Texts are built with "\n" line ends; the files get
// carriage return and line feed (toCrLf) like every text file of the program.
#include <array>
#include <ctime>
#include <string>
#include <vector>

#include "document/DocLimits.h"

namespace pv {

// One answered (or presented) trial position.
struct ReportTrial {
    int token = 0;         // TrialOrder
    int answer = 0;        // TokenAnswer of the token: the correct choice
    int response = 0;      // Responses
    int reactionTime = 0;  // reaction time in ms; with RepeatUntilCorrect the wrong attempts
    // Fusion answers: number of sounds (0 one, 1 two), speakers and diffusions (-1 none).
    int soundCount = 0;
    int speaker1 = -1, speaker2 = -1, diffusion1 = -1, diffusion2 = -1;
    std::array<int, MaxCategoryRows> category{};            // TokenCategory of the token
    std::array<std::string, MaxTokenTexts> labels;          // TokenLabels of the token
};

struct ResultReportInput {
    // Session and subject.
    int ServerMode = 0;
    std::string CurrentSessionName, CurrentAccountId;
    std::string SubjectLastName, SubjectFirstName;
    std::string ConfigFile, ProjectTitle;  // ProjectTitle: the chosen project of the project list
    std::string TaskListText;              // TASK_LISTS= of the task opened from the task list
    std::string StartTimeText, EndTimeText;
    // The notes taken for the run; without notes (NotesTaken 0) the code and
    // the comments are left empty.
    int NotesTaken = 0;
    unsigned NotesCode = 0;
    std::string NotesText;

    // Trials: `trials` holds TrialCount entries.
    int TrialCount = 0, CurrentTrial = 0;
    std::vector<ReportTrial> trials;

    // Choices.
    int ChoiceCount = 0;
    std::vector<std::string> ChoiceLabels;  // ChoiceCount entries
    std::vector<int> ChoiceOffered;         // ChoiceCount entries
    std::vector<double> RatingValues;       // ChoiceCount entries
    std::vector<int> ConfusionMatrix = std::vector<int>(MaxChoices * MaxChoices);  // [row * 100 + column]
    int matrix(int r, int c) const { return ConfusionMatrix[static_cast<std::size_t>(r * MaxChoices + c)]; }
    double RunScore = 0.0;

    // Features.
    int FeatureOn = 0, FeatureCount = 0;
    std::array<std::string, MaxFeatures> FeatureNames;
    std::array<int, MaxFeatures> FeatureValueCount{};
    std::array<std::vector<std::string>, MaxFeatures> FeatureValueNames;
    std::array<std::vector<int>, MaxFeatures> FeatureCodes;     // class of each choice
    std::array<std::vector<int>, MaxFeatures> FeatureMatrices;  // [row * 100 + column]
    std::array<double, MaxFeatures> FeatureInfoPercent{}, FeatureCorrectPercent{};

    // Token categories.
    int CategoryOn = 0, CategoryCount = 0;
    std::array<std::string, MaxCategoryRows> CategoryNames;
    std::array<int, MaxCategoryRows> CategoryValueCount{};
    std::array<std::vector<std::string>, MaxCategoryRows> CategoryValueNames;
    std::array<std::vector<int>, MaxCategoryRows> CategoryTrialCounts, CategoryCorrectCounts;
    std::array<std::vector<double>, MaxCategoryRows> CategoryRatingSums;  // rating tests: exact sums

    // Kind of test.
    int WordTraining = 0, RatingListOn = 0, FusionTest = 0, StoryListsOn = 0;
    int LocalizationTest = 0, SpeakerLocation = 0, TokenTextsInList = 0;
    int RepeatUntilCorrect = 0;
    double SpeakerSeparation = 15.0;

    // Noise page.
    int NoiseEnabled = 0, NoiseType = 0;
    double NoiseSnrDb = 0.0, NoiseMarginMs = 0.0;
    std::string NoiseFile;

    // Speech processor.
    int ProcessingEnabled = 0, CustomLoaded = 0, AnalysisAllocation = 0, CustomChannelCount = 0;
    std::vector<std::array<double, 9>> CustomTable;
    int ChannelCount = 0, AnalysisSlope = 0, CarrierSlope = 0, EnvelopeSlope = 0;
    int CarrierType = 0, Comodulation = 0;
    double EnvelopeCutoffHz = 0.0, F0Hz = 0.0;
    std::vector<double> AnalysisLowerEdges, AnalysisUpperEdges, CarrierLowerEdges, CarrierUpperEdges;

    // Stereo processing.
    int StereoEnabled = 0;
    double LeftEarLeft = 0, LeftEarRight = 0, RightEarLeft = 0, RightEarRight = 0;

    // Word training.
    int AdaptiveTraining = 0, LevelIndex = 0, LevelMode = 0, SimilarPhoneme = 0;
    std::array<int, 3> PositionModes{};
    int TrackedPhoneme = 0, CurrentLevelRow = 0;
};

// The report, from the 78-hyphen line to the last section, "\n" line ends.
// Both texts name the listener in either server mode, and every value they
// write on one line has its line breaks turned into blanks.
std::string buildResultReport(const ResultReportInput& in, std::time_t now);
// The response list of a complete run, "\n" line ends.
std::string buildResponseList(const ResultReportInput& in, std::time_t now);

// The score of one category value: " correct / trials = percent", or in
// rating tests " sum / trials = mean" with the exact sum of the ratings.
std::string categoryScoreText(bool rating, int correct, double ratingSum, int trials);

// The C library's textual time ("Wed Jun 30 21:49:08 1993\n"), local time,
// English names whatever the locale.
std::string clockText(std::time_t t);

// Every "\n" becomes "\r\n".
std::string toCrLf(const std::string& text);

// A name part (account id, session name) made safe to be one file name inside
// the "result" folder: "/", "\", ":" and control characters become "_", and
// every ".." becomes "__".
std::string safeFileNamePart(const std::string& part);

// The session's result file name (no folder): "<account>_<session>.PVR" in
// central-server mode, "<session>.PVR" otherwise; upper-cased (ASCII).
std::string sessionResultFileName(int serverMode, const std::string& accountId,
                                  const std::string& sessionName);

// Where a result file name is written: an absolute name (a path chosen in a
// file dialog) as it is, resolved; any other name is one file name in the
// program folder's "result" folder (made safe as above).
std::string resultFilePath(const std::string& name);

// Appends the report to the named file (name rule of resultFilePath). An empty
// name and a file that cannot be written are told to the user; false then.
bool writeResultReportFile(const std::string& name, const ResultReportInput& in, std::time_t now);
// Appends the response list of a complete run; false without writing for an
// incomplete run, false after a message when the file cannot be written.
bool appendResponseListFile(const std::string& name, const ResultReportInput& in, std::time_t now);

}  // namespace pv
