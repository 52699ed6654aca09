/*
 * Paints a push button by hand, with flat, transparent, patterned, icon and picture looks, and
 * handles its hover state, hover sound and popup menu. Setters store state and in many cases
 * schedule a paint; paintEvent then settles the pressed and disabled state and draws face,
 * picture, border and caption in that order. The picture step narrows a shared ImageBox to the
 * space left for the caption, so it has to come first. Derived classes can replace the face and
 * the pressed border through OnDrawBackground and OnDrawBorder. Mouse, focus and window events
 * reach the hover flag through trackHover and CancelHover.
 */
#include "frame/ui/SkinButton.h"

#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>
#include <map>
#include <memory>

#include "audio/WaveSound.h"
#include "document/SystemColors.h"
#include "platform/Path.h"
#include "platform/ui/Picture.h"

namespace {

// The classic desktop colours the border is drawn with.
const QColor kHighlight = pv::colorFromRef(pv::ButtonHighlightColor);
const QColor kLight3d(227, 227, 227);
const QColor kShadow = pv::colorFromRef(pv::ButtonShadowColor);
const QColor kDarkShadow(105, 105, 105);
const QColor kFace = pv::colorFromRef(pv::ButtonFaceColor);
const QColor kText(0, 0, 0);

// The hover sound plays through the program's wave output, one sound at a
// time, asynchronously; the image stays alive until the next sound replaces it.
void playThroughWaveOutput(const std::string& path) {
    static CWaveSound sound;
    // Stopped before loading, because Load replaces the image that may still be playing. If
    // loading fails, the button stays silent.
    CWaveSound::Stop();
    if (sound.Load(path)) sound.Play(true, false);
}

CSkinButton::SoundPlayer& soundPlayer() {
    static CSkinButton::SoundPlayer player = playThroughWaveOutput;
    return player;
}

// Pattern pictures are read once per resource id.
const pv::Picture& patternPicture(int id) {
    // A picture that failed to load is cached too and is not tried again. References into a
    // std::map stay valid while it grows, so callers may hold the result.
    static std::map<int, pv::Picture> cache;
    auto it = cache.find(id);
    if (it == cache.end()) it = cache.emplace(id, pv::bitmapResource(id)).first;
    return it->second;
}

QImage inverted(const QImage& img) {
    // With an alpha channel in a known place, InvertRgb flips the colours and leaves the
    // transparency alone.
    QImage out = img.convertToFormat(QImage::Format_ARGB32);
    out.invertPixels(QImage::InvertRgb);
    return out;
}

// Both ends count: 2..4 fills three pixels. A reversed range, as on a very small button, draws
// nothing.
void hLine(QPainter& p, int x0, int x1, int y, const QColor& c) {  // x0..x1 inclusive
    if (x1 >= x0) p.fillRect(x0, y, x1 - x0 + 1, 1, c);
}
void vLine(QPainter& p, int x, int y0, int y1, const QColor& c) {  // y0..y1 inclusive
    if (y1 >= y0) p.fillRect(x, y0, 1, y1 - y0 + 1, c);
}

}  // namespace

CSkinButton::CSkinButton(QWidget* parent) : QPushButton(parent) { init(); }

CSkinButton::CSkinButton(const QString& text, QWidget* parent) : QPushButton(text, parent) { init(); }

CSkinButton::~CSkinButton() {
    // The button owns its menu, see SetMenu.
    if (menu_) delete menu_.data();
}

void CSkinButton::init() {
    // Without tracking, move events arrive only while a mouse button is held, and trackHover could
    // not follow the bare pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, true);
    // The face is never erased before painting: the paint decides what shows.
    setAutoFillBackground(false);
    SetDefaultColors(false);
    connect(this, &QAbstractButton::clicked, this, &CSkinButton::onClicked);
}

void CSkinButton::ResetToDefaults() {
    // Schedules no paint, so the new look appears at the next one. The attached menu is deleted,
    // while caption and tooltip stay as they are.
    hover_ = pressed_ = disabled_ = menuShown_ = false;
    parentSnapshot_ = false;
    flat_ = true;
    transparent_ = false;
    align_ = 0;
    SetDefaultColors(false);
    pattern_ = false;
    normalPattern_ = hotPattern_ = -1;
    stretch_ = false;
    composeEveryPaint_ = false;
    FreeImages(true);
    SetHoverCursor(0, false);
    hoverSoundPath_.clear();
    hoverSoundOn_ = false;
    SetMenu(nullptr, false);
}

