#pragma once
// Where the response buttons go: margins and gaps, the configured grid, the
// word-training and subset grids, percentage rectangles, the cue band, the
// loudspeaker ring, fitting a button around its pictures and the background
// region left around the buttons. Pure integer arithmetic on client pixels;
// every division truncates toward zero as the layout always has.
//
// A grid with 0 (or negative) rows or columns is laid out as if it had one, so
// a bad setting gives a visible, if odd, layout and never a division by zero.
#include <string>
#include <vector>

namespace pv {

struct LayoutRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const LayoutRect&) const = default;
};

std::string toString(const LayoutRect& r);

// The layout settings of the "Layouts and Shortcuts" page that the layout reads.
struct LayoutSettings {
    int LeftMargin = 60;
    int TopMargin = 60;
    int RightMargin = 60;
    int BottomMargin = 60;
    int ColumnGap = 20;
    int RowGap = 20;
    int Rows = 3;
    int Columns = 4;
    int RelativeLayout = 1;
    int LeftMarginPercent = 10;
    int TopMarginPercent = 10;
    int RightMarginPercent = 10;
    int BottomMarginPercent = 10;
    int ColumnGapPercent = 0;
    int RowGapPercent = 0;
};

// With RelativeLayout on, the pixel margins and gaps are recomputed from the
// percentages for a client of W x H (product first, then / 100).
void applyProportionalMargins(LayoutSettings& s, int clientWidth, int clientHeight);

// A grid of `rows` x `columns` cells inside the margins of `client`.
struct GridGeometry {
    int x0 = 0, y0 = 0;  // top-left of the response area
    int aw = 0, ah = 0;  // its width and height
    int w = 0, h = 0;    // one button
    int rows = 1, columns = 1;
    int columnGap = 0, rowGap = 0;
    LayoutRect responseArea;
    // Cell i, row by row; cells past rows x columns continue below the last row.
    LayoutRect cell(int i) const;
};
GridGeometry gridGeometry(const LayoutRect& client, const LayoutSettings& s, int rows, int columns);

// The grid for the word-training panel. With progressive training on, the
// paged layout off and n not filling rows x columns, the columns become
// trunc(sqrt(n) + 0.99) and the rows n / columns; then a row is added while
// the cells do not hold n. Returns the grid to write back into the settings.
struct GridSize {
    int rows = 1;
    int columns = 1;
    bool operator==(const GridSize&) const = default;
};
GridSize wordTrainingGridSize(int n, int rows, int columns, bool adaptiveTraining, bool pagedLayout);

// The grid of the k offered buttons: rows trunc(sqrt(k + 0.01)), columns k / rows,
// one more row when they do not hold k. k <= 0 gives a 1 x 1 grid.
GridSize subsetGridSize(int k);

// A rectangle given in percent of the client (RelativeLayout on) or of the
// centred square of the client's smaller side (off).
LayoutRect percentRect(const int percent[4], int clientWidth, int clientHeight, bool relativeLayout);

// The cue button's band above the grid: the middle three quarters of the
// response area's width.
LayoutRect cueRect(const LayoutRect& client, const GridGeometry& g);

// The loudspeaker ring of a localisation test.
struct SpeakerRing {
    double SpeakerCenterX = 50.0;  // percent of the client width
    double SpeakerCenterY = 20.0;  // percent of the client height
    double SpeakerRadiusX = 40.0;
    double SpeakerRadiusY = 60.0;
    double SpeakerStartAngle = 187.5;  // degrees; 0 lies left of the centre
    double SpeakerSeparation = 15.0;
};
// Button i as a square (side: the smaller of its width and height) centred on
// loudspeaker i of the ring.
LayoutRect placeOnSpeakerCircle(const LayoutRect& r, int i, int clientWidth, int clientHeight, const SpeakerRing& ring);

// Shrinks `r` around a picture of bw x bh and a caption of tw x th by the
// label mode (0 picture only, 1 beside, 2 above, 3 overlapped). Returns 1 when
// the caption did not fit beside or below the picture, else 0.
int fitButtonToPicture(LayoutRect& r, int bw, int bh, int tw, int th, int bitmapLabelMode);

// Shrinks `r` to a bw x bh picture, centred, when the picture is smaller in
// both directions; true when it did.
bool centerButtonOnPicture(LayoutRect& r, int bw, int bh);

// n picture-sized cells as a gap-less grid centred inside the margins, when
// they fit; empty when they do not (the normal grid is used then).
std::vector<LayoutRect> packButtonsOnPictures(const LayoutRect& area, const LayoutSettings& s, int n, int bw,
                                              int bh);

// The client area with the buttons cut out, as disjoint rectangles. Every
// rectangle is combined by exclusive or, so an area covered by two
// overlapping buttons belongs to the background again.
std::vector<LayoutRect> backgroundRegion(const LayoutRect& client, const std::vector<LayoutRect>& buttons);
// Whether the point lies in the region.
bool regionContains(const std::vector<LayoutRect>& region, int x, int y);

// Which buttons a fusion-test answer stage shows (+1) or hides (-1); 0 leaves
// a button as it is. Empty for an unknown stage.
std::vector<int> fusionStageVisibility(int n, int stage);

}  // namespace pv
