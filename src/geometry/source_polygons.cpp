/*
 * Copies the host's selected polygons into a CaptureStore and measures their areas. The counting
 * scan lowers a count set beforehand, allocateSourcePolygons makes the records, and the capture
 * scan fills them, with CaptureScan carrying the next free position between calls. The area
 * functions read only stored vertices, so they need no edit operation.
 */
#include "geometry/source_polygons.h"

#include <cmath>
#include <new>

// Only subtracts, so the count must be set before the scan: starting from 10, meeting 3 others
// leaves 7.
EDError countFacePolygon(void *store, const EDPolygonInfo *info) {
  if (info->type != LWPOLTYPE_FACE) --static_cast<CaptureStore *>(store)->count;
  return EDERR_NONE;
}

EDError captureFacePolygon(void *scanData, const EDPolygonInfo *info) {
  CaptureScan &scan = *static_cast<CaptureScan *>(scanData);
  CaptureStore &store = *scan.store;
  if (info->type != LWPOLTYPE_FACE || !(info->flags & EDDF_SELECT)) return EDERR_NONE;
  // The host's selected count and the FACE filter can disagree; the store holds
  // exactly `count` records and anything beyond them is dropped.
  if (!store.polygons || scan.filled < 0 || scan.filled >= store.count) return EDERR_NONE;
  const MeshEditOp *op = scan.op;
  SourcePolygon &record = store.at(scan.filled);

  double normal[3] = {0.0, 0.0, 0.0};
  op->polyNormal(op->state, info->pol, normal);
  record.normal = {normal[0], normal[1], normal[2]};
  record.polygonId = info->pol;
  const int32_t count = info->numPnts > 0 ? info->numPnts : 0;
  const size_t corners = static_cast<size_t>(count);
  record.vertexCount = count;
  record.vertices.reset(count > 0 ? new Vector3D[corners] : nullptr);
  for (size_t i = 0; i < corners; ++i) {
    const EDPointInfo *point = op->pointInfo(op->state, info->points[i]);
    // A corner without point info keeps the zero position it was constructed with.
    if (point) record.vertices[i] = {point->position[0], point->position[1], point->position[2]};
  }
  // Advances only after a record is stored, so skipped polygons leave no gaps.
  ++scan.filled;
  return EDERR_NONE;
}

// Leaves store.count alone; the caller must keep it equal to the records made.
bool allocateSourcePolygons(CaptureStore &store, int32_t count) {
  store.polygons.reset();
  if (count <= 0) return false;
  store.polygons.reset(new (std::nothrow) SourcePolygon[static_cast<size_t>(count)]);
  return !store.polygons;
}

void releaseCapture(CaptureStore &store) {
  store.polygons.reset();
  store.count = 0;
}

double triangleArea(const Vector3D &p, const Vector3D &q, const Vector3D &r) {
  const double pq = p.distanceTo(q), qr = q.distanceTo(r), rp = r.distanceTo(p);
  const double s = (pq + qr + rp) * 0.5;
  // Sides 3, 4 and 5 give s = 6 and a product of 36, so the area is 6.
  const double product = (s - pq) * s * (s - qr) * (s - rp);
  return product > 0.0 ? std::sqrt(product) : 0.0;
}

double sourcePolygonArea(const SourcePolygon &polygon) {
  const int32_t n = polygon.vertexCount;
  if (n < 3 || !polygon.vertices) return 0.0;
  const Vector3D *v = polygon.vertices.get();
  double area = 0.0;
  // Five corners give the triangles 0-1-2, 0-2-3 and 0-3-4.
  for (int32_t i = 2; i < n; ++i) area += triangleArea(v[0], v[i - 1], v[i]);
  return area;
}

double sumSourceAreas(const CaptureStore &store) {
  double total = 0.0;
  if (!store.polygons) return total;
  for (int32_t i = 0; i < store.count; ++i) total += sourcePolygonArea(store.at(i));
  return total;
}
