/*
 * Computes where buttons, cues and pictures go inside a window, in whole pixels. Settings given in
 * percent are first turned into pixels by applyProportionalMargins(), which has to run before
 * gridGeometry() or packButtonsOnPictures() reads the gaps and margins. gridGeometry() then fixes
 * the origin and cell size that cell() and cueRect() work from, while other functions choose a
 * grid's rows and columns, set buttons on a circle or shrink a cell around its content.
 * backgroundRegion() takes finished rectangles and returns the area to paint around them. Nothing
 * is kept between calls.
 */
#include "run/ButtonLayout.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/CNumbers.h"

namespace pv {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Truncation toward zero of a real, as every real-to-int conversion of the layout.
int trunc(double v) { return static_cast<int>(v); }

// Centres [lo, hi) on a content of `size` when the content is smaller.
void centreBy(int& lo, int& hi, int size) {
    const int span = hi - lo;
    // Both ends move by the same truncated half, so an odd difference leaves one pixel over: 10 to
    // 50 with size 25 becomes 17 to 43, a span of 26. Content as large as the span or larger
    // changes nothing.
    if (size < span) {
        lo += (span - size) / 2;
        hi -= (span - size) / 2;
    }
}

}  // namespace

std::string toString(const LayoutRect& r) {
    return pv::format("(%d, %d, %d, %d)", r.left, r.top, r.right, r.bottom);
}

void applyProportionalMargins(LayoutSettings& s, int W, int H) {
    // Other values of RelativeLayout leave the pixel settings alone. Vertical distances follow H
    // and horizontal ones W: 5 percent on the left of an 800 wide window is 40. The results come
    // from the percentages each time, so a call after a resize does not add up.
    if (s.RelativeLayout != 1) return;
    s.RowGap = H * s.RowGapPercent / 100;
    s.ColumnGap = W * s.ColumnGapPercent / 100;
    s.LeftMargin = W * s.LeftMarginPercent / 100;
    s.RightMargin = W * s.RightMarginPercent / 100;
    s.TopMargin = H * s.TopMarginPercent / 100;
    s.BottomMargin = H * s.BottomMarginPercent / 100;
}

LayoutRect GridGeometry::cell(int i) const {
    // Cells are numbered row by row from 0: with 4 columns, cell 5 is row 1, column 1. The index
    // is not checked against the number of rows, and columns must not be 0, which gridGeometry()
    // sees to.
    const int row = i / columns;
    const int column = i % columns;
    LayoutRect r;
    r.left = x0 + column * (w + columnGap);
    r.top = y0 + row * (h + rowGap);
    r.right = r.left + w;
    r.bottom = r.top + h;
    return r;
}

GridGeometry gridGeometry(const LayoutRect& client, const LayoutSettings& s, int rows, int columns) {
    GridGeometry g;
    // At least one row and column, as both are divisors below.
    g.rows = std::max(1, rows);
    g.columns = std::max(1, columns);
    g.columnGap = s.ColumnGap;
    g.rowGap = s.RowGap;
    g.x0 = client.left + s.LeftMargin;
    g.y0 = client.top + s.TopMargin;
    g.aw = client.right - s.RightMargin - s.LeftMargin - client.left;
    g.ah = client.bottom - s.BottomMargin - s.TopMargin - client.top;
    // There is one gap fewer than there are columns: 780 pixels, 4 columns and a gap of 20 give
    // (780 - 60) / 4 = 180.
    g.w = (g.aw - (g.columns - 1) * s.ColumnGap) / g.columns;
    g.h = (g.ah - (g.rows - 1) * s.RowGap) / g.rows;
    g.responseArea = {g.x0, g.y0, g.x0 + g.aw, g.y0 + g.ah};
    return g;
}

