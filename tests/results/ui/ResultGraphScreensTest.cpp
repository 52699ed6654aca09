// The accumulated-matrix and graph screens reached through the Test menu and
// the toolbar by a logged-in listener with stored runs, drawn for real.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QToolBar>

#include "document/PravolinDoc.h"
#include "document/SystemColors.h"
#include "frame/ui/MainFrame.h"
#include "platform/IniStore.h"
#include "platform/MessageSink.h"
#include "results/AccountDesk.h"
#include "run/ui/PravolinView.h"
#include "support/TestFolder.h"

namespace {

// Signs a listener in, stores three runs and opens the main frame, so that the tests can trigger
// its actions and check the document's display mode and the pixels of the view. The order of the
// set-up matters: the settings file comes before the document, the log-in before the runs, which
// are stored under the current session and task, and the frame last. screen() takes the picture
// the pixel checks probe, and face() gives the colour of a plain background.
struct ListenerWithRuns {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    std::unique_ptr<CPravolinDoc> doc;
    std::unique_ptr<CMainFrame> frame;

    ListenerWithRuns() {
        folder.write("Pravolin.ini", "[Software\\Corvenal Technology\\OVELK]\nServer=0\n");
        pv::resetStores();
        doc = std::make_unique<CPravolinDoc>();
        CPravolinDoc& d = *doc;
        d.SubjectConfigDlg.ConfigFile = folder.copyFixture("run/tones.PV");
        d.SubjectConfigDlg.ReadProjectList();
        d.SubjectConfigDlg.ChosenProject = 0;
        EXPECT_TRUE(d.ReadConfiguration());
        std::string error;
        EXPECT_TRUE(d.AccountDesk.CreateLocalAccount(AccountInfo{"A1", "Doe", "Jane", false}, "", error)) << error;
        // The picker answers OnLogIn() in place of a user. The && chain stops at the first step
        // that fails and gives 0, its error text is dropped, and the LoggedIn check below reports
        // it. The picker is static, so it is cleared right after use.
        CAccountDesk::SetPicker([](CAccountDesk& desk) {
            std::string e;
            int32_t id = 0;
            return desk.SignIn("A1", "", e) && desk.CreateSession("Monday", id, e) && desk.ChooseSession(id) ? 1 : 0;
        });
        d.OnLogIn();
        CAccountDesk::SetPicker({});
        EXPECT_EQ(d.LoggedIn, 1);
        // Three earlier runs of the project's task.
        const char* matrices[3] = {"3 1 0 0 2 2 0 0 4", "4 0 0 1 3 0 0 1 3", "4 0 0 0 4 0 0 0 4"};
        // Each score is the diagonal's share of the 12 trials in its matrix: 9, 10 and 12 right
        // give 75, 83.3 and 100 percent.
        const float scores[3] = {75.0f, 83.3f, 100.0f};
        for (int i = 0; i < 3; ++i) {
            ResultRecord r;
            r.SessionId = d.CurrentSessionId;
            r.TaskId = d.TestCode;
            r.Matrix = matrices[i];
            r.Correct = scores[i];
            r.Date.days = 46000 + i;
            EXPECT_EQ(d.ResultsDatabase.StoreTestResult("A1", r), 1);
        }
        frame = std::make_unique<CMainFrame>(d);
        // A fixed size, because the tests probe fixed pixel positions.
        frame->resize(1000, 760);
        frame->show();
        QApplication::processEvents();
        frame->view()->RebuildResponseButtons();
        frame->updateCommandStates();
    }
    ~ListenerWithRuns() {
        // Frame and document are closed by hand, the frame first as it uses the document, so that
        // both are gone before the process-wide server mode and stores are reset for later tests.
        frame.reset();
        doc.reset();
        CAccountDesk::SetServerMode(1);
        pv::resetStores();
    }
    QImage screen() {
        frame->view()->repaint();
        return frame->view()->grab().toImage();
    }
};

QColor face() {
    const int c = pv::ButtonFaceColor;
    // The colour number holds red in its lowest byte: 0x030201 gives red 1, green 2, blue 3.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

}  // namespace

TEST(ResultGraphScreens, EachScreenIsReachedByItsCommandAndDrawn) {
    ListenerWithRuns f;
    CPravolinDoc& d = *f.doc;
    CMainFrame& fr = *f.frame;

    // Accumulated Performance over Time (Ctrl+F5).
    QAction* overTime = fr.action(CPravolinView::PerformanceOverTimeId);
    ASSERT_TRUE(overTime);
    EXPECT_EQ(overTime->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F5));
    ASSERT_TRUE(overTime->isEnabled());
    overTime->trigger();
    ASSERT_EQ(d.DisplayMode, 9);
    EXPECT_EQ(d.ProgressCount, 3);
    QImage img = f.screen();
    EXPECT_NE(img.pixelColor(20, 20), face());                 // the textured background
    EXPECT_EQ(img.pixelColor(100, 300), QColor(Qt::black));    // the frame's left edge

