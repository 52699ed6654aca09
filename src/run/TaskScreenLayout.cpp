/*
 * Works out where the tasks, their captions and the group title go on the task screen, and how
 * much space their fonts have. Margins and separations are percentages of the client size, turned
 * into pixels by percentOf. packTasksOnPictures tries to place the tasks at the size of their
 * pictures; the geometry it fills can be handed to layoutTaskGrid as `packed`, which keeps those
 * rectangles and adds the title and captions. The font and background functions read a finished
 * geometry, so they come last. All state travels through the arguments.
 */
#include "run/TaskScreenLayout.h"

#include <algorithm>

#include "document/TaskGroup.h"
#include "frame/TaskLayoutDlg.h"

namespace pv {

namespace {

// Held to the size of the per-task arrays, so the loops below can index them without a further
// check.
int taskCount(const CTaskGroup& g) { return std::clamp(g.TaskCount, 0, MaxTasksPerGroup); }

// A grid with no rows or columns is laid out as one, never divided by zero.
int atLeastOne(int v) { return std::max(v, 1); }

// One edge other than 0 is enough, so a task may start at the left or top edge of the screen; four
// zeros mean it has no place of its own.
bool hasOwnEdges(const std::array<int, 4>& e) { return e[0] != 0 || e[1] != 0 || e[2] != 0 || e[3] != 0; }

// Percent of a screen size. The percentages come from layout files; one far out of range is held to a
// million pixels, so the sums of a few of them stay well inside an int.
int percentOf(int size, int percent)
{
    // Multiplied in 64 bits, so that an extreme percentage cannot overflow before the clamp is
    // applied.
    const long long v = static_cast<long long>(size) * percent / 100;
    return static_cast<int>(std::clamp<long long>(v, -1000000, 1000000));
}

}  // namespace

// The four values are edge positions, not margin widths: 10, 20, 50, 60 on a 1000 x 500 client
// become left 100, top 100, right 500 and bottom 300, a task of 400 x 200.
std::array<int, 4> taskMarginEdges(const std::array<int, 4>& m, int W, int H)
{
    return {percentOf(W, m[0]), percentOf(H, m[1]), percentOf(W, m[2]), percentOf(H, m[3])};
}

TaskScreenGeometry layoutTaskGrid(const LayoutRect& client, const CTaskLayoutDlg& s, const CTaskGroup& group,
                                  const TaskScreenGeometry* packed)
{
    TaskScreenGeometry g;
    // Starting from the packed geometry keeps its task rectangles; the loop below replaces only
    // those of tasks with edges of their own.
    if (packed) g = *packed;
    g.packed = packed != nullptr;
    const int L = client.left, T = client.top, R = client.right;
    const int W = client.width(), H = client.height();
    const int lm = percentOf(W, s.TaskScreenLeftMargin), rm = percentOf(W, s.TaskScreenRightMargin);
    const int tm = percentOf(H, s.TaskScreenTopMargin), bm = percentOf(H, s.TaskScreenBottomMargin);
    const int xs = percentOf(W, s.TaskScreenXSeparation), ys = percentOf(H, s.TaskScreenYSeparation);
    const int columns = atLeastOne(s.TaskScreenColumns), rows = atLeastOne(s.TaskScreenRows);
    const int x0 = L + lm, y0 = T + tm;
    // There is one separation fewer than there are columns. With W 1000, margins of 50 on both
    // sides, 3 columns and a separation of 20, a cell is (1000 - 100 - 40) / 3 = 286 wide, and the
    // 2 pixels left over stay at the right.
    const int cw = (W - lm - rm - (columns - 1) * xs) / columns;
    const int ch = (H - tm - bm - (rows - 1) * ys) / rows;
    g.TaskTitleRect = {L + W * 15 / 100, T, R - W * 15 / 100, T + H * 5 / 100};
    for (int i = 0; i < taskCount(group); ++i) {
        // Tasks fill the grid row by row: with 3 columns task 4 lands in column 1 of row 1, both
        // counted from 0.
        const int c = i % columns, r = i / columns;
        const int cx = x0 + c * (cw + xs), cy = y0 + r * (ch + ys);
        const auto e = taskMarginEdges(group.TaskMargins[static_cast<std::size_t>(i)], W, H);
        LayoutRect& rect = g.TaskRects[static_cast<std::size_t>(i)];
        // A task's own edges win over both the packed place and the grid cell.
        if (hasOwnEdges(e))
            rect = {e[0], e[1], e[2], e[3]};
        else if (!packed)
            rect = {cx, cy, cx + cw, cy + ch};
        // The caption takes the gap under the cell and half a separation on each side. The halves
        // are rounded down, so neighbouring captions do not overlap when the separation is odd.
        g.TaskCaptionRects[static_cast<std::size_t>(i)] = {cx - xs / 2, cy + ch + 1, cx + xs / 2 + cw, cy + ch + ys};
    }
    return g;
}

// Returns false when the pictures cannot be packed. `out` is written only at the very end, from a
// working copy, so after a failure the caller still has its former geometry for the plain grid.
bool packTasksOnPictures(const LayoutRect& client, const CTaskLayoutDlg& s, const CTaskGroup& group,
                         const std::function<PictureSize(const std::string&)>& pictureSize,
                         TaskScreenGeometry& out)
{
    // Packed pictures are stacked with no gap between them, so a vertical separation of 1% or more
    // rules packing out.
    if (s.TaskScreenYSeparation >= 1) return false;
    const int W = client.width(), H = client.height();
    const int lm = percentOf(W, s.TaskScreenLeftMargin), rm = percentOf(W, s.TaskScreenRightMargin);
    const int tm = percentOf(H, s.TaskScreenTopMargin), bm = percentOf(H, s.TaskScreenBottomMargin);
    const int availW = W - lm - rm, availH = H - tm - bm;
    const int n = taskCount(group);
    int total = 0, widest = 0;
    for (int i = 0; i < n; ++i) {
        const auto e = taskMarginEdges(group.TaskMargins[static_cast<std::size_t>(i)], W, H);
        // Tasks with edges of their own take no room in the stack and are not measured.
        if (e[0] + e[1] + e[2] + e[3] != 0) continue;
        const PictureSize p = pictureSize(group.TaskPictures2[static_cast<std::size_t>(i)]);
        if (!p.known) return false;
        total += p.height;
        widest = std::max(widest, p.width);
    }
    if (total <= 0 || widest <= 0) return false;
    const int k = s.TaskScreenColumns;
    TaskScreenGeometry g = out;
    if (k > 1) {
        const int colW = availW / k;
        // The height needed is the total shared among the columns: six pictures 100 high in 3
        // columns need 600 / 3 = 200. Each column must also hold the widest picture.
        if (availH < total / k || colW < widest) return false;
        int y = client.top + (availH - total / k) / 2 + tm;
        for (int i = 0; i < n; ++i) {
            const PictureSize p = pictureSize(group.TaskPictures2[static_cast<std::size_t>(i)]);
            if (!p.known) return false;
            // Centred by the widest picture rather than by each one's width, so the left edges
            // within a column line up.
            const int x = (i % k) * colW + client.left + lm + (colW - widest) / 2;
            g.TaskRects[static_cast<std::size_t>(i)] = {x, y, x + p.width, y + p.height};
            // y moves down only after the last column, so the tasks of one row share their top
            // edge.
            if ((i % k) + 1 == k) y += p.height;
        }
    } else {
        if (availH < total || availW < widest) return false;
        int y = client.top + (availH - total) / 2 + tm;
        for (int i = 0; i < n; ++i) {
            const PictureSize p = pictureSize(group.TaskPictures2[static_cast<std::size_t>(i)]);
            if (!p.known) return false;
            const int x = client.left + (availW - widest) / 2 + lm;
            g.TaskRects[static_cast<std::size_t>(i)] = {x, y, x + p.width, y + p.height};
            y += p.height;
        }
    }
    g.packed = true;
    out = g;
    return true;
}

void fitTaskToPicture(LayoutRect& r, const PictureSize& p)
{
    if (!p.known) return;
    const int w = r.width(), h = r.height();
    // The task shrinks only when the picture is smaller in both directions; otherwise it keeps its
    // size. Half the difference goes from each side, rounded down, so a height of 105 around a
    // picture 100 high becomes 101.
    if (p.width < w && p.height < h) {
        const int d = h - p.height;
        if (d > 0) {
            r.top += d / 2;
            r.bottom -= d / 2;
        }
        const int e = w - p.width;
        r.left += e / 2;
        r.right -= e / 2;
    }
}

LayoutRect centredTextBox(const LayoutRect& b, int cx, int cy)
{
    const int w = b.width(), h = b.height();
    // Text larger than the box sticks out evenly on both sides: cx 140 in a width of 100 runs from
    // -20 to 120 relative to the left edge.
    return {b.left + (w - cx) / 2, b.top + (h - cy) / 2, b.left + (w + cx) / 2, b.top + (h + cy) / 2};
}

LayoutRect topCentredTextBox(const LayoutRect& b, int cx, int cy)
{
    const int w = b.width();
    return {b.left + (w - cx) / 2, b.top, b.left + (w + cx) / 2, b.top + cy};
}

// Width and height are minimised separately and may come from different tasks, so that one font
// fits them all: 200 x 40 and 120 x 60 give 120 x 40. Pictures of known size narrow the space
// further.
FontSpace taskFontSpace(const TaskScreenGeometry& g, int count, const std::vector<PictureSize>& pictures)
{
    const int n = std::clamp(count, 0, MaxTasksPerGroup);
    if (n == 0) return {};
    FontSpace s{g.TaskRects[0].width(), g.TaskRects[0].height()};
    for (int i = 1; i < n; ++i) {
        s.width = std::min(s.width, g.TaskRects[static_cast<std::size_t>(i)].width());
        s.height = std::min(s.height, g.TaskRects[static_cast<std::size_t>(i)].height());
    }
    for (const PictureSize& p : pictures) {
        if (!p.known) continue;
        s.width = std::min(s.width, p.width);
        s.height = std::min(s.height, p.height);
    }
    return s;
}

// Takes the largest caption where taskFontSpace takes the smallest; layoutTaskGrid makes all
// captions of a screen the same size. Tasks without a picture are skipped.
FontSpace captionFontSpace(const TaskScreenGeometry& g, int count, const std::array<int, MaxTasksPerGroup>& hasPicture)
{
    FontSpace s;
    for (int i = 0; i < std::clamp(count, 0, MaxTasksPerGroup); ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (!hasPicture[k]) continue;
        s.width = std::max(s.width, g.TaskCaptionRects[k].width());
        s.height = std::max(s.height, g.TaskCaptionRects[k].height());
    }
    return s;
}

// Cuts the tasks and the text boxes out of the client area so that the background is not painted
// over them. The title and caption text rectangles must be filled in beforehand, as layoutTaskGrid
// sets only the outer ones.
std::vector<LayoutRect> taskBackgroundRegion(const LayoutRect& client, const TaskScreenGeometry& g, int count,
                                             const std::array<int, MaxTasksPerGroup>& hasPicture, bool withCaptions)
{
    std::vector<LayoutRect> cut;
    const int n = std::clamp(count, 0, MaxTasksPerGroup);
    for (int i = 0; i < n; ++i) cut.push_back(g.TaskRects[static_cast<std::size_t>(i)]);
    cut.push_back(g.TaskTitleTextRect);
    if (withCaptions)
        for (int i = 0; i < n; ++i)
            if (hasPicture[static_cast<std::size_t>(i)]) cut.push_back(g.TaskCaptionTextRects[static_cast<std::size_t>(i)]);
    return backgroundRegion(client, cut);
}

bool taskEnabled(const CTaskGroup& group, int task, int previousLevel)
{
    // Without an evaluation code the levels do not matter, and the task index is not looked at
    // either.
    if (group.EvaluationCode < 1) return true;
    if (task < 0 || task >= MaxTasksPerGroup) return false;
    const auto i = static_cast<std::size_t>(task);
    // Both limits are included: low 2 and high 4 enable the task after levels 2, 3 and 4.
    return previousLevel >= group.TaskLevelLow[i] && previousLevel <= group.TaskLevelHigh[i];
}

std::string taskScreenTitle(int serverMode, const std::string& lastName, const std::string& sessionName,
                            const std::string& groupTitle)
{
    if (serverMode == 1) return lastName + "(" + sessionName + "): " + groupTitle;
    return sessionName + ": " + groupTitle;
}

}  // namespace pv