GridSize wordTrainingGridSize(int n, int rows, int columns, bool adaptiveTraining, bool pagedLayout) {
    GridSize g{rows, columns};
    if (adaptiveTraining && !pagedLayout && n > 0 && n != rows * columns) {
        // Adding 0.99 rounds the root up but leaves a perfect square alone: 9 gives 3, while 10
        // gives 4 columns. For 10 the rows are then 10 / 4 = 2, and the last check makes them 3.
        g.columns = trunc(std::sqrt(static_cast<double>(n)) + 0.99);
        if (g.columns < 1) g.columns = 1;
        g.rows = n / g.columns;
    }
    if (g.rows < 1) g.rows = 1;
    if (g.columns < 1) g.columns = 1;
    // After the division above one more row is enough, since the remainder is smaller than the
    // number of columns.
    if (g.rows * g.columns < n) g.rows += 1;
    return g;
}

GridSize subsetGridSize(int k) {
    if (k <= 0) return {1, 1};
    GridSize g;
    // The 0.01 keeps the root of a perfect square from being cut to the number below. For k = 7
    // this gives 2 rows and 3 columns; 6 cells are too few, so a third row is added. One row
    // always suffices, because the remainder is less than rows, and rows is at most columns.
    g.rows = std::max(1, trunc(std::sqrt(k + 0.01)));
    g.columns = k / g.rows;
    if (g.rows * g.columns < k) g.rows += 1;
    return g;
}

LayoutRect percentRect(const int percent[4], int W, int H, bool relativeLayout) {
    LayoutRect r;
    if (relativeLayout) {
        r.left = W * percent[0] / 100;
        r.top = H * percent[1] / 100;
        r.right = W * percent[2] / 100;
        r.bottom = H * percent[3] / 100;
        return r;
    }
    // Without relative layout the percentages apply to a centred square on the shorter side, so
    // shapes keep their proportions. At 800 by 600, {10, 10, 90, 90} has side 600 and dx 100,
    // giving 160, 60, 640, 540.
    const double side = std::min(W, H);
    double dx = 0.0, dy = 0.0;
    if (W > H)
        dx = (W - H) * 0.5;
    else
        dy = (H - W) * 0.5;
    r.left = trunc(side * percent[0] * 0.01 + dx);
    r.top = trunc(side * percent[1] * 0.01 + dy);
    r.right = trunc(side * percent[2] * 0.01 + dx);
    r.bottom = trunc(side * percent[3] * 0.01 + dy);
    return r;
}

LayoutRect cueRect(const LayoutRect& client, const GridGeometry& g) {
    // The cue takes the middle six eighths of the grid's width, in the strip above the grid. With
    // client.top 0, x0 0, aw 800 and y0 80 it is 100, 10, 700, 70.
    return {g.x0 + g.aw / 8, client.top + g.y0 / 8, g.x0 + 7 * g.aw / 8, client.top + 7 * g.y0 / 8};
}

LayoutRect placeOnSpeakerCircle(const LayoutRect& r, int i, int W, int H, const SpeakerRing& ring) {
    const int cx = trunc(W * ring.SpeakerCenterX * 0.01);
    const int cy = trunc(H * ring.SpeakerCenterY * 0.01);
    const int rx = trunc(W * ring.SpeakerRadiusX * 0.01);
    const int ry = trunc(H * ring.SpeakerRadiusY * 0.01);
    // The smaller radius serves both axes, which makes a circle even in a window that is not
    // square.
    const int radius = std::min(rx, ry);
    const double a = i * ring.SpeakerSeparation + ring.SpeakerStartAngle;
    // Angles are in degrees, with 0 at the left, 90 at the top and 180 at the right, so growing i
    // runs clockwise for a positive separation.
    const int x = trunc(cx + radius * std::cos((a - 180.0) * kPi / 180.0));
    const int y = trunc(cy - radius * std::sin(a * kPi / 180.0));
    // Only the size of r counts, not its place: the result is a square on its shorter side,
    // centred on the circle's point.
    const int side = std::min(r.width(), r.height());
    LayoutRect out;
    out.left = x - side / 2;
    out.top = y - side / 2;
    out.right = out.left + side;
    out.bottom = out.top + side;
    return out;
}

