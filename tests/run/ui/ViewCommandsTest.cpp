// The main view's commands in the running frame: each one's menu text, key
// and toolbar button, its enabled and checked state in each state of the
// program, and what the commands do.
#include <QMenuBar>
#include <QToolBar>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "frame/ui/Pickers.h"
#include "frame/ui/ProjectBar.h"
#include "results/ResultsDatabase.h"
#include "frame/ui/SelectSoundsDialog.h"
#include "run/ui/RunTestSupport.h"
#include "support/WhenModal.h"

namespace {

// The item, key or toolbar button bound to a command id.
QAction* commandAction(CMainFrame& frame, int id) {
    if (QAction* a = frame.action(id)) return a;
    if (QAction* a = frame.keyAction(id)) return a;
    for (QAction* a : frame.ToolBar()->actions())
        if (a->data().toInt() == id) return a;
    return nullptr;
}

bool onToolBar(CMainFrame& frame, int id) {
    for (QAction* a : frame.ToolBar()->actions())
        if (a->data().toInt() == id) return true;
    return false;
}

// The menu of the menu bar that holds the action (nullptr: none).
QMenu* menuOf(CMainFrame& frame, QAction* a) {
    for (QAction* top : frame.menuBar()->actions())
        if (QMenu* m = top->menu(); m && m->actions().contains(a)) return m;
    return nullptr;
}

// One turn of the event loop: the command states are looked at again.
void oneTurn() {
    QMetaObject::invokeMethod(qApp, [] {}, Qt::QueuedConnection);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool answerTrial(pvtest::RunFixture& f) {
    const int before = f.doc->CurrentTrial;
    f.click(f.answerOf(before));
    return QTest::qWaitFor([&] { return f.doc->CurrentTrial == before + 1 && f.view().InputLocked == 0; }, 30000);
}

// The columns of the state table, in order.
constexpr int Columns[] = {
    32771,  // Begin Test
    32772,  // Stop Test
    32773,  // Pause Test
    32775,  // Confusion Matrix and Feature Analysis
    32776,  // Performance over Trials
    32778,  // Load Configuration
    32785,  // Save Experimental Results As
    32790,  // F6: the speech processor
    32797,  // Repeat Last Sound
    32803,  // Information for Project
    32817,  // Preview Speech Tokens
    32841,  // Select Sounds
    32873,  // Accumulated Confusion Matrix
    32894,  // Ctrl+T: the clip test
    32900,  // Refresh the Screen
    32902,  // Accumulated Performance over Time
    59396,  // ReBar Controls
    57607,  // Print
    57608,  // Print Results (toolbar)
    57609,  // Print Preview
};

struct StateCase {
    const char* name;
    std::function<void(pvtest::RunFixture&)> setUp;
    bool buttons;          // the response buttons exist in this state
    const char* enabled;   // one character per column: 1 enabled, 0 disabled
    const char* checked;   // Pause Test and ReBar Controls
};

void loggedOut(pvtest::RunFixture& f) { f.doc->LoggedIn = 0; }
void nothingLoaded(pvtest::RunFixture& f) {
    f.doc->ProjectLoaded = 0;
    f.view().DestroyResponseButtons();
}
void running(pvtest::RunFixture& f) {
    f.view().BeginTest();
    ASSERT_EQ(f.doc->Running, 1);
}
void oneAnswered(pvtest::RunFixture& f) {
    running(f);
    ASSERT_TRUE(answerTrial(f));
}
void stoppedAfterOne(pvtest::RunFixture& f) {
    oneAnswered(f);
    f.view().StopTest();
}
void finished(pvtest::RunFixture& f) {
    running(f);
    while (f.doc->Running) ASSERT_TRUE(answerTrial(f) || !f.doc->Running);
    ASSERT_EQ(f.doc->CurrentTrial, 5);
}
void taskList(pvtest::RunFixture& f) { f.doc->DisplayMode = 123; }
void wordTraining(pvtest::RunFixture& f, int matrixCode) {
    f.doc->WordTraining = 1;
    f.doc->MatrixCodeOn = matrixCode;
}

}  // namespace

// Every command of the main view in its menu, with its key and toolbar button.
TEST(ViewCommands, EachCommandHasItsTextKeyAndButton) {
    pvtest::RunFixture f;
    CMainFrame& frame = *f.frame;
    struct Item {
        int id;
        const char* text;  // nullptr: a key without a menu item
        QKeySequence key;
        bool toolbar;
    };
    const Item items[] = {
        {32771, "&Begin Test", QKeySequence(Qt::Key_F2), true},
        {32772, "&Stop Test", {}, true},
        {32773, "&Pause Test", {}, true},
        {32775, "Confusion &Matrix and Feature Analysis", QKeySequence(Qt::Key_F4), true},
        {32776, "&Performance over Trials", QKeySequence(Qt::Key_F5), false},
        {32778, "&Load Configuration", QKeySequence(Qt::CTRL | Qt::Key_L), false},
        {32785, "Save Experimental &Results As...", {}, false},
        {32790, nullptr, QKeySequence(Qt::Key_F6), false},
        {32797, "&Repeat Last Sound\tSPACE", {}, false},
        {32803, "&Information for Project", QKeySequence(Qt::Key_F3), false},
        {32817, "Pre&view Speech Tokens", {}, true},
        {32841, "&Select Sounds...", QKeySequence(Qt::Key_F9), false},
        {32873, "&Accumulated Confusion Matrix", QKeySequence(Qt::CTRL | Qt::Key_F4), false},
        {32894, nullptr, QKeySequence(Qt::CTRL | Qt::Key_T), false},
        {32900, "Re&fresh the Screen", QKeySequence(Qt::CTRL | Qt::Key_F), false},
        {32902, "A&ccumulated Performance over Time", QKeySequence(Qt::CTRL | Qt::Key_F5), false},
        {59396, "&ReBar Controls", {}, false},
        {57607, "&Print...", QKeySequence(Qt::CTRL | Qt::Key_P), false},
        {57608, nullptr, {}, true},
        {57609, "Print Pre&view", {}, false},
    };
    for (const Item& it : items) {
        SCOPED_TRACE(it.id);
        QAction* a = commandAction(frame, it.id);
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(frame.commands().has(it.id));
        EXPECT_EQ(a->shortcut(), it.key);
        EXPECT_EQ(onToolBar(frame, it.id), it.toolbar);
        if (it.text) {
            EXPECT_EQ(a->text(), it.text);
            EXPECT_NE(menuOf(frame, a), nullptr);
        } else {
            EXPECT_EQ(menuOf(frame, a), nullptr);
        }
    }
    EXPECT_EQ(commandAction(frame, 57608)->text(), "Print Results");
    // Each command has one handler, registered once.
    EXPECT_EQ(frame.commands().replacedIds(), std::vector<int>{});
    // The project selector of the dialog bar.
    EXPECT_NE(frame.ProjectBar()->projectSelector(), nullptr);
}

// Enabled and checked exactly by each command's rule, one event-loop turn
// after the state is reached.
TEST(ViewCommands, StatesFollowTheRulesInEveryState) {
    //                          Begin Stop Pause F4 F5 Load SaveAs F6 Repeat F3 Preview
    //                          SelectSounds AccMatrix Ctrl+T Refresh OverTime ReBar Print PrintResults Preview
    const StateCase cases[] = {
        {"idle, logged out", [](pvtest::RunFixture& f) { nothingLoaded(f); loggedOut(f); }, false,
         "00000101000001101101", "01"},
        {"idle, logged in", nothingLoaded, false,
         "00000101000011101101", "01"},
        {"loaded, logged out", loggedOut, false,
         "00010101000001101111", "01"},
        {"loaded, logged in", [](pvtest::RunFixture&) {}, false,
         "10010101001011111111", "01"},
        {"running", running, true,
         "01111001100010101111", "01"},
        {"running, one trial answered", oneAnswered, true,
         "01111011100010101111", "01"},
        {"paused", [](pvtest::RunFixture& f) { oneAnswered(f); f.view().PauseTest(); }, true,
         "01111011100010101111", "11"},
        {"paused, logged out", [](pvtest::RunFixture& f) { oneAnswered(f); f.view().PauseTest(); loggedOut(f); }, true,
         "01110011100000101111", "11"},
        {"stopped after one answer", stoppedAfterOne, true,
         "10011111011111111111", "01"},
        {"stopped after one answer, logged out", [](pvtest::RunFixture& f) { stoppedAfterOne(f); loggedOut(f); }, true,
         "00010111000001101111", "01"},
        {"run finished", finished, true,
         "10011111011111111111", "01"},
        {"task list before a run", taskList, false,
         "00000101000011101111", "01"},
        {"task list after a run", [](pvtest::RunFixture& f) { finished(f); taskList(f); }, true,
         "00001111010111101111", "01"},
        {"task list after a run, logged out", [](pvtest::RunFixture& f) { finished(f); taskList(f); loggedOut(f); }, true,
         "00000111000001101111", "01"},
        {"word training without a matrix code", [](pvtest::RunFixture& f) { wordTraining(f, 0); }, false,
         "10010101001001111111", "01"},
        {"word training with a matrix code", [](pvtest::RunFixture& f) { wordTraining(f, 1); }, false,
         "10010101001011111111", "01"},
        {"rebar hidden", [](pvtest::RunFixture& f) { f.frame->commands().dispatch(59396); }, false,
         "10010101001011111111", "00"},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        pvtest::RunFixture f;
        f.doc->PageShow.MaxRepeats = 5;
        c.setUp(f);
        oneTurn();
        ASSERT_EQ(f.view().ResponseButtonsExist(), c.buttons);
        std::string enabled, checked;
        for (int id : Columns) enabled += commandAction(*f.frame, id)->isEnabled() ? '1' : '0';
        for (int id : {32773, 59396}) checked += commandAction(*f.frame, id)->isChecked() ? '1' : '0';
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(checked, c.checked);
    }
}

// F3 during a run (reached only by its handler: the item is disabled then)
// shows the project screen and the run goes on; F5 pauses it.
TEST(ViewCommands, ProjectInformationLeavesARunGoingPerformanceOverTrialsPausesIt) {
    pvtest::RunFixture f;
    running(f);
    f.doc->ScrollOffsetX = f.doc->ScrollOffsetY = -40;
    f.view().OnProjectInformation();
    EXPECT_EQ(f.doc->DisplayMode, 3);
    EXPECT_EQ(f.doc->ScrollOffsetX, 0);
    EXPECT_EQ(f.doc->ScrollOffsetY, 0);
    EXPECT_EQ(f.doc->Paused, 0);
    EXPECT_EQ(f.doc->ButtonsShown, 1);
    EXPECT_TRUE(f.view().ResponseButton(0)->isVisible());

    f.doc->ScrollOffsetX = f.doc->ScrollOffsetY = -40;
    QTest::keyClick(f.frame.get(), Qt::Key_F5);
    EXPECT_EQ(f.doc->DisplayMode, 2);
    EXPECT_EQ(f.doc->ScrollOffsetX, 0);
    EXPECT_EQ(f.doc->ScrollOffsetY, 0);
    EXPECT_EQ(f.doc->Running, 1);
    EXPECT_EQ(f.doc->Paused, 1);
    EXPECT_EQ(f.doc->ButtonsShown, 0);
    EXPECT_FALSE(f.view().ResponseButton(0)->isVisible());

    // Out of a run F3 is a key of the frame.
    f.view().StopTest();
    f.doc->DisplayMode = 0;
    oneTurn();
    QTest::keyClick(f.frame.get(), Qt::Key_F3);
    EXPECT_EQ(f.doc->DisplayMode, 3);
}

// Ctrl+F4 in word training: the stored values make the largest square.
TEST(ViewCommands, AccumulatedMatrixInWordTrainingIsTheLargestSquareOfTheStoredValues) {
    struct Case {
        int values;
        int side;
    };
    for (const Case c : {Case{49, 7}, Case{48, 6}, Case{4, 2}}) {
        SCOPED_TRACE(c.values);
        pvtest::RunFixture f;
        wordTraining(f, 1);
        f.doc->MatrixCode = {900001, 900002, 900003};
        f.doc->PageTetris.TrackedPhoneme = 1;
        f.doc->CurrentSessionId = 5;
        ResultRecord r;
        r.SessionId = 5;
        r.TaskId = 900002;
        std::string counts;
        for (int v = 0; v < c.values; ++v) counts += (v ? " " : "") + std::to_string(v);
        r.Matrix = counts;
        ASSERT_EQ(f.doc->ResultsDatabase.StoreTestResult("acc", r), 1);
        oneTurn();
        QTest::keyClick(f.frame.get(), Qt::Key_F4, Qt::ControlModifier);
        EXPECT_EQ(f.doc->DisplayMode, 10);
        EXPECT_EQ(f.doc->AccumulatedMatrixValid, 1);
        ASSERT_EQ(f.doc->AccumulatedMatrixSide, c.side);
        for (int i = 0; i < c.side; ++i)
            for (int j = 0; j < c.side; ++j)
                EXPECT_EQ(f.doc->AccumulatedMatrix[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)],
                          i * c.side + j);
        EXPECT_TRUE(f.sink->texts().empty());
    }
}

