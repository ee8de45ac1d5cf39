#include "distribution/spacing_index.h"

#include <cmath>

namespace {

// Below this spacing a squared distance could underflow, above it the margin
// arithmetic could overflow; such spacings examine every root instead.
constexpr double kSmallestGridSpacing = 1e-150;
constexpr double kLargestGridSpacing = 1e150;

// The z window is widened by this factor so that a root outside it is
// farther than d even after the rounding of distanceTo (three roundings, each
// far below this).
constexpr double kZMargin = 1.0 + 1e-9;

// Monotone in v: a root between two values falls into a cell between theirs,
// which is what lets a window of values become a window of cells.
int64_t cellOf(double v, double origin, double inverseCell, int64_t cells) {
  const double t = (v - origin) * inverseCell;
  if (!(t > 0.0)) return 0;
  if (t >= static_cast<double>(cells)) return cells - 1;
  return static_cast<int64_t>(t);
}

double cellsAcross(double extent, double cellSize) {
  return std::floor(extent / cellSize) + 1.0;
}

}  // namespace

SpacingIndex::SpacingIndex(const GridBounds &bounds, double cellSize, int64_t maxCells)
    : bounds_(bounds) {
  if (maxCells < 1) maxCells = 1;
  const double width = bounds.maxX - bounds.minX, depth = bounds.maxZ - bounds.minZ;
  if (cellSize > 0.0 && std::isfinite(cellSize) && width >= 0.0 && depth >= 0.0) {
    while (cellsAcross(width, cellSize) * cellsAcross(depth, cellSize) >
           static_cast<double>(maxCells)) {
      cellSize *= 2.0;
    }
    columns_ = static_cast<int64_t>(cellsAcross(width, cellSize));
    rows_ = static_cast<int64_t>(cellsAcross(depth, cellSize));
    inverseCell_ = 1.0 / cellSize;
  }
  cellHead_.assign(static_cast<size_t>(columns_ * rows_), -1);
}

int64_t SpacingIndex::cellX(double x) const {
  return cellOf(x, bounds_.minX, inverseCell_, columns_);
}

int64_t SpacingIndex::cellZ(double z) const {
  return cellOf(z, bounds_.minZ, inverseCell_, rows_);
}

void SpacingIndex::add(const Vector3D &root) {
  const int32_t index = static_cast<int32_t>(roots_.size());
  int32_t &head = cellHead_[static_cast<size_t>(cellZ(root.z) * columns_ + cellX(root.x))];
  roots_.push_back({root, head});
  head = index;
}

bool SpacingIndex::anyRootTooClose(const Vector3D &p, double d) const {
  for (const Entry &q : roots_) {
    if (rootTooClose(p, d, q.position)) return true;
  }
  return false;
}

bool SpacingIndex::rootInCellsTooClose(const CellRange &cells, const Vector3D &p,
                                       double d) const {
  for (int64_t row = cells.loZ; row <= cells.hiZ; ++row) {
    for (int64_t column = cells.loX; column <= cells.hiX; ++column) {
      for (int32_t i = cellHead_[static_cast<size_t>(row * columns_ + column)]; i >= 0;) {
        const Entry &q = roots_[static_cast<size_t>(i)];
        if (rootTooClose(p, d, q.position)) return true;
        i = q.previousInCell;
      }
    }
  }
  return false;
}

bool SpacingIndex::hasRootTooClose(const Vector3D &p, double d) const {
  // A spacing of 0, a negative one or NaN rejects on no root.
  if (!(d > 0.0) || roots_.empty()) return false;
  if (d < kSmallestGridSpacing || d > kLargestGridSpacing) return anyRootTooClose(p, d);
  // A root can reject only when p.x - d < q.x <= p.x + d (those very sums),
  // and only when |p.z - q.z| < d; outside the z window it is farther than d.
  const double zMargin = d * kZMargin;
  const CellRange cells{cellX(p.x - d), cellX(p.x + d), cellZ(p.z - zMargin),
                        cellZ(p.z + zMargin)};
  if (cells.count() > static_cast<int64_t>(roots_.size())) return anyRootTooClose(p, d);
  return rootInCellsTooClose(cells, p, d);
}
