/*
 * Runs the options command on a document: it prepares the values to show, lets the user edit them
 * on six tabbed pages, and then either finishes the change or puts the saved page objects back.
 * Pages are built on the document's own page objects, and OK closes the sheet only after all of
 * them have accepted their values.
 */
#include "frame/ui/OptionsSheet.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "document/PravolinDoc.h"
#include "frame/ui/ButtonPage.h"
#include "frame/ui/FontPage.h"
#include "frame/ui/LayoutPage.h"
#include "frame/ui/ShowPage.h"
#include "frame/ui/TetrisPage.h"
#include "frame/ui/TrainPage.h"

COptionsSheet::COptionsSheet(CPravolinDoc& doc, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Options...");
    setObjectName("OptionsSheet");
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    pages_ = {new CTetrisPage(doc.PageTetris), new CTrainPage(doc.PageTrain), new CShowPage(doc.PageShow),
              new CButtonPage(doc.PageButton),  new CFontPage(doc.PageFont),   new CLayoutPage(doc.PageLayout)};
    // The tab takes its text from the window title the page was constructed with. Adding a page
    // also hands its ownership to the tab widget, so pages_ must not delete it.
    for (COptionPage* p : pages_) tabs_->addTab(p, p->windowTitle());
    layout->addWidget(tabs_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &COptionsSheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &COptionsSheet::reject);
}

void COptionsSheet::accept() {
    if (COptionPage::takeAndCommit(pages_, tabs_)) QDialog::accept();
}

bool COptionsSheet::OnOptions(CPravolinDoc& doc, QWidget* parent) {
    // The display values the pages are given are part of the pages' objects;
    // a cancelled sheet gives them back too.
    const CPageTetris tetris = doc.PageTetris;
    const CPageTrain train = doc.PageTrain;
    // Must follow the two copies above, which are what Cancel restores, and precede the level
    // snapshot, which has to hold the prepared values.
    doc.PrepareOptionsPages();
    // The level as the pages show it: what differs at OK is the tester's.
    const CPravolinDoc::LevelState level = CPravolinDoc::LevelState::of(doc);
    COptionsSheet sheet(doc, parent);
    if (sheet.exec() != QDialog::Accepted) {
        doc.PageTetris = tetris;
        doc.PageTrain = train;
        return false;
    }
    doc.FinishOptions();
    doc.KeepTesterLevelChanges(level);
    return true;
}
