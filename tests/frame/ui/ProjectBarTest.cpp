// The project bar of the running program's frame: loading a configuration
// through the subject dialog fills the project selector, choosing a project
// there reads it, a status file refills it, and the run's requests reach the
// progress bar, the text field and the status panes.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <string>
#include <vector>

#include "document/PravolinDoc.h"
#include "document/ui/PravolinApp.h"
#include "document/ui/SubjectConfigDialog.h"
#include "frame/ui/MainFrame.h"
#include "frame/ui/ProjectBar.h"
#include "platform/MessageSink.h"
#include "run/ui/PravolinView.h"
#include "run/ui/RunFrameHost.h"
#include "support/TestFolder.h"
#include "support/WhenModal.h"

namespace {

// Hands the subject dialog that the next exec() shows to `fill`, then
// presses its OK button. Polled, so the test never blocks on the dialog.
template <class Fill>
void answerSubjectDialog(Fill fill)
{
    pvtest::whenModal<CSubjectConfigDialog>([fill](CSubjectConfigDialog& dlg) {
        fill(dlg);
        QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    });
}

std::vector<std::string> selectorItems(CMainFrame& frame)
{
    return frame.ProjectBar()->projects();
}

class ProjectBarTest : public ::testing::Test {
protected:
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    CPravolinApp app;

    void start(const QStringList& arguments = {"pravolin"})
    {
        ASSERT_TRUE(app.InitInstance(arguments));
        QApplication::processEvents();
    }
    CMainFrame& frame() { return *app.frame(); }
    CPravolinDoc& doc() { return *app.document(); }
    QComboBox* selector() { return frame().ProjectBar()->projectSelector(); }

    // Load Configuration from the File menu, browsing to `file`.
    void loadConfiguration(const std::string& file)
    {
        answerSubjectDialog(
            [file](CSubjectConfigDialog& dlg) { dlg.chooseConfigurationFile(QString::fromStdString(file)); });
        frame().action(pvcmd::LoadConfiguration)->trigger();
    }

    // The user picks the project starting with `letter` in the selector.
    void chooseByKey(char letter)
    {
        selector()->setFocus();
        QTest::keyClick(selector(), letter);
    }
};

}  // namespace

TEST_F(ProjectBarTest, LoadConfigurationFillsTheSelectorAndChoosingAProjectReadsIt)
{
    start();
    QAction* load = frame().action(pvcmd::LoadConfiguration);
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->text(), "&Load Configuration");
    EXPECT_EQ(load->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    EXPECT_EQ(selector()->count(), 0);

    answerSubjectDialog([](CSubjectConfigDialog& dlg) {
        dlg.lastNameEdit()->setText("  Smith ");
        dlg.firstNameEdit()->setText(" Ann");
        dlg.chooseConfigurationFile(QString::fromStdString(pvtest::fixturePath("config/full.PV")));
    });
    load->trigger();

    EXPECT_EQ(doc().SubjectConfigDlg.SubjectLastName, "Smith");
    EXPECT_EQ(doc().SubjectConfigDlg.SubjectFirstName, "Ann");
    EXPECT_EQ(selectorItems(frame()), (std::vector<std::string>{"Vowels", "Words", "Plain", "Texts"}));
    EXPECT_EQ(selector()->currentIndex(), 0);
    EXPECT_TRUE(selector()->isEnabled());
    EXPECT_EQ(doc().ProjectTitle, "Vowel Test");
    EXPECT_EQ(doc().ProjectLoaded, 1);

    // Picking another project reads it.
    chooseByKey('P');
    EXPECT_EQ(selector()->currentIndex(), 2);
    EXPECT_EQ(doc().SubjectConfigDlg.ChosenProject, 2);
    EXPECT_EQ(doc().ProjectTitle, "Plain Test");
    EXPECT_EQ(doc().ChoiceCount, 3);

    QTest::keyClick(selector(), Qt::Key_Up);
    EXPECT_EQ(doc().SubjectConfigDlg.ChosenProject, 1);
    EXPECT_EQ(doc().ProjectTitle, "Word Training");
    EXPECT_EQ(doc().WordTraining, 1);

    // Choosing the project already shown reads nothing again.
    doc().ProjectTitle = "not read again";
    emit selector()->activated(1);
    EXPECT_EQ(doc().ProjectTitle, "not read again");
    EXPECT_TRUE(sink->texts().empty()) << sink->texts().front();
}

