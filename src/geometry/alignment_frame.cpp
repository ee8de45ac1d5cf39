/*
 * Derives yaw, pitch and roll from edge and normal, then applies them to points. computeAngles
 * must run before either mapping.
 */
#include "geometry/alignment_frame.h"

#include <cmath>

void AlignmentFrame::computeAngles() {
  const Vector3D &e = edge;
  const Vector3D &n = normal;
  yaw = std::atan2(e.z, e.x);
  pitch = -std::atan2(e.y, std::sqrt(e.x * e.x + e.z * e.z));
  const double cy = std::cos(yaw), sy = std::sin(yaw);
  const double cp = std::cos(pitch), sp = std::sin(pitch);
  // These are the normal's z and y after undoing yaw and pitch, so undoing roll brings a normal
  // perpendicular to edge onto +Y.
  roll = -std::atan2(cy * n.z - sy * n.x, sp * (sy * n.z + cy * n.x) + cp * n.y);
}

void AlignmentFrame::mapToFrame(Vector3D *points, int count, const Vector3D &origin) const {
  for (int i = 0; i < count; ++i) {
    points[i] = points[i].difference(origin).rotateY(-yaw).rotateZ(-pitch).rotateX(-roll);
  }
}

void AlignmentFrame::mapFromFrame(Vector3D *points, int count, const Vector3D &origin) const {
  for (int i = 0; i < count; ++i) {
    points[i] = points[i].rotateX(roll).rotateZ(pitch).rotateY(yaw).sum(origin);
  }
}
