#include "frame/ui/MainFrame.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QTimer>
#include <QAction>
#include <QMenuBar>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QStatusBar>
#include <QPointer>
#include <QToolBar>

#include <algorithm>

#include "document/PravolinDoc.h"
#include "audio/ui/TextToSpeechDialog.h"
#include "frame/ui/LockSplitterWnd.h"
#include "frame/ui/ShowHtmlView.h"
#include "frame/ui/TaskBarView.h"
#include "run/ui/PravolinView.h"
#include "platform/EventPump.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"

CMainFrame::CMainFrame(CPravolinDoc& doc, QWidget* parent) : QMainWindow(parent), doc_(doc)
{
    setObjectName("MainFrame");

    // File menu.
    fileMenu_ = menuBar()->addMenu(tr("&File"));
    bind(fileMenu_, pvcmd::LoadConfiguration, "&Load Configuration", QKeySequence(Qt::CTRL | Qt::Key_L));
    fileMenu_->addSeparator();
    bind(fileMenu_, pvcmd::FileOpen, "Load Status File (.PVS)", QKeySequence(Qt::CTRL | Qt::Key_O));
    bind(fileMenu_, pvcmd::FileSave, "Save Status File");
    bind(fileMenu_, pvcmd::FileSaveAs, "Save Status File As...");
    bind(fileMenu_, CPravolinView::SaveResultsAsId, "Save Experimental &Results As...");
    fileMenu_->addSeparator();
    recentPlaceholder_ = fileMenu_->addAction("Recent File");
    recentPlaceholder_->setEnabled(false);
    recentSeparator_ = fileMenu_->addSeparator();
    bind(fileMenu_, CPravolinView::PrintId, "&Print...", QKeySequence(Qt::CTRL | Qt::Key_P));
    bind(fileMenu_, CPravolinView::PrintPreviewId, "Print Pre&view");
    bind(fileMenu_, pvcmd::FilePrintSetup, "Print Set&up...");
    fileMenu_->addSeparator();
    bind(fileMenu_, pvcmd::AppExit, "E&xit");

    // Test menu: the run commands of the main view (bound once it exists).
    testMenu_ = menuBar()->addMenu(tr("&Test"));
    bind(testMenu_, 32771, "&Begin Test", QKeySequence(Qt::Key_F2));
    bind(testMenu_, 32773, "&Pause Test");
    bind(testMenu_, 32772, "&Stop Test");
    testMenu_->addSeparator();
    // The Space key repeats through the view's own key handling.
    bind(testMenu_, 32797, "&Repeat Last Sound\tSPACE");
    bind(testMenu_, 32817, "Pre&view Speech Tokens");
    testMenu_->addSeparator();
    bind(testMenu_, 32775, "Confusion &Matrix and Feature Analysis", QKeySequence(Qt::Key_F4));
    bind(testMenu_, CPravolinView::ProjectInformationId, "&Information for Project", QKeySequence(Qt::Key_F3));

    // Control, Module and Help menus; the Advanced menu goes before Help.
    createFrameMenus();
    createAdvancedMenu();

    createAccountCommands();
    createDocumentCommands();

    for (QMenu* m : {fileMenu_, testMenu_, advancedMenu_, controlMenu_, moduleMenu_, serverMenu_, helpMenu_})
        connect(m, &QMenu::aboutToShow, this, [this, m] { updateMenu(m); });
    // Menu items, toolbar buttons and shortcuts follow the document's state
    // as it changes (a status file loaded, a project read, a run begun or
    // ended): the rules are looked at again at every turn of the event loop,
    // when it wakes to process events and when it goes idle, so a state set
    // by a handler shows before the next event is taken. Setting an action to
    // the state it has emits nothing, so an unchanged state costs no repaint.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread())) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &CMainFrame::updateCommandStates);
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, &CMainFrame::updateCommandStates);
    }

    // Status bar: a stretching message pane and three fixed panes.
    statusBar()->setObjectName("StatusBar");
    // Toolbar, rebar with the project bar, the four status panes.
    createProjectBar();

    // The three panes in two splitters.
    outer_ = new CLockSplitterWnd(Qt::Horizontal, this);
    outer_->setObjectName("OuterSplitter");
    taskBar_ = new CTaskBarView(doc_, outer_);
    inner_ = new CLockSplitterWnd(Qt::Vertical, outer_);
    inner_->setObjectName("InnerSplitter");
    view_ = new CPravolinView(doc_, inner_);
    view_->RegisterRunCommands(commands_);
    view_->RegisterPrintCommands(commands_);
    view_->RegisterViewCommands(commands_);
    // The text-to-speech window, and Ctrl+T, which plays the test clip.
    commands_.add(pvcmd::TextToSpeechModule, [this] { ShowTextToSpeechDialog(); }, [this](pv::CommandState& st) {
        st.enabled = doc_.TextToSpeech.TtsAvailable && !doc_.Running;
    });
    bind(makeAdvancedMenu(), pvcmd::TextToSpeechModule, "&Text-to-Speech Module...");
    commands_.add(pvcmd::ClipTest, [this] { view_->OnClipTest(); },
                  [this](pv::CommandState& st) { st.enabled = !doc_.Running; });
    bindKey(pvcmd::ClipTest, QKeySequence(Qt::CTRL | Qt::Key_T));
    // Advanced/Select Block (Ctrl+F9): the block procedure's settings.
    bind(makeAdvancedMenu(), CPravolinView::SelectBlockId, "Select &Block", QKeySequence(Qt::CTRL | Qt::Key_F9));
    addResultScreenCommands();
    fillToolBar();
    // While a sound of a run plays the listener's clicks and keys are
    // dropped, but Stop and Pause act at once, as they stop the sound itself.
    pv::setServedWhileHeld([frame = QPointer<CMainFrame>(this)](QObject* receiver, QEvent* event) {
        return frame && frame->servedDuringSound(receiver, event);
    });
    followViewRunBar();
    htmlView_ = new CShowHtmlView(doc_, inner_);
    outer_->addWidget(taskBar_);
    outer_->addWidget(inner_);
    inner_->addWidget(view_);
    inner_->addWidget(htmlView_);
    outer_->setStretchFactor(1, 1);
    inner_->setStretchFactor(0, 1);
    outer_->setSizes({100, 900});
    inner_->setSizes({640, 160});
    // The bar between the main view and the HTML pane, dragged by hand: the
    // main view keeps its minimum, and its new share stays through later
    // resizes of the window.
    connect(inner_, &QSplitter::splitterMoved, this, [this] {
        if (doc_.Running) return;
        const QList<int> s = inner_->sizes();
        if (s.size() < 2 || s[0] + s[1] <= 0) return;
        const int H = s[0] + s[1];
        if (s[0] < std::min(MainViewMinimumHeight, H)) {
            const int row0 = std::min(MainViewMinimumHeight, H);
            inner_->setSizes({row0, H - row0});
        }
        doc_.MainRowPercent = std::clamp((inner_->sizes()[0] * 100 + H / 2) / H, 0, 100);
    });
    setCentralWidget(outer_);
    splittersReady_ = true;
    doc_.SetViewHost(this);

    registerFrameCommands();
    forwardRunCommands();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { trackActivePane(now); });
    InitialUpdate();
}

