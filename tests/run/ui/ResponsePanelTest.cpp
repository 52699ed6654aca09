// The response panel on a real view: button rectangles of the grids checked
// against the layout arithmetic on grabbed pixels, building and rebuilding,
// the command each button sends, and sorting of the choices.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "document/PravolinDoc.h"
#include "platform/ui/Picture.h"
#include "run/ui/PravolinView.h"
#include "support/TestFolder.h"

namespace {

// The value has blue in the high byte and red in the low one, as in a Windows COLORREF. It must go
// through pv::colorFromRef before it is compared with a grabbed pixel.
constexpr std::uint32_t kFace = 0x808000;  // teal, the normal background of the test buttons

// Unlike a bare view, this one is shown and waited for, since the tests check visibility, grab
// pixels and send mouse clicks. The view refers to the document, so the document is filled in
// first and destroyed last.
struct Panel {
    pvtest::TestFolder folder;
    std::unique_ptr<CPravolinDoc> doc = std::make_unique<CPravolinDoc>();
    std::unique_ptr<CPravolinView> view;

    // Sets up twelve offered choices captioned "a" to "l" in a grid of 3 x 4. Pixel and percent
    // margins are both filled in, so a test can switch between the two layouts with RelativeLayout
    // alone.
    Panel(int width, int height) {
        CPravolinDoc& d = *doc;
        d.ChoiceCount = 12;
        for (int i = 0; i < 12; ++i) {
            d.ChoiceLabels[static_cast<size_t>(i)] = std::string(1, static_cast<char>('a' + i));
            d.ChoiceOffered[static_cast<size_t>(i)] = 1;
        }
        d.PageLayout.Rows = 3;
        d.PageLayout.Columns = 4;
        d.PageLayout.LeftMargin = d.PageLayout.TopMargin = d.PageLayout.RightMargin = d.PageLayout.BottomMargin = 60;
        d.PageLayout.ColumnGap = d.PageLayout.RowGap = 20;
        d.PageLayout.LeftMarginPercent = d.PageLayout.TopMarginPercent = 10;
        d.PageLayout.RightMarginPercent = d.PageLayout.BottomMarginPercent = 10;
        d.PageLayout.ColumnGapPercent = d.PageLayout.RowGapPercent = 0;
        d.PageLayout.RelativeLayout = 0;
        d.PageButton.ButtonStyle = 0;
        d.PageButton.ShowButtonBitmaps = 1;
        d.PageButton.BitmapLabelMode = 2;
        // The face colour differs from the pushed, text and mask colours, so a pixel of this
        // colour shows a button in its normal state.
        d.PageFont.ButtonBackColor = static_cast<int>(kFace);
        d.PageFont.ButtonTextColor = 0;
        d.PageFont.PushedBackColor = 0x800080;
        d.PageFont.PushedTextColor = 0x00FFFF;
        d.PageFont.MaskColor = 0x00FF00;
        d.PageFont.ButtonLabelFont = pv::makeFont("Arial", -12, 400);
        // The panel behaves as in a run with its buttons on show. The rebuilding test relies on
        // this, because resizing the view then builds the buttons again.
        d.Running = 1;
        d.ButtonsShown = 1;
        view = std::make_unique<CPravolinView>(d);
        view->resize(width, height);
        view->show();
        (void)QTest::qWaitForWindowExposed(view.get());
    }
    // Destroys the view before its document, then carries out the deletions that deleteLater() has
    // left waiting.
    ~Panel() {
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    CPravolinDoc& d() { return *doc; }
    QRect geometry(int i) const { return view->ResponseButton(i)->geometry(); }
    // Replaced buttons stay children of the view until their deferred deletion is carried out, so
    // that is done before counting. Otherwise old and new buttons would be counted together.
    int liveButtons() const {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The response and cue buttons; the two feedback buttons are made with every layout.
        int n = 0;
        for (const CSkinButton* b : view->findChildren<CSkinButton*>())
            if (b->objectName() != "correctAnswer" && b->objectName() != "yourChoice") ++n;
        return n;
    }
};

// Takes left, top, right and bottom with the last two exclusive, whereas QRect wants a width and a
// height. rect(60, 60, 215, 206) is therefore 155 x 146, and its QRect::right() is 214.
QRect rect(int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); }

struct GridCase {
    const char* name;
    int width, height;
    int relative;
    // A 0 stands for a single row or column. Twelve rows and 0 columns in 800 x 600 give one
    // column of buttons 680 wide and (480 - 11 * 20) / 12 = 21 high, the next one starting at 60 +
    // 21 + 20 = 101.
    int rows, columns;
    // Pairs of button index and rectangle, with the index counted along the rows. In the pixel
    // case button 5 is in the second row and second column: left 60 + 155 + 20 = 235, top 60 + 146
    // + 20 = 226.
    std::vector<std::pair<int, QRect>> expected;
};

class PanelGrid : public ::testing::TestWithParam<GridCase> {};

// Checks each rectangle twice, as widget geometry and as pixels of the grabbed view, so a button
// that is placed correctly but not painted there is noticed too.
TEST_P(PanelGrid, ButtonsSitWhereTheLayoutPutsThem) {
    const GridCase& c = GetParam();
    Panel p(c.width, c.height);
    p.d().PageLayout.RelativeLayout = c.relative;
    p.d().PageLayout.Rows = c.rows;
    p.d().PageLayout.Columns = c.columns;
    p.view->OnSize();
    p.view->RebuildResponseButtons();
    // In this format pixel() returns opaque RGB values that can be compared directly with
    // QColor::rgb().
    const QImage shot = p.view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (const auto& [i, want] : c.expected) {
        ASSERT_NE(p.view->ResponseButton(i), nullptr) << c.name << " button " << i;
        EXPECT_EQ(p.geometry(i), want) << c.name << " button " << i;
        EXPECT_TRUE(p.view->ResponseButton(i)->isVisible());
        // The face is on screen inside the rectangle (clear of the 3-D edge and
        // the caption in the middle), the view just outside it.
        EXPECT_EQ(shot.pixel(want.topLeft() + QPoint(5, 5)), pv::colorFromRef(kFace).rgb()) << c.name << " " << i;
        EXPECT_EQ(shot.pixel(want.bottomRight() - QPoint(5, 5)), pv::colorFromRef(kFace).rgb()) << c.name << " " << i;
        // A button at the left edge of the view has no pixel beside it to look at.
        if (want.left() > 0) {
            EXPECT_NE(shot.pixel(want.left() - 1, want.center().y()), pv::colorFromRef(kFace).rgb());
        }
    }
}

// Pixel margins (60, gaps 20) in 800 x 600: buttons 155 x 146. Percent margins
// (10 %, no gaps) in 1000 x 700: buttons 200 x 186.
INSTANTIATE_TEST_SUITE_P(
    Layout, PanelGrid,
    ::testing::Values(
        GridCase{"pixel", 800, 600, 0, 3, 4,
                 {{0, rect(60, 60, 215, 206)}, {5, rect(235, 226, 390, 372)}, {11, rect(585, 392, 740, 538)}}},
        GridCase{"percent", 1000, 700, 1, 3, 4,
                 {{0, rect(100, 70, 300, 256)}, {6, rect(500, 256, 700, 442)}, {11, rect(700, 442, 900, 628)}}},
        GridCase{"zero_columns", 800, 600, 0, 12, 0,
                 {{0, rect(60, 60, 740, 81)}, {1, rect(60, 101, 740, 122)}}},
        GridCase{"zero_rows", 800, 600, 0, 0, 12,
                 {{0, rect(60, 60, 98, 540)}, {2, rect(176, 60, 214, 540)}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each button has its own rectangle in percent, which replaces the grid. In 1000 x 700, {10, 10,
// 30, 30} becomes 100, 70, 300, 210, and {0, 80, 100, 100} reaches the right and bottom edges of
// the view.
TEST(ResponsePanel, PercentRectanglesPerButton) {
    Panel p(1000, 700);
    p.d().PageLayout.RelativeLayout = 1;
    p.d().UsePercentRects = 1;
    p.d().ChoiceCount = 3;
    p.d().ButtonPercentRects[0] = {10, 10, 30, 30};
    p.d().ButtonPercentRects[1] = {50, 50, 90, 60};
    p.d().ButtonPercentRects[2] = {0, 80, 100, 100};
    p.view->OnSize();
    p.view->RebuildResponseButtons();
    EXPECT_EQ(p.geometry(0), rect(100, 70, 300, 210));
    EXPECT_EQ(p.geometry(1), rect(500, 350, 900, 420));
    EXPECT_EQ(p.geometry(2), rect(0, 560, 1000, 700));
    const QImage shot = p.view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shot.pixel(110, 80), pv::colorFromRef(kFace).rgb());
    EXPECT_EQ(shot.pixel(990, 690), pv::colorFromRef(kFace).rgb());
    // Not relative: percent of the centred 700 x 700 square, shifted by 150.
    p.d().PageLayout.RelativeLayout = 0;
    p.view->RebuildResponseButtons();
    // The square has a side of 700 and starts at (1000 - 700) / 2 = 150. The left edge is 150 + 70
    // = 220 and the right edge 150 + 210 = 360, while the vertical values stay as before.
    EXPECT_EQ(p.geometry(0), rect(220, 70, 360, 210));
}

TEST(ResponsePanel, LoudspeakerRingPlacesPictureButtons) {
    Panel p(1000, 800);
    CPravolinDoc& d = p.d();
    p.folder.copyFixture("pictures/red_disc_on_green.bmp", "hot.bmp");
    p.folder.copyFixture("pictures/blue_square.bmp", "normal.bmp");
    d.ButtonLoadOn = 1;
    d.ButtonPictureHot = "hot.bmp";
    d.ButtonPictureNormal = "normal.bmp";
    d.LocalizationTest = 1;
    d.SpeakerLocation = 1;
    d.ASIOControl.ShowSpeakers = 1;
    // Centre and radius are percentages of the view: 50 percent gives (500, 400), and 40 percent
    // gives 400 across and 320 down. The smaller radius is used both ways, so the ring is a
    // circle.
    d.ASIOControl.SpeakerCenterX = d.ASIOControl.SpeakerCenterY = 50;
    d.ASIOControl.SpeakerRadiusX = d.ASIOControl.SpeakerRadiusY = 40;
    d.ASIOControl.SpeakerStartAngle = 0;
    // Twelve buttons 30 degrees apart close the full circle. Buttons 0, 3, 6 and 9 therefore lie
    // at 0, 90, 180 and 270 degrees, the four points checked below.
    d.ASIOControl.SpeakerSeparation = 30;
    p.view->RebuildResponseButtons();
    // Ring: centre (500, 400), radius min(400, 320) = 320; 0 degrees left, 90 above.
    struct Case {
        int button;
        QPoint centre;
    };
    for (const Case& c : {Case{0, {180, 400}}, Case{3, {500, 80}}, Case{6, {820, 399}}, Case{9, {500, 720}}}) {
        const QRect g = p.geometry(c.button);
        EXPECT_EQ(g.width(), g.height()) << "button " << c.button;
        // Angles and halved sizes are rounded to whole pixels, so the centre may be one pixel off
        // in either direction.
        EXPECT_LE(std::abs(g.left() + g.width() / 2 - c.centre.x()), 1) << "button " << c.button;
        EXPECT_LE(std::abs(g.top() + g.height() / 2 - c.centre.y()), 1) << "button " << c.button;
    }
    // BUTTON_LOAD buttons start disabled until the run enables them; they show the normal picture.
    const QImage shot = p.view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect g0 = p.geometry(0);
    EXPECT_EQ(shot.pixel(g0.center() - QPoint(9, 9)), qRgb(0, 0, 255));
}

// The layout and show steps are called again on an empty panel, because they must also cope with
// having no buttons. At the other end, 250 choices are cut to 100 buttons.
TEST(ResponsePanel, ZeroChoicesAndTooManyChoicesDoNotCrash) {
    Panel p(800, 600);
    p.d().ChoiceCount = 0;
    p.view->RebuildResponseButtons();
    p.view->LayoutResponseButtons();
    p.view->ShowResponseButtons();
    EXPECT_EQ(p.liveButtons(), 0);
    p.d().ChoiceCount = 250;
    for (auto& o : p.d().ChoiceOffered) o = 1;
    p.view->RebuildResponseButtons();
    EXPECT_EQ(p.liveButtons(), 100);
}

// The count stays at twelve after a second build and after a resize, so each build must hand over
// the previous buttons for deletion and not leave them in the view.
TEST(ResponsePanel, RebuildingReplacesTheButtonsAndTheyAreDeletedLater) {
    Panel p(800, 600);
    p.view->RebuildResponseButtons();
    EXPECT_EQ(p.liveButtons(), 12);
    p.view->RebuildResponseButtons();
    p.view->resize(900, 650);  // a resize during a run builds them again
    EXPECT_EQ(p.liveButtons(), 12);
}

// A handler that rebuilds the panel from inside the click of one of its buttons.
class RebuildingView : public CPravolinView {
public:
    using CPravolinView::CPravolinView;
    // The base class handles the command first, so LastCommand is set before the panel changes.
    // The rebuild happens while the clicked button is still inside its own mouse event; deleting
    // that button at once would destroy an object still in use, which is why deletion is deferred.
    void OnCommand(int id) override {
        CPravolinView::OnCommand(id);
        RebuildResponseButtons();
    }
};

TEST(ResponsePanel, EachButtonSendsItsCommandAndMayRebuildThePanel) {
    Panel p(800, 600);
    p.view->RebuildResponseButtons();
    QTest::mouseClick(p.view->ResponseButton(3), Qt::LeftButton);
    // Commands are 8800 plus the button index: button 3 sends 8803.
    EXPECT_EQ(p.view->LastCommand, 8803);

    // A second view on the same document. It is declared after the fixture and so is destroyed
    // first, before the document it refers to.
    RebuildingView v(p.d());
    v.resize(800, 600);
    v.show();
    v.RebuildResponseButtons();
    QTest::mouseClick(v.ResponseButton(7), Qt::LeftButton);
    EXPECT_EQ(v.LastCommand, 8807);
    // The pointer is fetched again because the previous click replaced the whole panel.
    QTest::mouseClick(v.ResponseButton(2), Qt::LeftButton);  // the new button works too
    EXPECT_EQ(v.LastCommand, 8802);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Only the layout is run after the choices change, with no rebuild, so existing buttons are moved
// and hidden. The columns start at 60, 60 + 213 + 20 = 293 and 293 + 213 + 20 = 526.
TEST(ResponsePanel, SubsetGridShowsOnlyTheOfferedButtons) {
    Panel p(800, 600);
    p.view->RebuildResponseButtons();
    for (auto& o : p.d().ChoiceOffered) o = 0;
    p.d().ChoiceOffered[2] = p.d().ChoiceOffered[5] = p.d().ChoiceOffered[9] = 1;
    p.view->LayoutResponseButtons();
    // Three offered: one row of three in the 680 x 480 area, (680 - 40) / 3 = 213 wide.
    EXPECT_EQ(p.geometry(2), rect(60, 60, 273, 540));
    EXPECT_EQ(p.geometry(5), rect(293, 60, 506, 540));
    EXPECT_EQ(p.geometry(9), rect(526, 60, 739, 540));
    EXPECT_FALSE(p.view->ResponseButton(0)->isVisible());
    EXPECT_TRUE(p.view->ResponseButton(9)->isVisible());
    // The background region is the view without its visible buttons. Point (10, 10) lies in the
    // margin and belongs to it; (100, 100) lies inside button 2 and does not.
    EXPECT_TRUE(pv::regionContains(p.view->BackgroundRegion, 10, 10));
    EXPECT_FALSE(pv::regionContains(p.view->BackgroundRegion, 100, 100));
    // None offered: all are offered again.
    for (auto& o : p.d().ChoiceOffered) o = 0;
    p.view->LayoutResponseButtons();
    EXPECT_EQ(p.d().ChoiceOffered[11], 1);
}

// Without "Automatically Adjusting the Button Size for the Reduced Set" the
// offered buttons keep their places of the configured grid.
TEST(ResponsePanel, SubsetKeepsTheConfiguredPlacesWhenNotAdjusted) {
    Panel p(800, 600);
    p.d().SelectSoundsDlg.AdjustButtonsToSubset = 0;
    p.view->RebuildResponseButtons();
    const QRect configured = p.geometry(5);
    for (auto& o : p.d().ChoiceOffered) o = 0;
    p.d().ChoiceOffered[2] = p.d().ChoiceOffered[5] = p.d().ChoiceOffered[9] = 1;
    p.view->LayoutResponseButtons();
    EXPECT_EQ(p.geometry(5), configured);
    // Makes sure that the configured place and the place in the reduced grid really differ, so
    // that the check above can tell the two layouts apart.
    EXPECT_NE(p.geometry(5), rect(293, 60, 506, 540));
    EXPECT_TRUE(p.view->ResponseButton(5)->isVisible());
    EXPECT_FALSE(p.view->ResponseButton(0)->isVisible());
}

TEST(ResponsePanel, CaptionsFromTokenTextsAndTheCueButton) {
    Panel p(800, 600);
    CPravolinDoc& d = p.d();
    d.TokenTextsInList = 1;
    d.StoryListsOn = 1;
    d.TrialCount = 1;
    d.CurrentTrial = 0;
    d.TrialOrder[0] = 7;
    // Each token owns ten consecutive texts, so token 7 has entries 70 to 79. Button 10 would
    // reach entry 80, which belongs to the next token, and must therefore stay without a caption.
    for (int k = 0; k < 10; ++k) d.TokenLabels[7 * 10 + k] = "text" + std::to_string(k);
    p.view->RebuildResponseButtons();
    EXPECT_EQ(p.view->ResponseButton(4)->text(), "text4");
    EXPECT_EQ(p.view->ResponseButton(10)->text(), "");  // a token has ten texts only
    ASSERT_NE(p.view->CueButton(), nullptr);
    EXPECT_EQ(p.view->CueButton()->text(), "");  // text 12 of the token
    // The cue button sits in the top margin: 510 x 45, three quarters of the 680-pixel grid width
    // and of the 60-pixel margin, centred in both directions with fractions cut off.
    EXPECT_EQ(p.view->CueButton()->geometry(), rect(145, 7, 655, 52));
    QTest::mouseClick(p.view->CueButton(), Qt::LeftButton);
    EXPECT_EQ(p.view->LastCommand, 10101);
}

// Sorting has to move caption, picture and token together and then point the trial's answer at the
// new position. Two equal captions are included because matching by caption alone could pick the
// wrong one.
TEST(ResponsePanel, SortingKeepsPicturesAndTheCorrectAnswerWithTheirChoice) {
    Panel p(800, 600);
    CPravolinDoc& d = p.d();
    d.ChoiceCount = 4;
    const char* captions[] = {"pa", "ba", "da", "ba"};
    for (int i = 0; i < 4; ++i) {
        d.ChoiceLabels[static_cast<size_t>(i)] = captions[i];
        d.ChoicePictures[static_cast<size_t>(i)] = std::string(captions[i]) + std::to_string(i) + ".bmp";
        // The number 100 + i marks where each choice stood before sorting. Later, token - 100
        // gives the old index, from which the expected picture name is built.
        p.view->ChoiceToken[static_cast<size_t>(i)] = 100 + i;
    }
    d.TrialCount = 1;
    d.TrialOrder[0] = 55;
    d.TokenAnswer[55] = 3;  // the second "ba"
    p.view->SortChoicesAlphabetically();
    EXPECT_EQ(d.ChoiceLabels[0], "ba");
    EXPECT_EQ(d.ChoiceLabels[1], "ba");
    EXPECT_EQ(d.ChoiceLabels[2], "da");
    EXPECT_EQ(d.ChoiceLabels[3], "pa");
    for (int i = 0; i < 4; ++i) {
        const std::string& pic = d.ChoicePictures[static_cast<size_t>(i)];
        EXPECT_EQ(pic.substr(0, 2), d.ChoiceLabels[static_cast<size_t>(i)]) << "picture " << pic;
        const int token = p.view->ChoiceToken[static_cast<size_t>(i)];
        EXPECT_EQ(pic, std::string(captions[token - 100]) + std::to_string(token - 100) + ".bmp");
    }
    // The correct answer is the button that now holds choice 3.
    const int correct = d.TokenAnswer[55];
    // The order of the two equal captions is left open, so the answer is checked through its mark:
    // whichever slot it names must hold token 103, the former choice 3.
    EXPECT_EQ(p.view->ChoiceToken[static_cast<size_t>(correct)], 103);

    // The plain case: "pa", "ba", "da" with "da" correct gives "ba", "da", "pa" and 1.
    d.ChoiceCount = 3;
    d.ChoiceLabels[0] = "pa";
    d.ChoiceLabels[1] = "ba";
    d.ChoiceLabels[2] = "da";
    d.TokenAnswer[55] = 2;
    p.view->SortChoicesAlphabetically();
    EXPECT_EQ(d.ChoiceLabels[1], "da");
    EXPECT_EQ(d.TokenAnswer[55], 1);
}

// The buttons exist even while ButtonsShown is 0; they are merely hidden. ShowResponseButtons()
// applies both the general switch and the flag of each choice without building anything again.
TEST(ResponsePanel, ShownAndHiddenByButtonsShownAndOffered) {
    Panel p(800, 600);
    p.d().ButtonsShown = 0;
    p.view->RebuildResponseButtons();
    EXPECT_FALSE(p.view->ResponseButton(0)->isVisible());
    p.d().ButtonsShown = 1;
    p.d().ChoiceOffered[1] = 0;
    p.view->ShowResponseButtons();
    EXPECT_TRUE(p.view->ResponseButton(0)->isVisible());
    EXPECT_FALSE(p.view->ResponseButton(1)->isVisible());
}

TEST(ResponsePanel, FittedFontIsKeptApartFromTheConfiguredOne) {
    Panel p(800, 600);
    p.d().PageFont.AdjustFontToButtons = 1;
    const pv::LogFont configured = p.d().PageFont.ButtonLabelFont;
    p.view->RebuildResponseButtons();
    ASSERT_TRUE(p.view->HasFittedLabelFont);
    // One-letter captions in 155 x 146 buttons: the font grows well past 12 pixels.
    EXPECT_LT(p.view->FittedLabelFont.height, -40);
    EXPECT_EQ(p.d().PageFont.ButtonLabelFont, configured);
    // The fitted height is negative as a character height while Qt's pixel size is positive, hence
    // the minus sign.
    EXPECT_EQ(p.view->ResponseButton(0)->font().pixelSize(), -p.view->FittedLabelFont.height);
}

TEST(ResponsePanel, PictureTypes) {
    EXPECT_EQ(CPravolinView::PictureTypeOf("x.GIF.bmp"), 2);
    EXPECT_EQ(CPravolinView::PictureTypeOf("x.jpeg"), 3);
    // The result -1 marks a name that is not accepted as a picture. The word-training test uses a
    // .png name in this way to get choices without one.
    EXPECT_EQ(CPravolinView::PictureTypeOf("x.png"), -1);
}

// A page of 1 x 2 takes the first two token files as its choices, which replaces the twelve set by
// the fixture. The caption is the file name in capitals without its extension, whether that is
// written .wav or .WAV.
TEST(ResponsePanel, PageChoicesFromTokenFileNames) {
    Panel p(800, 600);
    CPravolinDoc& d = p.d();
    d.PageLayout.Rows = 1;
    d.PageLayout.Columns = 2;
    d.CurrentBlock = 0;
    d.BlockSize = 2;
    d.TokenFiles[0] = "ba.wav";
    d.TokenFiles[1] = "da.WAV";
    p.view->BuildPageChoices();
    EXPECT_EQ(d.ChoiceCount, 2);
    EXPECT_EQ(d.ChoiceLabels[0], "BA");
    EXPECT_EQ(d.ChoiceLabels[1], "DA");
}

}  // namespace

namespace {

TEST(ResponsePanelFeedback, PicturesOverTheViewAndTheFlashedMark) {
    Panel p(800, 600);
    p.d().PageShow.PreWarningDelay = 0;
    p.view->RebuildResponseButtons();
    p.view->DrawFeedbackBitmap(141);
    auto* shown = p.view->findChild<QWidget*>("feedbackPicture");
    ASSERT_NE(shown, nullptr);
    const pv::Picture right = pv::bitmapResource(141);
    // The picture keeps its own size, is centred across the view's width of 800 and starts 10
    // pixels below the top.
    EXPECT_EQ(shown->geometry(), QRect((800 - right.width()) / 2, 10, right.width(), right.height()));
    // The flashed mark is gone again once its wait is over.
    const QRect b = p.geometry(0);
    // The right and bottom arguments are exclusive, while QRect::right() and bottom() name the
    // last pixel inside, so 1 is added to each. The call returns after its wait, and the widgets
    // it took down disappear once the deferred deletions are sent.
    p.view->FlashMarkOnButton(b.left(), b.top(), b.right() + 1, b.bottom() + 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(p.view->findChild<QWidget*>("flashMark"), nullptr);
    EXPECT_EQ(p.view->findChild<QWidget*>("feedbackPicture"), nullptr);
    // An unknown bitmap draws nothing.
    p.view->DrawFeedbackBitmap(4242);
    EXPECT_EQ(p.view->findChild<QWidget*>("feedbackPicture"), nullptr);
}

// Each choice refers to a token whose first text is the word and whose second is the picture name.
// Building the panel picks the grid, loads the pictures and turns the one choice with a usable
// picture into a button without a caption.
TEST(ResponsePanelWordTraining, WordPicturesAndGrid) {
    Panel p(800, 600);
    CPravolinDoc& d = p.d();
    p.folder.copyFixture("pictures/quadrants.bmp", "pics/ba.bmp");
    d.WordTraining = 1;
    d.ChoiceCount = 5;
    d.PageTetris.AdaptiveTraining = 1;
    d.PageButton.BitmapLabelMode = 0;
    p.view->AnyChoicePicture = 1;
    for (int i = 0; i < 5; ++i) {
        p.view->ChoiceToken[static_cast<size_t>(i)] = i;
        d.ChoiceLabels[static_cast<size_t>(i)] = "w" + std::to_string(i);
        d.TokenLabels[static_cast<size_t>(i) * 10] = "w" + std::to_string(i);
        // The stored name has a backslash and capitals, while the file was copied to pics/ba.bmp.
        // The picture is found only if both the separator and the letter case are resolved.
        d.TokenLabels[static_cast<size_t>(i) * 10 + 1] = i == 1 ? "pics\\BA.bmp" : "none.png";
    }
    p.view->BuildResponsePanel();
    // Five choices with progressive training: 2 x 3.
    EXPECT_EQ(d.PageLayout.Rows, 2);
    EXPECT_EQ(d.PageLayout.Columns, 3);
    EXPECT_EQ(d.ChoiceHasPicture[1], 1);
    EXPECT_EQ(d.ChoiceHasPicture[0], 0);
    // The picture-only button: no caption, the caption as tooltip and accessible name.
    CSkinButton* pic = p.view->ResponseButton(1);
    EXPECT_TRUE(pic->text().isEmpty());
    EXPECT_EQ(pic->tooltipText(), "w1");
    EXPECT_EQ(pic->accessibleName(), "w1");
    // Fitted to its 40 x 30 picture: the 213 x 240 cell loses (213 - 40) / 2 = 86
    // pixels on each side, so an odd difference leaves one pixel over.
    EXPECT_EQ(pic->geometry().size(), QSize(41, 30));
    EXPECT_EQ(p.view->ResponseButton(0)->text(), "w0");
    const QImage shot = p.view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Five pixels in from the corner lies in the upper left quarter of the picture, which is red,
    // so the picture itself was painted and not the button's face colour.
    EXPECT_EQ(shot.pixel(pic->geometry().topLeft() + QPoint(5, 5)), qRgb(255, 0, 0));
}

}  // namespace

namespace {

// Pictures that cannot be loaded must not cost the run its buttons. The panel falls back to plain
// buttons at their grid places, and PackButtonsOnPictures() reports false because it has no
// picture size to pack by.
TEST(ResponsePanelPictures, BrokenButtonPicturesLeavePlainButtons) {
    Panel p(800, 600);
    CPravolinDoc& d = p.d();
    p.folder.copyFixture("invalid/pictures/truncated.bmp", "hot.bmp");
    p.folder.copyFixture("invalid/pictures/fake.gif", "normal.gif");
    d.ButtonLoadOn = 1;
    d.ButtonPictureHot = "hot.bmp";
    d.ButtonPictureNormal = "normal.gif";
    p.view->RebuildResponseButtons();
    ASSERT_NE(p.view->ResponseButton(0), nullptr);
    EXPECT_FALSE(p.view->ResponseButton(0)->hasBitmaps());
    EXPECT_EQ(p.geometry(0), rect(60, 60, 215, 206));  // the grid's rectangle stays
    EXPECT_FALSE(p.view->PackButtonsOnPictures(0, 0, 800, 600));
}

// Each cell takes the size of the 40 x 30 picture, and the block is centred inside the margins and
// not in the whole 800 x 600 passed in. The last button starts at 320 + 3 * 40 = 440 and 255 + 2 *
// 30 = 315.
TEST(ResponsePanelPictures, PackedGridOfPictureCells) {
    Panel p(800, 600);
    CPravolinDoc& d = p.d();
    p.folder.copyFixture("pictures/quadrants.bmp", "hot.bmp");
    p.folder.copyFixture("pictures/quadrants.gif", "normal.gif");
    d.ButtonLoadOn = 1;
    d.ButtonPictureHot = "hot.bmp";
    d.ButtonPictureNormal = "normal.gif";
    // With the gaps at 0 the cells touch, so the expected places are whole multiples of the
    // picture size.
    d.PageLayout.ColumnGap = d.PageLayout.RowGap = 0;
    ASSERT_TRUE(p.view->PackButtonsOnPictures(0, 0, 800, 600));
    // 4 x 40 by 3 x 30 centred in the 680 x 480 area: from (60 + 260, 60 + 195).
    EXPECT_EQ(p.view->ButtonRects[0], (pv::LayoutRect{320, 255, 360, 285}));
    EXPECT_EQ(p.view->ButtonRects[11], (pv::LayoutRect{440, 315, 480, 345}));
}

}  // namespace

namespace {

// The margins leave 180 x 80, so a button is (180 - 60) / 4 = 30 by (80 - 40) / 3 = 13 pixels. Ten
// wide letters would need a far smaller font than the limit allows, so the fit stops at 12 even
// though the caption does not fit the button.
TEST(ResponsePanelFonts, FittedFontNeverBelowTwelvePixels) {
    Panel p(300, 200);  // buttons of 30 x 13 pixels
    p.d().PageFont.AdjustFontToButtons = 1;
    p.d().PageFont.ButtonLabelFont = pv::makeFont("Arial", -48, 700);
    for (int i = 0; i < 12; ++i) p.d().ChoiceLabels[static_cast<size_t>(i)] = "WWWWWWWWWW";
    p.view->RebuildResponseButtons();
    ASSERT_TRUE(p.view->HasFittedLabelFont);
    EXPECT_EQ(p.view->FittedLabelFont.height, -12);
    EXPECT_EQ(p.d().PageFont.ButtonLabelFont.height, -48);
}

}  // namespace
