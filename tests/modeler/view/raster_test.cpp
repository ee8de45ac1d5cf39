/*
 * Draws polygons and lines into small images and checks single pixels. Corners are in pixel units,
 * with pixel (x, y) centred at (x + 0.5, y + 0.5), and a smaller depth is nearer. Fills compare
 * and update the depth buffer, so the tests that mix shapes depend on what was drawn before.
 */
#include "view/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr RasterColour kBlack{0, 0, 0};
constexpr RasterColour kRed{255, 0, 0};
constexpr RasterColour kBlue{0, 0, 255};
constexpr RasterColour kWhite{255, 255, 255};

// Left, top, right and bottom are pixel edges, not centres, and the whole square has one depth.
std::vector<ScreenPoint> square(double left, double top, double right, double bottom,
                                double depth) {
  return {{left, top, depth}, {right, top, depth}, {right, bottom, depth}, {left, bottom, depth}};
}

TEST(RasterTest, APolygonCoversThePixelsWhoseCentresItHolds) {
  RasterImage image(10, 10, kBlack);
  // Columns 2 to 4 have centres 2.5 to 4.5, inside 2 to 5. Column 5 has its centre at 5.5 and row
  // 4 at 4.5, both outside.
  fillPolygon(image, square(2, 2, 5, 4, 1), kRed);
  EXPECT_EQ(image.pixel(2, 2), kRed);
  EXPECT_EQ(image.pixel(4, 3), kRed);
  EXPECT_EQ(image.pixel(5, 3), kBlack);
  EXPECT_EQ(image.pixel(3, 4), kBlack);
  EXPECT_EQ(image.pixel(1, 2), kBlack);
}

TEST(RasterTest, EitherTurnOfTheCornersFills) {
  RasterImage image(10, 10, kBlack);
  std::vector<ScreenPoint> corners = square(0, 0, 10, 10, 1);
  // Reversing the corners flips the sign of the polygon's area on screen, which must not make it
  // vanish.
  std::reverse(corners.begin(), corners.end());
  fillPolygon(image, corners, kRed);
  EXPECT_EQ(image.pixel(0, 0), kRed);
  EXPECT_EQ(image.pixel(9, 9), kRed);
}

TEST(RasterTest, TheNearerPolygonWinsInEitherOrder) {
  for (bool nearFirst : {true, false}) {
    RasterImage image(10, 10, kBlack);
    const auto nearSquare = square(0, 0, 6, 6, 1), farSquare = square(3, 3, 10, 10, 2);
    if (nearFirst) {
      fillPolygon(image, nearSquare, kRed);
      fillPolygon(image, farSquare, kBlue);
    } else {
      fillPolygon(image, farSquare, kBlue);
      fillPolygon(image, nearSquare, kRed);
    }
    // Pixel (4, 4) lies in both squares and must show depth 1 over depth 2. Pixel (8, 8) lies only
    // in the far one.
    EXPECT_EQ(image.pixel(4, 4), kRed);
    EXPECT_EQ(image.pixel(8, 8), kBlue);
  }
}

TEST(RasterTest, PerspectiveDepthFollowsTheReciprocal) {
  // A slanted quad from depth 1 (left) to depth 4 (right). At the centre of
  // pixel 10, 0.525 of the way across, the true depth is 1.65, not the 2.58 a
  // straight blend gives, so a flat quad at depth 2 lies behind it.
  RasterImage image(20, 2, kBlack, true);
  fillPolygon(image, {{0, 0, 1}, {20, 0, 4}, {20, 2, 4}, {0, 2, 1}}, kRed);
  fillPolygon(image, square(0, 0, 20, 2, 2), kBlue);
  EXPECT_EQ(image.pixel(10, 1), kRed);
  // The buffer holds the depth itself, not its reciprocal, row by row: 1 / 0.60625 is about 1.6495
  // at row 1, column 10.
  EXPECT_NEAR(image.depth[1 * 20 + 10], 1 / (0.475 / 1 + 0.525 / 4), 1e-5);
}

TEST(RasterTest, LinesOnTopIgnoreDepthAndTestedLinesHide) {
  RasterImage image(10, 10, kBlack);
  fillPolygon(image, square(0, 0, 10, 10, 1), kRed);
  // The last argument switches the depth test on. At depth 5, behind the red square, only the
  // untested line shows. At an equal depth of 1 the tested line wins the tie.
  drawLine(image, {0, 2.5, 5}, {10, 2.5, 5}, kWhite, false);
  drawLine(image, {0, 6.5, 5}, {10, 6.5, 5}, kBlue, true);
  drawLine(image, {0, 8.5, 1}, {10, 8.5, 1}, kBlue, true);  // on the surface
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(image.pixel(x, 2), kWhite);
    EXPECT_EQ(image.pixel(x, 6), kRed);
    EXPECT_EQ(image.pixel(x, 8), kBlue);
  }
}

TEST(RasterTest, LinesFarOutsideAreClippedNotWalked) {
  RasterImage image(10, 10, kBlack);
  // Stepping pixel by pixel over this length would take about 2e12 steps, so the line must be cut
  // to the image first.
  drawLine(image, {-1e12, 5.5, 1}, {1e12, 5.5, 1}, kWhite, false);
  drawLine(image, {-1e12, -5, 1}, {1e12, -5, 1}, kRed, false);
  // A NaN end must draw nothing, not even the pixel at the valid end, which is why (0, 0) is
  // checked.
  drawLine(image, {0, 0, 1}, {std::nan(""), 3, 1}, kRed, false);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(image.pixel(x, 5), kWhite);
  EXPECT_EQ(image.pixel(0, 0), kBlack);
}

TEST(RasterTest, DiagonalLinesLeaveNoGaps) {
  RasterImage image(10, 10, kBlack);
  drawLine(image, {0.5, 0.5, 1}, {9.5, 9.5, 1}, kWhite, false);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(image.pixel(i, i), kWhite);
}

}  // namespace
