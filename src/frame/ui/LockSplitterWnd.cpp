/*
 * Installs the splitter as event filter on each bar it creates, so the one Locked flag is read as
 * mouse events arrive, while cursors are set again at every lock change.
 */
#include "frame/ui/LockSplitterWnd.h"

#include <QEvent>
#include <QSplitterHandle>

CLockSplitterWnd::CLockSplitterWnd(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent)
{
    // Lets a pane shrink to zero height or width, past its minimum size.
    setChildrenCollapsible(true);
}

void CLockSplitterWnd::SetLock(bool locked)
{
    Locked = locked ? 1 : 0;
    for (int i = 0; i < count(); ++i)
        applyLock(handle(i));
}

QSplitterHandle* CLockSplitterWnd::createHandle()
{
    // QSplitter calls this as panes are added, so a bar made after SetLock(true) starts out
    // locked.
    QSplitterHandle* h = QSplitter::createHandle();
    h->installEventFilter(this);
    applyLock(h);
    return h;
}

void CLockSplitterWnd::applyLock(QSplitterHandle* h)
{
    if (!h)
        return;
    if (Locked)
        h->setCursor(Qt::ArrowCursor);
    else
        h->setCursor(orientation() == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
}

bool CLockSplitterWnd::eventFilter(QObject* watched, QEvent* event)
{
    if (Locked && qobject_cast<QSplitterHandle*>(watched)) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return true;  // swallowed: the bar cannot be dragged
        default: break;
        }
    }
    // Paint, hover and other events still reach a locked bar.
    return QSplitter::eventFilter(watched, event);
}
