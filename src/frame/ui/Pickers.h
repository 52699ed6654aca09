#pragma once
// The system's colour, font and file dialogs as the option pages and the
// layout dialogs use them. Each returns false when the user cancels. Tests
// install their own answers in place of the dialogs.
#include <QFont>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/LogFont.h"

class QWidget;

namespace pvui {

// Colours are Windows colour values (0x00BBGGRR).
bool pickColor(QWidget* parent, std::uint32_t& colour);
// The font dialog (screen fonts with effects) started from `font`; on OK
// `font` is the chosen one and `pointSize` its size in points.
bool pickFont(QWidget* parent, pv::LogFont& font, int& pointSize);
// Open and save dialogs; `filter` in the program's "Name (*.x)|*.x|...||"
// form. The chosen path is in the file system's encoding.
bool pickOpenFile(QWidget* parent, const QString& title, const QString& filter, const std::string& start,
                  std::string& path);
bool pickSaveFile(QWidget* parent, const QString& title, const QString& filter, const std::string& start,
                  std::string& path);

// Test answers: a set function replaces the dialog until it is reset with {}.
using ColorPicker = std::function<bool(std::uint32_t& colour)>;
using FontPicker = std::function<bool(pv::LogFont& font, int& pointSize)>;
using FilePicker = std::function<bool(const QString& title, std::string& path)>;
void setColorPicker(ColorPicker picker);
void setFontPicker(FontPicker picker);
void setOpenFilePicker(FilePicker picker);
void setSaveFilePicker(FilePicker picker);

// "Name (*.x)|*.x|All Files (*.*)|*.*||" -> Qt's "Name (*.x);;All Files (*.*)".
QString qtFilter(const QString& programFilter);

// A logical font from a Qt font: face (the Windows name where the
// substitution table maps one), character height, weight, italic, underline.
pv::LogFont logFontOf(const QFont& font);

}  // namespace pvui
