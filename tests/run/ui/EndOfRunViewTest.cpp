// The end of a run on the real main view: a whole test taken by clicks in the
// main frame, the test notes and the level dialog answered in their windows,
// then the three result files compared with hand-written texts (times and
// paths masked), the one database record read back through the record list,
// and the re-saved task status file.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPlainTextEdit>
#include <QElapsedTimer>
#include <QProcess>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <chrono>
#include <ctime>
#include <map>
#include <thread>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include "document/PravolinDoc.h"
#include "frame/ui/MainFrame.h"
#include "frame/ui/TestNotesDialog.h"
#include "platform/EventPump.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "platform/Random.h"
#include "platform/ui/GuiMessageSink.h"
#include "results/PrintJobWatcher.h"
#include "results/PrintService.h"
#include "results/ui/ProgramPreviewDialog.h"
#include "results/ui/ProgramPrintDialog.h"
#include "results/ui/ProgramPrinter.h"
#include "run/EndOfRunSupport.h"
#include "run/ui/LevelDialogs.h"
#include "run/ui/PravolinView.h"
#include "support/CupsServer.h"
#include "support/PlaybackDevice.h"
#include "support/ServiceRelay.h"
#include "support/StandStill.h"
#include "support/StoppedProcesses.h"
#include "support/WhenModal.h"
#include "support/TestFolder.h"

namespace {

using pvtest::readFile;

// The file's text with "\n" line ends and the run's times and the
// configuration path masked.
std::string masked(std::string text) {
    text = std::regex_replace(text, std::regex("\r\n"), "\n");
    text = std::regex_replace(text, std::regex("(Data Collection Time: |Date: )[^\n]*"), "$1<time>");
    text = std::regex_replace(text, std::regex("Total Testing Period: \\d\\d:\\d\\d:\\d\\d - \\d\\d:\\d\\d:\\d\\d"),
                              "Total Testing Period: <time> - <time>");
    text = std::regex_replace(text, std::regex("(Configuration File:   |Configuration: )[^\n]*"), "$1<config>");
    return text;
}

// Answers the modal windows of the end of a run as they come up: the test
// notes with code 55 and "quiet room", every level dialog with OK.
struct ModalAnswerer {
    QTimer timer;
    std::vector<std::string> seen;
    ModalAnswerer() {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] { answer(); });
        timer.start();
    }
    void answer() {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible()) return;
        if (auto* notes = qobject_cast<CTestNotesDialog*>(w)) {
            seen.push_back("notes " + notes->codeEdit()->text().toStdString());
            notes->codeEdit()->setText("55");
            notes->notesEdit()->setPlainText("quiet room");
            QTest::mouseClick(notes->okButton(), Qt::LeftButton);
        } else if (auto* welcome = qobject_cast<CWelcomeLevelDlg*>(w)) {
            seen.push_back("welcome " + welcome->currentLevelField()->text().toStdString() + "/" +
                           welcome->totalLevelsField()->text().toStdString());
            QTest::mouseClick(welcome->okButton(), Qt::LeftButton);
        } else if (auto* thanks = qobject_cast<CThanksDlg*>(w)) {
            seen.push_back("thanks " + thanks->currentLevelField()->text().toStdString());
            QTest::mouseClick(thanks->okButton(), Qt::LeftButton);
        } else {
            seen.push_back("other " + w->windowTitle().toStdString());
            w->close();
        }
    }
};

struct ViewRun {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    pvtest::PlaybackDevice device{pvtest::PlaybackDevice::Kind::File};
    std::unique_ptr<CPravolinDoc> doc = std::make_unique<CPravolinDoc>();
    std::unique_ptr<CMainFrame> frame;