bool CMainFrame::servedDuringSound(QObject* receiver, QEvent* event) const
{
    const QAction* stop = action(CPravolinView::StopTestId);
    const QAction* pause = action(CPravolinView::PauseTestId);
    auto runCommand = [stop, pause](const QAction* a) { return a && (a == stop || a == pause); };
    for (const QAction* a : {stop, pause})
        if (a && receiver == toolBar_->widgetForAction(const_cast<QAction*>(a))) return true;
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride) {
        const auto* k = static_cast<const QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
        // Escape leaves full-screen mode, where the toolbar and the menu bar
        // are hidden, and closes a menu.
        if (k->key() == Qt::Key_Escape && mods == Qt::NoModifier) return true;
        // Alt and the Test menu's letter open the Test menu.
        const QKeySequence testKey = QKeySequence::mnemonic(testMenu_->title());
        if (!testKey.isEmpty() && mods == Qt::AltModifier && k->key() == testKey[0].key() && menuBar()->isVisible())
            return true;
        if (receiver != testMenu_) return false;
        switch (k->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            return runCommand(testMenu_->activeAction());
        default:
            break;
        }
        // A letter of the menu only when every item it chooses is Stop or Pause.
        bool any = false;
        for (const QAction* a : testMenu_->actions()) {
            const QKeySequence m = QKeySequence::mnemonic(a->text());
            if (m.isEmpty() || m[0].key() != k->key()) continue;
            if (!runCommand(a)) return false;
            any = true;
        }
        return any;
    }
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
    if (!mouse) return false;
    const QPoint at = static_cast<const QMouseEvent*>(event)->position().toPoint();
    // The menu bar opens the Test menu only; in it, the pointer moves freely
    // and a click chooses Stop or Pause, nothing else.
    if (receiver == menuBar()) return menuBar()->actionAt(at) == testMenu_->menuAction();
    if (receiver == testMenu_) return type != QEvent::MouseButtonRelease || runCommand(testMenu_->actionAt(at));
    return false;
}

