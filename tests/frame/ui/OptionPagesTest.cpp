// The Options sheet and its six pages: OK writes the changed values into the
// settings the status file stores, Cancel leaves the status file's bytes as
// they were, refused values keep the sheet open, and the pages' own rules.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <climits>
#include <functional>

#include "document/DocLimits.h"
#include "document/PravolinDoc.h"
#include "frame/ui/ButtonPage.h"
#include "frame/ui/ColorSwatch.h"
#include "frame/ui/FontPage.h"
#include "frame/ui/LayoutPage.h"
#include "frame/ui/OptionsSheet.h"
#include "frame/ui/Pickers.h"
#include "frame/ui/ShowPage.h"
#include "frame/ui/SkinButton.h"
#include "frame/ui/TetrisPage.h"
#include "frame/ui/TrainPage.h"
#include "platform/MessageSink.h"
#include "support/TestFolder.h"

namespace {

// Drives the Options sheet and its pages through their real widgets and compares the result with
// the document. Whole-sheet runs queue an action with onModal and then call the blocking
// OnOptions, in that order. Other tests build a sheet or a single page themselves, edit its
// controls and call accept or takeValues directly. A page gathers edits in its own values, and the
// document changes on the sheet's OK or the page's commit. The fixture gives each test a new
// document, a folder for saved files and a sink that records messages.
template <class W>
W* control(QWidget* page, int id) {
    // Controls are found by object name and widget type together: 1146 looks for "id1146". Numbers
    // repeat between pages (1097 is a push button on page 4 and a line edit on page 5), so the
    // search has to start from the right page.
    W* w = page->findChild<W*>(QString("id%1").arg(id));
    EXPECT_NE(w, nullptr) << "control " << id;
    return w;
}

// Runs `act` on the modal sheet once it is up, while `run` shows it.
void onModal(const std::function<void(COptionsSheet&)>& act) {
    // The zero timer fires once the sheet's modal loop runs, so this must be queued before
    // OnOptions is called. The action is copied into the timer, but what it captures by reference
    // must live until OnOptions returns. The ASSERT leaves just this callback, not the test.
    QTimer::singleShot(0, [act] {
        auto* sheet = qobject_cast<COptionsSheet*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        act(*sheet);
    });
}

// Base for the page tests. The pickers are installed through free functions and not on the
// document, so TearDown clears them; otherwise a stub from one test would answer in the next.
class OptionsTest : public ::testing::Test {
protected:
    pvtest::TestFolder folder;
    pv::ScopedRecordingSink sink;
    CPravolinDoc doc;

