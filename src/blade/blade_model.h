// The geometry of one blade: its spine (a chain of segment vectors with one
// ring turn per segment), its width profile, its random size factor, the step
// that carries a cross-section ring one level up the spine, and the map from
// the blade's local frame (root at the origin, blade along +Y, cross-section
// in y = 0) into the scene.
#pragma once

#include <cstdint>

#include "distribution/blade_list.h"
#include "distribution/random_source.h"
#include "geometry/vector3d.h"
#include "settings/grass_settings.h"

// Grows the spine of a placed spot (N = bladeSegmentCount(settings)): scales
// segments[0] to a full segment and writes segments[1..N], turns[1..N] and
// turnCarry. Takes 2 + 4 N draws from `random` (fewer where a range
// collapses). Call it exactly once per placement: a second call scales
// segments[0] again.
void buildBladeSkeleton(const GrassSettings &settings, BladeSpot &spot, RandomSource &random);

// Half-width of the blade at distance t from the tip (t = bladeLength at the root).
double bladeWidthAt(double t, const GrassSettings &settings);

// The blade's random size factor, raised for blades on polygons larger than
// the placement's mean polygon area when sizeByArea is 1. One draw (none when
// sizeVariation is 0).
double bladeSizeFactor(const GrassSettings &settings, const BladeSpot &spot, double meanArea,
                       RandomSource &random);

// Carries count ring points one level up: each moves towards centre so that
// its distance scales by ratio, turns by turn about the Z line through centre,
// then moves by segment * s; the centre then moves by segment * s too.
void advanceRing(Vector3D *ring, int count, Vector3D &centre, double ratio, double turn,
                 const Vector3D &segment, double s);

// Scene position of blade-local points: spin about Y, tilt about Z, heading
// about Y, then the root position added. The spot's sines and cosines are
// taken once, for the many points of one blade.
class BladeTransform {
 public:
  explicit BladeTransform(const BladeSpot &spot);
  Vector3D toWorld(const Vector3D &p) const;

 private:
  double cosSpin_, sinSpin_;
  double cosTilt_, sinTilt_;
  double cosHeading_, sinHeading_;
  Vector3D position_;
};
