#include "distribution/placement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "distribution/point_sampler.h"
#include "distribution/spacing_index.h"
#include "distribution/x_order.h"

namespace {

// A normal within this of the Y axis in both x and z counts as vertical, and
// its heading is drawn.
constexpr double kLevelTolerance = 0.001;

// Captured vertices beyond this make placement fall back to the list walk.
// A root lies within a few polygon sizes of its polygon's vertices, so this
// keeps every root far inside what the spacing index's arithmetic allows.
constexpr double kIndexedCoordinateLimit = 1e100;

// Enough cells for about two per blade, and never more than this many.
constexpr int64_t kMostIndexCells = int64_t{1} << 22;

// ---------------------------------------------------------------- one run

// What every step of one placement run reads.
struct PlacementRun {
  const CaptureStore &store;
  const GrassSettings &settings;
  RandomSource &random;
  const DensityWeights *weights;
  double meanArea;
  double minimumSpacing;
  Vector3D tiltedUp;  // +Y turned by "Crook" about Z: every start direction before its azimuth
};

double minimumSpacing(const CaptureStore &store, const GrassSettings &settings) {
  return std::sqrt(store.totalArea / settings.grassCount) * settings.distributionPower;
}

// ---------------------------------------------------------------- spacing

// randomInt's upper bound for the lottery: the truncated percentage; one too
// large for a 32-bit bound takes the largest, so the draw stays defined.
int32_t lotteryBound(double w) {
  return w < 2147483648.0 ? static_cast<int32_t>(w) : std::numeric_limits<int32_t>::max();
}

// The size and density steps of the spacing test: the spacing the candidate
// must keep from every placed root, or none when the density step already
// rejects it (after at most one lottery draw).
std::optional<double> scaledSpacing(double area, double weight, double d,
                                    const GrassSettings &settings, double meanArea,
                                    RandomSource &random) {
  if (settings.sizeByArea && area < meanArea) {
    // Polygons smaller than the mean allow closer blades. A mean of 0 never
    // gets here: no area is below it.
    d = d * std::max(area / meanArea, kSmallPolygonFloor);
  }
  if (settings.densityMapIndex == 0) return d;
  // A NaN weight (a corrupt map) leaves the spacing as weight 0 does, and
  // takes weight 0's lottery instead of an undefined one.
  double w = std::isnan(weight) ? 0.0 : weight * 100;
  if (w < -1) {
    d = d * (1 - w / 10);
  } else if (w > 1) {
    d = d / (1 + w / 10);
  }
  if (d < 0) d = -d;
  w = w + 100;
  if (w <= 10) return std::nullopt;
  if (random.randomInt(1, lotteryBound(w)) <= 4) return std::nullopt;
  return d;
}

// ---------------------------------------------------------------- memory

// The blade model fills bladeSegmentCount + 1 entries of each array.
int64_t spotArrayEntries(const GrassSettings &settings) {
  return int64_t{bladeSegmentCount(settings)} + 1;
}

// Besides its node and arrays, each blade costs up to two index cells (16
// bytes each), its exact root in the index (32), its place in the node list
// (8) and, while the list is linked, its x, bucket, sort entry and order
// (32). The figure stays above that sum and is not lowered to it, so that the
// largest run that fits the limit stays the same.
constexpr int64_t kIndexBytesPerBlade = 3 * 32 + 8 + 2 * 16;

// ---------------------------------------------------------------- one blade

struct PolygonDraw {
  int32_t index = 0;
  Vector3D normal;
  double angle = 0.0;  // between the normal and +Y
};

double angleFromUp(const Vector3D &n) {
  // A normal with y exactly 1 or -1 (or beyond) counts as level.
  return (-1 < n.y && n.y < 1) ? std::acos(n.y) : 0.0;
}

// A polygon picked uniformly by index, drawn again, up to "Iterations" times,
// while it is steeper than the limit.
template <typename Roots>
PolygonDraw drawPolygon(Roots &roots, const PlacementRun &run, RandomSource &random) {
  const GrassSettings &settings = run.settings;
  PolygonDraw draw;
  int64_t draws = 0;
  do {
    draw.index = random.randomInt(0, run.store.count - 1);
    draw.normal = run.store.at(draw.index).normal;
    draw.angle = roots.polygonAngle(draw.index);
    ++draws;
  } while (draws <= settings.iterations && draw.angle > settings.polygonAngleLimit);
  return draw;
}

// A normal within the tolerance of vertical has no direction of its own.
bool headingIsDrawn(const Vector3D &n) {
  return n.z >= -kLevelTolerance && n.z <= kLevelTolerance && n.x <= kLevelTolerance &&
         n.x >= -kLevelTolerance;
}

// A candidate root: the polygon drawn, then the point drawn on it.
struct Candidate {
  PolygonDraw polygon;
  Vector3D point;
};

template <typename Roots>
Candidate drawCandidate(Roots &roots, const PlacementRun &run, RandomSource &random) {
  Candidate candidate;
  candidate.polygon = drawPolygon(roots, run, random);
  candidate.point = roots.samplePoint(candidate.polygon.index, random);
  return candidate;
}

double headingOf(const Vector3D &n, RandomSource &random) {
  if (headingIsDrawn(n)) return random.randomRange(-kSystemPi, kSystemPi);
  if (n.z < -kLevelTolerance || n.z > kLevelTolerance) {
    const double heading = std::acos(n.x / std::sqrt(n.z * n.z + n.x * n.x));
    return n.z < 0 ? -heading : heading;
  }
  return n.x > kLevelTolerance ? 0.0 : kSystemPi;
}

// The draws a taken candidate makes before the next blade's first: the
// heading (only for a vertical normal), the spin and the start azimuth.
uint64_t drawsOnTaking(const PolygonDraw &draw) { return headingIsDrawn(draw.normal) ? 3 : 2; }

// The root's orientation and the blade's start direction: tilted by "Crook"
// from +Y towards a random azimuth.
void orientSpot(BladeSpot &spot, const PolygonDraw &draw, double area, const PlacementRun &run) {
  const GrassSettings &settings = run.settings;
  RandomSource &random = run.random;
  spot.tilt = draw.angle;
  spot.heading = headingOf(draw.normal, random);
  spot.spin = random.randomRange(-kSystemPi, kSystemPi);
  if (settings.sizeByArea) spot.polygonArea = area;
  const double crook = settings.crook;
  spot.turns[0] = crook;
  spot.turnCarry = crook / 2;
  spot.segments[0] = run.tiltedUp.rotateY(random.randomRange(-kSystemPi, kSystemPi));
}

double candidateWeight(const PlacementRun &run, int32_t polygon) {
  if (run.settings.densityMapIndex == 0 || !run.weights || !run.weights->weightOf) return 0.0;
  return run.weights->weightOf(run.weights->context, run.store.at(polygon));
}

// The spacing the given candidate of a blade (counting from 1) is tested at.
double candidateSpacing(const PlacementRun &run, int64_t candidate) {
  return run.minimumSpacing / (static_cast<double>(candidate) / run.settings.iterations + 1);
}

// Candidates until one keeps the spacing, which shrinks from D0 / (1 + 1/I)
// to D0 / 2; after I rejected ones the next is taken untested.
template <typename Roots>
void placeOneBlade(Roots &roots, const PlacementRun &run) {
  const GrassSettings &settings = run.settings;
  Candidate candidate;
  double area = 0.0;
  for (int64_t candidates = 1;; ++candidates) {
    candidate = roots.drawCandidate(run);
    const int32_t polygon = candidate.polygon.index;
    if (settings.sizeByArea) area = roots.polygonArea(polygon);
    const double weight = candidateWeight(run, polygon);
    if (candidates > settings.iterations) break;
    if (roots.accepts(candidate, area, weight, candidates, run)) break;
  }
  orientSpot(roots.take(candidate.point), candidate.polygon, area, run);
}

template <typename Roots>
Placement runPlacement(Roots &roots, const PlacementRun &run, const Progress &progress) {
  Placement placement;
  placement.meanPolygonArea = run.meanArea;
  if (run.settings.randomSeed != 0) run.random.reseed(run.settings.randomSeed);
  if (progress.open) progress.open(progress.context, run.settings.grassCount);
  for (int32_t j = 0; j < run.settings.grassCount; ++j) {
    placeOneBlade(roots, run);
    if (progress.cancelledAtStep && progress.cancelledAtStep(progress.context)) break;
  }
  if (progress.close) progress.close(progress.context);
  roots.finish(placement.blades);
  return placement;
}

// ---------------------------------------------------------------- two ways to keep roots

// Each root inserted into the x-sorted list at once, each test walking it.
class ListWalkRoots {
 public:
  ListWalkRoots(const CaptureStore &store, size_t arrayEntries)
      : store_(store), arrayEntries_(arrayEntries) {}