// OK without a newly chosen file keeps the project, the tester's token
// choices, repeats and layout; a project picked in the dialog's list is not
// chosen by that, the selector chooses. Only the names are trimmed.
TEST_F(ProjectBarTest, OkWithoutANewFileChangesOnlyTheTrimmedNames)
{
    start();
    loadConfiguration(pvtest::fixturePath("config/full.PV"));
    ASSERT_EQ(doc().ProjectTitle, "Vowel Test");
    doc().ChoiceOffered[1] = 0;
    doc().PageShow.SetRepeats = 5;
    doc().PageLayout.Rows = 7;
    doc().ProjectTitle = "not read again";

    answerSubjectDialog([](CSubjectConfigDialog& dlg) {
        dlg.lastNameEdit()->setText("  Smith ");
        dlg.firstNameEdit()->setText(" Ann");
        dlg.projectList()->setCurrentIndex(2);
    });
    frame().action(pvcmd::LoadConfiguration)->trigger();

    EXPECT_EQ(doc().SubjectConfigDlg.SubjectLastName, "Smith");
    EXPECT_EQ(doc().SubjectConfigDlg.SubjectFirstName, "Ann");
    EXPECT_EQ(doc().SubjectConfigDlg.ChosenProject, 0);
    EXPECT_EQ(doc().ProjectTitle, "not read again");
    EXPECT_EQ(doc().ProjectLoaded, 1);
    EXPECT_EQ(doc().ChoiceOffered[1], 0);
    EXPECT_EQ(doc().PageShow.SetRepeats, 5);
    EXPECT_EQ(doc().PageLayout.Rows, 7);
    EXPECT_EQ(selector()->currentIndex(), 0);
    EXPECT_TRUE(sink->texts().empty()) << sink->texts().front();
}

TEST_F(ProjectBarTest, LoadConfigurationIsRefusedDuringARunAndCancelKeepsTheSelector)
{
    start();
    loadConfiguration(pvtest::fixturePath("config/full.PV"));
    ASSERT_EQ(selector()->count(), 4);

    // A run with its response buttons up.
    frame().view()->RebuildResponseButtons();
    ASSERT_TRUE(frame().view()->ResponseButtonsExist());
    doc().Running = 1;
    frame().updateCommandStates();
    EXPECT_FALSE(frame().action(pvcmd::LoadConfiguration)->isEnabled());
    doc().Running = 0;
    frame().updateCommandStates();
    EXPECT_TRUE(frame().action(pvcmd::LoadConfiguration)->isEnabled());

    // Cancel: nothing changes, not even with another file browsed.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        if (auto* dlg = qobject_cast<CSubjectConfigDialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            dlg->chooseConfigurationFile(
                QString::fromStdString(pvtest::fixturePath("invalid/frame/second_project_broken.PV")));
            QTest::mouseClick(dlg->cancelButton(), Qt::LeftButton);
        }
    });
    timer->start();
    frame().action(pvcmd::LoadConfiguration)->trigger();
    EXPECT_EQ(selectorItems(frame()), (std::vector<std::string>{"Vowels", "Words", "Plain", "Texts"}));
    EXPECT_EQ(doc().ProjectTitle, "Vowel Test");
}

// A project that cannot be read leaves the previous one chosen, loaded and
// shown, with the reader's message.
TEST_F(ProjectBarTest, AProjectThatCannotBeReadLeavesThePreviousOne)
{
    struct Case {
        Qt::Key key;  // moves the selector from Good to the broken project
        int index;
        const char* message;
    };
    const Case cases[] = {
        {Qt::Key_Down, 1, "The number of parameters is not equal to 6!"},
        {Qt::Key_End, 2, "I can not find the title of the current project "},
    };
    start();
    loadConfiguration(pvtest::fixturePath("invalid/frame/second_project_broken.PV"));
    ASSERT_EQ(selectorItems(frame()), (std::vector<std::string>{"Good", "Twice", "Ghost"}));
    ASSERT_EQ(doc().ProjectTitle, "Good Test");

    for (const Case& c : cases) {
        sink->clear();
        selector()->setFocus();
        QTest::keyClick(selector(), c.key);
        EXPECT_EQ(sink->texts(), std::vector<std::string>{c.message}) << c.index;
        EXPECT_EQ(selector()->currentIndex(), 0) << c.index;
        EXPECT_EQ(doc().SubjectConfigDlg.ChosenProject, 0) << c.index;
        EXPECT_EQ(doc().ProjectLoaded, 1) << c.index;
        EXPECT_EQ(doc().ProjectTitle, "Good Test") << c.index;
        EXPECT_EQ(doc().TokenCount, 2) << c.index;
    }
}

