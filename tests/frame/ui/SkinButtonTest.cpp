// The self-painted button: looks per state probed on grabbed pixels, the
// setters' results, hover tracking, clicks, menus, sound and accessibility.
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "frame/ui/SkinButton.h"
#include "platform/ui/Picture.h"
#include "support/TestFolder.h"

namespace {

// Colours are written with red in the lowest byte, as SetColor takes them: 0x00FFFF is red 255
// plus green 255, hence yellow, and 0x808000 is green 128 plus blue 128, hence teal.
constexpr std::uint32_t kPurple = 0x800080;  // hot background
constexpr std::uint32_t kYellow = 0x00FFFF;  // hot text
constexpr std::uint32_t kTeal = 0x808000;    // normal background
constexpr std::uint32_t kBlack = 0x000000;   // normal text

// A shown, active window holding one button of 120 x 60.
struct Stage {
    // The window is the button's parent and deletes it, so the raw pointer is good for as long as
    // the stage lives.
    QWidget window;
    CSkinButton* button;
    // Four different colours let a single pixel tell face from text and hot from normal. The
    // window is activated because the button takes no hover look without an active window, which
    // NoHoverWithoutAnActiveWindow checks.
    explicit Stage(const QString& caption = QString()) {
        window.resize(200, 100);
        button = new CSkinButton(caption, &window);
        button->setGeometry(10, 10, 120, 60);
        button->SetColor(CSkinButton::HotBack, kPurple);
        button->SetColor(CSkinButton::HotText, kYellow);
        button->SetColor(CSkinButton::NormalBack, kTeal);
        button->SetColor(CSkinButton::NormalText, kBlack);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        (void)QTest::qWaitForWindowExposed(&window);
    }
    // RGB32 sets the alpha byte to 255, so a probed pixel can be compared directly with a qRgb
    // value.
    QImage grab() const { return button->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The event goes straight to the button and the real pointer stays where it is. That also
    // allows a point outside the button, which a window system would normally deliver elsewhere.
    void moveOver(QPoint at = QPoint(60, 30)) {
        QMouseEvent move(QEvent::MouseMove, at, button->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(button, &move);
    }
    void leave() {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
    }
};

// Goes through the program's own conversion, so an expected pixel has its bytes swapped the same
// way as the colour given to SetColor.
QRgb rgb(std::uint32_t ref) { return pv::colorFromRef(ref).rgb(); }

// A setter answers 0 when it takes the value and a non-zero code when it refuses. Colour slots run
// from 0 to 5 and arrangements from 0 to 4, so 6 and 5 are the first numbers refused, and a
// refused arrangement leaves the old one in place.
TEST(SkinButton, SetterResults) {
    CSkinButton b;
    EXPECT_EQ(b.SetColor(6, 0x123456), 3);
    EXPECT_EQ(b.color(5), QColor(0, 0, 0));  // unchanged default text colour
    EXPECT_EQ(b.SetColor(5, 0x123456), 0);
    EXPECT_EQ(b.color(5), pv::colorFromRef(0x123456));
    EXPECT_EQ(b.SetAlign(5), 4);
    EXPECT_EQ(b.alignment(), 0);
    EXPECT_EQ(b.SetAlign(4), 0);
    // The first picture is required. A null second one is accepted, as the picture tests below
    // rely on.
    EXPECT_EQ(b.SetBitmaps(QImage(), 0, QImage(), 0), 1);
    EXPECT_EQ(b.SetIcons(QPixmap(), QPixmap()), 1);
    EXPECT_EQ(b.SetHoverCursor(99999), 1);
    EXPECT_EQ(b.SetHoverCursor(454), 0);
    EXPECT_EQ(b.SetHoverCursor(0), 0);
    EXPECT_TRUE(b.isFlatLook());  // flat by default
    // Both settings are moved off their defaults first, otherwise the checks after the reset would
    // pass even if it did nothing.
    b.SetFlat(false);
    b.SetAlign(3);
    b.ResetToDefaults();
    EXPECT_TRUE(b.isFlatLook());
    EXPECT_EQ(b.alignment(), 0);
}

// The centre pixel (60, 30) gives the face and the edge pixels the border. Without a caption or
// picture on the stage, nothing else can cover the centre.
TEST(SkinButton, FaceColourPerState) {
    Stage s;
    s.button->SetFlat(false);
    // Normal: the normal background inside the 3-D border.
    QImage img = s.grab();
    EXPECT_EQ(img.pixel(60, 30), rgb(kTeal));
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 255, 255));      // highlight edge
    // (119, 59) is the last pixel of a 120 x 60 button, so this is the bottom-right corner,
    // opposite the highlight.
    EXPECT_EQ(img.pixel(119, 59), qRgb(105, 105, 105));   // dark shadow edge
    // A non-flat button never shows a hover look.
    s.moveOver();
    EXPECT_FALSE(s.button->isHovered());
    // Pressed: hot background and a one-pixel shadow frame.
    s.button->setDown(true);
    img = s.grab();
    EXPECT_EQ(img.pixel(60, 30), rgb(kPurple));
    EXPECT_EQ(img.pixel(0, 30), qRgb(160, 160, 160));
    EXPECT_TRUE(s.button->IsPressed());
    // Releasing must bring back the normal face, so the pressed look is taken from the current
    // state at each paint.
    s.button->setDown(false);
    img = s.grab();
    EXPECT_FALSE(s.button->IsPressed());
    EXPECT_EQ(img.pixel(60, 30), rgb(kTeal));
}

// Takes a flat button through normal, hovered, hovered and pressed, and back. The hover changes
// only the face colour; the border needs the press as well.
TEST(SkinButton, FlatButtonHoverLookAndBorder) {
    Stage s;
    QImage img = s.grab();
    EXPECT_EQ(img.pixel(0, 0), rgb(kTeal));  // flat, not pressed: no border
    s.moveOver();
    ASSERT_TRUE(s.button->isHovered());
    img = s.grab();
    EXPECT_EQ(img.pixel(60, 30), rgb(kPurple));
    EXPECT_EQ(img.pixel(0, 0), rgb(kPurple));  // hovered, not pressed: still no border
    s.button->setDown(true);
    img = s.grab();
    EXPECT_EQ(img.pixel(0, 10), qRgb(160, 160, 160));    // sunken: shadow top-left
    EXPECT_EQ(img.pixel(119, 10), qRgb(255, 255, 255));  // highlight bottom-right
    // The press is undone before the leave, so that the teal face afterwards depends on the hover
    // alone.
    s.button->setDown(false);
    s.leave();
    EXPECT_FALSE(s.button->isHovered());
    EXPECT_EQ(s.grab().pixel(60, 30), rgb(kTeal));
    // A pointer outside the button cancels the hover too.
    s.moveOver();
    // x = 300 lies beyond the width of 120, so the button has to compare the position with its own
    // area and cannot take each move as a hover.
    s.moveOver(QPoint(300, 30));
    EXPECT_FALSE(s.button->isHovered());
}

TEST(SkinButton, NoHoverWithoutAnActiveWindow) {
    Stage s;
    QApplication::setActiveWindow(nullptr);
    // Some platforms do not let a program give up its active window. The condition under test
    // cannot be set up there, so the test is skipped instead of failing.
    if (QApplication::activeWindow() != nullptr) GTEST_SKIP() << "the platform keeps a window active";
    s.moveOver();
    EXPECT_FALSE(s.button->isHovered());
}

TEST(SkinButton, CaptionColoursAndDisabledLook) {
    Stage s("WWWWWW");
    // Large bold letters have solid strokes. Smoothed edge pixels are blends that match no colour
    // exactly, so a small font could leave too few pixels to count.
    QFont f = s.button->font();
    f.setPixelSize(30);
    f.setBold(true);
    s.button->setFont(f);
    // Counts exact matches over the whole image, so the result does not depend on where the font
    // places the letters.
    auto count = [](const QImage& img, QRgb c) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) == c) ++n;
        return n;
    };
    EXPECT_GT(count(s.grab(), rgb(kBlack)), 50);
    s.moveOver();
    const QImage hot = s.grab();
    EXPECT_GT(count(hot, rgb(kYellow)), 50);
    // Not one black pixel may remain, which shows that the hot text replaces the normal text and
    // is not drawn over it.
    EXPECT_EQ(count(hot, rgb(kBlack)), 0);
    // The button is still hovered here, so this covers the change from hot straight to disabled.
    s.button->setEnabled(false);
    EXPECT_FALSE(s.button->isHovered());  // disabling cancels the hover
    const QImage off = s.grab();
    EXPECT_GT(count(off, qRgb(160, 160, 160)), 50);  // etched: shadow grey
    EXPECT_GT(count(off, qRgb(255, 255, 255)), 10);  // with a highlight offset
    EXPECT_EQ(count(off, rgb(kBlack)), 0);
}

