// The level dialogs as windows: each shows its members in its fields with
// its texts, is modal, and closes with its buttons; the continue-training
// choice tells which button was pressed, or that none was.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "frame/ui/SkinButton.h"
#include "run/ui/LevelDialogs.h"
#include "support/WindowInput.h"

namespace {

// Runs `show` (which opens a modal dialog) and, once the dialog is up, hands
// it to `inspect`, which must close it.
void whileModal(const std::function<void()>& show, const std::function<void(QWidget*)>& inspect) {
    // Keeps inspect to one call, although the timer goes on ticking until show returns.
    bool done = false;
    QTimer timer;
    timer.setInterval(5);
    // The lambda may hold references to these locals because show blocks until the dialog closes:
    // the ticks come from the dialog's own event loop, inside this function.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        // A tick can come before the dialog is up, or find no modal widget at all; it then does
        // nothing and the next one, 5 ms later, looks again.
        if (done || !w || !w->isVisible()) return;
        // Set before inspect is called, since a click or key sent there may process events and let
        // another tick in while the first is still at work.
        done = true;
        inspect(w);
    });
    // Must come before show, which does not return while the dialog is open; started later,
    // nothing would ever close it.
    timer.start();
    show();
    // If show returned without a modal window, inspect never ran and none of its expectations were
    // checked; this makes that a failure instead of a silent pass.
    EXPECT_TRUE(done);
}

QStringList labelTexts(QWidget* w) {
    QStringList texts;
    // findChildren goes through all descendants, so labels inside nested containers are found too.
    for (QLabel* l : w->findChildren<QLabel*>()) texts << l->text();
    return texts;
}

TEST(LevelDialogs, WelcomeShowsTheNewLevelAndTheNumberOfLevels) {
    QWidget parent;
    QtLevelDialogs dialogs(&parent);
    // Two different numbers, so that fields filled in the wrong order would show: 4 belongs in the
    // current level and 7 in the total.
    whileModal([&] { dialogs.WelcomeLevel(4, 7); },
               [](QWidget* w) {
                   auto* dlg = qobject_cast<CWelcomeLevelDlg*>(w);
                   ASSERT_NE(dlg, nullptr);
                   // Asks the dialog itself, beyond the fact that whileModal found it as the
                   // active modal widget.
                   EXPECT_TRUE(dlg->isModal());
                   EXPECT_EQ(dlg->windowTitle(), "Welcome to the Next Level");
                   EXPECT_EQ(dlg->currentLevelField()->text(), "4");
                   EXPECT_EQ(dlg->totalLevelsField()->text(), "7");
                   const QStringList texts = labelTexts(dlg);
                   EXPECT_TRUE(texts.contains("Congratulations!\n\nYou have successfully advanced to the Next Level:"));
                   EXPECT_TRUE(texts.contains("Current Level:"));
                   // contains compares whole strings, so the trailing space is part of what the
                   // label must hold.
                   EXPECT_TRUE(texts.contains("Total Levels: "));
                   EXPECT_TRUE(texts.contains(
                       "Take a rest if you feel tired or bored.\nOtherwise, press F2 to continue your adventure."));
                   QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
               });
}

TEST(LevelDialogs, ThanksShowsLevelScoreNeededAndScore) {
    QWidget parent;
    QtLevelDialogs dialogs(&parent);
    // A whole score and an endless fraction show both sides of the number format: 80.0 must appear
    // as "80", without a decimal point, and 200 / 3 as 66.6666666666667, which is rounded to 15
    // significant digits.
    whileModal([&] { dialogs.Thanks(3, 80.0, 200.0 / 3.0); },
               [](QWidget* w) {
                   auto* dlg = qobject_cast<CThanksDlg*>(w);
                   ASSERT_NE(dlg, nullptr);
                   EXPECT_EQ(dlg->windowTitle(), "Thanks!");
                   EXPECT_EQ(dlg->currentLevelField()->text(), "3");
                   EXPECT_EQ(dlg->scoreNeededField()->text(), "80");
                   EXPECT_EQ(dlg->yourScoreField()->text(), "66.6666666666667");
                   const QStringList texts = labelTexts(dlg);
                   EXPECT_TRUE(texts.contains("Thank you very much for your hardworking."));
                   EXPECT_TRUE(texts.contains("Current Level = "));
                   EXPECT_TRUE(texts.contains("Score Needed (%) = "));
                   EXPECT_TRUE(texts.contains("Your Score (%) = "));
                   // Leaves by the keyboard where the Welcome and Adjustment tests click OK; show
                   // returns only if Return closes the dialog.
                   QTest::keyClick(dlg, Qt::Key_Return);
               });
}

