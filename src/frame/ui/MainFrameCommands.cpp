// The frame's own commands: the Control, Module and Help menus, full-screen
// mode, the help map, the run commands of the toolbar reaching the main view
// from another pane, and the start-up work of the panes.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <functional>

#include "document/PravolinDoc.h"
#include "frame/ui/LockSplitterWnd.h"
#include "frame/ui/MainFrame.h"
#include "frame/ui/ShowHtmlView.h"
#include "frame/ui/TaskBarView.h"
#include "platform/CNumbers.h"
#include "platform/DesktopLauncher.h"
#include "platform/Path.h"
#include "platform/Text1252.h"
#include "run/ui/PravolinView.h"

// ---- help map ----------------------------------------------------------------

namespace pvhelp {

namespace {

// Help id -> context, searched in this order (the second 307 is never reached).
constexpr std::pair<unsigned, int> HelpContextMap[] = {
    {57600, 1},  {57601, 2},  {57603, 3},  {57635, 4},  {57634, 5},  {57637, 6},  {57607, 7},  {57664, 8},
    {57609, 9},  {149, 10},   {208, 111},  {171, 112},  {174, 113},  {172, 114},  {175, 115},  {178, 116},
    {207, 121},  {176, 123},  {177, 122},  {304, 13},   {132, 15},   {100, 14},   {313, 16},   {382, 17},
    {130, 18},   {150, 19},   {307, 20},   {425, 21},   {307, 10},   {145, 10},   {169, 10},   {134, 10},
    {306, 10},   {146, 10},   {165, 10},   {167, 10},   {309, 10},
};

}  // namespace

// Compares only the low 16 bits of the id with the map and returns the first match, or -1 when the
// id is not listed. For example 65668 is 65536 + 132, so it is masked to 132 and gives context 15.
int contextOf(unsigned helpId) {
    const unsigned id = helpId & 0xFFFF;
    for (const auto& [key, context] : HelpContextMap)
        if (key == id) return context;
    return -1;
}

// Zero and negative contexts both fall back to the index page, so callers can pass on the -1 of
// contextOf untested. Context 15 gives context_15.htm.
std::string pageOf(int context) {
    return context > 0 ? pv::localHelpPage(pv::format("context_%d.htm", context)) : pv::localHelpPage("index.htm");
}

}  // namespace pvhelp

// Turns a help request into a page, hands the page to the document for the pane and returns it.
// Only the Context command looks at data; any other command leaves the context at -1 and ends at
// index.htm. A window whose helpId is 132 gets context_15.htm, while 0, the id of a window without
// help of its own, is not in the map and also leads to the index.
std::string CMainFrame::WinHelp(unsigned data, unsigned command) {
    const int context = command == pvhelp::Context ? pvhelp::contextOf(data) : -1;
    const std::string page = pvhelp::pageOf(context);
    // Our help pages are shown in our own pane, which needs no program of the
    // desktop; outside a run the pane gets the room of a web page. During a
    // run the pane stays closed and shows the page after the run.
    doc_.HtmlPage = page;
    // The page and this mark must both be in the document before the refresh below, so that the
    // pane finds them when it is refreshed.
    doc_.HtmlNavigatePending = 1;
    if (!doc_.Running) {
        doc_.MainRowPercent = 2;
        layoutPanes();
    }
    doc_.RefreshPane(1, 1, 1);
    return page;
}

// A modal dialog goes before the active window, so F1 pressed in a dialog asks for that dialog's
// page. A window without the helpId property yields an invalid QVariant, whose toUInt is 0, the
// same answer as for no window at all; WinHelp then shows the index.
unsigned CMainFrame::activeHelpId() const {
    const QWidget* w = QApplication::activeModalWidget();
    if (!w) w = QApplication::activeWindow();
    return w ? w->property("helpId").toUInt() : 0;
}

// ---- menus -------------------------------------------------------------------

