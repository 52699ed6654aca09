/*
 * Gives input fields without an accessible name one made from their label, group title and order,
 * so that a screen reader can tell them apart. An event filter on the application runs this for
 * each window as it is shown. A first pass over the fields collects labels and counts names, a
 * second adds group titles, and a third numbers what is still shared. Combo boxes come last,
 * because they also need a label that carries the finished name.
 */
#include "platform/ui/FieldNames.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QTextEdit>

namespace pv {
namespace {

bool isField(const QWidget* w) {
    // Widgets that Qt makes for its own use inside others carry such names.
    if (w->objectName().startsWith("qt_")) return false;
    const QWidget* parent = w->parentWidget();
    // The line edit inside a combo or spin box is part of that box, which is the field to be
    // named.
    if (parent && (qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent)))
        return false;
    // A check box with text is named by it already.
    if (auto* box = qobject_cast<const QCheckBox*>(w)) return box->text().isEmpty();
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) ||
           (qobject_cast<const QAbstractSlider*>(w) && !w->inherits("QScrollBar")) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QAbstractItemView*>(w);
}

QString cleaned(QString text) {
    // "&Name :" becomes "Name :", loses its colon and then the blank before it, and ends as
    // "Name".
    text.remove('&');
    text.replace('\n', ' ');
    text = text.simplified();
    while (text.endsWith(':')) text.chop(1);
    return text.trimmed();
}

QLabel* labelWidget(QLayoutItem* item) { return item ? qobject_cast<QLabel*>(item->widget()) : nullptr; }

// The label placed in front of `field` in `layout` or a layout inside it.
QLabel* labelInFront(QLayout* layout, const QWidget* field) {
    if (!layout) return nullptr;
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        const int at = grid->indexOf(const_cast<QWidget*>(field));
        if (at >= 0) {
            int row = 0, col = 0, rs = 0, cs = 0;
            grid->getItemPosition(at, &row, &col, &rs, &cs);
            // Leftwards first, then upwards in the same column. Empty cells and nested layouts are
            // passed over, but a widget that is no label ends the search in that direction: in a
            // row of label, field, field, the second field does not take the first one's label.
            for (int c = col - 1; c >= 0; --c) {
                if (QLabel* l = labelWidget(grid->itemAtPosition(row, c))) return l;
                if (grid->itemAtPosition(row, c) && grid->itemAtPosition(row, c)->widget()) break;
            }
            for (int r = row - 1; r >= 0; --r) {
                if (QLabel* l = labelWidget(grid->itemAtPosition(r, col))) return l;
                if (grid->itemAtPosition(r, col) && grid->itemAtPosition(r, col)->widget()) break;
            }
            return nullptr;
        }
    } else if (!qobject_cast<QFormLayout*>(layout)) {
        for (int i = 0; i < layout->count(); ++i) {
            if (layout->itemAt(i)->widget() != field) continue;
            for (int j = i - 1; j >= 0; --j) {
                QLayoutItem* before = layout->itemAt(j);
                // Only spacing is skipped; the nearest other item is the label or there is none.
                if (before->spacerItem()) continue;
                return labelWidget(before);
            }
            return nullptr;
        }
    }
    // Reached when the field is not directly in this layout, and for a form layout, whose own rows
    // are not searched: a row added with a label text already has the field as that label's buddy.
    // Items that are no layout pass null, which ends the call at once.
    for (int i = 0; i < layout->count(); ++i)
        if (QLabel* l = labelInFront(layout->itemAt(i)->layout(), field)) return l;
    return nullptr;
}

QString groupTitle(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (auto* box = qobject_cast<const QGroupBox*>(p); box && !cleaned(box->title()).isEmpty())
            return cleaned(box->title());
    return {};
}

