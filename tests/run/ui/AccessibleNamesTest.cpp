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
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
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
#include <functional>
#include <iostream>

#include "audio/ui/ASIOControlDialog.h"
#include "audio/ui/CalibrationTableDialog.h"
#include "document/PravolinDoc.h"
#include "document/ui/AboutDlg.h"
#include "frame/ui/BackgroundPickerDlg.h"
#include "frame/ui/OptionPage.h"
#include "frame/ui/OptionsSheet.h"
#include "frame/ui/TaskGroupLayoutDialog.h"
#include "frame/ui/TaskLayoutDialog.h"
#include "frame/ui/TestNotesDialog.h"
#include "frame/ui/VideoClipDlg.h"
#include "results/AccountDesk.h"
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

// The name a screen reader gives a control, as Qt's accessibility interface
// hands it on. On this desktop Qt gives a combo box its shown text as its name
// (a name set on the widget itself is not passed on) and the screen reader
// calls it by the label that names it, so a combo box is known by its label
// or else only by what it shows.
QString accessibleName(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    if (!a) return {};
    if (a->role() == QAccessible::ComboBox) {
        const auto labels = a->relations(QAccessible::Label);
        if (!labels.isEmpty()) {
            QString label = labels.first().first->text(QAccessible::Name).remove('&').trimmed();
            while (label.endsWith(':')) label.chop(1);
            return label.trimmed();
        }
    }
    return a->text(QAccessible::Name).trimmed();
}

// What a field holds, which a screen reader reads as its value, never as its name.
QString valueOf(QWidget* w) {
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text().trimmed();
    if (auto* box = qobject_cast<QComboBox*>(w)) return box->currentText().trimmed();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) return spin->text().trimmed();
    return {};
}

bool isField(QWidget* w) { return !qobject_cast<QAbstractButton*>(w) || qobject_cast<QCheckBox*>(w); }

bool isPushButton(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a && a->role() == QAccessible::PushButton;
}

// Where a screen reader places a push button as it reads it out: the page
// of a tab widget or stack the button is on, else the window (`root`); and
// the group box around it on that page, if any.
struct Place {
    QWidget* page = nullptr;
    QGroupBox* box = nullptr;
};
Place placeOf(QWidget* w, QWidget* root) {
    Place at{root, nullptr};
    for (QWidget* p = w->parentWidget(); p && p != root && !p->isWindow(); p = p->parentWidget()) {
        if (qobject_cast<QStackedWidget*>(p->parentWidget())) {
            at.page = p;
            break;
        }
        if (!at.box) at.box = qobject_cast<QGroupBox*>(p);
    }
    return at;
}

QString pageTitle(QWidget* page) {
    return "\"" + (page->windowTitle().isEmpty() ? QString(page->metaObject()->className()) : page->windowTitle()) + "\"";
}

// Push buttons of one page sharing a name: two in one group box, or one
// outside every box with any other, cannot be told apart by their place.
using ButtonsByName = QMap<std::pair<QWidget*, QString>, QList<std::pair<QGroupBox*, QString>>>;
QStringList buttonsSharingNames(const ButtonsByName& byName) {
    QStringList out;
    const auto report = [&](const QString& name, const QString& where, const QStringList& controls) {
        out << QString("%1 push buttons called \"%2\" in %3: %4").arg(controls.size()).arg(name, where, controls.join(", "));
    };
    for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
        if (it->size() < 2) continue;
        QMap<QGroupBox*, QStringList> byBox;
        for (const auto& [box, control] : *it) byBox[box] << control;
        if (byBox.contains(nullptr)) {
            QStringList controls;
            for (const QStringList& c : byBox) controls << c;
            report(it.key().second, pageTitle(it.key().first), controls);
            continue;
        }
        for (auto box = byBox.cbegin(); box != byBox.cend(); ++box)
            if (box->size() > 1) report(it.key().second, "the box \"" + box.key()->title() + "\"", *box);
    }
    return out;
}

