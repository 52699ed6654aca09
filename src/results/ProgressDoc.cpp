// The document's reading of a listener's earlier runs: the progress data of
// the current task, the level of the task group's last evaluation test, the
// progress charts command, and the comment page chosen by a run's score.
#include <algorithm>
#include <vector>

#include "document/PravolinDoc.h"
#include "platform/CNumbers.h"
#include "platform/Path.h"
#include "platform/MessageSink.h"
#include "platform/TextLines.h"

namespace {

// The records whose score is a number, each score within 0 to 100.
void keepScoredRecords(std::vector<ResultRecord>& records) {
    std::vector<ResultRecord> kept;
    kept.reserve(records.size());
    for (ResultRecord& r : records) {
        double score = 0.0;
        if (!pv::storedScore(r.Correct, score)) continue;
        r.Correct = static_cast<float>(score);
        kept.push_back(std::move(r));
    }
    records = std::move(kept);
}

}  // namespace

void CPravolinDoc::TakeProgress(const std::vector<ResultRecord>& records) {
    ProgressCount = static_cast<int>(records.size());
    ProgressLevels.assign(records.size(), 0);
    ProgressScores.assign(records.size(), 0.0);
    for (std::size_t i = 0; i < records.size(); ++i) {
        ProgressLevels[i] = records[i].TypeOrLevel;
        ProgressScores[i] = records[i].Correct;
    }
    // The summary of the first and the last run describes the list just
    // taken, test or training; without runs there is none.
    FirstTestScore = LastTestScore = -100.0;
    FirstTestDate = LastTestDate = ResultDate{0.0, false};
    if (records.empty()) return;
    FirstTestScore = records.front().Correct;
    FirstTestDate = records.front().Date;
    LastTestScore = records.back().Correct;
    LastTestDate = records.back().Date;
}

bool CPravolinDoc::LoadTestProgress() {
    if (!LoggedIn) return false;
    ProgressCount = 0;
    std::vector<ResultRecord> records;
    if (!ResultsDatabase.FetchTestRecords(CurrentSessionId, TestCode, records)) return false;
    keepScoredRecords(records);
    TakeProgress(records);
    return ProgressCount > 0;
}

bool CPravolinDoc::LoadTrainingProgress() {
    if (!LoggedIn) return false;
    ProgressCount = 0;
    std::vector<ResultRecord> records;
    if (!ResultsDatabase.FetchTrainingRecords(CurrentSessionId, TestCode, records)) return false;
    keepScoredRecords(records);
    TakeProgress(records);
    return true;
}

bool CPravolinDoc::ProgressChartsEnabled() const { return LoggedIn != 0; }

bool CPravolinDoc::ShowProgressOverTime() {
    if (WordTraining)
        LoadTrainingProgress();
    else
        LoadTestProgress();
    if (ProgressCount <= 0) return false;
    DisplayMode = 9;
    ScrollOffsetX = ScrollOffsetY = 0;
    RefreshPane(1, 0, 1);
    return true;
}

void CPravolinDoc::OnProgressCharts() {
    if (!ProjectLoaded || Running || DisplayMode == 123 || !LoggedIn || !RegularInterface) return;
    ShowProgressOverTime();
}

void CPravolinDoc::GetPreviousTestLevel() {
    PreviousLevelValid = 0;
    PreviousLevel = 0;
    if (CurrentTaskGroup < 0 || CurrentTaskGroup >= pv::MaxTaskGroups) return;
    const int code = TaskGroups[static_cast<std::size_t>(CurrentTaskGroup)].EvaluationCode;
    if (code <= 0 || !LoggedIn) return;
    double stored = 0.0, level = 0.0;
    if (!ResultsDatabase.FetchTestLevel(CurrentSessionId, code, stored) || !pv::storedScore(stored, level)) return;
    PreviousLevelValid = 1;
    PreviousLevel = static_cast<int>(level);
}

namespace pv {

std::string scoreCommentPage(const std::vector<std::string>& lines, bool levels, int levelRow, double value) {
    for (std::string line : lines) {
        std::replace(line.begin(), line.end(), '\t', ' ');
        line = trim(line);
        std::size_t blank = line.find(' ');
        if (blank == std::string::npos) return std::string();
        const std::string low = line.substr(0, blank);
        line = trim(line.substr(blank));
        blank = line.find(' ');
        if (blank == std::string::npos) return std::string();
        const std::string high = line.substr(0, blank);
        const std::string page = trim(line.substr(blank));
        const bool match = levels ? toInt(low) <= levelRow && levelRow <= toInt(high)
                                  : toDouble(low) <= value && value <= toDouble(high);
        if (match) return page;
    }
    return std::string();
}

}  // namespace pv

void CPravolinDoc::ShowScoreComment(double value) {
    // The comments of the task that ran.
    const std::string mapping = OpenedTaskEntry(&CTaskGroup::TaskCommentFiles);
    if (mapping.empty()) return;
    std::vector<std::string> lines;
    pv::FileRefusal why = pv::FileRefusal::None;
    if (!pv::readLines(pv::path::resolve(mapping, ProgramFolder), lines, 1023, pv::MaxParameterBytes, &why)) {
        // A missing file shows no page; one that is no comment file says so.
        const std::string refused = pv::refusalMessage(why, mapping, pv::MaxParameterBytes);
        if (!refused.empty()) pv::messageBox(refused);
        return;
    }
    const std::string page = pv::scoreCommentPage(lines, PageTetris.AdaptiveTraining != 0, CurrentLevelRow, value);
    if (page.empty() || pv::toLowerAscii(page).find(".htm") == std::string::npos) return;
    HtmlPage = pv::path::resolve(page, ProgramFolder);
    HtmlNavigatePending = 1;
    RefreshPane(1, 1, 1);
}
