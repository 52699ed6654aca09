// The document's own commands apart from their windows: what the Options
// sheet's pages are given before they are shown and what happens after OK,
// the training-mode switch, the level row in use (a listener's and the
// task's), the close prompt and the batch re-save of status files.
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <system_error>

#include "document/PravolinDoc.h"
#include "platform/CNumbers.h"
#include "platform/EventPump.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "platform/TextLines.h"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

}  // namespace

void CPravolinDoc::PrepareOptionsPages() {
    CPageTetris& w = PageTetris;
    CPageTrain& t = PageTrain;
    if (WordTraining) {
        w.LevelsAvailable = LevelControlOn;
        w.LevelScoreFixed = LevelTableHasScore;
        w.LevelCount = std::clamp(LevelTableRows, 0, CPageTetris::MaxLevels);
        for (int r = 0; r < w.LevelCount; ++r)
            for (int c = 0; c < 6; ++c) w.LevelRows[at(r)][at(c)] = LevelTable[at(r)][at(c)];
        w.CurrentLevel = CurrentLevelRow;
        if (LevelTableHasScore && CurrentLevelRow >= 0 && CurrentLevelRow < MaxLevelRows)
            w.ScoreToNextLevel = LevelTable[at(CurrentLevelRow)][6];
        t.TalkerListOn = CategoryRowsOverThree;
        if (t.TalkerListOn) {
            t.TalkerCount = std::clamp(CategoryValueCount[3], 0, CPageTrain::MaxTalkers);
            t.PreviewTalker = std::clamp(t.PreviewTalker, 0, std::max(0, t.TalkerCount - 1));
            t.TalkerNames.assign(CPageTrain::MaxTalkers, std::string());
            for (int v = 0; v < t.TalkerCount; ++v) t.TalkerNames[at(v)] = CategoryValueNames[3][at(v)];
        } else {
            t.TalkerCount = 0;
        }
        for (int k = 0; k < 3; ++k) {
            w.PositionNames[at(k)] = CategoryNames[at(k)];
            w.PositionCaptions[at(k)] = FeatureNames[at(k)];
        }
        w.PositionButtonsOn = FeatureOn;
    }
    t.FoilsFromConfusionsOn = (WordTraining && MatrixCodeOn) ? 1 : 0;
}

void CPravolinDoc::ApplyMixerVolumes() {
    if (MasterVolume && MasterVolume->IsAvailable())
        MasterVolume->SetChannelVolumes(PageVolume.MasterLeftVolume, PageVolume.MasterRightVolume);
    // The calibrated wave-output volumes, as before every token that is not
    // roved.
    SetOutputLevel(1.0);
}

void CPravolinDoc::FinishOptions() {
    PageLayout.ShortcutMap = pv::toUpperAscii(PageLayout.ShortcutMap);
    ApplyMixerVolumes();
    RefreshPane(1, 0, 1);
    if (WordTraining && PageTetris.AdaptiveTraining) {
        const int last = std::clamp(LevelTableRows, 1, MaxLevelRows) - 1;
        CurrentLevelRow = std::clamp(PageTetris.CurrentLevel, 0, last);
        ApplyLevelSettings();
    }
    SetModifiedFlag();
}

void CPravolinDoc::ApplyLevelRow(int row) {
    row = std::clamp(row, 0, MaxLevelRows - 1);
    const auto& r = LevelTable[at(row)];
    CPageTetris& w = PageTetris;
    // Values outside what the program can use (and the status file takes
    // back) are held at the nearest usable one.
    w.LevelIndex = std::clamp(r[0], 0, static_cast<int>(std::size(pv::LevelChoiceCounts)) - 1);
    w.LevelMode = r[1];
    w.SimilarPhoneme = std::clamp(r[2], 0, 3);
    w.PositionModes = {std::clamp(r[3], 0, 2), std::clamp(r[4], 0, 2), std::clamp(r[5], 0, 2)};
}

void CPravolinDoc::ApplyLevelSettings() {
    // A row beyond the project's table (a status file of another project)
    // is held at its last row.
    const int row = std::clamp(CurrentLevelRow, 0, std::clamp(LevelTableRows, 1, MaxLevelRows) - 1);
    ApplyLevelRow(row);
    if (LevelTableHasScore) PageTetris.ScoreToNextLevel = LevelTable[at(row)][6];
}

// ---- a listener's level and the task's ----
//
// The level a listener's saved state, run or level step brings into the
// settings is the listener's, kept in the listener's own state file. The
// task's level (as its own status file held it) is kept beside it, written
// into the task's file on Save and in force again when another listener
// logs in.

CPravolinDoc::LevelState CPravolinDoc::LevelState::of(const CPravolinDoc& d) {
    const CPageTetris& w = d.PageTetris;
    LevelState s;
    s.row = d.CurrentLevelRow;
    s.levelIndex = w.LevelIndex;
    s.levelMode = w.LevelMode;
    s.similarPhoneme = w.SimilarPhoneme;
    s.pageLevel = w.CurrentLevel;
    s.positionModes = w.PositionModes;
    s.scoreToNextLevel = w.ScoreToNextLevel;
    s.noiseSnrDb = d.PageNoise.NoiseSnrDb;
    return s;
}

