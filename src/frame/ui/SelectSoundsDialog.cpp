/*
 * Lets the user split the sounds of a chosen list into available and selected ones. All edits go
 * to the working copies work_ and offered_; accept() copies them into the targets, and Cancel
 * skips that step. The two list boxes are just a view: a button changes flags in the working
 * copies, and RefreshLists then rebuilds both boxes from them. Changes made in one list therefore
 * survive switching to another before OK.
 */
#include "frame/ui/SelectSoundsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "frame/ui/SkinButton.h"
#include "platform/Text1252.h"

CSelectSoundsDialog::CSelectSoundsDialog(CSelectSoundsDlg& settings, CSelectSoundsDlg::ChoiceFlags& offered,
                                         QWidget* parent)
    : CTiledDialog(parent), target_(settings), targetOffered_(offered), work_(settings), offered_(offered) {
    setWindowTitle("Select Sounds");
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("Selection Menu", this), 0, 0);
    menu_ = new QComboBox(this);
    menu_->setObjectName("id1072");
    layout->addWidget(menu_, 0, 1, 1, 2);
    layout->addWidget(new QLabel("Available Sounds", this), 1, 0);
    layout->addWidget(new QLabel("Selected Sounds", this), 1, 2);
    available_ = new QListWidget(this);
    available_->setObjectName("id1073");
    available_->setAccessibleName("Available Sounds");
    // Several sounds can be highlighted and moved with one click.
    available_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    selected_ = new QListWidget(this);
    selected_->setObjectName("id1074");
    selected_->setAccessibleName("Selected Sounds");
    selected_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(available_, 2, 0);
    layout->addWidget(selected_, 2, 2);
    auto* buttons = new QVBoxLayout;
    // The four skinned buttons with their icons: the arrows to move the
    // highlighted sounds, the check and the cross (shown brighter while
    // hovered) to move them all.
    auto skinned = [this](const char* text, int hotIcon, int normalIcon) {
        auto* b = new CSkinButton(text, this);
        b->SetIconsById(hotIcon, normalIcon);
        return b;
    };
    select_ = skinned("&Select", 151, 0);
    remove_ = skinned("&Remove", 152, 0);
    selectAll_ = skinned("Select &All", 157, 158);
    removeAll_ = skinned("Re&move All", 155, 156);
    for (QPushButton* b : {select_, remove_, selectAll_, removeAll_}) {
        // Keeps Enter for the dialog's default button, so that it does not move sounds by
        // accident.
        b->setAutoDefault(false);
        b->setMinimumSize(112, 40);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    layout->addLayout(buttons, 2, 1);
    adjust_ = new QCheckBox("Automatically Adjusting the Button Size for the Reduced Set", this);
    adjust_->setObjectName("id1126");
    layout->addWidget(adjust_, 3, 0, 1, 3);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(box, 4, 0, 1, 3);

    // OnInitDialog.
    SetDialogPattern(this);
    adjust_->setChecked(work_.AdjustButtonsToSubset != 0);
    const std::vector<std::string> entries = work_.SelectionMenu();
    for (const std::string& e : entries) menu_->addItem(pv::fromLatin(e));
    // A stored list number that names no entry falls back to the first, before the combo box and
    // RefreshLists use it.
    if (work_.SelectionList < 0 || work_.SelectionList >= static_cast<int>(entries.size())) work_.SelectionList = 0;
    menu_->setCurrentIndex(work_.SelectionList);
    RefreshLists();

    connect(menu_, &QComboBox::activated, this, &CSelectSoundsDialog::OnListChosen);
    connect(select_, &QPushButton::clicked, this, &CSelectSoundsDialog::OnSelect);
    connect(remove_, &QPushButton::clicked, this, &CSelectSoundsDialog::OnRemove);
    connect(selectAll_, &QPushButton::clicked, this, &CSelectSoundsDialog::OnSelectAll);
    connect(removeAll_, &QPushButton::clicked, this, &CSelectSoundsDialog::OnRemoveAll);
    connect(box, &QDialogButtonBox::accepted, this, &CSelectSoundsDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CSelectSoundsDialog::reject);
}

// Sorts the current list's items by flag: exactly 1 puts a sound under selected, anything else
// under available. Rebuilding drops the highlighting, and the buttons are enabled only where there
// is something to move, so this must run after each change of flags or list.
void CSelectSoundsDialog::RefreshLists() {
    available_->clear();
    selected_->clear();
    const int list = work_.SelectionList;
    for (int i = 0; i < work_.ItemCount(list); ++i) {
        const QString name = pv::fromLatin(work_.ItemName(list, i));
        (work_.Flag(list, i, offered_) == 1 ? selected_ : available_)->addItem(name);
    }
    remove_->setEnabled(selected_->count() > 0);
    removeAll_->setEnabled(selected_->count() > 0);
    select_->setEnabled(available_->count() > 0);
    selectAll_->setEnabled(available_->count() > 0);
}

void CSelectSoundsDialog::OnListChosen() {
    const int chosen = menu_->currentIndex();
    // The signal also comes when the shown entry is picked again. Returning early then keeps the
    // user's highlighting, which a rebuild would lose.
    if (chosen < 0 || chosen == work_.SelectionList) return;
    work_.SelectionList = chosen;
    RefreshLists();
}

void CSelectSoundsDialog::setHighlighted(QListWidget* list, int flag) {
    for (int row = list->count() - 1; row >= 0; --row) {
        QListWidgetItem* item = list->item(row);
        // A row number cannot serve as the item number, since each box holds just part of the
        // list: with items 0 and 1 selected, row 0 of the available box is item 2. The name
        // identifies the sound instead.
        if (item->isSelected()) work_.SetByName(work_.SelectionList, pv::toLatin(item->text()), flag, offered_);
    }
    // Runs after the loop because it clears the box the loop is reading from.
    RefreshLists();
}

void CSelectSoundsDialog::OnSelect() { setHighlighted(available_, 1); }
void CSelectSoundsDialog::OnRemove() { setHighlighted(selected_, 0); }

void CSelectSoundsDialog::OnSelectAll() {
    // Ignores the highlighting and changes the current list alone; the other lists of the menu
    // keep their flags.
    work_.SetAll(work_.SelectionList, 1, offered_);
    RefreshLists();
}

void CSelectSoundsDialog::OnRemoveAll() {
    work_.SetAll(work_.SelectionList, 0, offered_);
    RefreshLists();
}

void CSelectSoundsDialog::accept() {
    // The check box is read here and not while the user toggles it, so this must come before the
    // copy into target_.
    work_.AdjustButtonsToSubset = adjust_->isChecked() ? 1 : 0;
    // Settings and flags are written together, before the dialog closes, so a caller that sees it
    // accepted finds both up to date.
    target_ = work_;
    targetOffered_ = offered_;
    QDialog::accept();
}
