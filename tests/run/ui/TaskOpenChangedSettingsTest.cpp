// Opening a task from the task list loads the task's own status file, which
// carries its calibration. Settings the tester changed since the last load
// or save (here a new calibration, set with F8) are not replaced unasked:
// the close prompt's three answers decide, in the program's real main frame
// over a copy of the demo folder.
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "audio/ui/CalibrationPage.h"
#include "audio/ui/VolumePage.h"
#include "document/PravolinDoc.h"
#include "document/ui/PravolinApp.h"
#include "frame/ui/CalibrationSheet.h"
#include "frame/ui/MainFrame.h"
#include "frame/ui/ShadedButton.h"
#include "frame/ui/TaskBarView.h"
#include "frame/ui/SkinButton.h"
#include "platform/IniStore.h"
#include "platform/MessageSink.h"
#include "run/ui/PravolinView.h"
#include "support/DemoFolder.h"
#include "support/TestFolder.h"
#include "support/WhenModal.h"

namespace fs = std::filesystem;

namespace {

const char* const Prompt =
    "The current settings have been changed, and opening this task replaces them with the task's own.\n\n"
    "Click YES to Save Current Status into a default STATUS file for the current TASK, then open this task.\n\n"
    "Click No to open this task without saving the current STATUS.\n\n"
    "Click Cancel to keep the current settings and not open this task.";

struct Answer {
    const char* name;
    int answer;
    bool opens;  // the task is opened, with its own settings
    bool saves;  // the changed settings are in the default status file
};

void PrintTo(const Answer& a, std::ostream* os) { *os << a.name; }

const Answer kAnswers[] = {
    {"Yes", pv::IdYes, true, true},
    {"No", pv::IdNo, true, false},
    {"Cancel", pv::IdCancel, false, false},
};

// The changed calibration of the tester.
bool calibratedAnew(const CPravolinDoc& d) {
    return d.PageCalibration.SoundLevelDbSpl == 80.0 && d.PageVolume.DesignatedLevelDbSpl == 65.0 &&
           d.PageVolume.LevelReference == 1;
}

// The program over a copy of the demo folder, and the tester's calibration.
class DemoFolderFixture : public ::testing::Test {
protected:
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;

    void SetUp() override {
        pvtest::copyDemoFolder(folder);
        pv::resetStores();
    }
    void TearDown() override {
        app.reset();
        pv::resetStores();
    }

    // The program started on "demo.PVS", as scripts/run.sh starts it.
    void startTheDemo() {
        app = std::make_unique<CPravolinApp>();
        ASSERT_TRUE(app->InitInstance({"pravolin", "demo.PVS"}));
        QApplication::processEvents();
    }
    std::unique_ptr<CPravolinApp> app;

    // The first task of the group whose task bar button is `button`, opened by clicks.
    static void openFirstTask(CMainFrame& frame, int button) {
        QTest::mouseClick(frame.taskBar()->GroupButton(button), Qt::LeftButton);
        QTest::mouseClick(frame.view()->TaskButton(0), Qt::LeftButton);
        QApplication::processEvents();
    }

