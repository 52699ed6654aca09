#pragma once
// The one document: every setting, the current project, the run's data and the
// embedded settings objects. Every part of the program reads and writes its
// fields directly.
#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/DocLimits.h"
#include "platform/Archive.h"
#include "document/ProjectData.h"
#include "document/RunData.h"
#include "document/DocViewHost.h"
#include "document/TaskGroup.h"
#include "document/SubjectConfigDlg.h"
#include "audio/ASIOControl.h"
#include "audio/BinauralCalibration.h"
#include "audio/OutputVolume.h"
#include "audio/PageCalibration.h"
#include "audio/PageNoise.h"
#include "audio/PageVolume.h"
#include "audio/SpeechProcessor.h"
#include "audio/StereoProcessing.h"
#include "audio/TextToSpeech.h"
#include "frame/PageButton.h"
#include "frame/PageFont.h"
#include "frame/PageLayout.h"
#include "frame/PageShow.h"
#include "frame/PageTetris.h"
#include "frame/PageTrain.h"
#include "frame/SelectSoundsDlg.h"
#include "frame/TaskGroupLayoutDlg.h"
#include "frame/TaskLayoutDlg.h"
#include "frame/TestNotesDlg.h"
#include "frame/WebPageAddresses.h"
#include "results/AccountDesk.h"
#include "results/ResultsDatabase.h"
#include "run/TestingBlockDlg.h"

namespace pv { struct ResultReportInput; }

class CPravolinDoc : public ProjectData, public RunData {
public:
    CPravolinDoc();
    ~CPravolinDoc();
    CPravolinDoc(const CPravolinDoc&) = delete;
    CPravolinDoc& operator=(const CPravolinDoc&) = delete;

    // --- lifetime, fields and defaults ---
    // The response buttons, task picture buttons, cue button and the page
    // buttons are widgets: the view owns them, not the document.

    // Embedded settings objects, in construction order.
    std::vector<CTaskGroup> TaskGroups = std::vector<CTaskGroup>(pv::MaxTaskGroups);
    CSpeechProcessor SpeechProcessor;
    CBinauralCalibration BinauralCalibration;
    CSubjectConfigDlg SubjectConfigDlg;
    CSelectSoundsDlg SelectSoundsDlg;
    CPageButton PageButton;
    CPageTrain PageTrain;
    CPageShow PageShow;
    CPageNoise PageNoise;
    CPageFont PageFont;
    CPageVolume PageVolume;
    CPageLayout PageLayout;
    CPageCalibration PageCalibration;
    CPageTetris PageTetris;
    CTestNotesDlg TestNotesDlg;
    CTextToSpeech TextToSpeech;
    CTaskLayoutDlg TaskLayoutDlg;
    CTaskGroupLayoutDlg TaskGroupLayoutDlg;
    CTestingBlockDlg TestingBlockDlg;
    CAccountDesk AccountDesk;
    CResultsDatabase ResultsDatabase;
    CASIOControl ASIOControl;
    CStereoProcessing StereoProcessing;

    // The mixer controllers (none while the platform offers no such control).
    std::unique_ptr<IOutputVolume> WaveVolume;
    std::unique_ptr<IOutputVolume> MasterVolume;

    // Paths and names.
    std::string ProgramFolder;  // the current folder at start-up
    std::string WindowsFolder;  // the system folder (none here: empty)
    std::string TokenPath;      // folder of the project's token wave files
    std::string ProjectTitle;
    std::string ImagePath;      // folder of the choice pictures, trailing separator
    int TestCode = 900001;
    std::string TestName = "VOWEL";

