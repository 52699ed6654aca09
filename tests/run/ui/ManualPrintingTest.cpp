// Manual printing (Ctrl+P, Print Preview, the preview's Print, Print Setup)
// on the real main window against a print service of the test's own whose
// every answer comes late (a relay between them). The window is probed
// while it prints: a timer of its thread measures the longest time between
// its ticks, and the keys and clicks go through the window system's queue.
// The page the dialog prints is counted at the service itself: its jobs,
// their printer and their copies.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/PravolinDoc.h"
#include "frame/ui/MainFrame.h"
#include "platform/EventPump.h"
#include "platform/MessageSink.h"
#include "results/PrintJobWatcher.h"
#include "results/PrintService.h"
#include "results/ui/ProgramPreviewDialog.h"
#include "results/ui/ProgramPrinter.h"
#include "run/ui/PravolinView.h"
#include "support/CupsServer.h"
#include "support/ServiceRelay.h"
#include "support/StandStill.h"
#include "support/TestFolder.h"
#include "support/WindowInput.h"

namespace {

// A job the service holds, as it tells it (asked past the relay).
struct ServiceJob {
    std::string printer;
    int copies = 1;
};

std::vector<ServiceJob> jobsAt(int port) {
    std::vector<ServiceJob> jobs;
    http_t* http = httpConnect2("127.0.0.1", port, nullptr, AF_INET, HTTP_ENCRYPTION_NEVER, 1, 10000, nullptr);
    if (!http) return jobs;
    ipp_t* r = ippNewRequest(IPP_OP_GET_JOBS);
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    const char* wanted[] = {"job-printer-uri", "copies"};
    ippAddStrings(r, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    ipp_t* response = cupsDoRequest(http, r, "/");
    for (ipp_attribute_t* a = response ? ippFirstAttribute(response) : nullptr; a;) {
        while (a && ippGetGroupTag(a) != IPP_TAG_JOB) a = ippNextAttribute(response);
        if (!a) break;
        ServiceJob job;
        for (; a && ippGetGroupTag(a) == IPP_TAG_JOB; a = ippNextAttribute(response)) {
            const std::string name = ippGetName(a) ? ippGetName(a) : "";
            if (name == "job-printer-uri") {
                const std::string uri = ippGetString(a, 0, nullptr);
                job.printer = uri.substr(uri.rfind('/') + 1);
            } else if (name == "copies") {
                job.copies = ippGetInteger(a, 0);
            }
        }
        jobs.push_back(job);
    }
    ippDelete(response);
    httpClose(http);
    return jobs;
}

// The button of `w` that reads `text` (its shortcut's "&" aside).
QAbstractButton* buttonOf(QWidget* w, const QString& text) {
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->text().remove('&') == text) return b;
    return nullptr;
}

// A print service with the default printer "PageA" and "PageB", behind a
// relay whose every answer is `late` ms late; the main window on a page of
// results.
class ManualPrinting : public ::testing::Test {
protected:
    void SetUp() override {
        if (!cups.available()) GTEST_SKIP() << cups.why();
        ASSERT_TRUE(cups.running()) << cups.log();
        ASSERT_TRUE(cups.addQueue("PageA"));
        ASSERT_TRUE(cups.addQueue("PageB"));
        ASSERT_TRUE(cups.makeDefault("PageA"));
        relay = std::make_unique<pvtest::ServiceRelay>(cups.port());
        doc.ProgramFolder = folder.path();
        doc.ServerMode = 0;
        doc.CurrentSessionName = "morning";
        doc.TaskGroups[0].TaskTestNames[0] = "Consonant Test";
        doc.ChoiceCount = 2;
        doc.ChoiceLabels[0] = "ba";
        doc.ChoiceLabels[1] = "da";
        doc.ChoiceOffered[0] = doc.ChoiceOffered[1] = 1;
        doc.ConfusionMatrix[0][0] = 3;
        doc.TrialCount = doc.CurrentTrial = 3;
        doc.RunScore = 100.0;
        doc.DisplayMode = 1;
        frame = std::make_unique<CMainFrame>(doc);
        frame->resize(900, 700);
        frame->show();
        QApplication::processEvents();
        frame->activateWindow();
        sink->clear();
        pv::setProgramPrinterName(std::string());
    }
    void TearDown() override {
        pv::setProgramPrinterName(std::string());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frame.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    CPravolinView& view() { return *frame->view(); }
    QStringList resultPdfs() const {
        return QDir(QString::fromStdString(folder.file("result"))).entryList({"*.pdf"}, QDir::Files);
    }
    // Pumps the window's events (input served) until `done` or `ms` passed.
    static bool pumpUntil(const std::function<bool()>& done, int ms) { return pv::waitUntil(done, nullptr, ms, 5); }

    pvtest::CupsServer cups;
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    std::unique_ptr<pvtest::ServiceRelay> relay;
    CPravolinDoc doc;
    std::unique_ptr<CMainFrame> frame;
};

// Records when a key of `key` reaches a widget of the program.
struct KeyArrival : QObject {
    int key;
    QElapsedTimer& clock;
    qint64 at = -1;
    KeyArrival(int k, QElapsedTimer& c) : key(k), clock(c) { qApp->installEventFilter(this); }
    ~KeyArrival() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (at < 0 && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == key) at = clock.elapsed();
        return false;
    }
};

// Works the print dialog or the preview that comes up, as the clinic does,
// with clicks and keys through the window system's queue: in the preview
// Print (or Close); in the print dialog `copies` typed at once, then, once it
// lists the printers, `printer` and Print (or Cancel at once, while it asks).
// Once the page's hand-over has begun (a connection to the service after
// Print), a key of no meaning is sent to the window in front, and the
// window saying that the page is handed over is given up when asked.
struct Clinic {
    enum class Act { Print, Cancel };
    Act act = Act::Print;
    bool previewPrints = true;
    QString printer = "PageB";
    int copies = 2;
    int connectionsAtPreview = -1;  // the relay's connections when the preview was up
    bool sawAsking = false;         // the dialog said it was asking
    bool typed = false;             // the copies were typed
    bool typedWhileAsking = false;  // and showed while the dialog was still asking
    bool listed = false;            // the dialog listed the printers
    std::string offeredFirst;       // the printer it picked first
    std::string offeredStatus;      // and what it said then
    qint64 shownAfter = -1, clickedAt = -1, goneAfterClick = -1;