  Candidate drawCandidate(const PlacementRun &run) {
    return ::drawCandidate(*this, run, run.random);
  }
  Vector3D samplePoint(int32_t polygon, RandomSource &random) {
    return randomPointInPolygon(store_.at(polygon), random);
  }
  double polygonArea(int32_t polygon) { return sourcePolygonArea(store_.at(polygon)); }
  double polygonAngle(int32_t polygon) { return angleFromUp(store_.at(polygon).normal); }
  // Whether the given candidate of the blade (counting from 1) is taken.
  bool accepts(const Candidate &candidate, double area, double weight, int64_t number,
               const PlacementRun &run) {
    return spacingTest(candidate.point, area, weight, candidateSpacing(run, number), run.settings,
                       run.meanArea, run.random, list_.head());
  }
  BladeSpot &take(const Vector3D &point) { return *insertByX(point, list_, arrayEntries_); }
  void finish(BladeList &list) { list = std::move(list_); }

 private:
  const CaptureStore &store_;
  const size_t arrayEntries_;
  BladeList list_;
};

// Roots kept in placement order and in a spacing index; linked in x order
// (equal x in placement order, as insertByX leaves it) once placement ends.
// Each polygon is laid flat, measured and its slope taken once.
class IndexedRoots {
 public:
  IndexedRoots(const CaptureStore &store, const GridBounds &bounds, double cellSize,
               int32_t bladeCount, size_t arrayEntries)
      : store_(store),
        arrayEntries_(arrayEntries),
        index_(bounds, cellSize,
               std::min(2 * int64_t{std::max(bladeCount, 0)} + 64, kMostIndexCells)),
        polygons_(static_cast<size_t>(store.count)) {
    nodes_.reserve(static_cast<size_t>(std::max(bladeCount, 0)));
    index_.reserve(static_cast<size_t>(std::max(bladeCount, 0)));
    for (int32_t i = 0; i < store.count; ++i) {
      const size_t at = static_cast<size_t>(i);
      polygons_[at].angle = angleFromUp(store.polygons[at].normal);
    }
  }