    // Task modules.
    int ModuleCount = 0;
    int SelectedModule = 0;
    std::array<int, pv::MaxModules> ModuleCodes{};
    std::array<std::string, pv::MaxModules> ModuleTitles;
    std::array<std::string, pv::MaxModules> ModuleTaskBarFiles;
    std::array<std::string, pv::MaxModules> ModuleFiles;
    std::array<std::string, pv::MaxModules> ModuleSymbols;
    std::array<std::string, pv::MaxModules> ModulePictures2;
    int TaskGroupCount = 0;
    // The group whose task list the task-list screen shows (or last showed):
    // browsing the task bar moves it.
    int CurrentTaskGroup = 0;
    // The task that is open: the one whose settings are in force, which the
    // reports, the printed page, the level steps and the default status
    // files name. It changes only when a task is opened from the task list,
    // a status file is loaded with no task opened (see NameTaskOfStatusFile)
    // or another module is read, never by browsing another group's list.
    // -1 names no task: so it is after a module is read (before, with no
    // task to name, the indices are 0 and name empty entries).
    int OpenedTaskGroup = 0;
    int CurrentTask = 0;  // the open task's index in OpenedTaskGroup
    // Whether a task has been opened from the task list since the module was
    // read, the status file of its own that it loaded (empty when it has
    // none; File > Save writes there until another file is opened or saved)
    // and the project its settings hold.
    struct StatusProject {
        std::string configFile;  // as the settings name it
        int project = -1;        // index in that file's project list
        std::string name;        // the project's name there (empty when unknown)
        bool same(const StatusProject& other) const;
        // "Consonant Test" (the name), or "project 2 of demo.PV" when unknown.
        std::string shown() const;
    };
    bool TaskOpened = false;
    std::string OpenedTaskStatusFile;
    StatusProject OpenedTaskProject;
    // An entry of the open task's record ("" when the indices name no task).
    std::string OpenedTaskEntry(CTaskGroup::Texts CTaskGroup::*entry) const;
    // Records task `task` of group `group` as the task that is open, with the
    // project of the settings now in force.
    void SetOpenedTask(int group, int task, const std::string& ownStatusFile);
    // A name of the task module (a status file, a help page) as a path: a
    // name without a drive lies below the program folder.
    std::string InProgramFolder(const std::string& name) const;
    // Where task `task` of group `group` finds its own status file when it is
    // opened: its TASK_STATUS= entry, lower-cased, below the program folder
    // (a name without ".pvs" names none; "" when the indices name no task).
    std::string TaskOwnStatusFile(int group, int task) const;
    // The test code and name of task `task` of group `group`, when it has a
    // code, as opening it sets them.
    void ApplyTaskCode(int group, int task);
    // After the status file `path` was loaded from the File menu or the
    // command line: with no task opened from the task list, the records name
    // the task whose own status file it is (the first such in the module),
    // with that task's code, or no task when none is.
    void NameTaskOfStatusFile(const std::string& path);
    // The end of a status file name for a task without one of its own:
    // "_MODULE<m>_GROUP<group>_CODE<TestCode>_STATUS.PVS", without the group
    // when `group` names none. With `testCode`, that code in place of the
    // one in force.
    std::string ModuleStatusFileTail(int group) const;
    std::string ModuleStatusFileTail(int group, int testCode) const;
    // Picture measurements of the task bar.
    int LargestPictureHeight = 80;
    int LargestPictureWidth = 150;
    int SecondPictureHeights = 560;
    int FullClientWidth = 0;
    int FullClientHeight = 0;

    // Session and platform.
    int ServerMode = 1;  // 1 central server, 0 local PC
    int LoggedIn = 0;
    int CurrentSessionId = 0;
    std::string CurrentSessionName = "none";
    std::string CurrentAccountId;
    int SerializeEnabled = 1;  // status files are read and written only while set
    int Win9xPlatform = 0;
    int RelocateConfigOnLoad = 0;  // the next status load moves the configuration path here

    // Panes.
    std::string DefaultPage;
    std::string CurrentPage;
    std::string HtmlPage;
    int HtmlNavigatePending = 0;
    int MainRowPercent = 80;
    int RebarShown = 1;
    // The pages of the Help and Module menus (settings of the machine store).
    pv::WebPageAddresses WebPages;