    QElapsedTimer clock;
    QTimer timer;
    QPointer<QWidget> preview, dialog;
    bool previewSeen = false;
    const pvtest::ServiceRelay* relay = nullptr;
    QWidget* mainWindow = nullptr;  // the probe's window when no modal one is up

    enum class GiveUp { No, Cancel, Escape };
    GiveUp giveUp = GiveUp::No;     // how the hand-over's window is given up
    int handOverFrom = -1;          // the relay's connections before the hand-over began
    bool handOverSaid = false;      // a window said the page is being handed over
    qint64 probeSentAt = -1, givenUpAt = -1, goneAfterGiveUp = -1;
    KeyArrival probe{Qt::Key_F20, clock};

    explicit Clinic(const pvtest::ServiceRelay& r) : relay(&r) {
        clock.start();
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] { look(); });
        timer.start();
    }
    void look() {
        QWidget* w = QApplication::activeModalWidget();
        if (probeSentAt < 0 && handOverFrom >= 0 && relay->connections() > handOverFrom) {
            probeSentAt = clock.elapsed();
            QWidget* front = w && w->isVisible() ? w : mainWindow;
            if (front) pvtest::queueKey(Qt::Key_F20, Qt::NoModifier, {}, pvtest::windowOf(front));
        }
        if (!w || !w->isVisible()) return;
        if (w->objectName() == "handOver") {
            auto* status = w->findChild<QLabel*>("status");
            handOverSaid = handOverSaid || (status && status->text() == "Handing the page over to the print service ...");
            if (giveUp == GiveUp::No || givenUpAt >= 0) return;
            givenUpAt = clock.elapsed();
            if (auto* d = qobject_cast<QDialog*>(w))
                QObject::connect(d, &QDialog::finished, d, [this] { goneAfterGiveUp = clock.elapsed() - givenUpAt; });
            if (giveUp == GiveUp::Cancel) pvtest::queueClick(buttonOf(w, "Cancel"));
            else pvtest::queueKey(Qt::Key_Escape, Qt::NoModifier, {}, pvtest::windowOf(w));
            return;
        }
        if (auto* printers = w->findChild<QComboBox*>("printers")) {
            if (w != dialog) {
                dialog = w;
                shownAfter = clock.elapsed();
                if (auto* d = qobject_cast<QDialog*>(w))
                    QObject::connect(d, &QDialog::finished, d, [this] {
                        if (clickedAt >= 0) goneAfterClick = clock.elapsed() - clickedAt;
                    });
            }
            if (clickedAt >= 0) return;
            auto* status = w->findChild<QLabel*>("status");
            const bool asking = status && status->text().startsWith("Asking the print service");
            sawAsking = sawAsking || asking;
            if (act == Act::Cancel) {
                click(buttonOf(w, "Cancel"));  // at once
                return;
            }
            // The copies typed at once, through the window system's queue.
            auto* field = w->findChild<QLineEdit*>("copies");
            if (field && !typed) {
                typed = true;
                pvtest::queueClick(field);
                for (const Qt::Key key : {Qt::Key_End, Qt::Key_Backspace})
                    pvtest::queueKey(key, Qt::NoModifier, {}, pvtest::windowOf(w));
                pvtest::queueKey(Qt::Key_0 + copies, Qt::NoModifier, QString::number(copies), pvtest::windowOf(w));
                return;
            }
            if (asking && field && field->text() == QString::number(copies)) typedWhileAsking = true;
            // An empty `printer`: the one offered first.
            const int at = printer.isEmpty() ? printers->currentIndex() : printers->findText(printer);
            if (!printers->isEnabled() || at < 0) return;
            listed = true;
            offeredFirst = printers->currentText().toStdString();
            if (status) offeredStatus = status->text().toStdString();
            printers->setCurrentIndex(at);
            click(buttonOf(w, "Print"));
        } else if (w != preview) {
            preview = w;
            previewSeen = true;
            connectionsAtPreview = relay->connections();
            QAbstractButton* b = previewPrints ? buttonOf(w, "Print") : buttonOf(w, "Close");
            if (b) pvtest::queueClick(b);
            else w->close();
        }
    }
    void click(QAbstractButton* b) {
        if (!b) return;
        clickedAt = clock.elapsed();
        handOverFrom = relay->connections();
        pvtest::queueClick(b);
    }
};

enum class Way { CtrlP, Preview, PreviewsPrint, Toolbar };

struct LateService {
    Way way;
    int lateMs;
};

