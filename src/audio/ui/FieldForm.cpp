/*
 * Creates a window's controls and finds them again by number, so dialogs can read and write fields
 * without a pointer for each one. The add functions record each widget in controls_, and the typed
 * lookups cast what control() finds. The number readers check against limits and report a refusal
 * themselves, leaving the caller just to stop. The file chooser stands apart from the form and
 * gives an empty string when nothing is chosen.
 */
#include "audio/ui/FieldForm.h"

#include <QSignalBlocker>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

#include "platform/CNumbers.h"
#include "platform/MessageSink.h"
#include "platform/Text1252.h"
#include "platform/ui/NumberField.h"

namespace pvui {

QString chooseFileWithDialog(QWidget* parent, const FileRequest& r) {
    QFileDialog dialog(parent, r.title, r.folder, r.filter);
    // Saving must accept a name that does not exist yet, while opening requires an existing file.
    dialog.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (!r.initialName.isEmpty()) dialog.selectFile(r.initialName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().front();
}

QLineEdit* FieldForm::addEdit(int id, bool readOnly) {
    // The owner is the Qt parent and deletes the widget; controls_ just points to it. Adding a
    // second control under the same number makes lookups find the newer one.
    auto* e = new QLineEdit(owner_);
    e->setObjectName(QString("id%1").arg(id));
    e->setReadOnly(readOnly);
    controls_[id] = e;
    return e;
}

QCheckBox* FieldForm::addCheck(int id, const QString& text) {
    auto* c = new QCheckBox(text, owner_);
    c->setObjectName(QString("id%1").arg(id));
    controls_[id] = c;
    return c;
}

QPushButton* FieldForm::addButton(int id, const QString& text) {
    auto* b = new QPushButton(text, owner_);
    b->setObjectName(QString("id%1").arg(id));
    // In a dialog, push buttons are auto-default unless told otherwise, and Enter in a field could
    // then press one such as Browse or Play.
    b->setAutoDefault(false);
    controls_[id] = b;
    return b;
}

QWidget* FieldForm::control(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}
// Null comes back both for an unknown number and for a control of another kind, so edit() on a
// button's number gives null.
QLineEdit* FieldForm::edit(int id) const { return qobject_cast<QLineEdit*>(control(id)); }
QCheckBox* FieldForm::check(int id) const { return qobject_cast<QCheckBox*>(control(id)); }
QPushButton* FieldForm::button(int id) const { return qobject_cast<QPushButton*>(control(id)); }

// The setters and plain readers use the lookup result untested: the number must belong to a
// control of the right kind that has already been added.
void FieldForm::setText(int id, const QString& text) { edit(id)->setText(text); }
void FieldForm::setNumber(int id, double v) { edit(id)->setText(QString::fromStdString(pv::shortestDecimal(v))); }
void FieldForm::setNumber(int id, int v) { edit(id)->setText(QString::number(v)); }
// Shown values never act: the boxes' handlers answer the user only.
void FieldForm::setChecked(int id, bool on) {
    // Signals are blocked until the end of this function, then return to their former state.
    // setText() has no such block.
    const QSignalBlocker quiet(check(id));
    check(id)->setChecked(on);
}
bool FieldForm::checked(int id) const { return check(id)->isChecked(); }
QString FieldForm::text(int id) const { return edit(id)->text(); }

void FieldForm::refuse(int id, const QString& message) const {
    // The message comes before the focus change, so that once it is closed the cursor is in the
    // refused field with its text selected for typing over.
    pv::messageBox(pv::toLatin(message), pv::MbOk | pv::MbIconWarning);
    if (QLineEdit* e = edit(id)) {
        e->setFocus();
        e->selectAll();
    }
}

std::optional<int> FieldForm::intValue(int id, std::optional<int> low, std::optional<int> high) const {
    std::string why;
    const std::optional<int> v = pvui::boundedInt(edit(id)->text(), low, high, why);
    // An empty result means the user has already been told why, so callers must not show a second
    // message. doubleValue() follows the same rule.
    if (!v) refuse(id, QString::fromStdString(why));
    return v;
}

std::optional<double> FieldForm::doubleValue(int id, std::optional<double> low, std::optional<double> high) const {
    std::string why;
    const std::optional<double> v = pvui::boundedDouble(edit(id)->text(), low, high, why);
    if (!v) refuse(id, QString::fromStdString(why));
    return v;
}

}  // namespace pvui