    static std::unique_ptr<CPravolinDoc> CreateObject();
    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true) { modified_ = modified; }
    // A new document keeps every field.
    bool OnNewDocument() { return true; }
    // The GUI installs its host; nullptr removes it. The host must outlive
    // its installation.
    void SetViewHost(DocViewHost* host) { viewHost_ = host; }
    DocViewHost* ViewHost() const { return viewHost_; }
    // Asks the host to lay a pane out again (see DocViewHost); nothing
    // happens without a host.
    void RefreshPane(int outer, int row, int repaint);
    // True when `path` exists or the folder could be made.
    bool EnsureFolder(const std::string& path);
    bool AlwaysTrue() const { return true; }

    // --- document commands ---
    // Before the Options sheet is shown: the pages get the values they show
    // but do not own (level table, talkers, phoneme positions).
    void PrepareOptionsPages();
    // After the Options sheet's OK: shortcut map upper-cased, mixer volumes,
    // the main view refreshed, the chosen level applied in adaptive word
    // training, the document marked modified.
    void FinishOptions();
    // The presentation-level page's volumes on the master and wave-output
    // controllers that are available (the wave output through
    // SetOutputLevel, unroved).
    void ApplyMixerVolumes();
    // Row `row` of the level table (clamped) into the word-training page;
    // ApplyLevelSettings takes CurrentLevelRow (held within the project's
    // rows) and, when the rows carry it, the target score.
    void ApplyLevelRow(int row);
    void ApplyLevelSettings();
    // The level of a run (Begin or the preview): in adaptive word training
    // the row's settings and, with noise, the row's signal-to-noise ratio.
    // What it changes is the listener's, not the task's (KeepTaskLevel).
    void ApplyRunLevel();

    // --- a listener's level and the task's ---
    // The training level in force: the level row and what follows from it.
    // A listener's run, level step or saved state changes it; the task's own
    // status file holds the task's start.
    struct LevelState {
        int row = 0;  // CurrentLevelRow
        int levelIndex = 0, levelMode = 0, similarPhoneme = 0, pageLevel = 0;
        std::array<int, 3> positionModes{};
        double scoreToNextLevel = 0.0;
        double noiseSnrDb = 0.0;
        static LevelState of(const CPravolinDoc& d);
        void applyTo(CPravolinDoc& d) const;
        bool operator==(const LevelState&) const = default;
    };
    // Before a listener's progress comes into the settings (a saved training
    // state, a run, a level step): the level in force is kept as the task's,
    // unless a listener's progress is in force already.
    void KeepTaskLevel();
    // Whether a listener's progress is in force over the task's level.
    bool ListenerLevelInForce() const { return taskLevel_.has_value(); }
    // After an option page's OK: what the tester changed of the level (from
    // `before`) is the task's too. A changed level row brings its row.
    void KeepTesterLevelChanges(const LevelState& before);
    // The task's level again, in place of a listener's (a new log-in).
    void RestoreTaskLevel();
    // "Enable/Disable Training Mode": toggles the confused-pair replay and
    // sets the four feedback switches to its new value.
    void OnTrainingMode();
    bool TrainingModeEnabled() const;
    // The status file the close prompt writes for the task that is open (or
    // task `task` of group `group`), in the program folder's "status" folder.
    std::string DefaultTaskStatusFile() const { return DefaultTaskStatusFile(OpenedTaskGroup, CurrentTask); }
    std::string DefaultTaskStatusFile(int group, int task) const;
    // Called before the program ends; true when it may. A running test asks
    // first; modified settings are offered for the task's default status
    // file; without a test code the framework's own prompt
    // (`frameworkSaveModified`) decides.
    bool SaveModified(const std::function<bool()>& frameworkSaveModified = {});
    // Called before a task's own status file replaces the settings; true
    // when the task may be opened. Settings changed since the last load or
    // save are first offered, as the close prompt offers them, for the
    // default status file of the task that is open (the one they were made
    // in); Cancel keeps them and the task is not opened.
    bool SaveModifiedBeforeTask() { return SaveModifiedBeforeReplace(TaskReplacesChangesPrompt); }
    // The same question for every path that replaces changed settings (a
    // task's status file, a file opened from the File menu, a listener's
    // saved training state): `prompt` says what replaces them. Yes writes
    // them into the default status file of task `task` of group `group`
    // (the task that is open unless given): true when written; No: true;
    // Cancel: false. Settings not changed: true, nothing asked.
    bool SaveModifiedBeforeReplace(const std::string& prompt) {
        return SaveModifiedBeforeReplace(prompt, OpenedTaskGroup, CurrentTask);
    }
    bool SaveModifiedBeforeReplace(const std::string& prompt, int group, int task);
    static constexpr const char* FileReplacesChangesPrompt =
        "The current settings have been changed, and loading the status file %s replaces them.\n\n"
        "Click YES to Save Current Status into a default STATUS file for the current TASK, then load the file.\n\n"
        "Click No to load the file without saving the current STATUS.\n\n"
        "Click Cancel to keep the current settings and not load the file.";
    static constexpr const char* SavedTrainingReplacesChangesPrompt =
        "The current settings have been changed, and the previous training replaces them with the state saved "
        "for this listener.\n\n"
        "Click YES to Save Current Status into a default STATUS file for the current TASK, then continue the "
        "previous training.\n\n"
        "Click No to continue the previous training without saving the current STATUS.\n\n"
        "Click Cancel to keep the current settings for now: the choice is offered again at Begin Test, and no "
        "test begins until it is made.";
    static constexpr const char* TaskReplacesChangesPrompt =
        "The current settings have been changed, and opening this task replaces them with the task's own.\n\n"
        "Click YES to Save Current Status into a default STATUS file for the current TASK, then open this task.\n\n"
        "Click No to open this task without saving the current STATUS.\n\n"
        "Click Cancel to keep the current settings and not open this task.";
    // Loads every status file of `sourceFolder` and stores it in the current
    // format into `targetFolder` (files already there are left alone). A file
    // that cannot be read or written is told, counted and skipped. The
    // settings in force are restored afterwards.
    struct ResaveCounts {
        int processed = 0;
        int saved = 0;
        int skipped = 0;  // a file of that name was already in the target folder
        std::vector<std::string> failed;
    };
    using ResaveProgress = std::function<void(int done, int total, const std::string& name)>;
    ResaveCounts ResaveStatusFiles(const std::string& sourceFolder, const std::string& targetFolder,
                                   const ResaveProgress& progress = {});

    // --- task modules ---
    // Lists the program folder's ".pvi" files (at most 50, by name, the
    // default module first) and reads their headers.
    bool ListTaskModules();
    // Reads the header of module `index`; false when it cannot be read or
    // names fewer than three of code, title and task-bar file.
    bool ReadModuleHeader(int index);
    // Reads the selected module into the group table (false, and the table
    // unchanged, when there is none or it is refused).
    bool LoadCurrentModule();
    // Replaces the group table by the groups of the module file. A file that
    // cannot be read or breaks a rule is refused with a message naming it,
    // and the loaded module stays. The same refusal is said once, however
    // often the module is read again, until a module loads or the listener
    // picks one from the Module menu.
    bool ReadTaskModule(const std::string& path);
    // The eight layout numbers of task group `group` become the task-list
    // screen's.
    void CopyGroupLayout(int group);
    // The Module menu's command 12800 + i: module i becomes the current one.
    void OnSelectModule(int id);
    static constexpr int ModuleMenuFirst = 12800;
    static constexpr int ModuleMenuLast = 12850;
    // The default module, listed first.
    static constexpr const char* DefaultModuleFile = "Corvenal_Predefined_Tasks.pvi";

    // --- HTML pane ---
    // Shows `page` in the HTML pane, which gets all but 2 % of the right
    // column; the main view goes back to its main screen.
    void ShowWebPage(const std::string& page);
    void OnCheckForUpdate();
    void OnReportProblem();
    void OnHowToUse();
    void OnCheckAdditionalModules();
    void OnHowToModifyTest();

    // --- task display settings files ---
    // The task-bar settings from (load) or into a ".tbm" file. Loading gives
    // false and changes nothing when the file does not exist or cannot be
    // decoded (then with a message).
    bool SerializeTaskBarModule(const std::string& path, bool load);
    // The task-list screen settings from or into a layout status file.
    bool SerializeLayoutStatus(const std::string& path, bool load);
    // The subject's own copy of the task-bar settings in the machine store.
    bool SerializeTaskBarRegistry(bool load);
    // Measures the module and group pictures and, with automatic layout,
    // fits the task bar's width and bottom margin to them.
    void FitTaskBarToImages();
    // The current module's ".tbm" file, in the program folder.
    std::string TaskBarModulePath() const;
    // The subject's layout file of task group `group` in the program folder.
    std::string UserTaskSettingsPath(int group) const;
    // The store section of the subject's task-bar settings.
    std::string TaskBarRegistrySection() const;
    // Bytes of the two formats, as they are written, of the document's
    // settings or of other ones (a layout dialog's working copy).
    std::vector<std::uint8_t> TaskBarModuleBytes() const { return TaskBarModuleBytes(TaskGroupLayoutDlg); }
    std::vector<std::uint8_t> LayoutStatusBytes() const { return LayoutStatusBytes(TaskLayoutDlg); }
    std::vector<std::uint8_t> TaskBarModuleBytes(const CTaskGroupLayoutDlg& settings) const;
    std::vector<std::uint8_t> LayoutStatusBytes(const CTaskLayoutDlg& settings) const;
    // Writes those settings into a ".tbm" or layout file (a relative path is
    // taken in the program folder); false when the file cannot be written,
    // and then the file that was there is kept as it was.
    bool StoreTaskBarModule(const std::string& path, const CTaskGroupLayoutDlg& settings) const;
    bool StoreLayoutStatus(const std::string& path, const CTaskLayoutDlg& settings) const;
    // Decodes and checks the bytes; applies them only when all is well.
    // `name` appears in the message of a refused file.
    bool LoadTaskBarModuleBytes(std::vector<std::uint8_t> bytes, const std::string& name);
    bool LoadLayoutStatusBytes(std::vector<std::uint8_t> bytes, const std::string& name);

    // --- accounts, sessions and user files ---
    // The central server's usage page, shown when that mode is chosen.
    static constexpr const char* CentralUsagePage = "https://www.corvenal.example/ovelk/usage.htm";
    // File menu "Log In and/or Select Session": the account service's dialog;
    // a chosen session fills the session fields and the user's names, loads
    // the session user file and the module, and opens the user's task group.
    // True when a session was chosen: the task's level is then in force
    // again (RestoreTaskLevel), never the previous listener's.
    bool OnLogIn();
    // Server menu: switch the mode (asked first; nothing when already in it,
    // nor during a run).
    void OnCentralServer();
    void OnLocalPC();
    void OnSynchronize();
    void OnLogOut();
    // Synchronize and Log Out are offered only in central-server mode with a log-in.
    bool ServerCommandsEnabled() const;
    // The selected module, per session ("users" folder) and across starts.
    // Load: false when the file does not exist; a module that is no longer
    // listed changes nothing. Save: the session file only while logged in.
    bool SerializeAutoLoadFile(bool load);
    bool SerializeUserFile(bool load);
    std::string SessionUserFilePath() const;
    std::string AutoLoadFilePath() const;

    // --- progress data and score comments ---
    // Per stored run of the current task (TestCode) in the session, oldest first.
    std::vector<int32_t> ProgressLevels;  // TYPE (tests) or LEVEL (training)
    std::vector<double> ProgressScores;   // CORRECT(%)
    int ProgressCount = 0;
    // The first and the last run of the progress loaded last (test or
    // training): -100 and no date while no run is loaded.
    double FirstTestScore = -100.0;
    double LastTestScore = -100.0;
    ResultDate FirstTestDate{0.0, false};
    ResultDate LastTestDate{0.0, false};
    // The level of the task group's last evaluation test.
    int PreviousLevelValid = 0;
    int PreviousLevel = 0;
    // 1 while the regular interface is shown (not the task bar's).
    int RegularInterface = 1;
    // False unless logged in; false when the read fails or finds no record.
    bool LoadTestProgress();
    // False unless logged in or when the read fails; an empty list is true.
    bool LoadTrainingProgress();
    // The progress data of the records read, oldest first.
    void TakeProgress(const std::vector<ResultRecord>& records);
    // Progress Charts: the progress over time of the current task (display
    // mode 9) when there is a project, no run, no task list, a log-in and
    // the regular interface, and at least one stored run.
    void OnProgressCharts();
    bool ProgressChartsEnabled() const;
    // Loads the progress of the current task; with at least one run shows it
    // in display mode 9 (true).
    bool ShowProgressOverTime();
    void GetPreviousTestLevel();
    // The comment page for `value` from the current task's score-to-page
    // file, shown in the HTML pane; nothing when there is none.
    void ShowScoreComment(double value);
    // The wave-output and master volume controllers. Machine settings
    // (Pravolin.ini in the program folder): "MasterMixer" names the ALSA
    // control device whose "Master" is used ("default"; empty or "none": no
    // system mixer is ever touched; the environment variable PV_MASTER_MIXER
    // overrides it, and the tests set "none"); "MasterVolumeAtStart" 1 (the
    // default) enables the Master and sets it to its maximum at start, 0
    // leaves it as it is.
    bool CreateMixerControllers();
    void InstallMixerControllers(std::unique_ptr<IOutputVolume> master, std::unique_ptr<IOutputVolume> wave,
                                 bool masterAtStart);
    static std::string MasterMixerName();
    static bool MasterVolumeAtStart();

    // --- configuration file and project list ---
    // Reads the project chosen in SubjectConfigDlg from its configuration
    // file and builds the trial sequence. A failure is shown; the tables
    // keep the previous project and ProjectLoaded is 0.
    bool ReadConfiguration();

    // --- trial sequence and blocks ---
    // The run's trial order from the selected tokens; false (with a message
    // and TrialCount 0) when the number of trials is out of range.
    bool BuildTrialSequence();
    // Paging of the run screen: BlockSize, BlockCount, CurrentBlock.
    void SetUpBlocks();
    // The token of the first trial that answers `choice` and matches the
    // current trial's token in every category row; -1 when none.
    int FindTokenOfChoice(int choice) const;
    // The same against the token of trial position `position`.
    int FindTokenOfChoice(int choice, int position) const;
    // The same for the choice answered at the current trial.
    int FindTokenOfResponse() const;

    // --- status file ---
    // Loads a status file into the document: the whole file is decoded and
    // checked first, so a file that cannot be read, is truncated or holds a
    // value out of range is refused with a message and changes nothing.
    bool LoadStatusFile(const std::string& path);
    // The same for a listener's saved training state: it brings the
    // listener's progress (level, choice sets, blocks and the rest of the
    // record), but the computer's calibration and mixer volumes stay as they
    // are (see CalibrationFields). Its configuration is the one of this
    // program folder, as a task's own status file's is: the state may have
    // been written in a folder since moved or copied.
    bool LoadListenerState(const std::string& path);
    // Writes the status file through a temporary file and a rename.
    bool SaveStatusFile(const std::string& path);
    // The same for a listener's saved training state (a run's level step).
    // The mark of the tester's unsaved changes stays as it was. A file
    // there that is no sound status record is kept aside first (and said);
    // when it cannot be, nothing is written.
    bool SaveListenerState(const std::string& path);
    // The same for the File menu's Save and Save As and the default status
    // files of the changed-settings prompts: the settings in force, but the
    // level as the task's own status file held it while a listener's
    // progress is in force (a task's file never carries a listener's level).
    // Into a listener's saved state that a level step wrote (a state loaded
    // as the settings, say) it writes the level that step left there.
    bool SaveTaskSettingsFile(const std::string& path);
    // The project of the settings in force.
    StatusProject CurrentProject() const;
    // The project a status file holds, read from the head of its record
    // without loading it; false when the file cannot be read.
    bool ReadStatusProject(const std::string& path, StatusProject& project) const;
    // With a task open: the message that refuses `path` (to be loaded, or
    // written with the settings in force) because it holds another project
    // than the task's, or when the settings to be written hold another;
    // empty when the file may be used. `writing` says which.
    std::string TaskProjectRefusal(const std::string& path, bool writing) const;
    // The status record: stored into a writer, or decoded from a reader,
    // checked and applied (false, and nothing changed, when it cannot be).
    // Nothing happens while SerializeEnabled is 0.
    void Serialize(pv::ArchiveWriter& archive);
    bool Serialize(pv::ArchiveReader& archive, const std::string& name);
    // The record in memory, in the status file's layout.
    std::vector<std::uint8_t> StatusFileBytes();
    // Decodes and applies status-file bytes; `name` is used in messages.
    bool LoadStatusBytes(std::vector<std::uint8_t> bytes, const std::string& name);

    // --- stimulus preparation and playback ---
    // Each builds the stimulus through the switched processing steps (temporary
    // wave files in the program folder) and plays it; 1 when it was played,
    // 0 after a failure message.
    int PlayCurrentStimulus();
    // The same for token t (a trial's token after its position has moved on).
    int PlayTokenStimulus(int t);
    // Said (once per run, see LevelClipTold) when the designated level drives
    // a token beyond full scale: %.1f designated level, %s the token, %zu
    // clipped samples, %.1f dB beyond full scale.
    static constexpr const char* MsgLevelClips =
        "The designated sound level of %.1f dB SPL drives the token %s beyond full scale: %zu of its samples "
        "are clipped (%.1f dB too loud), so the listener hears it distorted. Lower the Designated Sound Level "
        "or check the Sound Level of the calibration. This is said once in each run.";
    int PlayStimulusFile(std::string name);
    int PlayStimulusByIndex(int index);
    // Plays one wave file through the wave output and waits for its end (or
    // AbortPlayback), pumping events. False when it cannot be loaded or has
    // no playable format.
    bool PlayWaveAndWait(std::string path);
    // Wave-output volumes = calibrated volumes / factor (factor >= 1).
    void SetOutputLevel(double factor);
    // Cleared when a sound starts; a stop handler sets it to end the wait.
    int AbortPlayback = 0;

    // --- run, answers and feature analysis ---
    // What the bookkeeping of one answer found.
    struct AnswerOutcome {
        bool accepted = false;   // the position was a trial of the run
        bool scored = false;     // this answer was scored (the first at its position)
        bool correct = false;    // the response is the position's correct choice
        bool retry = false;      // repeat until correct: wrong, the trial is presented again
        int correctChoice = -1;  // the correct choice of the position's token
    };
    // Clears the answer tables of a new run that the trial sequence leaves
    // (responses, score history, rating sums, attempts, counter values) and
    // the notes of the run before.
    void ResetRunAnswers();
    // The answer `response` at CurrentTrial, read at counter value
    // `answerCount`: reaction time, response, score, confusion matrix,
    // feature analysis and score history. `choiceToken` is the token on each
    // button (word training). Only the first answer at a position is scored
    // and stored; with RepeatUntilCorrect a wrong one counts an attempt and
    // asks for the trial again.
    AnswerOutcome ScoreAnswer(int response, std::int64_t answerCount,
                              const std::array<int, pv::MaxChoices>& choiceToken);
    // Category counts of the answer stored at CurrentTrial.
    void CountCategoryAnswer();
    // The correct choice of trial position `pos`: the one it was scored
    // against once answered, else its token's TokenAnswer; -1 outside the run.
    int CorrectAnswerAt(int pos) const;
    // CurrentTrial += 1; true when the run is then over.
    bool AdvanceTrial();
    // The run is over: every trial answered, or the session's number of
    // trials reached in word training or with the confused-pair replay.
    bool RunIsOver() const;
    // Trials of the run as the progress bar counts them.
    int SessionLength() const;
    // Adds the answer at CurrentTrial to every feature's class matrix and
    // recomputes their percent correct and information transmitted. 0 when
    // the analysis is off (nothing changes), else 1.
    int UpdateFeatureAnalysis();

    // --- results, reports and database ---
    // Appends the result report of the run to the named file and returns
    // true; an empty name or a file that cannot be written is told to the
    // user and gives false. A name that is not absolute is a file of the
    // "result" folder. `now` is the time printed as the data collection time.
    bool WriteResultReport(std::string fileName);
    bool WriteResultReport(std::string fileName, std::time_t now);
    // Appends the response list of a complete run (false without writing for
    // an incomplete one).
    bool AppendResponseList(std::string fileName);
    bool AppendResponseList(std::string fileName, std::time_t now);
    // Everything the report and the response list show (results/ReportFiles.h).
    pv::ResultReportInput ReportInput() const;
    // The session's result file in the "result" folder, upper-cased:
    // "<account>_<session>.PVR" in central-server mode, else "<session>.PVR".
    std::string SessionResultFileName() const;
    // The result files of a finished run, in this order: the report to the
    // session's file and to "OVELK_BACKUP.PVR", the response list to
    // "OVELK_ALL.PVR". Each failure is told to the user; the others go on.
    void WriteRunResultFiles();
    // The database record of the finished run (tests: the notes code and
    // comments of TestNotesDlg and the confusion matrix text); `runSeconds`
    // is the run's length, `dateDays` the record's date.
    ResultRecord RunResultRecord(long long runSeconds, double dateDays) const;
    // The category text stored with the task definition.
    std::string ResultCategoryText() const;
    // Stores the finished run in the results database (task definition and
    // record, the upgrade once when the database has an older layout) and
    // tells the user about every failure. 1 when the record was stored.
    int SaveRunToResultsDatabase(long long runSeconds);
    // Fills AccumulatedMatrix from the stored matrices of the tracked
    // phoneme (MATRIX_CODE=) of the current session; AccumulatedMatrixValid
    // tells whether there was one.
    void LoadAccumulatedMatrix();

