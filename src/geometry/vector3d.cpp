#include "geometry/vector3d.h"

#include <cmath>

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

Vector3D Vector3D::rotateX(double a) const {
  const double c = std::cos(a), s = std::sin(a);
  return {x, y * c + z * s, z * c - y * s};
}

Vector3D Vector3D::rotateY(double a) const {
  const double c = std::cos(a), s = std::sin(a);
  return {x * c - z * s, y, z * c + x * s};
}

Vector3D Vector3D::rotateZ(double a) const {
  const double c = std::cos(a), s = std::sin(a);
  return {x * c + y * s, y * c - x * s, z};
}

Vector3D Vector3D::rotateZAbout(const Vector3D &centre, double a) const {
  return difference(centre).rotateZ(a).sum(centre);
}