    ViewRun() {
        pvtest::writeSyllableTokens(folder);
        EXPECT_TRUE(pvtest::loadSyllables(*doc, folder));
        CPravolinDoc& d = *doc;
        d.LoggedIn = 1;
        CPageShow& show = d.PageShow;
        show.PresentationCount = 1;
        show.RepeatGap = 2;
        show.PreTestDelay = 2;
        show.PreWarningDelay = 2;
        show.FeedbackGap = 2;
        show.PostFeedbackDelay = 2;
        show.RandomOrder = 0;
        show.SetRepeats = 1;
        show.AutomaticSubject = 0;
        show.AutoPrint = 0;
        d.SpeechProcessor.ProcessingEnabled = 0;
        d.SpeechProcessor.BinauralEnabled = 0;
        d.PageNoise.NoiseEnabled = 0;
        d.PageCalibration.CalibrationValid = 0;
        d.StereoProcessing.StereoEnabled = 0;
        d.ASIOControl.AsioEnabled = 0;
        d.TextToSpeech.TtsEnabled = 0;
        d.PageVolume.VaryLevel = 0;
        d.PageTrain.RepeatConfusedPair = 0;
        d.PageTrain.RepeatUntilCorrect = 0;
        d.PageTrain.ForcedChoice = 0;
        d.PageLayout.AbxProtocol = 0;
        d.ServerMode = 0;
        d.CurrentSessionName = "morning";
        d.CurrentAccountId = "acc7";
        d.CurrentSessionId = 12;
        d.SubjectConfigDlg.ShowTestNotes = 1;
        d.SubjectConfigDlg.TestIdCode = 41;
        frame = std::make_unique<CMainFrame>(d);
        frame->resize(900, 700);
        frame->show();
        QApplication::processEvents();
        sink->clear();
        pv::pvSrand(99);
    }
    ~ViewRun() {
        if (doc->Running) view().StopTest();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frame.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    CPravolinView& view() { return *frame->view(); }

    // Begin Test, then every trial answered by a click on its button.
    void takeTheTest() {
        ASSERT_TRUE(frame->commands().dispatch(CPravolinView::BeginTestId));
        ASSERT_EQ(doc->Running, 1);
        ASSERT_EQ(doc->TrialCount, 4);
        for (int p = 0; p < 4; ++p) {
            ASSERT_EQ(doc->TrialOrder[static_cast<std::size_t>(p)], p);  // in the list's order
            const int token = p;
            const int response = pvtest::ruleAnswer(token, doc->TokenAnswer[static_cast<std::size_t>(token)]);
            CSkinButton* b = view().ResponseButton(response);
            ASSERT_NE(b, nullptr);
            ASSERT_TRUE(b->isVisible() && b->isEnabled()) << "trial " << p;
            QTest::mouseClick(b, Qt::LeftButton);
        }
    }
};

TEST(EndOfRunView, AWholeTestIsWrittenToTheResultFilesAndTheDatabase) {
    ViewRun r;
    ModalAnswerer modal;
    const std::time_t started = std::time(nullptr);
    r.takeTheTest();
    CPravolinDoc& d = *r.doc;

    EXPECT_EQ(d.Running, 0);
    EXPECT_EQ(d.RunsFinished, 1);
    EXPECT_EQ(d.DisplayMode, 1);  // the confusion matrix
    EXPECT_EQ(modal.seen, (std::vector<std::string>{"notes 41"}));
    EXPECT_EQ(d.SubjectConfigDlg.TestIdCode, 55);
    EXPECT_EQ(r.view().ProgressPosition, 0);
    EXPECT_TRUE(r.sink->texts().empty()) << r.sink->texts().front();

    const std::string report = readFile(pvtest::fixturePath("run/endrun_report.txt"));
    EXPECT_EQ(masked(r.folder.read("result/MORNING.PVR")), report);
    EXPECT_EQ(masked(r.folder.read("result/OVELK_BACKUP.PVR")), report);
    EXPECT_EQ(masked(r.folder.read("result/OVELK_ALL.PVR")),
              readFile(pvtest::fixturePath("run/endrun_responses.txt")));
    // The period is the run's own start and end.
    EXPECT_NE(r.folder.read("result/MORNING.PVR").find("Total Testing Period: " + d.StartTimeText + " - " + d.EndTimeText),
              std::string::npos);

    std::vector<ResultRecord> records;
    ASSERT_EQ(d.ResultsDatabase.FetchTestRecords(12, 301, records), 1);
    ASSERT_EQ(records.size(), 1u);
    const ResultRecord& rec = records[0];
    EXPECT_EQ(rec.SessionId, 12);
    EXPECT_EQ(rec.TaskId, 301);
    EXPECT_EQ(rec.TypeOrLevel, 55);
    EXPECT_EQ(rec.Matrix, "2 0 0 1 0 0 0 0 1");
    EXPECT_FLOAT_EQ(rec.Correct, 75.0f);
    EXPECT_EQ(rec.Time, 0);
    EXPECT_EQ(rec.Module, 0);
    EXPECT_EQ(rec.Program, 1);
    EXPECT_FLOAT_EQ(rec.Snr, 80.0f);
    EXPECT_EQ(rec.Notes, "quiet room");
    // Stored now, in local days since 30 December 1899.
    std::tm local{};
    localtime_r(&started, &local);
    const double startDays = (static_cast<double>(started) + static_cast<double>(local.tm_gmtoff)) / 86400.0 + 25569.0;
    EXPECT_TRUE(rec.Date.valid);
    EXPECT_NEAR(rec.Date.days, startDays, 120.0 / 86400.0);
}

TEST(EndOfRunView, AnAdaptiveRunWelcomesToTheNextLevelAndSavesIt) {
    ViewRun r;
    CPravolinDoc& d = *r.doc;
    d.SubjectConfigDlg.ShowTestNotes = 0;
    d.PageTetris.AdaptiveTraining = 1;
    d.LevelTableRows = 3;
    d.LevelTableHasScore = 1;
    d.LevelTable[0][6] = 70;
    d.LevelTable[1] = {2, 1, 0, 1, 1, 1, 90, 0, 0, 0};
    d.TestCodeOn = 1;
    d.CurrentLevelRow = 0;
    ModalAnswerer modal;
    r.takeTheTest();
    EXPECT_EQ(modal.seen, (std::vector<std::string>{"welcome 2/3"}));
    EXPECT_EQ(d.CurrentLevelRow, 1);
    EXPECT_DOUBLE_EQ(d.PageTetris.ScoreToNextLevel, 90.0);
    EXPECT_EQ(d.PageTetris.LevelIndex, 2);
    const std::string status = r.folder.file("status/ACC7_MORNING_MODULE0_GROUP0_CODE301_STATUS.PVS");
    CPravolinDoc reloaded;
    ASSERT_TRUE(reloaded.LoadStatusFile(status));
    EXPECT_EQ(reloaded.CurrentLevelRow, 1);
    EXPECT_DOUBLE_EQ(reloaded.PageTetris.ScoreToNextLevel, 90.0);

    // The next run starts at the new level: 75 is below 90 but not below
    // 72, so the level is kept with thanks.
    r.takeTheTest();
    EXPECT_EQ(modal.seen, (std::vector<std::string>{"welcome 2/3", "thanks 2"}));
    EXPECT_EQ(d.CurrentLevelRow, 1);
}

TEST(EndOfRunView, APreviewOrAutomaticRunSavesNothing) {
    ViewRun r;
    r.doc->PageShow.AutomaticSubject = 1;
    ModalAnswerer modal;
    r.takeTheTest();
    EXPECT_EQ(r.doc->RunsFinished, 1);
    EXPECT_TRUE(modal.seen.empty());
    EXPECT_FALSE(pv::path::exists(r.folder.file("result/MORNING.PVR")));
    std::vector<ResultRecord> records;
    r.doc->ResultsDatabase.FetchTestRecords(12, 301, records);
    EXPECT_TRUE(records.empty());
}

// Running the projects of the list one after another: after each run the
// project selector shows the project that runs next, which is read.
TEST(EndOfRunView, RunningAllProjectsSelectsTheNextProject) {
    struct Case {
        int start, next;
        const char* title;
    } cases[] = {{0, 1, "Syllable Test B"}, {2, 0, "Syllable Test A"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        ViewRun r;
        CPravolinDoc& d = *r.doc;
        d.SubjectConfigDlg.ShowTestNotes = 0;
        d.SubjectConfigDlg.RunAllProjects = 1;
        d.SubjectConfigDlg.ChosenProject = c.start;
        ASSERT_TRUE(d.ReadConfiguration());
        r.frame->FillProjectSelector(true);
        ASSERT_EQ(r.frame->SelectedProject(), c.start);
        r.takeTheTest();
        EXPECT_EQ(d.SubjectConfigDlg.ChosenProject, c.next);
        EXPECT_EQ(r.frame->SelectedProject(), c.next);
        EXPECT_EQ(d.ProjectTitle, c.title);
        EXPECT_EQ(r.sink->texts().size(), 1u);  // the message of the next project or of the end
    }
}

TEST(EndOfRunView, HooksAndStandInsLetTheEndRunWithoutWindows) {
    ViewRun r;
    pvtest::RecordingLevelDialogs dialogs;
    r.view().LevelDialogsOverride = &dialogs;
    r.view().TestNotesOverride = [](CTestNotesDlg& n) {
        n.TestNotes = "by hook";
        return true;
    };
    std::vector<std::string> points;
    r.view().EndOfRunHook = [&points](const char* p) { points.emplace_back(p); };
    r.doc->PageTetris.AdaptiveTraining = 1;
    r.doc->PageTetris.ScoreToNextLevel = 90.0;
    r.doc->LevelTableRows = 2;
    r.takeTheTest();
    EXPECT_EQ(dialogs.calls, (std::vector<std::string>{"thanks 1 90 75"}));
    EXPECT_EQ(points.front(), "stopped");
    EXPECT_EQ(points.back(), "done");
    EXPECT_NE(r.folder.read("result/MORNING.PVR").find("Code and Notes:       41 by hook"), std::string::npos);
}

}  // namespace

namespace {

// The text of a PDF document, as pdftotext reads it.
std::string pdfText(const std::string& pdf) {
    pvtest::TestFolder scratch;
    const std::string path = scratch.write("page.pdf", pdf);
    QProcess reader;
    reader.start("pdftotext", {QString::fromStdString(path), "-"});
    if (!reader.waitForFinished(30000)) return "pdftotext did not finish";
    return reader.readAllStandardOutput().toStdString();
}

// The PDF files the program wrote into the run's "result" folder.
QStringList resultPdfs(const ViewRun& r) {
    return QDir(QString::fromStdString(r.folder.file("result"))).entryList({"*.pdf"}, QDir::Files);
}

}  // namespace

// Printing automatically with no printer installed: the results page goes into
// a PDF file in the "result" folder, and the end of the run loses nothing.
// The page carries the run's code and notes, taken before it is printed.
TEST(EndOfRunView, AutomaticPrintingWithoutAPrinterWritesThePdf) {
    ViewRun r;
    r.doc->PageShow.AutoPrint = 1;
    ModalAnswerer modal;
    r.takeTheTest();
    EXPECT_EQ(r.doc->RunsFinished, 1);
    const QStringList pdfs = resultPdfs(r);
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_TRUE(pdfs[0].startsWith("MORNING_")) << pdfs[0].toStdString();
    EXPECT_TRUE(r.sink->contains("the results page was written to the following file"));
    EXPECT_TRUE(r.sink->contains(pdfs[0].toStdString()));
    EXPECT_EQ(masked(r.folder.read("result/MORNING.PVR")), readFile(pvtest::fixturePath("run/endrun_report.txt")));
    std::vector<ResultRecord> records;
    ASSERT_EQ(r.doc->ResultsDatabase.FetchTestRecords(12, 301, records), 1);
    EXPECT_EQ(records.size(), 1u);
    const std::string text = pdfText(r.folder.read("result/" + pdfs[0].toStdString()));
    EXPECT_NE(text.find("Percent Correct: 75.00 %"), std::string::npos) << text;
    EXPECT_NE(text.find("Test Comments: 55 quiet room"), std::string::npos) << text;
}

// Automatic printing on a print service of the test's own, whose default
// printer "PageA" keeps what it is sent.
class PrintServiceRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (!cups.available()) GTEST_SKIP() << cups.why();
        ASSERT_TRUE(cups.running()) << cups.log();
        ASSERT_TRUE(cups.addQueue("PageA"));
        ASSERT_TRUE(cups.makeDefault("PageA"));
    }
    pvtest::CupsServer cups;
};

