#include "formats/point_normals.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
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

}  // namespace

PointNormals pointNormals(const Layer &layer) {
  PointNormals normals;
  normals.perPoint.type = normals.perPolygon.type = LWID_('N', 'O', 'R', 'M');
  normals.perPoint.name = normals.perPolygon.name = "normal";
  normals.perPoint.dimension = normals.perPolygon.dimension = 3;

  // The sums are made in place of the map's values, in single precision
  // (plenty for directions), so that a field of millions of blades needs
  // little more memory than its normals.
  const size_t pointCount = layer.points.size();
  std::vector<float> &sums = normals.perPoint.entryValues;
  sums.assign(3 * pointCount, 0.0f);
  std::vector<float> magnitudes(pointCount, 0.0f);
  std::vector<bool> used(pointCount, false);
  for (const ScenePolygon &polygon : layer.polygons) {
    if (!writtenFace(polygon)) continue;
    const Vector normal = areaNormal(layer, polygon);
    const auto size = static_cast<float>(length(normal));
    const uint32_t *corners = layer.cornersOf(polygon);
    for (uint32_t k = 0; k < polygon.cornerCount; ++k) {
      const size_t point = corners[k];
      for (size_t axis = 0; axis < 3; ++axis) {
        sums[3 * point + axis] += static_cast<float>(normal[axis]);
      }
      magnitudes[point] += size;
      used[point] = true;
    }
  }

  // A sum far shorter than its parts means faces back to back. The entries,
  // one per point that has a normal of its own, move down over the sums in
  // point order, never past a sum still to be read.
  constexpr double kCancelled = 1e-4;
  VertexMap &perPoint = normals.perPoint;
  std::vector<bool> cancelled(pointCount, false);
  bool anyCancelled = false;
  size_t entries = 0;
  for (uint32_t point = 0; point < pointCount; ++point) {
    if (!used[point]) continue;
    const Vector sum{sums[3 * size_t(point)], sums[3 * size_t(point) + 1],
                     sums[3 * size_t(point) + 2]};
    if (magnitudes[point] > 0.0f && length(sum) < kCancelled * magnitudes[point]) {
      cancelled[point] = anyCancelled = true;
      continue;
    }
    const std::array<float, 3> value = unit(sum);
    std::copy(value.begin(), value.end(), sums.begin() + std::ptrdiff_t(3 * entries));
    perPoint.indexNextEntry(point);
    ++entries;
  }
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
