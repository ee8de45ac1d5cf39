// The sweep that mesh output and the wireframe preview share: a ring of
// blade-local points is carried up the spine level by level, narrowing with
// the width profile and turning with the spine. Each user supplies its own
// ring (built from the root width) and what it does with every level.
#pragma once

#include <cmath>
#include <cstdint>

#include "blade/blade_model.h"
#include "distribution/blade_list.h"
#include "distribution/random_source.h"
#include "settings/grass_settings.h"

// The start of one blade's sweep.
struct LevelSweep {
  int32_t levelCount = 0;      // the segment count, at least 2
  double segmentLength = 0.0;  // bladeLength / levelCount
  double sizeFactor = 0.0;
  double rootWidth = 0.0;  // the half-width at the root, size factor included
};

// Raises settings.segmentCount to bladeSegmentCount (the record is written)
// and draws the blade's size factor.
LevelSweep beginLevelSweep(GrassSettings &settings, const BladeSpot &spot, double meanArea,
                           RandomSource &random);

// Carries ring (count points, blade-local) up the spine and calls
// emitLevel(i, ring) after step i, for i = 1 to levelCount. Stops and returns
// false when a width ratio is not finite: a size factor or a width of 0 makes
// the first ratio 0 / 0, and a blade that cannot be narrowed has no shape.
template <typename EmitLevel>
bool sweepLevels(const GrassSettings &settings, const BladeSpot &spot, const LevelSweep &sweep,
                 Vector3D *ring, int count, EmitLevel &&emitLevel) {
  Vector3D centre;
  double t = settings.bladeLength;
  double previousWidth = sweep.rootWidth;
  for (int32_t i = 1; i <= sweep.levelCount; ++i) {
    t -= sweep.segmentLength;
    const double width = bladeWidthAt(t, settings) * sweep.sizeFactor;
    const double ratio = width / previousWidth;
    if (!std::isfinite(ratio)) return false;
    previousWidth = width;
    const size_t below = static_cast<size_t>(i - 1);
    advanceRing(ring, count, centre, ratio, spot.turns[below], spot.segments[below],
                sweep.sizeFactor);
    emitLevel(i, static_cast<const Vector3D *>(ring));
  }
  return true;
}
