#pragma once
// What the two layout dialogs (task-list screen, task bar) share: their
// settings' controls described by tables (numbers with their ranges, check
// boxes, radio groups, colour buttons with their samples) and exchanged with
// a settings object in one place, the pattern behind the controls, the font
// and colour choices, and the message of a file that cannot be written.
#include <QString>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "frame/ui/OptionPage.h"
#include "platform/LogFont.h"

class CColorSwatch;
class CSkinButton;
class QButtonGroup;
class QGridLayout;
class QGroupBox;
class QLayout;

namespace pvlayout {

// An integer edit; `low` > `high` means any integer.
template <class S>
struct Number {
    int id;
    const char* label;
    int S::*field;
    int low = 0;
    int high = -1;
};
template <class S>
struct Check {
    int id;
    const char* text;
    int S::*field;
};
// Radio buttons standing for the values 0, 1, ... in order.
template <class S>
struct Radios {
    const char* title;
    std::vector<int> ids;
    std::vector<QString> texts;
    int S::*field;
};
// A colour button "Colors", the sample showing its colour and the field,
// placed in row `row` of the colour grid, column 0 (BK) or 1 (FG); `name`
// is what a screen reader calls the button (the colour it sets).
template <class S>
struct Colour {
    int button;
    int swatch;
    int S::*field;
    int row;
    int column;
    const char* name;
};

// A whole table as a span.
template <class T, std::size_t N>
std::span<const T> all(const T (&table)[N]) {
    return std::span<const T>(table, N);
}

// A settings colour as the buttons and samples take it.
inline std::uint32_t ref(int colour) { return static_cast<std::uint32_t>(colour); }

template <class S>
void showNumbers(COptionForm& f, std::span<const Number<S>> numbers, const S& s) {
    for (const Number<S>& n : numbers) f.setInt(n.id, s.*n.field);
}

// False, after the message, at the first number refused; `s` is then only
// partly read, so callers read into a copy.
template <class S>
bool readNumbers(const COptionForm& f, std::span<const Number<S>> numbers, S& s) {
    for (const Number<S>& n : numbers) {
        const auto v = n.low <= n.high ? f.intValue(n.id, n.low, n.high) : f.intValue(n.id);
        if (!v) return false;
        s.*n.field = *v;
    }
    return true;
}

template <class S>
void showChecks(COptionForm& f, std::span<const Check<S>> checks, const S& s) {
    for (const Check<S>& c : checks) f.setChecked(c.id, s.*c.field);
}
template <class S>
void readChecks(const COptionForm& f, std::span<const Check<S>> checks, S& s) {
    for (const Check<S>& c : checks) s.*c.field = f.checked(c.id);
}

// The groups made for `radios`, in the same order.
template <class S>
void showRadios(COptionForm& f, std::span<const Radios<S>> radios, const std::vector<QButtonGroup*>& groups,
                const S& s) {
    for (std::size_t i = 0; i < radios.size(); ++i) f.setRadio(groups[i], s.*radios[i].field);
}
// A group with no button checked (its value stood for none) keeps the value.
template <class S>
void readRadios(const COptionForm& f, std::span<const Radios<S>> radios, const std::vector<QButtonGroup*>& groups,
                S& s) {
    for (std::size_t i = 0; i < radios.size(); ++i) {
        const int v = f.radioValue(groups[i]);
        if (v >= 0) s.*radios[i].field = v;
    }
}

// A box titled `title` holding the radio buttons, one per line.
template <class S>
QGroupBox* radioBox(COptionForm& f, const Radios<S>& r, std::vector<QButtonGroup*>& groups);
QGroupBox* groupBox(QWidget* parent, const QString& title, QLayout* content);
// The edits of `numbers` with their labels in front, in rows of `perRow`.
template <class S>
QGridLayout* numberGrid(COptionForm& f, std::span<const Number<S>> numbers, int perRow);

// The colour buttons and their samples (made into `swatches` in table
// order), under the column heads BK and FG, each row after its label.
template <class S>
QGridLayout* colourGrid(COptionForm& f, std::span<const Colour<S>> colours, const std::vector<QString>& rowLabels,
                        std::vector<CColorSwatch*>& swatches);
// The sample of colour button `button`, or null.
template <class S>
CColorSwatch* swatchOf(std::span<const Colour<S>> colours, const std::vector<CColorSwatch*>& swatches, int button);
template <class S>
void paintSwatches(std::span<const Colour<S>> colours, const std::vector<CColorSwatch*>& swatches, const S& s);
// The colour dialog for colour button `button`; on OK the field takes the
// colour and its sample is repainted. False when cancelled or not a button of the table.
template <class S>
bool chooseTableColour(QWidget* parent, std::span<const Colour<S>> colours, const std::vector<CColorSwatch*>& swatches,
                       S& s, int button);

// "Font Controls": the description of the task names' font (1115) and the
// button of the font dialog (1119).
QGroupBox* fontControls(COptionForm& f);

// A skinned push button named by its control number.
CSkinButton* addSkinButton(COptionForm& f, int id, const QString& text);


// The font dialog from `font`; on OK the chosen font and its description
// "%d pt. %s". False when cancelled (nothing changes).
bool chooseFont(QWidget* parent, pv::LogFont& font, std::string& label);
// The colour dialog from `colour`; false when cancelled (nothing changes).
bool chooseColour(QWidget* parent, int& colour);

// The items of the texture lists: "Background Colors", then the background
// pictures 1 to 19.
std::vector<std::string> textureItems();

void cannotWriteFile(const std::string& path);

}  // namespace pvlayout

