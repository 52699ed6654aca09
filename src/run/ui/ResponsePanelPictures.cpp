// Pictures, fitting and fonts of the response panel, and the feedback
// pictures shown over the view.
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "document/PravolinDoc.h"
#include "platform/EventPump.h"
#include "platform/Text1252.h"
#include "platform/ui/FontMap.h"
#include "platform/ui/Picture.h"
#include "run/ui/PravolinView.h"

namespace {

// Loads pictures for the response buttons, fits button rectangles and the label font to pictures
// and captions, and lays feedback pictures over the view. The layout methods work on ButtonRects,
// and some of them also move the live button to its new rectangle. The feedback methods share
// feedbackOverlay_, which holds one label at a time: the old one is cleared before a new one is
// stored. Two of them wait or play with the picture up and take it down afterwards, provided the
// view still exists.
constexpr int kFlashMarkId = 142;

// A label over the view showing `image`; it takes no clicks.
QLabel* overlayLabel(QWidget* parent, const QImage& image, const QRect& at, const char* name) {
    // The view becomes the parent and deletes the label with itself if nobody removed it before.
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setPixmap(QPixmap::fromImage(image));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setGeometry(at);
    label->show();
    label->raise();
    return label;
}

// Width of the widest line and the summed line heights of a caption.
void measureCaption(const QFont& font, const std::string& caption, int& tw, int& th) {
    // A caption without a line break counts as one line, and so does an empty one: it gives tw 0
    // and th of one line height.
    const QFontMetrics fm(font);
    tw = 0;
    th = 0;
    const QStringList lines = pv::fromLatin(caption).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        tw = std::max(tw, fm.horizontalAdvance(line));
        th += fm.height();
    }
}

// Callers turn away paths of type -1 before they come here.
QImage loadPicture(const std::string& path) {
    pv::Picture p;
    p.load(path, pv::pictureTypeOf(path));
    return p.image();
}

}  // namespace

int CPravolinView::PictureTypeOf(const std::string& path) { return pv::pictureTypeOf(path); }

QImage CPravolinView::LoadBitmapFile(const std::string& path) const {
    if (PictureTypeOf(path) == -1) return {};
    return loadPicture(path);
}

QImage CPravolinView::LoadScaledBitmap(const std::string& path, int width, int height, int mode) const {
    if (PictureTypeOf(path) == -1) return {};
    return pv::Picture(loadPicture(path)).scaledTo(width, height, mode).image();
}

// The erosion runs before the scaling, so it works on the pixels of the file and its effect grows
// or shrinks with the picture.
QImage CPravolinView::LoadErodedScaledBitmap(const std::string& path, int width, int height, int mode) const {
    if (PictureTypeOf(path) == -1) return {};
    return pv::Picture(loadPicture(path)).eroded().scaledTo(width, height, mode).image();
}

// Only the base is scaled to width and height; the overlay goes into the AND at its own size.
QImage CPravolinView::LoadOverlaidBitmap(const std::string& basePath, const std::string& overlayPath, int width,
                                         int height, int mode) const {
    if (PictureTypeOf(basePath) == -1 || PictureTypeOf(overlayPath) == -1) return {};
    const pv::Picture base = pv::Picture(loadPicture(basePath)).scaledTo(width, height, mode);
    const pv::Picture overlay(loadPicture(overlayPath));
    return pv::Picture::combinedAnd(base, overlay).image();
}

// Only the rectangle in ButtonRects changes, not the button widget. The result is 1 for an index
// out of range too, so it does not tell whether anything was placed.
int CPravolinView::PlaceOnSpeakerCircle(int i) {
    if (i < 0 || i >= pv::MaxChoices) return 1;
    const CASIOControl& a = document().ASIOControl;
    pv::SpeakerRing ring;
    ring.SpeakerCenterX = a.SpeakerCenterX;
    ring.SpeakerCenterY = a.SpeakerCenterY;
    ring.SpeakerRadiusX = a.SpeakerRadiusX;
    ring.SpeakerRadiusY = a.SpeakerRadiusY;
    ring.SpeakerStartAngle = a.SpeakerStartAngle;
    ring.SpeakerSeparation = a.SpeakerSeparation;
    auto& r = ButtonRects[static_cast<size_t>(i)];
    r = pv::placeOnSpeakerCircle(r, i, width(), height(), ring);
    return 1;
}

// Gives 0 for an index out of range or when no button picture size is known, otherwise the result
// of the fit. Unlike FitButtonToOwnPicture it does not move the button widget.
int CPravolinView::FitButtonToPicture(int i) {
    if (i < 0 || i >= pv::MaxChoices) return 0;
    int bw = 0, bh = 0;
    if (!buttonPictureSize(bw, bh)) return 0;
    int tw = 0, th = 0;
    measureCaption(pv::FontMap::toQFont(ButtonLabelLogFont()), document().ChoiceLabels[static_cast<size_t>(i)], tw,
                   th);
    return pv::fitButtonToPicture(ButtonRects[static_cast<size_t>(i)], bw, bh, tw, th,
                                  document().PageButton.BitmapLabelMode);
}

