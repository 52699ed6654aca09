// Placement of the response buttons: the grids, percentage rectangles, the
// cue band, the loudspeaker ring, fitting to pictures and the background region.
#include <gtest/gtest.h>

#include "run/ButtonLayout.h"

using pv::LayoutRect;
using pv::LayoutSettings;

namespace {

LayoutSettings pixelSettings() {
    LayoutSettings s;
    s.RelativeLayout = 0;
    return s;  // 60-pixel margins, 20-pixel gaps, 3 x 4
}

struct GridCase {
    const char* name;
    int width, height;
    int relative;
    int rows, columns;
    int button;
    LayoutRect expected;
};

class ConfiguredGrid : public ::testing::TestWithParam<GridCase> {};

TEST_P(ConfiguredGrid, ButtonRectangle) {
    const GridCase& c = GetParam();
    LayoutSettings s = pixelSettings();
    s.RelativeLayout = c.relative;
    pv::applyProportionalMargins(s, c.width, c.height);
    const auto g = pv::gridGeometry({0, 0, c.width, c.height}, s, c.rows, c.columns);
    EXPECT_EQ(g.cell(c.button), c.expected) << c.name << ": " << pv::toString(g.cell(c.button));
}

// 800 x 600 with pixel margins: area 680 x 480, buttons (680 - 3*20)/4 = 155 by (480 - 2*20)/3 = 146.
// 1000 x 700 with the default percentages: margins 100/70, no gaps, buttons 200 x 186.
INSTANTIATE_TEST_SUITE_P(
    Layout, ConfiguredGrid,
    ::testing::Values(
        GridCase{"pixel first", 800, 600, 0, 3, 4, 0, {60, 60, 215, 206}},
        GridCase{"pixel second row", 800, 600, 0, 3, 4, 5, {235, 226, 390, 372}},
        GridCase{"pixel last", 800, 600, 0, 3, 4, 11, {585, 392, 740, 538}},
        GridCase{"pixel beyond the grid continues below", 800, 600, 0, 3, 4, 12, {60, 558, 215, 704}},
        GridCase{"percent first", 1000, 700, 1, 3, 4, 0, {100, 70, 300, 256}},
        GridCase{"percent last", 1000, 700, 1, 3, 4, 11, {700, 442, 900, 628}},
        GridCase{"zero columns lays out one column", 800, 600, 0, 3, 0, 1, {60, 226, 740, 372}},
        GridCase{"zero rows lays out one row", 800, 600, 0, 0, 4, 1, {235, 60, 390, 540}},
        GridCase{"negative grid", 800, 600, 0, -2, -2, 0, {60, 60, 740, 540}}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (auto& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(ButtonLayout, ProportionalMarginsOverwriteThePixelValuesOnlyWhenRelative) {
    LayoutSettings s;
    s.RowGapPercent = 5;
    s.ColumnGapPercent = 3;
    pv::applyProportionalMargins(s, 1001, 699);
    EXPECT_EQ(s.LeftMargin, 100);
    EXPECT_EQ(s.RightMargin, 100);
    EXPECT_EQ(s.TopMargin, 69);
    EXPECT_EQ(s.BottomMargin, 69);
    EXPECT_EQ(s.ColumnGap, 30);
    EXPECT_EQ(s.RowGap, 34);

    LayoutSettings p = pixelSettings();
    pv::applyProportionalMargins(p, 1001, 699);
    EXPECT_EQ(p.LeftMargin, 60);
    EXPECT_EQ(p.RowGap, 20);
}

TEST(ButtonLayout, ResponseAreaIsTheRectangleInsideTheMargins) {
    const auto g = pv::gridGeometry({10, 20, 810, 620}, pixelSettings(), 3, 4);
    EXPECT_EQ(g.responseArea, (LayoutRect{70, 80, 750, 560}));
}

TEST(ButtonLayout, WordTrainingGrid) {
    struct Case {
        int n;
        pv::GridSize expected;
    };
    for (const Case& c : {Case{2, {1, 2}}, Case{3, {2, 2}}, Case{5, {2, 3}}, Case{8, {3, 3}}, Case{12, {3, 4}},
                          Case{20, {4, 5}}, Case{9, {3, 3}}, Case{1, {1, 1}}}) {
        const auto g = pv::wordTrainingGridSize(c.n, 3, 4, true, false);
        EXPECT_EQ(g, c.expected) << "n = " << c.n << " gives " << g.rows << " x " << g.columns;
    }
    // Without progressive training the configured grid stays, with one more row when short.
    EXPECT_EQ(pv::wordTrainingGridSize(5, 3, 4, false, false), (pv::GridSize{3, 4}));
    EXPECT_EQ(pv::wordTrainingGridSize(13, 3, 4, false, false), (pv::GridSize{4, 4}));
    // The paged layout keeps its grid too.
    EXPECT_EQ(pv::wordTrainingGridSize(5, 3, 4, true, true), (pv::GridSize{3, 4}));
    // Zero choices and a zero grid do not divide by zero.
    EXPECT_EQ(pv::wordTrainingGridSize(0, 0, 0, true, false), (pv::GridSize{1, 1}));
}

TEST(ButtonLayout, SubsetGrid) {
    struct Case {
        int k;
        pv::GridSize expected;
    };
    for (const Case& c : {Case{3, {1, 3}}, Case{5, {3, 2}}, Case{6, {2, 3}}, Case{7, {3, 3}}, Case{8, {2, 4}},
                          Case{9, {3, 3}}, Case{1, {1, 1}}, Case{0, {1, 1}}, Case{100, {10, 10}}}) {
        const auto g = pv::subsetGridSize(c.k);
        EXPECT_EQ(g, c.expected) << "k = " << c.k << " gives " << g.rows << " x " << g.columns;
    }
}

TEST(ButtonLayout, PercentRectangles) {
    const int pct[4] = {10, 20, 30, 40};
    // Relative: percent of the client's width and height.
    EXPECT_EQ(pv::percentRect(pct, 800, 600, true), (LayoutRect{80, 120, 240, 240}));
    // Otherwise: percent of the centred 600 x 600 square, shifted by 100.
    EXPECT_EQ(pv::percentRect(pct, 800, 600, false), (LayoutRect{160, 120, 280, 240}));
    // A tall client shifts down instead.
    EXPECT_EQ(pv::percentRect(pct, 600, 801, false), (LayoutRect{60, 220, 180, 340}));
}

TEST(ButtonLayout, CueBandAboveTheGrid) {
    const auto g = pv::gridGeometry({0, 0, 800, 600}, pixelSettings(), 3, 4);
    // x0 = 60, aw = 680, y0 = 60.
    EXPECT_EQ(pv::cueRect({0, 0, 800, 600}, g), (LayoutRect{145, 7, 655, 52}));
}

TEST(ButtonLayout, SpeakerRing) {
    pv::SpeakerRing ring;
    ring.SpeakerCenterX = 50;
    ring.SpeakerCenterY = 50;
    ring.SpeakerRadiusX = 40;
    ring.SpeakerRadiusY = 40;
    ring.SpeakerStartAngle = 0;
    ring.SpeakerSeparation = 30;
    // 1000 x 800: centre (500, 400), radii 400 and 320, the ring's radius 320.
    const LayoutRect cell{0, 0, 100, 80};  // square side 80
    EXPECT_EQ(pv::placeOnSpeakerCircle(cell, 0, 1000, 800, ring), (LayoutRect{140, 360, 220, 440}));  // left
    EXPECT_EQ(pv::placeOnSpeakerCircle(cell, 3, 1000, 800, ring), (LayoutRect{460, 40, 540, 120}));   // above
    // Right: sin(180 degrees) is a hair above zero, so y truncates to 399.
    EXPECT_EQ(pv::placeOnSpeakerCircle(cell, 6, 1000, 800, ring), (LayoutRect{780, 359, 860, 439}));
    // The default ring of a fresh document (start 187.5 degrees) puts button 0
    // right of the centre and a little below it.
    const LayoutRect r = pv::placeOnSpeakerCircle(cell, 0, 1000, 800, pv::SpeakerRing{});
    EXPECT_GT(r.left + 40, 500);
    EXPECT_GT(r.top + 40, 160);
}

TEST(ButtonLayout, FitToPictureByLabelMode) {
    // A 200 x 100 button, a 60 x 40 picture, a caption of 50 x 20.
    struct Case {
        int mode;
        int tw, th;
        LayoutRect expected;
        int result;
    };
    for (const Case& c : {
             Case{0, 50, 20, {70, 30, 130, 70}, 0},    // picture only
             Case{1, 50, 20, {45, 30, 155, 70}, 0},    // beside: 60 + 50 wide
             Case{1, 150, 20, {25, 30, 175, 70}, 1},   // beside, does not fit
             Case{2, 50, 20, {70, 20, 130, 80}, 0},    // above: 40 + 20 high
             Case{2, 50, 70, {70, 15, 130, 85}, 1},    // above, does not fit
             Case{3, 80, 50, {60, 25, 140, 75}, 0},    // overlapped: the larger of both
         }) {
        LayoutRect r{0, 0, 200, 100};
        const int result = pv::fitButtonToPicture(r, 60, 40, c.tw, c.th, c.mode);
        EXPECT_EQ(r, c.expected) << "mode " << c.mode << " caption " << c.tw << " x " << c.th << ": "
                                 << pv::toString(r);
        EXPECT_EQ(result, c.result) << "mode " << c.mode;
    }
}

TEST(ButtonLayout, CentreAndPackOnPictures) {
    LayoutRect r{0, 0, 200, 100};
    EXPECT_TRUE(pv::centerButtonOnPicture(r, 60, 40));
    EXPECT_EQ(r, (LayoutRect{70, 30, 130, 70}));
    LayoutRect big{0, 0, 50, 50};
    EXPECT_FALSE(pv::centerButtonOnPicture(big, 60, 40));
    EXPECT_EQ(big, (LayoutRect{0, 0, 50, 50}));

    LayoutSettings s = pixelSettings();
    s.ColumnGap = s.RowGap = 0;
    // Area 680 x 480 holds 4 x 100 by 3 x 100: centred at (60 + 140, 60 + 90).
    const auto cells = pv::packButtonsOnPictures({0, 0, 800, 600}, s, 12, 100, 100);
    ASSERT_EQ(cells.size(), 12u);
    EXPECT_EQ(cells[0], (LayoutRect{200, 150, 300, 250}));
    EXPECT_EQ(cells[7], (LayoutRect{500, 250, 600, 350}));
    // With gaps, or pictures too large, the normal grid is used.
    s.ColumnGap = 1;
    EXPECT_TRUE(pv::packButtonsOnPictures({0, 0, 800, 600}, s, 12, 100, 100).empty());
    s.ColumnGap = 0;
    EXPECT_TRUE(pv::packButtonsOnPictures({0, 0, 800, 600}, s, 12, 200, 100).empty());
    s.Rows = 0;
    EXPECT_TRUE(pv::packButtonsOnPictures({0, 0, 800, 600}, s, 12, 100, 100).empty());
}

TEST(ButtonLayout, BackgroundRegionCutsOutTheButtonsAndKeepsOverlaps) {
    const LayoutRect client{0, 0, 400, 300};
    const std::vector<LayoutRect> buttons{{50, 50, 150, 150}, {100, 100, 200, 200}, {300, 20, 350, 60}};
    const auto region = pv::backgroundRegion(client, buttons);
    EXPECT_TRUE(pv::regionContains(region, 10, 10));
    EXPECT_FALSE(pv::regionContains(region, 60, 60));     // first button
    EXPECT_FALSE(pv::regionContains(region, 190, 190));   // second button
    EXPECT_TRUE(pv::regionContains(region, 120, 120));    // their overlap belongs to the background
    EXPECT_FALSE(pv::regionContains(region, 320, 40));    // third button
    EXPECT_TRUE(pv::regionContains(region, 399, 299));
    // The pieces are disjoint and add up to the client area less the cut-outs.
    long area = 0;
    for (size_t i = 0; i < region.size(); ++i) {
        area += static_cast<long>(region[i].width()) * region[i].height();
        for (size_t j = i + 1; j < region.size(); ++j) {
            const auto& a = region[i];
            const auto& b = region[j];
            const bool overlap = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
            EXPECT_FALSE(overlap) << pv::toString(a) << " and " << pv::toString(b);
        }
    }
    EXPECT_EQ(area, 400L * 300 - (10000 - 2500) - (10000 - 2500) - 2000);
    // No buttons: the whole client.
    const auto whole = pv::backgroundRegion(client, {});
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0], client);
}

TEST(ButtonLayout, FusionStages) {
    auto shown = [](const std::vector<int>& v) {
        std::vector<int> out;
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i] > 0) out.push_back(static_cast<int>(i));
        return out;
    };
    EXPECT_EQ(shown(pv::fusionStageVisibility(12, 0)), (std::vector<int>{9, 10}));
    EXPECT_EQ(shown(pv::fusionStageVisibility(12, 1)), (std::vector<int>{3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(shown(pv::fusionStageVisibility(12, 2)), (std::vector<int>{0, 1, 2, 11}));
    const auto stage0 = pv::fusionStageVisibility(12, 0);
    EXPECT_EQ(stage0[0], -1);
    EXPECT_EQ(stage0[11], -1);
    EXPECT_TRUE(pv::fusionStageVisibility(12, 3).empty());
    // Fewer buttons than the stages name: no index below zero is touched.
    EXPECT_EQ(pv::fusionStageVisibility(2, 1).size(), 2u);
}

}  // namespace
