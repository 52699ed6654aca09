// Writes the status files of the demo folder with the program's own status
// writer, so they always match the record the program reads:
//
//   make_demo_status <demo folder>
//
// "demo.PVS" opens the consonant test, "demo_training.PVS" the consonant
// training with its level procedure switched on. The task module's task-bar
// and layout settings files are written by the program's own writers too. Both name the configuration
// "demo.PV" relative to the program folder, so the demo folder works wherever
// it is copied. Each file is read back before the tool reports success; any
// message of the configuration reader or the status reader fails the build.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "document/PravolinDoc.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"

namespace fs = std::filesystem;

namespace {

const char* const ConfigName = "demo.PV";

struct DemoStatus {
    const char* file;
    int project;        // index in the project list of demo.PV
    const char* title;  // PROJECT_TITLE of that project
    bool levels;        // word training with the level procedure
};

const DemoStatus Files[] = {
    {"demo.PVS", 0, "Consonant Test", false},
    {"demo_training.PVS", 1, "Consonant Training", true},
};

bool reportMessages(const pv::RecordingSink& sink, const std::string& what) {
    if (sink.entries().empty()) return true;
    std::cerr << "make_demo_status: " << what << ":\n";
    for (const auto& e : sink.entries()) std::cerr << "  " << e.text << "\n";
    return false;
}

// Short pauses, so a newcomer hears the next token soon after answering.
void setDemoPauses(CPageShow& s) {
    s.PreTestDelay = 500;
    s.RepeatGap = 500;
    s.PreWarningDelay = 300;
    s.FeedbackGap = 500;
    s.PostFeedbackDelay = 300;
}

// The first level of the project's table, as the level procedure uses it.
void startAtFirstLevel(CPravolinDoc& doc) {
    CPageTetris& t = doc.PageTetris;
    const auto& row = doc.LevelTable[0];
    doc.CurrentLevelRow = 0;
    t.AdaptiveTraining = 1;
    t.CurrentLevel = 0;
    t.LevelIndex = row[0];
    t.LevelMode = row[1];
    t.SimilarPhoneme = row[2];
    t.PositionModes = {row[3], row[4], row[5]};
    if (doc.LevelTableHasScore) t.ScoreToNextLevel = row[6];
    t.TrialsPerSession = doc.TokenCount;
}

// Full scale on both mixers (both on the 0..65535 scale), as the program
// itself starts. Loading the status file sets these on the listener's
// machine, so they must not depend on the mixer of the machine that built
// the demo.
void setFullVolume(CPageVolume& v) {
    v.MasterLeftVolume = v.MasterRightVolume = CWaveOutputVolume::kMaximum;
    v.WaveLeftVolume = v.WaveRightVolume = CWaveOutputVolume::kMaximum;
}

bool makeStatus(const DemoStatus& d) {
    auto doc = std::make_unique<CPravolinDoc>();
    auto sink = std::make_shared<pv::RecordingSink>();
    auto previous = pv::setMessageSink(sink);

    CSubjectConfigDlg& subject = doc->SubjectConfigDlg;
    subject.ConfigFile = ConfigName;
    bool ok = subject.ReadProjectList();
    if (ok) {
        subject.ChosenProject = d.project;
        ok = doc->ReadConfiguration();
    }
    if (ok && doc->ProjectTitle != d.title) {
        std::cerr << "make_demo_status: project " << d.project << " of " << ConfigName << " is \""
                  << doc->ProjectTitle << "\", expected \"" << d.title << "\"\n";
        ok = false;
    }
    if (ok && d.levels && (!doc->WordTraining || !doc->LevelControlOn || doc->LevelTableRows < 1)) {
        std::cerr << "make_demo_status: " << d.title << " has no level table\n";
        ok = false;
    }
    if (ok) {
        setDemoPauses(doc->PageShow);
        setFullVolume(doc->PageVolume);
        if (d.levels) startAtFirstLevel(*doc);
        ok = doc->SaveStatusFile(d.file);
    }
    ok = reportMessages(*sink, std::string("writing ") + d.file) && ok;

    // Read it back as the program does at start-up.
    if (ok) {
        sink->clear();
        auto check = std::make_unique<CPravolinDoc>();
        ok = check->LoadStatusFile(d.file) && check->ProjectLoaded && check->ProjectTitle == d.title;
        ok = reportMessages(*sink, std::string("reading ") + d.file + " back") && ok;
        if (!ok) std::cerr << "make_demo_status: " << d.file << " does not load the project " << d.title << "\n";
    }
    pv::setMessageSink(previous);
    return ok;
}

// The task module's settings files: the task bar's ".tbm" and one layout
// file per task group, plus "Task_Setting.Dat" for the start-up, each read
// back through the program's own reader.
bool makeTaskDisplayFiles() {
    pv::RecordingSink* sink = nullptr;
    auto recorder = std::make_shared<pv::RecordingSink>();
    sink = recorder.get();
    auto previous = pv::setMessageSink(recorder);
    auto doc = std::make_unique<CPravolinDoc>();
    bool ok = doc->ModuleCount == 1 && doc->TaskGroupCount == 2;
    if (!ok) std::cerr << "make_demo_status: the demo's task module does not hold its two task groups\n";
    // The task bar: flat buttons showing the module's pictures, fitted to them.
    CTaskGroupLayoutDlg& bar = doc->TaskGroupLayoutDlg;
    bar.TaskBarShowPictures = 1;
    bar.TaskBarAutoLayout = 1;
    bar.TaskBarFlat = 1;
    bar.TaskBarMaskColor = 0x00FF00;
    bar.TaskButtonGap = 4;
    const std::string tbm = doc->TaskBarModulePath();
    ok = ok && !tbm.empty() && doc->SerializeTaskBarModule(tbm, false);
    // One layout per group from the group's own grid and margins; the first
    // group's is also the start-up layout.
    for (int g = 0; ok && g < doc->TaskGroupCount; ++g) {
        const CTaskGroup& group = doc->TaskGroups[static_cast<std::size_t>(g)];
        CTaskLayoutDlg& t = doc->TaskLayoutDlg;
        t.TaskScreenLeftMargin = group.GroupLeftMargin;
        t.TaskScreenTopMargin = group.GroupTopMargin;
        t.TaskScreenRightMargin = group.GroupRightMargin;
        t.TaskScreenBottomMargin = group.GroupBottomMargin;
        t.TaskScreenXSeparation = group.GroupXSeparation;
        t.TaskScreenYSeparation = group.GroupYSeparation;
        t.TaskScreenRows = group.GroupRows;
        t.TaskScreenColumns = group.GroupColumns;
        // Opaque pictures: a task that the level reached does not open yet
        // is drawn in inverted colours.
        t.TaskScreenMaskColor = 0;
        ok = doc->SerializeLayoutStatus(pv::path::join(doc->ProgramFolder, group.GroupLayoutFile), false);
        if (ok && g == 0) ok = doc->SerializeLayoutStatus(pv::path::join(doc->ProgramFolder, "Task_Setting.Dat"), false);
    }
    // Read back as the program does.
    if (ok) {
        auto check = std::make_unique<CPravolinDoc>();
        ok = check->SerializeTaskBarModule(check->TaskBarModulePath(), true) &&
             check->TaskBarModuleBytes() == doc->TaskBarModuleBytes() &&
             check->SerializeLayoutStatus(pv::path::join(check->ProgramFolder, "Task_Setting.Dat"), true);
        for (int g = 0; ok && g < check->TaskGroupCount; ++g)
            ok = check->SerializeLayoutStatus(
                pv::path::join(check->ProgramFolder, check->TaskGroups[static_cast<std::size_t>(g)].GroupLayoutFile), true);
        if (!ok) std::cerr << "make_demo_status: the task display files do not read back\n";
    }
    ok = reportMessages(*sink, "writing the task display files") && ok;
    pv::setMessageSink(previous);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // Building the demo never touches the build machine's system mixer.
    setenv("PV_MASTER_MIXER", "none", 1);
    if (argc != 2) {
        std::cerr << "usage: make_demo_status <demo folder>\n";
        return 2;
    }
    std::error_code ec;
    fs::current_path(argv[1], ec);
    if (ec) {
        std::cerr << "make_demo_status: cannot enter " << argv[1] << ": " << ec.message() << "\n";
        return 1;
    }
    const std::string folder = fs::current_path().string();
    pv::path::setProgramFolder(folder);

    // The document makes its "result" and "users" folders in the program
    // folder; the demo ships without them.
    std::vector<std::string> madeHere;
    for (const char* sub : {"result", "users"})
        if (!fs::exists(sub)) madeHere.push_back(sub);

    bool ok = true;
    for (const DemoStatus& d : Files) {
        if (!makeStatus(d)) {
            fs::remove(d.file, ec);
            ok = false;
        }
    }
    if (!makeTaskDisplayFiles()) ok = false;
    // What the documents left there (the auto-loading user file) is not
    // part of the demo either.
    for (const std::string& sub : madeHere) fs::remove_all(sub, ec);
    return ok ? 0 : 1;
}