// ---- images ---------------------------------------------------------------

int CSkinButton::SetIconsById(int hotId, int normalId) {
    const QPixmap hot = QPixmap::fromImage(pv::bitmapResource(hotId).image());
    const QPixmap normal = normalId ? QPixmap::fromImage(pv::bitmapResource(normalId).image()) : QPixmap();
    return SetIcons(hot, normal);
}

// Slot 0 holds the hot icon, slot 1 the normal one, which may be null. Icons and bitmaps replace
// each other, as FreeImages clears both kinds. Without a hot icon the result is 1 and the former
// images are gone.
int CSkinButton::SetIcons(const QPixmap& hotIcon, const QPixmap& normalIcon) {
    FreeImages(true);
    if (hotIcon.isNull()) {
        FreeImages(true);
        return 1;
    }
    icons_[0] = hotIcon;
    icons_[1] = normalIcon;
    update();
    return 0;
}

int CSkinButton::SetBitmapsById(int hotId, std::uint32_t hotTransparent, int normalId,
                                std::uint32_t normalTransparent) {
    const pv::Picture hot = pv::bitmapResource(hotId);
    const pv::Picture normal = normalId ? pv::bitmapResource(normalId) : pv::Picture();
    return SetBitmaps(hot.image(), hotTransparent, normal.image(), normalTransparent);
}

// Returns 0 on success, 1 without a hot picture and 2 if a mask could not be made; after a failure
// the button has no images at all. A null normal picture is allowed, and the hot one then serves
// both states.
int CSkinButton::SetBitmaps(const QImage& hotBitmap, std::uint32_t hotTransparent, const QImage& normalBitmap,
                            std::uint32_t normalTransparent) {
    FreeImages(true);
    if (hotBitmap.isNull()) return 1;
    const QImage* sources[2] = {&hotBitmap, &normalBitmap};
    const std::uint32_t keys[2] = {hotTransparent, normalTransparent};
    for (int k = 0; k < 2; ++k) {
        if (sources[k]->isNull()) continue;
        BitmapRecord& rec = bitmaps_[static_cast<size_t>(k)];
        rec.image = sources[k]->convertToFormat(QImage::Format_ARGB32);
        rec.transparent = keys[k];
        // A key of 0 means an opaque picture, so black cannot serve as the transparent colour.
        if (keys[k] != 0) {
            // Also blackens the key pixels in rec.image, so keyed has to be copied afterwards.
            const QImage mask = CreateBitmapMask(rec.image, keys[k]);
            if (mask.isNull()) {
                FreeImages(true);
                return 2;
            }
            // Where the mask is set the button's own pixels show through.
            rec.keyed = rec.image;
            // Writing through scanLine detaches keyed from rec.image: keyed gets pixels with alpha
            // 0, while image keeps its opaque ones.
            for (int y = 0; y < rec.keyed.height(); ++y) {
                QRgb* line = reinterpret_cast<QRgb*>(rec.keyed.scanLine(y));
                for (int x = 0; x < rec.keyed.width(); ++x)
                    if (mask.pixelIndex(x, y) == 1) line[x] = 0;
            }
        }
    }
    update();
    return 0;
}

void CSkinButton::FreeImages(bool /*destroy*/) {
    // Qt images are values: releasing them is all there is to destroying them.
    icons_ = {};
    bitmaps_ = {};
}

// Returns a one-bit mask with 1 where the key colour was, and changes the caller's bitmap: those
// pixels turn black but keep their alpha. With green as the key, 0xFF00FF00 sets the bit and
// becomes 0xFF000000. A null result means there was no bitmap or the mask could not be allocated.
QImage CSkinButton::CreateBitmapMask(QImage& bitmap, std::uint32_t transparentColour) {
    if (bitmap.isNull()) return {};
    // The loop below reads each pixel as one 32-bit word, so other formats are converted first.
    if (bitmap.format() != QImage::Format_ARGB32 && bitmap.format() != QImage::Format_RGB32)
        bitmap = bitmap.convertToFormat(QImage::Format_ARGB32);
    QImage mask(bitmap.size(), QImage::Format_Mono);
    if (mask.isNull()) return {};
    mask.setColor(0, qRgb(0, 0, 0));
    mask.setColor(1, qRgb(255, 255, 255));
    mask.fill(0);
    const QRgb key = pv::colorFromRef(transparentColour).rgb() & 0x00FFFFFFu;
    for (int y = 0; y < bitmap.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
        for (int x = 0; x < bitmap.width(); ++x) {
            // Alpha is left out of the comparison, so a pixel matches by colour alone.
            if ((line[x] & 0x00FFFFFFu) == key) {
                mask.setPixel(x, y, 1);
                line[x] = (line[x] & 0xFF000000u);
            }
        }
    }
    return mask;
}