void CMainFrame::createFrameMenus() {
    controlMenu_ = menuBar()->addMenu(tr("&Control"));
    controlMenu_->setObjectName("ControlMenu");
    bind(controlMenu_, pvcmd::ViewToolBar, "&Toolbar");
    bind(controlMenu_, pvcmd::ViewStatusBar, "&Status Bar");
    bind(controlMenu_, pvcmd::ViewReBar, "&ReBar Controls");
    bind(controlMenu_, CPravolinView::RefreshScreenId, "Re&fresh the Screen", QKeySequence(Qt::CTRL | Qt::Key_F));
    controlMenu_->addSeparator();
    bind(controlMenu_, pvcmd::ToggleFullScreen, "Toggle Full &Screen Mode", QKeySequence(Qt::Key_F11));
    controlMenu_->addSeparator();
    bind(controlMenu_, pvcmd::PredefinedTaskControls, "Predefined &Task Controls", QKeySequence(Qt::SHIFT | Qt::Key_F9));
    bind(controlMenu_, pvcmd::PredefinedTaskbarControls, "Predefined Task&bar Controls",
         QKeySequence(Qt::SHIFT | Qt::Key_F10));

    moduleMenu_ = menuBar()->addMenu(tr("&Module"));
    moduleMenu_->setObjectName("ModuleMenu");
    bind(moduleMenu_, pvcmd::OpenModuleInNotepad, "&Open Current Module with Notepad");
    bind(moduleMenu_, pvcmd::CheckAdditionalModules, "Check Additional Modules from WebSite");
    // BuildModuleMenu appends its entries at the end of this menu, so the modules stand below this
    // separator.
    moduleMenu_->addSeparator();

    // createAccountCommands inserts the Server menu in front of this menu's action, so the Help
    // menu has to exist before that call.
    helpMenu_ = menuBar()->addMenu(tr("&Help"));
    bind(helpMenu_, pvcmd::HelpFinder, "&Help Topics");
    helpMenu_->addSeparator();
    bind(helpMenu_, pvcmd::HowToUse, "&How to Use");
    bind(helpMenu_, pvcmd::HowToModifyTest, "How to Modify the &Test");
    bind(helpMenu_, pvcmd::CheckAdditionalModules, "Check Additional &Module");
    bind(helpMenu_, pvcmd::CheckForUpdate, "Check for &Update");
    bind(helpMenu_, pvcmd::ReportProblem, "Report a &Problem");
    helpMenu_->addSeparator();
    bind(helpMenu_, pvcmd::AppAbout, "&About...");

    // Keys without a menu item.
    escapeAction_ = new QAction(this);
    escapeAction_->setShortcut(QKeySequence(Qt::Key_Escape));
    escapeAction_->setEnabled(false);  // only full-screen mode takes Esc from the panes
    connect(escapeAction_, &QAction::triggered, this, [this] { commands_.dispatch(pvcmd::Escape); });
    // The action stands in no menu, so it must be added to the frame itself before Qt watches its
    // shortcut.
    addAction(escapeAction_);
    for (auto [id, key] : {std::pair{pvcmd::Help, QKeySequence(Qt::Key_F1)},
                           std::pair{pvcmd::ContextHelp, QKeySequence(Qt::SHIFT | Qt::Key_F1)}}) {
        auto* a = new QAction(this);
        a->setShortcut(key);
        // The init capture makes a copy of id, because C++17 does not let a lambda capture a
        // structured binding by its name. The copy also outlives the loop.
        connect(a, &QAction::triggered, this, [this, id = id] { commands_.dispatch(id); });
        addAction(a);
    }
}

