#include "ui/preset_image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>

#include "ui/blade_sketch.h"
#include "ui/line_clip.h"

namespace {

constexpr int64_t kOne = 65536;  // 1.0 in 16.16 fixed point
constexpr int64_t kFractionMask = 0xFFFF;
// Ends within this many pixels are stepped exactly in 64-bit fixed point:
// every product below stays under 2^63.
constexpr double kExactReach = 1073741824.0;  // 2^30

struct PixelLine {
  int64_t x0, y0, x1, y1;
};

bool inImage(const CoverageRaster &raster, int64_t u, int64_t v) {
  return u >= 0 && v >= 0 && u < raster.width && v < raster.height;
}

// Brightens the pixel to the coverage (compared as floats); never darkens it.
void plot(const CoverageRaster &raster, int64_t u, int64_t v, double coverage) {
  if (!inImage(raster, u, v)) return;
  const int x = static_cast<int>(u);
  const int y = static_cast<int>(v);
  float pixel[3] = {0.0f, 0.0f, 0.0f};
  raster.imageUtil->getPixel(raster.image, x, y, pixel);
  const float green = static_cast<float>(coverage);
  if (pixel[1] < green) {
    const float lit[3] = {0.0f, green, 0.0f};
    raster.imageUtil->setPixel(raster.image, x, y, lit);
  }
}

bool withinExactReach(const LineEnds &line) {
  return std::abs(line.x0) <= kExactReach && std::abs(line.y0) <= kExactReach &&
         std::abs(line.x1) <= kExactReach && std::abs(line.y1) <= kExactReach;
}

// Whole-pixel ends small enough to step exactly. A far-reaching line is cut
// to the image, widened by the one row and column whose second pixel can
// still land inside; false when nothing of it can show.
bool toPixelLine(const CoverageRaster &raster, LineEnds line, PixelLine &out) {
  if (!hasFiniteEnds(line)) return false;
  line = {std::trunc(line.x0), std::trunc(line.y0), std::trunc(line.x1), std::trunc(line.y1)};
  if (!withinExactReach(line)) {
    const ClipBox reach{-1.0, -1.0, double(raster.width), double(raster.height)};
    if (!clipLineToBox(line, reach)) return false;
    line = {std::trunc(line.x0), std::trunc(line.y0), std::trunc(line.x1), std::trunc(line.y1)};
  }
  out = {int64_t(line.x0), int64_t(line.y0), int64_t(line.x1), int64_t(line.y1)};
  return true;
}

// Steps along the main axis a from a0 to a1 - 1 (a0 < a1), the cross axis b
// starting at b0 and moving by `step` per pixel. Only the main-axis positions
// inside the image are visited; the cross position at each is computed
// directly, which equals the running sum the stepping would give.
template <typename Plot>
void stepMainAxis(int64_t a0, int64_t a1, int64_t b0, int64_t step, int64_t extent, Plot plotAt) {
  const int64_t first = std::max<int64_t>(a0, 0);
  const int64_t last = std::min<int64_t>(a1 - 1, extent - 1);
  for (int64_t a = first; a <= last; ++a) {
    const int64_t b = b0 * kOne + (a - a0) * step;
    plotAt(a, b >> 16, b & kFractionMask);
  }
}

void drawMainlyHorizontal(const CoverageRaster &raster, PixelLine l, double intensity) {
  if (l.x1 < l.x0) {
    std::swap(l.x0, l.x1);
    std::swap(l.y0, l.y1);
  }
  const int64_t step = ((l.y1 - l.y0) * kOne) / (l.x1 - l.x0);
  stepMainAxis(l.x0, l.x1, l.y0, step, raster.width, [&](int64_t u, int64_t v, int64_t f) {
    plot(raster, u, v, coverageOf(int32_t(f)) * intensity);
    plot(raster, u, v + 1, coverageOf(int32_t(kFractionMask - f)) * intensity);
  });
}

void drawMainlyVertical(const CoverageRaster &raster, PixelLine l, double intensity) {
  if (l.y1 < l.y0) {
    std::swap(l.x0, l.x1);
    std::swap(l.y0, l.y1);
  }
  const int64_t step = ((l.x1 - l.x0) * kOne) / (l.y1 - l.y0);
  stepMainAxis(l.y0, l.y1, l.x0, step, raster.height, [&](int64_t v, int64_t u, int64_t f) {
    plot(raster, u, v, coverageOf(int32_t(f)) * intensity);
    plot(raster, u + 1, v, coverageOf(int32_t(kFractionMask - f)) * intensity);
  });
}

void clearToBlack(const CoverageRaster &raster) {
  const float black[3] = {0.0f, 0.0f, 0.0f};
  for (int y = 0; y < raster.height; ++y) {
    for (int x = 0; x < raster.width; ++x) raster.imageUtil->setPixel(raster.image, x, y, black);
  }
}

void drawSketchLine(void *context, const SketchLine &line) {
  const auto &raster = *static_cast<const CoverageRaster *>(context);
  drawCoverageLine(raster, line.ends.x0, line.ends.y0, line.ends.x1, line.ends.y1, 1.0);
}

}  // namespace

double coverageOf(int32_t fraction) { return fraction / 65535.0 * 1.0; }

void drawCoverageLine(const CoverageRaster &raster, double x0, double y0, double x1, double y1,
                      double intensity) {
  PixelLine line;
  if (!raster.imageUtil || !toPixelLine(raster, {x0, y0, x1, y1}, line)) return;
  const int64_t dx = line.x1 - line.x0;
  const int64_t dy = line.y1 - line.y0;
  if (dx == 0 && dy == 0) return;
  if (std::abs(dx) > std::abs(dy)) {
    drawMainlyHorizontal(raster, line, intensity);
  } else {
    drawMainlyVertical(raster, line, intensity);
  }
}

LWPixmapID renderPresetImage(const LWImageUtil &imageUtil, const GrassSettings &settings,
                             RandomSource &random, int width, int height) {
  CoverageRaster raster{&imageUtil, imageUtil.create(width, height, LWPT_RGBFP), width, height};
  if (!raster.image) return nullptr;
  clearToBlack(raster);
  std::unique_ptr<BladeSpot> spot;
  if (settings.active) spot = makeSketchSpot(settings);
  if (!spot) {
    imageUtil.destroy(raster.image);
    return nullptr;
  }
  drawBladeSketch(settings, *spot, width, height, false, random,
                  SketchLineSink{drawSketchLine, &raster});
  return raster.image;
}