// Controls that appear twice in the accessibility tree under `root`: two
// visible objects of one role and one name at overlapping places.
QStringList controlsShownTwice(QWidget* root, const QString& where) {
    struct Seen {
        QAccessible::Role role;
        QString name;
        QRect rect;
    };
    std::vector<Seen> seen;
    QStringList out;
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* a) {
        if (!a || !a->isValid() || a->state().invisible) return;
        const QAccessible::Role role = a->role();
        const QString name = a->text(QAccessible::Name).trimmed();
        const QRect rect = a->rect();
        const bool control = role == QAccessible::PushButton || role == QAccessible::CheckBox ||
                             role == QAccessible::RadioButton || role == QAccessible::EditableText ||
                             role == QAccessible::ComboBox || role == QAccessible::SpinBox ||
                             role == QAccessible::Slider;
        if (control && !name.isEmpty()) {
            for (const Seen& s : seen)
                if (s.role == role && s.name == name && s.rect.intersects(rect))
                    out << QString("%1: \"%2\" twice, at %3,%4 %5x%6 and %7,%8 %9x%10")
                               .arg(where, name)
                               .arg(s.rect.x()).arg(s.rect.y()).arg(s.rect.width()).arg(s.rect.height())
                               .arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
            seen.push_back({role, name, rect});
        }
        for (int i = 0; i < a->childCount(); ++i) walk(a->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(root));
    return out;
}

// The enabled, visible controls under `root` a screen reader cannot tell
// apart, each as "where: class objectName: what is wrong": a control without
// a name, a field called by what it holds, fields sharing one name and push
// buttons sharing one name in one group box or on one page.
QStringList unnamedControls(QWidget* root, const QString& where) {
    QStringList out;
    QList<QWidget*> all = root->findChildren<QWidget*>();
    all.prepend(root);
    QMap<QString, QStringList> fieldsByName;
    ButtonsByName buttonsByName;
    for (QWidget* w : all) {
        if (!w->isVisible() || !w->isEnabled() || !operable(w)) continue;
        const QString control = QString("%1: %2 \"%3\"").arg(where, w->metaObject()->className(), w->objectName());
        const QString name = accessibleName(w);
        const QString value = valueOf(w);
        if (name.isEmpty())
            out << control + ": no name";
        else if (!value.isEmpty() && name == value &&
                 (w->accessibleName().isEmpty() || qobject_cast<QComboBox*>(w)))
            out << control + ": named only by what it holds (\"" + value + "\")";
        else if (isField(w))
            fieldsByName[name] << control;
        else if (isPushButton(w)) {
            const Place at = placeOf(w, root);
            buttonsByName[{at.page, name}] << std::pair(at.box, control);
        }
    }
    for (auto it = fieldsByName.cbegin(); it != fieldsByName.cend(); ++it)
        if (it->size() > 1) out << QString("%1 fields called \"%2\": %3").arg(it->size()).arg(it.key(), it->join(", "));
    out << buttonsSharingNames(buttonsByName);
    return out + controlsShownTwice(root, where);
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

// The buttons that show only "...", "BK", "FG" or "Colors" and the texture
// lists, as a screen reader hears them: each by what it sets, its caption
// kept.
struct HeardCase {
    int window;  // 0 the Options sheet's "Fonts and Colors", 1 Shift+F10's, 2 Shift+F9's dialog
    const char* control;
    const char* caption;  // of a button; null for a list
    const char* heard;
};

const HeardCase kHeard[] = {
    {0, "id1085", "...", "Font of the Push Buttons Labels"},
    {0, "id1086", "...", "Font of the Result/Project Info Display"},
    {0, "id1087", "...", "Font of the \"Correct Answer\" Title"},
    {0, "id1088", "...", "Font of the \"Wrong Answer\" Title"},
    {0, "id1090", "Colors", "Mask Color for Bitmap Display"},
    {0, "id1097", "BK", "Background Color of the Buttons"},
    {0, "id1092", "FG", "Text Color of the Buttons"},
    {0, "id1091", "BK", "Background Color of the Pushed Button"},
    {0, "id1089", "FG", "Text Color of the Pushed Button"},
    {0, "id1121", nullptr, "Texture of the Buttons"},
    {0, "id1153", nullptr, "Texture of the Pushed Button"},
    {1, "id1090", "Colors", "Mask Color for Bitmap Display"},
    {1, "id1097", "Colors", "Background Color of the Buttons"},
    {1, "id1092", "Colors", "Text Color of the Buttons"},
    {1, "id1091", "Colors", "Background Color of the Pushed Button"},
    {1, "id1089", "Colors", "Text Color of the Pushed Button"},
    {2, "id1090", "Colors", "Mask Color for Bitmap Display"},
    {2, "id1097", "Colors", "Background Color of the Buttons"},
    {2, "id1089", "Colors", "Text Color of the Pushed Button"},
    {2, "id1153", nullptr, "Image List for Pushed Button"},
};

TEST_F(Accessibility, ColourFontAndTextureControlsAreHeardByWhatTheySet) {
    COptionsSheet sheet(*f.doc);
    CTaskGroupLayoutDialog bar(*f.doc);
    CTaskLayoutDialog tasks(*f.doc);
    QWidget* windows[3] = {nullptr, &bar, &tasks};
    for (int i = 0; i < sheet.pageCount(); ++i)
        if (sheet.page(i)->windowTitle() == "Fonts and Colors") windows[0] = sheet.page(i);
    ASSERT_NE(windows[0], nullptr);
    sheet.tabs()->setCurrentWidget(windows[0]);
    for (QWidget* w : {static_cast<QWidget*>(&sheet), windows[1], windows[2]}) w->show();
    QApplication::processEvents();
    for (const HeardCase& c : kHeard) {
        SCOPED_TRACE(std::string(c.control) + " of window " + std::to_string(c.window));
        auto* w = windows[c.window]->findChild<QWidget*>(c.control);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible());
        EXPECT_EQ(accessibleName(w).toStdString(), c.heard);
        if (c.caption) {
            EXPECT_EQ(qobject_cast<QAbstractButton*>(w)->text().toStdString(), c.caption);
        }
    }
}

