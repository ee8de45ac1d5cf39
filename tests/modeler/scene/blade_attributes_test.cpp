#include "scene/blade_attributes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A ground quad (not a blade: it comes before the first point), then two
// blades as the tool adds them: a root ring of two points, the next level,
// the quad between them, then the tip and its triangle.
Layer bladeLayer() {
  Layer layer;
  for (const Position &point : {Position{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}}) {
    layer.addPoint(point);
  }
  const uint32_t ground[] = {0, 1, 2, 3};
  layer.addPolygon(LWPOLTYPE_FACE, ground, 4, kNoTag);
  for (double x : {1.0, 3.0}) {
    const uint32_t r0 = layer.addPoint({x, 0, 1}), r1 = layer.addPoint({x + 0.2, 0, 1});
    const uint32_t c0 = layer.addPoint({x, 0.5, 1}), c1 = layer.addPoint({x + 0.2, 0.5, 1});
    const uint32_t quad[] = {c0, r0, r1, c1};
    layer.addPolygon(LWPOLTYPE_FACE, quad, 4, kNoTag);
    const uint32_t tip = layer.addPoint({x + 0.1, 1, 1});
    const uint32_t triangle[] = {tip, c0, c1};
    layer.addPolygon(LWPOLTYPE_FACE, triangle, 3, kNoTag);
  }
  return layer;
}

TEST(BladeAttributes, EveryBladePointCarriesItsBladesIndexRandomValueAndRoot) {
  Layer layer = bladeLayer();
  addBladeAttributes(layer, 4, 1);
  const VertexMap *ids = layer.findVertexMap(LWVMAP_WGHT, "blade_id");
  const VertexMap *randoms = layer.findVertexMap(LWVMAP_WGHT, "blade_random");
  const VertexMap *roots = layer.findVertexMap(kBladeRootMapType, "blade_root");
  ASSERT_TRUE(ids && randoms && roots);
  EXPECT_EQ(roots->dimension, 3);
  for (uint32_t ground = 0; ground < 4; ++ground) {
    EXPECT_EQ(ids->find(ground), nullptr);
    EXPECT_EQ(roots->find(ground), nullptr);
  }
  for (uint32_t blade = 0; blade < 2; ++blade) {
    SCOPED_TRACE(blade);
    const float x = blade == 0 ? 1.1f : 3.1f;
    for (uint32_t k = 0; k < 5; ++k) {
      const uint32_t point = 4 + 5 * blade + k;
      EXPECT_EQ(ids->find(point)[0], float(blade));
      EXPECT_EQ(randoms->find(point)[0], bladeRandom(blade));
      const float *root = roots->find(point);
      EXPECT_FLOAT_EQ(root[0], x);
      EXPECT_EQ(root[1], 0.0f);
      EXPECT_EQ(root[2], 1.0f);
    }
  }
}

// The random values are a fixed function of the index, in [0, 1), so the
// same grass gets the same shading variation on every machine.
TEST(BladeAttributes, RandomValuesArePinnedToTheBladeIndex) {
  EXPECT_EQ(bladeRandom(0), 0.883310795f);
  EXPECT_EQ(bladeRandom(1), 0.56656152f);
  float low = 1.0f, high = 0.0f, sum = 0.0f;
  for (uint64_t index = 0; index < 10000; ++index) {
    const float value = bladeRandom(index);
    low = std::min(low, value);
    high = std::max(high, value);
    sum += value;
  }
  EXPECT_GE(low, 0.0f);
  EXPECT_LT(high, 1.0f);
  EXPECT_NEAR(sum / 10000, 0.5, 0.02);
}

}  // namespace
