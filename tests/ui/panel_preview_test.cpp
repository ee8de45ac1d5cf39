#include "ui/panel_preview.h"

#include <vector>

#include "ui_test_fixture.h"

namespace {

using PanelPreviewTest = UiTest;

LWXPDrAreaID area() { return reinterpret_cast<LWXPDrAreaID>(0x5150); }

TEST_F(PanelPreviewTest, BackgroundRowsThenTheSketchInThreePaletteEntries) {
  drawPanelBladePreview(nullptr, 0x801b, area(), 128, 128);
  const std::vector<RecordedDrawLine> &drawn = fakes.drawnLines;
  ASSERT_EQ(drawn.size(), 128u + 15u + 15u);
  for (int row = 0; row < 128; ++row) {
    const RecordedDrawLine &l = drawn[static_cast<size_t>(row)];
    EXPECT_EQ(l.area, area());
    EXPECT_EQ(l.palette, 0);
    EXPECT_EQ(l.x0, 0);
    EXPECT_EQ(l.y0, row);
    EXPECT_EQ(l.x1, 128);
    EXPECT_EQ(l.y1, row);
  }
  // Low and high blades, then the middle one, each from the root at (25, 128).
  for (int k = 0; k < 15; ++k)
    EXPECT_EQ(drawn[static_cast<size_t>(128 + k)].palette, k < 10 ? 2 : 3) << k;
  for (int b = 0; b < 3; ++b) {
    EXPECT_EQ(drawn[static_cast<size_t>(128 + 5 * b)].x0, 25);
    EXPECT_EQ(drawn[static_cast<size_t>(128 + 5 * b)].y0, 128);
  }
  // The profile: a cross line in entry 2, its two edges in entry 3; the
  // first edges start on the root row, the last cross line is the tip's row.
  for (int level = 0; level < 5; ++level) {
    EXPECT_EQ(drawn[static_cast<size_t>(143 + 3 * level)].palette, 2);
    EXPECT_EQ(drawn[static_cast<size_t>(144 + 3 * level)].palette, 3);
    EXPECT_EQ(drawn[static_cast<size_t>(145 + 3 * level)].palette, 3);
  }
  EXPECT_EQ(drawn[144].y0, 128);
  EXPECT_EQ(drawn[155].y0, 10);
  EXPECT_NEAR((drawn[155].x0 + drawn[155].x1) / 2.0, 100.0, 1.0);
}

// The thumbnail shows the blades without their random crook: only the
// segment lengths are drawn.
TEST_F(PanelPreviewTest, BladesAreDrawnWithoutCrook) {
  const uint64_t start = moduleState().randomSource.drawCount();
  drawPanelBladePreview(nullptr, 0x801b, area(), 128, 128);
  EXPECT_EQ(moduleState().randomSource.drawCount() - start, 15u);
}

TEST_F(PanelPreviewTest, AnInactiveToolLeavesTheAreaUnpainted) {
  record().active = 0;
  drawPanelBladePreview(nullptr, 0x801b, area(), 128, 128);
  EXPECT_TRUE(fakes.drawnLines.empty());
}

TEST_F(PanelPreviewTest, NothingIsDrawnWhenTheScratchPlacementCannotBeMade) {
  record().segmentCount = 2000000000;
  drawPanelBladePreview(nullptr, 0x801b, area(), 128, 128);
  EXPECT_TRUE(fakes.drawnLines.empty());
}

// Lines a preset's settings make non-finite are left out; far ones are cut
// to the area, its far row and column included.
TEST_F(PanelPreviewTest, EveryDrawnLineLiesWithinTheArea) {
  struct Case {
    const char *what;
    void (*apply)(GrassSettings &);
  };
  const Case cases[] = {
      {"length 0", [](GrassSettings &s) { s.bladeLength = 0.0; }},
      {"tiny length", [](GrassSettings &s) { s.bladeLength = 1e-30; }},
      {"no segments", [](GrassSettings &s) { s.segmentCount = 0; }},
      {"one segment", [](GrassSettings &s) { s.segmentCount = 1; }},
      {"huge width", [](GrassSettings &s) { s.bladeShape = -1e6; }},
      {"defaults", [](GrassSettings &) {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    record() = moduleState().defaultSettings;
    record().active = 1;
    c.apply(record());
    fakes.drawnLines.clear();
    drawPanelBladePreview(nullptr, 0x801b, area(), 64, 48);
    ASSERT_GE(fakes.drawnLines.size(), 48u);
    for (const RecordedDrawLine &l : fakes.drawnLines) {
      EXPECT_GE(std::min({l.x0, l.x1, l.y0, l.y1}), 0);
      EXPECT_LE(std::max(l.x0, l.x1), 64);
      EXPECT_LE(std::max(l.y0, l.y1), 48);
    }
  }
}

TEST_F(PanelPreviewTest, WithoutTheLineOperationNothingIsDrawn) {
  LWXPanelFuncs noDrawing = fakes.panelFuncs;
  noDrawing.drawf = nullptr;
  moduleState().hostGlobals.panelFuncs = &noDrawing;
  drawPanelBladePreview(nullptr, 0x801b, area(), 128, 128);
  EXPECT_TRUE(fakes.drawnLines.empty());
}

}  // namespace