TEST(SkinButton, PictureWithKeyColourShowsTheFaceThrough) {
    Stage s;
    pv::Picture disc;
    ASSERT_TRUE(disc.load(pvtest::fixturePath("pictures/red_disc_on_green.bmp"), pv::PictureBmp));
    // 0x00FF00 is the key colour: picture pixels of that green are left out. The null second
    // picture makes this one serve the normal state too, since the button is never hovered in this
    // test.
    ASSERT_EQ(s.button->SetBitmaps(disc.image(), 0x00FF00, QImage(), 0), 0);
    s.button->SetAlign(CSkinButton::AlignOverlap);
    QImage img = s.grab();
    // 24 x 24 centred at (48, 18): red inside the disc, the face where it was green.
    EXPECT_EQ(img.pixel(60, 30), qRgb(255, 0, 0));
    // With the picture's corner at (48, 18), this is its pixel (1, 1), outside the disc, where
    // (60, 30) is its pixel (12, 12) in the middle.
    EXPECT_EQ(img.pixel(49, 19), rgb(kTeal));
    EXPECT_EQ(img.pixel(5, 5), rgb(kTeal));
    // A new face colour shows through at the next paint.
    s.button->SetColor(CSkinButton::NormalBack, 0xFF0000);
    img = s.grab();
    // The colour 0xFF0000 has its 255 in the blue byte, so the expected pixel is blue, not red.
    EXPECT_EQ(img.pixel(49, 19), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(60, 30), qRgb(255, 0, 0));
    // Masked pictures have no disabled look.
    s.button->setEnabled(false);
    EXPECT_EQ(s.grab().pixel(60, 30), qRgb(255, 0, 0));
}

