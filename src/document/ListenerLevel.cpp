// A listener's training level apart from the task's: the level a listener's
// saved state, run or level step brings into the settings is the listener's,
// kept in the listener's own state file. The task's level (as its own status
// file held it) is kept beside it, written into the task's file on Save and
// in force again when another listener logs in.
#include "document/PravolinDoc.h"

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
    if (!taskLevel_) return;  // the level in force is the task's already
    const LevelState now = LevelState::of(*this);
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
    if (taskLevel_) {
        const LevelState listener = LevelState::of(*this);
        taskLevel_->applyTo(*this);
        Serialize(writer);
        listener.applyTo(*this);
    } else {
        Serialize(writer);
    }
    return writeStatusFile(writer, path);
}
