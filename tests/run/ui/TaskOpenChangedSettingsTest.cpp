// Opening a task from the task list loads the task's own status file, which
// carries its calibration. Settings the tester changed since the last load
// or save (here a new calibration, set with F8) are not replaced unasked:
// the close prompt's three answers decide, in the program's real main frame
// over a copy of the demo folder.
#include <QApplication>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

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

class TaskOpenChangedSettings : public ::testing::TestWithParam<Answer> {
protected:
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;

    void SetUp() override {
        pvtest::copyDemoFolder(folder);
        pv::resetStores();
    }
    void TearDown() override { pv::resetStores(); }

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

TEST_P(TaskOpenChangedSettings, TheClosePromptsAnswersDecide) {
    const Answer& a = GetParam();
    CPravolinApp app;
    ASSERT_TRUE(app.InitInstance({"pravolin", "demo.PVS"}));
    CMainFrame& frame = *app.frame();
    CPravolinDoc& d = *app.document();
    QApplication::processEvents();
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
        QTest::mouseClick(frame.taskBar()->GroupButton(1), Qt::LeftButton);
        QTest::mouseClick(frame.view()->TaskButton(0), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(sink->texts().empty()) << sink->texts().front();
    } else {
        // The tester's calibration stays, still to be saved, and the task list too.
        EXPECT_TRUE(calibratedAnew(d));
        EXPECT_TRUE(d.IsModified());
        EXPECT_EQ(d.TestCode, testCodeBefore);
        EXPECT_EQ(d.DisplayMode, CPravolinView::TaskListDisplayMode);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, TaskOpenChangedSettings, ::testing::ValuesIn(kAnswers),
                         [](const ::testing::TestParamInfo<Answer>& info) { return std::string(info.param.name); });

}  // namespace
