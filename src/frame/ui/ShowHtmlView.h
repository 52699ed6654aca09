#pragma once
// The lower right pane of the main frame: local help and task pages.
#include <QTextBrowser>

class CPravolinDoc;

class CShowHtmlView : public QTextBrowser {
    Q_OBJECT
public:
    explicit CShowHtmlView(CPravolinDoc& doc, QWidget* parent = nullptr);
    ~CShowHtmlView() override;

    CPravolinDoc& document() { return doc_; }

private:
    CPravolinDoc& doc_;
};