std::string lateServiceName(const ::testing::TestParamInfo<LateService>& info) {
    static const char* const way[] = {"CtrlP", "Preview", "PreviewsPrint", "Toolbar"};
    return std::string(way[static_cast<int>(info.param.way)]) + "_" + std::to_string(info.param.lateMs) + "ms";
}

class ManualPrintingOnALateService : public ManualPrinting, public ::testing::WithParamInterface<LateService> {};

}  // namespace

// Ctrl+P, Print Preview and the preview's Print with every answer of the
// service late: the window never stands still, the dialog comes at once and
// says it asks, the preview comes at once (the paper asked on a worker), and
// the page the dialog prints is one job on the chosen printer with the
// copies chosen.
TEST_P(ManualPrintingOnALateService, TheWindowNeverWaitsAndThePageIsOneJobAsChosen) {
    const LateService c = GetParam();
    relay->delayAnswers(c.lateMs, c.lateMs);
    relay->delayJobAnswer(c.lateMs);
    Clinic clinic(*relay);
    clinic.previewPrints = c.way == Way::PreviewsPrint;
    pvtest::StandStill still;
    if (c.way == Way::CtrlP) pvtest::queueKey(Qt::Key_P, Qt::ControlModifier, {}, pvtest::windowOf(frame.get()));
    else ASSERT_TRUE(frame->commands().dispatch(CPravolinView::PrintPreviewId));
    // Ctrl+P's dialog and the preview's Print return here once the page is handed over.
    EXPECT_TRUE(pumpUntil([&] { return clinic.previewSeen || clinic.clickedAt >= 0; }, 60000));
    EXPECT_TRUE(pumpUntil([&] { return !QApplication::activeModalWidget(); }, 60000));
    const qint64 longest = still.longest;
    // A loaded machine may pause a moment; a service asked on the window's thread holds it for seconds.
    EXPECT_LT(longest, 1000);
    for (const std::string& t : sink->texts()) ADD_FAILURE() << t;
    EXPECT_TRUE(resultPdfs().isEmpty());
    if (c.way != Way::CtrlP) {
        EXPECT_LE(clinic.connectionsAtPreview, 1);  // at most its worker's question for the paper
    }
    if (c.way == Way::Preview) {
        EXPECT_LE(relay->connections(), 1);
        EXPECT_TRUE(jobsAt(cups.port()).empty());
        return;
    }
    EXPECT_LT(clinic.shownAfter, 1000);
    EXPECT_TRUE(clinic.sawAsking);
    EXPECT_TRUE(clinic.typedWhileAsking);  // the dialog answers its keys while it asks
    ASSERT_TRUE(clinic.listed);
    EXPECT_EQ(clinic.offeredFirst, "PageA");  // the default
    EXPECT_FALSE(cups.printed("PageB").empty()) << cups.log();
    const std::vector<ServiceJob> jobs = jobsAt(cups.port());
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].printer, "PageB");
    EXPECT_EQ(jobs[0].copies, 2);
    EXPECT_EQ(relay->jobsSeen(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ManualPrintingOnALateService,
    ::testing::Values(LateService{Way::CtrlP, 700}, LateService{Way::CtrlP, 1500}, LateService{Way::Preview, 700},
                      LateService{Way::Preview, 1500}, LateService{Way::PreviewsPrint, 700},
                      LateService{Way::PreviewsPrint, 1500}),
    lateServiceName);

namespace {

class ManualPrintingHandOver : public ManualPrinting, public ::testing::WithParamInterface<LateService> {
protected:
    // Starts printing the way `way` goes; the clinic works what comes up.
    void print(Way way, Clinic& clinic) {
        clinic.mainWindow = frame.get();
        switch (way) {
        case Way::CtrlP: pvtest::queueKey(Qt::Key_P, Qt::ControlModifier, {}, pvtest::windowOf(frame.get())); break;
        case Way::Preview:
        case Way::PreviewsPrint: ASSERT_TRUE(frame->commands().dispatch(CPravolinView::PrintPreviewId)); break;
        case Way::Toolbar:
            doc.ProjectLoaded = 1;  // the toolbar's Print Results asks a project
            clinic.handOverFrom = 0;
            ASSERT_TRUE(frame->commands().dispatch(CPravolinView::PrintDirectId));
            break;
        }
    }
};

}  // namespace

// While the page is handed over (the dialog's Print, the preview's Print,
// the toolbar's Print Results) a window of the program says so and takes
// the user's input: a key sent through the window system then arrives at
// once, not when the hand-over is done. The page is one job, nothing said.
TEST_P(ManualPrintingHandOver, TheWindowTakesInputWhileThePageIsHandedOver) {
    const LateService c = GetParam();
    relay->delayAnswers(c.lateMs, c.lateMs);
    relay->delayJobAnswer(c.lateMs);
    Clinic clinic(*relay);
    pvtest::StandStill still;
    print(c.way, clinic);
    EXPECT_TRUE(pumpUntil([&] { return clinic.probe.at >= 0 && !QApplication::activeModalWidget(); }, 60000));
    EXPECT_TRUE(clinic.handOverSaid);
    ASSERT_GE(clinic.probeSentAt, 0);
    ASSERT_GE(clinic.probe.at, 0);
    // A loaded machine may pause a moment; input held by the hand-over waits for seconds.
    EXPECT_LT(clinic.probe.at - clinic.probeSentAt, 1000);
    EXPECT_LT(still.longest, 1000);
    const std::vector<ServiceJob> jobs = jobsAt(cups.port());
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].printer, c.way == Way::Toolbar ? "PageA" : "PageB");
    if (c.way == Way::Toolbar && c.lateMs == 1500) {
        // The default, the printer and the job asked 1.5 s late each: the
        // job's answer comes past the limit, and the page is told as such.
        ASSERT_EQ(sink->texts().size(), 1u);
        EXPECT_EQ(sink->texts()[0].rfind("The page was handed over to the printer \"PageA\", but the print service "
                                         "did not confirm that it took it; the page may still print.\nThe results "
                                         "page was also written to the following file: \n",
                                         0),
                  0u)
            << sink->texts()[0];
        EXPECT_EQ(resultPdfs().size(), 1);
    } else {
        for (const std::string& t : sink->texts()) ADD_FAILURE() << t;
        EXPECT_TRUE(resultPdfs().isEmpty());
    }
    EXPECT_EQ(relay->jobsSeen(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ManualPrintingHandOver,
    ::testing::Values(LateService{Way::CtrlP, 700}, LateService{Way::CtrlP, 1500}, LateService{Way::PreviewsPrint, 700},
                      LateService{Way::PreviewsPrint, 1500}, LateService{Way::Toolbar, 700},
                      LateService{Way::Toolbar, 1500}),
    lateServiceName);

namespace {
class ManualPrintingGivenUp : public ManualPrintingHandOver {};
}  // namespace

// The hand-over's window given up (Cancel after the dialog's Print, Escape
// after the toolbar's) while the service still keeps its first answer back:
// the window closes at once, nothing reaches the service, and the message
// says the page was not printed; its PDF is written (offered, for the
// dialog's page).
TEST_P(ManualPrintingGivenUp, BeforeTheSendingNothingIsSentAndThePageIsNotPrinted) {
    const Way way = GetParam().way;
    relay->delayAnswers(1500, 1500);
    Clinic clinic(*relay);
    clinic.giveUp = way == Way::Toolbar ? Clinic::GiveUp::Escape : Clinic::GiveUp::Cancel;
    print(way, clinic);
    EXPECT_TRUE(pumpUntil([&] { return !sink->texts().empty() && !QApplication::activeModalWidget(); }, 60000));
    EXPECT_TRUE(clinic.handOverSaid);
    EXPECT_GE(clinic.goneAfterGiveUp, 0);
    EXPECT_LT(clinic.goneAfterGiveUp, 1000);
    pumpUntil([] { return false; }, 5000);  // the hand-over given up ends by itself
    const std::vector<std::string> texts = sink->texts();
    ASSERT_FALSE(texts.empty());
    if (way == Way::Toolbar) {
        EXPECT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].rfind("Printing was cancelled, the results page was not printed: the results page was "
                                 "written to the following file: \n", 0),
                  0u)
            << texts[0];
    } else {
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0], "Printing was cancelled.\nThe page was not printed. Write the page to a PDF file instead?");
        EXPECT_EQ(texts[1].rfind("The page was written to the following file: \n", 0), 0u) << texts[1];
    }
    EXPECT_EQ(resultPdfs().size(), 1);
    EXPECT_EQ(relay->jobsSeen(), 0);
    EXPECT_TRUE(jobsAt(cups.port()).empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, ManualPrintingGivenUp,
                         ::testing::Values(LateService{Way::CtrlP, 1500}, LateService{Way::Toolbar, 1500}),
                         lateServiceName);

