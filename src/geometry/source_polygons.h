// The module's own copy of the selected foreground polygons, captured from the
// host by two polygon scans, and their areas. Placement works only on this
// store; it asks the host, through polygonId, only for weight-map values.
#pragma once

#include <cstdint>
#include <memory>

#include "geometry/vector3d.h"
#include "swardsmith/host_services.h"

struct SourcePolygon {
  int32_t vertexCount = 0;
  std::unique_ptr<Vector3D[]> vertices;  // vertexCount positions in corner order
  Vector3D normal;                       // as the host reports it
  LWPolID polygonId = nullptr;
};

// Exactly `count` records whenever the count is positive.
struct CaptureStore {
  std::unique_ptr<SourcePolygon[]> polygons;
  int32_t count = 0;
  double totalArea = 0.0;

  // Record i, 0 <= i < count.
  SourcePolygon &at(int32_t i) const { return polygons[static_cast<size_t>(i)]; }
};

// The client data of the capture scan: the build's edit operation, the store
// it fills and how many records it has filled so far.
struct CaptureScan {
  const MeshEditOp *op = nullptr;
  CaptureStore *store = nullptr;
  int32_t filled = 0;
};

// Scan functions handed to polyScan.
// countFacePolygon's client data is the CaptureStore whose count it lowers for
// every polygon that is not FACE.
EDError countFacePolygon(void *store, const EDPolygonInfo *info);
// captureFacePolygon's client data is a CaptureScan: it stores every selected
// FACE polygon at `filled`, in scan order, never past the store's count.
EDError captureFacePolygon(void *scan, const EDPolygonInfo *info);

// Replaces the store's records with count fresh ones. Returns true on failure,
// leaving the store without records.
bool allocateSourcePolygons(CaptureStore &store, int32_t count);
// Empties the store (count 0).
void releaseCapture(CaptureStore &store);

// Heron's formula; 0 (never NaN) when rounding puts the product below 0.
double triangleArea(const Vector3D &p, const Vector3D &q, const Vector3D &r);
// Fan from the first vertex; 0 below three vertices.
double sourcePolygonArea(const SourcePolygon &polygon);
double sumSourceAreas(const CaptureStore &store);