// Each page goes to the printer that is the default when it is printed, with
// the run's code and notes; nothing is said and no PDF file is written.
TEST_F(PrintServiceRun, EachPageGoesToTheDefaultPrinterOfItsTimeWithTheRunsCodeAndNotes) {
    ViewRun r;
    r.doc->PageShow.AutoPrint = 1;
    ModalAnswerer modal;
    r.takeTheTest();
    const std::string first = pdfText(cups.printed("PageA"));
    EXPECT_NE(first.find("Test Comments: 55 quiet room"), std::string::npos) << first << cups.log();
    EXPECT_NE(first.find("Percent Correct: 75.00 %"), std::string::npos) << first;

    // The clinic makes another printer the default and removes the first.
    ASSERT_TRUE(cups.addQueue("PageB"));
    ASSERT_TRUE(cups.makeDefault("PageB"));
    ASSERT_TRUE(cups.removeQueue("PageA"));
    r.takeTheTest();
    const std::string second = pdfText(cups.printed("PageB"));
    EXPECT_NE(second.find("Percent Correct: 75.00 %"), std::string::npos) << second << cups.log();
    EXPECT_EQ(r.doc->RunsFinished, 2);
    for (const std::string& t : r.sink->texts()) ADD_FAILURE() << t;
    EXPECT_TRUE(resultPdfs(r).isEmpty()) << resultPdfs(r).join(",").toStdString();
}

// A printer that refuses jobs is named with its reason, and the page is
// written as the PDF file instead.
TEST_F(PrintServiceRun, APrinterThatRefusesThePageIsNamedAndThePdfWritten) {
    ASSERT_TRUE(cups.reject("PageA", "toner empty"));
    ViewRun r;
    r.doc->PageShow.AutoPrint = 1;
    ModalAnswerer modal;
    r.takeTheTest();
    const QStringList pdfs = resultPdfs(r);
    ASSERT_EQ(pdfs.size(), 1);
    const std::string path = r.folder.file("result/" + pdfs[0].toStdString());
    EXPECT_EQ(r.sink->texts(), std::vector<std::string>{"The printer \"PageA\" refused the page: it does not accept jobs "
                                                        "(toner empty).\nThe results page was written to the following "
                                                        "file: \n" + path});
    EXPECT_NE(pdfText(readFile(path)).find("Test Comments: 55 quiet room"), std::string::npos);
    EXPECT_EQ(cups.printed("PageA", 0), "");
}

namespace {

// Picks the printer in the print dialog, as the clinic does.
void pickPrinter(pv::ProgramPrintDialog& dlg, const QString& name) {
    auto* printers = dlg.findChild<QComboBox*>("printers");
    ASSERT_NE(printers, nullptr);
    ASSERT_GE(printers->findText(name), 0);
    printers->setCurrentIndex(printers->findText(name));
}

// Answers every print dialog that comes up while it lives, once it lists
// the printers: accepted on the printer it offers (after `before`), or
// rejected; counts them. A dialog that closes by itself (the service could
// not be asked) counts as shown, unanswered.
struct PrintDialogs {
    QTimer timer;
    int shown = 0;
    QPointer<pv::ProgramPrintDialog> seen, answered;
    explicit PrintDialogs(bool accept, std::function<void(pv::ProgramPrintDialog&)> before = nullptr) {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this, accept, before] {
            auto* dlg = qobject_cast<pv::ProgramPrintDialog*>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible()) return;
            if (dlg != seen) ++shown;
            seen = dlg;
            if (dlg->asking() || dlg == answered) return;
            answered = dlg;
            if (before) before(*dlg);
            if (accept)
                dlg->accept();
            else
                dlg->reject();
        });
        timer.start();
    }
};

}  // namespace

