// The result screens of the main view: the layout comes from
// results/ResultScreenText.h; here it is drawn in the result font, shifted by
// the scroll offsets, and scrolled with the keyboard and the wheel.
#include <QFontMetrics>
#include <QPainter>
#include <QWheelEvent>

#include "document/SystemColors.h"
#include "platform/Text1252.h"
#include "platform/ui/FontMap.h"
#include "results/ResultScreenText.h"
#include "run/ui/PravolinView.h"

namespace {

QColor fromWindowsColor(int c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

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
    m.width = [&fm](const std::string& s) { return fm.horizontalAdvance(pv::fromLatin(s)); };
    // The extent height of the sample text: the font's cell height.
    m.lineHeight = fm.size(Qt::TextSingleLine, QString::fromLatin1(pv::LineHeightSample)).height();
    const pv::ScreenDrawing drawing = layout(d, m);
    view.ContentWidth = drawing.contentWidth;
    view.ContentHeight = drawing.contentHeight;

    dc.setFont(font);
    dc.setBackgroundMode(Qt::TransparentMode);
    dc.translate(d.ScrollOffsetX, d.ScrollOffsetY);
    const int ascent = fm.ascent();
    for (const pv::ScreenItem& item : drawing.items) {
        // Only the lines that reach into the client area are drawn.
        const int y = item.y + d.ScrollOffsetY;
        if (y > client.height() || y + m.lineHeight < 0 || item.text.empty()) continue;
        dc.setPen(fromRgb(item.color));
        dc.drawText(QPoint(item.x, item.y + ascent), pv::fromLatin(item.text));
    }
    dc.restore();
}

bool isResultScreen(int mode) {
    return mode == 1 || mode == 2 || mode == 3 || mode == 5 || mode == 9 || mode == 10;
}

}  // namespace

void CPravolinView::DrawTestResults(QPainter& dc) { paintScreen(*this, dc, &pv::testResultsDrawing); }

void CPravolinView::DrawTrialListResults(QPainter& dc) { paintScreen(*this, dc, &pv::trialListDrawing); }

void CPravolinView::DrawProjectInfo(QPainter& dc) { paintScreen(*this, dc, &pv::projectInfoDrawing); }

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
    if (delta >= 120)
        ScrollResultScreen(Qt::Key_Up);
    else if (delta <= -120)
        ScrollResultScreen(Qt::Key_Down);
    QWidget::wheelEvent(event);
}
