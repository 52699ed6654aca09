#include "frame/ui/TaskBarView.h"

#include "document/PravolinDoc.h"

CTaskBarView::CTaskBarView(CPravolinDoc& doc, QWidget* parent) : QWidget(parent), doc_(doc)
{
    setObjectName("TaskBarView");
    setAutoFillBackground(true);
    setFocusPolicy(Qt::ClickFocus);
    setPalette(QPalette(palette().color(QPalette::Button)));
}

CTaskBarView::~CTaskBarView() = default;
