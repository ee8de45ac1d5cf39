// A double-precision 3D vector. Every axis rotation turns by the negated
// angle (clockwise when seen from the positive end of the axis); callers pass
// their angles exactly as the formulas that use them state.
#pragma once

struct Vector3D {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  void clear() { x = y = z = 0.0; }
  void addInPlace(const Vector3D &v) {
    x += v.x;
    y += v.y;
    z += v.z;
  }
  Vector3D sum(const Vector3D &v) const { return {x + v.x, y + v.y, z + v.z}; }
  Vector3D difference(const Vector3D &v) const { return {x - v.x, y - v.y, z - v.z}; }
  Vector3D scaled(double s) const { return {s * x, s * y, s * z}; }
  Vector3D cross(const Vector3D &v) const {
    return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
  }
  double length() const;
  double distanceTo(const Vector3D &v) const;
  Vector3D normalized() const;  // the zero vector stays zero
  Vector3D rotateX(double angle) const;
  Vector3D rotateY(double angle) const;
  Vector3D rotateZ(double angle) const;

  // The same rotations given the angle's cosine c and sine s, for callers that
  // turn many points by one angle. The angle forms use these, so both give
  // the same doubles.
  Vector3D rotateXBy(double c, double s) const { return {x, y * c + z * s, z * c - y * s}; }
  Vector3D rotateYBy(double c, double s) const { return {x * c - z * s, y, z * c + x * s}; }
  Vector3D rotateZBy(double c, double s) const { return {x * c + y * s, y * c - x * s, z}; }
  // rotateZBy about the line through centre parallel to Z; z is kept.
  Vector3D rotateZAboutBy(const Vector3D &centre, double c, double s) const {
    return difference(centre).rotateZBy(c, s).sum(centre);
  }
  // The three components as a contiguous array, for host operations.
  const double *components() const { return &x; }
};

static_assert(sizeof(Vector3D) == 3 * sizeof(double), "components() needs a packed vector");

// Hosts keep, draw and write positions in single precision: a finite double
// beyond the float range would become infinite there.
bool fitsInFloat(const Vector3D &p);
