#pragma once
// The "Options..." sheet of the document's Options command: the word
// training, training protocol, speech stimuli, buttons, fonts and layouts
// pages. OK takes every page's values (a refused value keeps the sheet open
// on its page) and writes them into the document's settings; Cancel leaves
// every setting as it was.
#include <QDialog>

#include <vector>

class CPravolinDoc;
class COptionPage;
class QTabWidget;

class COptionsSheet : public QDialog {
    Q_OBJECT
public:
    COptionsSheet(CPravolinDoc& doc, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    COptionPage* page(int i) const { return pages_[static_cast<std::size_t>(i)]; }
    int pageCount() const { return static_cast<int>(pages_.size()); }

    // The whole command: the pages' display values, the sheet shown modally,
    // and after OK the document's follow-up. True on OK.
    static bool OnOptions(CPravolinDoc& doc, QWidget* parent);

public slots:
    void accept() override;

private:
    QTabWidget* tabs_ = nullptr;
    std::vector<COptionPage*> pages_;
};