// ---- look -----------------------------------------------------------------

int CSkinButton::SetFlat(bool on, bool repaint) {
    flat_ = on;
    // trackHover and CancelHover do nothing on a button that isn't flat, so a hover flag left on
    // here would stay on.
    if (!on) hover_ = false;
    if (repaint) update();
    return 0;
}

int CSkinButton::SetAlign(int arrangement, bool repaint) {
    // Out of range returns 4 and keeps the former arrangement.
    if (arrangement < 0 || arrangement > 4) return 4;
    align_ = arrangement;
    if (repaint) update();
    return 0;
}

int CSkinButton::SetColor(int slot, std::uint32_t colour, bool repaint) {
    // Slots run from 0 to 5; anything else returns 3 and changes nothing.
    if (slot < 0 || slot > 5) return 3;
    colors_[static_cast<size_t>(slot)] = pv::colorFromRef(colour);
    if (repaint) update();
    return 0;
}

int CSkinButton::SetDefaultColors(bool repaint) {
    // Even slots are backgrounds and odd ones text: 0, 2 and 4 get the face colour, 1, 3 and 5
    // black.
    for (size_t k = 0; k < colors_.size(); ++k) colors_[k] = (k % 2 == 0) ? kFace : kText;
    if (repaint) update();
    return 0;
}

QColor CSkinButton::color(int slot) const {
    return (slot >= 0 && slot <= 5) ? colors_[static_cast<size_t>(slot)] : QColor();
}

void CSkinButton::SetTransparent(bool on) {
    transparent_ = on;
    // Makes the next transparent paint count as the first one again, see drawFace.
    parentSnapshot_ = false;
    update();
}

// Sets the flag alone: no paint is scheduled and the first-paint state is kept, unlike
// SetTransparent.
void CSkinButton::SetTransparentFlag(bool on) { transparent_ = on; }

void CSkinButton::SetPatternBackground(bool on) {
    pattern_ = on;
    update();
}

void CSkinButton::SetPatternBitmap(int normalId) {
    normalPattern_ = normalId;
    // -1 stands for no pattern, so OnDrawBackground leaves the hot face unpainted.
    hotPattern_ = -1;
    update();
}

void CSkinButton::SetPatternBitmaps(int normalId, int hotId) {
    normalPattern_ = normalId;
    hotPattern_ = hotId;
    update();
}

// Schedules no paint; the picture changes at the next one.
void CSkinButton::SetStretchImage(bool on) { stretch_ = on; }
void CSkinButton::SetBitmapComposeMode(bool on) { composeEveryPaint_ = on; }
void CSkinButton::Redraw() { update(); }

// ---- behaviour --------------------------------------------------------------

int CSkinButton::SetHoverCursor(int cursorId, bool /*repaint*/) {
    // Reset first, so that id 0 and a picture that fails to load (result 1) both leave the
    // inherited cursor and an id of 0.
    cursorId_ = 0;
    unsetCursor();
    if (cursorId == 0) return 0;
    pv::Picture pic;
    if (!pic.load(pv::cursorResourcePath(cursorId), pv::PictureBmp)) return 1;
    // Green is the cursor pictures' transparent colour; the hot spot is the fingertip.
    const QPixmap pixmap = QPixmap::fromImage(pic.keyedImage(qRgb(0, 255, 0)));
    // A picture 32 pixels wide gets its hot spot at column 12 of the top row.
    const int hotX = pixmap.width() * 3 / 8;
    setCursor(QCursor(pixmap, hotX, 0));
    cursorId_ = cursorId;
    return 0;
}

void CSkinButton::SetTooltipText(const QString& text, bool activate) {
    // A null string keeps the current tip, whereas an empty one replaces it. With activate off the
    // text is remembered, but Qt is given an empty tip.
    if (text.isNull()) return;
    tipText_ = text;
    tipActive_ = activate;
    // Long tips wrap at about 400 pixels.
    const QString shown = text.size() > 60 ? QStringLiteral("<p style='white-space:pre-wrap'>%1</p>")
                                                 .arg(text.toHtmlEscaped())
                                           : text;
    setToolTip(activate ? shown : QString());
}