// Print (Ctrl+P) to a printer that refuses jobs says so, naming the printer
// and its reason, instead of nothing, and offers the page as a PDF file.
TEST_F(PrintServiceRun, PrintingToARefusingPrinterSaysSo) {
    ASSERT_TRUE(cups.reject("PageA", "toner empty"));
    ViewRun r;
    std::string offered;
    PrintDialogs dialogs(true, [&offered](pv::ProgramPrintDialog& dlg) { offered = dlg.printer(); });
    QTest::keyClick(r.frame.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(offered, "PageA");
    const QStringList pdfs = resultPdfs(r);
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_EQ(r.sink->texts(), (std::vector<std::string>{"The printer \"PageA\" refused the page: it does not accept "
                                                         "jobs (toner empty).\nThe page was not printed. Write the page "
                                                         "to a PDF file instead?",
                                                         "The page was written to the following file: \n" +
                                                             r.folder.file("result/" + pdfs[0].toStdString())}));
}

// A print service that does not answer (its process stopped) while a run
// ends: the run is saved before the service is asked anything, the window
// goes on painting and running its timers, the wait is bounded, and the
// message says that the service does not answer and where the page went.
TEST_F(PrintServiceRun, AStoppedPrintServiceCostsTheRunNothingAndFreezesNothing) {
    ViewRun r;
    r.doc->PageShow.AutoPrint = 1;
    ModalAnswerer modal;
    // The longest time between two ticks of a window timer is the longest
    // time the window stood still.
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0, longestPause = 0;
    QTimer ticks;
    ticks.setInterval(20);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longestPause = std::max(longestPause, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });
    std::map<std::string, qint64> at;
    r.view().EndOfRunHook = [&](const char* point) { at[point] = clock.elapsed(); };

    pvtest::StoppedProcesses stopped({cups.pid()});
    ASSERT_EQ(stopped.count(), 1u);
    // From another thread: whether the run's files were there when the
    // program first reached for the service; the service is woken after a
    // long while, so that a program stuck on it comes back.
    std::atomic<bool> done{false}, reached{false}, savedFirst{false};
    const std::string report = r.folder.file("result/MORNING.PVR"), list = r.folder.file("result/OVELK_ALL.PVR");
    std::thread watcher([&] {
        const auto wake = std::chrono::steady_clock::now() + std::chrono::seconds(25);
        while (!done.load()) {
            if (!reached.load() && cups.connected()) {
                savedFirst.store(pv::path::exists(report) && pv::path::exists(list));
                reached.store(true);
            }
            if (std::chrono::steady_clock::now() > wake) stopped.thaw();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    ticks.start();
    lastTick = clock.elapsed();
    r.takeTheTest();
    ticks.stop();
    done.store(true);
    watcher.join();

    EXPECT_TRUE(reached.load());
    EXPECT_TRUE(savedFirst.load());
    std::vector<ResultRecord> records;
    EXPECT_EQ(r.doc->ResultsDatabase.FetchTestRecords(12, 301, records), 1);
    EXPECT_LT(longestPause, 2000);
    ASSERT_TRUE(at.count("response-list") && at.count("printed"));
    EXPECT_LT(at["printed"] - at["response-list"], pv::PrintServiceLimitMs + 3000);
    const QStringList pdfs = resultPdfs(r);
    ASSERT_EQ(pdfs.size(), 1);
    const std::string path = r.folder.file("result/" + pdfs[0].toStdString());
    EXPECT_EQ(r.sink->texts(),
              std::vector<std::string>{"The print service does not answer: the results page was written to the "
                                       "following file: \n" + path});
    EXPECT_NE(pdfText(readFile(path)).find("Percent Correct: 75.00 %"), std::string::npos);
}

namespace {

// The one PDF file of the run's "result" folder (empty when there is none or more).
std::string theResultPdf(const ViewRun& r) {
    const QStringList pdfs = resultPdfs(r);
    return pdfs.size() == 1 ? r.folder.file("result/" + pdfs[0].toStdString()) : std::string();
}

// Takes the test with automatic printing on; the one PDF file the run wrote
// (empty when none).
std::string autoPrintedRun(ViewRun& r) {
    r.doc->PageShow.AutoPrint = 1;
    ModalAnswerer modal;
    r.takeTheTest();
    return theResultPdf(r);
}

// Pumps the window's events until `done` or `ms` have passed.
bool pumpUntil(const std::function<bool()>& done, int ms) { return pv::waitUntil(done, nullptr, ms, 5); }

}  // namespace

// A print service that takes the job but answers it late or never: the
// page printed, the PDF written, and one message that says exactly that.
TEST_F(PrintServiceRun, ALateAnswerToTheJobGivesOneTrueMessageAndEveryPageAccountedFor) {
    int n = 0;
    for (int late : {4500, -1}) {
        SCOPED_TRACE(late);
        const std::string queue = "Late" + std::to_string(++n);
        ASSERT_TRUE(cups.addQueue(queue));
        ASSERT_TRUE(cups.makeDefault(queue));
        pvtest::ServiceRelay relay(cups.port());
        relay.delayJobAnswer(late);
        ViewRun r;
        const std::string path = autoPrintedRun(r);
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(r.sink->texts(),
                  std::vector<std::string>{"The page was handed over to the printer \"" + queue +
                                           "\", but the print service did not confirm that it took it; the page may "
                                           "still print.\nThe results page was also written to the following file: \n" +
                                           path});
        EXPECT_NE(pdfText(readFile(path)).find("Test Comments: 55 quiet room"), std::string::npos);
        EXPECT_NE(pdfText(cups.printed(queue)).find("Test Comments: 55 quiet room"), std::string::npos);
    }
}

// A printer that takes the page and fails it seconds later (a paper jam):
// said with the printer and its reason once the service tells, after the run
// screen has moved on, and the page written as the PDF file. Ctrl+P's page
// and the one printed from the print preview the same.
TEST_F(PrintServiceRun, APageThePrinterFailsSecondsLaterIsSaidAndWrittenAsPdf) {
    ASSERT_TRUE(cups.addQueue("Jams", pvtest::CupsServer::Failing::Later));
    ASSERT_TRUE(cups.makeDefault("Jams"));
    enum class Way { Automatic, Dialog, Preview };
    for (const Way way : {Way::Automatic, Way::Dialog, Way::Preview}) {
        SCOPED_TRACE(static_cast<int>(way));
        const bool fromDialog = way != Way::Automatic;
        ViewRun r;
        std::unique_ptr<ModalAnswerer> modal;
        std::unique_ptr<PrintDialogs> dialogs;
        if (fromDialog) {
            // The clinic picks the printer in the dialog.
            dialogs = std::make_unique<PrintDialogs>(true, [](pv::ProgramPrintDialog& dlg) { pickPrinter(dlg, "Jams"); });
            if (way == Way::Dialog) {
                QTest::keyClick(r.frame.get(), Qt::Key_P, Qt::ControlModifier);
            } else {
                // Print in the preview's own tool bar.
                r.view().PrintPreviewOverride = [](pv::ProgramPreviewDialog& preview) {
                    QTest::mouseClick(preview.printButton(), Qt::LeftButton);
                };
                r.frame->commands().dispatch(CPravolinView::PrintPreviewId);
            }
            EXPECT_EQ(dialogs->shown, 1);
        } else {
            modal = std::make_unique<ModalAnswerer>();
            r.doc->PageShow.AutoPrint = 1;
            r.takeTheTest();
            r.doc->PageShow.AutoPrint = 0;
            r.takeTheTest();  // the next run: the screen has moved on
        }
        EXPECT_TRUE(r.sink->texts().empty()) << r.sink->texts().front();  // taken at first
        EXPECT_TRUE(resultPdfs(r).isEmpty());
        EXPECT_TRUE(pumpUntil([&] { return !r.sink->texts().empty(); }, 60000)) << cups.log();
        const std::string path = theResultPdf(r);
        ASSERT_FALSE(path.empty());
        const std::string what = fromDialog ? "page" : "results page";
        EXPECT_EQ(r.sink->texts(), std::vector<std::string>{"The printer \"Jams\" did not print the " + what +
                                                            ": Paper jam.\nThe " + what +
                                                            " was written to the following file: \n" + path});
        EXPECT_NE(pdfText(readFile(path)).find("Percent Correct"), std::string::npos);
    }
}

// A page the print service took and kept waiting, then the service crashes
// and comes back (or another takes its place on its port) knowing nothing of
// the job, and numbering its jobs afresh: with no job of that number, and
// with the number given to another user's job that prints. Either way the
// page is said to be one that may not have printed, and written as the PDF.
TEST_F(PrintServiceRun, APageWhoseJobTheServiceNoLongerKnowsIsSaidAndWrittenAsPdf) {
    for (const bool numberTaken : {false, true}) {
        SCOPED_TRACE(numberTaken ? "its number taken by another user's job" : "no job of its number");
        ASSERT_TRUE(cups.pause("PageA"));
        ViewRun r;
        ASSERT_TRUE(r.frame->commands().dispatch(CPravolinView::PrintDirectId));
        const std::vector<int> waiting = cups.waitingJobs("PageA");
        ASSERT_EQ(waiting.size(), 1u) << cups.log();
        EXPECT_TRUE(r.sink->texts().empty()) << r.sink->texts().front();
        ASSERT_TRUE(cups.crashAndComeBack([&] {
            if (numberTaken) {
                EXPECT_EQ(cups.submitAs("other", "PageA"), waiting[0]);
            }
        })) << cups.log();
        EXPECT_TRUE(pumpUntil([&] { return !r.sink->texts().empty(); }, 60000)) << cups.log();
        const std::string path = theResultPdf(r);
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(r.sink->texts(),
                  std::vector<std::string>{"The results page was handed over to the printer \"PageA\", but the print "
                                           "service no longer knows its job; the results page may not have printed.\n"
                                           "The results page was written to the following file: \n" + path});
        EXPECT_NE(pdfText(readFile(path)).find("Percent Correct"), std::string::npos);
    }
}

namespace {

// Every message recorded; the close prompt shown as the program shows it, a
// modal message box over the window, and answered No once a followed page's
// failure has come in (or after a minute).
struct ClosePromptHeldOpen : pv::MessageSink {
    const void* view;
    std::vector<std::string> texts;
    bool failedWhileOpen = false;
    explicit ClosePromptHeldOpen(const void* v) : view(v) {}
    int show(const std::string& text, const std::string& caption, unsigned flags) override {
        texts.push_back(text);
        if (text.find("Click YES to Save Current Status") == std::string::npos) return pv::IdOk;
        QElapsedTimer open;
        open.start();
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [this, &open] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            failedWhileOpen = pv::PrintJobWatcher::instance().hasFailed(view);
            if (failedWhileOpen || open.elapsed() > 60000) box->button(QMessageBox::No)->click();
        });
        answer.start();
        return pv::GuiMessageSink().show(text, caption, flags);
    }
};

}  // namespace

// A page the printer fails while the close prompt is open is held back (a
// modal window is open); once the prompt is answered No it is said, and its
// page written as the PDF file, before the window goes.
TEST_F(PrintServiceRun, APageThatFailsWhileTheClosePromptIsOpenIsSaidBeforeTheProgramEnds) {
    ASSERT_TRUE(cups.addQueue("Jams", pvtest::CupsServer::Failing::Later));
    ASSERT_TRUE(cups.makeDefault("Jams"));
    ViewRun r;
    r.frame->setCloseGuard([&r] { return r.doc->SaveModified(); });
    ASSERT_TRUE(r.frame->commands().dispatch(CPravolinView::PrintDirectId));
    ASSERT_TRUE(r.sink->texts().empty()) << r.sink->texts().front();
    r.doc->SetModifiedFlag();
    auto prompt = std::make_shared<ClosePromptHeldOpen>(&r.view());
    const std::shared_ptr<pv::MessageSink> before = pv::setMessageSink(prompt);
    EXPECT_TRUE(r.frame->close());
    pv::setMessageSink(before);
    // The window is closed, and not yet gone.
    EXPECT_FALSE(r.frame->isVisible());
    EXPECT_TRUE(prompt->failedWhileOpen) << cups.log();
    const std::string path = theResultPdf(r);
    ASSERT_FALSE(path.empty());
    ASSERT_EQ(prompt->texts.size(), 2u);
    EXPECT_NE(prompt->texts[0].find("Click No to Quit the Program"), std::string::npos) << prompt->texts[0];
    EXPECT_EQ(prompt->texts[1], "The printer \"Jams\" did not print the results page: Paper jam.\nThe results page was "
                                "written to the following file: \n" + path);
    EXPECT_NE(pdfText(readFile(path)).find("Percent Correct"), std::string::npos);
}

// The manual ways of printing with the print service frozen (its process
// stopped): the window answers; the print dialog says it asks, then closes,
// and the message says that the service does not answer and offers the PDF
// file; the preview is shown, asking nothing; the toolbar's page is written
// as the automatic page is. A service that
// answers the printer questions but never the job, or one that freezes while
// the dialog is open: the dialog's page is said not to be confirmed, or not
// printed, within the limit.
TEST_F(PrintServiceRun, ManualPrintingWithTheServiceNotAnsweringKeepsTheWindowAnswering) {
    enum class Way { Dialog, Preview, Toolbar, JobNeverAnswered, FrozenInTheDialog };
    for (const Way way : {Way::Dialog, Way::Preview, Way::Toolbar, Way::JobNeverAnswered, Way::FrozenInTheDialog}) {
        SCOPED_TRACE(static_cast<int>(way));
        ViewRun r;
        std::unique_ptr<pvtest::StoppedProcesses> stopped;
        auto freeze = [&] { stopped = std::make_unique<pvtest::StoppedProcesses>(std::vector<int>{cups.pid()}); };
        PrintDialogs dialogs(way == Way::JobNeverAnswered || way == Way::FrozenInTheDialog,
                             [&](pv::ProgramPrintDialog& dlg) {
                                 pickPrinter(dlg, "PageA");
                                 if (way == Way::FrozenInTheDialog) freeze();
                             });
        bool previewShown = false;
        r.view().PrintPreviewOverride = [&previewShown](pv::ProgramPreviewDialog&) { previewShown = true; };
        std::unique_ptr<pvtest::ServiceRelay> relay;
        if (way == Way::JobNeverAnswered) {
            relay = std::make_unique<pvtest::ServiceRelay>(cups.port());
            relay->delayJobAnswer(-1);
        } else if (way != Way::FrozenInTheDialog) {
            freeze();
            ASSERT_EQ(stopped->count(), 1u);
        }
        // A program stuck on the service comes back once it is woken, long after.
        std::atomic<bool> done{false};
        const int service = cups.pid();
        std::thread waker([&done, service] {
            const auto wake = std::chrono::steady_clock::now() + std::chrono::seconds(25);
            while (!done.load() && std::chrono::steady_clock::now() < wake)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ::kill(service, SIGCONT);
        });
        pvtest::StandStill still;
        QElapsedTimer took;
        took.start();
        switch (way) {
        case Way::Dialog:
        case Way::JobNeverAnswered:
        case Way::FrozenInTheDialog: QTest::keyClick(r.frame.get(), Qt::Key_P, Qt::ControlModifier); break;
        case Way::Preview: r.frame->commands().dispatch(CPravolinView::PrintPreviewId); break;
        case Way::Toolbar: r.frame->commands().dispatch(CPravolinView::PrintDirectId); break;
        }
        const qint64 elapsed = took.elapsed();
        done.store(true);
        waker.join();
        EXPECT_LT(elapsed, 2 * pv::PrintServiceLimitMs + 3000);
        EXPECT_LT(still.longest, 2000);
        if (way == Way::Preview) {
            EXPECT_TRUE(previewShown);
            for (const std::string& t : r.sink->texts()) ADD_FAILURE() << t;
            EXPECT_TRUE(resultPdfs(r).isEmpty());
            continue;
        }
        const std::string path = theResultPdf(r);
        ASSERT_FALSE(path.empty());
        const std::string written = "The page was written to the following file: \n" + path;
        switch (way) {
        case Way::Dialog:
        case Way::FrozenInTheDialog:
            EXPECT_EQ(dialogs.shown, 1);
            EXPECT_EQ(r.sink->texts(),
                      (std::vector<std::string>{"The print service does not answer.\nThe page was not printed. Write "
                                                "the page to a PDF file instead?",
                                                written}));
            break;
        case Way::Preview: break;
        case Way::Toolbar:
            EXPECT_EQ(r.sink->texts(), std::vector<std::string>{"The print service does not answer: the results page "
                                                                "was written to the following file: \n" + path});
            break;
        case Way::JobNeverAnswered:
            EXPECT_EQ(dialogs.shown, 1);
            EXPECT_EQ(r.sink->texts(),
                      (std::vector<std::string>{"The page was handed over to the printer \"PageA\", but the print "
                                                "service did not confirm that it took it; the page may still print.\n"
                                                "Write the page to a PDF file as well?",
                                                written}));
            EXPECT_FALSE(cups.printed("PageA").empty());
            break;
        }
        stopped.reset();
        EXPECT_NE(pdfText(readFile(path)).find("Percent Correct"), std::string::npos);
    }
}

// The toolbar's Print Results goes, as the automatic page, to the printer
// that is the default when it is pressed, not to the first one.
TEST_F(PrintServiceRun, TheToolbarsPageGoesToTheDefaultPrinterOfItsTime) {
    ViewRun r;
    ASSERT_TRUE(r.frame->commands().dispatch(CPravolinView::PrintDirectId));
    EXPECT_NE(pdfText(cups.printed("PageA")).find("Percent Correct"), std::string::npos) << cups.log();
    ASSERT_TRUE(cups.addQueue("PageB"));
    ASSERT_TRUE(cups.makeDefault("PageB"));
    ASSERT_TRUE(cups.removeQueue("PageA"));
    ASSERT_TRUE(r.frame->commands().dispatch(CPravolinView::PrintDirectId));
    EXPECT_NE(pdfText(cups.printed("PageB")).find("Percent Correct"), std::string::npos) << cups.log();
    for (const std::string& t : r.sink->texts()) ADD_FAILURE() << t;
    EXPECT_TRUE(resultPdfs(r).isEmpty());
}

// The paper of a PDF document's page, as pdfinfo names its size ("letter", "A4").
std::string pdfPaper(const std::string& pdf) {
    pvtest::TestFolder scratch;
    const std::string path = scratch.write("page.pdf", pdf);
    QProcess reader;
    reader.start("pdfinfo", {QString::fromStdString(path)});
    if (!reader.waitForFinished(30000)) return "pdfinfo did not finish";
    const std::string info = reader.readAllStandardOutput().toStdString();
    std::smatch m;
    return std::regex_search(info, m, std::regex("Page size: +[^\n(]*\\((.*)\\)")) ? m[1].str() : info;
}

// The automatic page and the toolbar's page are laid out on the default
// printer's own paper, whatever paper the last page printed had.
TEST_F(PrintServiceRun, TheAutomaticAndTheToolbarsPageAreOnTheDefaultPrintersPaper) {
    const QPageLayout before = pv::programPageLayout();
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, before.margins(), before.units());
    const QPageLayout letter(QPageSize(QPageSize::Letter), QPageLayout::Portrait, before.margins(), before.units());
    struct Case {
        bool automatic;
        const char* printerPaper;
        QPageLayout lastPage;
        const char* printed;
    };
    for (const Case& c : {Case{true, "Letter", a4, "letter"},
                          Case{false, "Letter", a4, "letter"},
                          Case{false, "A4", letter, "A4"},
                          Case{true, "A4", letter, "A4"}}) {
        SCOPED_TRACE(std::string(c.automatic ? "automatic on " : "toolbar on ") + c.printerPaper);
        const std::string queue = std::string("Paper") + (c.automatic ? "Auto" : "Bar") + c.printerPaper;
        ASSERT_TRUE(cups.addQueue(queue));
        ASSERT_TRUE(cups.setPaper(queue, c.printerPaper));
        ASSERT_TRUE(cups.makeDefault(queue));
        pv::setProgramPageLayout(c.lastPage);
        ViewRun r;
        if (c.automatic) {
            r.doc->PageShow.AutoPrint = 1;
            ModalAnswerer modal;
            r.takeTheTest();
        } else {
            ASSERT_TRUE(r.frame->commands().dispatch(CPravolinView::PrintDirectId));
        }
        const std::string page = cups.printed(queue);
        EXPECT_NE(pdfText(page).find("Percent Correct"), std::string::npos) << cups.log();
        EXPECT_EQ(pdfPaper(page), c.printed);
        for (const std::string& t : r.sink->texts()) ADD_FAILURE() << t;
        EXPECT_TRUE(resultPdfs(r).isEmpty());
    }
    pv::setProgramPageLayout(before);
}

