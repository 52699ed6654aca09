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
    LayoutRect TaskTitleRect;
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

// A task is open when its group is not evaluated or the previous level lies
// in the task's range (both ends included).
bool taskEnabled(const CTaskGroup& group, int task, int previousLevel);

// The title of the task-list screen (and of the task's window title base).
std::string taskScreenTitle(int serverMode, const std::string& lastName, const std::string& sessionName,
                            const std::string& groupTitle);

}  // namespace pv