  Vector3D samplePoint(int32_t polygon, RandomSource &random) {
    PolygonCache &cache = polygons_[static_cast<size_t>(polygon)];
    if (!cache.flattened) {
      cache.flat = flattenPolygon(store_.at(polygon));
      cache.flattened = true;
    }
    return randomPointOnFlatPolygon(cache.flat, random);
  }
  double polygonAngle(int32_t polygon) { return polygons_[static_cast<size_t>(polygon)].angle; }
  double polygonArea(int32_t polygon) {
    PolygonCache &cache = polygons_[static_cast<size_t>(polygon)];
    if (!cache.measured) {
      cache.area = sourcePolygonArea(store_.at(polygon));
      cache.measured = true;
    }
    return cache.area;
  }
  // The candidate worked out ahead for the random source's present state, or
  // a fresh one.
  Candidate drawCandidate(const PlacementRun &run) {
    for (const Foreseen &f : foreseen_) {
      if (f.valid && f.before.state() == run.random.state() &&
          f.before.drawCount() == run.random.drawCount()) {
        run.random = f.after;
        drawnQuery_ = f.query;
        drawnForeseen_ = true;
        return f.candidate;
      }
    }
    drawnForeseen_ = false;
    return ::drawCandidate(*this, run, run.random);
  }
  // Whether the given candidate of the blade (counting from 1) is taken.
  bool accepts(const Candidate &candidate, double area, double weight, int64_t number,
               const PlacementRun &run) {
    const std::optional<double> d = scaledSpacing(area, weight, candidateSpacing(run, number),
                                                  run.settings, run.meanArea, run.random);
    if (!d) return false;
    foresee(foreseen_[0], run.random, candidateSpacing(run, number + 1), run);
    // The query worked out with the candidate serves when the size and
    // density steps left its spacing as it was.
    const bool asForeseen = drawnForeseen_ && drawnQuery_.spacing() == *d;
    if (index_.hasRootTooClose(asForeseen ? drawnQuery_ : index_.queryAt(candidate.point, *d))) {
      return false;
    }
    RandomSource afterTaking = run.random;
    afterTaking.jumpAhead(drawsOnTaking(candidate.polygon));
    foresee(foreseen_[1], afterTaking, candidateSpacing(run, 1), run);
    return true;
  }
  BladeSpot &take(const Vector3D &point) {
    nodes_.push_back(list_.newSpot(point, arrayEntries_));
    index_.add(point);
    return *nodes_.back();
  }
  void finish(BladeList &list) {
    // The roots are finite here (the index is used only then), as the x
    // order needs. The links are written in placement order, the order the
    // nodes lie in the arena, rather than hopping through the nodes in x order.
    const size_t n = nodes_.size();
    std::vector<double> xs(n);
    for (size_t i = 0; i < n; ++i) xs[i] = nodes_[i]->position.x;
    const std::vector<uint32_t> order = stableOrderByX(xs);
    std::vector<BladeSpot *> successors(n, nullptr);
    for (size_t k = 1; k < n; ++k) successors[order[k - 1]] = nodes_[order[k]];
    for (size_t i = 0; i < n; ++i) nodes_[i]->next = successors[i];
    std::vector<BladeSpot *> inOrder(n);
    for (size_t k = 0; k < n; ++k) inOrder[k] = nodes_[order[k]];
    list_.keepOrder(std::move(inOrder));
    nodes_.clear();
    list = std::move(list_);
  }