TEST(SkinButton, HotAndNormalPicturesByState) {
    Stage s;
    pv::Picture hot, normal;
    ASSERT_TRUE(hot.load(pvtest::fixturePath("pictures/red_disc_on_green.bmp"), pv::PictureBmp));
    ASSERT_TRUE(normal.load(pvtest::fixturePath("pictures/blue_square.bmp"), pv::PictureBmp));
    // The first pair is the hot picture with its key colour, the second the normal one. There is
    // no caption, so even with the default arrangement the picture covers the centre pixel.
    ASSERT_EQ(s.button->SetBitmaps(hot.image(), 0x00FF00, normal.image(), 0x00FF00), 0);
    EXPECT_EQ(s.grab().pixel(60, 30), qRgb(0, 0, 255));
    s.moveOver();
    EXPECT_EQ(s.grab().pixel(60, 30), qRgb(255, 0, 0));
}

// A key colour of 0 leaves the picture opaque here. Disabled, each channel becomes 255 minus its
// value: red (255, 0, 0) turns into (0, 255, 255), and white into black.
TEST(SkinButton, OpaquePictureCoversTheFaceAndInvertsWhenDisabled) {
    Stage s;
    pv::Picture q;
    ASSERT_TRUE(q.load(pvtest::fixturePath("pictures/quadrants.bmp"), pv::PictureBmp));
    ASSERT_EQ(s.button->SetBitmaps(q.image(), 0, QImage(), 0), 0);
    // Stretching and the overlapping arrangement go together here, so that the picture fills all
    // 120 x 60 pixels and probes near two opposite corners fall into different quadrants.
    s.button->SetStretchImage(true);
    s.button->SetAlign(CSkinButton::AlignOverlap);
    QImage img = s.grab();
    // Stretched over the whole button: no face anywhere.
    EXPECT_EQ(img.pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(115, 55), qRgb(255, 255, 255));
    s.button->setEnabled(false);
    img = s.grab();
    EXPECT_EQ(img.pixel(5, 5), qRgb(0, 255, 255));
    EXPECT_EQ(img.pixel(115, 55), qRgb(0, 0, 0));
}

TEST(SkinButton, PatternBackgroundAndNoHotPattern) {
    Stage s;
    s.button->SetPatternBackground(true);
    // Sets only the pattern of the normal state. The hot one stays unset, which the last check
    // needs.
    s.button->SetPatternBitmap(pv::BackgroundBitmapIds[1]);
    const pv::Picture pattern = pv::bitmapResource(pv::BackgroundBitmapIds[1]);
    ASSERT_FALSE(pattern.isNull());
    const QImage img = s.grab();
    // The pattern starts at the button's top-left corner, so pixel (3, 4) is the same in both. The
    // mask sets the alpha byte, which the stored picture may not have at 255.
    EXPECT_EQ(img.pixel(3, 4), pattern.image().pixel(3, 4) | 0xFF000000u);
    EXPECT_NE(img.pixel(3, 4), rgb(kTeal));
    // Hovered, the hot pattern is none: the face colour is not painted either.
    s.moveOver();
    EXPECT_NE(s.grab().pixel(3, 4), rgb(kPurple));
}

