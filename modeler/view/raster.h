// A small software rasterizer: flat-coloured polygons with a depth test and
// one-pixel lines, into an 8-bit RGB picture. Pixel centres are sampled, with
// no anti-aliasing, so the same input gives the same pixels everywhere.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "view/camera.h"

using RasterColour = std::array<uint8_t, 3>;

struct RasterImage {
  int width = 0;
  int height = 0;
  // Under a perspective projection depth is interpolated through its
  // reciprocal, which is what varies linearly across the screen.
  bool perspective = false;
  std::vector<uint8_t> rgb;  // row after row from the top, three bytes a pixel
  std::vector<float> depth;  // per pixel, the nearest depth drawn so far

  RasterImage(int columns, int rows, RasterColour background, bool perspectiveDepth = false);
  RasterColour pixel(int x, int y) const;
};

// Fills the convex polygon (or fan of a concave one) with one colour where it
// is nearer than what the pixel holds. Fewer than three corners draw nothing;
// parts outside the picture are clipped.
void fillPolygon(RasterImage &image, const std::vector<ScreenPoint> &corners, RasterColour colour);

// A one-pixel line between two points. With depthTested the line hides behind
// nearer polygons; without, it is drawn over everything.
void drawLine(RasterImage &image, const ScreenPoint &from, const ScreenPoint &to,
              RasterColour colour, bool depthTested);
