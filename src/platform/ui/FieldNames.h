#pragma once
// The names a screen reader reads for a window's fields. A field that was
// given no name of its own is known by the label placed in front of it in
// its layout (or above it, in a grid column); where that label is not enough
// to tell it from another field of the same window, the title of the group
// box around it goes first ("TaskBar Margins Left"). Without a label it is
// known by its group box. A name a window gave a field itself is kept.
// A combo box is heard by its label only (Qt here reads out its shown text as
// its name): one that has a name but no label gets an unseen label saying it.
class QWidget;

namespace pv {

void nameFieldsByTheirLabels(QWidget* window);

// Names the fields of every window as it is first shown (installed once per
// application; the program and the widget tests both do so).
void nameFieldsOfEveryWindow();

}  // namespace pv