namespace {

enum class Pieces { Rest, Every };

struct InPieces {
    Way way;
    Pieces pieces;
};

std::string inPiecesName(const ::testing::TestParamInfo<InPieces>& info) {
    return std::string(info.param.way == Way::CtrlP ? "CtrlP" : "Toolbar") +
           (info.param.pieces == Pieces::Rest ? "_RestLate" : "_EveryPieceLate");
}

class ManualPrintingInPieces : public ManualPrinting, public ::testing::WithParamInterface<InPieces> {};

}  // namespace

// Every answer of the service in pieces (the rest of it 0.2 to 0.8 s after
// its head, or every piece 0.4 s late): Ctrl+P's dialog lists the printers,
// the hand-over of its Print or of the toolbar's Print Results reads the
// default, the printer's state and the job's answer, and the page is one job
// that the service prints and the program follows to its end. Nothing is
// said (no broken connection, no page left unconfirmed) and no PDF written.
// The dialog's printers, and the page after the press, each come within the
// bound the program keeps for a wait.
TEST_P(ManualPrintingInPieces, ThePageIsOneJobPrintedAndNothingIsSaid) {
    const InPieces c = GetParam();
    if (c.pieces == Pieces::Rest) relay->delayAnswersRest(200, 800);
    else relay->delayEveryPiece(400, 400);
    Clinic clinic(*relay);
    clinic.mainWindow = frame.get();
    qint64 pressedAt = 0;
    if (c.way == Way::CtrlP) {
        pvtest::queueKey(Qt::Key_P, Qt::ControlModifier, {}, pvtest::windowOf(frame.get()));
    } else {
        doc.ProjectLoaded = 1;  // the toolbar's Print Results asks a project
        QTimer::singleShot(0, [&] {
            pressedAt = clinic.clock.elapsed();
            frame->commands().dispatch(CPravolinView::PrintDirectId);
        });
    }
    const auto said = [this] { return !sink->texts().empty(); };
    if (c.way == Way::CtrlP) {
        EXPECT_TRUE(pumpUntil([&] { return clinic.clickedAt >= 0 || said(); }, 60000));
        EXPECT_TRUE(clinic.listed);
        EXPECT_LT(clinic.clickedAt - clinic.shownAfter, pv::PrintServiceLimitMs + 500 + 1500);
        pressedAt = clinic.clickedAt;
    }
    EXPECT_TRUE(pumpUntil([&] { return (clinic.handOverSaid || said()) && !QApplication::activeModalWidget(); }, 60000));
    // The page handed over within the hand-over's limit and its grace, on a loaded machine.
    EXPECT_LT(clinic.clock.elapsed() - pressedAt, pv::PrintServiceLimitMs + 500 + 1500);
    const char* printer = c.way == Way::CtrlP ? "PageB" : "PageA";
    if (!said()) {
        // Printed, and followed to its end through the same relay.
        EXPECT_TRUE(pumpUntil([&] { return cups.jobsCompleted() == 1; }, 20000)) << cups.log();
        EXPECT_TRUE(pumpUntil([&] { return !pv::PrintJobWatcher::instance().busy(&view()) || said(); }, 20000));
    }
    for (const std::string& t : sink->texts()) ADD_FAILURE() << t;
    EXPECT_TRUE(resultPdfs().isEmpty());
    const std::vector<ServiceJob> jobs = jobsAt(cups.port());
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].printer, printer);
    EXPECT_EQ(cups.jobsTaken(printer), 1);
    EXPECT_EQ(cups.jobsCompleted(), 1);
    EXPECT_EQ(relay->jobsSeen(), 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, ManualPrintingInPieces,
                         ::testing::Values(InPieces{Way::CtrlP, Pieces::Rest}, InPieces{Way::CtrlP, Pieces::Every},
                                           InPieces{Way::Toolbar, Pieces::Rest}, InPieces{Way::Toolbar, Pieces::Every}),
                         inPiecesName);

