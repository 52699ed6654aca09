#pragma once
// Logical fonts as the program stores them, shown with the fonts installed
// here. The Windows faces the program names are mapped through one
// substitution table; a face that is not installed falls back to a sans face.
#include <QFont>
#include <QString>

#include <string>

#include "platform/LogFont.h"

namespace pv {

class FontMap {
public:
    // The installed family to use for a stored face name ("Arial" ->
    // "Liberation Sans"). Faces are compared regardless of ASCII case.
    static QString family(const std::string& faceName);
    // The QFont for a logical font: family by the table, pixel size from the
    // height (negative: character height; positive: cell height), weight,
    // italic, underline and strike-out.
    static QFont toQFont(const LogFont& font);
    // The stored face name for an installed family: the Windows face the
    // table maps to it ("Liberation Sans" -> "Arial"), else the family.
    static std::string windowsFace(const QString& family);
    // The family used when a face is unknown or not installed.
    static QString fallbackFamily();
};

}  // namespace pv