int fitButtonToPicture(LayoutRect& r, int bw, int bh, int tw, int th, int mode) {
    const int W = r.width();
    const int H = r.height();
    switch (mode) {
    case 0:
        centreBy(r.top, r.bottom, bh);
        centreBy(r.left, r.right, bw);
        return 0;
    case 1:
        // Mode 1 wants both widths next to each other. With W 200, bw 80 and tw 60 the spare 60 is
        // split, leaving 140. Without room the rectangle shrinks around the larger of each size
        // instead, and 1 tells the caller so. Mode 2 does the same with the heights.
        if (W - bw > tw) {
            centreBy(r.top, r.bottom, std::max(bh, th));
            const int spare = W - tw - bw;
            if (spare > 0) {
                r.left += spare / 2;
                r.right -= spare / 2;
            }
            return 0;
        }
        centreBy(r.top, r.bottom, std::max(bh, th));
        centreBy(r.left, r.right, std::max(bw, tw));
        return 1;
    case 2:
        if (H - bh > th) {
            centreBy(r.left, r.right, std::max(bw, tw));
            const int spare = H - th - bh;
            if (spare > 0) {
                r.top += spare / 2;
                r.bottom -= spare / 2;
            }
            return 0;
        }
        centreBy(r.top, r.bottom, std::max(bh, th));
        centreBy(r.left, r.right, std::max(bw, tw));
        return 1;
    case 3:
        // The same shrinking as in the cases without room, but asked for by the mode, so it
        // returns 0.
        centreBy(r.top, r.bottom, std::max(bh, th));
        centreBy(r.left, r.right, std::max(bw, tw));
        return 0;
    default:
        return 0;
    }
}

bool centerButtonOnPicture(LayoutRect& r, int bw, int bh) {
    const int W = r.width();
    const int H = r.height();
    // The button must be smaller in both directions; otherwise r is left untouched. W and H were
    // read first because the edges change below.
    if (!(bw < W && bh < H)) return false;
    r.top += (H - bh) / 2;
    r.bottom -= (H - bh) / 2;
    r.left += (W - bw) / 2;
    r.right -= (W - bw) / 2;
    return true;
}

std::vector<LayoutRect> packButtonsOnPictures(const LayoutRect& area, const LayoutSettings& s, int n, int bw,
                                              int bh) {
    std::vector<LayoutRect> cells;
    // Packing edge to edge applies only when both gaps are below one pixel. An empty result also
    // stands for a grid that has no size or does not fit the area.
    if (!(s.ColumnGap < 1 && s.RowGap < 1)) return cells;
    const int rows = s.Rows;
    const int columns = s.Columns;
    if (rows <= 0 || columns <= 0 || rows * bh <= 0 || columns * bw <= 0) return cells;
    const int aw = area.right - s.RightMargin - s.LeftMargin - area.left;
    const int ah = area.bottom - s.BottomMargin - s.TopMargin - area.top;
    if (ah < rows * bh || aw < columns * bw) return cells;
    const int y0 = s.TopMargin + (ah - rows * bh) / 2 + area.top;
    // The block of buttons is centred in what the margins leave: a width of 400 with no margins
    // and 3 columns of 100 starts at 50.
    const int x0 = s.LeftMargin + (aw - columns * bw) / 2 + area.left;
    // A negative n would turn into a huge size in the cast.
    cells.reserve(static_cast<size_t>(std::max(0, n)));
    for (int i = 0; i < n; ++i) {
        const int left = x0 + (i % columns) * bw;
        const int top = y0 + (i / columns) * bh;
        cells.push_back({left, top, left + bw, top + bh});
    }
    return cells;
}

