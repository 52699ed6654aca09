// The demo folder taken to the end: opened from its status file in a copy of
// the folder, the consonant test answered right by clicks in the main frame,
// and the run found in the session's result file, the cumulative files and
// the results database.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "document/PravolinDoc.h"
#include "frame/ui/MainFrame.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "run/ui/PravolinView.h"
#include "support/PlaybackDevice.h"
#include "support/TestFolder.h"

namespace fs = std::filesystem;

namespace {

// Each click follows the document's own trial order and answer table, so the run must score 100,
// and that score is then looked for in the document, the session file and the database record.
TEST(EndOfRunDemo, TheConsonantTestIsSavedWhole) {
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    pvtest::PlaybackDevice device(pvtest::PlaybackDevice::Kind::File);
    // The run writes into its folder, so it works on a copy and the demo folder itself stays as it
    // was.
    fs::copy(PV_DEMO_DIR, folder.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    auto doc = std::make_unique<CPravolinDoc>();
    CPravolinDoc& d = *doc;
    ASSERT_TRUE(d.LoadStatusFile("demo.PVS"));
    ASSERT_EQ(d.ProjectLoaded, 1);
    ASSERT_EQ(d.WordTraining, 0);
    // Quick: one presentation, short pauses, no notes dialog.
    d.PageShow.PresentationCount = 1;
    d.PageShow.PreTestDelay = d.PageShow.RepeatGap = d.PageShow.PreWarningDelay = 1;
    d.PageShow.FeedbackGap = d.PageShow.PostFeedbackDelay = 1;
    d.PageShow.AutomaticSubject = 0;
    d.SubjectConfigDlg.ShowTestNotes = 0;
    // The database lookup at the end asks for this same session number, 3.
    d.CurrentSessionId = 3;
    d.LoggedIn = 1;
    // Messages from loading and setup are dropped here, so the check at the end sees just those of
    // the frame and the run.
    sink->clear();

    auto frame = std::make_unique<CMainFrame>(d);
    frame->resize(900, 700);
    frame->show();
    QApplication::processEvents();
    ASSERT_TRUE(frame->commands().dispatch(CPravolinView::BeginTestId));
    ASSERT_EQ(d.Running, 1);
    const int trials = d.TrialCount;
    // With no trials the loop below would click nothing, and the comparisons with the trial count
    // would prove little.
    ASSERT_GT(trials, 0);
    // A run that stops early ends the loop too, and the CurrentTrial check below then shows how
    // far it got.
    for (int p = 0; p < trials && d.Running; ++p) {
        // Two lookups lead to the right button: the trial's position gives the token, and the
        // token gives the index of its answer button.
        const int token = d.TrialOrder[static_cast<std::size_t>(p)];
        CSkinButton* b = frame->view()->ResponseButton(d.TokenAnswer[static_cast<std::size_t>(token)]);
        ASSERT_NE(b, nullptr) << "trial " << p;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    EXPECT_EQ(d.Running, 0);
    EXPECT_EQ(d.CurrentTrial, trials);
    EXPECT_DOUBLE_EQ(d.RunScore, 100.0);

    const std::string session = folder.read("result/" + d.SessionResultFileName());
    EXPECT_NE(session.find("Percent Correct:      100.00\r\n"), std::string::npos);
    EXPECT_NE(session.find("Number of Trials:     " + std::to_string(trials) + " out of " + std::to_string(trials)),
              std::string::npos);
    // The backup must equal the session file in full, while the cumulative file is only searched
    // for its trial total.
    EXPECT_EQ(folder.read("result/OVELK_BACKUP.PVR"), session);
    EXPECT_NE(folder.read("result/OVELK_ALL.PVR").find("Total Trials: " + std::to_string(trials) + "\r\n"),
              std::string::npos);
    std::vector<ResultRecord> records;
    ASSERT_EQ(d.ResultsDatabase.FetchTestRecords(3, d.TestCode, records), 1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_FLOAT_EQ(records[0].Correct, 100.0f);
    EXPECT_EQ(records[0].Matrix.size() > 0, true);
    // Any message left is a failure of its own and shows its text; ADD_FAILURE does not stop the
    // test, so all of them are listed.
    for (const std::string& t : sink->texts()) ADD_FAILURE() << t;

    // The frame refers to the document, so it goes first, and its deferred deletions are carried
    // out while the document still exists.
    frame.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
