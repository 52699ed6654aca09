#include "frame/ui/ShowHtmlView.h"

#include "document/PravolinDoc.h"

CShowHtmlView::CShowHtmlView(CPravolinDoc& doc, QWidget* parent) : QTextBrowser(parent), doc_(doc)
{
    setObjectName("ShowHtmlView");
    // Web addresses go to the desktop browser; local pages stay here.
    setOpenExternalLinks(true);
}

CShowHtmlView::~CShowHtmlView() = default;