    // Accumulated Confusion Matrix (Ctrl+F4): the three runs summed.
    QAction* matrix = fr.action(CPravolinView::AccumulatedMatrixId);
    ASSERT_TRUE(matrix);
    EXPECT_EQ(matrix->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F4));
    matrix->trigger();
    ASSERT_EQ(d.DisplayMode, 10);
    ASSERT_EQ(d.AccumulatedMatrixValid, 1);
    EXPECT_EQ(d.AccumulatedMatrixSide, 3);
    // Sums over the three runs: 3 + 4 + 4 = 11 here, and 2 + 3 + 4 = 9 in the middle of the
    // diagonal.
    EXPECT_EQ(d.AccumulatedMatrix[0][0], 11);
    EXPECT_EQ(d.AccumulatedMatrix[1][1], 9);
    EXPECT_EQ(d.AccumulatedMatrix[1][0], 1);
    img = f.screen();
    // The most confused pair stands on an opaque blue band at x = 40.
    bool blue = false;
    // Only the band's x is fixed, so the whole column two pixels inside it is searched until the
    // first blue pixel.
    for (int y = 0; y < img.height() && !blue; ++y) blue = img.pixelColor(42, y) == QColor(0, 0, 255);
    EXPECT_TRUE(blue);

    // Performance over Trials (F5): the frame on the button face.
    QAction* overTrials = fr.action(CPravolinView::PerformanceOverTrialsId);
    ASSERT_TRUE(overTrials);
    EXPECT_EQ(overTrials->shortcut(), QKeySequence(Qt::Key_F5));
    overTrials->trigger();
    ASSERT_EQ(d.DisplayMode, 2);
    img = f.screen();
    EXPECT_EQ(img.pixelColor(20, 20), face());
    EXPECT_EQ(img.pixelColor(100, 300), QColor(Qt::black));

    // The toolbar's Progress Charts shows the progress again.
    QAction* charts = nullptr;
    // The button is found by the command number in its action's data; the ASSERT below catches a
    // toolbar without it.
    for (QAction* a : fr.ToolBar()->actions())
        if (a->data().toInt() == pvcmd::ProgressCharts) charts = a;
    ASSERT_TRUE(charts);
    EXPECT_EQ(charts->toolTip(), "Progress Charts");
    EXPECT_EQ(charts->statusTip(), "Subject's Training and Testing Progress");
    ASSERT_TRUE(charts->isEnabled());
    charts->trigger();
    EXPECT_EQ(d.DisplayMode, 9);
    // front() is evaluated only when the check fails, and then the list has an entry to show.
    EXPECT_TRUE(f.sink->entries().empty()) << f.sink->texts().front();
}

TEST(ResultGraphScreens, WithoutStoredRunsTheCommandsSaySoOrChangeNothing) {
    ListenerWithRuns f;
    CPravolinDoc& d = *f.doc;
    // The runs were stored under the old code, so none match. Mode 1 is none of the modes these
    // commands set, so a change would show.
    d.TestCode += 1;  // a task without runs
    d.DisplayMode = 1;
    f.frame->action(CPravolinView::PerformanceOverTimeId)->trigger();
    EXPECT_EQ(d.DisplayMode, 1);
    f.frame->action(CPravolinView::AccumulatedMatrixId)->trigger();
    EXPECT_EQ(d.DisplayMode, 1);
    EXPECT_TRUE(f.sink->contains("Sorry! There is no matrix data available for current task!"));
    // Without a log-in none of them is offered.
    d.LoggedIn = 0;
    // An action keeps its enabled state until it is refreshed, so the log-out shows only after
    // this call.
    f.frame->updateCommandStates();
    for (int id : {CPravolinView::PerformanceOverTimeId, CPravolinView::AccumulatedMatrixId,
                   CPravolinView::PerformanceOverTrialsId})
        EXPECT_FALSE(f.frame->action(id)->isEnabled()) << id;
}
