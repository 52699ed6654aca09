// Every control a listener or tester can operate has a name that a screen
// reader reads out and an accessibility tool can find it by: on the main
// window, on the run screen during a run, on the task-list screen and in
// each of the program's dialogs that the menus open.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "audio/ui/ASIOControlDialog.h"
#include "audio/ui/CalibrationTableDialog.h"
#include "document/PravolinDoc.h"
#include "document/ui/AboutDlg.h"
#include "frame/ui/BackgroundPickerDlg.h"
#include "frame/ui/TestNotesDialog.h"
#include "frame/ui/VideoClipDlg.h"
#include "results/ui/LogInDialog.h"
#include "run/ui/BlockDialogs.h"
#include "run/ui/LevelDialogs.h"
#include "frame/ui/MainFrame.h"
#include "frame/ui/ShowHtmlView.h"
#include "frame/ui/TaskBarView.h"
#include "run/ui/PravolinView.h"
#include "run/ui/MenuCommands.h"
#include "run/ui/RunTestSupport.h"
#include "support/TaskGroups.h"

namespace {

// The parts of Qt's compound controls (a combo box's or a spin box's line
// edit, a tab bar's scroll buttons, a scroll area's bars) are named by the
// control that holds them.
bool operable(QWidget* w) {
    if (w->objectName().startsWith("qt_")) return false;
    QWidget* parent = w->parentWidget();
    if (parent && (qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent) ||
                   qobject_cast<QTabBar*>(parent)))
        return false;
    if (qobject_cast<QScrollBar*>(w)) return false;
    if (auto* text = qobject_cast<QTextEdit*>(w)) return !text->isReadOnly();
    if (auto* text = qobject_cast<QPlainTextEdit*>(w)) return !text->isReadOnly();
    return qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
           qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractSlider*>(w) ||
           qobject_cast<QAbstractItemView*>(w);
}

QString accessibleName(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name).trimmed() : QString();
}

// The enabled, visible controls under `root` without a name, each as
// "where: class objectName".
QStringList unnamedControls(QWidget* root, const QString& where) {
    QStringList out;
    QList<QWidget*> all = root->findChildren<QWidget*>();
    all.prepend(root);
    for (QWidget* w : all) {
        if (!w->isVisible() || !w->isEnabled() || !operable(w)) continue;
        if (accessibleName(w).isEmpty())
            out << QString("%1: %2 \"%3\"").arg(where, w->metaObject()->className(), w->objectName());
    }
    return out;
}

// Every page of the tab widgets and stacks of a dialog in turn.
QStringList unnamedControlsOnEveryPage(QWidget* dialog, const QString& where) {
    QStringList out = unnamedControls(dialog, where);
    for (QTabWidget* tabs : dialog->findChildren<QTabWidget*>()) {
        const int current = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            out << unnamedControls(tabs->widget(i), where + " / " + tabs->tabText(i));
        }
        tabs->setCurrentIndex(current);
    }
    out.removeDuplicates();
    return out;
}

bool qtsOwn(const QWidget* w) { return QByteArray(w->metaObject()->className()).startsWith('Q'); }

struct Accessibility : ::testing::Test {
    pvtest::RunFixture f;
    QStringList unnamed;

    void SetUp() override {
        CPravolinDoc& d = *f.doc;
        d.TaskGroupCount = 2;
        pvtest::twoTaskGroup(d.TaskGroups[0], "Vowels");
        pvtest::twoTaskGroup(d.TaskGroups[1], "Consonants");
        f.frame->taskBar()->OnSize();
        QApplication::processEvents();
    }
};

TEST_F(Accessibility, TheMainWindowTheRunAndTheTaskListNameEveryControl) {
    unnamed << unnamedControls(f.frame.get(), "main window");
    f.view().BeginTest();
    ASSERT_EQ(f.doc->Running, 1);
    unnamed << unnamedControls(f.frame.get(), "run screen");
    f.view().StopTest();
    ASSERT_TRUE(f.frame->commands().dispatch(CPravolinView::TaskListRegularId + 1));
    QApplication::processEvents();
    ASSERT_NE(f.view().TaskButton(0), nullptr);
    unnamed << unnamedControls(f.frame.get(), "task list");
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join("\n").toStdString();
}