// Cancel while the dialog asks for the printers (every answer 1.5 s late):
// the dialog closes at once, nothing is said, printed or written.
TEST_F(ManualPrinting, CancelWhileThePrintersAreAskedClosesTheDialogAtOnce) {
    relay->delayAnswers(1500, 1500);
    Clinic clinic(*relay);
    clinic.act = Clinic::Act::Cancel;
    pvtest::StandStill still;
    pvtest::queueKey(Qt::Key_P, Qt::ControlModifier, {}, pvtest::windowOf(frame.get()));
    EXPECT_TRUE(pumpUntil([&] { return clinic.clickedAt >= 0 && !QApplication::activeModalWidget(); }, 60000));
    EXPECT_TRUE(clinic.sawAsking);
    EXPECT_LT(clinic.shownAfter, 1000);
    EXPECT_GE(clinic.goneAfterClick, 0);
    EXPECT_LT(clinic.goneAfterClick, 1000);
    EXPECT_LT(still.longest, 1000);
    pumpUntil([] { return false; }, 2000);  // the question given up ends by itself
    for (const std::string& t : sink->texts()) ADD_FAILURE() << t;
    EXPECT_TRUE(resultPdfs().isEmpty());
    EXPECT_EQ(relay->jobsSeen(), 0);
    EXPECT_TRUE(jobsAt(cups.port()).empty());
}

// Print Setup picks the printer that Print's dialog then offers first.
TEST_F(ManualPrinting, PrintSetupChoosesThePrinterPrintOffersFirst) {
    bool chosen = false;
    QTimer setup;
    setup.setInterval(5);
    QObject::connect(&setup, &QTimer::timeout, [&chosen] {
        QWidget* w = QApplication::activeModalWidget();
        auto* printers = w ? w->findChild<QComboBox*>("printers") : nullptr;
        if (chosen || !printers || !printers->isEnabled() || w->windowTitle() != "Print Setup") return;
        printers->setCurrentIndex(printers->findText("PageB"));
        if (QAbstractButton* b = buttonOf(w, "OK")) {
            chosen = true;
            pvtest::queueClick(b);
        }
    });
    setup.start();
    QTimer::singleShot(0, [this] { view().OnPrintSetup(); });
    EXPECT_TRUE(pumpUntil([&] { return chosen && !QApplication::activeModalWidget(); }, 30000));
    setup.stop();
    EXPECT_TRUE(jobsAt(cups.port()).empty());
    frame->activateWindow();
    QApplication::processEvents();
    Clinic clinic(*relay);
    clinic.printer = "PageA";
    clinic.copies = 1;
    pvtest::queueKey(Qt::Key_P, Qt::ControlModifier, {}, pvtest::windowOf(frame.get()));
    EXPECT_TRUE(pumpUntil([&] { return clinic.clickedAt >= 0 && !QApplication::activeModalWidget(); }, 30000));
    EXPECT_EQ(clinic.offeredFirst, "PageB");
    const std::vector<ServiceJob> jobs = jobsAt(cups.port());
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].printer, "PageA");
    EXPECT_EQ(jobs[0].copies, 1);
}

