// Candidate blade roots on one source polygon. The polygon is laid flat with
// an alignment frame (first vertex at the origin, first edge along +X, normal
// along +Y); there the local x is drawn uniformly over the polygon's extent,
// the local z uniformly between the first two edge crossings at that x, and
// the point is mapped back into the scene. Uniform in x and along each chord,
// not over the area. At most two draws, each skipped when its range is empty.
#pragma once

#include <cstdint>
#include <memory>

#include "distribution/random_source.h"
#include "geometry/source_polygons.h"

// A polygon of fewer than three vertices yields (0, 0, 0) without a draw.
Vector3D randomPointInPolygon(const SourcePolygon &polygon, RandomSource &random);

// One polygon laid flat once, for placement runs that draw many points on the
// same polygons. Sampling it gives, draw for draw and bit for bit, what
// randomPointInPolygon gives on the polygon it was made from: the frame, its
// sines and cosines and the local vertices are the same doubles computed once.
struct FlatPolygon {
  int32_t vertexCount = 0;  // below 3: the polygon yields (0, 0, 0) without a draw
  std::unique_ptr<Vector3D[]> local;
  double minX = 0.0;
  double maxX = 0.0;
  Vector3D origin;  // the first vertex, in scene coordinates
  double cosYaw = 1.0, sinYaw = 0.0;
  double cosPitch = 1.0, sinPitch = 0.0;
  double cosRoll = 1.0, sinRoll = 0.0;
};

FlatPolygon flattenPolygon(const SourcePolygon &polygon);
Vector3D randomPointOnFlatPolygon(const FlatPolygon &flat, RandomSource &random);