void CPravolinDoc::LevelState::applyTo(CPravolinDoc& d) const {
    CPageTetris& w = d.PageTetris;
    d.CurrentLevelRow = row;
    w.LevelIndex = levelIndex;
    w.LevelMode = levelMode;
    w.SimilarPhoneme = similarPhoneme;
    w.CurrentLevel = pageLevel;
    w.PositionModes = positionModes;
    w.ScoreToNextLevel = scoreToNextLevel;
    d.PageNoise.NoiseSnrDb = noiseSnrDb;
}

void CPravolinDoc::KeepTaskLevel() {
    if (!taskLevel_) taskLevel_ = LevelState::of(*this);
}

void CPravolinDoc::KeepTesterLevelChanges(const LevelState& before) {
    const LevelState now = LevelState::of(*this);
    // A level the tester chose is saved as chosen, into whatever file.
    if (now != before) steppedStates_.clear();
    if (!taskLevel_) return;  // the level in force is the task's already
    LevelState& task = *taskLevel_;
    if (now.row != before.row) {
        // A level chosen on the page: the task starts there, with that row's
        // settings. The signal-to-noise ratio is the run's, set from the row
        // when a run begins.
        const double snr = task.noiseSnrDb;
        task = now;
        task.noiseSnrDb = snr;
    }
    auto take = [](auto& kept, const auto& was, const auto& is) {
        if (is != was) kept = is;
    };
    take(task.levelIndex, before.levelIndex, now.levelIndex);
    take(task.levelMode, before.levelMode, now.levelMode);
    take(task.similarPhoneme, before.similarPhoneme, now.similarPhoneme);
    take(task.pageLevel, before.pageLevel, now.pageLevel);
    take(task.positionModes, before.positionModes, now.positionModes);
    take(task.scoreToNextLevel, before.scoreToNextLevel, now.scoreToNextLevel);
    take(task.noiseSnrDb, before.noiseSnrDb, now.noiseSnrDb);
}

void CPravolinDoc::RestoreTaskLevel() {
    if (!taskLevel_) return;
    taskLevel_->applyTo(*this);
    taskLevel_.reset();
    BuildTrialSequence();
    RefreshPane(1, 0, 1);
}

void CPravolinDoc::ApplyRunLevel() {
    KeepTaskLevel();
    if (PageTetris.AdaptiveTraining && WordTraining && PageNoise.NoiseEnabled)
        PageNoise.NoiseSnrDb = 18 - 2 * CurrentLevelRow;
    if (PageTetris.AdaptiveTraining) ApplyLevelSettings();
}

bool CPravolinDoc::SaveTaskSettingsFile(const std::string& path) {
    if (!SerializeEnabled) return false;
    pv::ArchiveWriter writer;
    // A listener's saved state keeps the level its last step wrote: the
    // level the settings hold may be older (the state loaded before the
    // step, and another listener logged in since).
    const auto stepped = steppedStates_.find(pv::path::resolve(path));
    const std::optional<LevelState> level = stepped != steppedStates_.end() ? stepped->second : taskLevel_;
    if (level) {
        const LevelState inForce = LevelState::of(*this);
        level->applyTo(*this);
        Serialize(writer);
        inForce.applyTo(*this);
    } else {
        Serialize(writer);
    }
    return writeStatusFile(writer, path);
}

void CPravolinDoc::OnTrainingMode() {
    CPageTrain& t = PageTrain;
    t.RepeatConfusedPair = t.RepeatConfusedPair ? 0 : 1;
    t.ShowMessageWindow = t.ShowRightWrong = t.ShowCorrectAnswer = t.ShowPercentCorrect = t.RepeatConfusedPair;
}

bool CPravolinDoc::TrainingModeEnabled() const { return ProjectLoaded && LoggedIn; }

std::string CPravolinDoc::DefaultTaskStatusFile(int group, int task) const {
    // The task is the one the settings were made in (the task that is open),
    // not the group whose list the task-list screen happens to show.
    std::string taskFile;
    if (group >= 0 && group < pv::MaxTaskGroups && task >= 0 && task < pv::MaxTasksPerGroup)
        taskFile = TaskGroups[at(group)].TaskStatusFiles[at(task)];
    const std::string& last = SubjectConfigDlg.SubjectLastName;
    const std::string& first = SubjectConfigDlg.SubjectFirstName;
    std::string name;
    if (taskFile.find(".PVS") == std::string::npos) {
        name = pv::toUpperAscii(last + "_" + first) + ModuleStatusFileTail(group);
    } else {
        // The task's own name may carry a folder; only its file name is used,
        // so the file always lands in the status folder.
        name = last + "_" + first + "_" + pv::path::fileName(taskFile);
    }
    // Names typed by the tester never lead out of the status folder.
    std::replace(name.begin(), name.end(), '/', '_');
    std::replace(name.begin(), name.end(), '\\', '_');
    return pv::path::join(pv::path::join(ProgramFolder, "status"), name);
}

