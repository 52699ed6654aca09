#pragma once
// Dialog 409: the 20 background pictures as a 4 x 5 grid of picture buttons;
// a click chooses that picture. In mode 1 the first button stands for the
// plain background colours.
#include <QDialog>
#include <array>

class CSkinButton;

class CBackgroundPickerDlg : public QDialog {
    Q_OBJECT
public:
    explicit CBackgroundPickerDlg(QWidget* parent = nullptr);

    static constexpr int FirstButtonId = 7800;
    int PickerRows = 4;
    int PickerColumns = 5;
    int PickerCount = 20;
    int PickedIndex = 0;  // in: the current choice; out: the chosen one
    int PickerMode = 0;   // 1: index 0 stands for plain background colours

    CSkinButton* button(int c) const { return buttons_[static_cast<std::size_t>(c)]; }
    // Command 7800 + c of button c.
    void OnCommand(int id);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnInitDialog();
    void placeButtons();

    std::array<CSkinButton*, 40> buttons_{};
    bool initialised_ = false;
};
