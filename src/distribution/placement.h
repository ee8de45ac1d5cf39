// Placement of blade roots over the captured source polygons. Each blade
// stands on a polygon picked uniformly by index, at a point drawn on it;
// spacing between roots is enforced by rejection, the required spacing
// shrinking with every rejected candidate until the last one is taken
// untested. Every random draw comes from the given random source in a fixed
// order, so a seeded run is reproducible point for point.
#pragma once

#include <cstdint>

#include "distribution/blade_list.h"
#include "distribution/random_source.h"
#include "geometry/source_polygons.h"
#include "geometry/vector3d.h"
#include "settings/grass_settings.h"

// The most memory one placement run's blades may take. A preset can ask for
// far more blades or segments than any panel allows (the panel's largest
// run takes under 20 MB); a run beyond this places nothing at all rather
// than exhaust memory or fail part way.
inline constexpr int64_t kPlacementMemoryLimit = int64_t{1} << 30;

// Whether placing settings.grassCount blades of settings.segmentCount
// segments stays within kPlacementMemoryLimit; a count of 0 or less does.
bool placementFitsMemory(const GrassSettings &settings);

// What placement reports while it runs: opened with the blade count before
// the first blade, stepped after every blade (true: the user cancelled, stop),
// closed after the last. Any of the functions may be null.
struct Progress {
  void *context = nullptr;
  void (*open)(void *context, int32_t total) = nullptr;
  bool (*cancelledAtStep)(void *context) = nullptr;
  void (*close)(void *context) = nullptr;
};

// The density weight of a captured polygon (the mean of its vertices' values
// in the chosen weight map). Given only when a density map is chosen.
struct DensityWeights {
  const void *context = nullptr;
  double (*weightOf)(const void *context, const SourcePolygon &polygon) = nullptr;
};

struct Placement {
  BladeList blades;              // sorted by root x
  double meanPolygonArea = 0.0;  // the store's total area over its count; 0 when nothing was placed
};

// Places settings.grassCount blades (fewer when progress reports a cancel).
// With no captured polygon, or when the run would not fit
// placementFitsMemory, it places nothing and opens no progress. A non-zero
// settings.randomSeed reseeds `random` first.
Placement placeBlades(const CaptureStore &store, const GrassSettings &settings,
                      RandomSource &random, const DensityWeights *weights, Progress progress);

// The same placement with the spacing test walking the x-sorted list and each
// root inserted by walking it again: quadratic, kept as the reference that
// placeBlades must equal node for node and draw for draw.
Placement placeBladesReference(const CaptureStore &store, const GrassSettings &settings,
                               RandomSource &random, const DensityWeights *weights,
                               Progress progress);

// Whether a candidate root at `point` on a polygon of `area`, with density
// weight `weight`, keeps `spacing` from every root in the x-sorted list from
// `head`. The polygon size (against meanArea) and the density map scale the
// spacing; with a density map chosen it may take one draw (the lottery).
bool spacingTest(const Vector3D &point, double area, double weight, double spacing,
                 const GrassSettings &settings, double meanArea, RandomSource &random,
                 const BladeSpot *head);

// Links a new node at `point` into the list in x order, after every node of
// equal x, and returns it.
BladeSpot *insertByX(const Vector3D &point, BladeList &list);
