#pragma once
// The lower right pane of the main frame. It shows what the document asks
// for: whoever wants a page shown sets HtmlPage and HtmlNavigatePending and
// has the pane laid out again; the pane navigates at its next resize.
// Local pages are shown here; web addresses go to the desktop's browser and
// the pane says so.
#include <QTextBrowser>
#include <QUrl>
#include <functional>
#include <string>

class CPravolinDoc;

class CShowHtmlView : public QTextBrowser {
    Q_OBJECT
public:
    explicit CShowHtmlView(CPravolinDoc& doc, QWidget* parent = nullptr);
    ~CShowHtmlView() override;

    CPravolinDoc& document() { return doc_; }

    // Shows the usage page.
    void OnInitialUpdate();
    // A local page (absolute, or relative to the program folder; "\" and any
    // case allowed) or a web address.
    void Navigate(const std::string& address);
    // The address last navigated to.
    const std::string& CurrentAddress() const { return address_; }

    // Where web addresses go; the default is the desktop's browser. Tests
    // install a recorder. Returns whether the address could be handed on.
    using ExternalOpener = std::function<bool(const QUrl&)>;
    static void setExternalOpener(ExternalOpener opener);
    // Hands a web address or a file to the desktop (through the opener).
    static bool openExternal(const QUrl& url);

protected:
    // A resize of the pane (sent by the frame's re-layout too) navigates
    // when a page is pending.
    bool event(QEvent* event) override;
    // Local pages and their pictures, read by the bytes of their paths.
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void followLink(const QUrl& url);
    // A note in the pane: a title, the address and why, when there is a why.
    void showNote(const QString& title, const QString& text, const QString& why = {});

    CPravolinDoc& doc_;
    std::string address_;
};
