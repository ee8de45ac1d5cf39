// The host's side of a build: the calls a field of blades makes into the
// edit state (a point with its UV and weight, a face with its colour tag),
// per output point, into arrays sized after the first blade as a build sizes
// them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "scene/edit_state.h"

namespace {

constexpr int kRing = 5;    // outline points of a level
constexpr int kLevels = 5;  // levels above the root; the last is the tip
constexpr int kBladePoints = kRing * kLevels + 1;

void addBlade(const MeshEditOp &op, int blade, std::vector<LWPntID> &ids) {
  ids.clear();
  for (int k = 0; k < kBladePoints; ++k) {
    const double position[3] = {blade * 0.01, k * 0.02, k % kRing * 0.003};
    const LWPntID id = op.addPoint(op.state, position);
    const float uv[2] = {static_cast<float>(k % kRing) / kRing, static_cast<float>(k / kRing)};
    op.pntVMap(op.state, id, LWVMAP_TXUV, "grass", 2, uv);
    op.pntVMap(op.state, id, LWVMAP_WGHT, "SW_thick", 1, uv + 1);
    ids.push_back(id);
  }
  for (int level = 1; level < kLevels; ++level) {
    for (int k = 0; k + 1 < kRing; ++k) {
      const LWPntID *below = &ids[size_t((level - 1) * kRing)], *above = &ids[size_t(level * kRing)];
      const LWPntID quad[4] = {above[k], below[k], below[k + 1], above[k + 1]};
      op.polTag(op.state, op.addFace(op.state, "grass", 4, quad), LWPTAG_COLR, "Green");
    }
  }
  for (int k = 0; k + 1 < kRing; ++k) {
    const LWPntID *below = &ids[size_t((kLevels - 1) * kRing)];
    const LWPntID triangle[3] = {ids.back(), below[k], below[k + 1]};
    op.polTag(op.state, op.addFace(op.state, "grass", 3, triangle), LWPTAG_COLR, "Green");
  }
}

void BM_EditStateBlades(benchmark::State &state) {
  const auto blades = static_cast<int>(state.range(0));
  std::vector<LWPntID> ids;
  for (auto _ : state) {
    Scene scene;
    Layer &layer = scene.layers.emplace_back();
    MeshEditState edit(scene, layer, nullptr);
    const MeshEditOp &op = *edit.op();
    edit.markGrowth();
    addBlade(op, 0, ids);
    edit.reserveRepeats(blades - 1);
    for (int blade = 1; blade < blades; ++blade) addBlade(op, blade, ids);
    benchmark::DoNotOptimize(layer.points.data());
  }
  state.counters["per point"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * blades * kBladePoints,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_EditStateBlades)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
