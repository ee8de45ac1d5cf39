// The placed blade roots bucketed in a uniform grid over x and z, so that the
// spacing test examines only the roots near a candidate instead of walking
// the x-sorted list from its head. It answers exactly what that walk answers:
// every root it examines gets the walk's own test in the same arithmetic, and
// the roots it passes over are provably ones that test would not reject on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/vector3d.h"

// The sorted-list walk's test of one placed root q against candidate p at
// spacing d: a root past p.x + d is never examined, and only a root nearer
// than d (and right of p.x - d) rejects.
inline bool rootTooClose(const Vector3D &p, double d, const Vector3D &q) {
  if (p.x + d < q.x) return false;
  return p.x - d < q.x && p.distanceTo(q) < d;
}

// Where the roots are expected, in scene x and z. Roots outside still count;
// they fall into the border cells.
struct GridBounds {
  double minX = 0.0;
  double minZ = 0.0;
  double maxX = 0.0;
  double maxZ = 0.0;
};

class SpacingIndex {
 public:
  // Every root and candidate must have finite coordinates of magnitude at
  // most kCoordinateLimit. A cellSize that is not a positive finite number
  // gives one cell; cells are widened until there are at most maxCells.
  static constexpr double kCoordinateLimit = 1e150;
  SpacingIndex(const GridBounds &bounds, double cellSize, int64_t maxCells);

  // Room for this many roots, so that adding them never moves the ones
  // already added.
  void reserve(size_t roots);
  void add(const Vector3D &root);
  // True when some added root q has rootTooClose(p, d, q).
  bool hasRootTooClose(const Vector3D &p, double d) const;
  // Starts loading the cells that hasRootTooClose(p, d) will read, so that a
  // query made a little later finds them in the cache. Changes no answer.
  void prefetch(const Vector3D &p, double d) const;

 private:
  // A cell holds its first root in place, so that a window of cells is read
  // row by row from contiguous memory; later roots of the cell are chained.
  struct Cell {
    Vector3D firstRoot;
    int32_t roots = 0;
    int32_t lastExtra = -1;  // the last chained root, or -1
  };
  struct ExtraRoot {
    Vector3D position;
    int32_t previous;  // the cell's chained root before this one, or -1
  };
  int64_t cellX(double x) const;
  int64_t cellZ(double z) const;
  // The cells a query at p with spacing d reads: columns and rows inclusive.
  struct Window {
    int64_t loX, hiX, loZ, hiZ;
  };
  Window windowOf(const Vector3D &p, double d) const;
  bool cellHasRootTooClose(const Cell &cell, const Vector3D &p, double d) const;

  GridBounds bounds_;
  double inverseCell_ = 0.0;
  int64_t columns_ = 1;
  int64_t rows_ = 1;
  std::vector<Cell> cells_;  // row by row, rows along z
  std::vector<ExtraRoot> extraRoots_;
};