// True means that a picture size was known, not that the button moved; the widget is touched only
// when the centering reports a change.
bool CPravolinView::CenterButtonOnPicture(int i) {
    if (i < 0 || i >= pv::MaxChoices) return false;
    int bw = 0, bh = 0;
    if (!buttonPictureSize(bw, bh)) return false;
    auto& r = ButtonRects[static_cast<size_t>(i)];
    if (pv::centerButtonOnPicture(r, bw, bh))
        if (CSkinButton* b = ResponseButton(i)) b->setGeometry(r.left, r.top, r.width(), r.height());
    return true;
}

bool CPravolinView::PackButtonsOnPictures(int left, int top, int right, int bottom) {
    return packOnPictures(left, top, right, bottom, std::clamp(document().ChoiceCount, 0, pv::MaxChoices));
}

// One rectangle more than there are choices: two choices give three interval buttons. At
// MaxChoices the extra one is dropped by the clamp, which keeps the index inside ButtonRects.
bool CPravolinView::PackIntervalButtonsOnPictures(int left, int top, int right, int bottom) {
    return packOnPictures(left, top, right, bottom, std::clamp(document().ChoiceCount + 1, 0, pv::MaxChoices));
}

bool CPravolinView::packOnPictures(int left, int top, int right, int bottom, int n) {
    const CPravolinDoc& d = document();
    if (!(d.ButtonLoadOn && d.PageButton.ShowButtonBitmaps)) return false;
    int bw = 0, bh = 0;
    if (!buttonPictureSize(bw, bh)) return false;
    const auto cells = pv::packButtonsOnPictures({left, top, right, bottom}, layoutSettings(), n, bw, bh);
    // ButtonRects is written only after this last check, so a false result leaves the earlier
    // layout whole. The loop below needs at least n cells.
    if (cells.empty()) return false;
    for (int i = 0; i < n; ++i) ButtonRects[static_cast<size_t>(i)] = cells[static_cast<size_t>(i)];
    return true;
}

int CPravolinView::FitButtonToOwnPicture(int i) {
    if (i < 0 || i >= pv::MaxChoices) return 0;
    const CPravolinDoc& d = document();
    const size_t k = static_cast<size_t>(i);
    // The clamp keeps the index below inside the table even when the choice holds no valid token.
    const int token = std::clamp(ChoiceToken[k], 0, pv::MaxTokens - 1);
    // TokenLabels is one flat list with MaxTokenTexts strings per token, and the picture path is
    // the second string of a token's group. Token 3 reads entry 3 * MaxTokenTexts + 1.
    const std::string& path = d.TokenLabels[static_cast<size_t>(token) * pv::MaxTokenTexts + 1];
    if (PictureTypeOf(path) == -1) return 0;
    const QImage pic = loadPicture(path);
    if (pic.isNull()) return 0;
    int tw = 0, th = 0;
    measureCaption(pv::FontMap::toQFont(ButtonLabelLogFont()), d.ChoiceLabels[k], tw, th);
    auto& r = ButtonRects[k];
    const int result = pv::fitButtonToPicture(r, pic.width(), pic.height(), tw, th, d.PageButton.BitmapLabelMode);
    if (CSkinButton* b = ResponseButton(i)) b->setGeometry(r.left, r.top, r.width(), r.height());
    return result;
}

void CPravolinView::FitButtonLabelFont() {
    const CPravolinDoc& d = document();
    const int n = std::clamp(d.ChoiceCount, 0, pv::MaxChoices);
    if (n == 0) return;
    // The smallest width and the smallest height are taken separately, so one font suits each
    // button. Buttons of 100 x 40 and 80 x 60 give a space of 80 x 40.
    int spaceW = ButtonRects[0].width(), spaceH = ButtonRects[0].height();
    for (int i = 1; i < n; ++i) {
        spaceW = std::min(spaceW, ButtonRects[static_cast<size_t>(i)].width());
        spaceH = std::min(spaceH, ButtonRects[static_cast<size_t>(i)].height());
    }
    int bw = 0, bh = 0;
    // An unstretched picture can be smaller than its button, so its size limits the text as well.
    if (d.PageFont.AdjustFontToButtons && d.ButtonLoadOn && !d.ButtonStretch && buttonPictureSize(bw, bh)) {
        spaceW = std::min(spaceW, bw);
        spaceH = std::min(spaceH, bh);
    }
    // Guards the divisions below. Like the other early returns, it leaves a font fitted earlier in
    // force.
    if (spaceW <= 0 || spaceH <= 0) return;
    // Always measured from the configured font, so fitting again gives the same size.
    pv::LogFont font = d.PageFont.ButtonLabelFont;
    const QFont qfont = pv::FontMap::toQFont(font);
    double ratio = 0.0;
    for (int i = 0; i < n; ++i) {
        int tw = 0, th = 0;
        measureCaption(qfont, d.ChoiceLabels[static_cast<size_t>(i)], tw, th);
        // The worst case over all captions, in either direction, decides the size.
        ratio = std::max({ratio, static_cast<double>(tw) / spaceW, static_cast<double>(th) / spaceH});
    }
    if (ratio <= 0.0) return;  // nothing to measure: keep the font
    // The tightest caption ends up at about two thirds of the space. With height -40 and a caption
    // 160 wide in a space of 200, the ratio is 0.8 and h becomes -33, which brings the caption to
    // about 132.
    int h = static_cast<int>(font.height * 0.666 / ratio);
    // The sign is kept because a negative LogFont height means character height and a positive one
    // cell height. Sizes below 12 are raised to 12, even if the text then takes more than its two
    // thirds.
    if (h > -12 && h < 0) h = -12;
    if (h >= 0 && h < 12) h = 12;
    font.height = h;
    FittedLabelFont = font;
    HasFittedLabelFont = true;
}

