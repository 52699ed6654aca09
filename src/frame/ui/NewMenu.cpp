#include "frame/ui/NewMenu.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPaintEvent>

CNewMenu::CNewMenu(QWidget* parent) : QMenu(parent) {}

void CNewMenu::SetMenuTitle(const QString& title, int flags)
{
    title_ = title;
    flags_ = flags;
    setTitle(title);
    setContentsMargins(SideBandWidth(), 0, 0, 0);
    // Tall enough for the whole title however few the items.
    QFont f = font();
    f.setBold(true);
    setMinimumHeight(title.isEmpty() ? 0 : QFontMetrics(f).horizontalAdvance(title) + 12);
    update();
}

int CNewMenu::SideBandWidth() const
{
    if (title_.isEmpty()) return 0;
    QFont f = font();
    f.setBold(true);
    return QFontMetrics(f).height() + 8;
}

void CNewMenu::paintEvent(QPaintEvent* event)
{
    QMenu::paintEvent(event);
    const int band = SideBandWidth();
    if (band == 0) return;
    QPainter p(this);
    const QRect r(0, 0, band, height());
    const QColor highlight = palette().color(QPalette::Highlight);
    if (flags_ & TitleGradient) {
        // From the highlight colour at the bottom, where the title begins, to
        // a lighter shade of it, dark enough that the title's end stays
        // readable in the highlighted-text colour.
        QLinearGradient g(r.bottomLeft(), r.topLeft());
        g.setColorAt(0, highlight);
        g.setColorAt(1, highlight.lighter(135));
        p.fillRect(r, g);
    } else {
        p.fillRect(r, highlight);
    }
    if (flags_ & TitleSunken) {
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(palette().color(QPalette::HighlightedText));
    p.translate(r.left(), r.bottom());
    p.rotate(-90);
    p.drawText(QRect(4, 0, r.height() - 8, r.width()), Qt::AlignLeft | Qt::AlignVCenter, title_);
}
