// The main screen of the view: its background (a pre-defined picture, the
// level picture of adaptive training, an external picture, or none), the
// logo while no run is in progress, and during a paged run the title band,
// the category captions and the page buttons' states.
#include <QPainter>
#include <algorithm>

#include "document/PravolinDoc.h"
#include "platform/Path.h"
#include "platform/Text1252.h"
#include "platform/ui/FontMap.h"
#include "platform/ui/Picture.h"
#include "run/MainScreenLayout.h"
#include "run/ui/PravolinView.h"
#include "run/ui/TextFit.h"

namespace {

// QRect is given the origin and size, not the far corner, because its own right() and bottom() lie
// one pixel short of left + width and top + height.
QRect toQRect(const pv::LayoutRect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

const QColor kTitleBack(0, 0, 255);
const QColor kTitleText(255, 255, 0);

}  // namespace

// Copies what the picture depends on out of the document into a plain state and lets
// pv::planMainScreen decide. Nothing is drawn or changed here; PaintMainScreen carries the plan
// out.
pv::MainScreenPlan CPravolinView::PlanMainScreen() const
{
    const CPravolinDoc& d = document();
    const CPageButton& b = d.PageButton;
    pv::MainScreenState s;
    s.screenBackground = b.ScreenBackground;
    s.screenBackgroundIndex = b.ScreenBackgroundIndex;
    s.screenImageMode = b.ScreenImageMode;
    s.transparentButtons = b.TransparentButtons != 0;
    s.adaptiveTraining = d.PageTetris.AdaptiveTraining != 0;
    s.levelRow = d.CurrentLevelRow;
    s.running = d.Running != 0;
    s.win9xPlatform = d.Win9xPlatform != 0;
    s.storyListsOn = d.StoryListsOn != 0;
    // CurrentTrial is a position in the sequence, and TrialOrder turns it into a token number.
    // Both are range-checked before they index an array; outside the range the cue flag keeps its
    // default. A negative TokenCue means that the token has no cue.
    if (d.CurrentTrial >= 0 && d.CurrentTrial < pv::MaxTokens) {
        const int t = d.TrialOrder[static_cast<std::size_t>(d.CurrentTrial)];
        s.currentTokenHasCue = t >= 0 && t < pv::MaxTokens && d.TokenCue[static_cast<std::size_t>(t)] >= 0;
    }
    // The disk is asked last, and only for a path that is set and has a known picture type.
    s.externalPictureReadable = !b.ScreenImagePath.empty() && PictureTypeOf(b.ScreenImagePath) != -1 &&
                                pv::path::exists(pv::path::resolve(b.ScreenImagePath));
    s.previewMode = d.PreviewMode != 0;
    s.choiceCount = std::clamp(d.ChoiceCount, 0, pv::MaxChoices);
    s.threeIntervalLayout = threeIntervalLayout();
    return pv::planMainScreen(s);
}

// Draws the level's text in the middle of a copy of the base picture, so the resource itself stays
// unmarked.
QImage CPravolinView::MakeLevelBitmap(int level) const
{
    // QPainter cannot paint on an image with a colour table, so the picture is brought to RGB32
    // first.
    QImage img = pv::bitmapResource(pv::LevelPictureBaseId).image().convertToFormat(QImage::Format_RGB32);
    // A null image cannot be painted on; it is passed on as it is, and paintBackgroundPicture then
    // draws nothing.
    if (img.isNull()) return img;
    QPainter p(&img);
    p.setFont(pv::FontMap::toQFont(MainSmallFont));
    p.setPen(QColor(0, 0, 64));
    p.setBackgroundMode(Qt::TransparentMode);
    p.drawText(img.rect(), Qt::AlignCenter | Qt::TextSingleLine, QString::fromLatin1(pv::levelPictureText(level)));
    return img;
}

QImage CPravolinView::PlannedBitmap(const pv::LevelPicture& picture) const
{
    if (picture.made) return MakeLevelBitmap(picture.level);
    return pv::bitmapResource(picture.bitmapId).image();
}

// `region` matters to the tiled mode alone: null fills the whole client area, a list fills just
// its rectangles, and an empty list paints nothing. The other modes ignore it.
void CPravolinView::paintBackgroundPicture(QPainter& p, const QImage& img, pv::BackgroundDraw draw,
                                           const std::vector<pv::LayoutRect>* region)
{
    if (img.isNull()) return;
    const pv::LayoutRect client = clientLayoutRect();
    switch (draw) {
    case pv::BackgroundDraw::Centred:
        // Only the corner of the centred rectangle is used, so the picture is drawn unscaled.
        p.drawImage(toQRect(pv::centredIn(client, img.width(), img.height())).topLeft(), img);
        break;
    case pv::BackgroundDraw::Stretched:
        // Pixels are repeated or dropped, not blended.
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(toQRect(client), img);
        p.restore();
        break;
    case pv::BackgroundDraw::Tiled: {
        // The pattern starts at the client origin wherever it is filled.
        const QBrush pattern(img);
        if (!region) {
            p.fillRect(toQRect(client), pattern);
        } else {
            // The rectangles share one brush origin, so the pattern runs on without a seam from
            // one to the next.
            for (const pv::LayoutRect& r : *region) p.fillRect(toQRect(r), pattern);
        }
        break;
    }
    case pv::BackgroundDraw::Nothing:
        break;
    }
}

void CPravolinView::drawLogo(QPainter& p)
{
    const pv::Picture logo = pv::bitmapResource(pv::LogoBitmapId);
    if (logo.isNull()) return;
    // Pure white is see-through.
    const pv::LayoutRect at = pv::centredIn(clientLayoutRect(), logo.width(), logo.height());
    p.drawImage(QPoint(at.left, at.top), logo.keyedImage(qRgb(255, 255, 255)));
}

// Both the fitting and the drawing of the title take their text from here, so the size is measured
// on the very words that are shown.
std::string CPravolinView::PreviewTitleText() const { return "Stimulus Preview: " + document().TestName; }

// Measures the title in the present MainTitleFont and stores the fitted height back into that
// font. The result outlives the call: the next paint measures from it. A band without width or
// height leaves the font as it was.
void CPravolinView::FitPreviewTitleFont(int left, int top, int right, int bottom)
{
    const int w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0) return;
    const double q = pv::fitRatio(QFontMetrics(pv::FontMap::toQFont(MainTitleFont)), {PreviewTitleText()}, w, h);
    MainTitleFont.height = pv::fittedFontHeight(pv::baseFontHeight(MainTitleFont), q, 1.0, 48, -48);
}

