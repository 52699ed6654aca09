#pragma once
// Where the task buttons of the task-list screen go: the grid inside the
// percentage margins, a task's own margin rectangle, the caption band under
// each cell, the title band, packing the tasks onto their pictures when the
// screen has no row gaps, shrinking a button onto its picture, and which
// tasks the listener's previous level opens. Integer arithmetic on client
// pixels, products first, every division truncating toward zero.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "document/DocLimits.h"
#include "run/ButtonLayout.h"

struct CTaskGroup;
class CTaskLayoutDlg;

namespace pv {

struct PictureSize {
    int width = 0;
    int height = 0;
    bool known = false;  // false: the file is missing or of no known type
};

struct TaskScreenGeometry {
    std::array<LayoutRect, MaxTasksPerGroup> TaskRects{};
    std::array<LayoutRect, MaxTasksPerGroup> TaskCaptionRects{};
    std::array<LayoutRect, MaxTasksPerGroup> TaskCaptionTextRects{};  // the text inside each band
    LayoutRect TaskTitleRect;
    LayoutRect TaskTitleTextRect;  // the title text inside its band
    bool packed = false;
};

// A task's own rectangle from its four margin values (percent of the client
// width or height); all zero when the task stands in the grid.
std::array<int, 4> taskMarginEdges(const std::array<int, 4>& margins, int clientWidth, int clientHeight);

// The grid, title and caption bands for `client`; `packed` rectangles (from
// packTasksOnPictures) are kept for tasks standing in the grid.
TaskScreenGeometry layoutTaskGrid(const LayoutRect& client, const CTaskLayoutDlg& s, const CTaskGroup& group,
                                  const TaskScreenGeometry* packed = nullptr);

// Packs the tasks onto the sizes of their second pictures, centred in the
// margins; false when the screen has row gaps, a picture is missing or they
// do not fit.
bool packTasksOnPictures(const LayoutRect& client, const CTaskLayoutDlg& s, const CTaskGroup& group,
                         const std::function<PictureSize(const std::string&)>& pictureSize,
                         TaskScreenGeometry& out);

// Shrinks `r` evenly onto a picture smaller than it in both directions.
void fitTaskToPicture(LayoutRect& r, const PictureSize& picture);

// A text of cx x cy centred in `band` both ways, and centred across it from its top.
LayoutRect centredTextBox(const LayoutRect& band, int cx, int cy);
LayoutRect topCentredTextBox(const LayoutRect& band, int cx, int cy);

struct FontSpace {
    int width = 0;
    int height = 0;
    bool usable() const { return width > 0 && height > 0; }
};
// The space the task font is fitted to: the smallest width and the smallest
// height of the first `count` task rectangles and of the `pictures` (those
// known) that limit them.
FontSpace taskFontSpace(const TaskScreenGeometry& g, int count, const std::vector<PictureSize>& pictures);
// The space of the caption font: the largest width and the largest height
// of the caption bands of the tasks that show pictures; empty when none does.
FontSpace captionFontSpace(const TaskScreenGeometry& g, int count, const std::array<int, MaxTasksPerGroup>& hasPicture);

// The part of the client area the task screen's background fills: the
// client area combined by exclusive or with every task rectangle, the title
// text and (when `withCaptions`) the caption texts of the tasks that show pictures.
std::vector<LayoutRect> taskBackgroundRegion(const LayoutRect& client, const TaskScreenGeometry& g, int count,
                                             const std::array<int, MaxTasksPerGroup>& hasPicture, bool withCaptions);

// A task is open when its group is not evaluated or the previous level lies
// in the task's range (both ends included).
bool taskEnabled(const CTaskGroup& group, int task, int previousLevel);

// The title of the task-list screen (and of the task's window title base).
std::string taskScreenTitle(int serverMode, const std::string& lastName, const std::string& sessionName,
                            const std::string& groupTitle);

}  // namespace pv
