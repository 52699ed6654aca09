// The block procedure: a rest every N answers that counts its seconds down
// and then lets the run go on, Stop and Pause inside a rest, and the Testing
// Block dialog choosing the category row the trials are grouped by.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <cstring>
#include <functional>

#include "RunTestSupport.h"
#include "run/ui/BlockDialogs.h"

namespace {

using pvtest::RunFixture;

// A run of ten trials (each token twice) with a rest every five answers.
struct BlockRun : RunFixture {
    BlockRun(int seconds) {
        doc->PageShow.SetRepeats = 2;
        doc->PageShow.PresentationCount = 1;
        CTestingBlockDlg& b = doc->TestingBlockDlg;
        b.BlockProcedureOn = 1;
        b.TokensPerRest = 5;
        b.BreakSeconds = seconds;
    }
    // Calls `act` with each rest once it is shown.
    void onBreak(std::function<void(CBlockBreakDlg&)> act) {
        view().WaitHook = [this, act](const char* wait) {
            if (std::strcmp(wait, "break") != 0) return;
            QTimer::singleShot(0, &view(), [this, act] {
                auto* rest = qobject_cast<CBlockBreakDlg*>(view().BlockBreak());
                ASSERT_NE(rest, nullptr);
                ASSERT_TRUE(rest->isVisible());
                act(*rest);
            });
        };
    }
    void answerAll() {
        for (int p = doc->CurrentTrial; p < doc->TrialCount && doc->Running; ++p) click(answerOf(p));
    }
};

TEST(BlockBreak, AfterEveryFiveAnswersAlsoBeforeTheEnd) {
    BlockRun r(0);
    std::vector<std::string> rests;
    r.onBreak([&](CBlockBreakDlg& rest) {
        rests.push_back(rest.titleButton()->text().toStdString() + " / " + rest.continueButton()->text().toStdString() +
                        (rest.continueButton()->isEnabled() ? " / on" : " / off") + " @" +
                        std::to_string(r.played().size()));
        QTest::mouseClick(rest.continueButton(), Qt::LeftButton);
    });
    r.view().BeginTest();
    ASSERT_EQ(r.doc->TrialCount, 10);
    r.answerAll();
    EXPECT_EQ(rests, (std::vector<std::string>{"5 out of 10 / Press me to continue if ready. / on @5",
                                               "10 out of 10 / Press me to continue if ready. / on @10"}));
    EXPECT_EQ(r.doc->Running, 0);
    EXPECT_EQ(r.doc->RunsFinished, 1);
    EXPECT_EQ(r.played().size(), 10u);
}

TEST(BlockBreak, CountsTheRestDownThenOffersToGoOn) {
    BlockRun r(5);
    std::vector<std::string> steps;
    r.onBreak([&](CBlockBreakDlg& rest) {
        auto state = [&rest] {
            return rest.continueButton()->text().toStdString() + (rest.continueButton()->isEnabled() ? "+" : "-");
        };
        EXPECT_EQ(rest.titleButton()->text(), "Required Break Time");
        EXPECT_FALSE(rest.titleButton()->isEnabled());
        EXPECT_TRUE(rest.countingDown());
        steps.push_back(state());
        for (int k = 0; k < 5; ++k) {
            rest.OnTimer();  // one second
            steps.push_back(state());
        }
        EXPECT_EQ(rest.titleButton()->text(), "5 out of 10");
        EXPECT_FALSE(rest.countingDown());
        r.view().WaitHook = nullptr;
        QTest::mouseClick(rest.continueButton(), Qt::LeftButton);
    });
    r.view().BeginTest();
    for (int p = 0; p < 5; ++p) r.click(r.answerOf(p));
    EXPECT_EQ(steps, (std::vector<std::string>{"5-", "4-", "3-", "2-", "1-", "Press me to continue if ready.+"}));
    // The run went on with the sixth trial.
    EXPECT_EQ(r.doc->CurrentTrial, 5);
    EXPECT_EQ(r.played().size(), 6u);
    EXPECT_EQ(r.view().InputLocked, 0);
}

TEST(BlockBreak, StopInARestEndsItAndKeepsTheAnswers) {
    BlockRun r(300);
    r.onBreak([&](CBlockBreakDlg&) { r.view().StopTest(); });
    r.view().BeginTest();
    for (int p = 0; p < 5; ++p) r.click(r.answerOf(p));
    QApplication::processEvents();
    EXPECT_EQ(r.view().BlockBreak(), nullptr);
    EXPECT_EQ(r.doc->Running, 0);
    EXPECT_EQ(r.doc->CurrentTrial, 5);
    EXPECT_EQ(r.doc->CorrectCount, 5);
    EXPECT_EQ(r.played().size(), 5u);
}

TEST(BlockBreak, PauseInARestEndsItAndResumeGoesOnWithTheNextTrial) {
    BlockRun r(300);
    r.onBreak([&](CBlockBreakDlg&) { r.view().PauseTest(); });
    r.view().BeginTest();
    for (int p = 0; p < 5; ++p) r.click(r.answerOf(p));
    QApplication::processEvents();
    EXPECT_EQ(r.view().BlockBreak(), nullptr);
    EXPECT_EQ(r.doc->Paused, 1);
    EXPECT_EQ(r.played().size(), 5u);
    r.view().WaitHook = nullptr;
    r.view().PauseTest();
    EXPECT_EQ(r.doc->CurrentTrial, 5);
    ASSERT_EQ(r.played().size(), 6u);
    EXPECT_EQ(r.played().back(), pvtest::markerOfToken(r.tokenAt(5)));
}

// Select Block (Ctrl+F9) offers the category rows; a break length above 600
// is refused; on OK the chosen row groups the next run's trials.
TEST(SelectBlock, ChoosesTheCategoryThatGroupsTheTrials) {
    RunFixture f;
    CTestingBlockDlg& b = f.doc->TestingBlockDlg;
    b.BlockCategory = 7;  // beyond the list: the first row is shown
    f.doc->PageShow.SetRepeats = 2;
    f.doc->PageShow.PresentationCount = 1;
    std::vector<std::string> seen;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CTestingBlockDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen.push_back(dialog->windowTitle().toStdString());
        QComboBox* list = dialog->categoryList();
        for (int i = 0; i < list->count(); ++i) seen.push_back(list->itemText(i).toStdString());
        seen.push_back(std::to_string(list->currentIndex()));
        dialog->enableCheck()->setChecked(true);
        dialog->tokensPerBlockEdit()->setText("5");
        dialog->tokensPerRestEdit()->setText("0");
        dialog->breakSecondsEdit()->setText("700");
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible());  // refused, still open
        dialog->breakSecondsEdit()->setText("30");
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    // The Advanced menu's item, Ctrl+F9.
    QAction* item = f.frame->action(CPravolinView::SelectBlockId);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F9));
    ASSERT_FALSE(item->associatedObjects().isEmpty());
    auto* menu = qobject_cast<QMenu*>(item->associatedObjects().front());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), "&Advanced");
    item->trigger();
    EXPECT_EQ(seen, (std::vector<std::string>{"Testing Block", "Talker", "0"}));
    ASSERT_EQ(f.sink->texts().size(), 1u);
    EXPECT_EQ(f.sink->texts()[0], "Please enter an integer between 0 and 600.");
    EXPECT_EQ(b.BlockCategory, 0);
    EXPECT_EQ(b.BlockCategoryName, "Talker");
    EXPECT_EQ(b.BlockProcedureOn, 1);
    EXPECT_EQ(b.TokensPerBlock, 5);
    EXPECT_EQ(b.BreakSeconds, 30);

    // Ten trials in blocks of five: one talker within each block where the
    // tokens allow (talker 0 has six trials, talker 1 four).
    f.view().BeginTest();
    ASSERT_EQ(f.doc->TrialCount, 10);
    auto talker = [&f](int p) { return f.doc->TokenCategory[0][static_cast<std::size_t>(f.tokenAt(p))]; };
    for (int p = 1; p < 5; ++p) EXPECT_EQ(talker(p), talker(0)) << p;
    EXPECT_NE(talker(5), talker(4));
}

}  // namespace
