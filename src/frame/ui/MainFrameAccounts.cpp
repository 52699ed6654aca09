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
    // None of these changes the listener or the server mode during a run or
    // inside its end, before the run's files are written: a run is kept and
    // reported where it began.
    auto betweenRuns = [this] { return !doc_.Running && !(view_ && view_->EndingRun()); };
    commands_.add(
        pvcmd::LogIn,
        [this] {
            if (doc_.OnLogIn()) view_->OnListenerLoggedIn();
            view_->update();
        },
        [betweenRuns](pv::CommandState& s) { s.enabled = betweenRuns(); });
    commands_.add(pvcmd::LogOut, [&d] { d.OnLogOut(); },
                  [this, betweenRuns](pv::CommandState& s) { s.enabled = doc_.ServerCommandsEnabled() && betweenRuns(); });
    commands_.add(pvcmd::CentralServer, [&d] { d.OnCentralServer(); },
                  [&d, betweenRuns](pv::CommandState& s) {
                      s.checked = d.ServerMode == 1;
                      s.enabled = betweenRuns();
                  });
    commands_.add(pvcmd::LocalPC, [&d] { d.OnLocalPC(); },
                  [&d, betweenRuns](pv::CommandState& s) {
                      s.checked = d.ServerMode == 0;
                      s.enabled = betweenRuns();
                  });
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

void CMainFrame::addResultScreenCommands()
{
    // The result screens of earlier runs and of the run's course.
    view_->RegisterResultScreenCommands(commands_);
    testMenu_->addSeparator();
    bind(testMenu_, CPravolinView::PerformanceOverTrialsId, "&Performance over Trials", QKeySequence(Qt::Key_F5));
    bind(testMenu_, CPravolinView::AccumulatedMatrixId, "&Accumulated Confusion Matrix",
         QKeySequence(Qt::CTRL | Qt::Key_F4));
    bind(testMenu_, CPravolinView::PerformanceOverTimeId, "A&ccumulated Performance over Time",
         QKeySequence(Qt::CTRL | Qt::Key_F5));
}

void CMainFrame::removeAccountPicker()
{
    CAccountDesk::SetPicker({});
}