// Save Experimental Results As appends the run's report to the chosen file;
// a name without an extension gets ".PVR"; Cancel writes nothing.
TEST(ViewCommands, SaveResultsAsAppendsTheReportToTheChosenFile) {
    pvtest::RunFixture f;
    oneAnswered(f);
    f.view().PauseTest();
    const std::string chosen = f.folder.file("elsewhere/chosen.PVR");
    std::filesystem::create_directories(f.folder.file("elsewhere"));
    std::ofstream(chosen) << "earlier lines\n";
    QString askedTitle;
    std::string offered;
    std::string answer = chosen;
    bool ok = true;
    pvui::setSaveFilePicker([&](const QString& title, std::string& path) {
        askedTitle = title;
        offered = path;
        path = answer;
        return ok;
    });
    auto contents = [](const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    oneTurn();
    commandAction(*f.frame, 32785)->trigger();
    EXPECT_EQ(askedTitle, "Save Data As");
    EXPECT_EQ(offered, f.doc->ProgramFolder + "/*.PVR");
    std::string text = contents(chosen);
    EXPECT_EQ(text.rfind("earlier lines\n", 0), 0u);
    EXPECT_NE(text.find("[SUBJECT_INFORMATION]"), std::string::npos);
    EXPECT_NE(text.find("Number of Trials:     1 out of"), std::string::npos);

    // Typed without an extension.
    answer = f.folder.file("elsewhere/typed");
    commandAction(*f.frame, 32785)->trigger();
    EXPECT_NE(contents(answer + ".PVR").find("[SUBJECT_INFORMATION]"), std::string::npos);

    // Cancelled: the file stays as it was.
    answer = chosen;
    ok = false;
    commandAction(*f.frame, 32785)->trigger();
    EXPECT_EQ(contents(chosen), text);
    pvui::setSaveFilePicker({});
    EXPECT_TRUE(f.sink->texts().empty()) << f.sink->texts().front();
}

// Ctrl+F lays the screen out again: the buttons follow a changed layout.
TEST(ViewCommands, RefreshTheScreenLaysTheButtonsOutAgain) {
    pvtest::RunFixture f;
    running(f);
    const QRect before1 = f.view().ResponseButton(1)->geometry();
    const QRect before0 = f.view().ResponseButton(0)->geometry();
    ASSERT_EQ(before1.top(), before0.top());  // one row of three
    f.doc->PageLayout.Rows = 3;
    f.doc->PageLayout.Columns = 1;
    QTest::keyClick(f.frame.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_GT(f.view().ResponseButton(1)->geometry().top(), f.view().ResponseButton(0)->geometry().top());
}

// ReBar Controls hides and shows the project bar's rebar with its check mark.
TEST(ViewCommands, ReBarControlsHidesAndShowsTheRebar) {
    pvtest::RunFixture f;
    QAction* rebar = commandAction(*f.frame, 59396);
    oneTurn();
    ASSERT_TRUE(rebar->isChecked());
    ASSERT_TRUE(f.frame->ReBar()->isVisible());
    rebar->trigger();
    oneTurn();
    EXPECT_EQ(f.doc->RebarShown, 0);
    EXPECT_FALSE(f.frame->ReBar()->isVisible());
    EXPECT_FALSE(rebar->isChecked());
    rebar->trigger();
    oneTurn();
    EXPECT_EQ(f.doc->RebarShown, 1);
    EXPECT_TRUE(f.frame->ReBar()->isVisible());
    EXPECT_TRUE(rebar->isChecked());
}

namespace {

// Every sound removed in Select Sounds: Begin Test says why no run starts.
TEST(BeginTest, WithNoSoundSelectedSaysWhyTheTestCannotBegin) {
    pvtest::RunFixture f;
    f.view().RebuildResponseButtons();  // as an opened project shows them
    bool shown = false;
    pvtest::whenModal<CSelectSoundsDialog>([&shown](CSelectSoundsDialog& dialog) {
        shown = true;
        dialog.removeAllButton()->click();
        dialog.accept();
    });
    ASSERT_TRUE(f.frame->commands().dispatch(pvcmd::SelectSounds));
    ASSERT_TRUE(shown);
    ASSERT_EQ(f.doc->ChoiceOffered[0], 0);

    f.sink->clear();
    ASSERT_TRUE(f.frame->commands().dispatch(CPravolinView::BeginTestId));
    EXPECT_EQ(f.doc->Running, 0);
    EXPECT_TRUE(f.played().empty());
    ASSERT_EQ(f.sink->texts().size(), 1u);
    EXPECT_NE(f.sink->texts()[0].find("no sound of the test is selected"), std::string::npos) << f.sink->texts()[0];
    EXPECT_NE(f.sink->texts()[0].find("Select Sounds"), std::string::npos);
    EXPECT_TRUE(f.frame->commands().state(CPravolinView::BeginTestId).enabled);
}

}  // namespace
