/*
 * Decides what the main screen paints from plain state and does no drawing itself. planMainScreen
 * picks the background first, then works out from that choice and from whether a run is going what
 * has to be repainted over it. The other public functions are separate integer and font
 * arithmetic, and nothing is kept between calls.
 */
#include "run/MainScreenLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Resources.h"

namespace pv {

LevelPicture levelPicture(int row)
{
    if (row >= 0 && row <= 17) return {234 + row, false, 0};
    if (row == 18) return {300, false, 0};
    if (row == 19) return {301, false, 0};
    return {LevelPictureBaseId, true, row + 1};
}

std::string levelPictureText(int level)
{
    char text[32];
    std::snprintf(text, sizeof text, level <= 9 ? "0%d" : "%d", level);
    return text;
}

namespace {

BackgroundDraw drawOf(int mode)
{
    if (mode == 1) return BackgroundDraw::Centred;
    if (mode == 2) return BackgroundDraw::Stretched;
    return BackgroundDraw::Tiled;
}

}  // namespace

MainScreenPlan planMainScreen(const MainScreenState& s)
{
    MainScreenPlan p;
    const int n = std::max(s.choiceCount, 0);
    const int m = s.threeIntervalLayout ? n + 1 : n;
    if (s.screenBackground == 1) {
        p.source = BackgroundSource::Bitmap;
        p.picture = s.adaptiveTraining ? levelPicture(s.levelRow)
                                       : LevelPicture{BackgroundBitmapIds[std::clamp(s.screenBackgroundIndex, 0, 19)], false, 0};
        p.draw = drawOf(s.screenImageMode);
        if (p.draw != BackgroundDraw::Tiled) {
            if (s.running) {
                p.repaintButtons = m;
                p.repaintCue = s.storyListsOn;
            }
        } else {
            // During a run a tiled background can go around the buttons, which then need no
            // repaint. Each of these cases covers the whole client area instead, so the buttons
            // and the cue must be drawn again on top.
            p.fillWholeClient = !s.running || s.win9xPlatform || s.transparentButtons ||
                                (s.storyListsOn && s.currentTokenHasCue);
            if (p.fillWholeClient) {
                p.repaintButtons = m;
                p.repaintCue = true;
            }
            p.logo = !s.running;
        }
    } else if (s.screenBackground == 2) {
        p.source = BackgroundSource::External;
        p.draw = s.externalPictureReadable ? drawOf(s.screenImageMode) : BackgroundDraw::Nothing;
        if (s.running) {
            p.repaintButtons = n;
            p.repaintCue = true;
        }
    } else {
        p.logo = !s.running;
    }
    p.pagedTitle = s.running && s.previewMode;
    return p;
}

LayoutRect centredIn(const LayoutRect& c, int w, int h)
{
    // A picture larger than the client gets a negative offset: 140 wide in a client from 0 to 100
    // runs from -20 to 120.
    const int x = (c.left + c.right - w) / 2, y = (c.top + c.bottom - h) / 2;
    return {x, y, x + w, y + h};
}

LayoutRect previewTitleBand(const LayoutRect& c, int leftMargin, int rightMargin, int topMargin)
{
    return {c.left + leftMargin / 2, c.top, c.right - rightMargin / 2, c.top + topMargin};
}

LayoutRect categoryCaptionSlot(const LayoutRect& c, int leftMargin, int topMargin, int bottomMargin, int k, int count)
{
    if (count <= 0) return {};
    const long long top0 = static_cast<long long>(c.top) + topMargin;
    // Both edges of a slot come from one formula, so slot k ends exactly where slot k + 1 starts
    // and no rounding gap builds up: 100 pixels for 3 captions split at 33 and 66.
    const long long avail = static_cast<long long>(c.bottom) - bottomMargin - top0;
    return {c.left, static_cast<int>(top0 + avail * k / count), c.left + leftMargin,
            static_cast<int>(top0 + avail * (k + 1) / count)};
}

PageButtonsEnabled pageButtonsEnabled(int currentBlock, int blockCount)
{
    return {currentBlock != 0, currentBlock != blockCount - 1};
}

int fittedFontHeight(int height, double ratio, double factor, int cap, int fallback)
{
    // Written as a negated test so that a NaN ratio also takes the fallback.
    if (!(ratio > 0.0) || !std::isfinite(ratio)) return fallback;
    // Clamped before the cast, because converting a double outside the range of int is undefined.
    // Height -40 with factor 0.9 and ratio 2 gives -18, which a cap of 12 then turns into -12.
    const double v = std::clamp(height * factor / ratio, -1.0e6, 1.0e6);
    int h = static_cast<int>(v);
    if (cap > 0 && h < -cap) h = -cap;
    if (h == 0) h = height < 0 ? -1 : 1;
    return h;
}

}  // namespace pv
