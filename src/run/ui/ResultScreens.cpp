// The result screens of the main view: the layout comes from
// results/ResultScreenText.h; here it is drawn in the result font, shifted by
// the scroll offsets, and scrolled with the keyboard and the wheel.
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QWheelEvent>

#include "document/SystemColors.h"
#include "platform/Text1252.h"
#include "platform/ui/FontMap.h"
#include "results/ResultGraphs.h"
#include "results/ResultScreenText.h"
#include "results/ui/GraphPainter.h"
#include "run/ui/PravolinView.h"

namespace {

// Paints the text screens and graphs of the results and scrolls them. A layout function receives
// text measures taken from the drawing font and returns positioned items, which are then painted.
// Painting a text screen also stores its content size in the view, and ScrollResultScreen uses
// that size with the document's scroll offsets, so the limits come from the last paint. Graphs are
// laid out for the client area and set the content size to zero.
QColor fromWindowsColor(int c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Red sits in the high byte here, the reverse of fromWindowsColor: 0xFF8000 gives red 255, green
// 128, blue 0. Using the wrong one of the two swaps red and blue.
QColor fromRgb(std::uint32_t c) {
    return QColor(static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF));
}

using Layout = pv::ScreenDrawing (*)(const CPravolinDoc&, const pv::TextMeasure&);

// Fills the client area, lays the screen out in the result font and draws it
// at the scroll offsets; returns the size of the drawing.
void paintScreen(CPravolinView& view, QPainter& dc, Layout layout) {
    const CPravolinDoc& d = view.document();
    const QRect client = view.rect();
    dc.save();
    dc.setPen(fromWindowsColor(pv::ButtonFaceColor));
    dc.setBrush(fromWindowsColor(pv::ButtonFaceColor));
    dc.fillRect(client, fromWindowsColor(pv::ButtonFaceColor));

    const QFont font = pv::FontMap::toQFont(d.PageFont.InfoFont);
    const QFontMetrics fm(font);
    pv::TextMeasure m;
    // Refers to the local fm, so the measure must not be kept beyond this call.
    m.width = [&fm](const std::string& s) { return fm.horizontalAdvance(pv::fromEightBit(s)); };
    // The extent height of the sample text: the font's cell height.
    m.lineHeight = fm.size(Qt::TextSingleLine, QString::fromLatin1(pv::LineHeightSample)).height();
    const pv::ScreenDrawing drawing = layout(d, m);
    view.ContentWidth = drawing.contentWidth;
    view.ContentHeight = drawing.contentHeight;

    dc.setFont(font);
    dc.setBackgroundMode(Qt::TransparentMode);
    // From here on items are drawn at their own coordinates; adding the offsets again would shift
    // them twice.
    dc.translate(d.ScrollOffsetX, d.ScrollOffsetY);
    const int ascent = fm.ascent();
    for (const pv::ScreenItem& item : drawing.items) {
        // Only the lines that reach into the client area are drawn.
        const int y = item.y + d.ScrollOffsetY;
        // The test needs the shifted position because the client rectangle does not scroll: an
        // item at 500 with offset -480 lies at 20 and is drawn.
        if (y > client.height() || y + m.lineHeight < 0 || item.text.empty()) continue;
        const QString text = pv::fromEightBit(item.text);
        if (item.opaque) {
            dc.fillRect(QRect(item.x, item.y, fm.horizontalAdvance(text), m.lineHeight), fromRgb(pv::ScreenBlue));
        }
        dc.setPen(fromRgb(item.color));
        // drawText takes the baseline, while item.y is the top of the line.
        dc.drawText(QPoint(item.x, item.y + ascent), text);
    }
    dc.restore();
}

// In other modes, such as 99 during a run, ScrollResultScreen leaves the keys alone.
bool isResultScreen(int mode) {
    return mode == 1 || mode == 2 || mode == 3 || mode == 5 || mode == 9 || mode == 10;
}

}  // namespace

void CPravolinView::DrawTestResults(QPainter& dc) { paintScreen(*this, dc, &pv::testResultsDrawing); }

void CPravolinView::DrawTrialListResults(QPainter& dc) { paintScreen(*this, dc, &pv::trialListDrawing); }

void CPravolinView::DrawProjectInfo(QPainter& dc) { paintScreen(*this, dc, &pv::projectInfoDrawing); }

void CPravolinView::DrawAccumulatedMatrix(QPainter& dc) { paintScreen(*this, dc, &pv::accumulatedMatrixDrawing); }

