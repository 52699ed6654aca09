/*
 * Shows local pages in a text browser and passes web addresses to a replaceable opener. The usage
 * page, pending requests and clicked links all end in Navigate, which chooses between the two;
 * loadResource then supplies the bytes of a local page. Requests from elsewhere travel through the
 * document's HtmlPage and HtmlNavigatePending, which are looked at when a resize arrives. Where a
 * page can't be shown in the pane, a short note takes its place.
 */
#include "frame/ui/ShowHtmlView.h"

#include <QDesktopServices>
#include <QResizeEvent>

#include "document/PravolinDoc.h"
#include "frame/WebPageAddresses.h"
#include "platform/DesktopLauncher.h"
#include "platform/Path.h"
#include "platform/RegularFile.h"
#include "platform/Text1252.h"

namespace {

// One opener serves all views. It is returned by reference so that setExternalOpener can replace
// it.
CShowHtmlView::ExternalOpener& opener() {
    static CShowHtmlView::ExternalOpener o = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return o;
}

}  // namespace

CShowHtmlView::CShowHtmlView(CPravolinDoc& doc, QWidget* parent) : QTextBrowser(parent), doc_(doc)
{
    setObjectName("ShowHtmlView");
    // Every link goes through followLink: web addresses leave the program.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &CShowHtmlView::followLink);
}

CShowHtmlView::~CShowHtmlView() = default;

void CShowHtmlView::setExternalOpener(ExternalOpener o)
{
    // An empty function brings back the default, since calling an empty std::function would throw.
    opener() = o ? std::move(o) : [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

bool CShowHtmlView::openExternal(const QUrl& url)
{
    return opener()(url);
}

void CShowHtmlView::OnInitialUpdate()
{
    Navigate(doc_.WebPages.Usage);
}

bool CShowHtmlView::event(QEvent* event)
{
    const bool handled = QTextBrowser::event(event);
    if (event->type() == QEvent::Resize && doc_.HtmlNavigatePending) {
        // Cleared before navigating, so that a resize caused by showing the page doesn't navigate
        // a second time.
        doc_.HtmlNavigatePending = 0;
        Navigate(doc_.HtmlPage);
    }
    return handled;
}

void CShowHtmlView::showNote(const QString& title, const QString& text, const QString& why)
{
    // Both values go into one arg call, so a percent sign in an address, as in "%20", is not taken
    // for a placeholder. Escaping keeps "<" and "&" visible as text.
    QString body = QString("<h3>%1</h3><p>%2</p>").arg(title.toHtmlEscaped(), text.toHtmlEscaped());
    if (!why.isEmpty()) body += QString("<p>%1</p>").arg(why.toHtmlEscaped());
    setHtml("<html><body>" + body + "</body></html>");
}

void CShowHtmlView::Navigate(const std::string& address)
{
    address_ = address;
    const QString shown = pv::fromLatin(address);
    if (pv::isWebAddress(address)) {
        // An invalid address never reaches the opener, so the launcher's failure text is asked for
        // only after a real attempt.
        const QUrl url(shown.trimmed());
        if (url.isValid() && opener()(url))
            showNote(tr("The page opens in your web browser"), shown);
        else
            showNote(tr("The page could not be handed to a web browser"), shown,
                     url.isValid() ? pv::fromLatin("It could not be opened: " + pv::launcherFailure() + ".")
                                   : tr("This is not a web address that can be opened."));
        return;
    }
    std::string local = address;
    if (local.rfind("file://", 0) == 0) local = pv::path::pathOfFileAddress(local);
    // "help.htm#usage" becomes the file "help.htm" and the fragment "usage". The file is looked up
    // without the fragment, which is joined on again for setSource.
    const std::size_t anchor = local.find('#');
    const std::string fragment = anchor == std::string::npos ? std::string() : local.substr(anchor + 1);
    if (anchor != std::string::npos) local.resize(anchor);
    const std::string resolved = pv::path::resolve(local, doc_.ProgramFolder);
    if (local.empty() || !pv::path::OpenedFile::forReading(resolved).isOpen()) {
        showNote(tr("This page is not there"), pv::path::shown(address));
        return;
    }
    // The page and its pictures are read by loadResource, by their bytes.
    setSource(pv::path::fileUrl(resolved, fragment));
}

QVariant CShowHtmlView::loadResource(int type, const QUrl& name)
{
    const QUrl url = name.isRelative() ? source().resolved(name) : name;
    if (!url.isLocalFile()) return QTextBrowser::loadResource(type, name);
    // A failed read returns an empty array and does not fall back to the base class.
    std::string bytes;
    // Pages and their pictures are small; anything larger is not one of them.
    if (!pv::readRegularFile(pv::path::pathOf(url), pv::MaxArchiveBytes, bytes)) return QByteArray();
    return QByteArray::fromStdString(bytes);
}

void CShowHtmlView::followLink(const QUrl& link)
{
    const QUrl url = link.isRelative() ? source().resolved(link) : link;
    // The fragment is put back behind the path because Navigate takes a single string and splits
    // it again.
    if (url.isLocalFile())
        Navigate(pv::path::pathOf(url) + (url.hasFragment() ? "#" + url.fragment().toStdString() : ""));
    else
        Navigate(url.toString().toStdString());
}
