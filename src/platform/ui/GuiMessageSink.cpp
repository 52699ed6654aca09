#include "platform/ui/GuiMessageSink.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <vector>

#include "platform/Text1252.h"

namespace pv {

int GuiMessageSink::show(const std::string& text, const std::string& caption, unsigned flags)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(fromLatin(caption));
    box.setText(fromEightBit(text));  // it may name a file picked here

    switch (flags & 0xF0u) {
    case MbIconError: box.setIcon(QMessageBox::Critical); break;
    case MbIconQuestion: box.setIcon(QMessageBox::Question); break;
    case MbIconWarning: box.setIcon(QMessageBox::Warning); break;
    case MbIconInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }

    // Each button keeps the classic answer value it stands for.
    struct Button {
        QMessageBox::StandardButton button;
        int answer;
    };
    std::vector<Button> buttons;
    switch (flags & 0x0Fu) {
    case MbOkCancel: buttons = {{QMessageBox::Ok, IdOk}, {QMessageBox::Cancel, IdCancel}}; break;
    case MbYesNoCancel:
        buttons = {{QMessageBox::Yes, IdYes}, {QMessageBox::No, IdNo}, {QMessageBox::Cancel, IdCancel}};
        break;
    case MbYesNo: buttons = {{QMessageBox::Yes, IdYes}, {QMessageBox::No, IdNo}}; break;
    default: buttons = {{QMessageBox::Ok, IdOk}}; break;
    }
    QMessageBox::StandardButtons set;
    for (const Button& b : buttons)
        set |= b.button;
    box.setStandardButtons(set);
    box.setDefaultButton(buttons.front().button);
    // Closing the box with Esc or the title bar answers Cancel where there is
    // one, else the first button (as the classic box does for OK and Yes/No).
    QMessageBox::StandardButton escape = buttons.front().button;
    for (const Button& b : buttons)
        if (b.answer == IdCancel)
            escape = b.button;
    box.setEscapeButton(escape);

    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const Button& b : buttons)
        if (b.button == clicked)
            return b.answer;
    for (const Button& b : buttons)
        if (b.button == escape)
            return b.answer;
    return buttons.front().answer;
}

}  // namespace pv
