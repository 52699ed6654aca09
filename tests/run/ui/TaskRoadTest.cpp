// The listener's road through a task module in the program's real main
// frame, from a fresh start: logged in from the File menu as a new local
// user, a task group's button on the task bar, its task list, a task opened
// by a click and taken by a scripted listener who answers right, the end of
// the run, and the task list again with the next task enabled by the level
// the run reached. Once over a tester's own module written into the program
// folder, once over a copy of the demo folder that scripts/run.sh starts in.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QRadioButton>
#include <QSlider>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "document/PravolinDoc.h"
#include "audio/ui/CalibrationPage.h"
#include "audio/ui/NoisePage.h"
#include "audio/ui/VolumePage.h"
#include "document/ui/PravolinApp.h"
#include "frame/ui/CalibrationSheet.h"
#include "frame/ui/MainFrame.h"
#include "frame/ui/OptionsSheet.h"
#include "frame/ui/ShadedButton.h"
#include "frame/ui/ShowHtmlView.h"
#include "frame/ui/TaskBarView.h"
#include "frame/ui/TestNotesDialog.h"
#include "frame/ui/VideoClipDlg.h"
#include "platform/CNumbers.h"
#include "platform/IniStore.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "results/ResultScreenText.h"
#include "results/ui/LogInDialog.h"
#include "run/EndOfRun.h"
#include "run/EndOfRunSupport.h"
#include "run/ui/LevelDialogs.h"
#include "run/ui/PravolinView.h"
#include "support/PixelProbe.h"
#include "support/PlaybackDevice.h"
#include "support/ReferenceResampler.h"
#include "support/DemoFolder.h"
#include "support/TestFolder.h"
#include "support/WhenModal.h"
#include "support/WindowInput.h"

namespace fs = std::filesystem;
using pvtest::whenModal;

namespace {

// Logs in from the File menu the way the README tells a new user: a new
// account without a password, Sign In, a new session, OK.
void logInAsNewUser(CMainFrame& frame, const QString& account, const QString& session,
                    const QString& lastName = "Smith", const QString& firstName = "Ann") {
    bool shown = false;
    whenModal<CLogInDialog>([&](CLogInDialog& dlg) {
        shown = true;
        whenModal<CNewAccountDialog>([account, lastName, firstName](CNewAccountDialog& acc) {
            acc.accountEdit()->setText(account);
            acc.lastNameEdit()->setText(lastName);
            acc.firstNameEdit()->setText(firstName);
            QTest::mouseClick(acc.okButton(), Qt::LeftButton);
        });
        QTest::mouseClick(dlg.newAccountButton(), Qt::LeftButton);
        QTest::mouseClick(dlg.signInButton(), Qt::LeftButton);
        dlg.sessionNameEdit()->setText(session);
        QTest::mouseClick(dlg.newSessionButton(), Qt::LeftButton);
        QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    });
    QAction* logIn = frame.action(pvcmd::LogIn);
    ASSERT_NE(logIn, nullptr);
    logIn->trigger();
    EXPECT_TRUE(shown);
}

// Short pauses and one presentation, so that the run takes little time.
void quicken(CPravolinDoc& d) {
    d.PageShow.PresentationCount = 1;
    d.PageShow.PreTestDelay = d.PageShow.RepeatGap = d.PageShow.PreWarningDelay = 1;
    d.PageShow.FeedbackGap = d.PageShow.PostFeedbackDelay = 1;
}

class Road {
public:
    explicit Road(CMainFrame& frame) : frame_(frame), d_(frame.view()->document()) {}

    CPravolinView& view() { return *frame_.view(); }
    CTaskBarView& bar() { return *frame_.taskBar(); }

    // Presses the task bar's button of task group g.
    void pressGroup(int g) {
        CShadedButton* b = bar().GroupButton(g + 1);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isVisible());
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(d_.DisplayMode, CPravolinView::TaskListDisplayMode);
        ASSERT_EQ(d_.CurrentTaskGroup, g);
    }
    // The enabled state of the task list's buttons.
    std::vector<bool> tasksEnabled() {
        std::vector<bool> on;
        for (int k = 0; CSkinButton* b = view().TaskButton(k); ++k) {
            EXPECT_TRUE(b->isVisible()) << k;
            on.push_back(b->isEnabled());
        }
        return on;
    }
    void openTask(int k) {
        CSkinButton* b = view().TaskButton(k);
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(d_.CurrentTask, k);
    }
    // The test notes the end of a test asks for, taken with OK, or with the
    // button that goes on to the task list.
    void answerTheNotes(bool goToTasks = false) {
        whenModal<CTestNotesDialog>([this, goToTasks](CTestNotesDialog& dlg) {
            ++notesShown;
            QTest::mouseClick(goToTasks ? dlg.goTasksButton() : dlg.okButton(), Qt::LeftButton);
        });
    }
    int notesShown = 0;

    // Begin Test from the toolbar's action, then every trial answered right
    // by a click on its response button, or, when `keys` names the key of
    // each choice, every other trial by its key. `whenBegun` looks at the
    // screen before the first answer.
    void takeTheTaskRight(const std::string& keys = std::string(), const std::function<void()>& whenBegun = {}) {
        QAction* begin = frame_.action(CPravolinView::BeginTestId);
        ASSERT_NE(begin, nullptr);
        frame_.updateCommandStates();
        ASSERT_TRUE(begin->isEnabled());
        begin->trigger();
        ASSERT_EQ(d_.Running, 1);
        if (whenBegun) whenBegun();
        const int trials = d_.TrialCount;
        ASSERT_GT(trials, 0);
        for (int p = 0; p < trials && d_.Running; ++p) {
            const int token = d_.TrialOrder[static_cast<std::size_t>(p)];
            const int answer = d_.TokenAnswer[static_cast<std::size_t>(token)];
            if (p % 2 == 1 && answer >= 0 && answer < static_cast<int>(keys.size())) {
                QTest::keyClick(&view(), static_cast<Qt::Key>(keys[static_cast<std::size_t>(answer)]));
                continue;
            }
            CSkinButton* b = view().ResponseButton(answer);
            ASSERT_NE(b, nullptr) << "trial " << p;
            QTest::mouseClick(b, Qt::LeftButton);
        }
        QApplication::processEvents();
        EXPECT_EQ(d_.Running, 0);
        EXPECT_EQ(d_.CurrentTrial, trials);
        EXPECT_DOUBLE_EQ(d_.RunScore, 100.0);
    }

private:
    CMainFrame& frame_;
    CPravolinDoc& d_;
};

// Tokens of the demo folder, under "tokens".
void copyDemoTokens(const pvtest::TestFolder& folder) {
    fs::copy(fs::path(PV_DEMO_DIR) / "tokens", fs::path(folder.path()) / "tokens", fs::copy_options::recursive);
}

const char* const OwnConfiguration =
    "[PROJECT_LISTS]\n"
    "PROJECT_NUMBER=1\n"
    "PROJECT_SET=Own Consonants\n"
    "\n"
    "[Own Consonants]\n"
    "PROJECT_TITLE=Own Consonants\n"
    "CHOICE_NUMBER=6\n"
    "TOKEN_NUMBER=12\n"
    "TOKEN_LABELS=OWN_LABELS\n"
    "TOKEN_LISTS=OWN_TOKENS\n"
    "TOKEN_PATH=tokens\n"
    "LEVEL_CONTROL=OWN_LEVELS\n"
    "TEST_CODE=9 Own\n"
    "TEST_TRAINING=NO\n"
    "TEST_VOCODER=NO\n"
    "TEST_NOISE=NO\n"
    "TEST_PREVIEW=NO\n"
    "\n"
    "[OWN_LABELS]\n"
    "b\nd\ng\np\nt\nk\n"
    "\n"
    "[OWN_TOKENS]\n"
    "aba_1.wav 0\naba_2.wav 0\nada_1.wav 1\nada_2.wav 1\naga_1.wav 2\naga_2.wav 2\n"
    "apa_1.wav 3\napa_2.wav 3\nata_1.wav 4\nata_2.wav 4\naka_1.wav 5\naka_2.wav 5\n"
    "\n"
    "[OWN_LEVELS]\n"
    "0 3 3 2 2 2 70\n"
    "1 3 3 2 2 2 90\n";

// Task 2 opens once the first task's test (code 31) scored 80 % or more.
const char* const OwnModule =
    "[TASK_MODULE]\n"
    "MODULE_CODE=7\n"
    "MODULE_TITLE=Own Module\n"
    "MODULE_LAYOUT=own.tbm\n"
    "\n"
    "[TASK_PREDEFINED]\n"
    "TASK_TITLE=Own Consonants\n"
    "ROW_COLUMN=1 2\n"
    "LAYOUT_MARGIN=10 20 10 20 6 6\n"
    "EVALUATION_CODE=31\n"
    "TASK_LISTS=First\n"
    "TASK_STATUS=own.PVS\n"
    "TEST_CODE=31 FIRST\n"
    "BACKUP_STATUS=own_first.PVS\n"
    "TASK_LISTS=Second\n"
    "TASK_STATUS=own.PVS\n"
    "TEST_CODE=32 SECOND\n"
    "TASK_DIFFICULTY=80 100\n";

}  // namespace

TEST(TaskRoad, AModuleOfTheTestersOwnFromAFreshStart) {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    pvtest::PlaybackDevice device(pvtest::PlaybackDevice::Kind::File);
    folder.write("Pravolin.ini", "[Software\\Corvenal Technology\\OVELK]\nServer=0\n");
    pv::resetStores();
    copyDemoTokens(folder);
    folder.write("own.PV", OwnConfiguration);
    {
        // The tasks' status file, written by the program from the configuration.
        CPravolinDoc tester;
        tester.SubjectConfigDlg.ConfigFile = "own.PV";
        ASSERT_TRUE(tester.SubjectConfigDlg.ReadProjectList());
        ASSERT_TRUE(tester.ReadConfiguration());
        ASSERT_EQ(tester.LevelTableRows, 2);
        quicken(tester);
        tester.PageShow.AutomaticSubject = 0;
        tester.PageTetris.AdaptiveTraining = 1;
        tester.PageTetris.ScoreToNextLevel = 70;
        tester.CurrentLevelRow = 0;
        ASSERT_TRUE(tester.SaveStatusFile(folder.file("own.PVS")));
    }
    folder.write("Own_Tasks.pvi", OwnModule);
    ASSERT_TRUE(sink->texts().empty()) << sink->texts().front();

    auto doc = std::make_unique<CPravolinDoc>();
    CPravolinDoc& d = *doc;
    ASSERT_EQ(d.TaskGroupCount, 1);
    auto frame = std::make_unique<CMainFrame>(d);
    frame->resize(1000, 760);
    frame->show();
    QApplication::processEvents();
    Road road(*frame);
    logInAsNewUser(*frame, "ann7", "Monday");
    ASSERT_EQ(d.LoggedIn, 1);
    ASSERT_EQ(d.CurrentAccountId, "ann7");
    ASSERT_EQ(d.CurrentSessionName, "Monday");

    // The task bar: Main Window and the group.
    ASSERT_EQ(road.bar().ButtonCount(), 2);
    EXPECT_EQ(road.bar().GroupButton(1)->text(), "Own Consonants");
    road.pressGroup(0);
    EXPECT_EQ(road.tasksEnabled(), (std::vector<bool>{true, false}));  // no level yet
    EXPECT_EQ(road.view().TaskScreenTitle(), "Monday: Own Consonants");

    road.openTask(0);
    EXPECT_EQ(d.DisplayMode, 0);
    EXPECT_EQ(d.ProjectTitle, "Own Consonants");
    EXPECT_EQ(d.TestCode, 31);
    EXPECT_EQ(d.TestName, "FIRST");
    EXPECT_EQ(frame->windowTitle(), "Monday: FIRST");
    EXPECT_FALSE(road.view().TaskButton(0)->isVisible());

    road.answerTheNotes();
    bool welcomed = false;
    whenModal<CWelcomeLevelDlg>([&](CWelcomeLevelDlg& dlg) {
        welcomed = true;
        QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    });
    road.takeTheTaskRight();
    EXPECT_TRUE(welcomed);
    EXPECT_EQ(road.notesShown, 1);
    EXPECT_EQ(d.DisplayMode, 1);  // the result screen
    EXPECT_EQ(d.CurrentLevelRow, 1);

    // The listener's own state of the task, named by its BACKUP_STATUS= entry.
    const std::string saved = folder.file("status/ann7_Monday_OWN_FIRST.PVS");
    ASSERT_TRUE(pv::path::exists(saved));
    EXPECT_EQ(fs::directory_iterator(folder.file("status")) != fs::directory_iterator(), true);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.file("status")), fs::directory_iterator()), 1);
    {
        CPravolinDoc reloaded;
        ASSERT_TRUE(reloaded.LoadStatusFile(saved));
        EXPECT_EQ(reloaded.ProjectTitle, "Own Consonants");
        EXPECT_EQ(reloaded.CurrentLevelRow, 1);
        EXPECT_DOUBLE_EQ(reloaded.PageTetris.ScoreToNextLevel, 90.0);
    }
    // The level reached: the run's score stored under the task's code.
    std::vector<ResultRecord> records;
    ASSERT_EQ(d.ResultsDatabase.FetchTestRecords(d.CurrentSessionId, 31, records), 1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_FLOAT_EQ(records[0].Correct, 100.0f);

    // The task list again: the second task is open now.
    road.pressGroup(0);
    EXPECT_EQ(d.PreviousLevel, 100);
    EXPECT_EQ(road.tasksEnabled(), (std::vector<bool>{true, true}));

    // The first task again offers the saved state; "Previous Training" takes it.
    bool offered = false;
    whenModal<CContinueTrainingDlg>([&](CContinueTrainingDlg& dlg) {
        offered = true;
        QTest::mouseClick(dlg.previousButton(), Qt::LeftButton);
    });
    road.openTask(0);
    EXPECT_TRUE(offered);
    EXPECT_EQ(d.CurrentLevelRow, 1);
    EXPECT_EQ(d.TestCode, 31);
    for (const std::string& t : sink->texts()) ADD_FAILURE() << t;

    frame.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    doc.reset();
    pv::resetStores();
}