CMainFrame::~CMainFrame()
{
    pv::setServedWhileHeld(nullptr);
    removeAccountPicker();
    if (doc_.ViewHost() == this)
        doc_.SetViewHost(nullptr);
}

QAction* CMainFrame::bind(QMenu* menu, int id, const QString& text, const QKeySequence& shortcut)
{
    QAction* a = menu->addAction(text);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    a->setData(id);
    connect(a, &QAction::triggered, this, [this, id] {
        commands_.dispatch(id);
        updateCommandStates();
    });
    actions_[id] = a;
    // The window holds the action too, so that its shortcut works while the
    // menu bar is hidden (full-screen mode).
    addAction(a);
    return a;
}

QMenu* CMainFrame::makeAdvancedMenu()
{
    if (!advancedMenu_) {
        // Before the Help menu; updateCommandStates() and the menu-bar
        // update cover its items.
        advancedMenu_ = new QMenu(tr("&Advanced"), this);
        advancedMenu_->setObjectName("AdvancedMenu");
        menuBar()->insertMenu(helpMenu_ ? helpMenu_->menuAction() : nullptr, advancedMenu_);
    }
    return advancedMenu_;
}

QAction* CMainFrame::action(int id) const
{
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void CMainFrame::updateMenu(QMenu* menu)
{
    for (QAction* a : menu->actions()) {
        updateAction(a);
    }
}

void CMainFrame::updateAction(QAction* a)
{
    bool ok = false;
    const int id = a->data().toInt(&ok);
    if (!ok || id == 0)
        return;
    const pv::CommandState st = commands_.state(id);
    a->setEnabled(st.enabled && commands_.has(id));
    if (st.checked || a->isCheckable()) {
        a->setCheckable(true);
        a->setChecked(st.checked);
    }
}

void CMainFrame::updateCommandStates()
{
    // A rule may pump events (a nested loop wakes the dispatcher again).
    if (updatingStates_) return;
    updatingStates_ = true;
    for (QMenu* m : {fileMenu_, testMenu_, controlMenu_, moduleMenu_, serverMenu_, advancedMenu_, helpMenu_})
        updateMenu(m);
    for (const auto& [id, a] : keyActions_)
        updateAction(a);
    for (QAction* a : toolBarOnly_)
        updateAction(a);
    updatingStates_ = false;
}

void CMainFrame::setRecentFiles(const std::vector<std::string>& files)
{
    for (QAction* a : recentActions_) {
        actions_.erase(a->data().toInt());
        fileMenu_->removeAction(a);
        a->deleteLater();
    }
    recentActions_.clear();
    const int n = std::min<int>(static_cast<int>(files.size()), pvcmd::RecentFileCount);
    recentPlaceholder_->setVisible(n == 0);
    for (int i = 0; i < n; ++i) {
        const int id = pvcmd::FileMruFirst + i;
        const QString shown = pv::path::shown(files[static_cast<std::size_t>(i)]);
        QAction* a = new QAction(QString("&%1 %2").arg(i + 1).arg(shown), fileMenu_);
        a->setData(id);
        connect(a, &QAction::triggered, this, [this, id] {
            commands_.dispatch(id);
            updateCommandStates();
        });
        fileMenu_->insertAction(recentSeparator_, a);
        recentActions_.push_back(a);
        actions_[id] = a;
    }
}

void CMainFrame::layoutPanes()
{
    if (!splittersReady_)
        return;
    const int W = outer_->width();
    const int H = inner_->height();
    if (doc_.Running) {
        // During a run the main view takes the whole right column and its
        // bar cannot be dragged; the task-bar column is left as it is.
        inner_->setSizes({H, 0});
        inner_->SetLock(true);
        return;
    }
    CTaskGroupLayoutDlg& bar = doc_.TaskGroupLayoutDlg;
    const int columnWidth = fitTaskBarColumn(W, H);
    outer_->setSizes({columnWidth, W - columnWidth});
    outer_->SetLock(bar.TaskBarAutoLayout != 0);
    // The two rows share the column less the bar between them. A column
    // lower than the main view's minimum (a window not laid out yet) keeps
    // the share, so that both rows keep some height.
    const int rows = std::max(0, H - inner_->handleWidth());
    int row0 = rows * doc_.MainRowPercent / 100;
    if (rows > MainViewMinimumHeight) row0 = std::clamp(row0, MainViewMinimumHeight, rows);
    inner_->setSizes({row0, rows - row0});
    inner_->SetLock(false);
}

int CMainFrame::fitTaskBarColumn(int W, int H)
{
    // Fitted to the largest picture when automatic layout is on and the
    // pictures are known, else the column's share of the width.
    CTaskGroupLayoutDlg& bar = doc_.TaskGroupLayoutDlg;
    int columnWidth = 0;
    if (bar.TaskBarShowPictures && bar.TaskBarAutoLayout && doc_.LargestPictureHeight > 10 &&
        doc_.LargestPictureWidth > 10) {
        if (doc_.LargestPictureWidth < W && W > 0)
            bar.TaskBarWidthPercent = static_cast<int>(doc_.LargestPictureWidth * 100.0 / W + 1.5);
        if (doc_.LargestPictureHeight < H && H > 0)
            bar.TaskBarOverallBottom =
                std::max(0, 88 - doc_.LargestPictureHeight * (doc_.TaskGroupCount + 1) * 100 / H);
        columnWidth = doc_.LargestPictureWidth + 1;
    } else {
        columnWidth = W * bar.TaskBarWidthPercent / 100;
    }
    return std::clamp(columnWidth, 0, std::max(0, W));
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (ending_ || (closeGuard_ && !closeGuard_())) {
        event->ignore();  // (a close asked again while the end waits for the printed pages)
        return;
    }
    // No printed page ends in silence: the end waits a moment for the pages
    // still followed, then says and writes each one not known to be printed
    // (also one whose failure came in while the close prompt was open).
    if (view_) {
        ending_ = true;
        if (view_->FollowsPrintJobs()) statusBar()->showMessage("Waiting for the print service to finish the printed pages...");
        view_->EndPrintJobs();
        statusBar()->clearMessage();
        ending_ = false;
    }
    QMainWindow::closeEvent(event);
}

void CMainFrame::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier && !event->isAutoRepeat() &&
        doc_.Running == 0 && doc_.LoggedIn == 0) {
        event->accept();
        pv::messageBox(LogInFirstText, pv::MbOk | pv::MbIconInformation);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    layoutPanes();
}

void CMainFrame::ShowTextToSpeechDialog()
{
    CTextToSpeechDialog dlg(doc_.TextToSpeech, this);
    const bool ok = TextToSpeechDialogOverride ? TextToSpeechDialogOverride(dlg) : dlg.exec() == QDialog::Accepted;
    if (ok) doc_.SetModifiedFlag();
}