// CUPS_SERVER naming a server that answers but is no print service: said
// so, with what it answered (an HTTP status of its own, or bytes that are
// no answer of the print service), and the page written as the PDF file.
TEST(EndOfRunView, AServerThatIsNoPrintServiceIsSaidSo) {
    struct Case {
        std::function<std::unique_ptr<pvtest::ServiceRelay>()> server;
        std::string said;
    };
    const Case cases[] = {
        {[] { return std::make_unique<pvtest::ServiceRelay>(std::string("403 Forbidden")); },
         "could not be used (it answered \"403 Forbidden\")"},
        {[] {
             return std::make_unique<pvtest::ServiceRelay>(
                 pvtest::ServiceRelay::Raw{"hello, no print service here\r\n", false});
         },
         "could not be used (its answer was not in the print service's language, IPP)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        const std::unique_ptr<pvtest::ServiceRelay> server = c.server();
        ViewRun r;
        const std::string path = autoPrintedRun(r);
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(r.sink->texts(), std::vector<std::string>{"The print service that CUPS_SERVER names (127.0.0.1:" +
                                                            std::to_string(server->port()) + ") " + c.said +
                                                            ": the results page was written to the following file: \n" +
                                                            path});
    }
}

// Every answer of the print service late, the interim "100 Continue" and the
// job's own included: the automatic page and the toolbar's each give one
// message that the jobs the service took bear out (none for a page said not
// handed over, also long after; one for a page printed without a word; at
// most one for a page not confirmed), and the PDF file exactly when a
// message says it was written.
TEST_F(PrintServiceRun, EveryAnswerLateGivesOnePageAndOneTrueMessage) {
    enum class Way { Automatic, Toolbar };
    int n = 0;
    for (const int late : {850, 1000, 1900}) {
        for (const Way way : {Way::Automatic, Way::Toolbar}) {
            SCOPED_TRACE(std::to_string(late) + (way == Way::Automatic ? " ms, automatic" : " ms, toolbar"));
            const std::string queue = "Late" + std::to_string(++n);
            ASSERT_TRUE(cups.addQueue(queue));
            ASSERT_TRUE(cups.makeDefault(queue));
            pvtest::ServiceRelay relay(cups.port());
            relay.delayEveryAnswer(late);
            ViewRun r;
            if (way == Way::Automatic) {
                autoPrintedRun(r);
            } else {
                ASSERT_TRUE(r.frame->commands().dispatch(CPravolinView::PrintDirectId));
            }
            // Time for a talk left to itself to end, and for a job it sent to be taken.
            pumpUntil([] { return false; }, 3 * late + 3000);
            const int jobs = cups.jobsTaken(queue);
            const std::string path = theResultPdf(r);
            const std::vector<std::string> said = r.sink->texts();
            if (said.empty()) {
                EXPECT_EQ(jobs, 1);
                EXPECT_EQ(path, "");
                continue;
            }
            ASSERT_EQ(said.size(), 1u) << said[0] << "\n" << said[1];
            ASSERT_FALSE(path.empty()) << said[0];
            const std::string notHandedOver =
                "The print service does not answer: the results page was written to the following file: \n" + path;
            if (said[0] == notHandedOver) {
                EXPECT_EQ(jobs, 0) << "said not handed over, and taken";
            } else {
                EXPECT_EQ(said[0], "The page was handed over to the printer \"" + queue +
                                       "\", but the print service did not confirm that it took it; the page may still "
                                       "print.\nThe results page was also written to the following file: \n" + path);
                EXPECT_LE(jobs, 1);
            }
        }
    }
}

// A printer the clinic removes while the print dialog is open, then Print:
// said to be no longer there, not to refuse the page, and the PDF offered.
TEST_F(PrintServiceRun, APrinterRemovedWhileThePrintDialogIsOpenIsSaidToBeGone) {
    ViewRun r;
    PrintDialogs dialogs(true, [&](pv::ProgramPrintDialog& dlg) {
        pickPrinter(dlg, "PageA");
        ASSERT_TRUE(cups.removeQueue("PageA"));
    });
    QTest::keyClick(r.frame.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(dialogs.shown, 1);
    const std::string path = theResultPdf(r);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(r.sink->texts(), (std::vector<std::string>{"The printer \"PageA\" is no longer installed.\nThe page was "
                                                         "not printed. Write the page to a PDF file instead?",
                                                         "The page was written to the following file: \n" + path}));
    EXPECT_EQ(cups.jobsTaken("PageA"), 0);
}

// The program ends right after a page was handed over, while the printer is
// still at it (a paper jam comes 15 s later), or with the print service
// frozen after it took the page: the end waits a moment, then says which
// printer has the page and how far the service got, and writes the page as
// the PDF file.
TEST_F(PrintServiceRun, APageStillFollowedWhenTheProgramEndsIsSaidAndWrittenAsPdf) {
    ASSERT_TRUE(cups.addQueue("Late", pvtest::CupsServer::Failing::MuchLater));
    enum class Way { JamAfterTheEnd, ServiceFrozen };
    for (const Way way : {Way::JamAfterTheEnd, Way::ServiceFrozen}) {
        SCOPED_TRACE(way == Way::JamAfterTheEnd ? "a paper jam after the end" : "the service frozen");
        const std::string queue = way == Way::JamAfterTheEnd ? "Late" : "PageA";
        ASSERT_TRUE(cups.makeDefault(queue));
        if (way == Way::ServiceFrozen) {
            ASSERT_TRUE(cups.pause(queue));  // the job waits
        }
        ViewRun r;
        ASSERT_TRUE(r.frame->commands().dispatch(CPravolinView::PrintDirectId));
        ASSERT_TRUE(r.sink->texts().empty()) << r.sink->texts().front();
        std::unique_ptr<pvtest::StoppedProcesses> frozen;
        if (way == Way::ServiceFrozen) frozen = std::make_unique<pvtest::StoppedProcesses>(std::vector<int>{cups.pid()});
        QElapsedTimer ending;
        ending.start();
        EXPECT_TRUE(r.frame->close());
        EXPECT_LT(ending.elapsed(), std::chrono::milliseconds(pv::PrintJobWatcher::ExitWait).count() + 20000);
        EXPECT_FALSE(r.frame->isVisible());
        const std::string path = theResultPdf(r);
        ASSERT_FALSE(path.empty()) << cups.log();
        const std::vector<std::string> said = r.sink->texts();
        ASSERT_EQ(said.size(), 1u);
        const std::string head = "The results page was handed over to the printer \"" + queue +
                                 "\", but it is not known to be printed as the program ends: ";
        const std::string tail = "\nThe results page was written to the following file: \n" + path;
        if (way == Way::JamAfterTheEnd) {
            EXPECT_EQ(said[0], head + "the print service last said that the printer is printing it." + tail);
        } else {
            // Whether a look got its state before the service froze.
            EXPECT_TRUE(said[0] == head + "the print service has not said how far it got." + tail ||
                        said[0] == head + "the print service last said that its job waits in the queue." + tail)
                << said[0];
        }
        EXPECT_NE(pdfText(readFile(path)).find("Percent Correct"), std::string::npos);
    }
}

// The print service takes the page, then answers no look at its job (its
// process stopped: each connection is taken and never answered): once the
// bound passes, the page is said to be one that may not have printed, and
// written as the PDF file.
TEST_F(PrintServiceRun, APageWhoseStateTheServiceNeverTellsIsSaidAndWrittenAsPdf) {
    struct ShortBound {
        ShortBound() { pv::PrintJobWatcher::instance().setSilenceBound(std::chrono::seconds(6)); }
        ~ShortBound() { pv::PrintJobWatcher::instance().setSilenceBound(std::chrono::milliseconds(0)); }
    } bound;
    ASSERT_TRUE(cups.pause("PageA"));  // the job waits
    ViewRun r;
    ASSERT_TRUE(r.frame->commands().dispatch(CPravolinView::PrintDirectId));
    ASSERT_TRUE(r.sink->texts().empty()) << r.sink->texts().front();
    pvtest::StoppedProcesses frozen({cups.pid()});
    ASSERT_EQ(frozen.count(), 1u);
    EXPECT_TRUE(pumpUntil([&] { return !r.sink->texts().empty(); }, 90000));
    const std::string path = theResultPdf(r);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(r.sink->texts(),
              std::vector<std::string>{"The results page was handed over to the printer \"PageA\", but the print "
                                       "service has not told what became of its job for 6 seconds; the results page "
                                       "may not have printed.\nThe results page was written to the following file: \n" +
                                       path});
    EXPECT_NE(pdfText(readFile(path)).find("Percent Correct"), std::string::npos);
}

// A print service that keeps no job history drops each job once it is done:
// a page that printed is nothing to tell; a page the printer failed is said
// with the service's reason, and a page whose job a service that came back
// no longer knows is said to be one that may not have printed, each written
// as the PDF file.
TEST(EndOfRunView, AServiceThatKeepsNoJobHistoryIsToldFromOneThatForgotTheJob) {
    pvtest::CupsServer cups(pvtest::CupsServer::JobHistory::None);
    if (!cups.available()) GTEST_SKIP() << cups.why();
    ASSERT_TRUE(cups.running()) << cups.log();
    ASSERT_TRUE(cups.addQueue("PageA"));
    ASSERT_TRUE(cups.addQueue("Jams", pvtest::CupsServer::Failing::Later));
    enum class Way { Printed, Jammed, ServiceCameBack };
    for (const Way way : {Way::Printed, Way::Jammed, Way::ServiceCameBack}) {
        SCOPED_TRACE(static_cast<int>(way));
        const std::string queue = way == Way::Jammed ? "Jams" : "PageA";
        ASSERT_TRUE(cups.makeDefault(queue));
        if (way == Way::ServiceCameBack) {
            ASSERT_TRUE(cups.pause(queue));
        }
        ViewRun r;
        ASSERT_TRUE(r.frame->commands().dispatch(CPravolinView::PrintDirectId));
        ASSERT_TRUE(r.sink->texts().empty()) << r.sink->texts().front();
        if (way == Way::ServiceCameBack) {
            ASSERT_TRUE(cups.crashAndComeBack()) << cups.log();
        }
        if (way == Way::Printed) {
            EXPECT_TRUE(pumpUntil([&] { return !pv::PrintJobWatcher::instance().following(&r.view()); }, 60000));
            pumpUntil([] { return false; }, 1500);  // a message would be said by now
            EXPECT_TRUE(r.sink->texts().empty()) << r.sink->texts().front();
            EXPECT_TRUE(resultPdfs(r).isEmpty());
            EXPECT_NE(pdfText(cups.printed(queue)).find("Percent Correct"), std::string::npos) << cups.log();
            continue;
        }
        EXPECT_TRUE(pumpUntil([&] { return !r.sink->texts().empty(); }, 60000)) << cups.log();
        const std::string path = theResultPdf(r);
        ASSERT_FALSE(path.empty());
        const std::string told =
            way == Way::Jammed ? "The printer \"Jams\" did not print the results page: Paper jam."
                               : "The results page was handed over to the printer \"PageA\", but the print service "
                                 "no longer knows its job; the results page may not have printed.";
        EXPECT_EQ(r.sink->texts(),
                  std::vector<std::string>{told + "\nThe results page was written to the following file: \n" + path});
        EXPECT_NE(pdfText(readFile(path)).find("Percent Correct"), std::string::npos);
    }
}
