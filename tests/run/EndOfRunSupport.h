#pragma once
// Common ground of the end-of-run tests: the syllable fixture (three projects
// of four tokens), a listener who answers by a rule, and a host and level
// dialogs that record what the end of a run asks for.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/PravolinDoc.h"
#include "platform/CNumbers.h"
#include "platform/Path.h"
#include "run/EndOfRun.h"
#include "support/TestFolder.h"

namespace pvtest {

// A short 16-bit mono wave file at 22050 Hz whose samples all hold `value`.
inline void writeConstantWave(const std::string& path, std::int16_t value, int samples = 441) {
    pv::path::ensureFolder(pv::path::folderOf(path));
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&out](std::uint16_t v) {
        out.put(static_cast<char>(v & 0xFF));
        out.put(static_cast<char>(v >> 8));
    };
    const std::uint32_t data = static_cast<std::uint32_t>(samples) * 2;
    out.write("RIFF", 4);
    u32(36 + data);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(22050);
    u32(44100);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(data);
    for (int i = 0; i < samples; ++i) u16(static_cast<std::uint16_t>(value));
}

// The syllable tokens of tests/data/run/endrun.PV, written into the folder.
inline void writeSyllableTokens(const TestFolder& folder) {
    const char* names[] = {"ba1.wav", "da1.wav", "ga1.wav", "ba2.wav"};
    for (int t = 0; t < 4; ++t) writeConstantWave(folder.file(std::string("tokens/") + names[t]), static_cast<std::int16_t>(1000 * (t + 1)));
}

// Loads project `project` of the syllable fixture into the document.
inline bool loadSyllables(CPravolinDoc& doc, const TestFolder& folder, int project = 0) {
    CSubjectConfigDlg& s = doc.SubjectConfigDlg;
    s.ConfigFile = folder.copyFixture("run/endrun.PV");
    if (!s.ReadProjectList()) return false;
    s.ChosenProject = project;
    return doc.ReadConfiguration();
}

// The scripted listener: right, except token 1 ("da") is taken for "ba".
inline int ruleAnswer(int token, int correct) { return token == 1 ? 0 : correct; }

// Answers every trial of the document's sequence (in order 0..n-1) by the
// rule, through the document's own bookkeeping, as Begin Test and the answer
// path do.
inline void answerAllTrials(CPravolinDoc& doc) {
    doc.BuildTrialSequence();
    doc.ResetRunAnswers();
    doc.CurrentTrial = 0;
    std::array<int, pv::MaxChoices> tokens{};
    while (doc.CurrentTrial < doc.TrialCount) {
        const int token = doc.TrialOrder[static_cast<std::size_t>(doc.CurrentTrial)];
        const int correct = doc.TokenAnswer[static_cast<std::size_t>(token)];
        doc.ScoreAnswer(ruleAnswer(token, correct), 0, tokens);
        doc.CountCategoryAnswer();
        if (doc.AdvanceTrial()) break;
    }
    doc.Running = 1;
}

struct RecordingLevelDialogs : pv::LevelDialogs {
    std::vector<std::string> calls;
    void WelcomeLevel(int currentLevel, int totalLevels) override {
        calls.push_back(pv::format("welcome %d/%d", currentLevel, totalLevels));
    }
    void Thanks(int currentLevel, double scoreNeeded, double yourScore) override {
        calls.push_back(pv::format("thanks %d %g %g", currentLevel, scoreNeeded, yourScore));
    }
    void LevelAdjustment(int currentLevel) override { calls.push_back(pv::format("adjust %d", currentLevel)); }
    pv::TrainingChoice ContinueTraining() override {
        calls.push_back("continue");
        return pv::TrainingChoice::Previous;
    }
};

// Records every request of the end of a run; stores the run in the database
// with a given length.
struct RecordingHost : pv::EndOfRunHost {
    explicit RecordingHost(CPravolinDoc& d) : doc(d) {}
    CPravolinDoc& doc;
    std::vector<std::string> calls;
    RecordingLevelDialogs dialogs;
    long long runSeconds = 95;
    // Answers the notes dialog (default: OK with the values as they are).
    std::function<bool(CTestNotesDlg&)> notes;
    std::function<void(const char*)> onCheckpoint;
    double scoreWhenPrinted = -1.0;
    std::string endTimeWhenPrinted;

    void StopRun() override {
        calls.push_back("stop");
        doc.Running = 0;
        doc.PreviewRunning = 0;
        doc.EndTimeText = "10:00:09";
    }
    void PrintResults() override {
        calls.push_back("print");
        scoreWhenPrinted = doc.RunScore;
        endTimeWhenPrinted = doc.EndTimeText;
    }
    void MarkRunEnd() override {
        calls.push_back("end");
        doc.EndTimeText = "10:01:35";
    }
    void ShowResultScreen(pv::ResultScreen screen) override {
        calls.push_back(pv::format("screen %d", static_cast<int>(screen)));
    }
    bool RunTestNotes(CTestNotesDlg& n) override {
        calls.push_back("notes");
        return notes ? notes(n) : true;
    }
    void SaveRunToDatabase() override {
        calls.push_back("database");
        doc.SaveRunToResultsDatabase(runSeconds);
    }
    void ShowScoreComment(double score) override { calls.push_back(pv::format("comment %.2f", score)); }
    void OpenTaskGroup(int group) override { calls.push_back(pv::format("tasks %d", group)); }
    void ResetProgress() override { calls.push_back("progress"); }
    void ShowChosenProject() override {
        calls.push_back(pv::format("project %d", doc.SubjectConfigDlg.ChosenProject));
    }
    pv::LevelDialogs& Dialogs() override { return dialogs; }
    void Checkpoint(const char* point) override {
        if (onCheckpoint) onCheckpoint(point);
    }
};

}  // namespace pvtest
