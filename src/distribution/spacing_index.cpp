#include "distribution/spacing_index.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "distribution/uniform_cells.h"

namespace {

// The z window is widened by this factor so that a root outside it is
// farther than d even after the rounding of distanceTo (three roundings, each
// far below this).
constexpr double kZMargin = 1.0 + 1e-9;

// And to at least this, so that a squared z distance outside the window is
// never so small that its rounding among the subnormal numbers counts.
constexpr double kSmallestZMargin = 1e-157;

constexpr uintptr_t kCacheLine = 64;

// The summaries are used for spacings between these, where squared
// distances are neither subnormal nor beyond the double range, and for
// candidates and roots within this many cells of the grid's corner, where
// the roundings below stay under kUnitSlack.
constexpr double kSmallestSummarisedSpacing = 1e-150;
constexpr double kLargestSummarisedSpacing = 1e150;
constexpr double kFarthestCells = 16777216.0;  // 2^24
// A root's y is summarised within this many cells of the first root's.
constexpr double kFarthestSummarisedY = 4096.0;
// Bounds every rounding of a candidate's or root's position in cells (each
// at most 2^-28 within kFarthestCells).
constexpr double kUnitSlack = 1.0 / 67108864.0;  // 2^-26
// x and z are kept to a 256th of the cell.
constexpr double kSteps = 256.0;
constexpr double kQuantum = 1.0 / kSteps;
// A float's rounding, relative, with room to spare.
constexpr double kFloatRounding = 1.0 / 8388608.0;  // 2^-23
// Of one addition of doubles, with room to spare.
constexpr double kDoubleRounding = 1.0 / 2251799813685248.0;  // 2^-51
// Squared distances are compared with this much room for their own rounding.
constexpr double kSureMargin = 1e-9;

const float kNoRoot = std::numeric_limits<float>::quiet_NaN();

bool noRoot(float y) { return y != y; }

// Where a candidate's distance to a summarised root can lie along one axis,
// in cells.
struct Reach {
  double least;
  double most;
};

// The candidate at a cells from the corner of a root's cell, the root within
// [lo, hi] of it.
Reach reachAlong(double a, double lo, double hi) {
  return {std::max(0.0, std::max(a - hi, lo - a) - kUnitSlack),
          std::max(a - lo, hi - a) + kUnitSlack};
}

void prefetchLine(const void *address) {
#if defined(__GNUC__)
  __builtin_prefetch(address);
#else
  (void)address;
#endif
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
  cells_.resize(static_cast<size_t>(columns_ * rows_),
                Cell{{kNoRoot, kNoRoot}, {0, 0}, {0, 0}, -1});
}

int64_t SpacingIndex::cellX(double x) const {
  return static_cast<int64_t>(
      uniformCellOf(x, bounds_.minX, inverseCell_, static_cast<size_t>(columns_)));
}

int64_t SpacingIndex::cellZ(double z) const {
  return static_cast<int64_t>(
      uniformCellOf(z, bounds_.minZ, inverseCell_, static_cast<size_t>(rows_)));
}

void SpacingIndex::reserve(size_t roots) { roots_.reserve(roots); }

void SpacingIndex::summarise(Cell &cell, int64_t column, int64_t row, const Vector3D &root) const {
  const bool hasRoots = cell.lastRoot >= 0;
  if (hasRoots && noRoot(cell.y[0])) return;  // already left to the chain
  // In [0, 1) exactly for a root inside its cell: each is the cell finder's
  // own value less its whole part.
  const double x = (root.x - bounds_.minX) * inverseCell_ - static_cast<double>(column);
  const double z = (root.z - bounds_.minZ) * inverseCell_ - static_cast<double>(row);
  const double y = (root.y - firstY_) * inverseCell_;
  const bool inCell = inverseCell_ > 0.0 && x >= 0.0 && x < 1.0 && z >= 0.0 && z < 1.0 &&
                      std::fabs(y) <= kFarthestSummarisedY;
  const size_t slot = !hasRoots ? 0 : noRoot(cell.y[1]) ? 1 : 2;
  if (slot == 2 || !inCell) {
    cell.y[0] = kNoRoot;
    return;
  }
  cell.x[slot] = static_cast<uint8_t>(x * kSteps);
  cell.z[slot] = static_cast<uint8_t>(z * kSteps);
  cell.y[slot] = static_cast<float>(y);
}

void SpacingIndex::add(const Vector3D &root) {
  if (roots_.empty()) firstY_ = root.y;
  const int64_t column = cellX(root.x), row = cellZ(root.z);
  Cell &cell = cells_[static_cast<size_t>(row * columns_ + column)];
  summarise(cell, column, row, root);
  roots_.push_back({root, cell.lastRoot});
  cell.lastRoot = static_cast<int32_t>(roots_.size() - 1);
}

bool SpacingIndex::chainHasRootTooClose(const Cell &cell, const Vector3D &p, double d) const {
  for (int32_t i = cell.lastRoot; i >= 0;) {
    const Root &q = roots_[static_cast<size_t>(i)];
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

bool SpacingIndex::probeOf(const Vector3D &p, double d, Probe &probe) const {
  if (!(inverseCell_ > 0.0 && d > kSmallestSummarisedSpacing && d < kLargestSummarisedSpacing)) {
    return false;
  }
  probe.x = (p.x - bounds_.minX) * inverseCell_;
  probe.z = (p.z - bounds_.minZ) * inverseCell_;
  probe.y = (p.y - firstY_) * inverseCell_;
  const double spacing = d * inverseCell_;
  probe.sure = spacing * spacing * (1.0 - kSureMargin);
  probe.surelyNot = spacing * spacing * (1.0 + kSureMargin);
  // Less the rounding of p.x - d and p.x + d, in cells.
  probe.xReach =
      spacing * (1.0 - kSureMargin) - kDoubleRounding * (std::fabs(p.x) + d) * inverseCell_;
  return std::fabs(probe.x) <= kFarthestCells && std::fabs(probe.z) <= kFarthestCells &&
         std::fabs(probe.y) <= kFarthestCells;
}

// For each summarised root: surely nearer than d (and inside the x window
// the walk keeps) rejects at once; surely not nearer passes over it; else the
// cell's chain is walked.
bool SpacingIndex::summaryHasRootTooClose(const Cell &cell, int64_t column, int64_t row,
                                          const Probe &probe, const Vector3D &p,
                                          double d) const {
  if (noRoot(cell.y[0])) return chainHasRootTooClose(cell, p, d);
  const double a = probe.x - static_cast<double>(column), b = probe.z - static_cast<double>(row);
  bool unsure = false;
  for (size_t k = 0; k < 2 && !noRoot(cell.y[k]); ++k) {
    const double qx = cell.x[k] * kQuantum, qz = cell.z[k] * kQuantum;
    const Reach x = reachAlong(a, qx, qx + kQuantum), z = reachAlong(b, qz, qz + kQuantum);
    const double fy = cell.y[k];
    const double dy = std::fabs(probe.y - fy), ySlack = std::fabs(fy) * kFloatRounding + kUnitSlack;
    const Reach y{std::max(0.0, dy - ySlack), dy + ySlack};
    const double least = x.least * x.least + y.least * y.least + z.least * z.least;
    if (least >= probe.surelyNot) continue;
    const double most = x.most * x.most + y.most * y.most + z.most * z.most;
    if (most <= probe.sure && x.most <= probe.xReach) return true;
    unsure = true;
  }
  return unsure && chainHasRootTooClose(cell, p, d);
}

SpacingIndex::Query SpacingIndex::queryAt(const Vector3D &p, double d) const {
  Query query;
  query.p_ = p;
  query.d_ = d;
  // A spacing of 0, a negative one or NaN rejects on no root: no cell is read.
  if (d > 0.0) {
    query.window_ = windowOf(p, d);
    query.homeColumn_ = cellX(p.x);
    query.homeRow_ = cellZ(p.z);
    // The summaries' y is measured from the first root: a query made before
    // it walks the chains, so that it stays good however many roots follow.
    query.summarised_ = !roots_.empty() && probeOf(p, d, query.probe_);
  }
  return query;
}

bool SpacingIndex::hasRootTooClose(const Vector3D &p, double d) const {
  return hasRootTooClose(queryAt(p, d));
}

bool SpacingIndex::cellRejects(const Query &query, int64_t column, int64_t row) const {
  const Cell &cell = cells_[static_cast<size_t>(row * columns_ + column)];
  if (cell.lastRoot < 0) return false;
  return query.summarised_
             ? summaryHasRootTooClose(cell, column, row, query.probe_, query.p_, query.d_)
             : chainHasRootTooClose(cell, query.p_, query.d_);
}

bool SpacingIndex::hasRootTooClose(const Query &query) const {
  const Window &w = query.window_;
  if (w.loX > w.hiX) return false;
  // The candidate's own cell first: a root that rejects is most often there,
  // and the answer does not depend on the order the cells are read in.
  if (cellRejects(query, query.homeColumn_, query.homeRow_)) return true;
  for (int64_t row = w.loZ; row <= w.hiZ; ++row) {
    for (int64_t column = w.loX; column <= w.hiX; ++column) {
      if (column == query.homeColumn_ && row == query.homeRow_) continue;
      if (cellRejects(query, column, row)) return true;
    }
  }
  return false;
}

void SpacingIndex::prefetch(const Query &query) const {
  const Window &w = query.window_;
  for (int64_t row = w.loZ; row <= w.hiZ; ++row) {
    const Cell *cells = &cells_[static_cast<size_t>(row * columns_)];
    const uintptr_t last = reinterpret_cast<uintptr_t>(cells + w.hiX + 1) - 1;
    for (uintptr_t line = reinterpret_cast<uintptr_t>(cells + w.loX) & ~(kCacheLine - 1);
         line <= last; line += kCacheLine) {
      prefetchLine(reinterpret_cast<const void *>(line));
    }
  }
}
