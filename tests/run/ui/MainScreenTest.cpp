// The main screen painted by the real view: what the view itself paints is
// rendered without its children into a picture filled with a colour no
// picture of the program uses, and probed at known places: the level
// pictures of adaptive training, the logo over each kind of background, the
// pattern going round standard buttons during a run, and the paged layout's
// page buttons and fitted title.
#include <QApplication>
#include <QFontMetrics>
#include <QTest>
#include <gtest/gtest.h>

#include "RunTestSupport.h"
#include "run/ui/OwnPainting.h"
#include "document/PravolinDoc.h"
#include "platform/ui/FontMap.h"
#include "platform/ui/Picture.h"
#include "run/ui/PravolinView.h"
#include "support/TestFolder.h"

namespace {

using pvtest::ownPainting;
const QRgb kUnpainted = pvtest::Unpainted;
constexpr int kWidth = 800, kHeight = 600;

// True when the w x h block of `shot` at (x, y) holds `picture` pixel for pixel.
bool holds(const QImage& shot, int x, int y, const QImage& picture) {
    const QImage p = picture.convertToFormat(QImage::Format_RGB32);
    for (int j = 0; j < p.height(); ++j)
        for (int i = 0; i < p.width(); ++i)
            if ((shot.pixel(x + i, y + j) & 0xFFFFFFu) != (p.pixel(i, j) & 0xFFFFFFu)) return false;
    return true;
}

int pixelsOf(const QImage& img, QRgb colour) {
    int n = 0;
    const QImage c = img.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) n += (c.pixel(x, y) & 0xFFFFFFu) == (colour & 0xFFFFFFu) ? 1 : 0;
    return n;
}

struct MainScreenPaint : ::testing::Test {
    pvtest::TestFolder folder;
    std::unique_ptr<CPravolinDoc> doc = std::make_unique<CPravolinDoc>();
    // The view is a child, as in the frame: a window would have its
    // background filled for it.
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    CPravolinView* view = nullptr;

    void SetUp() override {
        view = new CPravolinView(*doc, host.get());
        view->setGeometry(0, 0, kWidth, kHeight);
        host->resize(kWidth, kHeight);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }
    void TearDown() override {
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void background(int kind, int mode, int index = 0) {
        doc->PageButton.ScreenBackground = kind;
        doc->PageButton.ScreenImageMode = mode;
        doc->PageButton.ScreenBackgroundIndex = index;
    }
    // The logo's place and one of its ink pixels (the P of its name) and one
    // of its white ones.
    QPoint logoInk() const {
        const pv::Picture logo = pv::bitmapResource(pv::LogoBitmapId);
        return QPoint((kWidth - logo.width()) / 2 + 127, (kHeight - logo.height()) / 2 + 45);
    }
    QPoint logoWhite() const {
        const pv::Picture logo = pv::bitmapResource(pv::LogoBitmapId);
        return QPoint((kWidth - logo.width()) / 2 + 2, (kHeight - logo.height()) / 2 + 2);
    }
};

}  // namespace