void CSkinButton::SetHoverSound(const std::string& path) {
    const std::string resolved = pv::path::resolve(path);
    if (!path.empty() && pv::path::exists(resolved)) {
        // Kept as passed in and resolved again at each use. If the file doesn't exist, only the
        // switch goes off and the former path stays, so EnableHoverSound can turn the earlier
        // sound on again.
        hoverSoundPath_ = path;
        hoverSoundOn_ = true;
    } else {
        hoverSoundOn_ = false;
    }
}

void CSkinButton::EnableHoverSound(bool on) {
    hoverSoundOn_ = on && !hoverSoundPath_.empty() && pv::path::exists(pv::path::resolve(hoverSoundPath_));
}

int CSkinButton::SetMenu(QMenu* menu, bool repaint) {
    // The button takes ownership, so a former menu is deleted here. Passing the current menu again
    // keeps it alive.
    if (menu_ && menu_.data() != menu) delete menu_.data();
    menu_ = nullptr;
    menuShown_ = false;
    if (menu) menu_ = menu;
    if (repaint) update();
    return 0;
}

void CSkinButton::setHoverSoundPlayer(SoundPlayer player) {
    soundPlayer() = player ? std::move(player) : SoundPlayer(playThroughWaveOutput);
}

void CSkinButton::PlayButtonSound(const std::string& path) { soundPlayer()(pv::path::resolve(path)); }

void CSkinButton::CancelHover() {
    if (flat_ && hover_) {
        hover_ = false;
        update();
    }
}

// Only flat buttons have a hover state. The flag changes on entering and leaving, not on every
// move, so the sound plays once per entry.
void CSkinButton::trackHover(const QPointF& pos, bool leftHeld) {
    // With the left button held, hover can end but not begin: a drag that started elsewhere and
    // crosses this button doesn't light it.
    if (leftHeld && !hover_) return;
    if (!flat_) return;
    // No active window means that another program is in front; the button then drops its hover
    // look even under the pointer.
    if (rect().contains(pos.toPoint()) && QApplication::activeWindow() != nullptr) {
        if (!hover_) {
            hover_ = true;
            if (hoverSoundOn_) soundPlayer()(pv::path::resolve(hoverSoundPath_));
            update();
        }
    } else {
        CancelHover();
    }
}

void CSkinButton::mouseMoveEvent(QMouseEvent* event) {
    QPushButton::mouseMoveEvent(event);
    trackHover(event->position(), (event->buttons() & Qt::LeftButton) != 0);
}

void CSkinButton::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    // Lights the button on entry, without waiting for the first move.
    trackHover(event->position(), (QApplication::mouseButtons() & Qt::LeftButton) != 0);
}

void CSkinButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    CancelHover();
}

void CSkinButton::focusOutEvent(QFocusEvent* event) {
    QPushButton::focusOutEvent(event);
    CancelHover();
}

void CSkinButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    switch (event->type()) {
    case QEvent::EnabledChange:
        // Qt itself moves the focus on to the next tab stop of a disabled button.
        if (!isEnabled()) CancelHover();
        break;
    case QEvent::ActivationChange:
        if (!isActiveWindow()) CancelHover();
        break;
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        // The parent's look may have changed as well, so a transparent button starts again with a
        // paint that shows only the parent.
        parentSnapshot_ = false;
        break;
    default:
        break;
    }
}

bool CSkinButton::event(QEvent* event) {
    // Reporting the event as handled keeps the base class from showing a tip that is switched off.
    if (event->type() == QEvent::ToolTip && !tipActive_) return true;
    return QPushButton::event(event);
}

void CSkinButton::onClicked() {
    if (!menu_) return;
    // Keeps the button looking pressed while the menu is open, since paintEvent takes pressed_
    // from this flag too.
    menuShown_ = true;
    // Paints at once, where update() would wait for the event loop, so the pressed look is there
    // before the menu opens.
    repaint();
    // exec runs its own event loop, and a menu command may delete this button. The guard then
    // turns null, and no member may be touched any more.
    QPointer<CSkinButton> self(this);
    menu_->exec(mapToGlobal(rect().bottomLeft() + QPoint(0, 1)));
    if (!self) return;
    menuShown_ = false;
    update();
}

