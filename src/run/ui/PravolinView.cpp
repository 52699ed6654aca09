#include "run/ui/PravolinView.h"

#include "document/PravolinDoc.h"

CPravolinView::CPravolinView(CPravolinDoc& doc, QWidget* parent) : QWidget(parent), doc_(doc)
{
    setObjectName("PravolinView");
    setAutoFillBackground(true);
    // Keyboard answers reach the view.
    setFocusPolicy(Qt::StrongFocus);
}

CPravolinView::~CPravolinView() = default;

// --- response panel ---
// --- end response panel ---

// --- run ---
// --- end run ---