    void TearDown() override {
        pvui::setColorPicker({});
        pvui::setFontPicker({});
        pvui::setOpenFilePicker({});
    }
};

// One edit and the way to recognise it. The predicate must be false for the document before the
// edit, because it is checked after Cancel as well as after OK and after reloading.
struct PageCase {
    const char* name;
    int page;                                   // tab of the sheet
    std::function<void(QWidget* page)> change;  // changes one control
    std::function<bool(const CPravolinDoc&)> changed;
};

// The values must differ from the document's defaults, or the check after Cancel would fail. The
// Fonts page has two rows, since its colours come through a picker and not from a control's own
// state.
const PageCase kPageCases[] = {
    {"WordTraining", 0, [](QWidget* p) { control<QLineEdit>(p, 1146)->setText("77"); },
     [](const CPravolinDoc& d) { return d.PageTetris.TrialsPerSession == 77; }},
    {"TrainingProtocol", 1, [](QWidget* p) { control<QLineEdit>(p, 1045)->setText("5"); },
     [](const CPravolinDoc& d) { return d.PageTrain.PlaysAfterWrong == 5; }},
    {"SpeechStimuli", 2, [](QWidget* p) { control<QLineEdit>(p, 1036)->setText("900"); },
     [](const CPravolinDoc& d) { return d.PageShow.PreTestDelay == 900; }},
    {"Buttons", 3, [](QWidget* p) { control<QRadioButton>(p, 1086)->setChecked(true); },
     [](const CPravolinDoc& d) { return d.PageButton.ButtonStyle == 1; }},
    {"Fonts", 4, [](QWidget* p) { control<QCheckBox>(p, 1160)->setChecked(true); },
     [](const CPravolinDoc& d) { return d.PageFont.AdjustFontToButtons == 1; }},
    {"FontsColour", 4,
     [](QWidget* p) {
         // Stands in for the colour dialog: it fills in the colour and returns true for "chosen".
         // It has to be installed before the click that asks for it.
         pvui::setColorPicker([](std::uint32_t& c) {
             c = 0x123456;
             return true;
         });
         control<QPushButton>(p, 1097)->click();
     },
     [](const CPravolinDoc& d) { return d.PageFont.ButtonBackColor == 0x123456; }},
    {"Layouts", 5, [](QWidget* p) { control<QLineEdit>(p, 1100)->setText("5"); },
     [](const CPravolinDoc& d) { return d.PageLayout.Rows == 5; }},
};

TEST_F(OptionsTest, EveryPageWritesOnOkAndCancelLeavesTheStatusFileAsItWas) {
    for (const PageCase& c : kPageCases) {
        SCOPED_TRACE(c.name);
        // Taken anew in each round, because the OK of the round before has already changed the
        // document they share.
        const std::vector<std::uint8_t> before = doc.StatusFileBytes();
        onModal([&](COptionsSheet& sheet) {
            sheet.tabs()->setCurrentIndex(c.page);
            c.change(sheet.page(c.page));
            sheet.reject();
        });
        // Cancel returns false, and the bytes must match exactly, so a change to any other stored
        // setting would show up too.
        EXPECT_FALSE(COptionsSheet::OnOptions(doc, nullptr));
        EXPECT_FALSE(c.changed(doc));
        EXPECT_EQ(doc.StatusFileBytes(), before);

        // This time the tab is not selected first: OK must also collect a page that the user has
        // not brought to the front.
        onModal([&](COptionsSheet& sheet) {
            c.change(sheet.page(c.page));
            sheet.accept();
        });
        EXPECT_TRUE(COptionsSheet::OnOptions(doc, nullptr));
        EXPECT_TRUE(c.changed(doc));
        EXPECT_TRUE(doc.IsModified());
        ASSERT_TRUE(doc.SaveStatusFile(folder.file("saved.PVS")));
        // Loading into a new document proves that the value travelled through the file and was not
        // merely left in memory.
        CPravolinDoc reread;
        ASSERT_TRUE(reread.LoadStatusFile(folder.file("saved.PVS")));
        EXPECT_TRUE(c.changed(reread));
        EXPECT_NE(doc.StatusFileBytes(), before);
    }
}

TEST_F(OptionsTest, SheetHasThePagesInOrderAndOkUpperCasesTheShortcutMap) {
    COptionsSheet sheet(doc);
    EXPECT_EQ(sheet.windowTitle(), "Options...");
    const QStringList titles{"WORD Training", "Training Protocol", "Speech Stimuli", "Buttons and Bitmaps",
                             "Fonts and Colors", "Layouts and Shortcuts"};
    ASSERT_EQ(sheet.tabs()->count(), titles.size());
    for (int i = 0; i < titles.size(); ++i) EXPECT_EQ(sheet.tabs()->tabText(i), titles[i]);

    // OnOptions shows a sheet of its own, so the action gets that one and not the local sheet
    // above, which is never shown.
    onModal([](COptionsSheet& s) {
        control<QLineEdit>(s.page(5), 1108)->setText("qwer");
        s.accept();
    });
    ASSERT_TRUE(COptionsSheet::OnOptions(doc, nullptr));
    EXPECT_EQ(doc.PageLayout.ShortcutMap, "QWER");
}

// One bad value (11 on page 2) is paired with a good one (6 rows on page 5). The refusal must hold
// back both, so rows stay at 3. After 11 is corrected to 10, the second accept writes the two
// together, which shows that the pending 6 was kept in its control.
TEST_F(OptionsTest, PresentationCountOutOfRangeKeepsTheSheetOpenOnItsPage) {
    COptionsSheet sheet(doc);
    sheet.show();
    control<QLineEdit>(sheet.page(2), 1041)->setText("11");
    control<QLineEdit>(sheet.page(5), 1100)->setText("6");
    sheet.accept();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.tabs()->currentIndex(), 2);
    EXPECT_TRUE(sink->contains("Please enter an integer between 1 and 10."));
    EXPECT_EQ(doc.PageShow.PresentationCount, 1);
    EXPECT_EQ(doc.PageLayout.Rows, 3);  // no page wrote anything
    control<QLineEdit>(sheet.page(2), 1041)->setText("10");
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(doc.PageShow.PresentationCount, 10);
    EXPECT_EQ(doc.PageLayout.Rows, 6);
}