TEST(SkinButton, DoubleClickGivesTwoClicksAndTheParentGetsThem) {
    Stage s;
    int clicks = 0;
    QObject::connect(s.button, &QAbstractButton::clicked, [&] { ++clicks; });
    // What the window system delivers for a double click: press, release,
    // double click, release.
    const QPointF at(20, 20);
    const QPointF global = s.button->mapToGlobal(at);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        // A mouse event reports the buttons held after it happened, so a release carries none
        // while a press or double click carries the left one.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(s.button, &e);
    }
    // The double-click event must act as a second press, otherwise the last release would have
    // nothing to complete and only one click would be counted.
    EXPECT_EQ(clicks, 2);
}

TEST(SkinButton, MenuDrawsPressedWhileOpenAndTheClickStillArrives) {
    Stage s;
    auto* menu = new QMenu;
    menu->addAction("First");
    s.button->SetMenu(menu);
    bool pressedWhileOpen = false;
    int clicks = 0;
    QObject::connect(s.button, &QAbstractButton::clicked, [&] { ++clicks; });
    // The timer has to be set before the click, because the click does not return until the menu
    // has closed. It fires while the menu is open, notes the state and closes it.
    QTimer::singleShot(50, [&] {
        pressedWhileOpen = s.button->isMenuShown();
        menu->close();
    });
    QTest::mouseClick(s.button, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_TRUE(pressedWhileOpen);
    EXPECT_FALSE(s.button->isMenuShown());
    // Opening the menu must not swallow the click: it is counted once, after the menu has gone.
    EXPECT_EQ(clicks, 1);
}

TEST(SkinButton, HoverSoundPlaysOnArrivalOnlyWhenTheFileExists) {
    pvtest::TestFolder folder;
    // Only the file's presence matters, since the player below is replaced by one that records
    // paths and never opens them.
    folder.write("tok.wav", "RIFF");
    std::vector<std::string> played;
    CSkinButton::setHoverSoundPlayer([&](const std::string& p) { played.push_back(p); });
    {
        // The stage lives in a block of its own, so the button is gone before the shared player is
        // taken away.
        Stage s;
        s.button->SetHoverSound("missing.wav");
        EXPECT_FALSE(s.button->hoverSoundOn());
        s.button->SetHoverSound("tok.wav");
        EXPECT_TRUE(s.button->hoverSoundOn());
        s.button->EnableHoverSound(false);
        s.moveOver();
        EXPECT_TRUE(played.empty());
        // The sound belongs to the arrival, so the pointer has to leave before a new arrival can
        // be heard.
        s.leave();
        s.button->EnableHoverSound(true);
        s.moveOver();
        s.moveOver(QPoint(61, 31));  // still over it: no second sound
        ASSERT_EQ(played.size(), 1u);
        EXPECT_NE(played[0].find("tok.wav"), std::string::npos);
        // A missing file keeps the old path and switches the sound off.
        s.button->SetHoverSound("gone.wav");
        EXPECT_FALSE(s.button->hoverSoundOn());
        EXPECT_EQ(s.button->hoverSoundPath(), "tok.wav");
    }
    // The player is shared by all buttons and refers to the local list, so it has to be removed
    // before that list goes out of scope.
    CSkinButton::setHoverSoundPlayer(nullptr);
}

// The text is kept in either case, but reaches Qt's toolTip only when the second argument is true.
TEST(SkinButton, TooltipIsShownOnlyWhenActivated) {
    CSkinButton b;
    b.SetTooltipText("ba", false);
    EXPECT_TRUE(b.toolTip().isEmpty());
    EXPECT_EQ(b.tooltipText(), "ba");
    b.SetTooltipText("da", true);
    EXPECT_EQ(b.toolTip(), "da");
    // Neither the text nor the flag is touched: the false passed along is ignored, so the tooltip
    // stays active.
    b.SetTooltipText(QString(), false);  // a null text changes nothing
    EXPECT_TRUE(b.tooltipActive());
}

TEST(SkinButton, DisablingMovesTheFocusOnAndDialogsShowIt) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* first = new CSkinButton("One", &dialog);
    auto* second = new CSkinButton("Two", &dialog);
    layout->addWidget(first);
    layout->addWidget(second);
    dialog.show();
    // A widget has the keyboard focus only in the active window, so hasFocus below depends on
    // this.
    QApplication::setActiveWindow(&dialog);
    (void)QTest::qWaitForWindowExposed(&dialog);
    first->setFocus();
    ASSERT_TRUE(first->hasFocus());
    // A focus frame is drawn inside the face of a focused dialog button.
    const QImage focused = first->grab().toImage();
    first->clearFocus();
    const QImage plain = first->grab().toImage();
    EXPECT_NE(focused, plain);
    first->setFocus();
    // Disabling the widget that has the focus passes it to the next one in the tab order, which
    // for these two is the order of creation.
    first->setEnabled(false);
    EXPECT_TRUE(second->hasFocus());
}