// ---- painting -------------------------------------------------------------

void CSkinButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    // Right and bottom lie just outside the box: a button of 80 by 20 gives 0, 0, 80, 20, where
    // QRect::right() would be 79.
    ImageBox c{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};

    // 1. state at this paint
    pressed_ = isDown() || menuShown_;
    // Both flags are settled before any drawing, because the methods called below read them.
    disabled_ = !isEnabled();

    // 2. a non-flat default button is framed in black
    QRect f = r;
    if (!flat_ && isDefault()) {
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size, hence the
        // -1. The face and border then move inside the frame.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        f = r.adjusted(1, 1, -1, -1);
    }

    // 3. + 4. the face
    const int s = stateIndex();
    const BitmapRecord& own = bitmaps_[static_cast<size_t>(s)];
    // An opaque picture for this state replaces the face. If the hot picture merely stands in for
    // a missing normal one, own is empty and the face is painted beneath it.
    const bool opaqueCovers = own.exists() && own.transparent == 0;
    if (!opaqueCovers) drawFace(p, f);

    // 5., 6. icon or picture
    if (!icons_[0].isNull()) drawIconImage(p, c);
    if (bitmaps_[0].exists()) drawBitmapImage(p, c);

    // 7. border
    if (pressed_ && flat_) {
        // A flat button has a border only while pressed; hovering alone shows none.
        OnDrawBorder(p, f);
    } else if (pressed_ && !flat_) {
        p.setPen(kShadow);
        p.setBrush(Qt::NoBrush);
        p.drawRect(f.adjusted(0, 0, -1, -1));
    } else if (!pressed_ && !flat_ && !transparent_) {
        draw3dEdges(p, f);
    }

    // 8. caption
    drawCaption(p, c);

    // Keyboard users of dialogs need to see where the focus is.
    if (hasFocus() && qobject_cast<QDialog*>(window())) {
        // State index 0 is the hot look, so the dotted line takes the same colour slot as the
        // caption in that state.
        QPen pen(colors_[static_cast<size_t>(s == 0 ? HotText : NormalText)], 1, Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(3, 3, -4, -4));
    }
}

void CSkinButton::drawFace(QPainter& p, const QRect& f) {
    if (!transparent_) {
        OnDrawBackground(p, f);
        return;
    }
    // Transparent look: the parent's pixels lie under the button already; the
    // first paint shows only them, later hot paints without a normal picture
    // show the face.
    if (!parentSnapshot_) {
        parentSnapshot_ = true;
        return;
    }
    // With a normal picture present, the hot state leaves the face out as well, and the parent's
    // pixels stay visible around the picture.
    if ((hover_ || pressed_) && !bitmaps_[1].exists()) OnDrawBackground(p, f);
}

int CSkinButton::OnDrawBackground(QPainter& p, const QRect& rect) {
    const bool hot = hover_ || pressed_;
    if (!pattern_) {
        p.fillRect(rect, colors_[hot ? HotBack : NormalBack]);
        return 0;
    }
    const int id = hot ? hotPattern_ : normalPattern_;
    // Without a usable pattern nothing is filled, not even with the background colour.
    if (id == -1) return 0;
    const pv::Picture& pic = patternPicture(id);
    if (pic.isNull()) return 0;
    // A pattern brush is anchored at the window's origin.
    p.fillRect(rect, QBrush(pic.image()));
    return 0;
}

int CSkinButton::OnDrawBorder(QPainter& p, const QRect& rect) {
    // Swapping the two colours turns the raised edge into a sunken one. The light comes from the
    // top left, and the bottom and right lines own the corners they share with the other two.
    const QColor topLeft = pressed_ ? kShadow : kHighlight;
    const QColor bottomRight = pressed_ ? kHighlight : kShadow;
    const int l = rect.left(), t = rect.top(), r = rect.left() + rect.width() - 1, b = rect.top() + rect.height() - 1;
    hLine(p, l, r - 1, t, topLeft);
    vLine(p, l, t, b - 1, topLeft);
    hLine(p, l, r, b, bottomRight);
    vLine(p, r, t, b, bottomRight);
    return 0;
}

