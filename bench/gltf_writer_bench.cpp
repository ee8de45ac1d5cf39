// The glTF writer on a field of blades like grown grass (26 points, a UV
// map and a weight map per blade): wall time per output point, and the
// memory the write takes beyond the scene, per output point (the peak
// resident set during the write less the resident set before it). The
// goal for the whole run is 80 bytes per point, of which the scene alone
// takes 60 to 70. The one main of the benchmark executable is in
// placement_bench.cpp.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "formats/gltf_writer.h"

namespace {

constexpr uint32_t kLevels = 13;  // two points per level

// Blades in rows, each a ribbon of quads closed by a tip triangle.
Scene fieldOfBlades(uint32_t blades) {
  Scene scene;
  const int32_t grass = scene.tagIndex("grass");
  scene.surface("grass");
  Layer &layer = scene.layers.emplace_back();
  layer.number = 1;
  layer.vertexMap(LWVMAP_TXUV, "grass", 2);
  layer.vertexMap(LWVMAP_WGHT, "SW_thick", 1);
  for (uint32_t blade = 0; blade < blades; ++blade) {
    const double x = (blade % 1000) * 0.01, z = (blade / 1000) * 0.01;
    const auto first = static_cast<uint32_t>(layer.points.size());
    for (uint32_t level = 0; level < kLevels; ++level) {
      for (uint32_t side = 0; side < 2; ++side) {
        const uint32_t point = layer.addPoint({x + side * 0.002, level * 0.02, z + level * 0.001});
        const float uv[2] = {static_cast<float>(side), level / float(kLevels - 1)};
        layer.vertexMaps[0].set(point, uv);
        layer.vertexMaps[1].set(point, uv + 1);
      }
    }
    for (uint32_t level = 0; level + 2 < kLevels; ++level) {
      const uint32_t a = first + 2 * level;
      const uint32_t quad[] = {a, a + 1, a + 3, a + 2};
      layer.addPolygon(LWPOLTYPE_FACE, quad, 4, grass);
    }
    const uint32_t a = first + 2 * (kLevels - 2);
    const uint32_t tip[] = {a, a + 1, a + 3, a + 2};
    layer.addPolygon(LWPOLTYPE_FACE, tip, 4, grass);
  }
  return scene;
}

// A field from /proc/self/status, in bytes.
double statusBytes(const char *field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::string(field).size())) * 1024;
  }
  return 0;
}

// Writing "5" to clear_refs starts the peak resident set afresh.
void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_GltfWrite(benchmark::State &state, const char *extension) {
  const auto blades = static_cast<uint32_t>(state.range(0));
  const Scene scene = fieldOfBlades(blades);
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("gltf_writer_bench_" + std::to_string(getpid()) + extension))
                               .string();
  double extraBytes = 0;
  for (auto _ : state) {
    malloc_trim(0);  // what earlier writes freed goes back, so it counts again
    const double before = statusBytes("VmRSS:");
    resetPeakMemory();
    std::string error;
    if (!writeGltfFile(path, scene, error)) state.SkipWithError(error.c_str());
    extraBytes = std::max(extraBytes, statusBytes("VmHWM:") - before);
  }
  const double points = double(blades) * 2 * kLevels;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points));
  state.counters["writer_peak_bytes_per_point"] = extraBytes / points;
  state.counters["file_bytes_per_point"] = double(std::filesystem::file_size(path)) / points;
  std::filesystem::remove(path);
}

BENCHMARK_CAPTURE(BM_GltfWrite, glb, ".glb")
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GltfWrite, gltf, ".gltf")->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