TEST_F(OptionsTest, NonNumbersAreRefusedWithTheirMessage) {
    COptionsSheet sheet(doc);
    sheet.show();
    control<QLineEdit>(sheet.page(0), 1142)->setText("lots");
    sheet.accept();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(sink->contains("Please enter a number."));
    // The first field has to be valid again before the sheet can get as far as the mistake on page
    // 1. The two messages differ because 1142 takes any number, while 1046 takes whole ones.
    control<QLineEdit>(sheet.page(0), 1142)->setText("60");
    control<QLineEdit>(sheet.page(1), 1046)->setText("x");
    sheet.accept();
    EXPECT_TRUE(sink->contains("Please enter an integer."));
    EXPECT_EQ(sheet.tabs()->currentIndex(), 1);
}

// Every number field of the pages with the range the status file takes back
// (or the page's own, where it is narrower): both ends are OK'd, saved and
// load back as they were; one step beyond either end is refused by the page.
struct NumberField {
    int page;
    int id;
    // Reads the setting back as a double. The int limits and the score limit of 1e9 are exact in a
    // double, so the tests can compare with plain equality.
    std::function<double(const CPravolinDoc&)> stored;
    // Wider than int on purpose: one step below INT_MIN or above INT_MAX must still be
    // representable.
    long long low;
    long long high;
    const char* refusal;  // the page's message for a value one step outside
};

// Also the expected answer to a whole number that does not fit an int, such as 2147483648.
constexpr const char* kNotAnInt = "Please enter an integer.";
constexpr long long kMinInt = INT_MIN;
constexpr long long kMaxInt = INT_MAX;
constexpr auto kMaxScore = static_cast<long long>(pv::MaxPlainValue);

// Builds a reader from two member pointers: the first picks the page's settings inside the
// document, the second the field inside those settings. The cast lets int and floating-point
// fields share one table.
template <class Page, class Field>
std::function<double(const CPravolinDoc&)> field(Page CPravolinDoc::*page, Field Page::*f) {
    return [page, f](const CPravolinDoc& d) { return static_cast<double>(d.*page.*f); };
}