    // F8, Sound Level 80, Designated 65, Total RMS Power, OK.
    static void calibrate(CMainFrame& frame) {
        bool seen = false;
        pvtest::whenModal<CCalibrationSheet>([&seen](CCalibrationSheet& s) {
            seen = true;
            s.calibrationPage()->fields().setText(1134, "80");
            s.tabs()->setCurrentIndex(1);
            s.volumePage()->fields().setText(1136, "65");
            auto* total = s.volumePage()->findChild<QRadioButton*>("id1085");
            ASSERT_NE(total, nullptr);
            QTest::mouseClick(total, Qt::LeftButton, {}, QPoint(8, 8));
            QTest::mouseClick(s.okButton(), Qt::LeftButton);
        });
        frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
        QTest::keyClick(&frame, Qt::Key_F8);
        QApplication::processEvents();
        EXPECT_TRUE(seen);
    }
};

class TaskOpenChangedSettings : public DemoFolderFixture, public ::testing::WithParamInterface<Answer> {};

TEST_P(TaskOpenChangedSettings, TheClosePromptsAnswersDecide) {
    const Answer& a = GetParam();
    ASSERT_NO_FATAL_FAILURE(startTheDemo());
    CMainFrame& frame = *app->frame();
    CPravolinDoc& d = *app->document();
    ASSERT_EQ(d.ProjectLoaded, 1);
    ASSERT_FALSE(calibratedAnew(d));  // the demo's own calibration is another
    const double demoSoundLevel = d.PageCalibration.SoundLevelDbSpl;
    const int demoReference = d.PageVolume.LevelReference;

    calibrate(frame);
    ASSERT_TRUE(calibratedAnew(d));
    EXPECT_TRUE(d.IsModified());
    // Where Yes stores them: the default status file of the task they were made in.
    const std::string defaultFile = d.DefaultTaskStatusFile();

    // The consonant test group and its first task, "Consonants in quiet".
    QTest::mouseClick(frame.taskBar()->GroupButton(1), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(d.DisplayMode, CPravolinView::TaskListDisplayMode);
    CSkinButton* task = frame.view()->TaskButton(0);
    ASSERT_NE(task, nullptr);
    ASSERT_TRUE(task->isVisible());
    const int testCodeBefore = d.TestCode;
    sink->clear();
    sink->queueAnswer(a.answer);
    QTest::mouseClick(task, Qt::LeftButton);
    QApplication::processEvents();

    ASSERT_EQ(sink->texts().size(), 1u) << (sink->texts().empty() ? "" : sink->texts().back());
    EXPECT_EQ(sink->entries()[0].text, Prompt);
    EXPECT_EQ(sink->entries()[0].flags & 0xF, static_cast<unsigned>(pv::MbYesNoCancel));

    EXPECT_EQ(fs::exists(defaultFile), a.saves);
    if (a.saves) {
        CPravolinDoc stored;
        ASSERT_TRUE(stored.LoadStatusFile(defaultFile));
        EXPECT_TRUE(calibratedAnew(stored));
    }
    if (a.opens) {
        // The task's own settings, calibration and all.
        EXPECT_EQ(d.TestCode, 100);
        EXPECT_EQ(d.CurrentTask, 0);
        EXPECT_EQ(d.PageCalibration.SoundLevelDbSpl, demoSoundLevel);
        EXPECT_EQ(d.PageVolume.LevelReference, demoReference);
        EXPECT_FALSE(d.IsModified());
        EXPECT_NE(d.DisplayMode, CPravolinView::TaskListDisplayMode);
        // Nothing changed since: the next task opens without a question.
        sink->clear();
        openFirstTask(frame, 1);
        EXPECT_TRUE(sink->texts().empty()) << sink->texts().front();
    } else {
        // The tester's calibration stays, still to be saved, and the task list too.
        EXPECT_TRUE(calibratedAnew(d));
        EXPECT_TRUE(d.IsModified());
        EXPECT_EQ(d.TestCode, testCodeBefore);
        EXPECT_EQ(d.DisplayMode, CPravolinView::TaskListDisplayMode);
    }
}

// The settings were changed in the test "Consonants in quiet"; the tester
// then clicks the training's group on the task bar and its task. The group
// shown is the training's, but the task that is open, and whose default
// status file Yes writes, is still the test.
TEST_P(TaskOpenChangedSettings, AfterAGroupSwitchTheAnswersNameTheTaskThatIsOpen) {
    const Answer& a = GetParam();
    ASSERT_NO_FATAL_FAILURE(startTheDemo());
    CMainFrame& frame = *app->frame();
    CPravolinDoc& d = *app->document();
    openFirstTask(frame, 1);
    ASSERT_EQ(d.TestCode, 100);
    ASSERT_EQ(d.ProjectTitle, "Consonant Test");
    calibrate(frame);
    ASSERT_TRUE(d.IsModified());

    QTest::mouseClick(frame.taskBar()->GroupButton(2), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(d.CurrentTaskGroup, 1);
    sink->clear();
    sink->queueAnswer(a.answer);
    QTest::mouseClick(frame.view()->TaskButton(0), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(sink->texts().size(), 1u) << (sink->texts().empty() ? "" : sink->texts().back());
    EXPECT_EQ(sink->entries()[0].text, Prompt);

    // The one file Yes writes is the test's, with the test's project and the
    // new calibration; nothing is written for the training.
    const std::string status = folder.file("status");
    std::vector<std::string> written;
    if (fs::exists(status))
        for (const auto& e : fs::directory_iterator(status)) written.push_back(e.path().filename().string());
    const std::string testFile = d.SubjectConfigDlg.SubjectLastName + "_" + d.SubjectConfigDlg.SubjectFirstName + "_demo.PVS";
    EXPECT_EQ(written, a.saves ? std::vector<std::string>{testFile} : std::vector<std::string>{});
    if (a.saves && !written.empty()) {
        CPravolinDoc stored;
        ASSERT_TRUE(stored.LoadStatusFile(folder.file("status/" + testFile)));
        EXPECT_TRUE(calibratedAnew(stored));
        EXPECT_EQ(stored.ProjectTitle, "Consonant Test");
    }
    if (a.opens) {
        EXPECT_EQ(d.ProjectTitle, "Consonant Training");
        EXPECT_EQ(d.OpenedTaskGroup, 1);
        EXPECT_FALSE(calibratedAnew(d));
    } else {
        // The test stays the task that is open, with the tester's calibration.
        EXPECT_EQ(d.ProjectTitle, "Consonant Test");
        EXPECT_EQ(d.OpenedTaskGroup, 0);
        EXPECT_EQ(d.CurrentTask, 0);
        EXPECT_TRUE(calibratedAnew(d));
        EXPECT_EQ(d.DefaultTaskStatusFile(), folder.file("status/" + testFile));
    }
}

// The close prompt after the same group switch: its Yes writes the test's
// default status file too, never one named by the training.
TEST_P(TaskOpenChangedSettings, TheClosePromptAfterAGroupSwitchNamesTheTaskThatIsOpen) {
    const Answer& a = GetParam();
    ASSERT_NO_FATAL_FAILURE(startTheDemo());
    CMainFrame& frame = *app->frame();
    CPravolinDoc& d = *app->document();
    openFirstTask(frame, 1);
    calibrate(frame);
    QTest::mouseClick(frame.taskBar()->GroupButton(2), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(d.CurrentTaskGroup, 1);

    sink->clear();
    sink->queueAnswer(a.answer);
    frame.close();
    QApplication::processEvents();
    ASSERT_EQ(sink->texts().size(), 1u);
    EXPECT_NE(sink->texts()[0].find("default STATUS file for this TASK"), std::string::npos);
    EXPECT_EQ(frame.isVisible(), !a.opens);  // Cancel keeps the program open
    const std::string testFile =
        folder.file("status/" + d.SubjectConfigDlg.SubjectLastName + "_" + d.SubjectConfigDlg.SubjectFirstName + "_demo.PVS");
    EXPECT_EQ(fs::exists(testFile), a.saves);
    EXPECT_FALSE(fs::exists(folder.file("status/" + d.SubjectConfigDlg.SubjectLastName + "_" +
                                        d.SubjectConfigDlg.SubjectFirstName + "_demo_training.PVS")));
    if (a.saves) {
        CPravolinDoc stored;
        ASSERT_TRUE(stored.LoadStatusFile(testFile));
        EXPECT_TRUE(calibratedAnew(stored));
        EXPECT_EQ(stored.ProjectTitle, "Consonant Test");
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, TaskOpenChangedSettings, ::testing::ValuesIn(kAnswers),
                         [](const ::testing::TestParamInfo<Answer>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

using TaskStatusFiles = DemoFolderFixture;

// With the training's task open, File > "Save Status File" writes the
// training's own status file, "Save Status File As..." proposes it, and the
// test's status file, which holds another project, is not overwritten.
TEST_F(TaskStatusFiles, SaveAndSaveAsWithTheTrainingOpenGoToItsOwnStatusFile) {
    ASSERT_NO_FATAL_FAILURE(startTheDemo());
    CMainFrame& frame = *app->frame();
    CPravolinDoc& d = *app->document();
    const std::string testFile = folder.file("demo.PVS");
    const std::string trainingFile = folder.file("demo_training.PVS");
    const std::string testBytes = pvtest::readFile(testFile);
    openFirstTask(frame, 2);
    ASSERT_EQ(d.ProjectTitle, "Consonant Training");
    calibrate(frame);
    sink->clear();

    frame.action(pvcmd::FileSave)->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(sink->texts().empty()) << sink->texts().front();
    EXPECT_FALSE(d.IsModified());
    EXPECT_EQ(pvtest::readFile(testFile), testBytes);
    {
        CPravolinDoc stored;
        ASSERT_TRUE(stored.LoadStatusFile(trainingFile));
        EXPECT_EQ(stored.ProjectTitle, "Consonant Training");
        EXPECT_TRUE(calibratedAnew(stored));
    }

    // Save As proposes the training's file; the test's is refused.
    QString proposed;
    bool shown = false;
    pvtest::whenModal<QFileDialog>([&](QFileDialog& dlg) {
        shown = true;
        if (!dlg.selectedFiles().isEmpty()) proposed = dlg.selectedFiles().front();
        dlg.selectFile(QString::fromStdString(testFile));
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);  // the tester means to replace it
        QMetaObject::invokeMethod(&dlg, "accept", Qt::QueuedConnection);
    });
    frame.action(pvcmd::FileSaveAs)->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(shown);
    EXPECT_EQ(fs::path(proposed.toStdString()).filename().string(), "demo_training.PVS");
    ASSERT_EQ(sink->texts().size(), 1u);
    const std::string refusal = sink->texts()[0];
    EXPECT_NE(refusal.find("demo.PVS"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("\"Consonant Test\""), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("\"Consonant Training\""), std::string::npos) << refusal;
    EXPECT_EQ(pvtest::readFile(testFile), testBytes);

    // Nor does File > Open load the test's file over the training: its runs
    // would be filed under the training.
    sink->clear();
    pvtest::whenModal<QFileDialog>([&](QFileDialog& dlg) {
        dlg.selectFile(QString::fromStdString(testFile));
        QMetaObject::invokeMethod(&dlg, "accept", Qt::QueuedConnection);
    });
    frame.action(pvcmd::FileOpen)->trigger();
    QApplication::processEvents();
    ASSERT_EQ(sink->texts().size(), 1u);
    EXPECT_NE(sink->texts()[0].find("\"Consonant Test\""), std::string::npos) << sink->texts()[0];
    EXPECT_NE(sink->texts()[0].find("\"Consonant Training\""), std::string::npos) << sink->texts()[0];
    EXPECT_EQ(d.ProjectTitle, "Consonant Training");

    // "Consonants in quiet" is still the test.
    sink->clear();
    openFirstTask(frame, 1);
    EXPECT_EQ(d.ProjectTitle, "Consonant Test");
    EXPECT_EQ(d.WordTraining, 0);
    EXPECT_TRUE(sink->texts().empty()) << sink->texts().front();
}

// A task that runs the projects of its configuration one after another
// moves on to the next project after each run: while it is open, every
// project of that configuration is its own; otherwise only the one it holds.
TEST_F(TaskStatusFiles, ATaskRunningEveryProjectOwnsEachProjectOfItsConfiguration) {
    CPravolinDoc d;
    d.RelocateConfigOnLoad = 1;
    ASSERT_TRUE(d.LoadStatusFile(folder.file("demo.PVS")));
    d.SetOpenedTask(0, 0, folder.file("demo.PVS"));
    ASSERT_EQ(d.SubjectConfigDlg.ChosenProject, 0);
    for (const bool runAll : {false, true}) {
        SCOPED_TRACE(runAll);
        d.SubjectConfigDlg.RunAllProjects = runAll ? 1 : 0;
        d.SubjectConfigDlg.ChosenProject = 1;  // where the end of a run moved on to
        EXPECT_EQ(d.TaskProjectRefusal(folder.file("demo.PVS"), true).empty(), runAll);
        d.SubjectConfigDlg.ChosenProject = 0;
        EXPECT_EQ(d.TaskProjectRefusal(folder.file("demo_training.PVS"), false).empty(), runAll);
        EXPECT_EQ(d.TaskProjectRefusal(folder.file("demo_training.PVS"), true).empty(), runAll);
        EXPECT_TRUE(d.TaskProjectRefusal(folder.file("demo.PVS"), true).empty());
    }
    EXPECT_TRUE(sink->texts().empty());
}

struct OpenPath {
    const char* name;
    bool recent;  // the recent-file list, else File > Open
};
struct OpenCase {
    OpenPath path;
    Answer answer;
};
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.path.name << "_" << c.answer.name; }

class FileOpenOverChangedSettings : public DemoFolderFixture, public ::testing::WithParamInterface<OpenCase> {};

// The tester has calibrated anew and then loads the training's status file
// from the File menu or the recent-file list: the same three answers decide.
TEST_P(FileOpenOverChangedSettings, TheSamePromptDecides) {
    const OpenCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startTheDemo());
    CMainFrame& frame = *app->frame();
    CPravolinDoc& d = *app->document();
    const std::string trainingFile = folder.file("demo_training.PVS");
    if (c.path.recent) {
        // The training's file second in the list, the test's first.
        ASSERT_TRUE(app->openStatusFile(trainingFile));
        ASSERT_TRUE(app->openStatusFile(folder.file("demo.PVS")));
        ASSERT_EQ(app->recentFiles().at(1), trainingFile);
    }
    ASSERT_EQ(d.ProjectTitle, "Consonant Test");
    calibrate(frame);
    const std::string defaultFile = d.DefaultTaskStatusFile();
    sink->clear();
    sink->queueAnswer(c.answer.answer);
    if (c.path.recent) {
        ASSERT_TRUE(frame.commands().dispatch(pvcmd::FileMruFirst + 1));
    } else {
        pvtest::whenModal<QFileDialog>([&](QFileDialog& dlg) {
            dlg.selectFile(QString::fromStdString(trainingFile));
            QMetaObject::invokeMethod(&dlg, "accept", Qt::QueuedConnection);
        });
        frame.action(pvcmd::FileOpen)->trigger();
    }
    QApplication::processEvents();

    ASSERT_EQ(sink->texts().size(), 1u) << (sink->texts().empty() ? "" : sink->texts().back());
    EXPECT_EQ(sink->entries()[0].text,
              "The current settings have been changed, and loading the status file demo_training.PVS replaces them."
              "\n\nClick YES to Save Current Status into a default STATUS file for the current TASK, then load the "
              "file.\n\nClick No to load the file without saving the current STATUS.\n\nClick Cancel to keep the "
              "current settings and not load the file.");
    EXPECT_EQ(sink->entries()[0].flags & 0xF, static_cast<unsigned>(pv::MbYesNoCancel));
    EXPECT_EQ(fs::exists(defaultFile), c.answer.saves);
    if (c.answer.saves) {
        CPravolinDoc stored;
        ASSERT_TRUE(stored.LoadStatusFile(defaultFile));
        EXPECT_TRUE(calibratedAnew(stored));
        EXPECT_EQ(stored.ProjectTitle, "Consonant Test");
    }
    if (c.answer.opens) {
        EXPECT_EQ(d.ProjectTitle, "Consonant Training");
        EXPECT_FALSE(calibratedAnew(d));
        EXPECT_FALSE(d.IsModified());
        EXPECT_EQ(app->statusPath(), trainingFile);
    } else {
        EXPECT_EQ(d.ProjectTitle, "Consonant Test");
        EXPECT_TRUE(calibratedAnew(d));
        EXPECT_TRUE(d.IsModified());
    }
}

std::vector<OpenCase> openCases() {
    std::vector<OpenCase> cases;
    for (const OpenPath& p : {OpenPath{"FileOpen", false}, OpenPath{"RecentFile", true}})
        for (const Answer& a : kAnswers) cases.push_back({p, a});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(PathsAndAnswers, FileOpenOverChangedSettings, ::testing::ValuesIn(openCases()),
                         [](const ::testing::TestParamInfo<OpenCase>& info) {
                             return std::string(info.param.path.name) + info.param.answer.name;
                         });

}  // namespace
