#pragma once
// The single main window: menus, status bar and two nested splitters with
// the task bar on the left and, on the right, the main view above the HTML
// pane. Menu items, shortcuts and buttons dispatch command ids through the
// frame's command table; its update rules decide enabled and checked states.
#include <QMainWindow>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "document/DocViewHost.h"
#include "platform/CommandTable.h"
#include "run/ui/RunFrameHost.h"

class CPravolinDoc;
class CTextToSpeechDialog;
class CPravolinView;
class CTaskBarView;
class CShowHtmlView;
class CLockSplitterWnd;
class CProjectBar;
class QAction;
class QIcon;
class QLabel;
class QMenu;
class QToolBar;

// Command ids of the File and Help menus.
namespace pvcmd {
inline constexpr int FileOpen = 57601;
inline constexpr int FileSave = 57603;
inline constexpr int FileSaveAs = 57604;
inline constexpr int FilePrintSetup = 57606;
inline constexpr int FileMruFirst = 57616;  // recent file i is FileMruFirst + i
inline constexpr int RecentFileCount = 4;
inline constexpr int FileMruLast = FileMruFirst + RecentFileCount - 1;
inline constexpr int AppAbout = 57664;
inline constexpr int AppExit = 57665;
inline constexpr int LoadConfiguration = 32778;
inline constexpr int TextToSpeechModule = 32990;  // "&Advanced/&Text-to-Speech Module..."
inline constexpr int ClipTest = 32894;            // Ctrl+T only
// Accounts and the server mode.
inline constexpr int LogIn = 32885;
inline constexpr int CentralServer = 32886;
inline constexpr int LocalPC = 32887;
inline constexpr int Synchronize = 32888;
inline constexpr int LogOut = 32889;
inline constexpr int ProgressCharts = 32872;
// Control menu.
inline constexpr int ViewToolBar = 59392;
inline constexpr int ViewStatusBar = 59393;
inline constexpr int ViewReBar = 59396;
inline constexpr int ToggleFullScreen = 32906;
inline constexpr int Escape = 32908;
inline constexpr int PredefinedTaskControls = 32892;
inline constexpr int PredefinedTaskbarControls = 32895;
// Module menu.
inline constexpr int OpenModuleInNotepad = 32904;
// Help menu and help requests.
inline constexpr int CheckForUpdate = 32919;
inline constexpr int ReportProblem = 32920;
inline constexpr int HowToUse = 32924;
inline constexpr int CheckAdditionalModules = 32925;
inline constexpr int HowToModifyTest = 32926;
inline constexpr int HelpFinder = 57667;
inline constexpr int HelpIndex = 57671;
inline constexpr int ContextHelp = 57669;
inline constexpr int Help = 57670;
// Run commands of the toolbar.
inline constexpr int PrintResults = 57608;
inline constexpr int PreviewTokens = 32817;
inline constexpr int SetupAsio = 32930;
inline constexpr int StereoProcessing = 32931;
inline constexpr int BinauralCalibration = 32932;
// The document's commands.
inline constexpr int Options = 32866;
inline constexpr int CalibrationAndOthers = 32787;
inline constexpr int EncodeConfiguration = 32874;
inline constexpr int TrainingMode = 32819;
inline constexpr int SelectBlock = 32915;
inline constexpr int ResaveStatusFiles = 32927;
// Main view commands that open the document's windows.
inline constexpr int SelectSounds = 32841;
inline constexpr int SpeechProcessor = 32790;
}  // namespace pvcmd

// Help requests (the classic help commands) and the help pages they open.
namespace pvhelp {
inline constexpr unsigned Contents = 0;    // the default topic
inline constexpr unsigned Context = 1;     // data: a help id
inline constexpr unsigned Finder = 11;     // the contents
// The help context of a help id: the first pair of the map that matches;
// -1 when the id has none.
int contextOf(unsigned helpId);
// The program's own page of a help context (0: the contents page).
std::string pageOf(int context);
}  // namespace pvhelp

