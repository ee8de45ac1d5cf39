#include "distribution/point_sampler.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/alignment_frame.h"

namespace {

AlignmentFrame frameOf(const SourcePolygon &polygon) {
  AlignmentFrame frame;
  frame.normal = polygon.normal.normalized();
  frame.edge = polygon.vertices[1].difference(polygon.vertices[0]);
  frame.computeAngles();
  return frame;
}

bool hasArea(const SourcePolygon &polygon) {
  return polygon.vertices && polygon.vertexCount > 2;
}

struct ExtentX {
  double minX;
  double maxX;
};

ExtentX extentX(const Vector3D *local, int32_t n) {
  ExtentX e{local[0].x, local[0].x};
  for (int32_t i = 0; i < n; ++i) {
    if (local[i].x > e.maxX) e.maxX = local[i].x;
    if (local[i].x < e.minX) e.minX = local[i].x;
  }
  return e;
}

// The z at which the line of x meets the edge from a to b. An edge whose two
// ends both lie on that line would give 0/0; every z along it is on the
// polygon's boundary, and its first end is taken.
double edgeZAt(const Vector3D &a, const Vector3D &b, double x) {
  if (a.x == b.x) return a.z;
  return a.z + (x - a.x) / (a.x - b.x) * (a.z - b.z);
}

bool edgeCrosses(const Vector3D &a, const Vector3D &b, double x) {
  return (a.x <= x && x <= b.x) || (a.x >= x && x >= b.x);
}

// The local point (x, 0, z): x over the extent, z between the first two
// crossings in vertex order, the closing edge standing in for a missing one.
Vector3D drawLocalPoint(const Vector3D *local, int32_t n, const ExtentX &extent,
                        RandomSource &random) {
  double x = random.randomRange(extent.minX, extent.maxX);
  // With the last raw value, min + |max - min| can round one step past max,
  // where no edge crosses and the second crossing would be missing.
  if (x > extent.maxX) x = extent.maxX;
  double z[2] = {0.0, 0.0};
  int found = 0;
  for (int32_t i = 1; i < n && found < 2; ++i) {
    if (edgeCrosses(local[i - 1], local[i], x)) z[found++] = edgeZAt(local[i - 1], local[i], x);
  }
  if (found < 2) z[found] = edgeZAt(local[n - 1], local[0], x);
  if (z[0] > z[1]) std::swap(z[0], z[1]);
  return {x, 0.0, random.randomRange(z[0], z[1])};
}

}  // namespace

Vector3D randomPointInPolygon(const SourcePolygon &polygon, RandomSource &random) {
  if (!hasArea(polygon)) return {};
  const int32_t n = polygon.vertexCount;
  const AlignmentFrame frame = frameOf(polygon);
  std::unique_ptr<Vector3D[]> local(new Vector3D[static_cast<size_t>(n)]);
  std::copy_n(polygon.vertices.get(), n, local.get());
  frame.mapToFrame(local.get(), n, polygon.vertices[0]);
  Vector3D point = drawLocalPoint(local.get(), n, extentX(local.get(), n), random);
  frame.mapFromFrame(&point, 1, polygon.vertices[0]);
  return point;
}

FlatPolygon flattenPolygon(const SourcePolygon &polygon) {
  FlatPolygon flat;
  if (!hasArea(polygon)) return flat;
  const int32_t n = polygon.vertexCount;
  const AlignmentFrame frame = frameOf(polygon);
  flat.vertexCount = n;
  flat.local.reset(new Vector3D[static_cast<size_t>(n)]);
  std::copy_n(polygon.vertices.get(), n, flat.local.get());
  frame.mapToFrame(flat.local.get(), n, polygon.vertices[0]);
  const ExtentX extent = extentX(flat.local.get(), n);
  flat.minX = extent.minX;
  flat.maxX = extent.maxX;
  flat.origin = polygon.vertices[0];
  flat.cosYaw = std::cos(frame.yaw);
  flat.sinYaw = std::sin(frame.yaw);
  flat.cosPitch = std::cos(frame.pitch);
  flat.sinPitch = std::sin(frame.pitch);
  flat.cosRoll = std::cos(frame.roll);
  flat.sinRoll = std::sin(frame.roll);
  return flat;
}

Vector3D randomPointOnFlatPolygon(const FlatPolygon &flat, RandomSource &random) {
  if (flat.vertexCount < 3) return {};
  const Vector3D local =
      drawLocalPoint(flat.local.get(), flat.vertexCount, {flat.minX, flat.maxX}, random);
  return local.rotateXBy(flat.cosRoll, flat.sinRoll)
      .rotateZBy(flat.cosPitch, flat.sinPitch)
      .rotateYBy(flat.cosYaw, flat.sinYaw)
      .sum(flat.origin);
}