// Fills the table through which menu items and keys reach their work by id. The first function of
// an entry does the work; the optional second one reports the enabled and checked state from the
// present values of frame and document.
void CMainFrame::registerFrameCommands() {
    pv::CommandTable& t = commands_;
    // isHidden tells whether the bar itself was hidden, whereas isVisible would also be false
    // while the whole frame is off the screen. Toggle and check mark use the same test and
    // therefore agree.
    t.add(pvcmd::ViewToolBar, [this] { toolBar_->setVisible(toolBar_->isHidden()); },
          [this](pv::CommandState& s) { s.checked = !toolBar_->isHidden(); });
    t.add(pvcmd::ViewStatusBar, [this] { statusBar()->setVisible(statusBar()->isHidden()); },
          [this](pv::CommandState& s) { s.checked = !statusBar()->isHidden(); });
    // The rebar follows the document's switch; the frame lays itself out again.
    t.add(pvcmd::ViewReBar, [this] {
        doc_.RebarShown = doc_.RebarShown ? 0 : 1;
        reBar_->setVisible(doc_.RebarShown != 0);
        layoutPanes();
    }, [this](pv::CommandState& s) { s.checked = doc_.RebarShown != 0; });
    t.add(pvcmd::ToggleFullScreen, [this] { ToggleFullScreen(); },
          [this](pv::CommandState& s) { s.checked = FullScreen_ != 0; });
    t.add(pvcmd::Escape, [this] { OnEscape(); });
    // Both layout commands are off during a run, because accepting either dialog replaces layout
    // settings in the document and refreshes a pane.
    t.add(pvcmd::PredefinedTaskControls, [this] { OnPredefinedTaskControls(); },
          [this](pv::CommandState& s) { s.enabled = !doc_.Running; });
    t.add(pvcmd::PredefinedTaskbarControls, [this] { OnPredefinedTaskbarControls(); },
          [this](pv::CommandState& s) { s.enabled = !doc_.Running; });

    t.add(pvcmd::OpenModuleInNotepad, [this] {
        // The state function only asks whether there are modules at all, so the selection is
        // checked here before it becomes an index. With a ModuleCount of 3 the values 0 to 2 pass.
        if (doc_.SelectedModule < 0 || doc_.SelectedModule >= doc_.ModuleCount) return;
        const std::string file = pv::path::resolve(doc_.ModuleFiles[static_cast<std::size_t>(doc_.SelectedModule)],
                                                   doc_.ProgramFolder);
        if (!CShowHtmlView::openExternal(pv::path::fileUrl(file)))
            pv::sayNotOpened("The module file could not be opened in a text editor", file);
    }, [this](pv::CommandState& s) { s.enabled = doc_.ModuleCount > 0; });
    // One pair of functions serves the whole id range: an id minus ModuleMenuFirst is the module's
    // index. With two modules only the first two ids are enabled, and only outside a run.
    t.addRange(CPravolinDoc::ModuleMenuFirst, CPravolinDoc::ModuleMenuLast,
               [this](int id) {
                   if (!doc_.Running) doc_.OnSelectModule(id);
               },
               [this](int id, pv::CommandState& s) {
                   s.enabled = id - CPravolinDoc::ModuleMenuFirst < doc_.ModuleCount && !doc_.Running;
                   s.checked = id - CPravolinDoc::ModuleMenuFirst == doc_.SelectedModule;
               });

    t.add(pvcmd::CheckForUpdate, [this] { doc_.OnCheckForUpdate(); });
    t.add(pvcmd::ReportProblem, [this] { doc_.OnReportProblem(); });
    t.add(pvcmd::HowToUse, [this] { doc_.OnHowToUse(); });
    t.add(pvcmd::CheckAdditionalModules, [this] { doc_.OnCheckAdditionalModules(); });
    t.add(pvcmd::HowToModifyTest, [this] { doc_.OnHowToModifyTest(); });
    t.add(pvcmd::HelpFinder, [this] { WinHelp(0, pvhelp::Finder); });
    t.add(pvcmd::HelpIndex, [this] { WinHelp(0, pvhelp::Finder); });
    t.add(pvcmd::Help, [this] { WinHelp(activeHelpId(), pvhelp::Context); });
    // The pointer-driven help mode has no counterpart here: the same page.
    t.add(pvcmd::ContextHelp, [this] { WinHelp(activeHelpId(), pvhelp::Context); });
}

// The toolbar's commands reach the main view from every pane: the view
// becomes the active pane first. The task bar keeps Begin Test to itself and does nothing
// with it.
void CMainFrame::forwardRunCommands() {
    // One row per command: its id, the view's method to call and a way to ask for its state. The
    // state is a std::function and not a second method pointer because printing works its state
    // out from the document.
    struct Run {
        int id;
        void (CPravolinView::*entry)();
        std::function<pv::CommandState(CPravolinView&)> state;
    };
    const Run runs[] = {
        {CPravolinView::BeginTestId, &CPravolinView::BeginTest, [](CPravolinView& v) { return v.BeginTestState(); }},
        {CPravolinView::StopTestId, &CPravolinView::StopTest, [](CPravolinView& v) { return v.StopTestState(); }},
        {CPravolinView::PauseTestId, &CPravolinView::PauseTest, [](CPravolinView& v) { return v.PauseTestState(); }},
        {CPravolinView::ConfusionMatrixId, &CPravolinView::ShowConfusionMatrix,
         [](CPravolinView& v) { return v.ConfusionMatrixState(); }},
        {CPravolinView::PreviewTokensId, &CPravolinView::PreviewTokens,
         [](CPravolinView& v) { return v.PreviewTokensState(); }},
        {CPravolinView::PrintDirectId, &CPravolinView::PrintResults,
         [](CPravolinView& v) {
             pv::CommandState s;
             s.enabled = v.document().ProjectLoaded == 1;
             return s;
         }},
    };
    for (const Run& r : runs) {
        // Both lambdas copy r, since the table keeps them after this method has returned and the
        // local array is gone.
        commands_.add(
            r.id,
            [this, r] {
                // Pane 0 is the task bar in the numbering of trackActivePane. Begin Test still
                // works from the main view (1) and the web pane (2).
                if (r.id == CPravolinView::BeginTestId && activePane_ == 0) return;
                if (activePane_ != 1) {
                    // The number is set here as well as the focus, so it is right even if the view
                    // cannot take the focus at this moment.
                    activePane_ = 1;
                    view_->setFocus();
                }
                (view_->*r.entry)();
            },
            [this, r](pv::CommandState& s) { s = r.state(*view_); });
    }
}

