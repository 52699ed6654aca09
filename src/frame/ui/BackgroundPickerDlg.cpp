/*
 * Shows a grid of background buttons and returns the clicked one in PickedIndex. The caller sets
 * the Picker fields before the first show, because OnInitDialog() reads them once, from the first
 * showEvent(). A click goes through OnCommand(), which stores the index and accepts the dialog;
 * closing it otherwise leaves PickedIndex as it was.
 */
#include "frame/ui/BackgroundPickerDlg.h"

#include <algorithm>

#include "frame/BackgroundNames.h"
#include "frame/ui/SkinButton.h"
#include "platform/ui/Picture.h"

CBackgroundPickerDlg::CBackgroundPickerDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("BackgroundPickerDlg");
    setWindowTitle(tr("Background Pictures"));
    resize(377, 327);  // 251 x 201 dialog units
    // All buttons are made hidden here, since PickerCount is not yet set by the caller;
    // OnInitDialog() shows those in use.
    for (std::size_t c = 0; c < buttons_.size(); ++c) {
        buttons_[c] = new CSkinButton(this);
        buttons_[c]->hide();
        const int id = FirstButtonId + static_cast<int>(c);
        connect(buttons_[c], &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    }
}

void CBackgroundPickerDlg::showEvent(QShowEvent* event) {
    if (!initialised_) OnInitDialog();
    QDialog::showEvent(event);
}

void CBackgroundPickerDlg::OnInitDialog() {
    initialised_ = true;
    const int n = std::min(PickerCount, 20);
    for (int c = 0; c < n; ++c) {
        CSkinButton* b = button(c);
        // Picture-only buttons are known by their background's name.
        b->setAccessibleName(PickerMode == 1 && c == 0 ? QString("Background Colors")
                                                       : QString::fromLatin1(BackgroundNames[static_cast<std::size_t>(c)]).trimmed());
        // In mode 1 this button keeps its own label even when index 0 is the current choice.
        if (PickerMode == 1 && c == 0) {
            b->setText(tr("Background\nColors"));
            b->SetPatternBackground(false);
        } else {
            b->setText(c == PickedIndex ? tr("Current\nChoice") : QString());
            const pv::Picture picture = pv::bitmapResource(pv::BackgroundBitmapIds[c]);
            b->SetBitmaps(picture.image(), 0x00FF00, QImage(), 0);
            b->SetStretchImage(true);
        }
        b->SetFlat(true);
        b->show();
    }
    placeButtons();
}

void CBackgroundPickerDlg::placeButtons() {
    const int W = width(), H = height();
    const int n = std::min(PickerCount, 20);
    for (int c = 0; c < n; ++c) {
        const int r = c / PickerColumns, k = c % PickerColumns;
        if (r >= PickerRows) break;
        // Each edge is computed from the full size, so rounding leaves no gaps: width 377 in 5
        // columns gives left edges 0, 75, 150, 226 and 301. The -1 is there because QRect's second
        // corner is inclusive.
        button(c)->setGeometry(QRect(QPoint(k * W / PickerColumns, r * H / PickerRows),
                                     QPoint((k + 1) * W / PickerColumns - 1, (r + 1) * H / PickerRows - 1)));
    }
}

void CBackgroundPickerDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeButtons();
}

void CBackgroundPickerDlg::OnCommand(int id) {
    // Ids outside the buttons in use are ignored; 7807 gives index 7.
    if (id >= FirstButtonId && id < FirstButtonId + std::min(PickerCount, 20)) {
        PickedIndex = id - FirstButtonId;
        accept();
    }
}
