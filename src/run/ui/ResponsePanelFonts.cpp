// Fonts fitted to the space their texts get: the label font of the three
// interval buttons, the view's category font and the two feedback-title
// fonts. Every fitter measures with the configured font (mapped to an
// installed face) and keeps its result in a fitted copy of the view, so the
// document's fonts, which the status file saves, stay as the user set them
// and fitting again gives the same size.
#include <QFontMetrics>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/PravolinDoc.h"
#include "platform/Text1252.h"
#include "platform/ui/FontMap.h"
#include "run/ui/PravolinView.h"
#include "run/ui/TextFit.h"

namespace {

using pv::fitRatio;

int baseHeight(const pv::LogFont& font) { return pv::baseFontHeight(font); }

int truncated(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::clamp(v, -1.0e6, 1.0e6));
}

}  // namespace

// ---- which font is drawn ----------------------------------------------------------

pv::LogFont CPravolinView::CategoryLogFont() const { return HasFittedCategoryFont ? FittedCategoryFont : CategoryFont; }

pv::LogFont CPravolinView::CorrectTitleLogFont() const {
    const CPageFont& f = document().PageFont;
    return f.AdjustFontToButtons && HasFittedTitleFonts ? FittedCorrectTitleFont : f.CorrectTitleFont;
}

pv::LogFont CPravolinView::WrongTitleLogFont() const {
    const CPageFont& f = document().PageFont;
    return f.AdjustFontToButtons && HasFittedTitleFonts ? FittedWrongTitleFont : f.WrongTitleFont;
}

// ---- the fitters ----------------------------------------------------------------

void CPravolinView::FitIntervalLabelFont() {
    const CPravolinDoc& d = document();
    // n choices and the extra interval: n + 1 buttons.
    const int count = std::min(std::clamp(d.ChoiceCount, 0, pv::MaxChoices) + 1, pv::MaxChoices);
    int spaceW = ButtonRects[0].width(), spaceH = ButtonRects[0].height();
    for (int i = 1; i < count; ++i) {
        spaceW = std::min(spaceW, ButtonRects[static_cast<size_t>(i)].width());
        spaceH = std::min(spaceH, ButtonRects[static_cast<size_t>(i)].height());
    }
    if (spaceW <= 0 || spaceH <= 0) return;
    std::vector<std::string> texts;
    for (int k = 1; k <= count; ++k) texts.push_back(FormatIntervalCaption(k));
    pv::LogFont font = d.PageFont.ButtonLabelFont;
    const double r = fitRatio(QFontMetrics(pv::FontMap::toQFont(font)), texts, spaceW, spaceH);
    if (r <= 0.0) return;  // nothing to measure: the font stays
    int h = truncated(baseHeight(font) * 0.666 / r);
    if (h > -12 && h < 0) h = -12;
    if (h >= 0 && h < 12) h = 12;
    font.height = h;
    FittedIntervalFont = font;
    HasFittedIntervalFont = true;
}

void CPravolinView::FitCategoryFont() {
    const CPravolinDoc& d = document();
    const int slotCount = std::clamp(d.CategoryValueCount[0], 0, pv::MaxCategoryValues);
    if (slotCount == 0) return;
    const pv::LayoutRect client = clientLayoutRect();
    const CPageLayout& l = d.PageLayout;
    const int top0 = l.TopMargin + client.top;
    const long long avail = static_cast<long long>(client.bottom) - l.BottomMargin - top0;
    // Slot c runs from top0 + avail * c / C to top0 + avail * (c + 1) / C; all
    // are as wide as the left margin.
    const int spaceW = l.LeftMargin;
    int spaceH = 0;
    for (int c = 0; c < slotCount; ++c) {
        const int h = static_cast<int>(avail * (c + 1) / slotCount - avail * c / slotCount);
        spaceH = c == 0 ? h : std::min(spaceH, h);
    }
    if (spaceW <= 0 || spaceH <= 0) return;
    std::vector<std::string> texts;
    for (int k = 0; k < slotCount; ++k) texts.push_back(d.CategoryValueNames[0][static_cast<size_t>(k)]);
    pv::LogFont font = CategoryFont;
    const double r = fitRatio(QFontMetrics(pv::FontMap::toQFont(font)), texts, spaceW, spaceH);
    if (r > 0.0) {
        const int base = baseHeight(font);
        int h = truncated(base * 0.8 / r);
        // Never taller than 24 pixels, and never 0 (which would ask for the
        // default size): the sign of the stored height is kept.
        if (base < 0)
            h = std::clamp(h, -24, -1);
        else
            h = std::clamp(h, 1, 24);
        font.height = h;
    } else {
        font.height = -24;
    }
    FittedCategoryFont = font;
    HasFittedCategoryFont = true;
}

void CPravolinView::FitFeedbackTitleFonts(const std::string& correctText, const std::string& wrongText) {
    const CPageFont& f = document().PageFont;
    // The correct title leaves 160 pixels of its rectangle's height free;
    // a rectangle of 160 pixels or less gets a 10-pixel title.
    auto fitOne = [](const pv::LogFont& font, const std::string& text, const pv::LayoutRect& rect, int reserved,
                     bool& spaceOk) -> double {
        if (rect.height() <= 160) return 10.0;
        const int spaceW = rect.width(), spaceH = rect.height() - reserved;
        if (spaceW <= 0 || spaceH <= 0) {
            spaceOk = false;
            return 0.0;
        }
        const double r = fitRatio(QFontMetrics(pv::FontMap::toQFont(font)), {text}, spaceW, spaceH);
        if (r <= 0.0) return 0.0;
        return std::abs(baseHeight(font) * 0.6 / r);
    };
    bool spaceOk = true;
    const double correct = fitOne(f.CorrectTitleFont, correctText, CorrectAnswerRect, 160, spaceOk);
    const double wrong = fitOne(f.WrongTitleFont, wrongText, YourChoiceRect, 0, spaceOk);
    if (!spaceOk || !(correct > 0.0) || !(wrong > 0.0)) return;
    // Both titles get the smaller size; a size below one pixel would be read
    // as "the default size", so the fonts stay as they are then.
    const int size = truncated(std::min(correct, wrong));
    if (size < 1) return;
    FittedCorrectTitleFont = f.CorrectTitleFont;
    FittedWrongTitleFont = f.WrongTitleFont;
    FittedCorrectTitleFont.height = -size;
    FittedWrongTitleFont.height = -size;
    HasFittedTitleFonts = true;
}
