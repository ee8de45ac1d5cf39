// Normals worked out a window of points at a time are pointNormals' own, bit
// for bit: smooth normals, which points cancel out (and so take each face's
// own normal), on one thread and on several, for layers whose polygons stay
// near their points and for layers whose polygons reach points all over.
#include "formats/normal_windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/point_normals.h"
#include "modeler/formats/format_test_support.h"

namespace {

// Ribbons of quads, some crossing from one window of points into the next,
// blades of two outline points closed (faces back to back), a triangle back
// to point 0 now and then, a curve, and points no face reaches.
Layer ribbons(uint32_t count) {
  Layer layer;
  for (uint32_t ribbon = 0; ribbon < count; ++ribbon) {
    const auto first = static_cast<uint32_t>(layer.points.size());
    for (uint32_t k = 0; k < 10; ++k) {
      layer.addPoint({ribbon * 0.1 + k % 2 * 0.01, k * 0.05, (k * ribbon % 7) * 0.003});
    }
    for (uint32_t level = 0; level < 4; ++level) {
      const uint32_t a = first + 2 * level;
      addPolygon(layer, LWPOLTYPE_FACE, {a, a + 1, a + 3, a + 2}, kNoTag);
    }
    if (ribbon % 9 == 0) {
      const auto blade = static_cast<uint32_t>(layer.points.size());
      for (uint32_t k = 0; k < 3; ++k) layer.addPoint({ribbon * 0.1, k * 0.1, k % 2 * 0.02});
      addPolygon(layer, LWPOLTYPE_FACE, {blade, blade + 1, blade + 2}, kNoTag);
      addPolygon(layer, LWPOLTYPE_FACE, {blade + 2, blade + 1, blade}, kNoTag);
    }
    if (ribbon % 13 == 0) layer.addPoint({ribbon * 0.1, -1.0, 0.0});
    if (ribbon % 500 == 3) addPolygon(layer, LWPOLTYPE_FACE, {0, first + 1, first + 3}, kNoTag);
    if (ribbon % 11 == 0) addPolygon(layer, LWPOLTYPE_CURV, {first, first + 9}, kNoTag);
  }
  return layer;
}

// A grid whose points are numbered all over (k * 7919 modulo the count).
Layer scattered(uint32_t side) {
  Layer layer;
  const uint32_t count = side * side;
  auto pointAt = [&](uint32_t x, uint32_t z) {
    return static_cast<uint32_t>((uint64_t{z * side + x} * 7919) % count);
  };
  layer.points.resize(count);
  for (uint32_t z = 0; z < side; ++z) {
    for (uint32_t x = 0; x < side; ++x) {
      layer.points[pointAt(x, z)] = {x * 0.1, (x * z % 5) * 0.01, z * 0.1};
    }
  }
  for (uint32_t z = 0; z + 1 < side; ++z) {
    for (uint32_t x = 0; x + 1 < side; ++x) {
      addPolygon(layer, LWPOLTYPE_FACE,
                 {pointAt(x, z), pointAt(x, z + 1), pointAt(x + 1, z + 1), pointAt(x + 1, z)},
                 kNoTag);
    }
  }
  return layer;
}

void expectSameNormals(const Layer &layer, unsigned threads) {
  const PointNormals plain = pointNormals(layer);
  const LayerNormals windowed(layer, threads);
  LayerNormals::Reader reader(windowed);
  // The plain normals give a point whose faces cancel out a value per face.
  std::vector<bool> cancels(layer.points.size(), false);
  for (uint32_t point : plain.perPolygon.entryPoint) cancels[point] = true;
  size_t cancelled = 0;
  for (uint32_t point = 0; point < layer.points.size(); ++point) {
    ASSERT_EQ(windowed.cancelled(point), cancels[point]) << "point " << point;
    cancelled += cancels[point];
    const float *expected = plain.perPoint.find(point);
    if (!expected) continue;
    EXPECT_EQ(std::memcmp(reader.normal(point), expected, 3 * sizeof(float)), 0)
        << "point " << point;
  }
  EXPECT_EQ(windowed.anyCancelled(), cancelled > 0);
}

TEST(LayerNormals, AreThePlainNormalsOnAnyThreadCount) {
  const struct {
    const char *label;
    Layer layer;
  } cases[] = {
      {"ribbons", ribbons(4000)},
      {"few ribbons", ribbons(3)},
      {"scattered points", scattered(300)},
  };
  for (const auto &entry : cases) {
    for (const unsigned threads : {1u, 6u}) {
      SCOPED_TRACE(std::string(entry.label) + ", threads " + std::to_string(threads));
      expectSameNormals(entry.layer, threads);
    }
  }
}

}  // namespace