// Runs inside a paint. It brings the page buttons' enabled state in line with the current page,
// works out the title band afresh from the margins, fits the font to it and then draws. The band
// has to be set before the fitting, which takes its size from it.
void CPravolinView::paintPagedTitle(QPainter& p)
{
    CPravolinDoc& d = document();
    const pv::PageButtonsEnabled enabled = pv::pageButtonsEnabled(d.CurrentBlock, d.BlockCount);
    if (CSkinButton* b = PreviousPageButton()) {
        b->setEnabled(enabled.previous);
        b->update();
    }
    if (CSkinButton* b = NextPageButton()) {
        b->setEnabled(enabled.next);
        b->update();
    }
    const pv::LayoutRect client = clientLayoutRect();
    const CPageLayout& l = d.PageLayout;
    PreviewTitleBand = pv::previewTitleBand(client, l.LeftMargin, l.RightMargin, l.TopMargin);
    FitPreviewTitleFont(PreviewTitleBand.left, PreviewTitleBand.top, PreviewTitleBand.right, PreviewTitleBand.bottom);
    p.save();
    p.setFont(pv::FontMap::toQFont(MainTitleFont));
    // Opaque mode puts the blue behind the text only; the rest of the band keeps the background
    // picture. The captions below use the same colours, since just the font is changed for them.
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(kTitleBack);
    p.setPen(kTitleText);
    p.drawText(toQRect(PreviewTitleBand), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
               pv::fromLatin(PreviewTitleText()));
    if (d.WordTraining && d.PreviewByCategory) {
        FitCategoryFont();
        p.setFont(pv::FontMap::toQFont(CategoryLogFont()));
        // The captions come from the first category row. The clamp keeps k inside the name array,
        // and a count of zero draws none.
        const int count = std::clamp(d.CategoryValueCount[0], 0, pv::MaxCategoryValues);
        for (int k = 0; k < count; ++k) {
            const pv::LayoutRect slot =
                pv::categoryCaptionSlot(client, l.LeftMargin, l.TopMargin, l.BottomMargin, k, count);
            p.drawText(toQRect(slot), Qt::AlignCenter | Qt::TextSingleLine,
                       pv::fromLatin(d.CategoryValueNames[0][static_cast<std::size_t>(k)]));
        }
    }
    p.restore();
}

// Paints from back to front: background, then logo, then title and captions, so that a later step
// covers an earlier one. The task list has a screen of its own and takes none of these steps.
void CPravolinView::PaintMainScreen(QPainter& p)
{
    const CPravolinDoc& d = document();
    if (d.DisplayMode == TaskListDisplayMode) {
        paintTaskScreen(p);
        return;
    }
    const pv::MainScreenPlan plan = PlanMainScreen();
    // A null region asks for the whole client area; otherwise the tiles go only into
    // BackgroundRegion. An external picture is loaded only if the plan really draws it, and then
    // always for the whole client area.
    if (plan.source == pv::BackgroundSource::Bitmap)
        paintBackgroundPicture(p, PlannedBitmap(plan.picture), plan.draw,
                               plan.fillWholeClient ? nullptr : &BackgroundRegion);
    else if (plan.source == pv::BackgroundSource::External && plan.draw != pv::BackgroundDraw::Nothing)
        paintBackgroundPicture(p, LoadBitmapFile(d.PageButton.ScreenImagePath), plan.draw, nullptr);
    // The buttons over a fresh background are drawn again.
    for (int i = 0; i < plan.repaintButtons; ++i)
        if (CSkinButton* b = ResponseButton(i); b && b->isVisible()) b->update();
    // The cue button needs the same renewal as the response buttons, but only while it exists and
    // is visible.
    if (plan.repaintCue)
        if (CSkinButton* cue = CueButton(); cue && cue->isVisible()) cue->update();
    if (plan.logo) drawLogo(p);
    if (plan.pagedTitle) paintPagedTitle(p);
}