void CSkinButton::draw3dEdges(QPainter& p, const QRect& f) {
    // L, T, R, B as a rectangle's edges: R and B lie just outside.
    const int L = f.left(), T = f.top(), R = f.left() + f.width(), B = f.top() + f.height();
    // The order matters: the light lines run on into the last row and column, and the dark lines
    // drawn after them cover those ends.
    vLine(p, L, T, B - 1, kHighlight);
    hLine(p, L, R - 1, T, kHighlight);
    vLine(p, L + 1, T + 1, B - 1, kLight3d);
    hLine(p, L + 1, R - 1, T + 1, kLight3d);
    hLine(p, L, R - 1, B - 1, kDarkShadow);
    vLine(p, R - 1, T, B - 1, kDarkShadow);
    hLine(p, L + 1, R - 2, B - 2, kShadow);
    vLine(p, R - 2, T + 1, B - 2, kShadow);
}

// Places a picture of w by h inside rr and returns its box, while c is cut down to the space left
// for the caption. It has to run once per paint on a fresh c, because several branches change c
// relative to its former value.
CSkinButton::ImageBox CSkinButton::prepareImageRect(bool hasText, const QRect& rr, ImageBox& c, int w, int h,
                                                    bool bitmap) const {
    ImageBox r{rr.left(), rr.top(), rr.left() + rr.width(), rr.top() + rr.height()};
    ImageBox i = r;
    const int W = r.r - r.l;
    const int H = r.b - r.t;
    auto centreX = [&] {
        // A picture larger than the button gets a negative offset and sticks out equally on both
        // sides: W = 20 and w = 30 give -5.
        i.l = r.l + (W - w) / 2;
        i.r = i.l + w;
    };
    auto centreY = [&] {
        i.t = r.t + (H - h) / 2;
        i.b = i.t + h;
    };
    switch (align_) {
    case AlignLeft:
        if (!hasText) {
            centreX();
            centreY();
        } else {
            // A wide picture sits 3 pixels from the edge with the caption right after it; a narrow
            // one is centred in the left half. With W = 100, w = 60 gives a picture at 3 and a
            // caption from 63, and w = 20 gives a picture at 15 and a caption from (100 - 15) / 2
            // = 42.
            if (w > W / 2) {
                i.l = r.l + 3;
                c.l += w + 3;
            } else {
                i.l = r.l + (W / 2 - w) / 2;
                c.l += (r.r - i.l) / 2;
            }
            i.r = i.l + w;
            centreY();
        }
        break;
    case AlignTop:
        // A picture that is too wide keeps the full button width here, which makes drawBitmapImage
        // scale it to the button.
        if (w < W) centreX();
        if (!hasText) {
            if (h < H) centreY();
        } else if (h > H / 2) {
            i.t = r.t + 3;
            i.b = i.t + h;
            c.t += h + 3;
        } else {
            // Centres the picture in the upper half: H = 40 and h = 10 put it at 5 and start the
            // caption at 35 / 2 = 17.
            i.t = r.t + (H / 2 - h) / 2;
            i.b = i.t + h;
            c.t += (r.b - i.t) / 2;
        }
        break;
    case AlignRight:
        if (!hasText) {
            centreX();
        } else {
            // The width is taken before c.l is overwritten. With W = 100 and w = 20 the caption
            // gets 3..77 and the picture 77..97.
            c.r = (c.r - c.l) - w - 3;
            c.l = 3;
            i.l = r.r - w - 3;
            i.r = i.l + w;
            centreY();
        }
        break;
    case AlignOverlap:
        if (stretch_) {
            i = r;
            c = r;
        } else {
            centreX();
            centreY();
            // The caption is centred on the picture itself, not on the whole button.
            c = i;
        }
        break;
    case AlignTextBelow:
    default: {
        if (stretch_) {
            i = r;
            c = r;
        } else {
            // Only bitmaps give up a strip for the caption. With H = 60, a font height of 15 and h
            // = 20, the picture starts at 20, its box ends at 45 and the caption has 45..60.
            const int textHeight = (bitmap && !text().isEmpty()) ? fontMetrics().height() : 0;
            if (w < W) centreX();
            if (h < H) centreY();
            i.b = r.b - textHeight;
            c = {r.l, r.b - textHeight, r.r, r.b};
        }
        break;
    }
    }
    return i;
}

