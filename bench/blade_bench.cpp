// Cost of building blades into the mesh (skeleton, level sweep and host
// calls) per output point, against an in-memory edit operation that only
// stores what it is given; and the make pass's blade loop on one thread and
// on several, per blade, with a check that both give the same mesh. The one
// main of the benchmark executable is in placement_bench.cpp.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "blade/blade_model.h"
#include "blade/blade_pipeline.h"
#include "blade/mesh_output.h"

namespace {

// Grows blades into plain arrays instead of a host mesh and times the work. The blade code sees
// only a MeshEditOp, whose state pointer leads back to a MemoryMesh that the callbacks fill, so
// that mesh must outlive the operation. Spots are made once, outside the timed loops, and
// replace() must reset a spot's start before each growth. BM_BuildBlades then calls the skeleton
// and mesh steps blade by blade, while PassScene hands a whole linked list to the make pass's
// loop. makePassesAgree runs that pass both ways and compares the meshes.
struct MemoryMesh {
  std::vector<std::array<double, 3>> points;
  std::vector<float> pointValues;
  std::vector<LWPntID> corners;
  std::vector<int> polygonSizes;
  size_t tags = 0;
  size_t polygonValues = 0;

  // Vectors keep their capacity when cleared, so later iterations mostly measure building rather
  // than array growth.
  void clear() {
    points.clear();
    pointValues.clear();
    corners.clear();
    polygonSizes.clear();
    tags = polygonValues = 0;
  }
};

// Valid only for a state set by memoryEditOp, which stores the address of a MemoryMesh there.
MemoryMesh &meshOf(EDStateRef state) { return *reinterpret_cast<MemoryMesh *>(state); }

int countNoPoints(EDStateRef, int, int) { return 0; }

LWPntID addPoint(EDStateRef state, const double position[3]) {
  MemoryMesh &mesh = meshOf(state);
  mesh.points.push_back({position[0], position[1], position[2]});
  // The id is the count after the push, so the first point gets 1 and no id is null. Being
  // ordinals rather than addresses, ids from two meshes can be compared.
  return reinterpret_cast<LWPntID>(mesh.points.size());
}

LWPolID addFace(EDStateRef state, const char *, int count, const LWPntID *points) {
  MemoryMesh &mesh = meshOf(state);
  // Corners of all faces lie end to end, and polygonSizes splits them: a quad followed by a
  // triangle leaves 7 corners and the sizes 4, 3.
  mesh.corners.insert(mesh.corners.end(), points, points + count);
  mesh.polygonSizes.push_back(count);
  return reinterpret_cast<LWPolID>(mesh.polygonSizes.size());
}

EDError polTag(EDStateRef state, LWPolID, LWID, const char *) {
  ++meshOf(state).tags;
  return EDERR_NONE;
}

EDError pntVMap(EDStateRef state, LWPntID, LWID, const char *, int dim, const float *value) {
  MemoryMesh &mesh = meshOf(state);
  // Values of every map share one array in call order, without the point or map name, so comparing
  // two arrays also compares the order of the calls.
  mesh.pointValues.insert(mesh.pointValues.end(), value, value + dim);
  return EDERR_NONE;
}

void *pointVSet(EDStateRef, void *, LWID, const char *) { return nullptr; }

EDError pntVPMap(EDStateRef state, LWPntID, LWPolID, LWID, const char *, int, const float *) {
  ++meshOf(state).polygonValues;
  return EDERR_NONE;
}

MeshEditOp memoryEditOp(MemoryMesh &mesh) {
  MeshEditOp op{};
  op.state = reinterpret_cast<EDStateRef>(&mesh);
  op.pointCount = countNoPoints;
  op.addPoint = addPoint;
  op.addFace = addFace;
  op.polTag = polTag;
  op.pntVMap = pntVMap;
  op.pointVSet = pointVSet;
  op.pntVPMap = pntVPMap;
  return op;
}

constexpr int kBlades = 1000;

// Spots placed as placement places them, with varied roots and angles.
std::vector<BladeSpot *> placedSpots(const GrassSettings &settings, BladeList &list) {
  std::vector<BladeSpot *> spots;
  RandomSource random(77);
  // The segment count sizes each spot's arrays, so settings must be final before this call.
  const size_t entries = static_cast<size_t>(bladeSegmentCount(settings)) + 1;
  for (int i = 0; i < kBlades; ++i) {
    BladeSpot *spot = list.newSpot({}, entries);
    spot->position = {random.randomRange(-5, 5), 0.0, random.randomRange(-5, 5)};
    spot->heading = random.randomRange(-kSystemPi, kSystemPi);
    spot->tilt = random.randomRange(0, 0.5);
    spot->spin = random.randomRange(-kSystemPi, kSystemPi);
    spots.push_back(spot);
  }
  return spots;
}

// Placement's start direction, which growing a spot overwrites.
void replace(BladeSpot &spot, double crook, double azimuth) {
  // The tilt about Z has to come first: turning the upright vector about Y would leave it
  // unchanged and lose the azimuth.
  spot.segments[0] = Vector3D{0.0, 1.0, 0.0}.rotateZ(crook).rotateY(azimuth);
  spot.turns[0] = crook;
  spot.turnCarry = crook / 2.0;
}

void BM_BuildBlades(benchmark::State &state) {
  const double meanArea = 1.0;
  RandomSource random;
  GrassSettings settings = makeDefaultSettings();
  settings.segmentCount = static_cast<int32_t>(state.range(0));
  settings.closed = static_cast<int32_t>(state.range(1));
  BladeList list;
  auto spots = placedSpots(settings, list);
  MemoryMesh mesh;
  const MeshEditOp op = memoryEditOp(mesh);
  const BladeOutline bladeTemplate = collectBladeTemplate(&op);
  size_t pointsPerRun = 0;
  for (auto _ : state) {
    mesh.clear();
    // Each iteration starts from the same seed, so all of them repeat the same draws.
    random.reseed(10);
    for (int i = 0; i < kBlades; ++i) {
      replace(*spots[static_cast<size_t>(i)], settings.crook, 0.001 * i);
      buildBladeSkeleton(settings, *spots[static_cast<size_t>(i)], random);
      emitBladeMesh(settings, &op, *spots[static_cast<size_t>(i)], bladeTemplate, meanArea, random);
    }
    // The last run's count stands for every run. The inverted rate below turns 1000 runs of 20000
    // points in 2 s into 100 ns per point.
    pointsPerRun = mesh.points.size();
    benchmark::DoNotOptimize(mesh.points.data());
  }
  state.counters["points_per_run"] = static_cast<double>(pointsPerRun);
  // Seconds per output point; the console shows it with an SI prefix (n = ns).
  state.counters["time_per_point"] = benchmark::Counter(
      static_cast<double>(pointsPerRun),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

constexpr int kPassBlades = 100000;

// The placed list of a make pass, and the mesh a pass builds from it.
struct PassScene {
  // op keeps the address of this object's own mesh, so a copied scene would still write into the
  // original's.
  PassScene() : op(memoryEditOp(mesh)) {
    settings.grassCount = kPassBlades;
    RandomSource random(78);
    const size_t entries = static_cast<size_t>(bladeSegmentCount(settings)) + 1;
    BladeSpot *last = nullptr;
    for (int i = 0; i < kPassBlades; ++i) {
      BladeSpot *spot = list.newSpot({random.randomRange(-50, 50), 0.0, 0.0}, entries);
      spot->heading = random.randomRange(-kSystemPi, kSystemPi);
      spot->spin = random.randomRange(-kSystemPi, kSystemPi);
      if (last) {
        last->next = spot;
      } else {
        list.setHead(spot);
      }
      last = spot;
    }
  }
  // One pass with `threads` (1: the plain loop); the spines start afresh.
  void build(int32_t threads) {
    mesh.clear();
    int i = 0;
    for (BladeSpot *spot = list.head(); spot; spot = spot->next) {
      replace(*spot, settings.crook, 0.001 * i++);
    }
    // A new source with a fixed seed gives every build the same starting draws, whatever the
    // thread count.
    RandomSource random(10);
    GrassSettings record = settings;
    const BladeBuild pass{record, op, list, noTemplate, 1.0, random, BladeSteps{}};
    if (threads == 1) {
      buildBladesInOrder(pass);
    } else {
      buildBladesOnThreads(pass, threads);
    }
  }
  GrassSettings settings = makeDefaultSettings();
  BladeList list;
  MemoryMesh mesh;
  const MeshEditOp op;
  const BladeOutline noTemplate;
};

void BM_MakePassBlades(benchmark::State &state) {
  PassScene scene;
  for (auto _ : state) {
    scene.build(static_cast<int32_t>(state.range(0)));
    benchmark::DoNotOptimize(scene.mesh.points.data());
  }
  state.counters["per blade"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kPassBlades,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Wall time is needed here, since by default the CPU time covers just the main thread and would
// miss the workers.
BENCHMARK(BM_MakePassBlades)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(15)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_BuildBlades)
    ->ArgNames({"segments", "closed"})
    ->Args({5, 0})
    ->Args({5, 1})
    ->Args({25, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

// Each way gets its own scene, made from the same seed, so neither starts from spots the other has
// grown. Coordinates must match exactly, without tolerance, while tags and polygon values are
// compared by count alone.
bool makePassesAgree() {
  PassScene plain, threaded;
  plain.build(1);
  threaded.build(8);
  return plain.mesh.points == threaded.mesh.points &&
         plain.mesh.pointValues == threaded.mesh.pointValues &&
         plain.mesh.corners == threaded.mesh.corners &&
         plain.mesh.polygonSizes == threaded.mesh.polygonSizes &&
         plain.mesh.tags == threaded.mesh.tags &&
         plain.mesh.polygonValues == threaded.mesh.polygonValues;
}