// ---- templates ---------------------------------------------------------------

#include <QButtonGroup>
#include <QGridLayout>
#include "frame/ui/ColorSwatch.h"
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pvlayout {

template <class S>
QGroupBox* radioBox(COptionForm& f, const Radios<S>& r, std::vector<QButtonGroup*>& groups) {
    auto* content = new QVBoxLayout;
    groups.push_back(f.addRadios(content, r.ids, r.texts));
    return groupBox(&f, QString::fromLatin1(r.title), content);
}

template <class S>
QGridLayout* numberGrid(COptionForm& f, std::span<const Number<S>> numbers, int perRow) {
    auto* grid = new QGridLayout;
    int i = 0;
    for (const Number<S>& n : numbers) {
        const int row = i / perRow, col = (i % perRow) * 2;
        grid->addWidget(new QLabel(QString::fromLatin1(n.label), &f), row, col);
        grid->addWidget(f.addEdit(nullptr, n.id), row, col + 1);
        ++i;
    }
    return grid;
}

template <class S>
QGridLayout* colourGrid(COptionForm& f, std::span<const Colour<S>> colours, const std::vector<QString>& rowLabels,
                        std::vector<CColorSwatch*>& swatches) {
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QObject::tr("BK"), &f), 0, 1);
    grid->addWidget(new QLabel(QObject::tr("FG"), &f), 0, 3);
    for (std::size_t r = 0; r < rowLabels.size(); ++r)
        grid->addWidget(new QLabel(rowLabels[r], &f), static_cast<int>(r) + 1, 0);
    for (const Colour<S>& c : colours) {
        const int row = c.row + 1, col = 1 + c.column * 2;
        QPushButton* choose = f.addButton(nullptr, c.button, QObject::tr("Colors"));
        choose->setAccessibleName(QString::fromLatin1(c.name));
        grid->addWidget(choose, row, col);
        auto* sample = new CColorSwatch(&f);
        sample->setObjectName(QString("id%1").arg(c.swatch));
        grid->addWidget(sample, row, col + 1);
        swatches.push_back(sample);
    }
    // The rows stay together at the top of their box.
    grid->setRowStretch(static_cast<int>(rowLabels.size()) + 1, 1);
    return grid;
}

template <class S>
CColorSwatch* swatchOf(std::span<const Colour<S>> colours, const std::vector<CColorSwatch*>& swatches, int button) {
    for (std::size_t i = 0; i < colours.size() && i < swatches.size(); ++i)
        if (colours[i].button == button) return swatches[i];
    return nullptr;
}

template <class S>
void paintSwatches(std::span<const Colour<S>> colours, const std::vector<CColorSwatch*>& swatches, const S& s) {
    for (std::size_t i = 0; i < colours.size() && i < swatches.size(); ++i)
        swatches[i]->PaintSwatch(ref(s.*colours[i].field));
}

template <class S>
bool chooseTableColour(QWidget* parent, std::span<const Colour<S>> colours, const std::vector<CColorSwatch*>& swatches,
                       S& s, int button) {
    for (std::size_t i = 0; i < colours.size() && i < swatches.size(); ++i) {
        if (colours[i].button != button) continue;
        if (!chooseColour(parent, s.*colours[i].field)) return false;
        swatches[i]->PaintSwatch(ref(s.*colours[i].field));
        return true;
    }
    return false;
}

}  // namespace pvlayout
