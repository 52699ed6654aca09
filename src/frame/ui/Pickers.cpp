/*
 * Asks the user for a colour, a font or a file and converts between the program's formats and
 * Qt's. Each pick function first looks for an installed replacement function and, if there is one,
 * returns its answer without opening a dialog. Otherwise it converts the starting value for Qt,
 * shows the dialog and converts the choice back. On cancelling a dialog the caller's variables
 * stay unchanged. The replacements are shared by the whole process, so one that is set stays in
 * force until it is reset.
 */
#include "frame/ui/Pickers.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QStringList>

#include <cmath>

#include "frame/ui/ColorSwatch.h"
#include "platform/Path.h"
#include "platform/ui/FontMap.h"

namespace pvui {

namespace {

// Held inside a function so that it exists by its first use, whatever the order in which other
// static objects are initialised.
ColorPicker& colorPicker() {
    static ColorPicker p;
    return p;
}
FontPicker& fontPicker() {
    static FontPicker p;
    return p;
}
FilePicker& openPicker() {
    static FilePicker p;
    return p;
}
FilePicker& savePicker() {
    static FilePicker p;
    return p;
}

// Red goes into the lowest byte: red 0x12, green 0x34 and blue 0x56 give 0x00563412. Alpha is
// dropped.
std::uint32_t colorRefOf(const QColor& q) {
    return static_cast<std::uint32_t>(q.red()) | (static_cast<std::uint32_t>(q.green()) << 8) |
           (static_cast<std::uint32_t>(q.blue()) << 16);
}

}  // namespace

void setColorPicker(ColorPicker picker) { colorPicker() = std::move(picker); }
void setFontPicker(FontPicker picker) { fontPicker() = std::move(picker); }
void setOpenFilePicker(FilePicker picker) { openPicker() = std::move(picker); }
void setSaveFilePicker(FilePicker picker) { savePicker() = std::move(picker); }

QString qtFilter(const QString& programFilter) {
    const QStringList parts = programFilter.split('|', Qt::SkipEmptyParts);
    QStringList out;
    // Names and patterns alternate, and a last name without a pattern is dropped. "Sound
    // (*.wav;*.ogg)|*.wav;*.ogg||" becomes "Sound (*.wav *.ogg)": the name is cut at its bracket
    // because the patterns are appended again.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // Qt separates the patterns of one entry by blanks.
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        QString name = parts[i];
        const int open = name.indexOf('(');
        if (open >= 0) name = name.left(open).trimmed();
        out << QString("%1 (%2)").arg(name, patterns.simplified());
    }
    return out.join(";;");
}

pv::LogFont logFontOf(const QFont& font) {
    double points = font.pointSizeF();
    // A font sized in pixels reports no point size, so it is converted at 96 dots per inch: 20
    // pixels are 15 points.
    if (points <= 0) points = font.pixelSize() * 72.0 / 96.0;
    // The negative height stands for the character height without internal leading, in pixels at
    // 96 dots per inch: 12 points give -16.
    pv::LogFont f = pv::makeFont(pv::FontMap::windowsFace(font.family()),
                                 -static_cast<int>(std::lround(points * 96.0 / 72.0)),
                                 font.bold() ? 700 : 400);
    f.weight = font.weight() >= QFont::Bold ? 700 : 400;
    f.italic = font.italic() ? 1 : 0;
    f.underline = font.underline() ? 1 : 0;
    f.strikeOut = font.strikeOut() ? 1 : 0;
    return f;
}

bool pickColor(QWidget* parent, std::uint32_t& colour) {
    if (colorPicker()) return colorPicker()(colour);
    const QColor chosen = QColorDialog::getColor(qColorOfRef(colour), parent);
    if (!chosen.isValid()) return false;
    colour = colorRefOf(chosen);
    return true;
}

bool pickFont(QWidget* parent, pv::LogFont& font, int& pointSize) {
    if (fontPicker()) return fontPicker()(font, pointSize);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, pv::FontMap::toQFont(font), parent);
    if (!ok) return false;
    font = logFontOf(chosen);
    // Fractions are cut off, so 10.5 points are reported as 10, while the height in `font` comes
    // from the unrounded size.
    pointSize = static_cast<int>(chosen.pointSizeF() > 0 ? chosen.pointSizeF() : chosen.pixelSize() * 72 / 96);
    return true;
}

bool pickOpenFile(QWidget* parent, const QString& title, const QString& filter, const std::string& start,
                  std::string& path) {
    // A replacement receives just the title and the path to fill; filter and starting path play no
    // part.
    if (openPicker()) return openPicker()(title, path);
    const QString name = QFileDialog::getOpenFileName(parent, title, pv::path::shown(start),
                                                      qtFilter(filter), nullptr, QFileDialog::ReadOnly);
    if (name.isEmpty()) return false;
    path = pv::path::toStored(name);
    return true;
}

bool pickSaveFile(QWidget* parent, const QString& title, const QString& filter, const std::string& start,
                  std::string& path) {
    if (savePicker()) return savePicker()(title, path);
    const QString name = QFileDialog::getSaveFileName(parent, title, pv::path::shown(start),
                                                      qtFilter(filter));
    if (name.isEmpty()) return false;
    path = pv::path::toStored(name);
    return true;
}

}  // namespace pvui