// A default set on this computer (the user's lpoptions over the system's,
// both over the service's "PageA"): the print dialog names it and offers it
// first, its Print prints there, and so does the toolbar's Print Results.
TEST_F(ManualPrinting, TheDefaultSetOnThisComputerIsTheDialogsAndTheToolbars) {
    using L = pvtest::CupsServer::Lpoptions;
    struct Case {
        const char* what;
        std::string user, system;
    };
    int cases = 0;
    for (const Case& c : {Case{"the system's", "", "PageB"}, Case{"the user's, an instance of it", "PageB/sides", ""},
                          Case{"the user's over the system's", "PageB", "PageA"}}) {
        SCOPED_TRACE(c.what);
        ++cases;
        ASSERT_TRUE(cups.setLocalDefault(L::User, c.user));
        ASSERT_TRUE(cups.setLocalDefault(L::System, c.system));
        {
            Clinic clinic(*relay);
            clinic.printer.clear();  // Print on the printer offered
            clinic.copies = 1;
            frame->activateWindow();
            QApplication::processEvents();
            pvtest::queueKey(Qt::Key_P, Qt::ControlModifier, {}, pvtest::windowOf(frame.get()));
            EXPECT_TRUE(pumpUntil([&] { return clinic.clickedAt >= 0 && !QApplication::activeModalWidget(); }, 30000));
            EXPECT_EQ(clinic.offeredFirst, "PageB");
            EXPECT_EQ(clinic.offeredStatus, "The default printer is \"PageB\".");
        }
        doc.ProjectLoaded = 1;  // the toolbar's Print Results asks a project
        ASSERT_TRUE(frame->commands().dispatch(CPravolinView::PrintDirectId));
        pumpUntil([] { return !QApplication::activeModalWidget(); }, 30000);
        int onDefault = 0;
        const std::vector<ServiceJob> jobs = jobsAt(cups.port());
        for (const ServiceJob& j : jobs) onDefault += j.printer == "PageB";
        EXPECT_EQ(jobs.size(), 2u * cases);
        EXPECT_EQ(onDefault, 2 * cases);  // the dialog's page and the toolbar's
    }
    {
        SCOPED_TRACE("a default the service does not have");
        ASSERT_TRUE(cups.setLocalDefault(L::User, "Gone"));
        Clinic clinic(*relay);
        clinic.printer.clear();
        clinic.copies = 1;
        frame->activateWindow();
        QApplication::processEvents();
        pvtest::queueKey(Qt::Key_P, Qt::ControlModifier, {}, pvtest::windowOf(frame.get()));
        EXPECT_TRUE(pumpUntil([&] { return clinic.clickedAt >= 0 && !QApplication::activeModalWidget(); }, 30000));
        EXPECT_EQ(clinic.offeredStatus, "The default printer \"Gone\" is no longer installed.");
        EXPECT_EQ(clinic.offeredFirst, "PageA");  // the first listed
    }
    for (const std::string& t : sink->texts()) ADD_FAILURE() << t;
    EXPECT_TRUE(resultPdfs().isEmpty());
    EXPECT_EQ(jobsAt(cups.port()).size(), 2u * cases + 1);
}

namespace {

// Records which windows a key of `key` reached (a widget's window, by its
// object name).
struct KeyWindows : QObject {
    int key;
    QStringList windows;
    explicit KeyWindows(int k) : key(k) { qApp->installEventFilter(this); }
    ~KeyWindows() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* receiver, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == key && receiver->isWidgetType())
            windows << static_cast<QWidget*>(receiver)->window()->objectName();
        return false;
    }
};

// The print dialog in front, once it lists the printers and Print works.
QWidget* listingDialog() {
    QWidget* w = QApplication::activeModalWidget();
    auto* printers = w && w->isVisible() ? w->findChild<QComboBox*>("printers") : nullptr;
    QAbstractButton* print = printers ? buttonOf(w, "Print") : nullptr;
    return print && printers->isEnabled() && print->isEnabled() ? w : nullptr;
}

// What the copies field shows.
QString shownIn(QWidget* field) {
    if (auto* edit = qobject_cast<QLineEdit*>(field)) return edit->text();
    auto* inner = field ? field->findChild<QLineEdit*>() : nullptr;
    return inner ? inner->text() : QString();
}

// The paper of a PDF file's page, as pdfinfo names its size ("letter", "A4").
std::string pdfPaper(const std::string& path) {
    QProcess reader;
    reader.start("pdfinfo", {QString::fromStdString(path)});
    if (!reader.waitForFinished(30000)) return "pdfinfo did not finish";
    const QString info = QString::fromUtf8(reader.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression("Page size: +[^\\n(]*\\((.*)\\)").match(info);
    return m.hasMatch() ? m.captured(1).toStdString() : info.toStdString();
}

}  // namespace

// Return held a moment in the print dialog (repeated 60 ms after the first,
// through the window system's queue): the repeat lands on the window that
// says the page is handed over, and gives nothing up there. One page is
// printed, nothing said.
TEST_F(ManualPrinting, ReturnRepeatedInTheDialogPrintsThePage) {
    relay->delayAnswers(700, 700);  // the hand-over's window stays up a while
    KeyWindows returns(Qt::Key_Return);
    bool pressed = false, repeated = false;
    QTimer driver;
    driver.setInterval(5);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* w = listingDialog();
        if (pressed || !w) return;
        pressed = true;
        pvtest::queueKey(Qt::Key_Return, Qt::NoModifier, "\r", pvtest::windowOf(w));
        QTimer::singleShot(60, [&repeated] {
            repeated = true;
            pvtest::queueKey(Qt::Key_Return, Qt::NoModifier, "\r");  // to the window that has the focus then
        });
    });
    driver.start();
    pvtest::queueKey(Qt::Key_P, Qt::ControlModifier, {}, pvtest::windowOf(frame.get()));
    EXPECT_TRUE(pumpUntil([&] { return repeated && !QApplication::activeModalWidget(); }, 60000));
    driver.stop();
    EXPECT_TRUE(returns.windows.contains("handOver")) << returns.windows.join(", ").toStdString();
    for (const std::string& t : sink->texts()) ADD_FAILURE() << t;
    EXPECT_TRUE(resultPdfs().isEmpty());
    const std::vector<ServiceJob> jobs = jobsAt(cups.port());
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].printer, "PageA");
    EXPECT_EQ(relay->jobsSeen(), 1);
}