 private:
  // A candidate worked out on a copy of the random source: the state it
  // starts from, what it draws and the state it leaves.
  struct Foreseen {
    bool valid = false;
    RandomSource before{0};
    RandomSource after{0};
    Candidate candidate;
    SpacingIndex::Query query;  // at the spacing the candidate is guessed to be tested at
  };
  // The query of a test waits for the cells it reads; meanwhile the cells of
  // the blade's next candidate, needed should the test reject, are loaded.
  // Once a test accepts, the next blade's first candidate is worked out and
  // its cells loaded while the blade is taken. Both are kept for
  // drawCandidate. The guesses leave out the density lottery, and a wrong
  // one only costs its loads: no draw and no answer changes.
  void foresee(Foreseen &f, const RandomSource &from, double spacing, const PlacementRun &run) {
    f.before = from;
    f.after = from;
    f.candidate = ::drawCandidate(*this, run, f.after);
    f.valid = true;
    f.query = index_.queryAt(f.candidate.point, spacing);
    index_.prefetch(f.query);
  }

  struct PolygonCache {
    bool flattened = false;
    bool measured = false;
    FlatPolygon flat;
    double area = 0.0;
    double angle = 0.0;  // between the normal and +Y
  };
  const CaptureStore &store_;
  const size_t arrayEntries_;
  SpacingIndex index_;
  std::vector<PolygonCache> polygons_;
  BladeList list_;                 // owns the nodes
  std::vector<BladeSpot *> nodes_;  // in placement order
  Foreseen foreseen_[2];
  // The query worked out with the candidate drawn last, when it was foreseen.
  SpacingIndex::Query drawnQuery_;
  bool drawnForeseen_ = false;
};

bool placesBlades(const CaptureStore &store, const GrassSettings &settings) {
  return store.polygons && store.count >= 1 && placementFitsMemory(settings);
}

PlacementRun runOf(const CaptureStore &store, const GrassSettings &settings, RandomSource &random,
                   const DensityWeights *weights) {
  return {store,
          settings,
          random,
          weights,
          store.totalArea / store.count,
          minimumSpacing(store, settings),
          Vector3D{0.0, 1.0, 0.0}.rotateZ(settings.crook)};
}

bool withinLimit(const Vector3D &v, double limit) {
  return std::fabs(v.x) <= limit && std::fabs(v.y) <= limit && std::fabs(v.z) <= limit;
}

// The x and z bounds of the captured vertices, or none when a vertex or a
// normal is not finite or is too large: then a root could be NaN or
// infinite, which the x-sorted list orders in its own way.
std::optional<GridBounds> indexBoundsOf(const CaptureStore &store) {
  GridBounds bounds;
  bool first = true;
  for (int32_t i = 0; i < store.count; ++i) {
    const SourcePolygon &polygon = store.at(i);
    if (!withinLimit(polygon.normal, std::numeric_limits<double>::max())) return std::nullopt;
    for (int32_t k = 0; polygon.vertices && k < polygon.vertexCount; ++k) {
      const Vector3D &v = polygon.vertices[static_cast<size_t>(k)];
      if (!withinLimit(v, kIndexedCoordinateLimit)) return std::nullopt;
      if (first || v.x < bounds.minX) bounds.minX = v.x;
      if (first || v.x > bounds.maxX) bounds.maxX = v.x;
      if (first || v.z < bounds.minZ) bounds.minZ = v.z;
      if (first || v.z > bounds.maxZ) bounds.maxZ = v.z;
      first = false;
    }
  }
  return bounds;
}

}  // namespace

