// The frame's account commands: log in and out in the File menu, the server
// mode and synchronisation in the Server menu, and the account service's
// log-in dialog.
#include <QAction>
#include <QIcon>
#include <QMenuBar>
#include <QToolBar>

#include "document/PravolinDoc.h"
#include "frame/ui/MainFrame.h"
#include "results/AccountDesk.h"
#include "results/ui/LogInDialog.h"
#include "run/ui/PravolinView.h"

void CMainFrame::createAccountCommands()
{
    QAction* first = fileMenu_->actions().isEmpty() ? nullptr : fileMenu_->actions().first();
    QAction* logIn = bind(fileMenu_, pvcmd::LogIn, "Log &In and/or Select Session");
    QAction* logOut = bind(fileMenu_, pvcmd::LogOut, "Log &Out (Central Server Version)");
    // Both lead the File menu.
    fileMenu_->removeAction(logIn);
    fileMenu_->removeAction(logOut);
    fileMenu_->insertAction(first, logIn);
    fileMenu_->insertAction(first, logOut);
    fileMenu_->insertSeparator(first);

    serverMenu_ = new QMenu(tr("&Server"), this);
    menuBar()->insertMenu(helpMenu_->menuAction(), serverMenu_);
    bind(serverMenu_, pvcmd::CentralServer, "&Central Server (Requires Internet Connection and Account )");
    bind(serverMenu_, pvcmd::LocalPC, "&Local PC (No Internet Connection is Needed)");
    serverMenu_->addSeparator();
    bind(serverMenu_, pvcmd::Synchronize, "&Synchronize the data between Central Server and Local PC");

    CPravolinDoc& d = doc_;
    commands_.add(
        pvcmd::LogIn,
        [this] {
            doc_.OnLogIn();
            view_->update();
        },
        [&d](pv::CommandState& s) { s.enabled = !d.Running; });
    commands_.add(pvcmd::LogOut, [&d] { d.OnLogOut(); },
                  [&d](pv::CommandState& s) { s.enabled = d.ServerCommandsEnabled(); });
    commands_.add(pvcmd::CentralServer, [&d] { d.OnCentralServer(); },
                  [&d](pv::CommandState& s) { s.checked = d.ServerMode == 1; });
    commands_.add(pvcmd::LocalPC, [&d] { d.OnLocalPC(); },
                  [&d](pv::CommandState& s) { s.checked = d.ServerMode == 0; });
    commands_.add(pvcmd::Synchronize, [&d] { d.OnSynchronize(); },
                  [&d](pv::CommandState& s) { s.enabled = d.ServerCommandsEnabled(); });
    commands_.add(
        pvcmd::ProgressCharts,
        [this] {
            doc_.OnProgressCharts();
            view_->update();
        },
        [&d](pv::CommandState& s) { s.enabled = d.ProgressChartsEnabled(); });
    for (int id : {pvcmd::CentralServer, pvcmd::LocalPC})
        action(id)->setCheckable(true);

    // The account service shows its dialog over this window.
    CAccountDesk::SetPicker([this](CAccountDesk& desk) { return CLogInDialog::Pick(desk, this); });
}

void CMainFrame::addAccountToolBarCommands()
{
    // The result screens of earlier runs and of the run's course.
    view_->RegisterResultScreenCommands(commands_);
    testMenu_->addSeparator();
    bind(testMenu_, CPravolinView::PerformanceOverTrialsId, "&Performance over Trials", QKeySequence(Qt::Key_F5));
    bind(testMenu_, CPravolinView::AccumulatedMatrixId, "&Accumulated Confusion Matrix",
         QKeySequence(Qt::CTRL | Qt::Key_F4));
    bind(testMenu_, CPravolinView::PerformanceOverTimeId, "A&ccumulated Performance over Time",
         QKeySequence(Qt::CTRL | Qt::Key_F5));

    // Progress Charts follows the Confusion Matrix button.
    QAction* charts = new QAction("Progress Charts", toolBar_);
    charts->setData(pvcmd::ProgressCharts);
    charts->setToolTip("Progress Charts");
    charts->setStatusTip("Subject's Training and Testing Progress");
    connect(charts, &QAction::triggered, this, [this] {
        commands_.dispatch(pvcmd::ProgressCharts);
        updateCommandStates();
    });
    toolBarOnly_.push_back(charts);
    QAction* matrix = action(32775);
    const QList<QAction*> all = toolBar_->actions();
    const qsizetype at = matrix ? all.indexOf(matrix) : -1;
    if (at >= 0 && at + 1 < all.size())
        toolBar_->insertAction(all[at + 1], charts);
    else
        toolBar_->addAction(charts);
    updateAction(charts);

    // Log In is the toolbar's first button.
    QList<QAction*> buttons = toolBar_->actions();
    QAction* logIn = addToolBarCommand(pvcmd::LogIn, "Log In", QIcon());
    if (!buttons.isEmpty()) {
        toolBar_->removeAction(logIn);
        toolBar_->insertAction(buttons.first(), logIn);
        toolBar_->insertSeparator(buttons.first());
    }
}

void CMainFrame::removeAccountPicker()
{
    CAccountDesk::SetPicker({});
}
