// Point normals kept only for the points that faces still reach are the
// normals kept for every point, value for value, whatever the faces' order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/point_normals.h"
#include "modeler/formats/format_test_support.h"

namespace {

// A ground whose quads reach across all of its points, then blades added
// point after point: open ones (a strip of quads and a tip triangle), closed
// ones whose faces come twice, back to back (their points cancel out), one
// of no area, with points between them that no face uses and curves that
// normals leave out.
Layer groundAndBlades(uint32_t blades) {
  Layer layer;
  constexpr uint32_t kGround = 240;
  for (uint32_t k = 0; k < kGround; ++k) {
    layer.addPoint({(k % 16) * 0.5, (k * 7 % 11) * 0.01, (k / 16) * 0.5});
  }
  for (uint32_t k = 0; k + 17 < kGround; k += 3) {
    addPolygon(layer, LWPOLTYPE_FACE, {k, (k * 37 + 5) % kGround, k + 17, k + 16}, kNoTag);
  }
  for (uint32_t blade = 0; blade < blades; ++blade) {
    const auto first = static_cast<uint32_t>(layer.points.size());
    const double x = blade * 0.03, flat = blade % 29 == 3 ? 0.0 : 1.0;
    for (uint32_t level = 0; level < 4; ++level) {
      for (uint32_t side = 0; side < 2; ++side) {
        layer.addPoint({x + side * 0.01 * flat, level * 0.1 * flat, (blade % 5) * 0.001 * level});
      }
    }
    layer.addPoint({x + 0.005 * flat, 0.45 * flat, 0.0});
    if (blade % 7 == 0) layer.addPoint({x, -1.0, 0.0});  // used by no face
    const bool closed = blade % 4 == 1;
    for (uint32_t level = 0; level < 3; ++level) {
      const uint32_t a = first + 2 * level;
      addPolygon(layer, LWPOLTYPE_FACE, {a, a + 1, a + 3, a + 2}, kNoTag);
      if (closed) addPolygon(layer, LWPOLTYPE_FACE, {a + 2, a + 3, a + 1, a}, kNoTag);
    }
    addPolygon(layer, LWPOLTYPE_FACE, {first + 6, first + 7, first + 8}, kNoTag);
    if (blade % 11 == 2) addPolygon(layer, LWPOLTYPE_CURV, {first, first + 8}, kNoTag);
  }
  return layer;
}

void expectSameValues(const std::vector<float> &got, const std::vector<float> &want) {
  ASSERT_EQ(got.size(), want.size());
  EXPECT_EQ(std::memcmp(got.data(), want.data(), got.size() * sizeof(float)), 0);
}

void expectSameNormals(const PointNormals &got, const PointNormals &want) {
  ASSERT_EQ(got.perPoint.size(), want.perPoint.size());
  for (size_t entry = 0; entry < want.perPoint.size(); ++entry) {
    ASSERT_EQ(got.perPoint.pointOf(entry), want.perPoint.pointOf(entry)) << "entry " << entry;
  }
  expectSameValues(got.perPoint.entryValues, want.perPoint.entryValues);
  EXPECT_EQ(got.perPolygon.entryPoint, want.perPolygon.entryPoint);
  EXPECT_EQ(got.perPolygon.entryPolygon, want.perPolygon.entryPolygon);
  expectSameValues(got.perPolygon.entryValues, want.perPolygon.entryValues);
}

TEST(PointNormals, TheOpenPointsGiveTheNormalsOfEveryPoint) {
  const struct {
    const char *name;
    Layer layer;
  } cases[] = {
      {"a ground, then blades", groundAndBlades(400)},
      {"a ground and a single blade", groundAndBlades(1)},
      {"no faces", Layer{}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    expectSameNormals(pointNormals(c.layer), pointNormalsOverEveryPoint(c.layer));
  }
}

TEST(PointNormals, AFaceThatReachesBackToTheFirstPointsKeepsThemOpen) {
  Layer layer = groundAndBlades(300);
  const PointNormals before = pointNormals(layer);
  ASSERT_GT(before.perPolygon.size(), 0u);  // the closed blades cancel out
  const auto last = static_cast<uint32_t>(layer.points.size() - 1);
  // The last face changes the sums of point 0 and of the last blade's tip.
  addPolygon(layer, LWPOLTYPE_FACE, {0, last - 1, last}, kNoTag);
  const PointNormals after = pointNormals(layer);
  expectSameNormals(after, pointNormalsOverEveryPoint(layer));
  const float *first = after.perPoint.find(0), *firstBefore = before.perPoint.find(0);
  ASSERT_TRUE(first && firstBefore);
  EXPECT_NE(std::memcmp(first, firstBefore, 3 * sizeof(float)), 0);
}

}  // namespace