TEST_F(MainScreenPaint, TheLogoPicturesHaveInkAndWhiteWhereTheTestsLook) {
    const pv::Picture logo = pv::bitmapResource(pv::LogoBitmapId);
    ASSERT_FALSE(logo.isNull());
    EXPECT_NE(logo.image().pixel(127, 45) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(logo.image().pixel(2, 2) & 0xFFFFFFu, 0xFFFFFFu);
    for (int id : {234, 235, 251, 300, 301, 303}) EXPECT_FALSE(pv::bitmapResource(id).isNull()) << id;
}

TEST_F(MainScreenPaint, AdaptiveTrainingShowsTheLevelPictureAndMakesThoseBeyondTwenty) {
    doc->PageTetris.AdaptiveTraining = 1;
    background(1, 1);  // centred: one copy at a known place
    const QImage base = pv::bitmapResource(303).image();
    const int x = (kWidth - base.width()) / 2, y = (kHeight - base.height()) / 2;

    doc->CurrentLevelRow = 19;
    EXPECT_TRUE(holds(ownPainting(*view), x, y, pv::bitmapResource(301).image()));
    doc->CurrentLevelRow = 0;
    EXPECT_TRUE(holds(ownPainting(*view), x, y, pv::bitmapResource(234).image()));

    // Row 20: the base picture with 21 on it, in dark blue.
    doc->CurrentLevelRow = 20;
    const QImage made = view->MakeLevelBitmap(21);
    ASSERT_EQ(made.size(), base.size());
    EXPECT_GT(pixelsOf(made, qRgb(0, 0, 64)), 10);
    EXPECT_EQ(pixelsOf(base, qRgb(0, 0, 64)), 0);
    EXPECT_NE(made, view->MakeLevelBitmap(20));
    EXPECT_TRUE(holds(ownPainting(*view), x, y, made));
    EXPECT_FALSE(holds(ownPainting(*view), x, y, base));

    // Without adaptive training the chosen background shows.
    doc->PageTetris.AdaptiveTraining = 0;
    background(1, 1, 3);
    EXPECT_TRUE(holds(ownPainting(*view), (kWidth - 64) / 2, (kHeight - 64) / 2,
                      pv::bitmapResource(pv::BackgroundBitmapIds[3]).image()));
}

TEST_F(MainScreenPaint, TheLogoShowsOverNoBackgroundAndATiledOneOnly) {
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(qRgb(200, 0, 0));
    const std::string file = folder.file("red.bmp");
    ASSERT_TRUE(red.save(QString::fromStdString(file), "BMP"));
    const QImage tile = pv::bitmapResource(pv::BackgroundBitmapIds[2]).image().convertToFormat(QImage::Format_RGB32);
    const QRgb ink = pv::bitmapResource(pv::LogoBitmapId).image().pixel(127, 45) & 0xFFFFFFu;

    struct Case {
        const char* name;
        int kind, mode;
        bool logo;
    };
    const Case cases[] = {{"none", 0, 0, true},          {"tiled", 1, 0, true},      {"centred", 1, 1, false},
                          {"stretched", 1, 2, false},    {"external tiled", 2, 0, false},
                          {"external centred", 2, 1, false}, {"external stretched", 2, 2, false}};
    for (const Case& c : cases) {
        background(c.kind, c.mode, 2);
        doc->PageButton.ScreenImagePath = file;
        const QImage shot = ownPainting(*view);
        EXPECT_EQ((shot.pixel(logoInk()) & 0xFFFFFFu) == ink, c.logo) << c.name;
        // White is see-through: the background shows there.
        const QPoint w = logoWhite();
        if (c.kind == 0) {
            EXPECT_EQ(shot.pixel(w), kUnpainted) << c.name;
        }
        if (c.kind == 1 && c.mode == 0) {
            EXPECT_EQ(shot.pixel(w), tile.pixel(w.x() % tile.width(), w.y() % tile.height())) << c.name;
        }
    }
    // The external picture centred, stretched and tiled.
    background(2, 1);
    QImage shot = ownPainting(*view);
    EXPECT_EQ(shot.pixel(kWidth / 2, kHeight / 2) & 0xFFFFFFu, qRgb(200, 0, 0) & 0xFFFFFFu);
    EXPECT_EQ(shot.pixel(5, 5), kUnpainted);
    background(2, 2);
    EXPECT_EQ(pixelsOf(ownPainting(*view), qRgb(200, 0, 0)), kWidth * kHeight);
    // A missing or unknown picture draws nothing, and still no logo.
    doc->PageButton.ScreenImagePath = folder.file("missing.bmp");
    EXPECT_EQ(pixelsOf(ownPainting(*view), kUnpainted), kWidth * kHeight);
    doc->PageButton.ScreenImagePath = folder.file("red.txt");
    EXPECT_EQ(pixelsOf(ownPainting(*view), kUnpainted), kWidth * kHeight);
}

namespace {

// A run of twelve standard buttons over a tiled background.
struct MainScreenRun : MainScreenPaint {
    void SetUp() override {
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
        d.Running = 1;
        d.ButtonsShown = 1;
        MainScreenPaint::SetUp();
        view->RebuildResponseButtons();
        QApplication::processEvents();
        background(1, 0, 2);
    }
};

}  // namespace

TEST_F(MainScreenRun, DuringARunThePatternGoesRoundStandardButtons) {
    ASSERT_NE(view->ResponseButton(5), nullptr);
    const pv::LayoutRect b = view->ButtonRects[5];
    ASSERT_FALSE(b.isEmpty());
    const QPoint inside((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    const QPoint outside(5, kHeight / 2);  // in the left margin
    ASSERT_FALSE(view->ButtonRects[4].contains(outside.x(), outside.y()));
    ASSERT_FALSE(view->BackgroundRegion.empty());

    QImage shot = ownPainting(*view);
    EXPECT_EQ(shot.pixel(inside), kUnpainted);
    EXPECT_NE(shot.pixel(outside), kUnpainted);
    // No logo during a run: where no button is, the pattern shows.
    const QImage tile = pv::bitmapResource(pv::BackgroundBitmapIds[2]).image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shot.pixel(10, 10), tile.pixel(10, 10));

    // Transparent buttons, or a token with a cue in a cue test: the whole area.
    doc->PageButton.TransparentButtons = 1;
    EXPECT_NE(ownPainting(*view).pixel(inside), kUnpainted);
    doc->PageButton.TransparentButtons = 0;
    doc->StoryListsOn = 1;
    doc->CurrentTrial = 0;
    doc->TrialOrder[0] = 4;
    doc->TokenCue[4] = 0;
    EXPECT_NE(ownPainting(*view).pixel(inside), kUnpainted);
    doc->TokenCue[4] = -1;
    EXPECT_EQ(ownPainting(*view).pixel(inside), kUnpainted);
}

namespace {

struct PagedScreen : pvtest::RunFixture {
    PagedScreen() : RunFixture("run/words.PV", 10) {
        doc->PreviewMode = 1;
        doc->PageLayout.Rows = 1;
        doc->PageLayout.Columns = 4;
        doc->PageShow.PresentationCount = 1;
        doc->PageShow.RandomOrder = 0;
    }
};

}  // namespace

TEST(MainScreenPaged, ThePainterEnablesThePageButtonsByTheBlockShown) {
    PagedScreen r;
    CPravolinView& v = r.view();
    v.BeginTest();
    ASSERT_EQ(r.doc->Running, 1);
    ASSERT_EQ(r.doc->BlockCount, 2);
    ASSERT_NE(v.PreviousPageButton(), nullptr);
    struct Case {
        int block, count;
        bool previous, next;
    };
    // The painter alone decides here: the block is changed behind its back.
    const Case cases[] = {{0, 2, false, true}, {1, 2, true, false}, {1, 3, true, true}, {0, 1, false, false}};
    for (const Case& c : cases) {
        r.doc->CurrentBlock = c.block;
        r.doc->BlockCount = c.count;
        v.PreviousPageButton()->setEnabled(!c.previous);
        v.NextPageButton()->setEnabled(!c.next);
        (void)v.grab();
        EXPECT_EQ(v.PreviousPageButton()->isEnabled(), c.previous) << c.block << "/" << c.count;
        EXPECT_EQ(v.NextPageButton()->isEnabled(), c.next) << c.block << "/" << c.count;
    }
    // The title: yellow on blue in the band over the buttons.
    r.doc->TestName = "WORDS";
    const QImage shot = ownPainting(v);
    const pv::LayoutRect band = v.PreviewTitleBand;
    EXPECT_EQ(band.top, 0);
    EXPECT_EQ(band.bottom, r.doc->PageLayout.TopMargin);
    EXPECT_GT(pixelsOf(shot.copy(band.left, band.top, band.width(), band.height()), qRgb(255, 255, 0)), 20);
    EXPECT_GT(pixelsOf(shot.copy(band.left, band.top, band.width(), band.height()), qRgb(0, 0, 255)), 20);
    r.doc->Running = 0;
}

TEST_F(MainScreenPaint, ThePreviewTitleFontIsFittedToItsBandAndCappedAt48Pixels) {
    doc->TestName = "CONSONANTS IN NOISE";
    const std::string title = "Stimulus Preview: CONSONANTS IN NOISE";
    EXPECT_EQ(view->PreviewTitleText(), title);
    // A band with no width or height changes nothing.
    view->FitPreviewTitleFont(10, 0, 10, 50);
    view->FitPreviewTitleFont(0, 20, 500, 20);
    EXPECT_EQ(view->MainTitleFont.height, -32);
    // A wide band: at most 48 pixels.
    view->FitPreviewTitleFont(0, 0, 5000, 400);
    EXPECT_EQ(view->MainTitleFont.height, -48);
    // A narrow band: the width decides, the text then fits.
    for (int width : {300, 200, 420}) {
        view->FitPreviewTitleFont(0, 0, width, 200);
        const QFontMetrics fm(pv::FontMap::toQFont(view->MainTitleFont));
        EXPECT_LE(fm.horizontalAdvance(QString::fromStdString(title)), width + 2) << width;
        EXPECT_GE(fm.horizontalAdvance(QString::fromStdString(title)), width * 8 / 10) << width;
    }
    // A low band: the height decides.
    view->FitPreviewTitleFont(0, 0, 5000, 20);
    EXPECT_LE(QFontMetrics(pv::FontMap::toQFont(view->MainTitleFont)).height(), 21);
    EXPECT_LT(view->MainTitleFont.height, 0);
}
