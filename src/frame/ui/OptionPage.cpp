/*
 * Creates form controls that are found again by number, moves values between them and the
 * settings, and checks typed numbers. A control's number becomes its object name, and the getters
 * and setters look it up among the page's children instead of keeping pointers. The setters fill a
 * page; at OK the values are read back, and a number that is refused yields no value after the
 * user has been told why. Taking values and committing them are separate steps, so that several
 * pages can succeed or fail together.
 */
#include "frame/ui/OptionPage.h"

#include <QSignalBlocker>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <cmath>

#include "platform/CNumbers.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "platform/Text1252.h"
#include "platform/ui/NumberField.h"

namespace {

QString idName(int id) { return QString("id%1").arg(id); }

// A control with a label beside it is known by that label (the label's buddy;
// see pv::nameFieldsByTheirLabels for fields whose labels repeat).
void place(QLayout* layout, QWidget* owner, QWidget* w, const QString& label) {
    // Without a layout the caller positions the control itself and no label is made. The text then
    // becomes the accessible name without its shortcut mark, so "&Width" is announced as "Width".
    if (!layout) {
        if (!label.isEmpty()) w->setAccessibleName(QString(label).remove('&').trimmed());
        return;
    }
    // A form layout makes the label and its buddy link itself, so it is handled before the general
    // case.
    if (auto* form = qobject_cast<QFormLayout*>(layout)) {
        if (label.isEmpty())
            form->addRow(w);
        else
            form->addRow(label, w);
        return;
    }
    if (!label.isEmpty()) {
        auto* shown = new QLabel(label, owner);
        shown->setBuddy(w);
        layout->addWidget(shown);
    }
    layout->addWidget(w);
}

}  // namespace

COptionPage::COptionPage(const QString& title, QWidget* parent) : QWidget(parent) { setWindowTitle(title); }

bool COptionPage::takeAndCommit(const std::vector<COptionPage*>& pages, QTabWidget* tabs) {
    // Two passes are needed: if the third page refuses, the first two have changed only their
    // working copies, and no settings object has been written.
    for (COptionPage* p : pages) {
        if (!p->takeValues()) {
            if (tabs) tabs->setCurrentWidget(p);
            return false;
        }
    }
    for (COptionPage* p : pages) p->commit();
    return true;
}

// The lookup matches both type and name and reaches nested children. It gives null when the page
// has no such control, and the setters and readers below use the result unchecked, so the control
// must have been added first.
QLineEdit* COptionPage::edit(int id) const { return findChild<QLineEdit*>(idName(id)); }
QCheckBox* COptionPage::check(int id) const { return findChild<QCheckBox*>(idName(id)); }
QComboBox* COptionPage::combo(int id) const { return findChild<QComboBox*>(idName(id)); }
QRadioButton* COptionPage::radio(int id) const { return findChild<QRadioButton*>(idName(id)); }
QPushButton* COptionPage::button(int id) const { return findChild<QPushButton*>(idName(id)); }

QLineEdit* COptionPage::addEdit(QLayout* layout, int id, const QString& label) {
    auto* e = new QLineEdit(this);
    e->setObjectName(idName(id));
    place(layout, this, e, label);
    return e;
}

QCheckBox* COptionPage::addCheck(QLayout* layout, int id, const QString& text) {
    auto* c = new QCheckBox(text, this);
    c->setObjectName(idName(id));
    place(layout, this, c, {});
    return c;
}

QComboBox* COptionPage::addCombo(QLayout* layout, int id, const QString& label, const std::vector<QString>& items) {
    auto* c = new QComboBox(this);
    c->setObjectName(idName(id));
    for (const QString& item : items) c->addItem(item);
    place(layout, this, c, label);
    return c;
}

QPushButton* COptionPage::addButton(QLayout* layout, int id, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(idName(id));
    // In a dialog a push button would otherwise become the default on getting the focus, and Enter
    // would press it instead of OK.
    b->setAutoDefault(false);
    place(layout, this, b, {});
    return b;
}

