/*
 * Builds shared controls for the layout dialogs and wraps the font and colour pickers, the texture
 * list and the write-failure message. The pickers work on a local copy that is assigned back only
 * on success, so callers can pass fields of their settings directly.
 */
#include "frame/ui/LayoutDialogControls.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include <cstdint>

#include "frame/BackgroundNames.h"
#include "frame/ui/Pickers.h"
#include "frame/ui/SkinButton.h"
#include "platform/CNumbers.h"
#include "platform/MessageSink.h"
#include "platform/ui/Picture.h"

namespace pvlayout {

QGroupBox* groupBox(QWidget* parent, const QString& title, QLayout* content) {
    auto* box = new QGroupBox(title, parent);
    // setLayout also makes the box the parent of the widgets in content, whatever parent they were
    // made with.
    box->setLayout(content);
    return box;
}

QGroupBox* fontControls(COptionForm& f) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QObject::tr("Task Name"), &f));
    QLineEdit* shown = f.addEdit(row, 1115);
    shown->setReadOnly(true);
    shown->setMinimumWidth(180);
    row->addWidget(f.addButton(nullptr, 1119, "..."));
    return groupBox(&f, QObject::tr("Font Controls"), row);
}

CSkinButton* addSkinButton(COptionForm& f, int id, const QString& text) {
    auto* b = new CSkinButton(text, &f);
    b->setObjectName(QString("id%1").arg(id));
    b->setAutoDefault(false);
    return b;
}

bool chooseFont(QWidget* parent, pv::LogFont& font, std::string& label) {
    pv::LogFont chosen = font;
    int points = 0;
    if (!pvui::pickFont(parent, chosen, points)) return false;
    font = chosen;
    // A choice of 14 points in Times New Roman gives "14 pt. Times New Roman".
    label = pv::format("%d pt. %s", points, chosen.faceName.c_str());
    return true;
}

bool chooseColour(QWidget* parent, int& colour) {
    auto c = static_cast<std::uint32_t>(colour);
    if (!pvui::pickColor(parent, c)) return false;
    colour = static_cast<int>(c);
    return true;
}

std::vector<std::string> textureItems() {
    std::vector<std::string> items{"Background Colors"};
    // Starts at 1 because the first item stands in for name 0, so an item's position equals its
    // texture number.
    for (int i = 1; i < BackgroundCount; ++i) items.push_back(BackgroundNames[static_cast<std::size_t>(i)]);
    return items;
}

void cannotWriteFile(const std::string& path) {
    pv::messageBox("Sorry! I can not write the file \"" + path + "\".", pv::MbOk | pv::MbIconWarning);
}

}  // namespace pvlayout