// A row gives page, control, reader, lowest and highest accepted value, and refusal message.
// Control 1041 is the narrow one: 1 and 10 pass, 0 and 11 are refused. A new number field on a
// page needs its row here to be covered.
const NumberField kNumberFields[] = {
    {0, 1146, field(&CPravolinDoc::PageTetris, &CPageTetris::TrialsPerSession), kMinInt, kMaxInt, kNotAnInt},
    {0, 1142, field(&CPravolinDoc::PageTetris, &CPageTetris::ScoreToNextLevel), -kMaxScore, kMaxScore,
     "Please enter a number between -1e+09 and 1e+09."},
    {1, 1045, field(&CPravolinDoc::PageTrain, &CPageTrain::PlaysAfterWrong), kMinInt, kMaxInt, kNotAnInt},
    {1, 1046, field(&CPravolinDoc::PageTrain, &CPageTrain::PlaysAfterCorrect), kMinInt, kMaxInt, kNotAnInt},
    {1, 1125, field(&CPravolinDoc::PageTrain, &CPageTrain::PlaysDuringPreview), kMinInt, kMaxInt, kNotAnInt},
    {2, 1041, field(&CPravolinDoc::PageShow, &CPageShow::PresentationCount), 1, 10,
     "Please enter an integer between 1 and 10."},
    {2, 1050, field(&CPravolinDoc::PageShow, &CPageShow::SetRepeats), kMinInt, kMaxInt, kNotAnInt},
    {2, 1049, field(&CPravolinDoc::PageShow, &CPageShow::MaxRepeats), kMinInt, kMaxInt, kNotAnInt},
    {2, 1036, field(&CPravolinDoc::PageShow, &CPageShow::PreTestDelay), kMinInt, kMaxInt, kNotAnInt},
    {2, 1047, field(&CPravolinDoc::PageShow, &CPageShow::RepeatGap), kMinInt, kMaxInt, kNotAnInt},
    {2, 1042, field(&CPravolinDoc::PageShow, &CPageShow::PreWarningDelay), kMinInt, kMaxInt, kNotAnInt},
    {2, 1043, field(&CPravolinDoc::PageShow, &CPageShow::FeedbackGap), kMinInt, kMaxInt, kNotAnInt},
    {2, 1040, field(&CPravolinDoc::PageShow, &CPageShow::PostFeedbackDelay), kMinInt, kMaxInt, kNotAnInt},
    {5, 1105, field(&CPravolinDoc::PageLayout, &CPageLayout::LeftMargin), kMinInt, kMaxInt, kNotAnInt},
    {5, 1106, field(&CPravolinDoc::PageLayout, &CPageLayout::TopMargin), kMinInt, kMaxInt, kNotAnInt},
    {5, 1098, field(&CPravolinDoc::PageLayout, &CPageLayout::RightMargin), kMinInt, kMaxInt, kNotAnInt},
    {5, 1099, field(&CPravolinDoc::PageLayout, &CPageLayout::BottomMargin), kMinInt, kMaxInt, kNotAnInt},
    {5, 1097, field(&CPravolinDoc::PageLayout, &CPageLayout::ColumnGap), kMinInt, kMaxInt, kNotAnInt},
    {5, 1107, field(&CPravolinDoc::PageLayout, &CPageLayout::RowGap), kMinInt, kMaxInt, kNotAnInt},
    {5, 1109, field(&CPravolinDoc::PageLayout, &CPageLayout::LeftMarginPercent), kMinInt, kMaxInt, kNotAnInt},
    {5, 1110, field(&CPravolinDoc::PageLayout, &CPageLayout::TopMarginPercent), kMinInt, kMaxInt, kNotAnInt},
    {5, 1102, field(&CPravolinDoc::PageLayout, &CPageLayout::RightMarginPercent), kMinInt, kMaxInt, kNotAnInt},
    {5, 1103, field(&CPravolinDoc::PageLayout, &CPageLayout::BottomMarginPercent), kMinInt, kMaxInt, kNotAnInt},
    {5, 1104, field(&CPravolinDoc::PageLayout, &CPageLayout::ColumnGapPercent), kMinInt, kMaxInt, kNotAnInt},
    {5, 1111, field(&CPravolinDoc::PageLayout, &CPageLayout::RowGapPercent), kMinInt, kMaxInt, kNotAnInt},
    {5, 1100, field(&CPravolinDoc::PageLayout, &CPageLayout::Rows), kMinInt, kMaxInt, kNotAnInt},
    {5, 1101, field(&CPravolinDoc::PageLayout, &CPageLayout::Columns), kMinInt, kMaxInt, kNotAnInt},
};