QButtonGroup* COptionPage::addRadios(QLayout* layout, const std::vector<int>& ids, const std::vector<QString>& texts) {
    auto* group = new QButtonGroup(this);
    // The shorter list sets the number of buttons. The group value is the position, not the
    // control number: with ids {1010, 1011} the second button is named "id1011" and has the value
    // 1.
    for (std::size_t i = 0; i < ids.size() && i < texts.size(); ++i) {
        auto* r = new QRadioButton(texts[i], this);
        r->setObjectName(idName(ids[i]));
        group->addButton(r, static_cast<int>(i));
        place(layout, this, r, {});
    }
    return group;
}

void COptionPage::setInt(int id, int v) { edit(id)->setText(QString::number(v)); }
void COptionPage::setDouble(int id, double v) { edit(id)->setText(QString::fromStdString(pv::shortestDecimal(v))); }
void COptionPage::setText(int id, const std::string& text) { edit(id)->setText(pv::fromLatin(text)); }
std::string COptionPage::text(int id) const { return pv::toLatin(edit(id)->text()); }
void COptionPage::setPathText(int id, const std::string& stored) { edit(id)->setText(pv::path::shown(stored)); }
std::string COptionPage::pathText(int id, const std::string& was) const {
    return pv::path::toStored(edit(id)->text(), was);
}
// Shown values never act: the boxes' handlers answer the user only.
void COptionPage::setChecked(int id, int on) {
    const QSignalBlocker quiet(check(id));
    check(id)->setChecked(on != 0);
}
int COptionPage::checked(int id) const { return check(id)->isChecked() ? 1 : 0; }

void COptionPage::setRadio(QButtonGroup* group, int value) {
    if (QAbstractButton* b = group->button(value)) {
        b->setChecked(true);
        return;
    }
    // A value no button stands for shows no button checked.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons()) b->setChecked(false);
    group->setExclusive(true);
}

// Gives -1 when no button is checked, which is what setRadio leaves for an unknown value.
int COptionPage::radioValue(QButtonGroup* group) const { return group->checkedId(); }

// An index outside the list selects nothing. Passing the stored value as `keep` to index() then
// preserves it: with three entries, a stored 7 shows as blank and is read back as 7 unless the
// user picks an entry.
void COptionPage::setIndex(int id, int i) { combo(id)->setCurrentIndex(i >= 0 && i < combo(id)->count() ? i : -1); }
int COptionPage::index(int id, int keep) const {
    const int i = combo(id)->currentIndex();
    return i >= 0 ? i : keep;
}

void COptionPage::fillCombo(int id, const std::vector<std::string>& items) {
    QComboBox* c = combo(id);
    // Clearing and refilling change the current entry, which would otherwise signal a choice
    // nobody made. The first item added becomes current, so call setIndex afterwards.
    const QSignalBlocker quiet(c);
    c->clear();
    for (const std::string& item : items) c->addItem(pv::fromLatin(item));
}

void COptionPage::refuse(int id, const std::string& message) const {
    pv::messageBox(message, pv::MbOk | pv::MbIconWarning);
    // The focus moves after the message box has closed, and the whole text is selected so that
    // typing replaces it.
    edit(id)->setFocus();
    edit(id)->selectAll();
}

// An absent bound leaves that side open. An empty result means the user has already seen the
// message, so takeValues should just return false.
std::optional<int> COptionPage::intValue(int id, std::optional<int> low, std::optional<int> high) const {
    std::string why;
    const std::optional<int> v = pvui::boundedInt(edit(id)->text(), low, high, why);
    if (!v) refuse(id, why);
    return v;
}

std::optional<double> COptionPage::doubleValue(int id, std::optional<double> low, std::optional<double> high) const {
    std::string why;
    const std::optional<double> v = pvui::boundedDouble(edit(id)->text(), low, high, why);
    if (!v) refuse(id, why);
    return v;
}