// The copies typed into the print dialog, then Print: a number it can print
// is printed as typed; any other is refused with a word, the field showing
// it still and the dialog open (then cancelled).
TEST_F(ManualPrinting, TheCopiesArePrintedAsTypedOrRefusedWithAWord) {
    struct Case {
        QString typed;
        int copies;           // 0: refused
        std::string refusal;  // with these words
    };
    const std::string range = "Please enter an integer between 1 and 999.";
    for (const Case& c : {Case{"1000", 0, range}, Case{"2.5", 0, "Please enter an integer."}, Case{"-3", 0, range},
                          Case{"0", 0, range}, Case{"12", 12, ""}}) {
        SCOPED_TRACE(c.typed.toStdString());
        sink->clear();
        // What the dialog showed when it said something after Print (it
        // waits in its own event loop meanwhile, the driver's timer firing).
        bool printAsked = false, saidWhileOpen = false;
        std::string shown;
        std::vector<std::string> said;
        QElapsedTimer sincePrint;
        QPointer<QWidget> dialog;
        QTimer driver;
        driver.setInterval(5);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (!printAsked) {
                QWidget* w = listingDialog();
                if (!w) return;
                dialog = w;
                QWindow* window = pvtest::windowOf(w);
                pvtest::queueClick(w->findChild<QWidget*>("copies"));
                pvtest::queueKey(Qt::Key_A, Qt::ControlModifier, {}, window);
                for (const QChar ch : c.typed) {
                    const int key = ch == '.' ? int(Qt::Key_Period) : ch == '-' ? int(Qt::Key_Minus) : Qt::Key_0 + (ch.unicode() - '0');
                    pvtest::queueKey(key, Qt::NoModifier, QString(ch), window);
                }
                pvtest::queueClick(buttonOf(w, "Print"));
                printAsked = true;
                sincePrint.start();
                return;
            }
            if (!dialog || !dialog->isVisible() || saidWhileOpen) return;
            if (sink->texts().empty() && sincePrint.elapsed() < 10000) return;
            // Said something with the dialog still open (or nothing for long): closed.
            saidWhileOpen = !sink->texts().empty();
            said = sink->texts();
            shown = shownIn(dialog->findChild<QWidget*>("copies")).toStdString();
            pvtest::queueClick(buttonOf(dialog, "Cancel"));
        });
        driver.start();
        frame->activateWindow();
        QApplication::processEvents();
        pvtest::queueKey(Qt::Key_P, Qt::ControlModifier, {}, pvtest::windowOf(frame.get()));
        EXPECT_TRUE(pumpUntil([&] { return printAsked && !QApplication::activeModalWidget(); }, 60000));
        driver.stop();
        if (c.copies == 0) {
            EXPECT_TRUE(saidWhileOpen);
            EXPECT_EQ(said, std::vector<std::string>{c.refusal});
            EXPECT_EQ(shown, c.typed.toStdString());
            EXPECT_EQ(sink->texts(), said);  // and nothing more once cancelled
        } else {
            for (const std::string& t : sink->texts()) ADD_FAILURE() << t;
        }
    }
    // The copies of each job the service took, in the order of the cases.
    std::vector<int> copies;
    for (const ServiceJob& j : jobsAt(cups.port())) {
        EXPECT_EQ(j.printer, "PageA");
        copies.push_back(j.copies);
    }
    EXPECT_EQ(copies, std::vector<int>{12});
}