// The demo folder whose module ends in a group that has no task yet: the
// program starts without a word and the task bar shows every group.
TEST(TaskRoad, TheDemoModuleEndingInAGroupToComeShowsItsGroupsOnTheTaskBar) {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    pvtest::copyDemoFolder(folder);
    std::ofstream(folder.file("Corvenal_Predefined_Tasks.pvi"), std::ios::app)
        << "\n[TASK_PREDEFINED]\nTASK_TITLE=Coming soon\n";
    pv::resetStores();
    CPravolinApp app;
    ASSERT_TRUE(app.InitInstance({"pravolin"}));
    QApplication::processEvents();
    EXPECT_EQ(app.document()->TaskGroupCount, 3);
    EXPECT_EQ(app.frame()->taskBar()->ButtonCount(), 4);  // Main Window and the three groups
    for (const std::string& t : sink->texts()) ADD_FAILURE() << t;
    pv::resetStores();
}

// The demo folder as scripts/run.sh makes it: the shipped files and then the
// build's material copied into a fresh program folder, the program started on
// "demo.PVS", and a new user taking the road the README describes.
TEST(TaskRoad, TheDemoFromItsFirstStart) {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    // A card that plays in real time, as a listener's does.
    pvtest::PlaybackDevice device(pvtest::PlaybackDevice::Card{44100});
    pvtest::copyDemoFolder(folder);
    pv::resetStores();

    CPravolinApp app;
    ASSERT_TRUE(app.InitInstance({"pravolin", "demo.PVS"}));
    CMainFrame& frame = *app.frame();
    CPravolinDoc& d = *app.document();
    QApplication::processEvents();
    ASSERT_EQ(d.ProjectLoaded, 1);
    Road road(frame);
    logInAsNewUser(frame, "newcomer", "Monday");
    ASSERT_EQ(d.LoggedIn, 1);

    // Main Window and the two groups, in the module's pictures.
    ASSERT_EQ(road.bar().ButtonCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(road.bar().GroupButton(i)->hasBitmaps()) << i;
    road.pressGroup(0);
    EXPECT_EQ(road.tasksEnabled(), (std::vector<bool>{true, false}));
    EXPECT_NE(d.HtmlPage.find("consonant_test.htm"), std::string::npos);
    // The task not open yet looks it.
    const QImage locked = road.view().TaskButton(1)->grab().toImage();

    road.openTask(0);
    EXPECT_EQ(d.TestCode, 100);
    EXPECT_EQ(frame.windowTitle(), "Monday: CONSONANTS");
    EXPECT_EQ(d.ProjectTitle, "Consonant Test");
    quicken(d);
    // The notes window's button that goes on to the task list: after the
    // run is stored, the group's list shows "once more" open.
    road.answerTheNotes(true);
    road.takeTheTaskRight("BDGPTK");
    EXPECT_EQ(road.notesShown, 1);
    // Every consonant was heard whole, at its own pace, one after the other.
    std::vector<std::string> heard;
    for (int p = 0; p < d.TrialCount; ++p)
        heard.push_back(pv::path::toSlashes(folder.path() + "\\" + d.TokenPath + "\\" +
                                            d.TokenFiles[static_cast<std::size_t>(d.TrialOrder[static_cast<std::size_t>(p)])]));
    ASSERT_EQ(heard.size(), 12u);
    const pvtest::Heard h = pvtest::heardInOrder(device.samples(), device.cardRate(), heard);
    ASSERT_TRUE(h.error.empty()) << h.error;
    EXPECT_NEAR(static_cast<double>(h.receivedFrames), static_cast<double>(h.expectedFrames), 12 * 441.0);
    for (std::size_t k = 0; k < h.correlations.size(); ++k) EXPECT_GE(h.correlations[k], 0.999) << heard[k];
    std::vector<ResultRecord> records;
    ASSERT_EQ(d.ResultsDatabase.FetchTestRecords(d.CurrentSessionId, 100, records), 1);
    EXPECT_EQ(d.DisplayMode, CPravolinView::TaskListDisplayMode);
    EXPECT_NE(road.view().TaskButton(1)->grab().toImage(), locked);
    road.openTask(1);
    EXPECT_EQ(d.TestCode, 101);
    EXPECT_EQ(frame.windowTitle(), "Monday: CONSONANTS2");

    // The training group's list, and Main Window back to the main screen.
    road.pressGroup(1);
    EXPECT_EQ(road.tasksEnabled(), (std::vector<bool>{true}));
    QTest::mouseClick(road.bar().GroupButton(0), Qt::LeftButton);
    EXPECT_EQ(d.DisplayMode, 0);
    EXPECT_FALSE(road.view().TaskButton(0)->isVisible());
    for (const std::string& t : sink->texts()) ADD_FAILURE() << t;
    pv::resetStores();
}

namespace {

// The records of a result file, each from its separator on.
std::vector<std::string> recordsOf(const std::string& text, const std::string& separator) {
    std::vector<std::string> out;
    for (std::size_t at = text.find(separator); at != std::string::npos;) {
        const std::size_t next = text.find(separator, at + separator.size());
        out.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    return out;
}

std::string pdfText(const std::string& pdf) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(("pdftotext -layout '" + pdf + "' -").c_str(), "r"), pclose);
    if (!p) return out;
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p.get())) > 0;) out.append(buf, n);
    return out;
}

}  // namespace

// The demo's test with notes and then its training, by one listener, and the
// test by a second listener who gave the same session name: each run's
// report, response list and printed pages carry that run's own notes, task
// and listener, and nothing of the run before.
TEST(TaskRoad, EachRunOfTheDemoWritesItsOwnNotesTaskAndListener) {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    pvtest::PlaybackDevice device(pvtest::PlaybackDevice::Kind::File);
    pvtest::copyDemoFolder(folder);
    pv::resetStores();

    CPravolinApp app;
    ASSERT_TRUE(app.InitInstance({"pravolin", "demo.PVS"}));
    CMainFrame& frame = *app.frame();
    CPravolinDoc& d = *app.document();
    QApplication::processEvents();
    Road road(frame);
    logInAsNewUser(frame, "ann7", "Monday");
    ASSERT_EQ(d.LoggedIn, 1);
    ASSERT_EQ(d.ServerMode, 0);

    // The test, with code 7 and a comment of two lines in the notes window.
    road.pressGroup(0);
    road.openTask(0);
    quicken(d);
    whenModal<CTestNotesDialog>([&road](CTestNotesDialog& dlg) {
        ++road.notesShown;
        dlg.codeEdit()->setText("7");
        dlg.notesEdit()->setPlainText("loudspeaker\nmoved");
        QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    });
    road.takeTheTaskRight();
    ASSERT_EQ(road.notesShown, 1);
    // The test's progress is looked at before the training.
    ASSERT_TRUE(frame.commands().dispatch(pvcmd::ProgressCharts));
    ASSERT_EQ(d.DisplayMode, 9);

    // The training, one answer in six wrong; it asks for no notes.
    road.pressGroup(1);
    road.openTask(0);
    ASSERT_EQ(d.WordTraining, 1);
    quicken(d);
    pvtest::RecordingLevelDialogs levels;
    road.view().LevelDialogsOverride = &levels;
    frame.updateCommandStates();
    frame.action(CPravolinView::BeginTestId)->trigger();
    ASSERT_EQ(d.Running, 1);
    int answered = 0;
    for (; d.Running && answered < 200; ++answered) {
        const int token = d.TrialOrder[static_cast<std::size_t>(d.CurrentTrial)];
        const int answer = d.TokenAnswer[static_cast<std::size_t>(token)];
        const int click = answered % 6 == 2 ? (answer + 1) % d.ChoiceCount : answer;
        CSkinButton* b = road.view().ResponseButton(click);
        ASSERT_NE(b, nullptr) << "trial " << answered;
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    }
    ASSERT_EQ(d.Running, 0);
    EXPECT_EQ(road.notesShown, 1);
    const double trainingScore = d.RunScore;
    ASSERT_LT(trainingScore, 100.0);

    // The training's printed progress page tells the training's own runs.
    ASSERT_TRUE(frame.commands().dispatch(pvcmd::ProgressCharts));
    ASSERT_EQ(d.DisplayMode, 9);
    ASSERT_TRUE(road.view().PrintToPdf(folder.file("progress.pdf")));
    const std::string progressText = pdfText(folder.file("progress.pdf"));
    const std::string score = pv::format("%5.2f", trainingScore);
    for (const std::string& line : {"The recognition score is " + score + "% in the first time.",
                                    "The recognition score is " + score + "% in the last time.",
                                    std::string(" 0.00% during this period.")})
        EXPECT_NE(progressText.find(line), std::string::npos) << line << "\n" << progressText;
    EXPECT_EQ(progressText.find("1899"), std::string::npos) << progressText;
    EXPECT_EQ(progressText.find("100.00%"), std::string::npos) << progressText;  // the test's score
    // Its printed results page has no comment of the test.
    road.view().OnConfusionMatrix();
    ASSERT_TRUE(road.view().PrintToPdf(folder.file("results.pdf")));
    const std::string resultsText = pdfText(folder.file("results.pdf"));
    EXPECT_NE(resultsText.find("Test Comments:"), std::string::npos) << resultsText;
    EXPECT_EQ(resultsText.find("moved"), std::string::npos) << resultsText;
    for (const std::string& page : {progressText, resultsText})  // each printed page names its listener
        EXPECT_NE(page.find("Smith, Ann: Monday"), std::string::npos) << page;

    // A second listener, of the same session name, takes the test.
    logInAsNewUser(frame, "bob8", "Monday", "Jones", "Bob");
    ASSERT_EQ(d.CurrentAccountId, "bob8");
    road.pressGroup(0);
    road.openTask(0);
    quicken(d);
    whenModal<CTestNotesDialog>([&road](CTestNotesDialog& dlg) {
        ++road.notesShown;
        dlg.codeEdit()->setText("12");
        QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    });
    road.takeTheTaskRight();
    EXPECT_EQ(road.notesShown, 2);

    const std::vector<std::string> reports = recordsOf(folder.read("result/MONDAY.PVR"), std::string(78, '-') + "\r\n");
    const std::vector<std::string> lists = recordsOf(folder.read("result/OVELK_ALL.PVR"), "\r\n\r\n----------------\r\n");
    ASSERT_EQ(reports.size(), 3u);
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(folder.read("result/OVELK_BACKUP.PVR"), folder.read("result/MONDAY.PVR"));
    struct Case {
        const char* run;
        const char* listener;  // "Last, First"
        const char* notes;     // "<code> <comments>" or empty
        const char* task;
    } cases[] = {
        {"test", "Smith, Ann", "7 loudspeaker moved", "Consonants in quiet"},
        {"training", "Smith, Ann", "", "Consonant training"},
        {"second listener's test", "Jones, Bob", "12 ", "Consonants in quiet"},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.run);
        const std::string& report = reports[i];
        const std::string& list = lists[i];
        EXPECT_NE(report.find(std::string("\r\nLast and First Name:  ") + c.listener + "\r\nCurrent Session Name: Monday\r\n"),
                  std::string::npos)
            << report;
        EXPECT_NE(report.find(std::string("\r\nCode and Notes:       ") + c.notes + "\r\n"), std::string::npos) << report;
        EXPECT_NE(list.find(std::string("\r\nAccount: ") + c.listener + "\r\nSession: Monday\r\n"), std::string::npos) << list;
        EXPECT_NE(list.find(std::string("\r\nTask: ") + c.task + "\r\n"), std::string::npos) << list;
        EXPECT_NE(list.find(std::string("\r\nCode and Note: ") + c.notes + "\r\n"), std::string::npos) << list;
    }
    for (const std::string& t : sink->texts()) ADD_FAILURE() << t;
    pv::resetStores();
}

