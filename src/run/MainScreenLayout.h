#pragma once
// What the main screen paints and where: the background chosen by the
// screen settings (none, a pre-defined picture or the level picture of
// adaptive training, an external picture) and how it is drawn, whether the
// logo shows, which buttons are repainted after the background, the title
// band and category slots of the paged layout and its page buttons. Plain
// decisions and integer geometry; the view does the drawing.
#include <string>

#include "run/ButtonLayout.h"

namespace pv {

inline constexpr int LevelPictureBaseId = 303;  // the picture a level number is drawn on
inline constexpr int LogoBitmapId = 402;

// The picture of a training level row: one of the 20 drawn level pictures
// (rows 0 to 19), or, past them, the base picture with the number `level`
// (the row + 1) drawn on it.
struct LevelPicture {
    int bitmapId = 0;
    bool made = false;  // false: the picture is used as it is
    int level = 0;
    bool operator==(const LevelPicture&) const = default;
};
LevelPicture levelPicture(int row);
// The number drawn on a made level picture: two digits up to 9, else as it is.
std::string levelPictureText(int level);

enum class BackgroundSource { None, Bitmap, External };
enum class BackgroundDraw { Nothing, Tiled, Centred, Stretched };

// What the painter reads.
struct MainScreenState {
    int screenBackground = 0;       // 0 none, 1 pre-defined, 2 external picture
    int screenBackgroundIndex = 0;  // into the 20 pre-defined backgrounds
    int screenImageMode = 0;        // 0 tiled, 1 centred, 2 stretched
    bool transparentButtons = false;
    bool adaptiveTraining = false;
    int levelRow = 0;
    bool running = false;
    bool win9xPlatform = false;
    bool storyListsOn = false;
    bool currentTokenHasCue = false;  // the current trial's token has a cue
    bool externalPictureReadable = false;  // the external file exists and has a known type
    bool previewMode = false;          // the paged layout
    int choiceCount = 0;               // n
    bool threeIntervalLayout = false;  // n + 1 buttons
};

struct MainScreenPlan {
    BackgroundSource source = BackgroundSource::None;
    LevelPicture picture;  // source Bitmap: the picture to draw
    BackgroundDraw draw = BackgroundDraw::Nothing;
    // A tiled picture covers the whole client area, or only the part
    // outside the buttons.
    bool fillWholeClient = true;
    // Response buttons (the first `repaintButtons`) and the cue button to
    // repaint over the fresh background; 0 and false: none.
    int repaintButtons = 0;
    bool repaintCue = false;
    bool logo = false;
    bool pagedTitle = false;  // the title band, captions and page buttons of the paged layout
};

MainScreenPlan planMainScreen(const MainScreenState& s);

// A w x h picture centred in `client` (it may stick out on each side).
LayoutRect centredIn(const LayoutRect& client, int w, int h);

// The title band of the paged layout: half the side margins in, the top margin high.
LayoutRect previewTitleBand(const LayoutRect& client, int leftMargin, int rightMargin, int topMargin);
// Slot k of `count` category captions in the left margin between the top
// and bottom margins.
LayoutRect categoryCaptionSlot(const LayoutRect& client, int leftMargin, int topMargin, int bottomMargin, int k,
                               int count);

struct PageButtonsEnabled {
    bool previous = false;
    bool next = false;
    bool operator==(const PageButtonsEnabled&) const = default;
};
// Previous is enabled off the first block, Next off the last.
PageButtonsEnabled pageButtonsEnabled(int currentBlock, int blockCount);

// A fitted font height. `ratio` is the larger of the text's width and height
// ratios to its space: height * factor / ratio, truncated; a result taller
// than `cap` pixels (cap > 0) becomes -cap; no ratio (<= 0) gives
// `fallback`. A result of 0 (which would ask for the default size) keeps the
// sign of the height at one pixel.
int fittedFontHeight(int height, double ratio, double factor, int cap, int fallback);

}  // namespace pv
