// The web-page commands of the Help and Module menus: the page is shown in
// the HTML pane, which gets the right column but the main view's minimum
// height (the frame keeps that minimum).
#include "document/PravolinDoc.h"

void CPravolinDoc::ShowWebPage(const std::string& page) {
    CurrentPage = HtmlPage = page;
    HtmlNavigatePending = 1;
    if (DisplayMode != 0) {
        if (viewHost_) viewHost_->HideTaskPictureButtons();
        DisplayMode = 0;
        RefreshPane(1, 0, 0);
    }
    MainRowPercent = 2;
    if (viewHost_) viewHost_->LayoutPanes();
    RefreshPane(1, 1, 1);
}

void CPravolinDoc::OnCheckForUpdate() { ShowWebPage(WebPages.Update); }
void CPravolinDoc::OnReportProblem() { ShowWebPage(WebPages.Problem); }
void CPravolinDoc::OnHowToUse() { ShowWebPage(WebPages.HowToUse); }
void CPravolinDoc::OnCheckAdditionalModules() { ShowWebPage(WebPages.Modules); }
void CPravolinDoc::OnHowToModifyTest() { ShowWebPage(WebPages.Help); }