std::vector<LayoutRect> backgroundRegion(const LayoutRect& client, const std::vector<LayoutRect>& buttons) {
    // Exclusive or of every rectangle: cut the plane at every edge and keep the
    // cells covered an odd number of times; then merge each band's runs.
    std::vector<LayoutRect> all;
    // By the odd count, a button inside the client is cut out (covered twice), a part of it
    // outside the client is kept (once), and an overlap of two buttons inside the client is kept
    // again (three times).
    all.reserve(buttons.size() + 1);
    if (!client.isEmpty()) all.push_back(client);
    for (const auto& b : buttons)
        if (!b.isEmpty()) all.push_back(b);
    std::vector<int> xs, ys;
    for (const auto& r : all) {
        xs.push_back(r.left);
        xs.push_back(r.right);
        ys.push_back(r.top);
        ys.push_back(r.bottom);
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    std::vector<LayoutRect> bands;  // per horizontal band, maximal runs
    for (size_t yi = 0; yi + 1 < ys.size(); ++yi) {
        const int top = ys[yi], bottom = ys[yi + 1];
        int runStart = 0;
        bool inRun = false;
        for (size_t xi = 0; xi + 1 < xs.size(); ++xi) {
            const int left = xs[xi];
            bool odd = false;
            for (const auto& r : all)
                if (r.left <= left && left < r.right && r.top <= top && top < r.bottom) odd = !odd;
            if (odd && !inRun) {
                runStart = left;
                inRun = true;
            } else if (!odd && inRun) {
                bands.push_back({runStart, top, left, bottom});
                inRun = false;
            }
        }
        // A run that reaches the last edge has no even cell after it to close it.
        if (inRun) bands.push_back({runStart, top, xs.back(), bottom});
    }
    // Join runs of neighbouring bands that have the same horizontal extent.
    std::vector<LayoutRect> merged;
    std::map<std::pair<int, int>, size_t> open;  // (left, right) -> index of a rect ending at the band's top
    for (const auto& b : bands) {
        auto it = open.find({b.left, b.right});
        // Old entries stay in the map, so the bottom has to be compared as well. A client of 0 to
        // 100 with a button from 20 to 80 both ways has full-width bands at 0 to 20 and 80 to 100;
        // they share a key but do not touch, and stay apart.
        if (it != open.end() && merged[it->second].bottom == b.top) {
            merged[it->second].bottom = b.bottom;
        } else {
            merged.push_back(b);
            open[{b.left, b.right}] = merged.size() - 1;
        }
    }
    return merged;
}

bool regionContains(const std::vector<LayoutRect>& region, int x, int y) {
    for (const auto& r : region)
        if (r.contains(x, y)) return true;
    return false;
}

std::vector<int> fusionStageVisibility(int n, int stage) {
    if (stage < 0 || stage > 2 || n <= 0) return {};
    std::vector<int> v(static_cast<size_t>(n), 0);
    auto set = [&](int from, int to, int value) {
        // Ranges are cut to the vector, so the counts from the end below also work for a small n.
        for (int i = std::max(0, from); i <= to && i < n; ++i) v[static_cast<size_t>(i)] = value;
    };
    // The items are grouped from the end: the last one, the two before it, the six before those,
    // and the rest. For n = 10, stage 0 gives +1 to items 7 and 8, stage 1 to items 1 to 6, and
    // stage 2 to items 0 and 9; the others get -1. The ranges of a stage cover every item, so no 0
    // remains.
    switch (stage) {
    case 0:
        set(0, n - 4, -1);
        set(n - 3, n - 2, +1);
        set(n - 1, n - 1, -1);
        break;
    case 1:
        set(0, n - 10, -1);
        set(n - 3, n - 1, -1);
        set(n - 9, n - 4, +1);
        break;
    case 2:
        set(0, n - 10, +1);
        set(n - 9, n - 2, -1);
        set(n - 1, n - 1, +1);
        break;
    }
    return v;
}

}  // namespace pv
