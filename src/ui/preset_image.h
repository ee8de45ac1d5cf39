// The picture of a preset on the shelf: the blade sketch as anti-aliased green
// lines on a black image of the host's image service (three floats per pixel).
#pragma once

#include <cstdint>

#include "distribution/random_source.h"
#include "settings/grass_settings.h"
#include "swardsmith/host_services.h"

// An image together with its size, which the image service does not report.
struct CoverageRaster {
  const LWImageUtil *imageUtil = nullptr;
  LWPixmapID image = nullptr;
  int width = 0;
  int height = 0;
};

// The coverage of a 16-bit fraction, 0 to 65535, as 0.0 to 1.0.
double coverageOf(int32_t fraction);

// An anti-aliased line in 16.16 fixed point. Each step along the main axis
// lights two neighbouring pixels across it, split by the fraction of the
// position; a pixel is only ever brightened, and only its green is written.
// The last column (mainly horizontal) or row (mainly vertical) is not drawn,
// so the segments of a polyline meet without overlap.
//
// Ends are in pixels; their fractions are dropped. A line with a non-finite
// end draws nothing. A line is clipped to the image before it is stepped, so
// its cost is bounded by the image size; within the image it lights exactly
// the pixels the unclipped line would (for ends up to 2^30 pixels away;
// beyond that the line is first cut in floating point). Pixels outside the
// image are never read or written.
void drawCoverageLine(const CoverageRaster &raster, double x0, double y0, double x1, double y1,
                      double intensity);

// The preset picture of the settings, owned by the caller (destroy it through
// the image service), taking draws from `random`. Null when the image cannot
// be made, the tool is not active (settings.active 0), or the sketch's
// scratch placement cannot be made.
LWPixmapID renderPresetImage(const LWImageUtil &imageUtil, const GrassSettings &settings,
                             RandomSource &random, int width, int height);