private:
    // The fresh-document values of the embedded settings objects.
    void SetStereoAndOutputDefaults();
    void SetFontPageDefaults();
    void SetTextToSpeechDefaults();
    void SetButtonPageDefaults();
    void SetTrainingPageDefaults();
    void SetStimulusPageDefaults();
    void SetVolumePageDefaults();
    void SetLayoutPageDefaults();
    void SetCalibrationPageDefaults();
    void SetWordTrainingPageDefaults();
    void SetTaskLayoutDefaults();
    void SetTaskGroupLayoutDefaults();
    void SetRemainingDefaults();

    bool writeModuleUserFile(const std::string& path) const;
    // The listed module a user file names; -2 no file, -1 unreadable or not listed.
    int readModuleUserFile(const std::string& path) const;
    void switchServerMode(int mode, const std::string& page);

    // Says why a module is refused, unless that refusal was the last said.
    void sayModuleRefusal(const std::string& text);

    DocViewHost* viewHost_ = nullptr;
    bool modified_ = false;
    bool keepCalibration_ = false;  // a load keeps the calibration in force (LoadListenerState)
    // The task's level while a listener's progress is in force; empty when
    // the level in force is the task's (as a status file loaded it).
    std::optional<LevelState> taskLevel_;
    // The level of each listener's saved state as a run's level step last
    // wrote it (by the file's resolved path): a save of the settings into
    // that file writes this level, never an older one, whoever is logged in.
    // A level the tester chooses afterwards is the settings' own again.
    std::map<std::string, LevelState> steppedStates_;
    bool writeStatusFile(const pv::ArchiveWriter& writer, const std::string& path);
    // Why the status record that `archive` holds would be refused (the
    // message, naming it `name`); empty when it can be loaded.
    std::string StatusRecordRefusal(const pv::ArchiveReader& archive, const std::string& name);
    // Tells why a status file was refused; `spoiled` when its content is.
    // While a listener's state is loaded, the message says what follows.
    void refuseStatusFile(std::string text, bool spoiled);
    std::string listenerStateLoading_;  // the listener's state being loaded (LoadListenerState)
    std::string moduleRefusalSaid_;  // the module refusal said last, until a module loads
    std::string readModule_;         // the module file the group table was read from
};
