/*
 * Copies the host's selected FACE polygons into module state and measures them. A capture counts
 * first, then allocates, then stores records with captureIndex starting at 0; the areas are read
 * from those records afterwards.
 */
#include "geometry/source_polygons.h"

#include <cmath>
#include <new>

#include "host/module_state.h"

EDError countFacePolygon(void *, const EDPolygonInfo *info) {
  if (info->type != LWPOLTYPE_FACE) --moduleState().sourcePolygonCount;
  return EDERR_NONE;
}

EDError captureFacePolygon(void *editOp, const EDPolygonInfo *info) {
  ModuleState &m = moduleState();
  if (info->type != LWPOLTYPE_FACE || !(info->flags & EDDF_SELECT)) return EDERR_NONE;
  // The host's selected count and the FACE filter can disagree; the store holds
  // exactly sourcePolygonCount records and anything beyond them is dropped.
  if (!m.sourcePolygons || m.captureIndex < 0 || m.captureIndex >= m.sourcePolygonCount) {
    return EDERR_NONE;
  }
  const MeshEditOp *op = static_cast<const MeshEditOp *>(editOp);
  SourcePolygon &record = m.sourcePolygons[m.captureIndex];

  double normal[3] = {0.0, 0.0, 0.0};
  op->polyNormal(op->state, info->pol, normal);
  record.normal = {normal[0], normal[1], normal[2]};
  record.polygonId = info->pol;
  const int32_t count = info->numPnts > 0 ? info->numPnts : 0;
  record.vertexCount = count;
  // A make pass refills the same records, so reset also frees the vertices of the previous
  // capture.
  record.vertices.reset(count > 0 ? new Vector3D[count] : nullptr);
  for (int32_t i = 0; i < count; ++i) {
    const EDPointInfo *point = op->pointInfo(op->state, info->points[i]);
    // A point the host cannot describe stays at (0, 0, 0), keeping the corner count.
    if (point) record.vertices[i] = {point->position[0], point->position[1], point->position[2]};
  }
  // Advances only for stored polygons, so after the scan it equals the number of records filled.
  ++m.captureIndex;
  return EDERR_NONE;
}

bool allocateSourcePolygons(int32_t count) {
  ModuleState &m = moduleState();
  m.sourcePolygons.reset();
  // Returns false although the store is now empty, so callers must rule out such counts
  // themselves.
  if (count <= 0) return false;
  m.sourcePolygons.reset(new (std::nothrow) SourcePolygon[count]);
  return !m.sourcePolygons;
}

void releaseCapture() {
  ModuleState &m = moduleState();
  m.sourcePolygons.reset();
  m.sourcePolygonCount = 0;
  m.bladeList.release();
}

double triangleArea(const Vector3D &p, const Vector3D &q, const Vector3D &r) {
  const double pq = p.distanceTo(q), qr = q.distanceTo(r), rp = r.distanceTo(p);
  const double s = (pq + qr + rp) * 0.5;
  // Sides 3, 4 and 5 give s = 6 and product 3 * 6 * 2 * 1 = 36, so the area is 6.
  const double product = (s - pq) * s * (s - qr) * (s - rp);
  return product > 0.0 ? std::sqrt(product) : 0.0;
}

double sourcePolygonArea(int32_t index) {
  const SourcePolygon &polygon = moduleState().sourcePolygons[index];
  const int32_t n = polygon.vertexCount;
  if (n < 3 || !polygon.vertices) return 0.0;
  const Vector3D *v = polygon.vertices.get();
  double area = 0.0;
  // Five vertices give triangles 0-1-2, 0-2-3 and 0-3-4.
  for (int32_t i = 2; i < n; ++i) area += triangleArea(v[0], v[i - 1], v[i]);
  return area;
}

double sumSourceAreas() {
  const ModuleState &m = moduleState();
  double total = 0.0;
  if (!m.sourcePolygons) return total;
  for (int32_t i = 0; i < m.sourcePolygonCount; ++i) total += sourcePolygonArea(i);
  return total;
}