// The frame is the document's view host (pane refreshes, the project
// selector after a status file) and the run's frame host (project bar and
// status bar).
class CMainFrame : public QMainWindow, public DocViewHost, public RunFrameHost {
    Q_OBJECT
public:
    explicit CMainFrame(CPravolinDoc& doc, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CPravolinDoc& document() { return doc_; }
    pv::CommandTable& commands() { return commands_; }

    CPravolinView* view() const { return view_; }
    CTaskBarView* taskBar() const { return taskBar_; }
    CShowHtmlView* htmlView() const { return htmlView_; }
    CLockSplitterWnd* OuterSplitter() const { return outer_; }
    CLockSplitterWnd* InnerSplitter() const { return inner_; }
    bool SplittersReady() const { return splittersReady_; }

    // The menu item bound to a command id (nullptr when none).
    QAction* action(int id) const;
    // The key-only command bound to an id (nullptr when none).
    QAction* keyAction(int id) const;
    // Asked before the window closes; false keeps the program open.
    void setCloseGuard(std::function<bool()> guard) { closeGuard_ = std::move(guard); }
    // Ctrl+Shift+Alt+A: the folder pair, then every status file re-saved.
    void OnResaveStatusFiles();
    QMenu* fileMenu() const { return fileMenu_; }
    QMenu* helpMenu() const { return helpMenu_; }
    QMenu* testMenu() const { return testMenu_; }
    QMenu* serverMenu() const { return serverMenu_; }
    QMenu* controlMenu() const { return controlMenu_; }
    QMenu* moduleMenu() const { return moduleMenu_; }
    // The module items of the Module menu, module k at k.
    const std::vector<QAction*>& moduleActions() const { return moduleActions_; }

    // The panes' start-up once the frame is complete: the main view's, the
    // HTML pane's first page, the task bar drawn and the panes sized.
    void InitialUpdate();
    // Removes the module items and adds one per listed module, the selected
    // one checked.
    void BuildModuleMenu() override;

    // Full-screen mode: bars and menu hidden, the window over the whole
    // screen; off again, the bars' visibility and the window come back.
    void ToggleFullScreen();
    bool FullScreen() const { return FullScreen_ != 0; }
    void OnEscape();

    // A help request: `command` one of pvhelp's, `data` the help id of a
    // context request. Shows our help page for it in the HTML pane; returns
    // the page.
    std::string WinHelp(unsigned data, unsigned command);
    // The help id of the active window (a dialog's own, else 0).
    unsigned activeHelpId() const;

    // Shift+F9 and Shift+F10: the task-list and task-bar layout dialogs.
    void OnPredefinedTaskControls();
    void OnPredefinedTaskbarControls();

    // The pane whose commands the toolbar reaches first: 0 the task bar,
    // 1 the main view, 2 the HTML pane.
    int activePane() const { return activePane_; }
    QMenu* advancedMenu() const { return advancedMenu_; }

    // Shows the recent status files in the File menu, most recent first.
    void setRecentFiles(const std::vector<std::string>& files);
    // Recomputes every bound item's enabled and checked state.
    void updateCommandStates();
    // Sizes the panes from the document: the task-bar column, and the main
    // view's share of the right column (all of it during a run). Outside a
    // run the main view keeps at least MainViewMinimumHeight, however small
    // its share, in a column higher than that.
    void layoutPanes();
    // The logo of the main screen (120 pixels high) with room around it.
    static constexpr int MainViewMinimumHeight = 160;

    // --- project bar ---
    // The toolbar (empty until buttons are added), the rebar holding the
    // project bar, and the four status-bar panes.
    QToolBar* ToolBar() const { return toolBar_; }
    QToolBar* ReBar() const { return reBar_; }
    CProjectBar* ProjectBar() const { return projectBar_; }
    QLabel* StatusPane(int pane) const;
    // Adds a toolbar button for command `id`: the menu item's action when
    // the id has one (so both share their state), else a new action bound
    // to the command table whose state updateCommandStates() keeps.
    QAction* addToolBarCommand(int id, const QString& text, const QIcon& icon);
    // The toolbar's picture `index` from the normal, hot and disabled
    // picture strips (null when the strips are missing).
    static QIcon ToolBarIcon(int index);

    // Shows the "Subject and Configuration" dialog; on OK trims the
    // subject's names and, when the chosen project was read, refills the
    // project selector.
    void OnLoadConfiguration();
    // A project chosen in the selector: read it, or, when it cannot be
    // read, keep the previous project (its message has been shown).
    void OnProjectSelected(int index);
    // Fills the selector with the subject dialog's project list and shows
    // its chosen project.
    void FillProjectSelector(bool enable);

    // DocViewHost
    void RefreshPane(int outer, int row, int repaint) override;
    // The "Text-to-Speech Module" window, modal; the document is modified on OK.
    void ShowTextToSpeechDialog() override;
    // Stands in for the modal showing when set (tests): true for OK.
    std::function<bool(CTextToSpeechDialog&)> TextToSpeechDialogOverride;
    void ModuleSelected() override;
    void LayoutPanes() override { layoutPanes(); }
    void ShowProjectSelector(const std::vector<std::string>& names, int chosen) override;
    // RunFrameHost
    void EnableProjectSelector(bool enable) override;
    bool ProjectSelectorEnabled() const override;
    void SelectProject(int index) override;
    int SelectedProject() const override;
    void SetProgressRange(int maximum) override;
    void SetProgressPos(int position) override;
    void SetRunText(const std::string& text) override;
    void SetStatusPaneText(int pane, const std::string& text) override;
    // --- end project bar ---

    // What F2 says while Begin Test waits for a listener's log-in.
    static constexpr const char* LogInFirstText =
        "A listener must log in before a test can begin: choose File > Log In and/or Select Session (the "
        "first button of the toolbar), then Begin Test (F2).";

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // F2 comes here only while Begin Test is disabled (an enabled Begin Test
    // takes it as its shortcut); before a log-in it says so.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Whether the input event for `receiver` is one that a sound of a run
    // serves at once (every other input made during the sound is dropped):
    // the toolbar's Stop and Pause, the Test menu as far as its Stop and
    // Pause, and Escape.
    bool servedDuringSound(QObject* receiver, QEvent* event) const;
    QAction* bindKey(int id, const QKeySequence& shortcut);
    QAction* bind(QMenu* menu, int id, const QString& text, const QKeySequence& shortcut = {});
    // The Advanced menu, made before the Help menu when there is none yet.
    QMenu* makeAdvancedMenu();
    void updateMenu(QMenu* menu);
    void updateAction(QAction* a);
    void createProjectBar();
    // The log-in, log-out and server commands in the File and Server menus
    // and the account service's dialog; the Test menu's result screens of
    // earlier runs.
    void createAccountCommands();
    void addResultScreenCommands();
    // The toolbar's buttons with their pictures, in groups between separators.
    void fillToolBar();
    void removeAccountPicker();
    // The Advanced menu's multi-channel output, stereo processing and
    // binaural calibration commands.
    void createAdvancedMenu();
    void followViewRunBar();
    void createFrameMenus();
    void registerFrameCommands();
    void forwardRunCommands();
    void trackActivePane(QWidget* now);
    // The task bar's column width for a frame client of W x H, fitting the
    // task-bar settings to the pictures when automatic layout is on.
    int fitTaskBarColumn(int W, int H);
    // The document's commands: Options, training mode and the other
    // settings windows of the Advanced and Test menus.
    void createDocumentCommands();

    CPravolinDoc& doc_;
    pv::CommandTable commands_;
    std::map<int, QAction*> actions_;
    std::map<int, QAction*> keyActions_;
    std::function<bool()> closeGuard_;
    bool ending_ = false;  // the close waits for the printed pages
    QMenu* fileMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QMenu* testMenu_ = nullptr;
    QMenu* serverMenu_ = nullptr;
    QMenu* controlMenu_ = nullptr;
    QMenu* moduleMenu_ = nullptr;
    std::vector<QAction*> moduleActions_;
    QAction* escapeAction_ = nullptr;
    int FullScreen_ = 0;
    int WasZoomed = 0;
    int activePane_ = 1;
    QMenu* advancedMenu_ = nullptr;
    QAction* recentPlaceholder_ = nullptr;  // "Recent File", disabled, while the list is empty
    QAction* recentSeparator_ = nullptr;    // after the recent files, before Print Setup
    std::vector<QAction*> recentActions_;
    CLockSplitterWnd* outer_ = nullptr;
    CLockSplitterWnd* inner_ = nullptr;
    CTaskBarView* taskBar_ = nullptr;
    CPravolinView* view_ = nullptr;
    CShowHtmlView* htmlView_ = nullptr;
    bool splittersReady_ = false;
    bool updatingStates_ = false;
    // project bar
    QToolBar* toolBar_ = nullptr;
    QToolBar* reBar_ = nullptr;
    CProjectBar* projectBar_ = nullptr;
    QLabel* statusPanes_[4] = {};
    std::vector<QAction*> toolBarOnly_;  // toolbar actions without a menu item
    bool viewSelectorEnabled_ = true;    // the view's selector switch last followed
};
