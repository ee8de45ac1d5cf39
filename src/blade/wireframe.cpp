#include "blade/wireframe.h"

#include <array>
#include <cmath>
#include <vector>

#include "blade/blade_model.h"
#include "blade/level_sweep.h"

namespace {

struct EdgePair {
  std::array<float, 3> negativeZ;  // ring point 0
  std::array<float, 3> positiveZ;  // ring point 1
};

std::array<float, 3> narrowed(const Vector3D &p) {
  return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

bool finite(const std::array<float, 3> &p) {
  return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

EdgePair edgePairAt(const Vector3D *ring, const BladeTransform &transform) {
  return {narrowed(transform.toWorld(ring[0])), narrowed(transform.toWorld(ring[1]))};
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
  const bool swept = sweepLevels(settings, spot, sweep, ring, 2, [&](int32_t, const Vector3D *r) {
    edges.push_back(edgePairAt(r, transform));
  });
  if (!swept) return false;
  for (const EdgePair &pair : edges) {
    if (!finite(pair.negativeZ) || !finite(pair.positiveZ)) return false;
  }
  return true;
}

void drawLine(const LWWireDrawAccess &access, const std::array<float, 3> &from,
              const std::array<float, 3> &to) {
  access.moveTo(access.data, from.data(), LWWIRE_SOLID);
  access.lineTo(access.data, to.data(), LWWIRE_ABSOLUTE);
}

}  // namespace

void drawBladeWireframe(GrassSettings &settings, const LWWireDrawAccess *access,
                        const BladeSpot &spot) {
  if (!access || !spot.segments || !spot.turns) return;
  const LevelSweep sweep = beginLevelSweep(settings, spot);
  std::vector<EdgePair> edges;
  if (!sweepEdges(settings, spot, sweep, edges)) return;
  for (size_t i = 1; i < edges.size(); ++i) {
    const EdgePair &previous = edges[i - 1];
    const EdgePair &current = edges[i];
    drawLine(*access, previous.negativeZ, current.negativeZ);
    drawLine(*access, previous.positiveZ, current.positiveZ);
    drawLine(*access, current.positiveZ, current.negativeZ);
  }
}
