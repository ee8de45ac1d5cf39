#include "scene/blade_attributes.h"

#include <numeric>
#include <vector>

namespace {

// Union-find over the points from the first one on, joined along each such
// polygon; each root of the forest is one blade.
class PointSets {
 public:
  explicit PointSets(size_t count) : parent_(count) {
    std::iota(parent_.begin(), parent_.end(), uint32_t{0});
  }
  uint32_t find(uint32_t point) {
    while (parent_[point] != point) {
      parent_[point] = parent_[parent_[point]];  // halving keeps the paths short
      point = parent_[point];
    }
    return point;
  }
  // The smaller index becomes the set's root, so each blade is known by its first point.
  void join(uint32_t a, uint32_t b) {
    a = find(a);
    b = find(b);
    if (a < b) parent_[b] = a;
    if (b < a) parent_[a] = b;
  }

 private:
  std::vector<uint32_t> parent_;
};

constexpr uint32_t kNone = UINT32_MAX;

}  // namespace

float bladeRandom(uint64_t bladeIndex) {
  uint64_t value = bladeIndex + 0x9e3779b97f4a7c15ull;  // splitmix64
  value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ull;
  value = (value ^ (value >> 27)) * 0x94d049bb133111ebull;
  value ^= value >> 31;
  return static_cast<float>(value >> 40) / static_cast<float>(uint64_t{1} << 24);
}

void addBladeAttributes(Layer &layer, size_t firstPoint, size_t firstPolygon) {
  const size_t first = firstPoint;
  if (first >= layer.points.size()) return;
  const size_t count = layer.points.size() - first;
  PointSets sets(count);
  // Per blade (by its first point): the first corner of its first polygon.
  std::vector<uint32_t> firstCorner(count, kNone);
  for (size_t p = firstPolygon; p < layer.polygons.size(); ++p) {
    const ScenePolygon &polygon = layer.polygons[p];
    const uint32_t *corners = layer.cornersOf(polygon);
    for (uint32_t k = 0; k + 1 < polygon.cornerCount; ++k) {
      if (corners[k] >= first && corners[k + 1] >= first) {
        sets.join(corners[k] - uint32_t(first), corners[k + 1] - uint32_t(first));
      }
    }
  }
  for (size_t p = firstPolygon; p < layer.polygons.size(); ++p) {
    const ScenePolygon &polygon = layer.polygons[p];
    if (polygon.cornerCount == 0 || layer.cornersOf(polygon)[0] < first) continue;
    const uint32_t corner = layer.cornersOf(polygon)[0] - uint32_t(first);
    uint32_t &known = firstCorner[sets.find(corner)];
    if (known == kNone) known = corner;
  }

  // Made first and found after, as making a map may move the others.
  layer.vertexMap(LWVMAP_WGHT, "blade_id", 1);
  layer.vertexMap(LWVMAP_WGHT, "blade_random", 1);
  layer.vertexMap(kBladeRootMapType, "blade_root", 3);
  VertexMap &ids = layer.vertexMap(LWVMAP_WGHT, "blade_id", 1);
  VertexMap &randoms = layer.vertexMap(LWVMAP_WGHT, "blade_random", 1);
  VertexMap &roots = layer.vertexMap(kBladeRootMapType, "blade_root", 3);
  std::vector<uint32_t> indexOfBlade(count, kNone);
  std::vector<std::array<float, 3>> rootOfBlade;
  uint32_t blades = 0;
  for (uint32_t local = 0; local < count; ++local) {
    const uint32_t blade = sets.find(local);
    if (blade == local) {
      // The root ring: the points before the first corner of the first polygon.
      const uint32_t end = firstCorner[blade] != kNone && firstCorner[blade] > blade
                               ? firstCorner[blade]
                               : blade + 1;
      Position sum{0, 0, 0};
      uint32_t ring = 0;
      for (uint32_t k = blade; k < end; ++k) {
        if (sets.find(k) != blade) continue;
        for (size_t axis = 0; axis < 3; ++axis) sum[axis] += layer.points[first + k][axis];
        ++ring;
      }
      rootOfBlade.push_back({float(sum[0] / ring), float(sum[1] / ring), float(sum[2] / ring)});
      indexOfBlade[blade] = blades++;
    }
    const uint32_t index = indexOfBlade[blade];
    const float id = static_cast<float>(index), random = bladeRandom(index);
    const uint32_t point = uint32_t(first) + local;
    ids.set(point, &id);
    randoms.set(point, &random);
    roots.set(point, rootOfBlade[index].data());
  }
}
