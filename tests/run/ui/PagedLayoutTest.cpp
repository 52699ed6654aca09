// The paged layout of a free preview: pages turned by the page buttons, a
// button or a mapped key playing its token, the panes and the strip, Stop
// returning to the task list, and the category captions fitted to their rows.
#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>
#include <cstring>

#include "RunTestSupport.h"
#include "support/PixelProbe.h"

namespace {

using pvtest::RunFixture;

constexpr const char* kWords[] = {"bat", "bit", "but", "dat", "dit", "bak", "pik", "bat", "dut", "pak"};

struct PagedRun : RunFixture {
    PagedRun() : RunFixture("run/words.PV", 10) {
        doc->PreviewMode = 1;
        doc->PageLayout.Rows = 1;
        doc->PageLayout.Columns = 4;
        doc->PageShow.PresentationCount = 1;
        doc->PageShow.RandomOrder = 0;
    }
    std::vector<std::string> captions() {
        std::vector<std::string> c;
        for (int i = 0; i < doc->ChoiceCount; ++i) c.push_back(view().ResponseButton(i)->text().toStdString());
        return c;
    }
};

TEST(PagedLayout, PagesTurnByTheirButtonsAndTokensPlayByButtonAndKey) {
    PagedRun r;
    CPravolinView& v = r.view();
    v.BeginTest();
    ASSERT_EQ(r.doc->Running, 1);
    ASSERT_EQ(r.doc->BlockSize, 4);
    ASSERT_EQ(r.doc->BlockCount, 2);  // ten tokens, four a page
    EXPECT_TRUE(r.played().empty());  // nothing is presented by itself
    ASSERT_NE(v.PreviousPageButton(), nullptr);
    ASSERT_NE(v.NextPageButton(), nullptr);
    EXPECT_NE(qobject_cast<CShadedButton*>(v.NextPageButton()), nullptr);
    EXPECT_FALSE(v.PreviousPageButton()->isEnabled());
    EXPECT_FALSE(v.PreviousPageButton()->isVisible());
    EXPECT_TRUE(v.NextPageButton()->isVisible());
    EXPECT_EQ(v.NextPageButton()->text(), "Next Page");
    EXPECT_EQ(v.StatusPanes[1], "Current Page: 1");
    EXPECT_EQ(v.StatusPanes[2], "Total Page: 2");
    EXPECT_EQ(r.captions(), (std::vector<std::string>{"bat", "bit", "but", "dat"}));
    // The page buttons sit in the bottom corners.
    EXPECT_EQ(v.NextPageButton()->geometry(), QRect(v.width() - 120, v.height() - 60, 120, 60));

    QTest::mouseClick(v.NextPageButton(), Qt::LeftButton);
    EXPECT_EQ(r.doc->CurrentBlock, 1);
    EXPECT_EQ(r.captions(), (std::vector<std::string>{"dit", "bak", "pik", "bat"}));
    EXPECT_FALSE(v.NextPageButton()->isEnabled());
    EXPECT_FALSE(v.NextPageButton()->isVisible());
    EXPECT_TRUE(v.PreviousPageButton()->isVisible());
    EXPECT_EQ(v.StatusPanes[1], "Current Page: 2");
    // Next on the last page stays there.
    v.OnCommand(CPravolinView::NextPageId);
    EXPECT_EQ(r.doc->CurrentBlock, 1);

    // Button 1 of page 2 plays position 5 (bak).
    r.click(1);
    EXPECT_EQ(r.played(), (std::vector<int>{pvtest::markerOfToken(5)}));
    EXPECT_EQ(r.doc->CurrentTrial, 5);
    EXPECT_EQ(r.doc->PreviewPlays, 1);
    EXPECT_EQ(v.RunStatusTexts[0], "Sound 1 Previewed");
    EXPECT_EQ(v.RunStatusTexts[1], "Page 2/2");
    // A mapped key plays its button's token.
    r.doc->PageLayout.ShortcutsOn = 1;
    r.doc->PageLayout.ShortcutMap = "ASDF";
    r.key('D');
    EXPECT_EQ(r.played(), (std::vector<int>{pvtest::markerOfToken(5), pvtest::markerOfToken(6)}));
    EXPECT_EQ(r.doc->CorrectCount, 0);  // nothing is scored

    QTest::mouseClick(v.PreviousPageButton(), Qt::LeftButton);
    EXPECT_EQ(r.doc->CurrentBlock, 0);
    EXPECT_EQ(r.captions()[0], "bat");
    v.OnCommand(CPravolinView::PreviousPageId);  // stays on the first page
    EXPECT_EQ(r.doc->CurrentBlock, 0);

    // Stop returns to the task-list screen with the page buttons gone.
    v.StopTest();
    EXPECT_EQ(r.doc->DisplayMode, 123);
    EXPECT_FALSE(v.PreviousPageButton() && v.PreviousPageButton()->isVisible());
    EXPECT_FALSE(v.NextPageButton() && v.NextPageButton()->isVisible());
}

// The page buttons show their arrows above their captions: Next Page one
// pointing right, Previous Page one pointing left, and either the orange
// two-way arrow while the pointer is over it.
TEST(PagedLayout, PageButtonsShowTheirArrows) {
    const QRgb arrowBlue = qRgb(40, 90, 200), hotOrange = qRgb(240, 150, 20);
    // Where the arrow's fill lies: its box, and how much of it is in the
    // first and in the last quarter of its width (the head is the narrow end).
    struct Arrow {
        QRect box;
        int first = 0, last = 0;
    };
    auto arrowOf = [](const QImage& img, QRgb colour) {
        Arrow a;
        a.box = pvtest::boxOf(img, colour, 10);
        if (a.box.isNull()) return a;
        const int q = a.box.width() / 4;
        a.first = pvtest::countNear(img, colour, 10, QRect(a.box.left(), a.box.top(), q, a.box.height()));
        a.last = pvtest::countNear(img, colour, 10, QRect(a.box.right() - q + 1, a.box.top(), q, a.box.height()));
        return a;
    };
    PagedRun r;
    CPravolinView& v = r.view();
    v.BeginTest();
    QApplication::processEvents();
    QWidget* next = v.NextPageButton();
    ASSERT_TRUE(next && next->isVisible());
    const Arrow right = arrowOf(pvtest::shot(*next), arrowBlue);
    ASSERT_FALSE(right.box.isNull()) << "Next Page shows no arrow";
    EXPECT_GT(right.box.width(), 20);
    EXPECT_LE(std::abs(right.box.center().x() - next->width() / 2), 2);  // centred
    EXPECT_LT(right.box.bottom(), 36);                                   // above the caption
    EXPECT_GT(right.first, right.last);  // the shaft at the left, the point at the right

    // While hovered it shows the two-way arrow.
    QTest::mouseMove(next, QPoint(60, 30));
    QApplication::processEvents();
    EXPECT_GT(pvtest::countNear(pvtest::shot(*next), hotOrange, 10), 150);
    QTest::mouseMove(&v, QPoint(5, 5));

    QTest::mouseClick(next, Qt::LeftButton);
    QApplication::processEvents();
    QWidget* previous = v.PreviousPageButton();
    ASSERT_TRUE(previous && previous->isVisible());
    const Arrow left = arrowOf(pvtest::shot(*previous), arrowBlue);
    ASSERT_FALSE(left.box.isNull()) << "Previous Page shows no arrow";
    EXPECT_LT(left.box.bottom(), 36);
    EXPECT_LT(left.first, left.last);  // the point at the left
}

TEST(PagedLayout, ResizingKeepsThePageAndItsButtons) {
    PagedRun r;
    CPravolinView& v = r.view();
    v.BeginTest();
    QTest::mouseClick(v.NextPageButton(), Qt::LeftButton);
    r.frame->resize(1000, 760);
    QApplication::processEvents();
    EXPECT_EQ(r.doc->CurrentBlock, 1);
    EXPECT_EQ(r.captions()[0], "dit");
    ASSERT_NE(v.PreviousPageButton(), nullptr);
    EXPECT_TRUE(v.PreviousPageButton()->isVisible());
    EXPECT_EQ(v.PreviousPageButton()->geometry(), QRect(0, v.height() - 60, 120, 60));
}

// Training by category: a page is one value of the third row, its rows and
// columns the values of the first and second; the first row's value names
// stand beside the rows, fitted to the left margin.
TEST(PagedLayout, CategoryCaptionsFitTheirRows) {
    PagedRun r;
    r.doc->PreviewByCategory = 1;
    r.doc->PageLayout.LeftMargin = 90;
    r.doc->CategoryValueNames[0][0] = "initial b";
    r.doc->CategoryValueNames[0][1] = "initial\\nd";
    r.doc->CategoryValueNames[0][2] = "a much longer initial p";
    CPravolinView& v = r.view();
    v.BeginTest();
    ASSERT_EQ(r.doc->Running, 1);
    const QImage shot = v.grab().toImage();
    ASSERT_EQ(v.CategoryCaptionRects.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        const pv::LayoutRect& text = v.CategoryCaptionRects[k];
        const pv::LayoutRect& cell = v.CategoryCaptionCells[k];
        EXPECT_GE(text.left, cell.left) << k;
        EXPECT_LE(text.right, cell.right) << k;
        EXPECT_GE(text.top, cell.top) << k;
        EXPECT_LE(text.bottom, cell.bottom) << k;
        // Centred in its cell, white on black.
        EXPECT_LE(std::abs((text.top + text.bottom) - (cell.top + cell.bottom)), 2) << k;
        bool white = false;
        for (int x = text.left; x < text.right; ++x)
            for (int y = text.top; y < text.bottom; ++y)
                white = white || shot.pixelColor(x, y).lightness() > 200;
        EXPECT_TRUE(white) << k;
        EXPECT_EQ(shot.pixelColor(text.left, text.top), QColor(Qt::black)) << k;
    }
    // The two-line caption is taller than the one-line ones.
    EXPECT_GT(v.CategoryCaptionRects[1].height(), v.CategoryCaptionRects[0].height());
}

}  // namespace

namespace {

TEST(PagedLayout, StopWhileAPageTokenPlaysEndsTheRunOnTheTaskList) {
    PagedRun r;
    CPravolinView& v = r.view();
    v.WaitHook = [&v](const char* wait) {
        if (std::strcmp(wait, "page-token") == 0) QTimer::singleShot(0, &v, [&v] { v.StopTest(); });
    };
    v.BeginTest();
    r.click(2);
    QApplication::processEvents();
    EXPECT_EQ(r.doc->Running, 0);
    EXPECT_EQ(r.doc->DisplayMode, 123);
    EXPECT_EQ(v.InputLocked, 0);
    EXPECT_LE(r.played().size(), 1u);
    EXPECT_FALSE(v.NextPageButton() && v.NextPageButton()->isVisible());
}

}  // namespace
