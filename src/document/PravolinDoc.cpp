// Construction and destruction of the document.
#include "document/PravolinDoc.h"

#include <unistd.h>

#include <iostream>

#include "platform/CNumbers.h"
#include "platform/Counter.h"
#include "platform/IniStore.h"
#include "platform/Path.h"
#include "platform/Random.h"

namespace {

// Where the machine-wide program settings live (the "Server" mode value).
const char* const ProgramKey = "Software\\Corvenal Technology\\OVELK";
// The maker's pages handed to the account service and shown in the HTML pane.
const char* const HelpPageAddress = "https://www.corvenal.example/ovelk/help.htm";

std::string currentFolder() {
    const std::string& folder = pv::path::programFolder();
    if (!folder.empty()) return folder;
    char buf[4096];
    if (getcwd(buf, sizeof buf)) return buf;
    return ".";
}

}  // namespace

std::unique_ptr<CPravolinDoc> CPravolinDoc::CreateObject() { return std::make_unique<CPravolinDoc>(); }

CPravolinDoc::CPravolinDoc() {
    CounterFrequency = pv::counterFrequency();
    if (CounterFrequency <= 0) CounterFrequency = 999;

    ProgramFolder = currentFolder();

    SetStereoAndOutputDefaults();
    ASIOControl.CalibrationTable.LoadTable(pv::path::join(ProgramFolder, "asio_default.ref"));

    CurrentBlock = 0;
    BlockCount = 1;
    BlockSize = 8;
    SelectedModule = 0;
    ListTaskModules();

    WindowsFolder.clear();  // no system folder on this platform
    SpeechProcessor.SetDefaults();
    SpeechProcessor.BandEdgesValid = SpeechProcessor.ComputeBandEdges() ? 1 : 0;

    SetFontPageDefaults();

    pv::pvSrandFromTime();

    SubjectConfigDlg.SetDefaults();
    SerializeEnabled = 1;

    SetTextToSpeechDefaults();
    TextToSpeech.CreateVoice();

    SetButtonPageDefaults();
    SetTrainingPageDefaults();
    SetStimulusPageDefaults();

    CreateMixerControllers();

    SetVolumePageDefaults();
    SetLayoutPageDefaults();
    SetCalibrationPageDefaults();
    SetWordTrainingPageDefaults();
    SetTaskLayoutDefaults();
    SetTaskGroupLayoutDefaults();
    SetRemainingDefaults();

    TaskGroupCount = 0;
    CurrentTaskGroup = 0;
    LoadCurrentModule();

    modified_ = false;
    Win9xPlatform = 0;

    ServerMode = 1;
    if (auto server = pv::machineStore().value(ProgramKey, "Server")) ServerMode = pv::toInt(*server);
    CAccountDesk::SetKeyPath(std::string(ProgramKey) + "\\");
    CAccountDesk::SetServerMode(ServerMode);
    CAccountDesk::SetHelpAddress(HelpPageAddress);

    EnsureFolder(pv::path::join(ProgramFolder, "result"));
    EnsureFolder(pv::path::join(ProgramFolder, "users"));

    DefaultPage = CurrentPage = HtmlPage = CentralUsagePage;
    TestNotesDlg.TestIdCode = SubjectConfigDlg.TestIdCode;

    SerializeAutoLoadFile(true);
}

CPravolinDoc::~CPravolinDoc() {
    TextToSpeech.ReleaseVoice();
    MasterVolume.reset();
    WaveVolume.reset();
    SerializeUserFile(false);
    SerializeAutoLoadFile(false);
}

// Both controllers are made; each one whose control is available is enabled,
// gives the presentation-level page its range and starts at full volume.
bool CPravolinDoc::CreateMixerControllers() {
    MasterVolume = std::make_unique<CMasterOutputVolume>();
    if (MasterVolume->IsAvailable()) {
        MasterVolume->Enable();
        const int maximum = MasterVolume->GetMaximalVolume();
        PageVolume.MasterLeftVolume = PageVolume.MasterRightVolume = PageVolume.MasterMaximum = maximum;
        PageVolume.MasterMinimum = MasterVolume->GetMinimalVolume();
        MasterVolume->SetCurrentVolume(maximum);
    }
    WaveVolume = std::make_unique<CWaveOutputVolume>();
    if (WaveVolume->IsAvailable()) {
        WaveVolume->Enable();
        const int maximum = WaveVolume->GetMaximalVolume();
        PageVolume.WaveLeftVolume = PageVolume.WaveRightVolume = PageVolume.WaveMaximum = maximum;
        PageVolume.WaveMinimum = WaveVolume->GetMinimalVolume();
        WaveVolume->SetCurrentVolume(maximum);
    }
    return true;
}

void CPravolinDoc::RefreshPane(int outer, int row, int repaint) {
    if (viewHost_) viewHost_->RefreshPane(outer, row, repaint);
}

bool CPravolinDoc::EnsureFolder(const std::string& path) {
    const std::string resolved = pv::path::resolve(path);
    return pv::path::exists(resolved) || pv::path::ensureFolder(resolved);
}