// Each round has two halves: the bound itself goes through OK, save and load, then the value one
// step outside is refused. The document is shared by the rounds, so a finished field stays at its
// high bound while later ones are tried, and the file must load with those extremes in it.
TEST_F(OptionsTest, EveryNumberFieldKeepsToWhatTheStatusFileLoadsBack) {
    for (const NumberField& f : kNumberFields) {
        for (const long long bound : {f.low, f.high}) {
            SCOPED_TRACE(testing::Message() << "control " << f.id << " at " << bound);
            onModal([&](COptionsSheet& sheet) {
                control<QLineEdit>(sheet.page(f.page), f.id)->setText(QString::number(bound));
                sheet.accept();
                // Without this reject a refused value would leave the modal sheet open and
                // OnOptions would never return.
                if (sheet.isVisible()) sheet.reject();  // refused: the check below fails
            });
            ASSERT_TRUE(COptionsSheet::OnOptions(doc, nullptr));
            EXPECT_EQ(f.stored(doc), static_cast<double>(bound));
            ASSERT_TRUE(doc.SaveStatusFile(folder.file("saved.PVS")));
            CPravolinDoc reread;
            ASSERT_TRUE(reread.LoadStatusFile(folder.file("saved.PVS")));
            EXPECT_EQ(f.stored(reread), static_cast<double>(bound));

            // Steps away from the range on the side being tested: for 1 to 10 this gives 0 at the
            // low bound and 11 at the high one.
            const long long outside = bound == f.low ? f.low - 1 : f.high + 1;
            const std::vector<std::uint8_t> before = doc.StatusFileBytes();
            // Emptied so that the message looked for below must come from this attempt and not
            // from an earlier field with the same wording.
            sink->clear();
            // Shown without a modal loop, so accept can be called directly and visibility tells
            // whether it was refused.
            COptionsSheet sheet(doc);
            sheet.show();
            control<QLineEdit>(sheet.page(f.page), f.id)->setText(QString::number(outside));
            sheet.accept();
            EXPECT_TRUE(sheet.isVisible());
            EXPECT_EQ(sheet.tabs()->currentIndex(), f.page);
            EXPECT_TRUE(sink->contains(f.refusal)) << outside;
            EXPECT_EQ(doc.StatusFileBytes(), before);
            sheet.reject();
        }
    }
}

// The score to the next level keeps every digit through an OK on the
// untouched sheet (the field shows it whole, not rounded to 6 digits).
TEST_F(OptionsTest, AnUntouchedSheetKeepsEveryDigitOfTheScore) {
    // Six digits would turn this into 1.23457e+06, which reads back as 1234570. The .25 is exact
    // in binary, so equality is a fair test.
    doc.PageTetris.ScoreToNextLevel = 1234567.25;
    onModal([](COptionsSheet& sheet) { sheet.accept(); });
    ASSERT_TRUE(COptionsSheet::OnOptions(doc, nullptr));
    EXPECT_EQ(doc.PageTetris.ScoreToNextLevel, 1234567.25);
}

TEST_F(OptionsTest, RepeatConfusedPairSwitchesTheFourFeedbackBoxes) {
    CTrainPage page(doc.PageTrain);
    page.show();
    auto* repeat = control<QCheckBox>(&page, 1092);
    // The first click must switch the box on, so this relies on a new document starting with it
    // off.
    for (bool on : {true, false}) {
        repeat->click();
        EXPECT_EQ(repeat->isChecked(), on);
        for (int id : {1087, 1088, 1089, 1090}) EXPECT_EQ(control<QCheckBox>(&page, id)->isChecked(), on) << id;
    }
}