// Climbs from the given widget through its parents until it meets one of the three panes, so a
// button inside the main view counts as the main view. A null pointer or a widget outside the
// panes, such as one in the toolbar, matches nothing and leaves the last active pane in force.
void CMainFrame::trackActivePane(QWidget* now) {
    for (QWidget* w = now; w; w = w->parentWidget()) {
        if (w == taskBar_) activePane_ = 0;
        else if (w == view_) activePane_ = 1;
        else if (w == htmlView_) activePane_ = 2;
        else continue;
        return;
    }
}

// Replaces the module entries with one checkable action per module of the document. Module k gets
// the id ModuleMenuFirst + k, which the range registered in registerFrameCommands turns back into
// k. The method needs the menu made by createFrameMenus.
void CMainFrame::BuildModuleMenu() {
    for (QAction* a : moduleActions_) {
        moduleMenu_->removeAction(a);
        // Deletion waits until control is back in the event loop, so an action whose own triggered
        // signal led here is not destroyed while it is still emitting.
        a->deleteLater();
    }
    // The pointers have to go along with the actions, because ModuleSelected walks this list.
    moduleActions_.clear();
    for (int k = 0; k < doc_.ModuleCount; ++k) {
        const int id = CPravolinDoc::ModuleMenuFirst + k;
        auto* a = new QAction(pv::fromLatin(doc_.ModuleTitles[static_cast<std::size_t>(k)]), moduleMenu_);
        a->setData(id);
        a->setCheckable(true);
        a->setChecked(k == doc_.SelectedModule);
        connect(a, &QAction::triggered, this, [this, id] {
            commands_.dispatch(id);
            updateCommandStates();
        });
        moduleMenu_->addAction(a);
        moduleActions_.push_back(a);
    }
}

// Sets the check marks from the document's selection, which is needed because Qt flips the mark of
// a clicked checkable action by itself. Positions in the list equal module indexes, as
// BuildModuleMenu appends in order. setChecked does not emit triggered, so no command is
// dispatched again.
void CMainFrame::ModuleSelected() {
    for (std::size_t k = 0; k < moduleActions_.size(); ++k)
        moduleActions_[k]->setChecked(static_cast<int>(k) == doc_.SelectedModule);
}

// ---- start-up ----------------------------------------------------------------

void CMainFrame::InitialUpdate() {
    // The panes do their own start-up work first; only then is the task bar repainted and sent a
    // resize event, and the frame laid out.
    view_->OnInitialUpdate();
    taskBar_->OnInitialUpdate();
    htmlView_->OnInitialUpdate();
    RefreshPane(0, 0, 1);
    layoutPanes();
}

// ---- full-screen mode ----------------------------------------------------------

void CMainFrame::ToggleFullScreen() {
    // The flag changes first because the branch below and the Esc action read the new mode. Two
    // toggles in a row bring a bar back: a visible toolbar is hidden on entering and shown on
    // leaving.
    FullScreen_ = FullScreen_ ? 0 : 1;
    // Each bar switches to the opposite of what it is.
    for (QWidget* bar : {static_cast<QWidget*>(statusBar()), static_cast<QWidget*>(reBar_), static_cast<QWidget*>(toolBar_)})
        bar->setVisible(bar->isHidden());
    if (FullScreen_) {
        // Has to be noted before showFullScreen changes the window state, so that leaving the mode
        // can return to a maximised or a normal window.
        WasZoomed = isMaximized() ? 1 : 0;
        menuBar()->hide();
        showFullScreen();
    } else {
        menuBar()->show();
        if (WasZoomed)
            showMaximized();
        else
            showNormal();
    }
    escapeAction_->setEnabled(FullScreen_ != 0);
    updateCommandStates();
}

// Only ever leaves full-screen mode; dispatched outside it, the command does nothing.
void CMainFrame::OnEscape() {
    if (FullScreen_) ToggleFullScreen();
}