void CSkinButton::drawIconImage(QPainter& p, ImageBox& c) {
    // Without a normal icon the hot one is shown in both states.
    const int k = stateIndex() == 0 ? 0 : (!icons_[1].isNull() ? 1 : 0);
    const QPixmap& icon = icons_[static_cast<size_t>(k)];
    const ImageBox i = prepareImageRect(!text().isEmpty(), rect(), c, icon.width(), icon.height(), false);
    const QRect target(i.l, i.t, i.r - i.l, i.b - i.t);
    if (disabled_) {
        QStyleOption opt;
        opt.initFrom(this);
        p.drawPixmap(target, style()->generatedIconPixmap(QIcon::Disabled, icon, &opt));
    } else {
        p.drawPixmap(target, icon);
    }
}

void CSkinButton::drawBitmapImage(QPainter& p, ImageBox& c) {
    const int k = stateIndex() == 0 ? 0 : (bitmaps_[1].exists() ? 1 : 0);
    const BitmapRecord& rec = bitmaps_[static_cast<size_t>(k)];
    const int bw = rec.image.width(), bh = rec.image.height();
    const ImageBox i = prepareImageRect(!text().isEmpty(), rect(), c, bw, bh, true);
    // If the box is smaller than the picture in either direction, the picture is scaled to
    // stretchTarget.
    const bool fits = (i.r - i.l) >= bw && (i.b - i.t) >= bh && !stretch_;
    // A scaled picture starts at the button's corner, not at the computed box; with the text below
    // only its size comes from that box.
    const QRect stretchTarget = align_ == AlignTextBelow ? QRect(0, 0, i.r - i.l + 1, i.b - i.t + 1)
                                                         : QRect(0, 0, width() + 1, height() + 1);
    if (rec.transparent == 0) {
        // Inverting marks a disabled picture that has no caption; with a caption, the embossed
        // text does that.
        const QImage img = (disabled_ && text().isEmpty()) ? inverted(rec.image) : rec.image;
        if (fits)
            p.drawImage(i.l, i.t, img);
        else
            p.drawImage(stretchTarget, img);
        return;
    }
    // Masked: what is on the button shows where the key colour was. Composed
    // at every paint, so a change of colour or pattern always shows through.
    if (fits)
        p.drawImage(i.l, i.t, rec.keyed);
    else
        p.drawImage(stretchTarget, rec.keyed);
}

void CSkinButton::drawCaption(QPainter& p, ImageBox c) {
    const QString caption = text();
    if (caption.isEmpty()) return;
    // Moves the caption with the press. The box is a copy, so the shift ends with this call.
    if (pressed_) {
        c.l += 1;
        c.r += 1;
        c.t += 1;
        c.b += 1;
    }
    const QRect box(c.l, c.t, c.r - c.l, c.b - c.t);
    const QFontMetrics fm(font());
    QRect textRect;
    int flags = Qt::AlignHCenter | Qt::TextShowMnemonic;
    if (align_ == AlignTextBelow) {
        const QSize size = fm.size(Qt::TextSingleLine | Qt::TextShowMnemonic, caption);
        // Stands the line on the lower edge of the box. This also works for an icon, where the
        // strip has no height: bottom() + 1 is then still the button's lower edge.
        textRect = QRect(box.left() + (box.width() - size.width()) / 2, box.bottom() + 1 - size.height(),
                         size.width(), size.height());
        flags |= Qt::TextSingleLine | Qt::AlignTop;
    } else {
        // Wraps at the box width with practically no limit on height. The width is at least 1,
        // because a large picture can leave the caption no room.
        const QRect measured = fm.boundingRect(QRect(0, 0, std::max(1, box.width()), 100000),
                                               Qt::TextWordWrap | Qt::AlignHCenter | Qt::TextShowMnemonic, caption);
        // Centred by the measured height: 26 pixels of text in a box of 40 start 7 pixels down.
        textRect = QRect(box.left(), box.top() + (box.height() - measured.height()) / 2, box.width(),
                         measured.height());
        flags |= Qt::TextWordWrap | Qt::AlignTop;
    }
    p.setFont(font());
    if (disabled_) {
        // The light copy, shifted by one pixel, goes first and the grey text on top, which makes
        // the caption look engraved.
        p.setPen(kHighlight);
        p.drawText(textRect.translated(1, 1), flags, caption);
        p.setPen(kShadow);
        p.drawText(textRect, flags, caption);
        return;
    }
    const bool hot = hover_ || pressed_;
    p.setPen(colors_[hot ? HotText : NormalText]);
    p.drawText(textRect, flags, caption);
}