TEST_F(OptionsTest, TrainingPageEnablesTalkerAndConfusionControlsFromTheProject) {
    doc.PageTrain.TalkerListOn = 1;
    doc.PageTrain.TalkerCount = 2;
    doc.PageTrain.TalkerNames[0] = "Ann";
    doc.PageTrain.TalkerNames[1] = "Bob";
    // Talker indexes count from zero, so 1 selects "Bob" in list 1162.
    doc.PageTrain.PreviewTalker = 1;
    doc.PageTrain.FoilsFromConfusionsOn = 0;
    CTrainPage page(doc.PageTrain);
    EXPECT_TRUE(control<QComboBox>(&page, 1161)->isEnabled());
    EXPECT_TRUE(control<QComboBox>(&page, 1162)->isEnabled());
    EXPECT_EQ(control<QComboBox>(&page, 1162)->currentText(), "Bob");
    EXPECT_FALSE(control<QCheckBox>(&page, 1086)->isEnabled());
    // The third choice in list 1161 makes the preview talker irrelevant to the page, which then
    // disables list 1162.
    control<QComboBox>(&page, 1161)->setCurrentIndex(2);
    EXPECT_FALSE(control<QComboBox>(&page, 1162)->isEnabled());
}

// Adds a project with three word positions and two levels, set up before a page is built because
// the page reads these settings in its constructor.
class TetrisPageTest : public OptionsTest {
protected:
    void SetUp() override {
        CPageTetris& w = doc.PageTetris;
        w.PositionNames = {"Initial", "Medial", "Final"};
        w.PositionCaptions = {"Initial Consonant", "Medial Vowel", "Final Consonant"};
        w.PositionButtonsOn = 1;
        w.LevelsAvailable = 1;
        w.LevelCount = 2;
        // In a row, the first number is the index for list 1163, the second the index for list
        // 1136, and the last three the modes of the three position buttons: 0 across category, 1
        // within category, 2 random selection.
        w.LevelRows[0] = {0, 0, 0, 2, 2, 2};
        w.LevelRows[1] = {3, 2, 1, 0, 1, 2};
    }
    // Picks `index` in a combo box as the user does (the list closes on it).
    static void pick(QWidget* page, int id, int index) {
        // Setting the index in code does not emit activated, which Qt reserves for the user's
        // choice, so the signal is sent by hand for the page's rules to run.
        auto* c = control<QComboBox>(page, id);
        c->setCurrentIndex(index);
        emit c->activated(index);
    }
};

TEST_F(TetrisPageTest, WithoutLevelsTheAdaptiveBoxIsClearedAndDisabled) {
    doc.PageTetris.LevelsAvailable = 0;
    doc.PageTetris.AdaptiveTraining = 1;
    CTetrisPage page(doc.PageTetris);
    EXPECT_FALSE(control<QCheckBox>(&page, 1139)->isEnabled());
    EXPECT_FALSE(control<QCheckBox>(&page, 1139)->isChecked());
    EXPECT_FALSE(control<QLineEdit>(&page, 1142)->isEnabled());
    // takeValues reads the controls into the page's own copy. The stored 1 for adaptive training
    // must come out as 0, since the box was cleared for want of levels.
    ASSERT_TRUE(page.takeValues());
    EXPECT_EQ(page.values().AdaptiveTraining, 0);
}