// The log-in window as a listener with an account meets it: signed in, its
// session fields enabled.
TEST_F(Accessibility, TheLogInWindowNamesEveryFieldWhenSignedIn) {
    CAccountDesk& desk = f.doc->AccountDesk;
    CAccountDesk::SetServerMode(0);
    struct CentralAgain {
        ~CentralAgain() { CAccountDesk::SetServerMode(1); }
    } restore;
    std::string error;
    ASSERT_TRUE(desk.CreateLocalAccount({"A17", "Doe", "Jane", false}, "", error)) << error;
    CLogInDialog dialog(desk);
    dialog.show();
    QApplication::processEvents();
    dialog.accountBox()->setCurrentText("A17");
    QTest::mouseClick(dialog.signInButton(), Qt::LeftButton);
    ASSERT_TRUE(desk.SignedIn()) << ::testing::PrintToString(f.sink->texts());
    ASSERT_TRUE(dialog.sessionNameEdit()->isEnabled());
    unnamed << unnamedControls(&dialog, "CLogInDialog");
    EXPECT_EQ(accessibleName(dialog.accountBox()), "Account");
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join("\n").toStdString();
}

}  // namespace

namespace {

// What a window shows: every control's state, so two ways of toggling one
// check box can be compared by what they did.
QStringList stateOf(QWidget* window) {
    QStringList out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window) continue;
        QString s = QString("%1 %2 %3%4").arg(w->metaObject()->className(), w->objectName())
                        .arg(w->isEnabled() ? "enabled" : "disabled", w->isVisibleTo(window) ? "" : " hidden");
        if (auto* b = qobject_cast<QAbstractButton*>(w)) s += " checked=" + QString::number(b->isChecked()) + " " + b->text();
        if (auto* l = qobject_cast<QLabel*>(w)) s += " " + l->text();
        if (auto* e = qobject_cast<QLineEdit*>(w)) s += " " + e->text();
        if (auto* c = qobject_cast<QComboBox*>(w)) s += " " + QString::number(c->currentIndex());
        out << s;
    }
    return out;
}

// Brings the tab page or stack page holding `w` to the front.
void showPageOf(QWidget* w) {
    for (QWidget* p = w; p && !p->isWindow(); p = p->parentWidget()) {
        QWidget* holder = p->parentWidget();
        if (auto* stack = qobject_cast<QStackedWidget*>(holder)) {
            stack->setCurrentWidget(p);
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget())) tabs->setCurrentWidget(p);
        }
    }
    QApplication::processEvents();
}

enum class Toggling { Mouse, Keyboard, Accessibility };

void toggle(QCheckBox* box, Toggling how) {
    switch (how) {
    case Toggling::Mouse:  // on its box, at the left: a stretched check box's middle may be empty space
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(std::min(8, box->width() / 2), box->height() / 2));
        break;
    case Toggling::Keyboard:
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
        break;
    case Toggling::Accessibility: {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box);
        ASSERT_TRUE(a && a->actionInterface());
        a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        break;
    }
    }
    QApplication::processEvents();
}

}  // namespace