// A status file read from the File menu or named on the command line shows
// its configuration's projects with its chosen one, the selector disabled.
TEST_F(ProjectBarTest, AStatusFileRefillsTheSelector)
{
    std::string status;
    {
        CPravolinDoc saved;
        saved.SubjectConfigDlg.ConfigFile = pvtest::fixturePath("config/full.PV");
        ASSERT_TRUE(saved.SubjectConfigDlg.ReadProjectList());
        saved.SubjectConfigDlg.ChosenProject = 2;
        status = folder.file("plain.PVS");
        ASSERT_TRUE(saved.SaveStatusFile(status));
    }
    for (bool commandLine : {false, true}) {
        CPravolinApp other;
        if (commandLine) {
            ASSERT_TRUE(other.InitInstance({"pravolin", QString::fromStdString(status)}));
        } else {
            ASSERT_TRUE(other.InitInstance({"pravolin"}));
            ASSERT_TRUE(other.openStatusFile(status));
        }
        CMainFrame& f = *other.frame();
        EXPECT_EQ(selectorItems(f), (std::vector<std::string>{"Vowels", "Words", "Plain", "Texts"})) << commandLine;
        EXPECT_EQ(f.SelectedProject(), 2) << commandLine;
        EXPECT_FALSE(f.ProjectSelectorEnabled()) << commandLine;
        EXPECT_EQ(other.document()->ProjectTitle, "Plain Test") << commandLine;
    }
    EXPECT_TRUE(sink->texts().empty()) << sink->texts().front();
}

TEST_F(ProjectBarTest, TheRunReachesTheBarsThroughItsHost)
{
    start();
    CPravolinView* view = frame().view();
    RunFrameHost* host = RunFrameHost::of(view);
    ASSERT_EQ(host, static_cast<RunFrameHost*>(&frame()));
    QProgressBar* bar = frame().ProjectBar()->progressBar();

    host->SetProgressRange(20);
    host->SetProgressPos(5);
    EXPECT_EQ(bar->maximum(), 20);
    EXPECT_EQ(bar->value(), 5);
    host->SetProgressPos(25);  // past the end: full
    EXPECT_EQ(bar->value(), 20);
    host->SetProgressRange(0);  // an empty range is an empty bar, not a busy one
    EXPECT_GT(bar->maximum(), bar->minimum());
    EXPECT_EQ(bar->value(), 0);

    host->SetRunText("caf\xe9");
    EXPECT_EQ(frame().ProjectBar()->runText()->text(), QString::fromUtf8("caf\xc3\xa9"));
    for (int pane = 0; pane < 4; ++pane)
        host->SetStatusPaneText(pane, "pane " + std::to_string(pane));
    host->SetStatusPaneText(4, "nowhere");
    for (int pane = 0; pane < 4; ++pane)
        EXPECT_EQ(frame().StatusPane(pane)->text().toStdString(), "pane " + std::to_string(pane));
    EXPECT_EQ(frame().StatusPane(1)->width(), 160);

    host->EnableProjectSelector(false);
    EXPECT_FALSE(selector()->isEnabled());
    host->EnableProjectSelector(true);
    EXPECT_TRUE(selector()->isEnabled());

    // What the view's run engine announces shows in the bars too.
    view->ProgressMaximum = 12;
    view->ProgressPosition = 4;
    view->DialogBarText = "run";
    view->ProjectSelectorEnabled = false;
    emit view->runBarChanged();
    EXPECT_EQ(bar->maximum(), 12);
    EXPECT_EQ(bar->value(), 4);
    EXPECT_EQ(frame().ProjectBar()->runText()->text(), "run");
    EXPECT_FALSE(selector()->isEnabled());
    emit view->statusPaneChanged(3, "Total 1 Runs Finished.");
    EXPECT_EQ(frame().StatusPane(3)->text(), "Total 1 Runs Finished.");
    view->ProjectSelectorEnabled = true;
    emit view->runBarChanged();
    EXPECT_TRUE(selector()->isEnabled());
}

TEST_F(ProjectBarTest, ToolbarButtonsShareTheCommandsState)
{
    start();
    QToolBar* tools = frame().ToolBar();
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->iconSize(), QSize(64, 48));

    // A command with a menu item shares its action; one without gets its own.
    QAction* begin = frame().addToolBarCommand(32771, "Begin Test", QIcon());
    EXPECT_EQ(begin, frame().action(32771));
    QAction* loose = frame().addToolBarCommand(32999, "Nothing", QIcon());
    EXPECT_TRUE(tools->actions().contains(begin));
    EXPECT_TRUE(tools->actions().contains(loose));
    EXPECT_FALSE(loose->isEnabled());  // no handler takes it

    int runs = 0;
    frame().commands().add(32999, [&runs] { ++runs; });
    frame().updateCommandStates();
    EXPECT_TRUE(loose->isEnabled());
    loose->trigger();
    EXPECT_EQ(runs, 1);
}
