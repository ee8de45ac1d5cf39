#include "formats/point_normals.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace {

using Vector = std::array<double, 3>;

bool writtenFace(const ScenePolygon &polygon) {
  return polygon.type == LWPOLTYPE_FACE && polygon.cornerCount >= 3;
}

// Newell's sum: twice the polygon's area along its normal, also for polygons
// that are not flat or not convex.
Vector areaNormal(const Layer &layer, const ScenePolygon &polygon) {
  Vector sum{0, 0, 0};
  const uint32_t *corners = layer.cornersOf(polygon);
  for (uint32_t k = 0; k < polygon.cornerCount; ++k) {
    const Position &a = layer.points[corners[k]];
    const Position &b = layer.points[corners[(k + 1) % polygon.cornerCount]];
    sum[0] += (a[1] - b[1]) * (a[2] + b[2]);
    sum[1] += (a[2] - b[2]) * (a[0] + b[0]);
    sum[2] += (a[0] - b[0]) * (a[1] + b[1]);
  }
  return sum;
}

double length(const Vector &v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The unit vector along v, or +Y when v has no length (or is not finite).
std::array<float, 3> unit(const Vector &v) {
  const double size = length(v);
  if (!(size > 0.0) || !std::isfinite(size)) return {0.0f, 1.0f, 0.0f};
  return {static_cast<float>(v[0] / size), static_cast<float>(v[1] / size),
          static_cast<float>(v[2] / size)};
}

// How far a walk over the written faces in order must keep points open. At
// a face, no later face reaches below the highest lowest corner so far by
// more than the deepest drop of a lowest corner below the highest one before
// it, so every point below that is finished; and no face reaches above the
// highest lowest corner by more than the widest span. Blades, added point
// after point and face after face, keep a few dozen points open; a ground of
// scattered corners may keep all of its own.
struct OpenPoints {
  uint32_t deepestDrop = 0;
  uint32_t widestSpan = 0;
  size_t window() const { return size_t{deepestDrop} + widestSpan + 1; }
};

// Follows the highest lowest corner of the faces walked so far.
class LowestCornerWalk {
 public:
  // The face's lowest and highest corner.
  std::pair<uint32_t, uint32_t> step(const Layer &layer, const ScenePolygon &polygon) {
    const uint32_t *corners = layer.cornersOf(polygon);
    const auto [low, high] = std::minmax_element(corners, corners + polygon.cornerCount);
    highestLowest_ = started_ ? std::max(highestLowest_, *low) : *low;
    started_ = true;
    return {*low, *high};
  }
  uint32_t highestLowest() const { return highestLowest_; }

 private:
  uint32_t highestLowest_ = 0;
  bool started_ = false;
};

OpenPoints openPoints(const Layer &layer) {
  OpenPoints open;
  LowestCornerWalk walk;
  uint32_t highest = 0;
  for (const ScenePolygon &polygon : layer.polygons) {
    if (!writtenFace(polygon)) continue;
    const auto [low, high] = walk.step(layer, polygon);
    highest = std::max(highest, high);
    open.deepestDrop = std::max(open.deepestDrop, walk.highestLowest() - low);
    open.widestSpan = std::max(open.widestSpan, highest - walk.highestLowest());
  }
  return open;
}

// open null: every point is kept until all faces are summed.
PointNormals sumPointNormals(const Layer &layer, const OpenPoints *open) {
  PointNormals normals;
  normals.perPoint.type = normals.perPolygon.type = LWID_('N', 'O', 'R', 'M');
  normals.perPoint.name = normals.perPolygon.name = "normal";
  normals.perPoint.dimension = normals.perPolygon.dimension = 3;

  // The sums are made in place of the map's values, in single precision
  // (plenty for directions), so that a field of millions of blades needs
  // little more memory than its normals. What else a point needs while its
  // faces are summed (the sum of their sizes, whether it has any) is kept
  // only for the points still open, in a ring.
  const size_t pointCount = layer.points.size();
  std::vector<float> &sums = normals.perPoint.entryValues;
  sums.assign(3 * pointCount, 0.0f);
  const size_t slots = open ? std::bit_ceil(open->window()) : pointCount;
  const size_t slotMask = open ? slots - 1 : SIZE_MAX;
  std::vector<float> magnitudes(slots, 0.0f);
  std::vector<bool> used(slots, false);

  // A sum far shorter than its parts means faces back to back. The entries,
  // one per point that has a normal of its own, move down over the sums in
  // point order, never past a sum still to be read.
  constexpr double kCancelled = 1e-4;
  VertexMap &perPoint = normals.perPoint;
  std::vector<bool> cancelled(pointCount, false);
  bool anyCancelled = false;
  size_t entries = 0;
  size_t finished = 0;  // the points below are done
  const auto finishPointsBelow = [&](size_t end) {
    for (; finished < end; ++finished) {
      const size_t slot = finished & slotMask;
      if (!used[slot]) continue;
      used[slot] = false;
      const float magnitude = std::exchange(magnitudes[slot], 0.0f);
      const size_t at = 3 * finished;
      const Vector sum{sums[at], sums[at + 1], sums[at + 2]};
      if (magnitude > 0.0f && length(sum) < kCancelled * magnitude) {
        cancelled[finished] = anyCancelled = true;
        continue;
      }
      const std::array<float, 3> value = unit(sum);
      std::copy(value.begin(), value.end(), sums.begin() + std::ptrdiff_t(3 * entries));
      perPoint.indexNextEntry(static_cast<uint32_t>(finished));
      ++entries;
    }
  };

  LowestCornerWalk walk;
  for (const ScenePolygon &polygon : layer.polygons) {
    if (!writtenFace(polygon)) continue;
    const uint32_t *corners = layer.cornersOf(polygon);
    if (open) {
      walk.step(layer, polygon);
      if (walk.highestLowest() > open->deepestDrop) {
        finishPointsBelow(walk.highestLowest() - open->deepestDrop);
      }
    }
    const Vector normal = areaNormal(layer, polygon);
    const auto size = static_cast<float>(length(normal));
    for (uint32_t k = 0; k < polygon.cornerCount; ++k) {
      const size_t point = corners[k];
      for (size_t axis = 0; axis < 3; ++axis) {
        sums[3 * point + axis] += static_cast<float>(normal[axis]);
      }
      magnitudes[point & slotMask] += size;
      used[point & slotMask] = true;
    }
  }
  finishPointsBelow(pointCount);
  sums.resize(3 * entries);
  if (!anyCancelled) return normals;
  for (uint32_t index = 0; index < layer.polygons.size(); ++index) {
    const ScenePolygon &polygon = layer.polygons[index];
    if (!writtenFace(polygon)) continue;
    const uint32_t *corners = layer.cornersOf(polygon);
    std::array<float, 3> own{};
    bool ownKnown = false;
    for (uint32_t k = 0; k < polygon.cornerCount; ++k) {
      if (!cancelled[corners[k]]) continue;
      if (!ownKnown) own = unit(areaNormal(layer, polygon));
      ownKnown = true;
      normals.perPolygon.set(corners[k], index, own.data());
    }
  }
  return normals;
}

}  // namespace

PointNormals pointNormals(const Layer &layer) {
  const OpenPoints open = openPoints(layer);
  // A ring as large as the points would save nothing.
  if (open.window() >= layer.points.size() / 2) return sumPointNormals(layer, nullptr);
  return sumPointNormals(layer, &open);
}

PointNormals pointNormalsOverEveryPoint(const Layer &layer) { return sumPointNormals(layer, nullptr); }
