#include "platform/ui/FontMap.h"

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

#include "platform/Text1252.h"

namespace pv {

namespace {

struct Substitution {
    const char* windowsFace;
    const char* family;
};

// The faces the program's files name, and what stands in for them here.
constexpr Substitution kSubstitutions[] = {
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Comic Sans MS", "Comic Neue"},
    {"Courier New", "Liberation Mono"},
};

bool installed(const QString& family)
{
    return QFontDatabase::hasFamily(family);
}

}  // namespace

QString FontMap::fallbackFamily()
{
    static const QString chosen = [] {
        for (const char* f : {"Liberation Sans", "DejaVu Sans"})
            if (installed(QString::fromLatin1(f)))
                return QString::fromLatin1(f);
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return chosen;
}

QString FontMap::family(const std::string& faceName)
{
    const QString face = fromLatin(faceName).trimmed();
    for (const Substitution& s : kSubstitutions) {
        if (face.compare(QString::fromLatin1(s.windowsFace), Qt::CaseInsensitive) == 0) {
            const QString f = QString::fromLatin1(s.family);
            return installed(f) ? f : fallbackFamily();
        }
    }
    // Any other face is used as it is when installed here ("Liberation Mono"),
    // else the fallback ("Arials", "Georgia").
    if (!face.isEmpty() && installed(face))
        return face;
    return fallbackFamily();
}

std::string FontMap::windowsFace(const QString& family)
{
    for (const Substitution& s : kSubstitutions)
        if (family.compare(QString::fromLatin1(s.family), Qt::CaseInsensitive) == 0)
            return s.windowsFace;
    return toLatin(family);
}

QFont FontMap::toQFont(const LogFont& lf)
{
    QFont font(family(lf.faceName));
    // A negative height is the character height, a positive one the cell
    // height (which includes the internal leading, about a fifth more).
    int pixels = std::abs(lf.height);
    if (lf.height > 0)
        pixels = pixels * 5 / 6;
    if (pixels <= 0)
        pixels = 16;
    font.setPixelSize(pixels);
    if (lf.weight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::clamp(static_cast<int>(lf.weight), 1, 1000)));
    font.setItalic(lf.italic != 0);
    font.setUnderline(lf.underline != 0);
    font.setStrikeOut(lf.strikeOut != 0);
    return font;
}

}  // namespace pv
