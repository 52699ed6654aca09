#pragma once
// Measuring texts for the font fitters: a text split at "\n" takes its
// widest line and the sum of its line heights; the fit ratio of several
// texts is the largest width or height ratio of any of them to the space.
#include <QFontMetrics>
#include <QStringList>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/LogFont.h"
#include "platform/Text1252.h"
#include "platform/ui/FontMap.h"

namespace pv {

struct TextSize {
    int width = 0;
    int height = 0;
};

// An empty text takes no space.
inline TextSize measureLines(const QFontMetrics& fm, const std::string& text) {
    TextSize s;
    if (text.empty()) return s;
    const QStringList lines = pv::fromLatin(text).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        s.width = std::max(s.width, fm.horizontalAdvance(line));
        s.height += fm.height();
    }
    return s;
}

// 0 when every text is empty.
inline double fitRatio(const QFontMetrics& fm, const std::vector<std::string>& texts, int spaceWidth,
                       int spaceHeight) {
    double r = 0.0;
    for (const std::string& t : texts) {
        const TextSize s = measureLines(fm, t);
        r = std::max({r, static_cast<double>(s.width) / spaceWidth, static_cast<double>(s.height) / spaceHeight});
    }
    return r;
}

// The stored height a fitter scales. A height of 0 asks for the default
// size; the fitters scale the size that is actually shown then.
inline int baseFontHeight(const LogFont& font) {
    if (font.height != 0) return font.height;
    return -FontMap::toQFont(font).pixelSize();
}

}  // namespace pv
