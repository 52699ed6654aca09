// Every enabled command of the main window's menus and keys, triggered with
// a test loaded, during a run, while it is paused and on the task-list
// screen, with every window it opens cancelled: nothing crashes or hangs,
// and the program is left able to go on (a run that is marked running can
// be stopped, and once stopped a new one can begin).
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QSet>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

#include "frame/ui/MainFrame.h"
#include "frame/ui/ShowHtmlView.h"
#include "frame/ui/TaskBarView.h"
#include "run/ui/PravolinView.h"
#include "run/ui/MenuCommands.h"
#include "run/ui/RunTestSupport.h"
#include "support/TaskGroups.h"

namespace {

// Runs every enabled command once, `enter` bringing the state back before
// each; returns what went wrong, one line per command.
QStringList everyCommandIn(CMainFrame& frame, const QString& state, const std::function<void()>& enter, int atLeast) {
    // Commands that end the program or leave this machine.
    const QSet<int> skipped{pvcmd::AppExit, pvcmd::CentralServer, pvcmd::Synchronize};
    QStringList faults;
    QString current;
    int triggered = 0;
    QTimer watcher;
    watcher.setInterval(5);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* dlg = qobject_cast<QDialog*>(modal))
                dlg->reject();
            else
                modal->close();
        }
    });
    watcher.start();
    for (const pvtest::MenuCommand& c : pvtest::menuCommands(frame)) {
        bool ok = false;
        const int id = c.action->data().toInt(&ok);
        if (!ok || id == 0 || skipped.contains(id)) continue;
        if (id >= CPravolinDoc::ModuleMenuFirst && id <= CPravolinDoc::ModuleMenuLast) continue;
        enter();
        frame.updateCommandStates();
        if (!c.action->isEnabled()) continue;
        current = state + ": " + c.title;
        ++triggered;
        const QList<QWidget*> before = QApplication::topLevelWidgets();
        c.action->trigger();
        QApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.contains(w) && w->isVisible() && !qobject_cast<QMenu*>(w)) w->close();
        QApplication::processEvents();
        // Whatever the command did, the run can be stopped and begun anew.
        CPravolinDoc& d = frame.document();
        frame.updateCommandStates();
        if (d.Running == 1 && !frame.view()->StopTestState().enabled)
            faults << current + ": running but Stop is disabled";
        if (d.Running) frame.view()->StopTest();
        QApplication::processEvents();
        if (d.Running != 0) faults << current + ": still running after Stop";
        if (d.ProjectLoaded == 1 && d.LoggedIn && d.DisplayMode != 123 && !frame.view()->BeginTestState().enabled)
            faults << current + ": Begin Test disabled after the run was stopped";
    }
    watcher.stop();
    // The walk reached the menus: this many commands are enabled here.
    if (triggered < atLeast) faults << QString("%1: only %2 commands enabled").arg(state).arg(triggered);
    return faults;
}

struct MenuRobustness : ::testing::Test {
    pvtest::RunFixture f;

    void SetUp() override {
        CPravolinDoc& d = *f.doc;
        d.TaskGroupCount = 1;
        pvtest::twoTaskGroup(d.TaskGroups[0], "Consonants");
        f.frame->taskBar()->OnSize();
        CShowHtmlView::setExternalOpener([](const QUrl&) { return true; });
        QApplication::processEvents();
    }
    void TearDown() override { CShowHtmlView::setExternalOpener(nullptr); }
};

TEST_F(MenuRobustness, EveryCommandInEveryStateLeavesTheProgramAbleToGoOn) {
    CPravolinDoc& d = *f.doc;
    CPravolinView& v = f.view();
    QStringList faults;
    faults << everyCommandIn(*f.frame, "loaded", [] {}, 30);
    faults << everyCommandIn(*f.frame, "running", [&] {
        if (!d.Running) v.BeginTest();
        ASSERT_EQ(d.Running, 1);
    }, 10);
    faults << everyCommandIn(*f.frame, "paused", [&] {
        if (!d.Running) v.BeginTest();
        if (!d.Paused) v.PauseTest();
        ASSERT_EQ(d.Paused, 1);
    }, 10);
    faults << everyCommandIn(*f.frame, "task list", [&] {
        if (d.Running) v.StopTest();
        if (!v.TaskButton(0)) f.frame->commands().dispatch(CPravolinView::TaskListRegularId + 1);
        QApplication::processEvents();
    }, 20);
    EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
}

TEST(MenuRobustnessAtStart, EveryCommandOfAFreshStartLeavesTheProgramAbleToGoOn) {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    CPravolinDoc doc;
    CMainFrame frame(doc);
    frame.resize(900, 700);
    frame.show();
    QApplication::processEvents();
    CShowHtmlView::setExternalOpener([](const QUrl&) { return true; });
    const QStringList faults = everyCommandIn(frame, "at start", [] {}, 20);
    CShowHtmlView::setExternalOpener(nullptr);
    EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
}

}  // namespace
