/*
 * Turns one blade into line calls in two passes. The first carries a two-point ring through
 * sweepLevels and stores each level's scene positions. The second draws from that store, and runs
 * only when the whole sweep succeeded and every position fits in a float, so a blade that fails
 * midway leaves no partial lines.
 */
#include "blade/wireframe.h"

#include <array>
#include <cmath>
#include <vector>

#include "blade/blade_model.h"
#include "blade/level_sweep.h"

namespace {

// Scene positions of the two edges of one level.
struct EdgePair {
  Vector3D negativeZ;  // ring point 0
  Vector3D positiveZ;  // ring point 1
};

// Expects a point that passed fitsInFloat, since converting a double beyond float's range is
// undefined.
std::array<float, 3> narrowed(const Vector3D &p) {
  return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

EdgePair edgePairAt(const Vector3D *ring, const BladeTransform &transform) {
  return {transform.toWorld(ring[0]), transform.toWorld(ring[1])};
}

// The scene positions of the edge pair at the root and at every level.
bool sweepEdges(const GrassSettings &settings, const BladeSpot &spot, const LevelSweep &sweep,
                std::vector<EdgePair> &edges) {
  const BladeTransform transform(spot);
  const double w = sweep.rootWidth;
  // The outer points of "Standard: M", which every outline's preview shares.
  Vector3D ring[2] = {{-w / 6.5, 0.0, -w}, {-w / 6.5, 0.0, w}};
  edges.reserve(static_cast<size_t>(sweep.levelCount) + 1);
  edges.push_back(edgePairAt(ring, transform));
  // The sweep moves the ring in place, so each pair is copied out before the next step overwrites
  // it.
  const bool swept = sweepLevels(settings, spot, sweep, ring, 2, [&](int32_t, const Vector3D *r) {
    edges.push_back(edgePairAt(r, transform));
  });
  if (!swept) return false;
  for (const EdgePair &pair : edges) {
    if (!fitsInFloat(pair.negativeZ) || !fitsInFloat(pair.positiveZ)) return false;
  }
  return true;
}

void drawLine(const LWWireDrawAccess &access, const Vector3D &from, const Vector3D &to) {
  // Each narrowed array is a temporary that lasts only until its call returns.
  access.moveTo(access.data, narrowed(from).data(), LWWIRE_SOLID);
  access.lineTo(access.data, narrowed(to).data(), LWWIRE_ABSOLUTE);
}

}  // namespace

void drawBladeWireframe(GrassSettings &settings, const LWWireDrawAccess *access,
                        const BladeSpot &spot, double meanArea, RandomSource &random) {
  if (!access || !spot.segments || !spot.turns) return;
  const LevelSweep sweep = beginLevelSweep(settings, spot, meanArea, random);
  std::vector<EdgePair> edges;
  if (!sweepEdges(settings, spot, sweep, edges)) return;
  // Pair 0 is the root and gets no cross line: 2 levels store 3 pairs and draw 6 lines.
  for (size_t i = 1; i < edges.size(); ++i) {
    const EdgePair &previous = edges[i - 1];
    const EdgePair &current = edges[i];
    drawLine(*access, previous.negativeZ, current.negativeZ);
    drawLine(*access, previous.positiveZ, current.positiveZ);
    drawLine(*access, current.positiveZ, current.negativeZ);
  }
}