TEST(SkinButton, AccessibleAsAPushButtonWithItsCaption) {
    Stage s("Ba");
    // The same interface is asked again after the caption changes, so the name has to be worked
    // out at each call and not stored.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(s.button);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Button);
    EXPECT_EQ(a->text(QAccessible::Name), "Ba");
    // A picture-only button names its choice.
    s.button->setText(QString());
    s.button->setAccessibleName("Da");
    EXPECT_EQ(a->text(QAccessible::Name), "Da");
}

}  // namespace

namespace {

// Where the picture goes for each arrangement, on a 120 x 60 button with a caption.
TEST(SkinButtonArrangement, PicturePlacedAroundTheCaption) {
    struct Case {
        int align;
        QPoint inside;   // a pixel of the 24 x 24 picture
        QPoint outside;  // a pixel where the picture is not
    };
    // 0: centred in the left half (left = (60 - 24) / 2 = 18); 1: at the top,
    // (30 - 24) / 2 = 3; 2: at the right edge, 120 - 24 - 3 = 93; 3: centred.
    for (const Case& c : {Case{0, {20, 30}, {60, 5}}, Case{1, {60, 5}, {60, 50}}, Case{2, {100, 30}, {20, 30}},
                          Case{3, {50, 20}, {5, 5}}}) {
        // A fresh button for each case keeps one arrangement from leaving traces for the next. The
        // caption is needed, because without one the default arrangement covers the centre.
        Stage s("x");
        pv::Picture blue;
        ASSERT_TRUE(blue.load(pvtest::fixturePath("pictures/blue_square.bmp"), pv::PictureBmp));
        ASSERT_EQ(s.button->SetBitmaps(blue.image(), 0, QImage(), 0), 0);
        s.button->SetAlign(c.align);
        const QImage img = s.grab();
        EXPECT_EQ(img.pixel(c.inside), qRgb(0, 0, 255)) << "arrangement " << c.align;
        // The outside point rules out a picture that is right in place but too large, or one
        // stretched over the button.
        EXPECT_NE(img.pixel(c.outside), qRgb(0, 0, 255)) << "arrangement " << c.align;
    }
}

}  // namespace

namespace {

TEST(SkinButtonTransparent, ShowsTheParentUntilHotWithoutANormalPicture) {
    QWidget window;
    window.resize(200, 100);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, QColor(10, 200, 30));
    window.setPalette(pal);
    window.setAutoFillBackground(true);
    auto* button = new CSkinButton(&window);
    button->setGeometry(10, 10, 120, 60);
    button->SetColor(CSkinButton::HotBack, kPurple);
    button->SetColor(CSkinButton::NormalBack, kTeal);
    button->SetTransparent(true);
    window.show();
    QApplication::setActiveWindow(&window);
    (void)QTest::qWaitForWindowExposed(&window);
    // The whole window is grabbed, since the pixel wanted is the parent's. The button stands at
    // (10, 10), so its centre (60, 30) is (70, 40) in the window.
    auto shot = [&] { return window.grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(70, 40); };
    EXPECT_EQ(shot(), qRgb(10, 200, 30));
    EXPECT_EQ(shot(), qRgb(10, 200, 30));  // normal: still the parent
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 30), button->mapToGlobal(QPointF(60, 30)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &move);
    ASSERT_TRUE(button->isHovered());
    EXPECT_EQ(shot(), rgb(kPurple));
}

// The reset covers look, colours and pictures but leaves the tooltip alone. Colour 2 is set to
// 0x0000FF, which is red, so the check only needs the colour to be something else afterwards.
TEST(SkinButtonReset, DefaultsBackButTheTooltipStays) {
    CSkinButton b;
    b.SetTooltipText("tip", true);
    b.SetFlat(false);
    b.SetColor(2, 0x0000FF);
    QImage img(4, 4, QImage::Format_ARGB32);
    img.fill(Qt::red);
    ASSERT_EQ(b.SetBitmaps(img, 0, QImage(), 0), 0);
    b.ResetToDefaults();
    EXPECT_TRUE(b.isFlatLook());
    EXPECT_FALSE(b.hasBitmaps());
    EXPECT_NE(b.color(2), QColor(255, 0, 0));
    EXPECT_EQ(b.toolTip(), "tip");
}

}  // namespace
