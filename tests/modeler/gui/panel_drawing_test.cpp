/*
 * Renders lists of lines into small images and compares single pixels with the palette, covering
 * overpainting, shades outside the palette and clipping.
 */
#include "gui/panel_drawing.h"

#include <gtest/gtest.h>

namespace {

TEST(PanelDrawingTest, LinesTakeTheirPaletteShadesWithoutBlending) {
  // Each line is a shade followed by its two end points. They are painted in order, so the later
  // lines replace the shade 0 background where they cross it.
  PanelDrawing drawing{8, 8, {}};
  for (int row = 0; row < 8; ++row) drawing.lines.push_back({0, 0, row, 8, row});
  drawing.lines.push_back({2, 1, 7, 1, 1});  // one row up from the bottom, in from the left
  drawing.lines.push_back({3, 6, 0, 6, 7});  // a column, the full height
  const RasterImage image = renderPanelDrawing(drawing);
  EXPECT_EQ(image.pixel(0, 0), paletteShade(0));
  EXPECT_EQ(image.pixel(7, 7), paletteShade(0));
  EXPECT_EQ(image.pixel(1, 7), paletteShade(2));
  EXPECT_EQ(image.pixel(0, 7), paletteShade(0));
  for (int row = 0; row < 8; ++row) EXPECT_EQ(image.pixel(6, row), paletteShade(3));
}

TEST(PanelDrawingTest, TheToolsThreeShadesDiffer) {
  EXPECT_NE(paletteShade(0), paletteShade(2));
  EXPECT_NE(paletteShade(0), paletteShade(3));
  EXPECT_NE(paletteShade(2), paletteShade(3));
  // Indices beyond either end of the palette share one shade.
  EXPECT_EQ(paletteShade(99), paletteShade(-1));
}

TEST(PanelDrawingTest, LinesReachingPastTheAreaAreClipped) {
  PanelDrawing drawing{4, 4, {{3, -10, 2, 40, 2}, {3, 0, 0, 4, 4}}};
  const RasterImage image = renderPanelDrawing(drawing);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(image.pixel(x, 2), paletteShade(3));
  EXPECT_EQ(image.pixel(3, 3), paletteShade(3));
  // No line touches this pixel, so it keeps the value that marks unpainted area.
  EXPECT_EQ(image.pixel(0, 3), panel_palette::kUnpainted);
}

}  // namespace
