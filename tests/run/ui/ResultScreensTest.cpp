// The result screens painted by the main view after F4 during a run and at
// the end of a run, and their scrolling.
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "run/ui/RunTestSupport.h"

namespace {

struct Colours {
    int red = 0, blue = 0, dark = 0, face = 0, other = 0;
};

// Counts the pixels of the text colours (anti-aliased edges aside) and of
// the light-grey background.
Colours coloursOf(const QImage& image) {
    Colours c;
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor p = img.pixelColor(x, y);
            if (p.red() > 200 && p.green() < 60 && p.blue() < 60)
                ++c.red;
            else if (p.blue() > 200 && p.red() < 60 && p.green() < 60)
                ++c.blue;
            else if (p.red() < 60 && p.green() < 60 && p.blue() < 60)
                ++c.dark;
            else if (p == QColor(240, 240, 240))
                ++c.face;
            else
                ++c.other;
        }
    return c;
}

void answerCorrectly(pvtest::RunFixture& f, int trials) {
    for (int p = 0; p < trials; ++p) f.click(f.answerOf(p));
}

TEST(ResultScreens, ConfusionMatrixAfterF4DuringARun) {
    pvtest::RunFixture f;
    CPravolinView& v = f.view();
    v.BeginTest();
    answerCorrectly(f, 2);
    v.ShowConfusionMatrix();
    ASSERT_EQ(f.doc->DisplayMode, 1);
    const QImage img = v.grab().toImage();
    const Colours c = coloursOf(img);
    EXPECT_GT(c.face, img.width() * img.height() / 2);  // the button-face background
    EXPECT_GT(c.dark, 100);                             // labels and dashes
    EXPECT_GT(c.red, 10);                               // the two correct answers on the diagonal
    EXPECT_GT(v.ContentWidth, 0);
    EXPECT_GT(v.ContentHeight, 0);
    // The run's status strip is not drawn over the result screen.
    EXPECT_EQ(img.pixelColor(img.width() / 2, img.height() * 950 / 1024 + 14), QColor(240, 240, 240));
}

TEST(ResultScreens, EndOfARunShowsTheMatrixAndTheTrialList) {
    pvtest::RunFixture f;
    CPravolinView& v = f.view();
    v.BeginTest();
    answerCorrectly(f, 5);
    ASSERT_EQ(f.doc->Running, 0);
    ASSERT_EQ(f.doc->DisplayMode, 1);
    const QImage matrix = v.grab().toImage();
    const Colours m = coloursOf(matrix);
    EXPECT_GT(m.red, 10);
    EXPECT_GT(m.dark, 100);

    v.ShowCueRunResults();
    ASSERT_EQ(f.doc->DisplayMode, 5);
    const QImage list = v.grab().toImage();
    const Colours l = coloursOf(list);
    EXPECT_GT(l.red, 10);  // five correct trials, in red
    EXPECT_GT(l.dark, 100);
    EXPECT_NE(list, matrix);

    // Escape leads back to the response screen: no result text is left.
    QTest::keyClick(&v, Qt::Key_Escape);
    EXPECT_EQ(f.doc->DisplayMode, 0);
    EXPECT_EQ(coloursOf(v.grab().toImage()).red, 0);
}

TEST(ResultScreens, ProjectInformationScreen) {
    pvtest::RunFixture f;
    CPravolinView& v = f.view();
    f.doc->DisplayMode = 3;
    const QImage img = v.grab().toImage();
    const Colours c = coloursOf(img);
    EXPECT_GT(c.dark, 100);  // the labels
    EXPECT_GT(c.blue, 10);   // the values and the token files
    EXPECT_GT(c.red, 10);    // the column headers
    // One line per token below the choice table.
    EXPECT_GT(v.ContentHeight, (9 + f.doc->ChoiceCount + 2 + f.doc->TokenCount) * 10);
}

TEST(ResultScreens, KeysAndWheelScrollWithinTheDrawing) {
    pvtest::RunFixture f;
    CPravolinView& v = f.view();
    v.BeginTest();
    answerCorrectly(f, 5);
    ASSERT_EQ(f.doc->DisplayMode, 1);
    const QImage top = v.grab().toImage();
    const int hw = v.width() / 2, hh = v.height() / 2;

    // The drawing of this small project fits the view: nothing moves.
    QTest::keyClick(&v, Qt::Key_Right);
    QTest::keyClick(&v, Qt::Key_Down);
    EXPECT_EQ(f.doc->ScrollOffsetX, 0);
    EXPECT_EQ(f.doc->ScrollOffsetY, 0);

    // A drawing larger than the view scrolls by half the view.
    v.ContentWidth = 10 * v.width();
    v.ContentHeight = 10 * v.height();
    QTest::keyClick(&v, Qt::Key_Right);
    QTest::keyClick(&v, Qt::Key_PageDown);
    EXPECT_EQ(f.doc->ScrollOffsetX, -hw);
    EXPECT_EQ(f.doc->ScrollOffsetY, -hh);
    const QImage scrolled = v.grab().toImage();  // painting measures the drawing again
    EXPECT_NE(scrolled, top);
    v.ContentWidth = 10 * v.width();
    v.ContentHeight = 10 * v.height();
    QWheelEvent down(QPointF(10, 10), v.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&v, &down);
    EXPECT_EQ(f.doc->ScrollOffsetY, -2 * hh);
    QWheelEvent up(QPointF(10, 10), v.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&v, &up);
    QApplication::sendEvent(&v, &up);
    QApplication::sendEvent(&v, &up);
    EXPECT_EQ(f.doc->ScrollOffsetY, 0);  // never positive
    QTest::keyClick(&v, Qt::Key_Left);
    QTest::keyClick(&v, Qt::Key_Left);
    EXPECT_EQ(f.doc->ScrollOffsetX, 0);
    QTest::keyClick(&v, Qt::Key_Right);
    QTest::keyClick(&v, Qt::Key_Home);
    EXPECT_EQ(f.doc->ScrollOffsetX, 0);
    EXPECT_EQ(v.grab().toImage(), top);
}

}  // namespace