TEST(LevelDialogs, AdjustmentShowsTheLevelThatWasTooDifficult) {
    QWidget parent;
    QtLevelDialogs dialogs(&parent);
    whileModal([&] { dialogs.LevelAdjustment(5); },
               [](QWidget* w) {
                   auto* dlg = qobject_cast<CLevelAdjustmentDlg*>(w);
                   ASSERT_NE(dlg, nullptr);
                   EXPECT_EQ(dlg->windowTitle(), "Level Adjustment.");
                   EXPECT_EQ(dlg->currentLevelField()->text(), "5");
                   const QStringList texts = labelTexts(dlg);
                   EXPECT_TRUE(texts.contains("Current Level #"));
                   // The three sentences are expected in a single label, line breaks included;
                   // three separate labels would not match.
                   EXPECT_TRUE(texts.contains("The current Level seems to be too difficult!\nPlease try the previous "
                                              "level again.\nThank you very much for your hard working!"));
                   QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
               });
}

// How the window is left: one of its buttons clicked, or Escape and the
// title bar's close, sent through the window system's queue.
enum class Leave { PreviousButton, NewButton, Escape, CloseButton };

// One way of leaving the window and the choice it must give; name becomes the test's suffix and is
// what a failure prints.
struct ContinueCase {
    const char* name;
    Leave leave;
    pv::TrainingChoice chosen;
};

// GoogleTest finds this by argument type and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const ContinueCase& c, std::ostream* os) { *os << c.name; }

class ContinueTraining : public ::testing::TestWithParam<ContinueCase> {};

// The parameter decides how the window is left, and the value returned by ContinueTraining is
// compared after the dialog has closed.
TEST_P(ContinueTraining, TellsWhichTrainingWasChosen) {
    QWidget parent;
    QtLevelDialogs dialogs(&parent);
    const ContinueCase& c = GetParam();
    // Starts from a value that is wrong for the case: New when Previous is expected, and Previous
    // when New or Undecided is. The test can then pass only if the dialog's answer really replaces
    // it.
    pv::TrainingChoice chosen = c.chosen == pv::TrainingChoice::Previous ? pv::TrainingChoice::New
                                                                         : pv::TrainingChoice::Previous;
    whileModal([&] { chosen = dialogs.ContinueTraining(); },
               [&c](QWidget* w) {
                   auto* dlg = qobject_cast<CContinueTrainingDlg*>(w);
                   ASSERT_NE(dlg, nullptr);
                   EXPECT_EQ(dlg->windowTitle(), "Continue Previous Training or Start New Training Sessions");
                   // The ampersand is part of the button's text in Qt; it marks the next letter as
                   // the Alt shortcut, here P, and N on the other button.
                   EXPECT_EQ(dlg->previousButton()->text(), "&Previous Training");
                   EXPECT_EQ(dlg->newButton()->text(), "&New Training");
                   EXPECT_EQ(dlg->previousButton()->toolTip(), "Press me to Continue the Training");
                   EXPECT_EQ(dlg->newButton()->toolTip(), "Press me to Start NEW Training Session!");
                   const QStringList texts = labelTexts(dlg);
                   // These texts are compared with the dialog class's own constants, so the test
                   // checks that they are shown, not how they are worded.
                   EXPECT_TRUE(texts.contains(CContinueTrainingDlg::PreviousText));
                   EXPECT_TRUE(texts.contains(CContinueTrainingDlg::NewText));
                   // The button clicks are delivered directly, within this call. Escape and the
                   // close are queued, so inspect may return with the dialog still open, and its
                   // event loop then handles them.
                   switch (c.leave) {
                   case Leave::PreviousButton:
                       QTest::mouseClick(dlg->previousButton(), Qt::LeftButton);
                       break;
                   case Leave::NewButton:
                       QTest::mouseClick(dlg->newButton(), Qt::LeftButton);
                       break;
                   case Leave::Escape:
                       pvtest::queueKey(Qt::Key_Escape, Qt::NoModifier, {}, pvtest::windowOf(dlg));
                       break;
                   case Leave::CloseButton:
                       pvtest::queueClose(dlg);
                       break;
                   }
               });
    // Reached once the dialog has closed and its result has been assigned to chosen; Escape and
    // the title bar's close must both give Undecided.
    EXPECT_EQ(chosen, c.chosen);
}

// A window closed without either button is no choice: not "New Training".
INSTANTIATE_TEST_SUITE_P(Buttons, ContinueTraining,
                         ::testing::Values(ContinueCase{"Previous", Leave::PreviousButton, pv::TrainingChoice::Previous},
                                           ContinueCase{"New", Leave::NewButton, pv::TrainingChoice::New},
                                           ContinueCase{"Escape", Leave::Escape, pv::TrainingChoice::Undecided},
                                           ContinueCase{"CloseButton", Leave::CloseButton, pv::TrainingChoice::Undecided}),
                         [](const ::testing::TestParamInfo<ContinueCase>& i) { return std::string(i.param.name); });

}  // namespace
