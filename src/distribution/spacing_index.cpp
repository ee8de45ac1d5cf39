#include "distribution/spacing_index.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The z window is widened by this factor so that a root outside it is
// farther than d even after the rounding of distanceTo (three roundings, each
// far below this).
constexpr double kZMargin = 1.0 + 1e-9;

// And to at least this, so that a squared z distance outside the window is
// never so small that its rounding among the subnormal numbers counts.
constexpr double kSmallestZMargin = 1e-157;

constexpr uintptr_t kCacheLine = 64;

void prefetchLine(const void *address) {
#if defined(__GNUC__)
  __builtin_prefetch(address);
#else
  (void)address;
#endif
}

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
  cells_.resize(static_cast<size_t>(columns_ * rows_));
}

int64_t SpacingIndex::cellX(double x) const {
  return cellOf(x, bounds_.minX, inverseCell_, columns_);
}

int64_t SpacingIndex::cellZ(double z) const {
  return cellOf(z, bounds_.minZ, inverseCell_, rows_);
}

void SpacingIndex::reserve(size_t roots) { extraRoots_.reserve(roots); }

void SpacingIndex::add(const Vector3D &root) {
  Cell &cell = cells_[static_cast<size_t>(cellZ(root.z) * columns_ + cellX(root.x))];
  if (cell.roots++ == 0) {
    cell.firstRoot = root;
    return;
  }
  extraRoots_.push_back({root, cell.lastExtra});
  cell.lastExtra = static_cast<int32_t>(extraRoots_.size() - 1);
}

bool SpacingIndex::cellHasRootTooClose(const Cell &cell, const Vector3D &p, double d) const {
  if (cell.roots == 0) return false;
  if (rootTooClose(p, d, cell.firstRoot)) return true;
  for (int32_t i = cell.lastExtra; i >= 0;) {
    const ExtraRoot &q = extraRoots_[static_cast<size_t>(i)];
    if (rootTooClose(p, d, q.position)) return true;
    i = q.previous;
  }
  return false;
}

SpacingIndex::Window SpacingIndex::windowOf(const Vector3D &p, double d) const {
  // A root can reject only when p.x - d < q.x <= p.x + d (those very sums),
  // and only when |p.z - q.z| < d; outside the z window it is farther than d.
  const double zMargin = std::max(d * kZMargin, kSmallestZMargin);
  return {cellX(p.x - d), cellX(p.x + d), cellZ(p.z - zMargin), cellZ(p.z + zMargin)};
}

bool SpacingIndex::hasRootTooClose(const Vector3D &p, double d) const {
  // A spacing of 0, a negative one or NaN rejects on no root.
  if (!(d > 0.0)) return false;
  const Window w = windowOf(p, d);
  for (int64_t row = w.loZ; row <= w.hiZ; ++row) {
    const Cell *cells = &cells_[static_cast<size_t>(row * columns_)];
    for (int64_t column = w.loX; column <= w.hiX; ++column) {
      if (cellHasRootTooClose(cells[column], p, d)) return true;
    }
  }
  return false;
}

void SpacingIndex::prefetch(const Vector3D &p, double d) const {
  if (!(d > 0.0)) return;
  const Window w = windowOf(p, d);
  for (int64_t row = w.loZ; row <= w.hiZ; ++row) {
    const Cell *cells = &cells_[static_cast<size_t>(row * columns_)];
    const uintptr_t last = reinterpret_cast<uintptr_t>(cells + w.hiX + 1) - 1;
    for (uintptr_t line = reinterpret_cast<uintptr_t>(cells + w.loX) & ~(kCacheLine - 1);
         line <= last; line += kCacheLine) {
      prefetchLine(reinterpret_cast<const void *>(line));
    }
  }
}
