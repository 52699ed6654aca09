#pragma once
// "Select Sounds": moves choices and category values between "Available
// Sounds" and "Selected Sounds". It edits copies of the selection and of the
// document's ChoiceOffered table; OK writes them back (with the switch that
// fits the buttons to the reduced set), Cancel leaves them as they were.
#include "frame/ui/TiledDialog.h"

#include "frame/SelectSoundsDlg.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;

class CSelectSoundsDialog : public CTiledDialog {
    Q_OBJECT
public:
    CSelectSoundsDialog(CSelectSoundsDlg& settings, CSelectSoundsDlg::ChoiceFlags& offered,
                        QWidget* parent = nullptr);

    QComboBox* selectionMenu() const { return menu_; }
    QListWidget* available() const { return available_; }
    QListWidget* selected() const { return selected_; }
    QPushButton* selectButton() const { return select_; }
    QPushButton* removeButton() const { return remove_; }
    QPushButton* selectAllButton() const { return selectAll_; }
    QPushButton* removeAllButton() const { return removeAll_; }
    QCheckBox* adjustBox() const { return adjust_; }

    void OnListChosen();
    void OnSelect();
    void OnRemove();
    void OnSelectAll();
    void OnRemoveAll();
    void RefreshLists();

public slots:
    void accept() override;

private:
    void setHighlighted(QListWidget* list, int flag);

    CSelectSoundsDlg& target_;
    CSelectSoundsDlg::ChoiceFlags& targetOffered_;
    CSelectSoundsDlg work_;
    CSelectSoundsDlg::ChoiceFlags offered_;
    QComboBox* menu_ = nullptr;
    QListWidget* available_ = nullptr;
    QListWidget* selected_ = nullptr;
    QPushButton* select_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* selectAll_ = nullptr;
    QPushButton* removeAll_ = nullptr;
    QCheckBox* adjust_ = nullptr;
};