// A check box does the same whether it is clicked, toggled by its key or by
// a screen reader: every check box of every window the menus open, each in a
// freshly opened window, the window's state compared after each way.
TEST_F(Accessibility, EveryCheckBoxActsTheSameHoweverItIsToggled) {
    f.view().BuildResponsePanel();
    f.folder.write("asio.dat", "");  // the multi-channel panel opens only with it
    CShowHtmlView::setExternalOpener([](const QUrl&) { return true; });
    const QSet<int> skipped{pvcmd::AppExit,        pvcmd::ToggleFullScreen,        pvcmd::ViewToolBar,
                            pvcmd::ViewStatusBar,  pvcmd::CentralServer,           pvcmd::LocalPC,
                            pvcmd::Synchronize,    CPravolinView::BeginTestId,     CPravolinView::StopTestId,
                            CPravolinView::PauseTestId, CPravolinView::ConfusionMatrixId,
                            CPravolinView::RepeatSoundId, CPravolinView::PreviewTokensId};
    // Opens the command's modal window, hands it to `act` and cancels it.
    auto withModal = [](QAction* a, const std::function<void(QWidget*)>& act) {
        bool done = false;
        QTimer watcher;
        watcher.setInterval(5);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || done) return;
            done = true;
            act(modal);
            if (auto* dlg = qobject_cast<QDialog*>(modal)) dlg->reject();
            else modal->close();
        });
        watcher.start();
        a->trigger();
        QApplication::processEvents();
        return done;
    };
    QStringList differences, windows;
    int boxesTried = 0;
    for (const auto& [title, a] : pvtest::menuCommands(*f.frame)) {
        bool ok = false;
        const int id = a->data().toInt(&ok);
        if (!ok || id == 0 || skipped.contains(id)) continue;
        if (id >= CPravolinDoc::ModuleMenuFirst && id <= CPravolinDoc::ModuleMenuLast) continue;
        f.frame->updateCommandStates();
        if (!a->isEnabled()) continue;
        int boxes = 0;
        QString window;
        if (!withModal(a, [&](QWidget* w) {
                boxes = static_cast<int>(w->findChildren<QCheckBox*>().size());
                window = w->metaObject()->className();
            }))
            continue;
        if (window.startsWith('Q')) continue;  // Qt's own dialogs
        windows << title + " -> " + window;
        for (int k = 0; k < boxes; ++k) {
            QStringList after[3];
            QString name;
            bool operable = true;
            for (Toggling how : {Toggling::Mouse, Toggling::Keyboard, Toggling::Accessibility}) {
                withModal(a, [&](QWidget* w) {
                    QCheckBox* box = w->findChildren<QCheckBox*>().value(k);
                    if (!box) return;
                    showPageOf(box);
                    if (!box->isVisible() || !box->isEnabled()) {
                        operable = false;
                        return;
                    }
                    name = box->objectName() + " \"" + box->text() + "\"";
                    const bool before = box->isChecked();
                    toggle(box, how);
                    if (box->isChecked() == before) differences << title + ": " + name + " did not toggle";
                    // and what the multi-channel engine was told
                    const CASIOControl& engine = f.doc->ASIOControl;
                    after[static_cast<int>(how)] = stateOf(w) << QString("engine enabled=%1 started=%2")
                                                                     .arg(engine.AsioEnabled)
                                                                     .arg(engine.LibraryReady);
                });
                if (!operable) break;
            }
            if (!operable) continue;
            ++boxesTried;
            for (int how : {1, 2})
                if (after[how] != after[0]) {
                    QStringList changed;
                    for (const QString& s : after[0])
                        if (!after[how].contains(s)) changed << s;
                    differences << QString("%1: %2 toggled by %3 differs from a click in: %4")
                                       .arg(title, name, how == 1 ? "its key" : "a screen reader", changed.join("; "));
                }
        }
    }
    CShowHtmlView::setExternalOpener(nullptr);
    EXPECT_GE(boxesTried, 20) << windows.join("\n").toStdString();
    EXPECT_TRUE(differences.isEmpty()) << differences.join("\n").toStdString();
}