bool CPravolinDoc::SaveModified(const std::function<bool()>& frameworkSaveModified) {
    if (Running) {
        return pv::messageBox("Are you sure that you want to quit the program during the test???",
                              pv::MbYesNo | pv::MbIconQuestion) != pv::IdNo;
    }
    if (!IsModified()) return true;
    const int answer = pv::messageBox(
        "Click YES to Save Current Status into a default STATUS file for this TASK.\n\nClick Cancel Button to "
        "Return to the Program.\n\nClick No to Quit the Program without saving the current STATUS.",
        pv::MbYesNoCancel | pv::MbIconQuestion);
    if (answer == pv::IdCancel) return false;
    if (answer == pv::IdNo) return true;
    if (TestCodeOn) {
        const std::string path = DefaultTaskStatusFile();
        EnsureFolder(pv::path::folderOf(path));
        // A file that cannot be written has been told; the program stays
        // open so that nothing is lost. It keeps the tester's settings: the
        // listener's level is in the listener's own state file.
        return SaveTaskSettingsFile(path);
    }
    return frameworkSaveModified ? frameworkSaveModified() : true;
}

bool CPravolinDoc::SaveModifiedBeforeReplace(const std::string& prompt, int group, int task) {
    if (!IsModified()) return true;
    const int answer = pv::messageBox(prompt, pv::MbYesNoCancel | pv::MbIconQuestion);
    if (answer == pv::IdCancel) return false;
    if (answer == pv::IdNo) return true;
    const std::string path = DefaultTaskStatusFile(group, task);
    EnsureFolder(pv::path::folderOf(path));
    // A file that cannot be written has been told; the settings stay, and
    // nothing replaces them.
    return SaveTaskSettingsFile(path);
}

CPravolinDoc::ResaveCounts CPravolinDoc::ResaveStatusFiles(const std::string& sourceFolder,
                                                          const std::string& targetFolder,
                                                          const ResaveProgress& progress) {
    ResaveCounts counts;
    const std::string source = pv::path::resolve(sourceFolder);
    const std::string target = pv::path::resolve(targetFolder);
    std::vector<std::string> names;
    std::error_code ec;
    if (!source.empty()) {
        for (std::filesystem::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (pv::toUpperAscii(pv::path::extension(name)) == ".PVS" && !it->is_directory(ec)) names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    if (names.empty()) {
        pv::messageBox(pv::format("There is no status file (*.pvs) in the folder %s.", sourceFolder.c_str()),
                       pv::MbOk | pv::MbIconInformation);
        return counts;
    }
    if (!pv::path::isDirectory(target) && !pv::path::ensureFolder(target)) {
        pv::messageBox(pv::format("The target folder %s can not be made.", targetFolder.c_str()),
                       pv::MbOk | pv::MbIconError);
        return counts;
    }
    // The settings in force come back afterwards: the batch only passes files
    // through the document.
    const std::vector<std::uint8_t> kept = StatusFileBytes();
    const bool keptModified = IsModified();
    const std::optional<LevelState> keptTaskLevel = taskLevel_;

    for (const std::string& name : names) {
        pv::pumpEvents();
        ++counts.processed;
        if (progress) progress(counts.processed, static_cast<int>(names.size()), name);
        RelocateConfigOnLoad = 1;
        if (!LoadStatusFile(pv::path::join(source, name))) {
            counts.failed.push_back(name);
            continue;
        }
        const std::string out = pv::path::join(target, name);
        if (pv::path::exists(out)) {
            ++counts.skipped;
            continue;
        }
        if (SaveStatusFile(out))
            ++counts.saved;
        else
            counts.failed.push_back(name);
    }
    RelocateConfigOnLoad = 0;
    LoadStatusBytes(kept, "the settings before the re-save");
    SetModifiedFlag(keptModified);
    taskLevel_ = keptTaskLevel;

    if (counts.saved == counts.processed) {
        pv::messageBox(pv::format("Total Number of PVS Files Processed = %d", counts.processed));
        return counts;
    }
    std::string text = pv::format("Total Number of PVS Files Found = %d\nTotal Number of PVS Files Saved = %d",
                                  counts.processed, counts.saved);
    if (counts.skipped > 0)
        text += "\n\nNote: Some files have been be skipped for processing \nsince the same file name is existed in "
                "the target directory. \nPlease clear the file in the target directory before processing.";
    if (!counts.failed.empty()) {
        text += "\n\nThese files could not be read or written and were skipped:";
        for (const std::string& name : counts.failed) text += "\n" + name;
    }
    pv::messageBox(text);
    return counts;
}
