// The main view's double click and the keyboard's menu key. The right mouse
// button's menus open on its release (TaskListScreen.cpp).
#include <QContextMenuEvent>
#include <QMouseEvent>

#include "document/PravolinDoc.h"
#include "run/ui/PravolinView.h"

void CPravolinView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click leads from a result screen back to the main screen.
    CPravolinDoc& d = document();
    if (!d.Running && d.DisplayMode > 0 && d.DisplayMode != TaskListDisplayMode) {
        d.DisplayMode = 0;
        d.ScrollOffsetX = 0;
        d.ScrollOffsetY = 0;
        update();
    }
    QWidget::mouseDoubleClickEvent(event);
}

void CPravolinView::contextMenuEvent(QContextMenuEvent* event)
{
    // The right button's own menus open on its release; the event the
    // window system sends for the press is taken and dropped.
    event->accept();
    if (event->reason() == QContextMenuEvent::Mouse) return;
    // The menu key: the Status menu at the view's top-left corner.
    OnContextMenu(mapToGlobal(QPoint(10, 10)));
}

void CPravolinView::OnContextMenu(QPoint global) { ShowStatusMenu(global); }