TEST_F(TetrisPageTest, SimilarityRulesForHardAndMedium) {
    // List 1136 is the difficulty (0 easy, 1 medium, 2 hard), 1153 the similarity and 1154 the
    // tracking. The last two count positions: 0 initial, 1 medial, 2 final.
    CTetrisPage page(doc.PageTetris);
    page.show();
    // Hard, similarity medial: only the medial button, tracking follows it.
    pick(&page, 1136, 2);
    EXPECT_TRUE(control<QComboBox>(&page, 1153)->isEnabled());
    pick(&page, 1153, 1);
    EXPECT_FALSE(page.positionButton(0)->isEnabled());
    EXPECT_TRUE(page.positionButton(1)->isEnabled());
    EXPECT_FALSE(page.positionButton(2)->isEnabled());
    EXPECT_EQ(control<QComboBox>(&page, 1154)->currentIndex(), 1);
    // Medium, similarity and tracking final: tracking wraps to the first.
    pick(&page, 1136, 1);
    // Tracking is put on 2 first so that choosing similarity 2 collides with it. The page then
    // moves tracking on to the next position, and after the last one that is 0.
    pick(&page, 1154, 2);
    pick(&page, 1153, 2);
    EXPECT_EQ(control<QComboBox>(&page, 1154)->currentIndex(), 0);
    EXPECT_TRUE(page.positionButton(0)->isEnabled());
    EXPECT_FALSE(page.positionButton(2)->isEnabled());
    // Easy: no similarity list.
    pick(&page, 1136, 0);
    EXPECT_FALSE(control<QComboBox>(&page, 1153)->isEnabled());
}

TEST_F(TetrisPageTest, PositionMenuChangesOnlyItsButton) {
    CTetrisPage page(doc.PageTetris);
    EXPECT_EQ(page.positionButton(2)->text(), "Final Consonant - Random Selection");
    QMenu* menu = page.positionButton(2)->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    // The menu's second entry gives mode 1. The untouched first button keeps mode 2, random
    // selection.
    menu->actions().at(1)->trigger();  // "&Within Category"
    EXPECT_EQ(page.positionButton(2)->text(), "Final Consonant - Within Category");
    EXPECT_EQ(page.positionButton(0)->text(), "Initial Consonant - Random Selection");
    ASSERT_TRUE(page.takeValues());
    EXPECT_EQ(page.values().PositionModes[2], 1);
    EXPECT_EQ(page.values().PositionModes[0], 2);
}

TEST_F(TetrisPageTest, AdaptiveTrainingTakesTheChosenLevelsRow) {
    CTetrisPage page(doc.PageTetris);
    page.show();
    control<QCheckBox>(&page, 1139)->click();
    EXPECT_TRUE(control<QComboBox>(&page, 1159)->isEnabled());
    EXPECT_TRUE(control<QLineEdit>(&page, 1142)->isEnabled());
    // Picks the row {3, 2, 1, 0, 1, 2}: list 1163 goes to 3 and the difficulty to 2, the first
    // button gets mode 0 (across) and the second mode 1 (within).
    pick(&page, 1159, 1);
    EXPECT_EQ(control<QComboBox>(&page, 1163)->currentIndex(), 3);
    EXPECT_EQ(control<QComboBox>(&page, 1136)->currentIndex(), 2);
    EXPECT_EQ(page.positionButton(1)->text(), "Medial Vowel - Within Category");
    EXPECT_EQ(page.positionButton(0)->text(), "Initial Consonant - Across Category");
}

TEST_F(OptionsTest, ButtonPageEnablesByBackgroundModeAndBitmaps) {
    CButtonPage page(doc.PageButton);
    page.show();
    auto* mode = control<QComboBox>(&page, 1113);
    // List 1113 is the background mode. Mode 0 needs neither the list 1111 nor the path field
    // 1112, while mode 2 takes an image path. As in pick, activated has to be emitted by hand.
    mode->setCurrentIndex(0);
    emit mode->activated(0);
    EXPECT_FALSE(control<QComboBox>(&page, 1111)->isEnabled());
    EXPECT_FALSE(control<QLineEdit>(&page, 1112)->isEnabled());
    mode->setCurrentIndex(2);
    emit mode->activated(2);
    EXPECT_TRUE(control<QLineEdit>(&page, 1112)->isEnabled());
    EXPECT_EQ(control<QComboBox>(&page, 1111)->count(), 20);

    control<QCheckBox>(&page, 1082)->click();  // bitmaps off
    for (int id : {1085, 1087, 1088}) EXPECT_FALSE(control<QRadioButton>(&page, id)->isEnabled()) << id;
    EXPECT_TRUE(control<QRadioButton>(&page, 1089)->isEnabled());

    // The stub checks the dialog's title and hands back a path; no such file is needed, as the
    // test follows the text alone.
    pvui::setOpenFilePicker([](const QString& title, std::string& path) {
        EXPECT_EQ(title, "Image File");
        path = "/pictures/back.bmp";
        return true;
    });
    control<QPushButton>(&page, 1110)->click();
    ASSERT_TRUE(page.takeValues());
    EXPECT_EQ(page.values().ScreenImagePath, "/pictures/back.bmp");
    EXPECT_EQ(page.values().ScreenBackground, 2);
    EXPECT_EQ(doc.PageButton.ScreenImagePath, "");  // until the sheet's OK
}