namespace {

// The graph fonts, made once: "Georgia" bold 32 pixels, "Times New Roman"
// bold 28 pixels; the vertical font is the text font turned to read upwards.
const QFont& graphFont(pv::GraphFont f, const CPravolinDoc& d, QFont& info) {
    auto bold = [](int height, const char* face) {
        pv::LogFont lf;
        lf.height = height;
        lf.weight = 700;
        lf.faceName = face;
        return pv::FontMap::toQFont(lf);
    };
    static const QFont title = bold(32, "Georgia");
    static const QFont text = bold(28, "Times New Roman");
    switch (f) {
    case pv::GraphFont::Title: return title;
    case pv::GraphFont::Text:
    case pv::GraphFont::Vertical: return text;
    case pv::GraphFont::Info: break;
    }
    // Made anew on each call, so a changed InfoFont takes effect. The font lives in the caller's
    // variable: the returned reference is good only as long as that variable, and the next request
    // for this font overwrites it.
    info = pv::FontMap::toQFont(d.PageFont.InfoFont);
    return info;
}

// The background texture of the progress graph: a 66 x 26 tile.
const QImage& progressTexture() {
    // Built on the first call and shared by later ones.
    static const QImage tile = [] {
        QImage img(66, 26, QImage::Format_RGB888);
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x < 66; ++x) {
                // Values stay between 212 and 232, so the subtractions below cannot leave the
                // color range. At x = 0, y = 0 both patterns apply: 226 - 14 + 6 = 218, giving the
                // color 218, 214, 200.
                const int v = 226 + ((x + 2 * y) % 11 == 0 ? -14 : 0) + ((x * 7 + y * 3) % 5 == 0 ? 6 : 0);
                img.setPixelColor(x, y, QColor(v, v - 4, v - 18));
            }
        return img;
    }();
    return tile;
}

void paintGraph(CPravolinView& view, QPainter& dc, pv::GraphDrawing (*layout)(const CPravolinDoc&, int, int,
                                                                              const pv::GraphMetrics&)) {
    const CPravolinDoc& d = view.document();
    const QRect client = view.rect();
    // Storage for the info font; it has to outlive the measuring and the painting below.
    QFont info;
    pv::GraphMetrics m;
    m.width = [&](pv::GraphFont f, const std::string& s) {
        return QFontMetrics(graphFont(f, d, info)).horizontalAdvance(pv::fromEightBit(s));
    };
    m.height = [&](pv::GraphFont f) { return QFontMetrics(graphFont(f, d, info)).height(); };
    const pv::GraphDrawing g = layout(d, client.width(), client.height(), m);
    // Drops the size left by an earlier text screen, since a graph is laid out to the client size.
    view.ContentWidth = 0;
    view.ContentHeight = 0;

    const QBrush background = g.textured ? QBrush(progressTexture()) : QBrush(fromWindowsColor(pv::ButtonFaceColor));
    dc.fillRect(client, background);
    pv::paintGraphDrawing(dc, g, background, [&](pv::GraphFont f) -> const QFont& { return graphFont(f, d, info); });
}

}  // namespace

void CPravolinView::DrawScoresOverTrials(QPainter& dc) { paintGraph(*this, dc, &pv::scoresOverTrialsDrawing); }

void CPravolinView::DrawScoresOverTime(QPainter& dc) { paintGraph(*this, dc, &pv::scoresOverTimeDrawing); }

// True means the key belongs to the result screen, even when the offsets were already at their
// limit and nothing is repainted.
bool CPravolinView::ScrollResultScreen(int key) {
    CPravolinDoc& d = document();
    if (!isResultScreen(d.DisplayMode)) return false;
    pv::ScrollKey k;
    switch (key) {
    case Qt::Key_Left: k = pv::ScrollKey::Left; break;
    case Qt::Key_Right: k = pv::ScrollKey::Right; break;
    case Qt::Key_Up:
    case Qt::Key_PageUp: k = pv::ScrollKey::Up; break;
    case Qt::Key_Down:
    case Qt::Key_PageDown: k = pv::ScrollKey::Down; break;
    case Qt::Key_Home: k = pv::ScrollKey::Home; break;
    default: return false;
    }
    if (pv::scrollResultOffsets(k, width(), height(), ContentWidth, ContentHeight, d.ScrollOffsetX, d.ScrollOffsetY))
        update();
    return true;
}

void CPravolinView::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // One notch of a common wheel is 120. Each event scrolls one step at most, so a delta of 240
    // still moves one step and smaller deltas are not added up.
    if (delta >= 120)
        ScrollResultScreen(Qt::Key_Up);
    else if (delta <= -120)
        ScrollResultScreen(Qt::Key_Down);
    // The base class ignores the event, so the parent widget gets it too.
    QWidget::wheelEvent(event);
}