namespace {

// The colour most pixels of a picture have.
QRgb mostCommonColour(const QImage& picture) {
    std::map<QRgb, int> counts;
    const QImage img = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) ++counts[img.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (const auto& [colour, n] : counts)
        if (n > most) best = colour, most = n;
    return best;
}

}  // namespace

// A program folder unpacked from a Windows archive keeps its name in code
// page 1252 bytes ("Pr\xfc" "fung", no UTF-8 text). Every file that Qt shows,
// reads or writes there is that folder's own: the answer buttons' pictures,
// the help page and its picture, the results page that goes into a PDF in
// result/ when no printer is installed, a media clip. Nothing is made under a
// look-alike name, and no half-written file is left.
TEST(TaskRoad, TheDemoInAFolderNamedInWindowsBytesShowsReadsAndWritesItsOwnFiles) {
    const std::string demo = PV_DEMO_DIR;
    const QRgb answerFill = mostCommonColour(QImage(QString::fromStdString(demo + "/pictures/b.bmp")));
    const QRgb answerHotFill = mostCommonColour(QImage(QString::fromStdString(demo + "/pictures/b_hot.bmp")));
    struct FileCall {
        const char* what;
        std::function<void(CPravolinApp&, const std::string& programFolder, pv::RecordingSink& sink)> check;
    };
    const std::vector<FileCall> calls = {
        {"the answer buttons' pictures",
         [&](CPravolinApp& app, const std::string&, pv::RecordingSink&) {
             Road road(*app.frame());
             logInAsNewUser(*app.frame(), "ann7", "Monday");
             road.pressGroup(0);
             road.openTask(0);
             quicken(*app.document());
             road.answerTheNotes();
             bool probed = false;
             road.takeTheTaskRight(std::string(), [&] {
                 CSkinButton* b = road.view().ResponseButton(0);  // "b"
                 ASSERT_NE(b, nullptr);
                 ASSERT_TRUE(b->isVisible());
                 probed = true;
                 EXPECT_TRUE(b->hasBitmaps());
                 const QImage shot = pvtest::shot(*b);
                 const int filled = pvtest::countNear(shot, answerFill) + pvtest::countNear(shot, answerHotFill);
                 EXPECT_GT(filled, shot.width() * shot.height() / 4) << shot.width() << "x" << shot.height();
             });
             EXPECT_TRUE(probed);
         }},
        {"the help page and its picture",
         [&](CPravolinApp& app, const std::string& programFolder, pv::RecordingSink&) {
             std::ofstream(programFolder + "/help/consonant_test.htm", std::ios::app)
                 << "<p><img src=\"../pictures/b.bmp\"></p>\n";
             Road road(*app.frame());
             road.pressGroup(0);
             QApplication::processEvents();
             CShowHtmlView& pane = *app.frame()->htmlView();
             EXPECT_NE(pane.CurrentAddress().find("consonant_test.htm"), std::string::npos) << pane.CurrentAddress();
             const QString text = pane.toPlainText();
             EXPECT_TRUE(text.contains("Six consonants between two vowels")) << text.toStdString();
             EXPECT_FALSE(text.contains("This page is not there")) << text.toStdString();
             pane.verticalScrollBar()->setValue(pane.verticalScrollBar()->maximum());
             QApplication::processEvents();
             EXPECT_GT(pvtest::countNear(pvtest::shot(*pane.viewport()), answerFill), 200);
         }},
        {"the results page printed without a printer",
         [&](CPravolinApp& app, const std::string& programFolder, pv::RecordingSink& sink) {
             CPravolinDoc& d = *app.document();
             Road road(*app.frame());
             logInAsNewUser(*app.frame(), "ann7", "Monday");
             road.pressGroup(0);
             road.openTask(0);
             quicken(d);
             d.PageShow.AutoPrint = 1;
             road.answerTheNotes();
             road.takeTheTaskRight();
             std::vector<std::string> pdfs;
             for (const fs::directory_entry& e : fs::directory_iterator(programFolder + "/result")) {
                 const std::string name = e.path().filename().string();
                 EXPECT_EQ(name.find(".part"), std::string::npos) << name;
                 if (pv::path::extension(name) == ".pdf") pdfs.push_back(e.path().string());
             }
             ASSERT_EQ(pdfs.size(), 1u);
             EXPECT_NE(pdfText(pdfs[0]).find("Smith, Ann: Monday"), std::string::npos);
             const std::string said = "No print service is running: the results page was written to the following file: \n" + pdfs[0];
             ASSERT_EQ(sink.texts(), std::vector<std::string>{said});
             sink.clear();
         }},
        {"a media clip",
         [&](CPravolinApp& app, const std::string&, pv::RecordingSink&) {
             CMainFrame& frame = *app.frame();
             QTest::keyClick(&frame, Qt::Key_T, Qt::ControlModifier);  // the test clip, clips/test_clip.avi
             CVideoClipDlg* dlg = frame.view()->ClipDialog();
             ASSERT_NE(dlg, nullptr);
             // Played to its end, at the size of its video.
             EXPECT_EQ(dlg->ClipIdle, 1);
             EXPECT_EQ(dlg->GraphState, 3);
             EXPECT_EQ(dlg->size(), QSize(160 + 10, 120 + 31));
         }},
    };
    for (const FileCall& call : calls) {
        SCOPED_TRACE(call.what);
        pvtest::TestFolder folder;
        pv::ScopedRecordingSink sink;
        pvtest::PlaybackDevice device(pvtest::PlaybackDevice::Kind::File);
        const std::string programFolder = folder.file("Pr\xfc" "fung");
        pvtest::copyDemoFolder(programFolder);
        fs::current_path(programFolder);
        pv::resetStores();
        {
            const char* argv[] = {"pravolin", "demo.PVS"};
            CPravolinApp app;
            ASSERT_TRUE(app.InitInstance(2, argv));
            QApplication::processEvents();
            ASSERT_EQ(app.document()->ProgramFolder, programFolder);
            call.check(app, programFolder, *sink);
            QApplication::processEvents();
        }
        for (const std::string& t : sink->texts()) ADD_FAILURE() << t;
        // Nothing was made under a name with the replacement character.
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder.path()))
            EXPECT_EQ(e.path().string().find("\xef\xbf\xbd"), std::string::npos) << e.path();
        fs::current_path(folder.path());
        pv::resetStores();
    }
}

namespace {

// F8 and OK: the calibration sheet's OK marks the settings changed; `fill`
// sets its fields first.
void touchTheCalibration(CMainFrame& frame, const std::function<void(CCalibrationSheet&)>& fill = {}) {
    bool seen = false;
    whenModal<CCalibrationSheet>([&seen, &fill](CCalibrationSheet& s) {
        seen = true;
        if (fill) fill(s);
        QTest::mouseClick(s.okButton(), Qt::LeftButton);
    });
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QTest::keyClick(&frame, Qt::Key_F8);
    QApplication::processEvents();
    ASSERT_TRUE(seen);
}

// The demo's training taken with every answer right (its level goes up),
// begun from the toolbar's action or, with `byF2`, by the key.
// F2 pressed on the main window, as the listener presses it.
void pressF2(CMainFrame& frame) {
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QTest::keyClick(&frame, Qt::Key_F2);
}

// The run that has begun, every answer right, to its end.
void answerRight(CMainFrame& frame, CPravolinDoc& d) {
    ASSERT_EQ(d.Running, 1);
    for (int answered = 0; d.Running && answered < 200; ++answered) {
        const int token = d.TrialOrder[static_cast<std::size_t>(d.CurrentTrial)];
        CSkinButton* b = frame.view()->ResponseButton(d.TokenAnswer[static_cast<std::size_t>(token)]);
        ASSERT_NE(b, nullptr) << "trial " << answered;
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    }
    ASSERT_EQ(d.Running, 0);
}

void trainRight(CMainFrame& frame, CPravolinDoc& d, pvtest::RecordingLevelDialogs& levels, bool byF2 = false) {
    frame.view()->LevelDialogsOverride = &levels;
    frame.updateCommandStates();
    if (byF2) {
        ASSERT_NO_FATAL_FAILURE(pressF2(frame));
    } else {
        frame.action(CPravolinView::BeginTestId)->trigger();
    }
    ASSERT_NO_FATAL_FAILURE(answerRight(frame, d));
}

// "Previous Training" taken when the task offers its saved state; `offered`
// tells that it was.
void takePreviousTraining(bool* offered = nullptr) {
    whenModal<CContinueTrainingDlg>([offered](CContinueTrainingDlg& dlg) {
        if (offered) *offered = true;
        QTest::mouseClick(dlg.previousButton(), Qt::LeftButton);
    });
}

// A listener's saved state of the training: its status file `taskFile` at
// level row `row`, written to `state`; with `configFile`, the state names
// that configuration (as one written in another program folder does).
void saveListenerState(const std::string& taskFile, const std::string& state, int row,
                       const std::string& configFile = std::string()) {
    CPravolinDoc own;
    ASSERT_TRUE(own.LoadStatusFile(taskFile));
    own.CurrentLevelRow = row;
    own.ApplyLevelSettings();
    if (!configFile.empty()) own.SubjectConfigDlg.ConfigFile = configFile;
    ASSERT_TRUE(pv::path::ensureFolder(pv::path::folderOf(state)));
    ASSERT_TRUE(own.SaveStatusFile(state));
}

// A copy of the demo folder in a fresh folder, the program started in it on
// "demo.PVS" the way scripts/run.sh starts it, and "ann7" logged in as a new
// user for the session "Monday".
class DemoRoad {
public:
    // With `fileDevice`, the sound goes to a file device.
    explicit DemoRoad(bool fileDevice = true) {
        if (fileDevice) device_ = std::make_unique<pvtest::PlaybackDevice>(pvtest::PlaybackDevice::Kind::File);
    }

    // `prepare` changes the copied folder before the program starts, on
    // `statusFile`. With `below`, the program folder is that folder below
    // the test's folder.
    void start(const std::function<void()>& prepare = {}, const QString& statusFile = "demo.PVS",
               const std::string& below = std::string()) {
        programFolder = below.empty() ? folder.path() : folder.file(below);
        pvtest::copyDemoFolder(programFolder);
        fs::current_path(programFolder);
        pv::path::setProgramFolder(programFolder);
        if (prepare) prepare();
        pv::resetStores();
        app_ = std::make_unique<CPravolinApp>();
        ASSERT_TRUE(app_->InitInstance({"pravolin", statusFile}));
        QApplication::processEvents();
        if (continueTraining) frame().view()->ContinueTrainingHook = continueTraining;
        road_ = std::make_unique<Road>(frame());
        logInAsNewUser(frame(), "ann7", "Monday");
    }
    CMainFrame& frame() { return *app_->frame(); }
    CPravolinDoc& doc() { return *app_->document(); }
    Road& road() { return *road_; }
    // A file of the program folder.
    std::string file(const std::string& name) const { return programFolder + "/" + name; }

    // Opens task k of group g, with short pauses.
    void openQuickly(int g, int k) {
        road().pressGroup(g);
        road().openTask(k);
        quicken(doc());
    }
    // Every message shown is a failure; the stores are left clean.
    void finish() {
        for (const std::string& t : sink->texts()) ADD_FAILURE() << t;
        pv::resetStores();
    }

