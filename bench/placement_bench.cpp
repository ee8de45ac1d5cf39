// Placement of 20,000 blades with the default settings on a hilly grid of
// 24 x 24 quads: the plain x-sorted list walk against the indexed placement
// that placeBlades uses, side by side in one run, with the speed-up and a
// check that both leave the same list.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "distribution/placement.h"
#include "support/distribution_scene.h"

namespace {

constexpr int kGridCells = 24;
constexpr double kCellSize = 0.25;
constexpr int32_t kBlades = 20000;

// A rolling field of up-facing quads, the kind of ground grass is grown on.
CaptureStore captureHillyGrid(RecordingHost &host) {
  auto height = [](int i, int k) {
    return 0.3 * std::sin(i * 0.45) * std::cos(k * 0.35) + 0.1 * std::sin((i + k) * 0.9);
  };
  for (int i = 0; i < kGridCells; ++i) {
    for (int k = 0; k < kGridCells; ++k) {
      const double x = i * kCellSize, z = k * kCellSize;
      addScenePolygon(host, {{x, height(i, k), z},
                             {x, height(i, k + 1), z + kCellSize},
                             {x + kCellSize, height(i + 1, k + 1), z + kCellSize},
                             {x + kCellSize, height(i + 1, k), z}});
    }
  }
  return captureScene(host);
}

// Made afresh by each benchmark: other benchmarks in this executable start
// from a fresh module state too.
struct BenchScene {
  BenchScene() : store(captureHillyGrid(host)) {
    settings = makeDefaultSettings();
    settings.grassCount = kBlades;
  }
  // One run into list, without progress or a density map.
  void place(PlaceFunction placement, BladeList &list) {
    list.release();
    list = placement(store, settings, random, nullptr, Progress{}).blades;
  }
  RecordingHost host;
  CaptureStore store;
  RandomSource random;
  GrassSettings settings;
};

void runPlacement(benchmark::State &state, PlaceFunction place) {
  BenchScene s;
  BladeList list;
  for (auto _ : state) {
    s.place(place, list);
    benchmark::DoNotOptimize(list.head());
  }
  state.counters["blades"] = static_cast<double>(listNodes(list.head()).size());
}

void BM_PlacementListWalk(benchmark::State &state) { runPlacement(state, placeBladesReference); }
void BM_PlacementIndexed(benchmark::State &state) { runPlacement(state, placeBlades); }

// The indexed placement's cost per blade should not grow with the count.
void BM_PlacementIndexedPerBlade(benchmark::State &state) {
  BenchScene s;
  s.settings.grassCount = static_cast<int32_t>(state.range(0));
  BladeList list;
  for (auto _ : state) {
    s.place(placeBlades, list);
    benchmark::DoNotOptimize(list.head());
  }
  state.counters["per blade"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_PlacementListWalk)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlacementIndexed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlacementIndexedPerBlade)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration for the closing summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
  }
  double timeOf(const std::string &name) const {
    const auto found = seconds_.find(name);
    return found == seconds_.end() ? 0.0 : found->second;
  }

 private:
  std::map<std::string, double> seconds_;
};

bool placementsAgree() {
  BenchScene s;
  const RandomSource &random = s.random;
  BladeList indexed, walked;
  const uint64_t start = random.drawCount();
  s.place(placeBlades, indexed);
  const uint64_t indexedDraws = random.drawCount() - start;
  s.place(placeBladesReference, walked);
  const uint64_t walkedDraws = random.drawCount() - start - indexedDraws;
  return listDifference(indexed.head(), walked.head(), s.settings.segmentCount + 1).empty() &&
         indexedDraws == walkedDraws;
}

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double walk = reporter.timeOf("BM_PlacementListWalk/iterations:1");
  const double indexed = reporter.timeOf("BM_PlacementIndexed");
  if (walk > 0.0 && indexed > 0.0) {
    std::printf("Placement of %d blades on %d quads: list walk %.1f ms, indexed %.2f ms, "
                "speed-up %.0fx (target 50x)\n",
                kBlades, kGridCells * kGridCells, walk, indexed, walk / indexed);
  }
  const bool agree = placementsAgree();
  std::printf("Indexed and list-walk placements %s\n",
              agree ? "agree node for node" : "DIFFER");
  benchmark::Shutdown();
  return agree ? 0 : 1;
}
