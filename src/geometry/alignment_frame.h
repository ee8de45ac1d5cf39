// The rigid transform that lays a polygon flat: `edge` becomes local +X and
// `normal` local +Y, so a planar polygon through the origin point lands in the
// local plane y = 0.
#pragma once

#include "geometry/vector3d.h"

struct AlignmentFrame {
  Vector3D edge;
  Vector3D normal;
  double yaw = 0.0;    // about Y
  double pitch = 0.0;  // about Z
  double roll = 0.0;   // about X

  // Sets the three angles from edge and normal.
  void computeAngles();
  // In place, scene to local: origin becomes the local origin.
  void mapToFrame(Vector3D *points, int count, const Vector3D &origin) const;
  // The exact inverse of mapToFrame with the same origin.
  void mapFromFrame(Vector3D *points, int count, const Vector3D &origin) const;
};