TEST_F(OptionsTest, FontPageShowsTheChosenFontAndPaintsSwatches) {
    CFontPage page(doc.PageFont);
    page.show();
    EXPECT_EQ(control<QLineEdit>(&page, 1094)->text().toStdString(), "14 pt. Times New Roman");  // as kept, not recomputed
    // The stub returns the point size beside the font, and the field's text is made of that size
    // and the face name.
    pvui::setFontPicker([](pv::LogFont& font, int& points) {
        font = pv::makeFont("Georgia", -19, 400);
        points = 14;
        return true;
    });
    control<QPushButton>(&page, 1085)->click();
    EXPECT_EQ(control<QLineEdit>(&page, 1093)->text(), "14 pt. Georgia");

    pvui::setColorPicker([](std::uint32_t& c) {
        // The lowest byte is red, as in a Windows COLORREF, so 0x0000FF must be painted as
        // QColor(255, 0, 0).
        c = 0x0000FF;  // red
        return true;
    });
    control<QPushButton>(&page, 1089)->click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    CColorSwatch* s = page.swatch(1089);
    const QImage img = s->grab().toImage();
    EXPECT_EQ(img.pixelColor(img.width() / 2, img.height() / 2), QColor(255, 0, 0));
    // One colour is seen in three places: swatch 1089, the sample button's hot text, and
    // PushedTextColor in the document after commit.
    EXPECT_EQ(page.sample()->color(CSkinButton::HotText), QColor(255, 0, 0));
    ASSERT_TRUE(page.takeValues());
    // Until this call the document still has the old font and colour; takeValues has filled just
    // the page's copy.
    page.commit();
    EXPECT_EQ(doc.PageFont.ButtonLabelFont.faceName, "Georgia");
    EXPECT_EQ(doc.PageFont.PushedTextColor, 0x0000FF);
}

TEST_F(OptionsTest, FontPageSampleShowsPlainColoursWithoutANormalTexture) {
    // Texture 0 means none for the normal look. The pushed look is given one on purpose, to show
    // that it does not leak into the sample's normal face.
    doc.PageFont.ButtonTexture = 0;
    doc.PageFont.PushedTexture = 5;
    CFontPage page(doc.PageFont);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const QImage img = page.sample()->grab().toImage();
    const QColor back = page.sample()->color(CSkinButton::NormalBack);
    // A point near the corner, where the plain background is expected and not the label.
    EXPECT_EQ(img.pixelColor(6, 6), back);
}

TEST_F(OptionsTest, AbxAndPreviewShortcutsExcludeEachOther) {
    CLayoutPage page(doc.PageLayout);
    page.show();
    auto* preview = control<QCheckBox>(&page, 1166);
    auto* abx = control<QCheckBox>(&page, 1167);
    preview->click();
    abx->click();
    EXPECT_TRUE(abx->isChecked());
    EXPECT_FALSE(preview->isChecked());
    preview->click();
    EXPECT_FALSE(abx->isChecked());
    // Switching preview off again must not bring the other box back: the two exclude each other,
    // but both may be off.
    preview->click();
    EXPECT_FALSE(abx->isChecked());
    EXPECT_FALSE(preview->isChecked());
}

}  // namespace
