/*
 * Draws triangles and lines into a colour buffer with a depth buffer beside it. Polygons are split
 * into a fan of triangles sampled at pixel centres, where a nearer sample replaces both colour and
 * depth. Lines are cut to the picture and stepped about a pixel at a time; they may be tested
 * against the stored depth but leave it unchanged. A depth-tested line therefore hides only behind
 * polygons drawn before it.
 */
#include "view/raster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Lines lying on a surface should show, so they pass the depth test a little
// behind the surface: a fraction of the depth, since depth grows with the
// size of the scene.
constexpr double kLineDepthAllowance = 1e-4;

// The pixel's place in depth; its three bytes in rgb start at three times that.
size_t pixelIndex(const RasterImage &image, int x, int y) {
  return static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x);
}

void paint(RasterImage &image, size_t index, RasterColour colour) {
  std::copy(colour.begin(), colour.end(), image.rgb.data() + index * 3);
}

// Twice the signed area of the triangle a, b, (x, y): zero on the line through a and b, with
// opposite signs on its two sides. For a (0, 0), b (4, 0) and the point (0, 3) it is 4 · 3 − 0 · 0
// = 12.
double edgeFunction(const ScreenPoint &a, const ScreenPoint &b, double x, double y) {
  return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

// The depth at barycentric weights (or at a fraction along a line, with the
// third weight 0).
double interpolatedDepth(const RasterImage &image, double weightA, double depthA, double weightB,
                         double depthB, double weightC, double depthC) {
  if (!image.perspective) return weightA * depthA + weightB * depthB + weightC * depthC;
  // Halfway between depths 2 and 6 this gives 1 / (0.25 + 0.0833) = 3, where the plain mean would
  // be 4.
  return 1 / (weightA / depthA + weightB / depthB + weightC / depthC);
}

void fillTriangle(RasterImage &image, const ScreenPoint &a, const ScreenPoint &b,
                  const ScreenPoint &c, RasterColour colour) {
  const double area = edgeFunction(a, b, c.x, c.y);
  // Corners in one line leave no area to divide the weights by.
  if (area == 0 || !std::isfinite(area)) return;
  // The bounds are clamped to the picture, so the loops index inside the buffers; a triangle
  // wholly outside gives an empty range.
  const int left = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
  const int right =
      std::min(image.width - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
  const int top = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
  const int bottom =
      std::min(image.height - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
  for (int y = top; y <= bottom; ++y) {
    const double sampleY = y + 0.5;
    for (int x = left; x <= right; ++x) {
      const double sampleX = x + 0.5;
      // Barycentric weights, all positive inside whichever way the corners turn.
      const double weightA = edgeFunction(b, c, sampleX, sampleY) / area;
      const double weightB = edgeFunction(c, a, sampleX, sampleY) / area;
      const double weightC = edgeFunction(a, b, sampleX, sampleY) / area;
      // A weight of 0 is on an edge and counts as inside, so triangles sharing an edge leave no
      // gap along it.
      if (weightA < 0 || weightB < 0 || weightC < 0) continue;
      const float depth = static_cast<float>(
          interpolatedDepth(image, weightA, a.depth, weightB, b.depth, weightC, c.depth));
      const size_t index = pixelIndex(image, x, y);
      // At equal depth the first polygon drawn stays. The negated comparison also skips a NaN
      // depth.
      if (!(depth < image.depth[index])) continue;
      image.depth[index] = depth;
      paint(image, index, colour);
    }
  }
}

// The fractions of the segment inside the picture's rectangle
// (Liang–Barsky); false when nothing of it is inside.
bool insideFractions(const RasterImage &image, const ScreenPoint &from, const ScreenPoint &to,
                     double &enter, double &leave) {
  // Sides run left, right, top, bottom; p is the movement towards the outside of a side, q the
  // room before it. From x = −10 to 30 in a picture 20 wide, the left side gives −10 / −40 = 0.25
  // and the right 30 / 40 = 0.75.
  const double dx = to.x - from.x, dy = to.y - from.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {from.x, image.width - from.x, from.y, image.height - from.y};
  enter = 0;
  leave = 1;
  for (int side = 0; side < 4; ++side) {
    // A line parallel to a side never crosses it: it is either wholly outside or not limited by
    // that side.
    if (p[side] == 0) {
      if (q[side] < 0) return false;
      continue;
    }
    const double t = q[side] / p[side];
    if (p[side] < 0) {
      enter = std::max(enter, t);
    } else {
      leave = std::min(leave, t);
    }
  }
  return enter <= leave;
}

}  // namespace

// Negative sizes become 0 and give empty buffers. Depth starts at infinity so that the first
// finite depth passes the test.
RasterImage::RasterImage(int columns, int rows, RasterColour background, bool perspectiveDepth)
    : width(std::max(columns, 0)), height(std::max(rows, 0)), perspective(perspectiveDepth) {
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  rgb.resize(pixels * 3);
  for (size_t i = 0; i < pixels; ++i) paint(*this, i, background);
  depth.assign(pixels, std::numeric_limits<float>::infinity());
}

RasterColour RasterImage::pixel(int x, int y) const {
  const size_t index = pixelIndex(*this, x, y) * 3;
  return {rgb[index], rgb[index + 1], rgb[index + 2]};
}

void fillPolygon(RasterImage &image, const std::vector<ScreenPoint> &corners, RasterColour colour) {
  for (size_t i = 2; i < corners.size(); ++i) {
    fillTriangle(image, corners[0], corners[i - 1], corners[i], colour);
  }
}

void drawLine(RasterImage &image, const ScreenPoint &from, const ScreenPoint &to,
              RasterColour colour, bool depthTested) {
  // One infinite or NaN coordinate makes the whole sum non-finite, so a single test covers all
  // four.
  if (!std::isfinite(from.x + from.y + to.x + to.y)) return;
  double enter = 0, leave = 1;
  if (!insideFractions(image, from, to, enter, leave)) return;
  const double dx = to.x - from.x, dy = to.y - from.y;
  // Counting along the longer axis keeps samples at most a pixel apart, so the line has no holes.
  const double pixelLength = std::max(std::abs(dx), std::abs(dy)) * (leave - enter);
  const int steps = std::max(1, static_cast<int>(std::ceil(pixelLength)));
  for (int step = 0; step <= steps; ++step) {
    const double t = enter + (leave - enter) * step / steps;
    const int x = static_cast<int>(std::floor(from.x + dx * t));
    const int y = static_cast<int>(std::floor(from.y + dy * t));
    // A point exactly on the right or bottom border floors to one past the last pixel.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
    const size_t index = pixelIndex(image, x, y);
    if (depthTested) {
      // The unused third depth is 1 because 0 / 0 would turn the reciprocal sum into NaN.
      const double depth = interpolatedDepth(image, 1 - t, from.depth, t, to.depth, 0, 1);
      if (depth > image.depth[index] * (1 + kLineDepthAllowance)) continue;
    }
    paint(image, index, colour);
  }
}