TEST_F(Accessibility, EveryDialogOfTheMenusNamesEveryControl) {
    f.view().BuildResponsePanel();  // Select Sounds works on the shown choices
    // Nothing reaches the desktop's browser.
    CShowHtmlView::setExternalOpener([](const QUrl&) { return true; });
    // Commands that change the window or the mode rather than open a window,
    // and the run's commands (the run screen is walked above).
    const QSet<int> skipped{pvcmd::AppExit,
                            pvcmd::ToggleFullScreen,
                            pvcmd::ViewToolBar,
                            pvcmd::ViewStatusBar,
                            pvcmd::CentralServer,
                            pvcmd::LocalPC,
                            pvcmd::Synchronize,
                            CPravolinView::BeginTestId,
                            CPravolinView::StopTestId,
                            CPravolinView::PauseTestId,
                            CPravolinView::ConfusionMatrixId,
                            CPravolinView::RepeatSoundId,
                            CPravolinView::PreviewTokensId};
    QStringList seen;
    QSet<QWidget*> inspected;
    auto inspect = [&](QWidget* w, const QString& command) {
        if (inspected.contains(w)) return;
        inspected.insert(w);
        const QString where = command + " -> " + w->metaObject()->className();
        seen << where;
        // Qt's own dialogs (files, printing) are Qt's to name.
        if (!qtsOwn(w)) unnamed << unnamedControlsOnEveryPage(w, where);
    };
    QString current;
    // Looks at each modal window the command opens and cancels it.
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            inspect(modal, current);
            if (auto* dlg = qobject_cast<QDialog*>(modal)) dlg->reject();
            else modal->close();
        }
    });
    watcher.start();
    // The menus' items, then the keys without an item (the window holds both).
    const std::vector<pvtest::MenuCommand> commands = pvtest::menuCommands(*f.frame);
    QStringList notReached;
    {
        for (const auto& [title, a] : commands) {
            bool ok = false;
            const int id = a->data().toInt(&ok);
            if (!ok || id == 0 || skipped.contains(id)) continue;
            if (id >= CPravolinDoc::ModuleMenuFirst && id <= CPravolinDoc::ModuleMenuLast) continue;
            f.frame->updateCommandStates();
            if (!a->isEnabled()) {
                notReached << title;
                continue;
            }
            current = title;
            const QList<QWidget*> before = QApplication::topLevelWidgets();
            inspected.clear();  // a dialog on the stack may come back at the same address
            a->trigger();
            QApplication::processEvents();
            // Windows the command left open.
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (before.contains(w) || !w->isVisible() || qobject_cast<QMenu*>(w)) continue;
                inspect(w, current);
                w->close();
            }
        }
    }
    watcher.stop();
    CShowHtmlView::setExternalOpener(nullptr);
    EXPECT_GE(seen.size(), 10) << seen.join("\n").toStdString();
    // What the menus cannot open here: the program's (not the frame's) file
    // and about commands, and those that need a module.
    EXPECT_LE(notReached.size(), 8) << notReached.join("\n").toStdString();
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join("\n").toStdString() << "\n(windows seen:\n"
                                   << seen.join("\n").toStdString() << ")";
}

// The windows that other windows or the run open.
TEST_F(Accessibility, TheWindowsOpenedFromOtherWindowsNameEveryControl) {
    CPravolinDoc& d = *f.doc;
    std::vector<std::unique_ptr<QWidget>> windows;
    windows.emplace_back(std::make_unique<CAboutDlg>());
    windows.emplace_back(std::make_unique<CNewAccountDialog>(d.AccountDesk));
    windows.emplace_back(std::make_unique<CTestNotesDialog>(d.TestNotesDlg));
    windows.emplace_back(std::make_unique<CBackgroundPickerDlg>());
    windows.emplace_back(std::make_unique<CASIOControlDialog>(d.ASIOControl));
    windows.emplace_back(std::make_unique<CCalibrationTableDialog>(d.ASIOControl.CalibrationTable));
    windows.emplace_back(std::make_unique<CWelcomeLevelDlg>());
    windows.emplace_back(std::make_unique<CThanksDlg>());
    windows.emplace_back(std::make_unique<CLevelAdjustmentDlg>());
    windows.emplace_back(std::make_unique<CContinueTrainingDlg>());
    auto rest = std::make_unique<CBlockBreakDlg>();
    rest->TrialsDone = 3;
    rest->TrialsTotal = 9;
    windows.emplace_back(std::move(rest));
    ASSERT_TRUE(f.view().EnsureClipDialog());
    for (const auto& w : windows) {
        w->show();
        QApplication::processEvents();
        unnamed << unnamedControlsOnEveryPage(w.get(), w->metaObject()->className());
        w->hide();
    }
    f.view().ClipDialog()->show();
    unnamed << unnamedControls(f.view().ClipDialog(), "CVideoClipDlg");
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join("\n").toStdString();
}

}  // namespace
