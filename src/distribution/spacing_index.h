// The placed blade roots bucketed in a uniform grid over x and z, so that the
// spacing test examines only the roots near a candidate instead of walking
// the x-sorted list from its head. It answers exactly what that walk answers:
// a root it rejects on provably gets a rejection from the walk's own test,
// every root it is unsure of gets that test in the same arithmetic, and the
// roots it passes over are provably ones that test would not reject on.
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
  // A candidate p and spacing d with what the index works out from them
  // before it reads a cell. It stays good while roots are added.
  class Query;
  Query queryAt(const Vector3D &p, double d) const;
  // True when some added root q has rootTooClose(p, d, q).
  bool hasRootTooClose(const Query &query) const;
  bool hasRootTooClose(const Vector3D &p, double d) const;
  // Starts loading the cells that the query will read (among them the one
  // add(p) writes), so that asking it a little later finds them in the
  // cache. Changes no answer.
  void prefetch(const Query &query) const;

 private:
  // A cell summarises its first two roots in 16 bytes, so that a window of
  // cells is a few cache lines: x and z to a 256th of the cell from its
  // corner, y as a float in cells from the first root added. On these
  // bounds a query tells most roots surely nearer than the spacing (a
  // rejection) or surely not; it walks the cell's chain of exact roots only
  // for a root too near the spacing to tell, a cell of more roots or a root
  // outside its cell (then y[0] is NaN in a cell with roots), or where the
  // bounds cannot be trusted (see probeOf).
  struct Cell {
    float y[2];  // NaN: no root in the slot
    uint8_t x[2];
    uint8_t z[2];
    int32_t lastRoot;  // the last root added to the cell, or -1
  };
  static_assert(sizeof(Cell) == 16, "four cells to a cache line");
  struct Root {
    Vector3D position;
    int32_t previous;  // the cell's root added before this one, or -1
  };
  // A candidate in the units of the summaries, and what it takes of a
  // squared distance in cells to be surely below d squared or surely not.
  struct Probe {
    double x, y, z;  // in cells from the grid's corner (y: from the first root)
    double sure, surelyNot;
    double xReach;  // the x distance in cells surely inside the walk's x window
  };
  // The cells a query at p with spacing d reads: columns and rows inclusive.
  struct Window {
    int64_t loX, hiX, loZ, hiZ;
  };

 public:
  class Query {
   public:
    Query() = default;
    const Vector3D &point() const { return p_; }
    double spacing() const { return d_; }

   private:
    friend class SpacingIndex;
    Vector3D p_;
    double d_ = 0.0;
    Window window_{0, -1, 0, -1};  // no cell
    int64_t homeColumn_ = 0, homeRow_ = 0;  // p's own cell, in the window
    bool summarised_ = false;       // probe_ holds
    Probe probe_{};
  };

 private:
  int64_t cellX(double x) const;
  int64_t cellZ(double z) const;
  Window windowOf(const Vector3D &p, double d) const;
  // False where the summaries' bounds cannot be trusted.
  bool probeOf(const Vector3D &p, double d, Probe &probe) const;
  void summarise(Cell &cell, int64_t column, int64_t row, const Vector3D &root) const;
  bool summaryHasRootTooClose(const Cell &cell, int64_t column, int64_t row, const Probe &probe,
                              const Vector3D &p, double d) const;
  bool chainHasRootTooClose(const Cell &cell, const Vector3D &p, double d) const;
  bool cellRejects(const Query &query, int64_t column, int64_t row) const;

  GridBounds bounds_;
  double inverseCell_ = 0.0;
  int64_t columns_ = 1;
  int64_t rows_ = 1;
  double firstY_ = 0.0;
  std::vector<Cell> cells_;  // row by row, rows along z
  std::vector<Root> roots_;  // in the order added
};
