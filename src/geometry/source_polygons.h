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

// Scan functions handed to polyScan; the client data is the build's MeshEditOp.
// countFacePolygon lowers sourcePolygonCount for every polygon that is not FACE.
EDError countFacePolygon(void *editOp, const EDPolygonInfo *info);
// Stores every selected FACE polygon at captureIndex, in scan order, never past
// sourcePolygonCount records.
EDError captureFacePolygon(void *editOp, const EDPolygonInfo *info);

// Replaces the store's records with count fresh ones. Returns true on failure,
// leaving the store empty.
bool allocateSourcePolygons(int32_t count);
// Empties the store (count 0) and releases the build's blade list.
void releaseCapture();

// Heron's formula; 0 (never NaN) when rounding puts the product below 0.
double triangleArea(const Vector3D &p, const Vector3D &q, const Vector3D &r);
// Fan from the first vertex; 0 below three vertices.
double sourcePolygonArea(int32_t index);
double sumSourceAreas();