QLabel* buddyOf(const QWidget* field) {
    const QWidget* parent = field->parentWidget();
    if (!parent) return nullptr;
    for (QLabel* l : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (l->buddy() == field) return l;
    return nullptr;
}

// The label in front of `field` in the layouts of its parents up to `window`.
QLabel* labelShownInFront(const QWidget* field, const QWidget* window) {
    for (QWidget* p = field->parentWidget(); p; p = p->parentWidget()) {
        if (QLabel* l = labelInFront(p->layout(), field)) return l;
        if (p == window) break;
    }
    return nullptr;
}

// Property that marks the labels made here, so that a later call renews their text and does not
// take them for the window's own.
constexpr const char* NameLabel = "pvNameLabel";

// Qt on this desktop gives a screen reader a combo box's shown text as its
// name, and the screen reader calls the box by the label that names it: a
// combo box that has a name but no label gets an unseen label carrying it.
void labelByItsName(QComboBox* box, const QWidget* window) {
    const QString name = box->accessibleName().trimmed();
    if (name.isEmpty() || !box->parentWidget()) return;
    QLabel* label = buddyOf(box);
    if (label && !label->property(NameLabel).toBool()) return;  // a label of its own
    // Only a label without a buddy is taken, as a label has just one and another field may rely on
    // it.
    if (!label) {
        // The label shown in front, when it says the name.
        if (QLabel* shown = labelShownInFront(box, window); shown && !shown->buddy() && cleaned(shown->text()) == name) {
            shown->setBuddy(box);
            return;
        }
        label = new QLabel(box->parentWidget());
        label->setProperty(NameLabel, true);
        label->setObjectName(box->objectName() + "_name");
        label->setBuddy(box);
        // Hidden explicitly, or it would appear together with its parent.
        label->hide();
    }
    // In a label with a buddy a single "&" marks a shortcut key, so "A & B" is written "A && B".
    label->setText(QString(name).replace('&', "&&"));
}

}  // namespace

void nameFieldsByTheirLabels(QWidget* window) {
    if (!window) return;
    struct Unnamed {
        QWidget* field;
        QString label;
        QString group;
    };
    std::vector<Unnamed> unnamed;
    QHash<QString, int> given;   // names the window gave its fields
    QHash<QString, int> labels;  // labels in front of the other fields
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // The search also finds the fields of child windows, which are named when those are shown
        // themselves.
        if (w->window() != window || !isField(w)) continue;
        // Names set by an earlier call count as given too, so showing a window again does not
        // number its fields anew.
        if (!w->accessibleName().isEmpty()) {
            ++given[w->accessibleName()];
            continue;
        }
        QString label;
        if (QLabel* l = buddyOf(w)) label = cleaned(l->text());
        if (label.isEmpty()) {
            if (QLabel* l = labelShownInFront(w, window)) {
                label = cleaned(l->text());
                // Screen readers on this desktop name a combo box by its label.
                if (!l->buddy()) l->setBuddy(w);
            }
        }
        unnamed.push_back({w, label, groupTitle(w)});
        if (!label.isEmpty()) ++labels[label];
    }
    // Needs the full counts of the pass above. Two fields "Left" in the groups "A" and "B" become
    // "A Left" and "B Left", each used once; without groups both stay "Left", and the next pass
    // makes them "Left 1" and "Left 2".
    QHash<QString, int> uses = given;
    for (Unnamed& u : unnamed) {
        QString name = u.label;
        if ((name.isEmpty() || labels.value(name) + given.value(name) > 1) && !u.group.isEmpty())
            name = name.isEmpty() ? u.group : u.group + " " + name;
        u.label = name;
        if (!name.isEmpty()) ++uses[name];
    }
    // Fields that still share a name are told apart by their order.
    QHash<QString, int> numbered;
    for (const Unnamed& u : unnamed) {
        if (u.label.isEmpty()) continue;
        u.field->setAccessibleName(uses.value(u.label) > 1 ? u.label + " " + QString::number(++numbered[u.label])
                                                           : u.label);
    }
    // Runs after the naming, so that it sees the final names, both those given and those made
    // above.
    for (QComboBox* box : window->findChildren<QComboBox*>())
        if (box->window() == window && isField(box)) labelByItsName(box, window);
}

namespace {

class WindowNamer : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (w->isWindow()) nameFieldsByTheirLabels(w);
        }
        // The event goes on to the window, which is named before it handles its own Show.
        return false;
    }
};

}  // namespace

void nameFieldsOfEveryWindow() {
    static QPointer<QObject> installed;
    // The filter belongs to the application and dies with it; the QPointer is null then, so a
    // later application gets its own. Without an application nothing is installed, and a later
    // call may still do it.
    if (installed || !qApp) return;
    installed = new WindowNamer(qApp);
    qApp->installEventFilter(installed);
}

}  // namespace pv
