// Construction and destruction of the document.
#include "document/PravolinDoc.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "platform/CNumbers.h"
#include "platform/Counter.h"
#include "platform/IniStore.h"
#include "platform/Path.h"
#include "platform/Random.h"

namespace {

// Where the machine-wide program settings live (the "Server" mode value).
const char* const ProgramKey = "Software\\Corvenal Technology\\OVELK";

// The platform layer's program folder wins; getcwd is asked only when that is empty. If getcwd
// fails too, as for a path that does not fit into the 4096 bytes, the answer is ".", so the caller
// never gets an empty folder.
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
    // A zero or negative frequency is replaced, so CounterFrequency is positive from here on.
    if (CounterFrequency <= 0) CounterFrequency = 999;

    // Set before the first path is joined: the calibration table and the "result" and "users"
    // folders below are all looked for under it.
    ProgramFolder = currentFolder();

    SetStereoAndOutputDefaults();
    // The control gets the field's address, not its value, so a later change of AbortPlayback
    // shows through the pointer. The address holds for the document's whole life, since a document
    // can be neither copied nor moved.
    ASIOControl.AbortFlag = &AbortPlayback;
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
    // Needs the list from ListTaskModules and the SelectedModule set before it. When no module can
    // be loaded, the group table stays as it is and start-up goes on.
    LoadCurrentModule();

    modified_ = false;
    Win9xPlatform = 0;

    ServerMode = 1;
    // Without a stored "Server" value the mode stays 1, the central server.
    if (auto server = pv::machineStore().value(ProgramKey, "Server")) ServerMode = pv::toInt(*server);
    CAccountDesk::SetKeyPath(std::string(ProgramKey) + "\\");
    CAccountDesk::SetServerMode(ServerMode);
    WebPages = pv::loadWebPageAddresses();
    CAccountDesk::SetHelpAddress(WebPages.Help);

    // The result is not looked at, so a folder that cannot be made does not stop start-up.
    EnsureFolder(pv::path::join(ProgramFolder, "result"));
    EnsureFolder(pv::path::join(ProgramFolder, "users"));

    DefaultPage = CurrentPage = HtmlPage = WebPages.Usage;
    TestNotesDlg.TestIdCode = SubjectConfigDlg.TestIdCode;

    SerializeAutoLoadFile(true);
}

// The voice and the mixer controllers are released by hand first. The save calls can still use the
// other fields, because members are destroyed only after this body ends.
CPravolinDoc::~CPravolinDoc() {
    TextToSpeech.ReleaseVoice();
    MasterVolume.reset();
    WaveVolume.reset();
    SerializeUserFile(false);
    SerializeAutoLoadFile(false);
}

std::string CPravolinDoc::MasterMixerName() {
    // Only an unset variable gives null, so one set to an empty text also overrides the stored
    // name.
    if (const char* forced = std::getenv("PV_MASTER_MIXER")) return forced;
    return pv::machineStore().getString(ProgramKey, "MasterMixer", "default");
}

bool CPravolinDoc::MasterVolumeAtStart() {
    return pv::machineStore().getInt(ProgramKey, "MasterVolumeAtStart", 1) != 0;
}

bool CPravolinDoc::CreateMixerControllers() {
    const std::string mixer = MasterMixerName();
    // An empty name, or "none", is a master control that is never available:
    // the system mixer is left alone.
    InstallMixerControllers(std::make_unique<CMasterOutputVolume>(mixer == "none" ? std::string() : mixer),
                            std::make_unique<CWaveOutputVolume>(), MasterVolumeAtStart());
    // True even when neither control is available; each controller's IsAvailable tells that.
    return true;
}

// Each controller whose control is available gives the presentation-level
// page its range; it is enabled and starts at full volume, except the master
// when the machine setting says to leave it as it is (its current volume is
// then the calibrated one).
void CPravolinDoc::InstallMixerControllers(std::unique_ptr<IOutputVolume> master, std::unique_ptr<IOutputVolume> wave,
                                           bool masterAtStart) {
    // The assignment destroys the controller held before. A null or unavailable one is still
    // stored, and the page then keeps its earlier master range and volumes.
    MasterVolume = std::move(master);
    if (MasterVolume && MasterVolume->IsAvailable()) {
        const int maximum = MasterVolume->GetMaximalVolume();
        PageVolume.MasterMaximum = maximum;
        PageVolume.MasterMinimum = MasterVolume->GetMinimalVolume();
        if (masterAtStart) {
            MasterVolume->Enable();
            PageVolume.MasterLeftVolume = PageVolume.MasterRightVolume = maximum;
            MasterVolume->SetCurrentVolume(maximum);
        } else {
            const int current = MasterVolume->GetCurrentVolume();
            // A negative reading counts as none: with a maximum of 100, -1 shows 100, while 0
            // stays 0. The mixer itself is not written here.
            PageVolume.MasterLeftVolume = PageVolume.MasterRightVolume = current >= 0 ? current : maximum;
        }
    }
    WaveVolume = std::move(wave);
    if (WaveVolume && WaveVolume->IsAvailable()) {
        // Unlike the master, the wave output ignores masterAtStart and is set to its maximum
        // whenever it is available.
        WaveVolume->Enable();
        const int maximum = WaveVolume->GetMaximalVolume();
        PageVolume.WaveLeftVolume = PageVolume.WaveRightVolume = PageVolume.WaveMaximum = maximum;
        PageVolume.WaveMinimum = WaveVolume->GetMinimalVolume();
        WaveVolume->SetCurrentVolume(maximum);
    }
}

void CPravolinDoc::RefreshPane(int outer, int row, int repaint) {
    if (viewHost_) viewHost_->RefreshPane(outer, row, repaint);
}

bool CPravolinDoc::EnsureFolder(const std::string& path) {
    const std::string resolved = pv::path::resolve(path);
    // ensureFolder runs only when nothing exists at the resolved path.
    return pv::path::exists(resolved) || pv::path::ensureFolder(resolved);
}
