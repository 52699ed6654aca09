// Reading BMP, GIF and JPEG pictures, refusing broken ones, and the
// resample, erode and combine operations of the response screen.
#include <QFile>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "platform/ui/Picture.h"
#include "support/TestFolder.h"

namespace {

using pv::Picture;

// The quadrant fixtures: red, green / blue, white, 40 x 30.
void expectQuadrants(const QImage& img, int tolerance) {
    // ASSERT_FALSE returns from this helper only, so a null image stops the sampling here while
    // the calling test goes on to its next line.
    ASSERT_FALSE(img.isNull());
    auto near = [&](QPoint at, QColor want) {
        const QColor got = img.pixelColor(at);
        EXPECT_NEAR(got.red(), want.red(), tolerance) << at.x() << "," << at.y();
        EXPECT_NEAR(got.green(), want.green(), tolerance) << at.x() << "," << at.y();
        EXPECT_NEAR(got.blue(), want.blue(), tolerance) << at.x() << "," << at.y();
    };
    const int w = img.width(), h = img.height();
    // One point is taken near the middle of each quadrant, well away from the borders where
    // resampling or JPEG may blend colours. For 40 x 30 the points are (10, 7), (30, 7), (10, 22)
    // and (30, 22); for 8 x 6 they are (2, 1), (6, 1), (2, 4) and (6, 4).
    near({w / 4, h / 4}, Qt::red);
    near({3 * w / 4, h / 4}, Qt::green);
    near({w / 4, 3 * h / 4}, Qt::blue);
    near({3 * w / 4, 3 * h / 4}, Qt::white);
}

// The type comes from the text alone, as none of these names is backed by a file. Letter case does
// not count, and the last extension does not decide by itself.
TEST(Picture, TypeFromThePathName) {
    EXPECT_EQ(pv::pictureTypeOf("a/b.bmp"), pv::PictureBmp);
    EXPECT_EQ(pv::pictureTypeOf("X.GIF"), pv::PictureGif);
    EXPECT_EQ(pv::pictureTypeOf("photo.jpeg"), pv::PictureJpeg);
    EXPECT_EQ(pv::pictureTypeOf("photo.JPG"), pv::PictureJpeg);
    EXPECT_EQ(pv::pictureTypeOf("both.gif.bmp"), pv::PictureGif);  // GIF wins
    EXPECT_EQ(pv::pictureTypeOf("icon.png"), pv::PictureUnknown);
}

TEST(Picture, LoadsBmpGifAndJpeg) {
    // While this object stands, its folder is the one relative picture names are looked up in,
    // which is why q.jpg can be saved by full path and loaded by bare name.
    pvtest::TestFolder folder;
    Picture bmp, gif, jpeg;
    ASSERT_TRUE(bmp.load(pvtest::fixturePath("pictures/quadrants.bmp"), pv::PictureBmp));
    ASSERT_TRUE(gif.load(pvtest::fixturePath("pictures/quadrants.gif"), pv::PictureGif));
    // A JPEG written by the system's JPEG library, read back through our layer.
    QImage source(40, 30, QImage::Format_RGB32);
    QPainter p(&source);
    p.fillRect(0, 0, 20, 15, Qt::red);
    p.fillRect(20, 0, 20, 15, Qt::green);
    p.fillRect(0, 15, 20, 15, Qt::blue);
    p.fillRect(20, 15, 20, 15, Qt::white);
    // Painting has to be finished before the image is saved and its pixels are relied on.
    p.end();
    ASSERT_TRUE(source.save(QString::fromStdString(folder.file("q.jpg")), "JPEG", 95));
    ASSERT_TRUE(jpeg.load("q.jpg", pv::PictureJpeg));  // relative to the program folder
    for (const Picture* pic : {&bmp, &gif, &jpeg}) {
        EXPECT_EQ(pic->width(), 40);
        EXPECT_EQ(pic->height(), 30);
    }
    expectQuadrants(bmp.image(), 0);
    expectQuadrants(gif.image(), 0);
    // JPEG is lossy, so each channel may be off by up to 12; BMP and GIF keep these four colours
    // exactly.
    expectQuadrants(jpeg.image(), 12);
}

TEST(Picture, StoredPathsWithBackslashesAndOtherCaseAreFound) {
    pvtest::TestFolder folder;
    folder.copyFixture("pictures/quadrants.bmp", "Pics/Quadrants.BMP");
    Picture pic;
    // The request differs from the stored Pics/Quadrants.BMP in the separator and in the case of
    // both the folder and the file name, so a plain open on a case-sensitive file system would
    // miss it.
    EXPECT_TRUE(pic.load("pics\\quadrants.bmp", pv::PictureBmp));
}

TEST(Picture, BrokenFilesAreRefused) {
    pvtest::TestFolder folder;
    struct Case {
        const char* file;
        int type;
    };
    // The type passed in decides how a file is read, not its contents: a good GIF is refused as a
    // BMP, and a good BMP is refused under the unknown type.
    for (const Case& c : {Case{"invalid/pictures/truncated.bmp", pv::PictureBmp},
                          Case{"invalid/pictures/truncated.gif", pv::PictureGif},
                          Case{"invalid/pictures/fake.bmp", pv::PictureBmp},
                          Case{"invalid/pictures/fake.gif", pv::PictureGif},
                          Case{"invalid/pictures/fake.jpg", pv::PictureJpeg},
                          Case{"invalid/pictures/empty.bmp", pv::PictureBmp},
                          Case{"pictures/quadrants.gif", pv::PictureBmp},  // a GIF named as a BMP
                          Case{"pictures/no_such_file.bmp", pv::PictureBmp},
                          Case{"pictures/quadrants.bmp", pv::PictureUnknown}}) {
        // Picture and message are made anew for each case, so a reason left by an earlier refusal
        // cannot satisfy the check below.
        Picture pic;
        std::string why;
        EXPECT_FALSE(pic.load(pvtest::fixturePath(c.file), c.type, &why)) << c.file;
        EXPECT_TRUE(pic.isNull()) << c.file;
        EXPECT_FALSE(why.empty()) << c.file;
    }
    // A JPEG cut anywhere after its header is refused as well.
    QImage source(64, 48, QImage::Format_RGB32);
    source.fill(Qt::darkCyan);
    ASSERT_TRUE(source.save(QString::fromStdString(folder.file("whole.jpg")), "JPEG"));
    QFile whole(QString::fromStdString(folder.file("whole.jpg")));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    // The cuts run from 3 bytes, barely past the start marker, to a file lacking just its last two
    // bytes, the end-of-image marker. Even that last one must be refused rather than shown as a
    // nearly whole picture.
    for (qsizetype cut : {qsizetype(3), qsizetype(200), bytes.size() / 2, bytes.size() - 2}) {
        folder.write("cut.jpg", bytes.left(cut).toStdString());
        Picture pic;
        EXPECT_FALSE(pic.load("cut.jpg", pv::PictureJpeg)) << "cut at " << cut;
    }
}

TEST(Picture, ResampleIsBilinearWithRepeatedEdges) {
    // Two pixels, black and white: doubling gives the two end values repeated
    // and the blend between them.
    QImage two(2, 1, QImage::Format_ARGB32);
    two.setPixel(0, 0, qRgb(0, 0, 0));
    two.setPixel(1, 0, qRgb(200, 200, 200));
    // Pixel centres are mapped, so target x reads the source at (x + 0.5) * 2 / 4 - 0.5, giving
    // -0.25, 0.25, 0.75 and 1.25. The outer two fall beyond the end pixels and take their values,
    // 0 and 200; the inner two blend to 50 and 150.
    const Picture wide = Picture(two).resampled(4, 1);
    ASSERT_EQ(wide.width(), 4);
    EXPECT_EQ(qRed(wide.image().pixel(0, 0)), 0);
    EXPECT_EQ(qRed(wide.image().pixel(1, 0)), 50);
    EXPECT_EQ(qRed(wide.image().pixel(2, 0)), 150);
    EXPECT_EQ(qRed(wide.image().pixel(3, 0)), 200);

    Picture q;
    ASSERT_TRUE(q.load(pvtest::fixturePath("pictures/quadrants.bmp"), pv::PictureBmp));
    const Picture big = q.resampled(80, 60);
    EXPECT_EQ(big.width(), 80);
    EXPECT_EQ(big.height(), 60);
    expectQuadrants(big.image(), 0);
    // Shrinking by 5 puts the sampled points on whole source pixels, for example x = 2 on (2 +
    // 0.5) * 5 - 0.5 = 12, inside a quadrant, so the colours stay exact.
    const Picture small = q.resampled(8, 6);
    expectQuadrants(small.image(), 0);
    // Mode 1 shrinks only: a picture that fits stays at its own size.
    EXPECT_EQ(q.scaledTo(100, 100, 1).width(), 40);
    // The width of 40 exceeds 20, so mode 1 shrinks it; mode 0 also enlarges, here from 40 to 100.
    EXPECT_EQ(q.scaledTo(20, 100, 1).width(), 20);
    EXPECT_EQ(q.scaledTo(100, 100, 0).width(), 100);
}

TEST(Picture, ErodeSpreadsDarkPixels) {
    QImage img(5, 5, QImage::Format_ARGB32);
    img.fill(qRgb(255, 255, 255));
    img.setPixel(2, 2, qRgb(10, 20, 30));
    // Darkness spreads one pixel in every direction, diagonals included: (1, 1) and (3, 3) touch
    // the dark centre and take its colour, while (0, 0) and (4, 2) are two steps away and stay
    // white.
    const QImage e = Picture(img).eroded().image();
    EXPECT_EQ(e.pixel(1, 1), qRgb(10, 20, 30));
    EXPECT_EQ(e.pixel(3, 3), qRgb(10, 20, 30));
    EXPECT_EQ(e.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(e.pixel(4, 2), qRgb(255, 255, 255));
}

TEST(Picture, CombineByAndAtTheBaseSize) {
    Picture base;
    ASSERT_TRUE(base.load(pvtest::fixturePath("pictures/quadrants.bmp"), pv::PictureBmp));
    QImage overlay(4, 4, QImage::Format_ARGB32);
    overlay.fill(qRgb(0xFF, 0x0F, 0xFF));  // keeps red and blue, most of green goes
    // The result takes the size of the first picture, so the 4 x 4 overlay has to cover all 40 x
    // 30. Each channel is then ANDed: green 00FF00 with FF0FFF gives 000F00, and white gives
    // FF0FFF.
    const Picture both = Picture::combinedAnd(base, Picture(overlay));
    ASSERT_EQ(both.width(), 40);
    EXPECT_EQ(both.image().pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(both.image().pixel(35, 5), qRgb(0, 0x0F, 0));
    EXPECT_EQ(both.image().pixel(35, 25), qRgb(255, 0x0F, 255));
    // A null operand yields a null result, not a copy of the base.
    EXPECT_TRUE(Picture::combinedAnd(base, Picture()).isNull());
}

TEST(Picture, DrawAndTileIntoARectangle) {
    Picture q;
    ASSERT_TRUE(q.load(pvtest::fixturePath("pictures/quadrants.bmp"), pv::PictureBmp));
    // The canvas is 20 wider and 10 higher than the tiled rectangle, leaving a black margin that
    // shows any painting outside it.
    QImage canvas(100, 70, QImage::Format_ARGB32);
    canvas.fill(Qt::black);
    QPainter p(&canvas);
    q.tile(p, QRect(0, 0, 80, 60));
    p.end();
    // Tiles repeat every 40 x 30 from the origin; nothing outside the rectangle.
    EXPECT_EQ(canvas.pixel(45, 5), qRgb(255, 0, 0));
    // (75, 35) less one tile of 40 x 30 is (35, 5), in the green quadrant.
    EXPECT_EQ(canvas.pixel(75, 35), qRgb(0, 255, 0));
    EXPECT_EQ(canvas.pixel(90, 5), qRgb(0, 0, 0));
    EXPECT_EQ(canvas.pixel(5, 65), qRgb(0, 0, 0));

    QImage target(20, 20, QImage::Format_ARGB32);
    QPainter p2(&target);
    // The 40 x 30 picture is squeezed to 20 x 20 without keeping its proportions, so each quadrant
    // becomes 10 x 10 and the opposite corners are red and white.
    q.drawStretched(p2, QRect(0, 0, 20, 20));
    p2.end();
    EXPECT_EQ(target.pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(target.pixel(17, 17), qRgb(255, 255, 255));
}

TEST(Picture, KeyColourBecomesTransparent) {
    Picture disc;
    ASSERT_TRUE(disc.load(pvtest::fixturePath("pictures/red_disc_on_green.bmp"), pv::PictureBmp));
    const QImage keyed = disc.keyedImage(qRgb(0, 255, 0));
    EXPECT_EQ(qAlpha(keyed.pixel(0, 0)), 0);
    // qRgb sets alpha to 255, so this comparison also proves that the disc itself stays opaque.
    EXPECT_EQ(keyed.pixel(12, 12), qRgb(255, 0, 0));
}

TEST(Picture, TheProgramsOwnPicturesAreThere) {
    for (int id : pv::BackgroundBitmapIds) EXPECT_FALSE(pv::bitmapResource(id).isNull()) << id;
    for (int id : {137, 138, 139, 140, 141}) EXPECT_FALSE(pv::bitmapResource(id).isNull()) << id;
    const Picture mark = pv::bitmapResource(142);
    EXPECT_EQ(mark.width(), 56);
    EXPECT_EQ(mark.height(), 50);
    Picture cursor;
    EXPECT_TRUE(cursor.load(pv::cursorResourcePath(454), pv::PictureBmp));
    // An unknown number gives a null picture, which callers can test for.
    EXPECT_TRUE(pv::bitmapResource(12345).isNull());
}

TEST(Picture, ColourValuesAreBlueGreenRed) {
    // The lowest byte is red and the highest of the three is blue, the reverse of the usual RRGGBB
    // notation, so 0xFF0000 is pure blue.
    EXPECT_EQ(pv::colorFromRef(0xFF0000), QColor(0, 0, 255));
    EXPECT_EQ(pv::colorFromRef(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(pv::refFromColor(QColor(128, 0, 128)), 0x800080u);
}

}  // namespace
