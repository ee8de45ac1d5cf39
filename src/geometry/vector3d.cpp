/*
 * Measures, normalises and rotates vectors, each angle rotation passing its cosine and sine to the
 * header's matching By form, and tests whether a point fits single precision.
 */
#include "geometry/vector3d.h"

#include <cmath>
#include <limits>

double Vector3D::length() const { return std::sqrt(x * x + y * y + z * z); }

double Vector3D::distanceTo(const Vector3D &v) const {
  const double dx = x - v.x, dy = y - v.y, dz = z - v.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

Vector3D Vector3D::normalized() const {
  const double l = length();
  if (l == 0.0) return {};
  return {x / l, y / l, z / l};
}

Vector3D Vector3D::rotateX(double a) const { return rotateXBy(std::cos(a), std::sin(a)); }

Vector3D Vector3D::rotateY(double a) const { return rotateYBy(std::cos(a), std::sin(a)); }

Vector3D Vector3D::rotateZ(double a) const { return rotateZBy(std::cos(a), std::sin(a)); }

namespace {
// NaN fails this comparison as infinity does, so neither counts as fitting.
bool fitsInFloat(double v) { return std::fabs(v) <= std::numeric_limits<float>::max(); }
}  // namespace

bool fitsInFloat(const Vector3D &p) {
  return fitsInFloat(p.x) && fitsInFloat(p.y) && fitsInFloat(p.z);
}