    pvtest::TestFolder folder;
    std::string programFolder = folder.path();
    pv::ScopedRecordingSink sink;
    // When set, answers the continue-training question from the start on
    // (true for "Previous Training").
    std::function<bool()> continueTraining;

private:
    std::unique_ptr<pvtest::PlaybackDevice> device_;
    std::unique_ptr<CPravolinApp> app_;
    std::unique_ptr<Road> road_;
};

struct Browse {
    const char* name;
    bool cancelled;  // the training's task clicked and the changed-settings prompt cancelled
};

void PrintTo(const Browse& b, std::ostream* os) { *os << b.name; }

class TaskLine : public ::testing::TestWithParam<Browse> {};

// The test is opened, the training's group looked at (and its task cancelled
// on the prompt), "Main Window", and the test taken: the response list, the
// printed page and the database name the test, the task that ran.
TEST_P(TaskLine, NamesTheTaskThatRanAfterAnotherGroupWasLookedAt) {
    DemoRoad demo;
    ASSERT_NO_FATAL_FAILURE(demo.start());
    CMainFrame& frame = demo.frame();
    CPravolinDoc& d = demo.doc();
    Road& road = demo.road();
    ASSERT_NO_FATAL_FAILURE(demo.openQuickly(0, 0));
    if (GetParam().cancelled) touchTheCalibration(frame);

    road.pressGroup(1);
    if (GetParam().cancelled) {
        demo.sink->queueAnswer(pv::IdCancel);
        QTest::mouseClick(road.view().TaskButton(0), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(demo.sink->texts().size(), 1u);
        ASSERT_EQ(d.DisplayMode, CPravolinView::TaskListDisplayMode);
        demo.sink->clear();
    }
    QTest::mouseClick(road.bar().GroupButton(0), Qt::LeftButton);
    ASSERT_EQ(d.DisplayMode, 0);
    road.answerTheNotes();
    road.takeTheTaskRight();

    const std::vector<std::string> lists = recordsOf(demo.folder.read("result/OVELK_ALL.PVR"), "\r\n\r\n----------------\r\n");
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_NE(lists[0].find("\r\nProject: Consonant Test\r\nTask: Consonants in quiet\r\n"), std::string::npos) << lists[0];
    road.view().OnConfusionMatrix();
    ASSERT_TRUE(road.view().PrintToPdf(demo.folder.file("results.pdf")));
    const std::string page = pdfText(demo.folder.file("results.pdf"));
    EXPECT_NE(page.find("CONSONANTS Result"), std::string::npos) << page;
    std::vector<ResultRecord> records;
    EXPECT_EQ(d.ResultsDatabase.FetchTestRecords(d.CurrentSessionId, 100, records), 1);
    demo.finish();
}

INSTANTIATE_TEST_SUITE_P(Browsing, TaskLine,
                         ::testing::Values(Browse{"Looked", false}, Browse{"CancelledOnThePrompt", true}),
                         [](const ::testing::TestParamInfo<Browse>& info) { return std::string(info.param.name); });

// A trainee's level step is filed under the training also when the test's
// group was looked at before the run.
TEST(TaskRoad, TheLevelStepNamesTheTrainingAfterAnotherGroupWasLookedAt) {
    DemoRoad demo;
    ASSERT_NO_FATAL_FAILURE(demo.start());
    CPravolinDoc& d = demo.doc();
    ASSERT_NO_FATAL_FAILURE(demo.openQuickly(1, 0));
    const std::string trainingState = pv::taskStatusFilePath(d);
    demo.road().pressGroup(0);
    QTest::mouseClick(demo.road().bar().GroupButton(0), Qt::LeftButton);
    pvtest::RecordingLevelDialogs levels;
    trainRight(demo.frame(), d, levels);
    ASSERT_EQ(d.CurrentLevelRow, 1);
    std::vector<std::string> written;
    for (const auto& e : fs::directory_iterator(demo.folder.file("status"))) written.push_back(e.path().filename().string());
    EXPECT_EQ(written, std::vector<std::string>{fs::path(trainingState).filename().string()});
    demo.finish();
}

// The status files of the program folder, by name.
std::vector<std::string> statusFiles(const std::string& programFolder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(programFolder + "/status", ec)) names.push_back(e.path().filename().string());
    return names;
}

struct UnopenedRun {
    const char* name;
    const char* startFile;  // named on the command line
    const char* menuFile;   // then loaded with File > "Load Status File (.PVS)", or nullptr
    const char* task;       // the response list's Task: line
    const char* printed;    // the printed head's test name, or nullptr for none
    bool training;
    int code;               // the database row's task code
    const char* levelStep;  // the listener's state written by the level step, or nullptr
    bool found;             // opening the training from its list offers that state
};

void PrintTo(const UnopenedRun& r, std::ostream* os) { *os << r.name; }

class UnopenedTask : public ::testing::TestWithParam<UnopenedRun> {};

// A run begun with no task opened from the task list: the response list,
// the printed page, the database row and the level step name the task whose
// own status file is in force, or no task when the file is no task's own.
TEST_P(UnopenedTask, TheRecordsNameTheTaskOfTheLoadedStatusFile) {
    const UnopenedRun& r = GetParam();
    DemoRoad demo;
    pvtest::TestFolder& folder = demo.folder;
    ASSERT_NO_FATAL_FAILURE(demo.start([&folder] { fs::copy_file(folder.file("demo_training.PVS"), folder.file("mine.PVS")); },
                                       r.startFile));
    CMainFrame& frame = demo.frame();
    CPravolinDoc& d = demo.doc();
    Road& road = demo.road();
    if (r.menuFile) {
        pvtest::whenModal<QFileDialog>([&](QFileDialog& dlg) {
            dlg.selectFile(QString::fromStdString(folder.file(r.menuFile)));
            QMetaObject::invokeMethod(&dlg, "accept", Qt::QueuedConnection);
        });
        frame.action(pvcmd::FileOpen)->trigger();
        QApplication::processEvents();
    }
    ASSERT_EQ(d.WordTraining, r.training ? 1 : 0);
    ASSERT_FALSE(d.TaskOpened);
    quicken(d);
    pvtest::RecordingLevelDialogs levels;
    if (r.training) {
        trainRight(frame, d, levels);
        ASSERT_EQ(d.CurrentLevelRow, 1);
    } else {
        road.answerTheNotes();
        road.takeTheTaskRight();
    }

    const std::vector<std::string> lists = recordsOf(folder.read("result/OVELK_ALL.PVR"), "\r\n\r\n----------------\r\n");
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_NE(lists[0].find(std::string("\r\nTask: ") + r.task + "\r\n"), std::string::npos) << lists[0];
    road.view().OnConfusionMatrix();
    ASSERT_TRUE(road.view().PrintToPdf(folder.file("results.pdf")));
    const std::string page = pdfText(folder.file("results.pdf"));
    if (r.printed)
        EXPECT_NE(page.find(std::string(r.printed) + " Result"), std::string::npos) << page;
    else
        EXPECT_EQ(page.find("CONSONANTS"), std::string::npos) << page;
    std::vector<ResultRecord> records;
    EXPECT_EQ(r.training ? d.ResultsDatabase.FetchTrainingRecords(d.CurrentSessionId, r.code, records)
                         : d.ResultsDatabase.FetchTestRecords(d.CurrentSessionId, r.code, records),
              1);
    EXPECT_EQ(records.size(), 1u);
    EXPECT_EQ(statusFiles(folder.path()), r.levelStep ? std::vector<std::string>{r.levelStep} : std::vector<std::string>{});

    // The training opened from its list.
    bool offered = false;
    road.view().ContinueTrainingHook = [&offered] {
        offered = true;
        return true;  // "Previous Training"
    };
    road.pressGroup(1);
    road.openTask(0);
    EXPECT_EQ(offered, r.found);
    EXPECT_EQ(d.CurrentLevelRow, r.found ? 1 : 0);
    demo.finish();
}

INSTANTIATE_TEST_SUITE_P(
    Starts, UnopenedTask,
    ::testing::Values(
        UnopenedRun{"TrainingOnTheCommandLine", "demo_training.PVS", nullptr, "Consonant training", nullptr, true, 102,
                    "ANN7_MONDAY_MODULE100_GROUP1_CODE102_STATUS.PVS", true},
        UnopenedRun{"TrainingFromTheFileMenu", "demo.PVS", "demo_training.PVS", "Consonant training", nullptr, true, 102,
                    "ANN7_MONDAY_MODULE100_GROUP1_CODE102_STATUS.PVS", true},
        UnopenedRun{"TestOnTheCommandLine", "demo.PVS", nullptr, "Consonants in quiet", "CONSONANTS", false, 100, nullptr,
                    false},
        UnopenedRun{"AFileOfNoTask", "mine.PVS", nullptr, "", nullptr, true, 102,
                    "ANN7_MONDAY_MODULE100_CODE102_STATUS.PVS", false}),
    [](const ::testing::TestParamInfo<UnopenedRun>& info) { return std::string(info.param.name); });

struct Refusal {
    const char* name;
    std::function<void(const std::string& file)> spoil;
    const char* said;  // a part of the message
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class RefusedTaskFile : public ::testing::TestWithParam<Refusal> {};

// The training is open; the test's own status file is refused when the
// test's task is clicked. The training stays the task that is open: its
// settings, its task list entry, its report line and its level step. The
// program folder's path has capitals: the message names the file as it is
// on disk.
TEST_P(RefusedTaskFile, LeavesTheTaskThatWasOpen) {
    const Refusal& r = GetParam();
    DemoRoad demo;
    ASSERT_NO_FATAL_FAILURE(
        demo.start([&] { r.spoil(demo.file("demo.PVS")); }, "demo_training.PVS", "Clinic/Pravolin"));
    CMainFrame& frame = demo.frame();
    CPravolinDoc& d = demo.doc();
    Road& road = demo.road();
    ASSERT_NO_FATAL_FAILURE(demo.openQuickly(1, 0));
    const std::string trainingState = pv::taskStatusFilePath(d);
    ASSERT_EQ(d.OpenedTaskGroup, 1);

    road.pressGroup(0);
    QTest::mouseClick(road.view().TaskButton(0), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(demo.sink->texts().size(), 1u) << ::testing::PrintToString(demo.sink->texts());
    EXPECT_NE(demo.sink->texts()[0].find(r.said), std::string::npos) << demo.sink->texts()[0];
    EXPECT_NE(demo.sink->texts()[0].find(" " + demo.file("demo.PVS") + " "), std::string::npos)
        << demo.sink->texts()[0];
    demo.sink->clear();
    EXPECT_EQ(d.DisplayMode, CPravolinView::TaskListDisplayMode);
    EXPECT_EQ(d.OpenedTaskGroup, 1);
    EXPECT_EQ(d.CurrentTask, 0);
    EXPECT_EQ(d.OpenedTaskStatusFile, demo.file("demo_training.PVS"));
    EXPECT_EQ(d.TestCode, 102);
    EXPECT_EQ(d.ProjectTitle, "Consonant Training");

    QTest::mouseClick(road.bar().GroupButton(0), Qt::LeftButton);
    pvtest::RecordingLevelDialogs levels;
    trainRight(frame, d, levels);
    ASSERT_EQ(d.CurrentLevelRow, 1);
    const std::vector<std::string> lists = recordsOf(pvtest::readFile(demo.file("result/OVELK_ALL.PVR")), "\r\n\r\n----------------\r\n");
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_NE(lists[0].find("\r\nTask: Consonant training\r\n"), std::string::npos) << lists[0];
    road.view().OnConfusionMatrix();
    ASSERT_TRUE(road.view().PrintToPdf(demo.file("results.pdf")));
    EXPECT_EQ(pdfText(demo.file("results.pdf")).find("CONSONANTS"), std::string::npos);
    EXPECT_EQ(statusFiles(demo.programFolder), std::vector<std::string>{fs::path(trainingState).filename().string()});
    demo.finish();
}

INSTANTIATE_TEST_SUITE_P(
    Spoiled, RefusedTaskFile,
    ::testing::Values(
        Refusal{"Unreadable",
                [](const std::string& file) {
                    fs::remove(file);
                    fs::create_directory(file);
                },
                "can not be opened"},
        Refusal{"Truncated",
                [](const std::string& file) {
                    const std::string bytes = pvtest::readFile(file);
                    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
                },
                "incomplete or damaged"},
        Refusal{"OutOfRange",
                [](const std::string& file) {
                    CPravolinDoc writer;
                    writer.RelocateConfigOnLoad = 1;
                    ASSERT_TRUE(writer.LoadStatusFile(file));
                    writer.PageNoise.NoiseSnrDb = std::numeric_limits<double>::infinity();
                    ASSERT_TRUE(writer.SaveStatusFile(file));
                },
                "out of range"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

struct MovedStateRoad {
    const char* name;
    bool fileMenu;  // File > "Load Status File (.PVS)" names the state, else the training opened offers it
};

void PrintTo(const MovedStateRoad& r, std::ostream* os) { *os << r.name; }

class AListenersStateFromAMovedFolder : public ::testing::TestWithParam<MovedStateRoad> {};

// The training's saved state of a trainee, written in a program folder that
// was moved since (the clinic's new computer): it names the configuration by
// the old folder's path. "Previous Training", or the state loaded from the
// File menu, takes the listener's level with this folder's configuration,
// without a word, and the run's response list and level step name that
// configuration.
TEST_P(AListenersStateFromAMovedFolder, TakesThisFoldersConfiguration) {
    DemoRoad demo;
    const std::string state = "status/ANN7_MONDAY_MODULE100_GROUP1_CODE102_STATUS.PVS";
    const std::string oldFolder = demo.folder.file("Moved Away/Pravolin");
    ASSERT_NO_FATAL_FAILURE(demo.start([&] {
        saveListenerState(demo.file("demo_training.PVS"), demo.file(state), 1, oldFolder + "/demo.PV");
    }));
    CMainFrame& frame = demo.frame();
    CPravolinDoc& d = demo.doc();
    if (GetParam().fileMenu) {
        pvtest::whenModal<QFileDialog>([&](QFileDialog& dlg) {
            dlg.selectFile(QString::fromStdString(demo.file(state)));
            QMetaObject::invokeMethod(&dlg, "accept", Qt::QueuedConnection);
        });
        frame.action(pvcmd::FileOpen)->trigger();
        QApplication::processEvents();
    } else {
        demo.road().pressGroup(1);
        bool offered = false;
        takePreviousTraining(&offered);
        demo.road().openTask(0);
        ASSERT_TRUE(offered);
        ASSERT_EQ(pv::taskStatusFilePath(d), demo.file(state));
    }
    EXPECT_EQ(d.SubjectConfigDlg.ConfigFile, demo.file("demo.PV"));
    ASSERT_EQ(d.ProjectLoaded, 1);
    ASSERT_EQ(d.ProjectTitle, "Consonant Training");
    EXPECT_EQ(d.CurrentLevelRow, 1);

    quicken(d);
    pvtest::RecordingLevelDialogs levels;
    ASSERT_NO_FATAL_FAILURE(trainRight(frame, d, levels));
    EXPECT_EQ(levels.calls, std::vector<std::string>{"welcome 3/3"});
    const std::vector<std::string> lists =
        recordsOf(pvtest::readFile(demo.file("result/OVELK_ALL.PVR")), "\r\n\r\n----------------\r\n");
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_NE(lists[0].find("\r\nConfiguration: " + demo.file("demo.PV") + "\r\n"), std::string::npos) << lists[0];
    CPravolinDoc stored;
    stored.RelocateConfigOnLoad = 0;
    ASSERT_TRUE(stored.LoadStatusFile(pv::taskStatusFilePath(d)));
    EXPECT_EQ(stored.SubjectConfigDlg.ConfigFile, demo.file("demo.PV"));
    EXPECT_EQ(stored.CurrentLevelRow, 2);
    demo.finish();
}

INSTANTIATE_TEST_SUITE_P(Roads, AListenersStateFromAMovedFolder,
                         ::testing::Values(MovedStateRoad{"TaskOpened", false}, MovedStateRoad{"FileMenu", true}),
                         [](const ::testing::TestParamInfo<MovedStateRoad>& info) { return std::string(info.param.name); });

// A trainee continues on a computer recalibrated since the last level
// change: "Previous Training" brings back the level, while the sound level,
// the designated level, the reference and the mixer volumes stay as the
// training's status file holds them now.
TEST(TaskRoad, PreviousTrainingKeepsThisComputersCalibration) {
    DemoRoad demo;
    ASSERT_NO_FATAL_FAILURE(demo.start());
    CMainFrame& frame = demo.frame();
    CPravolinDoc& d = demo.doc();
    ASSERT_NO_FATAL_FAILURE(demo.openQuickly(1, 0));
    pvtest::RecordingLevelDialogs levels;
    trainRight(frame, d, levels);
    ASSERT_EQ(d.CurrentLevelRow, 1);
    ASSERT_TRUE(pv::path::exists(pv::taskStatusFilePath(d)));
    ASSERT_NE(d.PageCalibration.SoundLevelDbSpl, 78.0);

    // Recalibrated: sound level 78, designated 60 against the total RMS
    // power, the wave output at 40000; kept in the training's status file.
    touchTheCalibration(frame, [](CCalibrationSheet& s) {
        s.calibrationPage()->fields().setText(1134, "78");
        s.tabs()->setCurrentIndex(1);
        s.volumePage()->fields().setText(1136, "60");
        auto* total = s.volumePage()->findChild<QRadioButton*>("id1085");
        ASSERT_NE(total, nullptr);
        QTest::mouseClick(total, Qt::LeftButton, {}, QPoint(8, 8));
        for (const char* name : {"id1106", "id1107"}) {
            auto* wave = s.volumePage()->findChild<QSlider*>(name);
            ASSERT_NE(wave, nullptr);
            wave->setValue(wave->maximum() - 40000);
        }
    });
    whenModal<QFileDialog>([&](QFileDialog& dlg) {
        dlg.selectFile(QString::fromStdString(demo.folder.file("demo_training.PVS")));
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);  // the tester means to replace it
        QMetaObject::invokeMethod(&dlg, "accept", Qt::QueuedConnection);
    });
    frame.action(pvcmd::FileSaveAs)->trigger();
    QApplication::processEvents();
    ASSERT_FALSE(d.IsModified());

    demo.road().pressGroup(1);
    bool offered = false;
    takePreviousTraining(&offered);
    demo.road().openTask(0);
    ASSERT_TRUE(offered);
    EXPECT_EQ(d.CurrentLevelRow, 1);  // the listener's progress
    EXPECT_EQ(d.PageCalibration.SoundLevelDbSpl, 78.0);
    EXPECT_EQ(d.PageVolume.DesignatedLevelDbSpl, 60.0);
    EXPECT_EQ(d.PageVolume.LevelReference, 1);
    EXPECT_EQ(d.PageVolume.WaveLeftVolume, 40000);
    EXPECT_EQ(d.PageVolume.WaveRightVolume, 40000);
    demo.finish();
}

// After a training run, the test and then the training again with
// "Previous Training": the confusion-matrix screen and its printed page show
// no figure and no period of the earlier run.
TEST(TaskRoad, AReopenedTaskShowsNoPeriodOfAnEarlierRun) {
    DemoRoad demo;
    ASSERT_NO_FATAL_FAILURE(demo.start());
    CMainFrame& frame = demo.frame();
    CPravolinDoc& d = demo.doc();
    Road& road = demo.road();
    ASSERT_NO_FATAL_FAILURE(demo.openQuickly(1, 0));
    pvtest::RecordingLevelDialogs levels;
    trainRight(frame, d, levels);
    const std::string period = d.StartTimeText + " - " + d.EndTimeText;
    ASSERT_FALSE(d.StartTimeText.empty());

    road.pressGroup(0);
    road.openTask(0);
    road.pressGroup(1);
    takePreviousTraining();
    road.openTask(0);
    ASSERT_EQ(d.CurrentLevelRow, 1);
    frame.updateCommandStates();
    ASSERT_TRUE(frame.commands().dispatch(CPravolinView::ConfusionMatrixId));
    ASSERT_EQ(d.DisplayMode, 1);
    ASSERT_EQ(d.CurrentTrial, 0);

    pv::TextMeasure m;
    m.width = [](const std::string& s) { return static_cast<int>(s.size()) * 8; };
    std::string screen;
    for (const pv::ScreenItem& item : pv::testResultsDrawing(d, m).items) screen += item.text + "\n";
    EXPECT_EQ(screen.find(period), std::string::npos) << screen;
    EXPECT_EQ(screen.find(d.StartTimeText.empty() ? period : d.StartTimeText), std::string::npos) << screen;
    ASSERT_TRUE(road.view().PrintToPdf(demo.folder.file("results.pdf")));
    const std::string page = pdfText(demo.folder.file("results.pdf"));
    EXPECT_NE(page.find("Number of Trials: 0"), std::string::npos) << page;
    EXPECT_EQ(page.find(period), std::string::npos) << page;
    demo.finish();
}

// The training level of the settings: the level row, the number of
// choices, the page's current level and the score to the next level.
using Level = std::tuple<int, int, int, double>;
Level levelOf(const CPravolinDoc& d) {
    return {d.CurrentLevelRow, d.PageTetris.LevelIndex, d.PageTetris.CurrentLevel, d.PageTetris.ScoreToNextLevel};
}
Level levelOf(const std::string& statusFile) {
    CPravolinDoc stored;
    EXPECT_TRUE(stored.LoadStatusFile(statusFile)) << statusFile;
    return levelOf(stored);
}

struct TaskFileSave {
    const char* name;
    bool previousTraining;  // the trainee continues ("Previous Training"), then the tester recalibrates (F8)
    bool saveAs;            // Save As on the file it proposes, else Save Status File
};

void PrintTo(const TaskFileSave& c, std::ostream* os) { *os << c.name; }

class SaveWithTheTrainingOpen : public ::testing::TestWithParam<TaskFileSave> {};

// A trainee steps up a level, or continues there; the tester saves the
// settings with the training open, as the README's calibration steps say.
// The training's own status file keeps its level, what the tester changed
// is saved, and a new listener starts the training at its first level.
TEST_P(SaveWithTheTrainingOpen, TheTrainingsFileKeepsItsLevel) {
    const TaskFileSave& c = GetParam();
    DemoRoad demo;
    ASSERT_NO_FATAL_FAILURE(demo.start());
    CMainFrame& frame = demo.frame();
    CPravolinDoc& d = demo.doc();
    Road& road = demo.road();
    const std::string taskFile = demo.folder.file("demo_training.PVS");
    const Level taskLevel = levelOf(taskFile);
    ASSERT_EQ(std::get<0>(taskLevel), 0);
    ASSERT_NO_FATAL_FAILURE(demo.openQuickly(1, 0));
    pvtest::RecordingLevelDialogs levels;
    ASSERT_NO_FATAL_FAILURE(trainRight(frame, d, levels));
    ASSERT_EQ(d.CurrentLevelRow, 1);
    if (c.previousTraining) {
        road.pressGroup(1);
        bool offered = false;
        takePreviousTraining(&offered);
        road.openTask(0);
        ASSERT_TRUE(offered);
        ASSERT_EQ(d.CurrentLevelRow, 1);
        touchTheCalibration(frame, [](CCalibrationSheet& s) {
            s.calibrationPage()->fields().setText(1134, "78");
            auto* snr = s.noisePage()->findChild<QLineEdit*>("id1030");
            ASSERT_NE(snr, nullptr);
            snr->setText("7");
        });
    }
    const Level listenerLevel = levelOf(d);
    ASSERT_NE(std::get<1>(listenerLevel), std::get<1>(taskLevel));

    if (c.saveAs) {
        QStringList proposed;
        whenModal<QFileDialog>([&](QFileDialog& dlg) {
            proposed = dlg.selectedFiles();
            dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
            QMetaObject::invokeMethod(&dlg, "accept", Qt::QueuedConnection);
        });
        frame.action(pvcmd::FileSaveAs)->trigger();
        EXPECT_EQ(proposed, QStringList{QString::fromStdString(taskFile)});
    } else {
        frame.action(pvcmd::FileSave)->trigger();
    }
    QApplication::processEvents();
    ASSERT_FALSE(d.IsModified());
    EXPECT_EQ(levelOf(d), listenerLevel);  // still the trainee's level

    EXPECT_EQ(levelOf(taskFile), taskLevel);
    CPravolinDoc stored;
    ASSERT_TRUE(stored.LoadStatusFile(taskFile));
    EXPECT_EQ(stored.PageShow.PresentationCount, 1);  // the tester's settings are saved
    EXPECT_EQ(stored.PageCalibration.SoundLevelDbSpl, c.previousTraining ? 78.0 : d.PageCalibration.SoundLevelDbSpl);
    EXPECT_EQ(stored.PageNoise.NoiseSnrDb, c.previousTraining ? 7.0 : d.PageNoise.NoiseSnrDb);

    // A new listener opens the training: its first level.
    logInAsNewUser(frame, "bob8", "Tuesday", "Jones", "Bob");
    ASSERT_NO_FATAL_FAILURE(demo.openQuickly(1, 0));
    EXPECT_EQ(d.CurrentLevelRow, 0);
    levels.calls.clear();
    ASSERT_NO_FATAL_FAILURE(trainRight(frame, d, levels));
    EXPECT_EQ(levels.calls, std::vector<std::string>{"welcome 2/3"});
    demo.finish();
}

INSTANTIATE_TEST_SUITE_P(Saves, SaveWithTheTrainingOpen,
                         ::testing::Values(TaskFileSave{"LevelStepThenSave", false, false},
                                           TaskFileSave{"LevelStepThenSaveAs", false, true},
                                           TaskFileSave{"PreviousTrainingF8ThenSave", true, false}),
                         [](const ::testing::TestParamInfo<TaskFileSave>& info) { return std::string(info.param.name); });

// After a trainee's level step the tester opens Options (F10) and
// takes it with OK: the level chosen on the WORD Training page is the
// training's and is saved; a level left as it was (the trainee's) is not.
TEST(TaskRoad, TheLevelTheTesterChoosesOnTheWordTrainingPageIsSaved) {
    for (const int chosen : {-1, 2}) {
        SCOPED_TRACE(chosen);
        DemoRoad demo;
        ASSERT_NO_FATAL_FAILURE(demo.start());
        CMainFrame& frame = demo.frame();
        CPravolinDoc& d = demo.doc();
        ASSERT_NO_FATAL_FAILURE(demo.openQuickly(1, 0));
        pvtest::RecordingLevelDialogs levels;
        ASSERT_NO_FATAL_FAILURE(trainRight(frame, d, levels));
        ASSERT_EQ(d.CurrentLevelRow, 1);
        bool seen = false;
        whenModal<COptionsSheet>([&](COptionsSheet& sheet) {
            seen = true;
            if (chosen >= 0) {
                auto* level = sheet.findChild<QComboBox*>("id1159");
                ASSERT_NE(level, nullptr);
                level->setCurrentIndex(chosen);
                emit level->activated(chosen);
            }
            sheet.accept();
        });
        frame.action(pvcmd::Options)->trigger();
        QApplication::processEvents();
        ASSERT_TRUE(seen);
        frame.action(pvcmd::FileSave)->trigger();
        QApplication::processEvents();
        const int row = chosen >= 0 ? chosen : 0;
        EXPECT_EQ(levelOf(demo.folder.file("demo_training.PVS")), (Level{row, row, row, 70.0}));
        EXPECT_EQ(d.CurrentLevelRow, chosen >= 0 ? chosen : 1);
        demo.finish();
    }
}

// The saved state of "bob8" (session "Tuesday") of the training whose
// state of "ann7" (session "Monday") is `annState`.
std::string bobsState(const std::string& annState) {
    std::string state = annState;
    const std::size_t person = state.find("ANN7_MONDAY_");
    if (person != std::string::npos) state.replace(person, 12, "BOB8_TUESDAY_");
    return state;
}

struct NextListener {
    const char* name;
    int savedRow;        // the row of the listener's own saved state; -1: none
    bool previous;       // "Previous Training" chosen when it is offered
    int runRow;          // the row the F2 run starts at
};

void PrintTo(const NextListener& c, std::ostream* os) { *os << c.name; }

class LogInAfterALevelStep : public ::testing::TestWithParam<NextListener> {};

// A trainee steps up a level; another listener logs in and presses F2
// without opening the training again. The run starts at the training's
// start, or where this listener's own saved state (offered at the log-in,
// as opening the task offers it) says, and is saved as this listener's.
TEST_P(LogInAfterALevelStep, TheNextListenerTrainsFromTheirOwnLevel) {
    const NextListener& c = GetParam();
    DemoRoad demo;
    ASSERT_NO_FATAL_FAILURE(demo.start());
    CMainFrame& frame = demo.frame();
    CPravolinDoc& d = demo.doc();
    ASSERT_NO_FATAL_FAILURE(demo.openQuickly(1, 0));
    const std::string annState = pv::taskStatusFilePath(d);
    const std::string bobState = bobsState(annState);
    ASSERT_NE(bobState, annState);
    if (c.savedRow >= 0) {
        ASSERT_NO_FATAL_FAILURE(saveListenerState(demo.file("demo_training.PVS"), bobState, c.savedRow));
    }
    pvtest::RecordingLevelDialogs levels;
    ASSERT_NO_FATAL_FAILURE(trainRight(frame, d, levels));
    ASSERT_EQ(d.CurrentLevelRow, 1);

    int offered = 0;
    frame.view()->ContinueTrainingHook = [&] {
        ++offered;
        return c.previous;
    };
    logInAsNewUser(frame, "bob8", "Tuesday", "Jones", "Bob");
    ASSERT_EQ(pv::taskStatusFilePath(d), bobState);
    EXPECT_EQ(offered, c.savedRow >= 0 ? 1 : 0);
    EXPECT_EQ(d.CurrentLevelRow, c.runRow);
    EXPECT_EQ(d.PageTetris.LevelIndex, c.runRow);  // the row's number of choices
    quicken(d);
    levels.calls.clear();
    ASSERT_NO_FATAL_FAILURE(trainRight(frame, d, levels, true));
    EXPECT_EQ(levels.calls, std::vector<std::string>{pv::format("welcome %d/3", c.runRow + 2)});
    EXPECT_EQ(std::get<0>(levelOf(bobState)), c.runRow + 1);
    EXPECT_EQ(std::get<0>(levelOf(annState)), 1);
    demo.finish();
}

INSTANTIATE_TEST_SUITE_P(Listeners, LogInAfterALevelStep,
                         ::testing::Values(NextListener{"NoSavedState", -1, false, 0},
                                           NextListener{"NewTraining", 1, false, 0},
                                           NextListener{"PreviousTraining", 1, true, 1}),
                         [](const ::testing::TestParamInfo<NextListener>& info) { return std::string(info.param.name); });

// The tester changes the settings (F8 and OK) and does not save them; a
// trainee's run then steps up a level and writes the trainee's state. The
// changes are still the tester's to save: File > Exit asks (Cancel keeps
// the program), and the next listener's "Previous Training" asks before it
// replaces them.
TEST(TaskRoad, ALevelStepLeavesTheTestersChangesToBeSaved) {
    DemoRoad demo;
    ASSERT_NO_FATAL_FAILURE(demo.start());
    CMainFrame& frame = demo.frame();
    CPravolinDoc& d = demo.doc();
    pv::ScopedRecordingSink& sink = demo.sink;
    ASSERT_NO_FATAL_FAILURE(demo.openQuickly(1, 0));
    const std::string annState = pv::taskStatusFilePath(d);
    const std::string bobState = bobsState(annState);
    ASSERT_NO_FATAL_FAILURE(saveListenerState(demo.file("demo_training.PVS"), bobState, 2));
    ASSERT_NO_FATAL_FAILURE(touchTheCalibration(frame));
    ASSERT_TRUE(d.IsModified());
    pvtest::RecordingLevelDialogs levels;
    ASSERT_NO_FATAL_FAILURE(trainRight(frame, d, levels, true));
    ASSERT_EQ(levels.calls, std::vector<std::string>{"welcome 2/3"});
    EXPECT_EQ(std::get<0>(levelOf(annState)), 1);
    EXPECT_TRUE(d.IsModified());

    sink->queueAnswer(pv::IdCancel);
    frame.action(pvcmd::AppExit)->trigger();
    QApplication::processEvents();
    ASSERT_EQ(sink->texts().size(), 1u);
    EXPECT_NE(sink->texts()[0].find("default STATUS file for this TASK"), std::string::npos) << sink->texts()[0];
    EXPECT_TRUE(frame.isVisible());
    sink->clear();

    int offered = 0;
    frame.view()->ContinueTrainingHook = [&offered] {
        ++offered;
        return true;  // "Previous Training"
    };
    sink->queueAnswer(pv::IdNo);
    logInAsNewUser(frame, "bob8", "Tuesday", "Jones", "Bob");
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(sink->texts(), std::vector<std::string>{CPravolinDoc::SavedTrainingReplacesChangesPrompt});
    sink->clear();
    EXPECT_EQ(d.CurrentLevelRow, 2);
    EXPECT_FALSE(d.IsModified());
    demo.finish();
}

struct SpoiledState {
    const char* name;
    std::function<void(const std::string& file)> spoil;
    const char* said;     // the head of the message of "Previous Training"
    bool previous;        // "Previous Training", else "New Training"
    bool keptBefore;      // a damaged state was kept aside already
};

void PrintTo(const SpoiledState& c, std::ostream* os) { *os << c.name; }

class SpoiledListenerState : public ::testing::TestWithParam<SpoiledState> {};

// A trainee's saved state of the training at level 3, spoiled since. The
// training opened and "Previous Training": the message says that nothing
// was loaded, that the training starts from the task's level and where
// the spoiled file is kept; F2 runs from there, and the level step writes
// a new state. After "New Training" the level step keeps the spoiled file
// aside before it writes, and says so. A file kept aside before stays.
TEST_P(SpoiledListenerState, IsKeptAsideAndTheTrainingStartsFromTheTasksLevel) {
    const SpoiledState& c = GetParam();
    DemoRoad demo;
    const std::string state = demo.file("status/ANN7_MONDAY_MODULE100_GROUP1_CODE102_STATUS.PVS");
    const std::string earlier = state + ".damaged";
    ASSERT_NO_FATAL_FAILURE(demo.start([&] {
        saveListenerState(demo.file("demo_training.PVS"), state, 2);
        c.spoil(state);
        if (c.keptBefore) std::ofstream(earlier) << "kept before";
    }));
    const std::string kept = c.keptBefore ? state + ".damaged-2" : earlier;
    const std::string spoiled = pvtest::readFile(state);
    CMainFrame& frame = demo.frame();
    CPravolinDoc& d = demo.doc();
    pv::ScopedRecordingSink& sink = demo.sink;
    int offered = 0;
    frame.view()->ContinueTrainingHook = [&] {
        ++offered;
        return c.previous;
    };
    ASSERT_NO_FATAL_FAILURE(demo.openQuickly(1, 0));
    EXPECT_EQ(offered, 1);
    ASSERT_EQ(pv::taskStatusFilePath(d), state);
    if (c.previous) {
        ASSERT_EQ(sink->texts().size(), 1u) << ::testing::PrintToString(sink->texts());
        const std::string told = sink->texts()[0];
        EXPECT_EQ(told.find(pv::format(c.said, state.c_str())), 0u) << told;
        const std::string tail = "\n\nThe training starts from the task's level (Level 1). The damaged state is kept as " +
                                 kept + ".";
        EXPECT_TRUE(told.size() > tail.size() && told.compare(told.size() - tail.size(), tail.size(), tail) == 0)
            << told;
        sink->clear();
        EXPECT_FALSE(fs::exists(state));
        EXPECT_EQ(pvtest::readFile(kept), spoiled);
    } else {
        EXPECT_EQ(sink->texts(), std::vector<std::string>{});
        EXPECT_EQ(pvtest::readFile(state), spoiled);
    }
    EXPECT_EQ(d.CurrentLevelRow, 0);

    pvtest::RecordingLevelDialogs levels;
    ASSERT_NO_FATAL_FAILURE(trainRight(frame, d, levels, true));
    EXPECT_EQ(levels.calls, std::vector<std::string>{"welcome 2/3"});
    std::vector<std::string> told;
    if (!c.previous)
        told.push_back("The saved training state " + state + " was incomplete or damaged. It is kept as " + kept +
                       ", and the new training state is saved in its place.");
    EXPECT_EQ(sink->texts(), told);
    sink->clear();
    EXPECT_EQ(std::get<0>(levelOf(state)), 1);
    EXPECT_EQ(pvtest::readFile(kept), spoiled);
    if (c.keptBefore) {
        EXPECT_EQ(pvtest::readFile(earlier), "kept before");
    }
    demo.finish();
}

void truncateToHalf(const std::string& file) {
    const std::string bytes = pvtest::readFile(file);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
}

void garbleTheNoise(const std::string& file) {
    CPravolinDoc writer;
    writer.RelocateConfigOnLoad = 1;
    ASSERT_TRUE(writer.LoadStatusFile(file));
    writer.PageNoise.NoiseSnrDb = std::numeric_limits<double>::infinity();
    ASSERT_TRUE(writer.SaveStatusFile(file));
}

const char* const IncompleteHead = "Sorry! The status file %s is incomplete or damaged. Nothing was loaded.";
const char* const OutOfRangeHead = "Sorry! The status file %s holds a value out of range (";

INSTANTIATE_TEST_SUITE_P(
    Spoiled, SpoiledListenerState,
    ::testing::Values(SpoiledState{"Truncated", truncateToHalf, IncompleteHead, true, false},
                      SpoiledState{"OutOfRange", garbleTheNoise, OutOfRangeHead, true, false},
                      SpoiledState{"TruncatedAgain", truncateToHalf, IncompleteHead, true, true},
                      SpoiledState{"TruncatedNewTraining", truncateToHalf, IncompleteHead, false, false},
                      SpoiledState{"TruncatedAgainNewTraining", truncateToHalf, IncompleteHead, false, true}),
    [](const ::testing::TestParamInfo<SpoiledState>& info) { return std::string(info.param.name); });

struct LoadedTraining {
    const char* name;
    const char* startFile;  // named on the command line
    const char* menuFile;   // then loaded with File > "Load Status File (.PVS)", or nullptr
    bool nextListener;      // the saved state is another listener's, who logs in after the load
    bool previous;          // "Previous Training" chosen, else "New Training"
};

void PrintTo(const LoadedTraining& c, std::ostream* os) { *os << c.name; }

class SavedStateOfALoadedTraining : public ::testing::TestWithParam<LoadedTraining> {};

// The training is named by its status file, on the command line or loaded
// from the File menu, and never opened from its list. A listener whose saved
// state of it is at level 2 is offered that state once, at the log-in or at
// the load; F2 runs from where the answer says, and the run's level step
// lowers no level the listener did not choose.
TEST_P(SavedStateOfALoadedTraining, IsOfferedAndTheRunStartsFromIt) {
    const LoadedTraining& c = GetParam();
    DemoRoad demo;
    const std::string state = std::string("status/") + (c.nextListener ? "BOB8_TUESDAY" : "ANN7_MONDAY") +
                              "_MODULE100_GROUP1_CODE102_STATUS.PVS";
    int offered = 0;
    demo.continueTraining = [&] {
        ++offered;
        return c.previous;
    };
    ASSERT_NO_FATAL_FAILURE(
        demo.start([&] { saveListenerState(demo.file("demo_training.PVS"), demo.file(state), 1); }, c.startFile));
    CMainFrame& frame = demo.frame();
    CPravolinDoc& d = demo.doc();
    if (c.menuFile) {
        EXPECT_EQ(offered, 0);
        pvtest::whenModal<QFileDialog>([&](QFileDialog& dlg) {
            dlg.selectFile(QString::fromStdString(demo.file(c.menuFile)));
            QMetaObject::invokeMethod(&dlg, "accept", Qt::QueuedConnection);
        });
        frame.action(pvcmd::FileOpen)->trigger();
        QApplication::processEvents();
    }
    if (c.nextListener) {
        EXPECT_EQ(offered, 0);
        logInAsNewUser(frame, "bob8", "Tuesday", "Jones", "Bob");
    }
    ASSERT_FALSE(d.TaskOpened);
    ASSERT_EQ(pv::taskStatusFilePath(d), demo.file(state));
    EXPECT_EQ(offered, 1);
    const int row = c.previous ? 1 : 0;
    EXPECT_EQ(d.CurrentLevelRow, row);
    EXPECT_EQ(d.PageTetris.LevelIndex, row);  // the row's number of choices
    EXPECT_EQ(d.TestCode, 102);

    quicken(d);
    pvtest::RecordingLevelDialogs levels;
    ASSERT_NO_FATAL_FAILURE(trainRight(frame, d, levels, true));
    EXPECT_EQ(levels.calls, std::vector<std::string>{pv::format("welcome %d/3", row + 2)});
    EXPECT_EQ(std::get<0>(levelOf(demo.file(state))), row + 1);
    EXPECT_EQ(offered, 1);
    std::vector<ResultRecord> records;
    EXPECT_EQ(d.ResultsDatabase.FetchTrainingRecords(d.CurrentSessionId, 102, records), 1);
    demo.finish();
}

INSTANTIATE_TEST_SUITE_P(
    Roads, SavedStateOfALoadedTraining,
    ::testing::Values(LoadedTraining{"CommandLine", "demo_training.PVS", nullptr, false, true},
                      LoadedTraining{"CommandLineNewTraining", "demo_training.PVS", nullptr, false, false},
                      LoadedTraining{"FileMenuThenLogIn", "demo.PVS", "demo_training.PVS", true, true},
                      LoadedTraining{"FileMenuWhileLoggedIn", "demo.PVS", "demo_training.PVS", false, true}),
    [](const ::testing::TestParamInfo<LoadedTraining>& info) { return std::string(info.param.name); });

// Loads `file` from the File menu's "Load Status File (.PVS)".
void loadFromTheFileMenu(CMainFrame& frame, const std::string& file) {
    pvtest::whenModal<QFileDialog>([file](QFileDialog& dlg) {
        dlg.selectFile(QString::fromStdString(file));
        QMetaObject::invokeMethod(&dlg, "accept", Qt::QueuedConnection);
    });
    frame.action(pvcmd::FileOpen)->trigger();
    QApplication::processEvents();
}

struct LoadedState {
    const char* name;
    const char* owner;  // whose saved state of the training the loaded file is
    bool recentFiles;   // loaded again from the recent files after another file, else from the File menu
    bool saved;         // File > "Save Status File" after the level step
};

void PrintTo(const LoadedState& c, std::ostream* os) { *os << c.name; }

class AListenersStateLoaded : public ::testing::TestWithParam<LoadedState> {};

// "ann7" is logged in and loads a listener's saved state of the training,
// at level 2, by its file: ann7's own, or another listener's. Nothing is
// offered; F2 runs from level 2, and its level step writes ann7's state of
// the training, the file that opening the training from its list offers:
// the loaded file itself when it is ann7's, and no second state appears;
// another listener's file stays as it was. A save of the loaded file keeps
// the level of the listener whose state it is. Opening the training then
// offers ann7's state at level 3.
TEST_P(AListenersStateLoaded, TheLevelStepGoesOnInTheListenersStateOfTheTask) {
    const LoadedState& c = GetParam();
    DemoRoad demo;
    const std::string tail = "_MODULE100_GROUP1_CODE102_STATUS.PVS";
    const std::string loaded = demo.file(std::string("status/") + c.owner + tail);
    const std::string own = demo.file("status/ANN7_MONDAY" + tail);
    int offered = 0;
    demo.continueTraining = [&offered] {
        ++offered;
        return true;  // "Previous Training"
    };
    ASSERT_NO_FATAL_FAILURE(demo.start([&] { saveListenerState(demo.file("demo_training.PVS"), loaded, 1); }));
    CMainFrame& frame = demo.frame();
    CPravolinDoc& d = demo.doc();
    const std::string before = pvtest::readFile(loaded);
    ASSERT_NO_FATAL_FAILURE(loadFromTheFileMenu(frame, loaded));
    if (c.recentFiles) {
        ASSERT_NO_FATAL_FAILURE(loadFromTheFileMenu(frame, demo.file("demo.PVS")));
        ASSERT_EQ(d.WordTraining, 0);
        ASSERT_TRUE(frame.commands().dispatch(pvcmd::FileMruFirst + 1));
        QApplication::processEvents();
    }
    ASSERT_FALSE(d.TaskOpened);
    ASSERT_EQ(d.WordTraining, 1);
    EXPECT_EQ(offered, 0);
    EXPECT_EQ(d.CurrentLevelRow, 1);
    EXPECT_EQ(d.TestCode, 102);

    quicken(d);
    pvtest::RecordingLevelDialogs levels;
    ASSERT_NO_FATAL_FAILURE(trainRight(frame, d, levels, true));
    EXPECT_EQ(levels.calls, std::vector<std::string>{"welcome 3/3"});
    if (c.saved) {
        frame.action(pvcmd::FileSave)->trigger();
        QApplication::processEvents();
        EXPECT_FALSE(d.IsModified());
    }
    EXPECT_EQ(std::get<0>(levelOf(own)), 2);
    std::vector<std::string> written{fs::path(own).filename().string()};
    if (loaded != own) {
        written.push_back(fs::path(loaded).filename().string());
        if (c.saved)
            EXPECT_EQ(std::get<0>(levelOf(loaded)), 1);
        else
            EXPECT_EQ(pvtest::readFile(loaded), before);
    }
    std::vector<std::string> found = statusFiles(demo.programFolder);
    std::sort(written.begin(), written.end());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, written);

    demo.road().pressGroup(1);
    demo.road().openTask(0);
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(d.CurrentLevelRow, 2);
    EXPECT_EQ(d.PageTetris.LevelIndex, 2);  // the row's number of choices
    demo.finish();
}

INSTANTIATE_TEST_SUITE_P(
    Roads, AListenersStateLoaded,
    ::testing::Values(LoadedState{"OwnStateFromTheFileMenu", "ANN7_MONDAY", false, false},
                      LoadedState{"OwnStateFromTheRecentFiles", "ANN7_MONDAY", true, false},
                      LoadedState{"OwnStateSaved", "ANN7_MONDAY", false, true},
                      LoadedState{"AnotherListenersStateFromTheFileMenu", "BOB8_TUESDAY", false, false},
                      LoadedState{"AnotherListenersStateSaved", "BOB8_TUESDAY", false, true}),
    [](const ::testing::TestParamInfo<LoadedState>& info) { return std::string(info.param.name); });

enum class StateLoad { FileMenu, RecentFiles, CommandLine };

struct SteppedState {
    const char* name;
    StateLoad load;  // how ann7's own saved state of the training was loaded
};

void PrintTo(const SteppedState& c, std::ostream* os) { *os << c.name; }

class AListenersLoadedStateStepped : public ::testing::TestWithParam<SteppedState> {};

// ann7's own saved state of the training, at level 2, is loaded by its file
// (File > "Load Status File (.PVS)", the recent files, or the command line
// and "Previous Training" at the log-in); F2's level step writes level 3
// into it. Then bob8 logs in and File > "Save Status File" writes that file,
// the one last loaded: it keeps ann7's level 3. A level the tester chooses
// afterwards is saved as chosen.
TEST_P(AListenersLoadedStateStepped, AnotherListenersSaveKeepsTheLevelStep) {
    const SteppedState& c = GetParam();
    DemoRoad demo;
    const std::string name = "status/ANN7_MONDAY_MODULE100_GROUP1_CODE102_STATUS.PVS";
    const std::string state = demo.file(name);
    int offered = 0;
    demo.continueTraining = [&offered] {
        ++offered;
        return true;  // "Previous Training"
    };
    ASSERT_NO_FATAL_FAILURE(demo.start([&] { saveListenerState(demo.file("demo_training.PVS"), state, 1); },
                                       c.load == StateLoad::CommandLine ? QString::fromStdString(name) : "demo.PVS"));
    CMainFrame& frame = demo.frame();
    CPravolinDoc& d = demo.doc();
    if (c.load != StateLoad::CommandLine) {
        ASSERT_NO_FATAL_FAILURE(loadFromTheFileMenu(frame, state));
    }
    if (c.load == StateLoad::RecentFiles) {
        ASSERT_NO_FATAL_FAILURE(loadFromTheFileMenu(frame, demo.file("demo.PVS")));
        ASSERT_EQ(d.WordTraining, 0);
        ASSERT_TRUE(frame.commands().dispatch(pvcmd::FileMruFirst + 1));
        QApplication::processEvents();
    }
    ASSERT_EQ(d.WordTraining, 1);
    ASSERT_EQ(pv::taskStatusFilePath(d), state);
    EXPECT_EQ(offered, c.load == StateLoad::CommandLine ? 1 : 0);
    ASSERT_EQ(d.CurrentLevelRow, 1);

    quicken(d);
    pvtest::RecordingLevelDialogs levels;
    ASSERT_NO_FATAL_FAILURE(trainRight(frame, d, levels, true));
    ASSERT_EQ(levels.calls, std::vector<std::string>{"welcome 3/3"});
    const Level stepped = levelOf(state);
    ASSERT_EQ(std::get<0>(stepped), 2);

    logInAsNewUser(frame, "bob8", "Tuesday", "Jones", "Bob");
    ASSERT_EQ(d.LoggedIn, 1);
    ASSERT_EQ(d.CurrentAccountId, "bob8");
    frame.action(pvcmd::FileSave)->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(d.IsModified());
    EXPECT_EQ(levelOf(state), stepped);
    CPravolinDoc saved;
    ASSERT_TRUE(saved.LoadStatusFile(state));
    EXPECT_EQ(saved.PageShow.PresentationCount, 1);  // the settings in force are saved
    EXPECT_EQ(statusFiles(demo.programFolder), std::vector<std::string>{fs::path(state).filename().string()});

    // A level the tester then chooses on the WORD Training page is saved as chosen.
    bool seen = false;
    whenModal<COptionsSheet>([&seen](COptionsSheet& sheet) {
        seen = true;
        auto* level = sheet.findChild<QComboBox*>("id1159");
        ASSERT_NE(level, nullptr);
        level->setCurrentIndex(0);
        emit level->activated(0);
        sheet.accept();
    });
    frame.action(pvcmd::Options)->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(seen);
    frame.action(pvcmd::FileSave)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(levelOf(state), (Level{0, 0, 0, 70.0}));
    demo.finish();
}

INSTANTIATE_TEST_SUITE_P(Loads, AListenersLoadedStateStepped,
                         ::testing::Values(SteppedState{"FileMenu", StateLoad::FileMenu},
                                           SteppedState{"RecentFiles", StateLoad::RecentFiles},
                                           SteppedState{"CommandLine", StateLoad::CommandLine}),
                         [](const ::testing::TestParamInfo<SteppedState>& info) { return std::string(info.param.name); });

// An answer to the offer of the saved state: one of its buttons, or its
// window left by Escape or by its title bar's close (through the window
// system's queue).
enum class Offer { Previous, New, Escape, CloseButton };

struct UndecidedOffer {
    const char* name;
    Offer atLogIn;         // the answer at the log-in; "Previous Training" is then cancelled on the prompt
    bool anotherListener;  // another listener logs in before F2
    Offer atF2;            // the answer when F2 offers the state again
    int promptAtF2;        // the answer to the changed-settings prompt after it, or 0: none is expected
    int runRow;            // the row the F2 run starts at; -1: no run begins
};

void PrintTo(const UndecidedOffer& c, std::ostream* os) { *os << c.name; }

class SavedStateLeftUndecided : public ::testing::TestWithParam<UndecidedOffer> {};

// The next offer answered by `answer`, counted in `offered`: the buttons by
// the view's stand-in, Escape and the close in the real window.
void answerTheOffer(CPravolinView& view, Offer answer, int& offered) {
    if (answer == Offer::Previous || answer == Offer::New) {
        view.ContinueTrainingHook = [&offered, answer] {
            ++offered;
            return answer == Offer::Previous;
        };
        return;
    }
    view.ContinueTrainingHook = nullptr;
    whenModal<CContinueTrainingDlg>([&offered, answer](CContinueTrainingDlg& dlg) {
        ++offered;
        if (answer == Offer::Escape)
            pvtest::queueKey(Qt::Key_Escape, Qt::NoModifier, {}, pvtest::windowOf(&dlg));
        else
            pvtest::queueClose(&dlg);
    });
}

// A listener whose saved state of the training is at level 3 logs in over
// changed settings (F8 and OK) and leaves the offer undecided: "Previous
// Training" and then Cancel to the changed settings, or the offer's window
// closed by Escape or its close button. Nothing is loaded and nothing is
// chosen. F2 offers the state again before a run could write over it; left
// undecided again, no run begins and the state stays as it was. "New
// Training" at F2, or another listener logged in, lets the run begin from
// the task's level.
TEST_P(SavedStateLeftUndecided, BeginTestOffersItAgain) {
    const UndecidedOffer& c = GetParam();
    DemoRoad demo;
    ASSERT_NO_FATAL_FAILURE(demo.start());
    CMainFrame& frame = demo.frame();
    CPravolinDoc& d = demo.doc();
    pv::ScopedRecordingSink& sink = demo.sink;
    ASSERT_NO_FATAL_FAILURE(demo.openQuickly(1, 0));
    const std::string state = bobsState(pv::taskStatusFilePath(d));
    ASSERT_NE(state, pv::taskStatusFilePath(d));
    ASSERT_NO_FATAL_FAILURE(saveListenerState(demo.file("demo_training.PVS"), state, 2));
    {
        CPravolinDoc quick;  // a run from the state takes little time
        ASSERT_TRUE(quick.LoadStatusFile(state));
        quicken(quick);
        ASSERT_TRUE(quick.SaveStatusFile(state));
    }
    const std::string saved = pvtest::readFile(state);
    ASSERT_NO_FATAL_FAILURE(touchTheCalibration(frame));
    ASSERT_TRUE(d.IsModified());

    int offered = 0;
    answerTheOffer(*frame.view(), c.atLogIn, offered);
    const bool prompted = c.atLogIn == Offer::Previous;
    if (prompted) sink->queueAnswer(pv::IdCancel);
    logInAsNewUser(frame, "bob8", "Tuesday", "Jones", "Bob");
    ASSERT_EQ(pv::taskStatusFilePath(d), state);
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(sink->texts(), prompted ? std::vector<std::string>{CPravolinDoc::SavedTrainingReplacesChangesPrompt}
                                      : std::vector<std::string>{});
    sink->clear();
    EXPECT_EQ(d.CurrentLevelRow, 0);
    EXPECT_TRUE(d.IsModified());
    if (c.anotherListener) logInAsNewUser(frame, "carl9", "Wednesday", "Brown", "Carl");

    answerTheOffer(*frame.view(), c.atF2, offered);
    if (c.promptAtF2) sink->queueAnswer(c.promptAtF2);
    pvtest::RecordingLevelDialogs levels;
    frame.view()->LevelDialogsOverride = &levels;
    int runStartRow = -1;
    ASSERT_NO_FATAL_FAILURE(pressF2(frame));
    if (d.Running) runStartRow = d.CurrentLevelRow;
    EXPECT_EQ(offered, c.anotherListener ? 1 : 2);
    EXPECT_EQ(runStartRow, c.runRow);
    std::vector<std::string> told;
    if (c.promptAtF2) told.push_back(CPravolinDoc::SavedTrainingReplacesChangesPrompt);
    EXPECT_EQ(sink->texts(), told);
    sink->clear();
    if (c.runRow < 0) {
        EXPECT_EQ(d.Running, 0);
        EXPECT_EQ(pvtest::readFile(state), saved);
        EXPECT_EQ(d.CurrentLevelRow, 0);
        EXPECT_TRUE(d.IsModified());
        demo.finish();
        return;
    }
    ASSERT_NO_FATAL_FAILURE(answerRight(frame, d));
    const int reached = std::min(c.runRow + 1, 2);
    EXPECT_EQ(levels.calls, std::vector<std::string>{pv::format("welcome %d/3", reached + 1)});
    if (c.runRow == 2) {
        EXPECT_EQ(sink->texts(),
                  std::vector<std::string>{"Maximum Level is Reached. Thank you very much for your hard working!"});
        sink->clear();
    }
    if (c.anotherListener)
        EXPECT_EQ(pvtest::readFile(state), saved);
    else
        EXPECT_EQ(std::get<0>(levelOf(state)), reached);
    demo.finish();
}

INSTANTIATE_TEST_SUITE_P(
    Offers, SavedStateLeftUndecided,
    ::testing::Values(UndecidedOffer{"PreviousTrainingAndNo", Offer::Previous, false, Offer::Previous, pv::IdNo, 2},
                      UndecidedOffer{"CancelAgain", Offer::Previous, false, Offer::Previous, pv::IdCancel, -1},
                      UndecidedOffer{"NewTraining", Offer::Previous, false, Offer::New, 0, 0},
                      UndecidedOffer{"AnotherListenerLogsIn", Offer::Previous, true, Offer::Previous, 0, 0},
                      UndecidedOffer{"EscapeThenPreviousTraining", Offer::Escape, false, Offer::Previous, pv::IdNo, 2},
                      UndecidedOffer{"CloseButtonThenPreviousTraining", Offer::CloseButton, false, Offer::Previous,
                                     pv::IdNo, 2},
                      UndecidedOffer{"EscapeAgain", Offer::Escape, false, Offer::Escape, 0, -1},
                      UndecidedOffer{"CloseButtonAgain", Offer::CloseButton, false, Offer::CloseButton, 0, -1},
                      UndecidedOffer{"EscapeThenNewTraining", Offer::Escape, false, Offer::New, 0, 0}),
    [](const ::testing::TestParamInfo<UndecidedOffer>& info) { return std::string(info.param.name); });

struct StateAnswer {
    const char* name;
    int answer;
    bool loads;  // the saved training state is loaded
    bool saves;  // the changed settings are in the test's default status file
};

void PrintTo(const StateAnswer& a, std::ostream* os) { *os << a.name; }

class SavedStateOverChangedSettings : public ::testing::TestWithParam<StateAnswer> {};

// A task without a status file of its own keeps the settings in force; its
// listener's saved training state would replace them, changed or not. After
// "Previous Training" the changed-settings prompt decides; after its Cancel,
// Begin Test asks again.
TEST_P(SavedStateOverChangedSettings, TheSamePromptDecides) {
    const StateAnswer& a = GetParam();
    DemoRoad demo(false);
    pvtest::TestFolder& folder = demo.folder;
    ASSERT_NO_FATAL_FAILURE(demo.start([&folder] {
        std::ofstream(folder.file("Corvenal_Predefined_Tasks.pvi"), std::ios::app)
            << "\n[TASK_PREDEFINED]\nTASK_TITLE=Continued\nROW_COLUMN=1 1\nTASK_LISTS=Continue\n"
               "TEST_CODE=55 CONTINUE\nBACKUP_STATUS=continue.PVS\n";
        fs::create_directories(folder.file("status"));
        fs::copy_file(folder.file("demo_training.PVS"), folder.file("status/ann7_Monday_continue.PVS"));
    }));
    CPravolinDoc& d = demo.doc();
    Road& road = demo.road();
    pv::ScopedRecordingSink& sink = demo.sink;
    road.pressGroup(0);
    road.openTask(0);
    ASSERT_EQ(d.TestCodeOn, 1);
    touchTheCalibration(demo.frame());
    ASSERT_TRUE(d.IsModified());

    road.pressGroup(2);
    sink->clear();
    sink->queueAnswer(a.answer);
    takePreviousTraining();
    road.openTask(0);
    ASSERT_EQ(sink->texts().size(), 1u);
    EXPECT_EQ(sink->texts()[0], CPravolinDoc::SavedTrainingReplacesChangesPrompt);
    EXPECT_EQ(sink->entries()[0].flags & 0xF, static_cast<unsigned>(pv::MbYesNoCancel));
    const std::string testDefault = folder.file("status/Smith_Ann_demo.PVS");
    EXPECT_EQ(pv::path::exists(testDefault), a.saves);
    if (a.saves) {
        CPravolinDoc stored;
        ASSERT_TRUE(stored.LoadStatusFile(testDefault));
        EXPECT_EQ(stored.ProjectTitle, "Consonant Test");
    }
    EXPECT_EQ(d.ProjectTitle, a.loads ? "Consonant Training" : "Consonant Test");
    EXPECT_EQ(d.IsModified(), !a.loads);
    if (a.answer == pv::IdCancel) {
        // Undecided: F2 offers the state again, and Cancel again begins no run.
        const std::string state = folder.file("status/ann7_Monday_continue.PVS");
        const std::string saved = pvtest::readFile(state);
        sink->clear();
        sink->queueAnswer(pv::IdCancel);
        bool offered = false;
        takePreviousTraining(&offered);
        ASSERT_NO_FATAL_FAILURE(pressF2(demo.frame()));
        EXPECT_TRUE(offered);
        EXPECT_EQ(sink->texts(), std::vector<std::string>{CPravolinDoc::SavedTrainingReplacesChangesPrompt});
        EXPECT_EQ(d.Running, 0);
        EXPECT_EQ(d.ProjectTitle, "Consonant Test");
        EXPECT_EQ(pvtest::readFile(state), saved);
    }
    pv::resetStores();
}

INSTANTIATE_TEST_SUITE_P(Answers, SavedStateOverChangedSettings,
                         ::testing::Values(StateAnswer{"Yes", pv::IdYes, true, true},
                                           StateAnswer{"No", pv::IdNo, true, false},
                                           StateAnswer{"Cancel", pv::IdCancel, false, false}),
                         [](const ::testing::TestParamInfo<StateAnswer>& info) { return std::string(info.param.name); });

}  // namespace