bool placementFitsMemory(const GrassSettings &settings) {
  if (settings.grassCount <= 0) return true;
  const int64_t arrayBytes = spotArrayEntries(settings) * int64_t{sizeof(Vector3D) + sizeof(double)};
  const int64_t bladeBytes = int64_t{sizeof(BladeSpot)} + kIndexBytesPerBlade + arrayBytes;
  return settings.grassCount <= kPlacementMemoryLimit / bladeBytes;
}

Placement placeBlades(const CaptureStore &store, const GrassSettings &settings,
                      RandomSource &random, const DensityWeights *weights, Progress progress) {
  if (!placesBlades(store, settings)) return {};
  const std::optional<GridBounds> bounds = indexBoundsOf(store);
  if (!bounds) return placeBladesReference(store, settings, random, weights, progress);
  const PlacementRun run = runOf(store, settings, random, weights);
  IndexedRoots roots(store, *bounds, run.minimumSpacing, settings.grassCount,
                     static_cast<size_t>(spotArrayEntries(settings)));
  return runPlacement(roots, run, progress);
}

Placement placeBladesReference(const CaptureStore &store, const GrassSettings &settings,
                               RandomSource &random, const DensityWeights *weights,
                               Progress progress) {
  if (!placesBlades(store, settings)) return {};
  ListWalkRoots roots(store, static_cast<size_t>(spotArrayEntries(settings)));
  return runPlacement(roots, runOf(store, settings, random, weights), progress);
}

bool spacingTest(const Vector3D &point, double area, double weight, double spacing,
                 const GrassSettings &settings, double meanArea, RandomSource &random,
                 const BladeSpot *head) {
  const std::optional<double> d = scaledSpacing(area, weight, spacing, settings, meanArea, random);
  if (!d) return false;
  for (const BladeSpot *q = head; q; q = q->next) {
    // The list is sorted by x: no later root can be nearer than d.
    if (point.x + *d < q->position.x) return true;
    if (point.x - *d < q->position.x && point.distanceTo(q->position) < *d) return false;
  }
  return true;
}

BladeSpot *insertByX(const Vector3D &point, BladeList &list, size_t arrayEntries) {
  BladeSpot *node = list.newSpot(point, arrayEntries);
  BladeSpot *head = list.head();
  if (!head || head->position.x > point.x) {
    node->next = head;
    list.setHead(node);
    return node;
  }
  BladeSpot *at = head;
  while (at->next && !(at->next->position.x > point.x)) at = at->next;
  node->next = at->next;
  at->next = node;
  return node;
}