// "Print to File (PDF)" in the print dialog, the file named in its file
// dialog (without the ending), typed into its field or the one it offers in
// the "result" folder: the page is written there as a PDF document on the
// default printer's paper, and nothing is said. A file that cannot be written is said so, and the page offered in
// the "result" folder instead. Nothing is sent to the print service.
TEST_F(ManualPrinting, APdfFileAsTheDestinationGetsThePageAndThePrintServiceNothing) {
    ASSERT_TRUE(cups.setPaper("PageA", "Letter"));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder.file("kept"))));
    struct Case {
        bool browse;       // named in the file dialog, else typed into the field
        const char* name;  // below the test's folder (none: the file offered is kept)
        const char* file;  // the file that gets the page (none: it cannot be written)
    };
    for (const Case& c : {Case{true, "kept/hearing page", "kept/hearing page.pdf"},
                          Case{false, "kept/typed.pdf", "kept/typed.pdf"}, Case{false, nullptr, "result"},
                          Case{false, "gone/page.pdf", nullptr}}) {
        SCOPED_TRACE(c.name ? c.name : "offered");
        sink->clear();
        const QString named = c.name ? QString::fromStdString(folder.file(c.name)) : QString();
        const QString wanted = c.browse ? named + ".pdf" : named;
        if (!c.name) {
            // The folder it offers is made when missing.
            ASSERT_TRUE(QDir(QString::fromStdString(folder.file("result"))).removeRecursively());
        }
        bool listed = false, offered = false, browsed = false, typed = false, printed = false;
        QTimer clinic;
        clinic.setInterval(5);
        QObject::connect(&clinic, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible()) return;
            if (auto* files = qobject_cast<QFileDialog*>(w)) {
                auto* name = files->findChild<QLineEdit*>("fileNameEdit");
                if (typed || !name) return;
                typed = true;
                name->setText(named);
                pvtest::queueKey(Qt::Key_Return, Qt::NoModifier, {}, pvtest::windowOf(files));
                return;
            }
            auto* printers = w->findChild<QComboBox*>("printers");
            if (!printers || !printers->isEnabled() || printed) return;
            if (!listed) {
                listed = true;
                const int entry = printers->findText("Print to File (PDF)");
                offered = entry >= 0;
                if (!offered) {
                    pvtest::queueClick(buttonOf(w, "Cancel"));
                    printed = true;
                    return;
                }
                printers->setCurrentIndex(entry);
            }
            auto* file = w->findChild<QLineEdit*>("file");
            if (!file) return;
            if (!c.browse && !typed) {
                typed = true;
                if (c.name) file->setText(named);
            }
            if (c.browse && !browsed) {
                if (QAbstractButton* browse = buttonOf(w, "Browse...")) {
                    browsed = true;
                    pvtest::queueClick(browse);
                }
                return;
            }
            if (!c.name || file->text() == wanted) {
                printed = true;
                pvtest::queueClick(buttonOf(w, "Print"));
            }
        });
        clinic.start();
        pvtest::queueKey(Qt::Key_P, Qt::ControlModifier, {}, pvtest::windowOf(frame.get()));
        EXPECT_TRUE(pumpUntil([&] { return printed && !QApplication::activeModalWidget(); }, 60000));
        clinic.stop();
        ASSERT_TRUE(offered);
        EXPECT_TRUE(typed);
        const std::vector<std::string> texts = sink->texts();
        if (c.file && std::string(c.file) == "result") {
            // MORNING_<yyyymmdd>_<hhmmss>.pdf, its folder made.
            for (const std::string& t : texts) ADD_FAILURE() << t;
            ASSERT_EQ(resultPdfs().size(), 1);
            EXPECT_TRUE(resultPdfs()[0].startsWith("MORNING_")) << resultPdfs()[0].toStdString();
            EXPECT_EQ(pdfPaper(folder.file("result/" + resultPdfs()[0].toStdString())), "letter");
            QDir(QString::fromStdString(folder.file("result"))).removeRecursively();
        } else if (c.file) {
            const std::string path = folder.file(c.file);
            EXPECT_EQ(pvtest::readFile(path).rfind("%PDF-", 0), 0u);
            EXPECT_EQ(pdfPaper(path), "letter");
            for (const std::string& t : texts) ADD_FAILURE() << t;
            EXPECT_TRUE(resultPdfs().isEmpty());
        } else {
            ASSERT_EQ(texts.size(), 2u);
            EXPECT_EQ(texts[0], "Sorry! The page could not be written to the following file: \n" + named.toStdString() +
                                    "\nNothing was written there. Write the page to a PDF file instead?");
            EXPECT_EQ(texts[1].rfind("The page was written to the following file: \n", 0), 0u) << texts[1];
            ASSERT_EQ(resultPdfs().size(), 1);
            EXPECT_EQ(pdfPaper(folder.file("result/" + resultPdfs()[0].toStdString())), "letter");
        }
        frame->activateWindow();
        QApplication::processEvents();
    }
    pumpUntil([] { return false; }, 1000);  // a job would have reached the service by now
    EXPECT_EQ(relay->jobsSeen(), 0);
    EXPECT_EQ(cups.jobsTaken("PageA"), 0);
    EXPECT_TRUE(jobsAt(cups.port()).empty());
}

// Print Preview comes at once on the paper of the last page printed, then
// shows the page on the paper of the printer its Print offers first (the one
// chosen in Print Setup, else the default) once a worker has asked the print
// service; nothing is printed or said.
TEST_F(ManualPrinting, ThePreviewShowsThePaperOfThePrinterItsPrintOffers) {
    ASSERT_TRUE(cups.setPaper("PageA", "Letter"));
    const QPageLayout before = pv::programPageLayout();
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, before.margins(), before.units());
    const QPageLayout letter(QPageSize(QPageSize::Letter), QPageLayout::Portrait, before.margins(), before.units());
    // The whole paper at the preview's 150 pixels per inch.
    const QSize a4Page(1240, 1754), letterPage(1275, 1650);
    struct Case {
        const char* setup;
        QPageLayout lastPage;
        QSize first, shown;
    };
    for (const Case& c : {Case{"", a4, a4Page, letterPage}, Case{"PageB", letter, letterPage, a4Page}}) {
        SCOPED_TRACE(c.setup);
        pv::setProgramPrinterName(c.setup);
        pv::setProgramPageLayout(c.lastPage);
        QSize first, shown;
        view().PrintPreviewOverride = [&](pv::ProgramPreviewDialog& dlg) {
            first = dlg.page().size();
            pumpUntil([&] { return dlg.page().size() != first; }, 20000);
            shown = dlg.page().size();
        };
        ASSERT_TRUE(frame->commands().dispatch(CPravolinView::PrintPreviewId));
        auto size = [](QSize s) { return std::to_string(s.width()) + " x " + std::to_string(s.height()); };
        EXPECT_EQ(size(first), size(c.first));
        EXPECT_EQ(size(shown), size(c.shown));
    }
    view().PrintPreviewOverride = nullptr;
    pv::setProgramPageLayout(before);
    for (const std::string& t : sink->texts()) ADD_FAILURE() << t;
    EXPECT_EQ(relay->jobsSeen(), 0);
    EXPECT_TRUE(jobsAt(cups.port()).empty());
}