// ---- feedback pictures ------------------------------------------------------

void CPravolinView::ClearFeedbackPictures() {
    if (QWidget* w = feedbackOverlay_.data()) {
        w->hide();
        // Deletion waits for the event loop, so a handler still running on the label can finish;
        // hiding it first takes it off the screen at once.
        w->deleteLater();
    }
    feedbackOverlay_ = nullptr;
}

void CPravolinView::DrawFeedbackBitmap(int id) {
    // The old picture goes even when the new id has no picture.
    ClearFeedbackPictures();
    const pv::Picture pic = pv::bitmapResource(id);
    if (pic.isNull()) return;
    const int x = std::max(0, (width() - pic.width()) / 2);
    feedbackOverlay_ = overlayLabel(this, pic.image(), QRect(x, 10, pic.width(), pic.height()), "feedbackPicture");
}

void CPravolinView::MarkWhilePlaying(int id, int left, int top, int right, int bottom, int token) {
    CPravolinDoc& d = document();
    // A negative token stands for the current stimulus of the trial.
    auto play = [&d, token] { return token < 0 ? d.PlayCurrentStimulus() : d.PlayTokenStimulus(token); };
    const pv::Picture pic = pv::bitmapResource(id);
    // Without a mark the sound must still be played.
    if (pic.isNull()) {
        play();
        return;
    }
    // Centers the picture on the rectangle: left 100, right 300 and a width of 60 give x = 170,
    // with 70 free on both sides.
    const int x = std::max(0, (left + right - pic.width()) / 2);
    const int y = std::max(0, (top + bottom - pic.height()) / 2);
    const QRect area(left, top, right - left, bottom - top);
    QRect target(x, y, pic.width(), pic.height());
    pv::Picture shown = pic;
    if (area.width() < pic.width() || area.height() < pic.height()) {
        // Narrower or lower than the picture: stretched over the rectangle.
        target = area;
        shown = pic.resampled(std::max(1, area.width()), std::max(1, area.height()));
    }
    // The grab includes child widgets, so the buttons below the mark stay visible through the AND.
    const QImage under = grab(target).toImage().convertToFormat(QImage::Format_ARGB32);
    ClearFeedbackPictures();
    feedbackOverlay_ = overlayLabel(this, pv::Picture::combinedAnd(pv::Picture(under), shown).image(), target,
                                    "playingMark");
    // If the view is destroyed while the sound plays, the pointer turns null and no member is
    // touched afterwards.
    QPointer<CPravolinView> self(this);
    play();
    if (self) ClearFeedbackPictures();
}

void CPravolinView::FlashMarkOnButton(int left, int top, int right, int bottom) {
    const QRect area(left, top, right - left, bottom - top);
    // A rectangle without width or height has nothing to grab.
    if (!area.isValid()) return;
    const pv::Picture mark = pv::bitmapResource(kFlashMarkId);
    if (mark.isNull()) return;
    // What is on screen there, with the mark laid over it by AND.
    const QImage under = grab(area).toImage().convertToFormat(QImage::Format_ARGB32);
    const pv::Picture marked = pv::Picture::combinedAnd(pv::Picture(under), mark);
    ClearFeedbackPictures();
    feedbackOverlay_ = overlayLabel(this, marked.image(), area, "flashMark");
    // Within a run the wait ends with Stop and Pause like every other wait.
    QPointer<CPravolinView> self(this);
    // Noted before the wait: a flash outside a run lasts its full delay, while one inside a run
    // ends as soon as its token is no longer alive.
    const bool inRun = document().Running != 0;
    const pv::RunLife::Token token = Life.current();
    pv::waitPumping(std::max(0, document().PageShow.PreWarningDelay),
                    [&self, inRun, token] { return !self.isNull() && (!inRun || self->runAlive(token)); });
    if (self) ClearFeedbackPictures();
}
