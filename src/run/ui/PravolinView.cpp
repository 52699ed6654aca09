#include "run/ui/PravolinView.h"

#include "frame/ui/VideoClipDlg.h"

#include <QPainter>

#include "document/PravolinDoc.h"
#include "frame/UpdateCheck.h"
#include "frame/ui/TaskbarNotifier.h"
#include "results/PrintJobWatcher.h"

CPravolinView::CPravolinView(CPravolinDoc& doc, QWidget* parent) : QWidget(parent), doc_(doc)
{
    setObjectName("PravolinView");
    setAutoFillBackground(true);
    // Keyboard answers reach the view.
    setFocusPolicy(Qt::StrongFocus);
    TestClipPath = "clips/test_clip.avi";
}

CPravolinView::~CPravolinView() {
    delete clipDlg_.data();
    DeleteVideoPlayerFiles();
    pv::PrintJobWatcher::instance().forget(this);  // pages still followed are left to the print service
}

// --- response panel ---
// --- end response panel ---

// --- run ---
// --- end run ---

// --- result screens ---
bool CPravolinView::PaintResultScreen(QPainter& dc) {
    // The painters live in ResultScreens.cpp; modes without one here show
    // the response screen.
    switch (document().DisplayMode) {
    case 1: DrawTestResults(dc); return true;
    case 3: DrawProjectInfo(dc); return true;
    case 5: DrawTrialListResults(dc); return true;
    case 2: DrawScoresOverTrials(dc); return true;
    case 9: DrawScoresOverTime(dc); return true;
    case 10: DrawAccumulatedMatrix(dc); return true;
    default: return false;
    }
}
// --- end result screens ---
