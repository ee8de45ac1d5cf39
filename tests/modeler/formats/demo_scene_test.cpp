/*
 * Checks the ground mesh that makeDemoScene builds against fixed expectations: its grid size, its
 * slopes, its two weight maps and a few exact coordinates. Each test builds its own scene, so the
 * tests share no state and can run in any order. polygonNormal turns the order of a polygon's
 * corners into a facing, which the slope test compares with straight up along y.
 */
#include "formats/demo_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The host's polygon normal: (v1 - v0) x (vlast - v0), normalised.
Position polygonNormal(const Layer &layer, const ScenePolygon &polygon) {
  const uint32_t *corners = layer.cornersOf(polygon);
  const Position &v0 = layer.points[corners[0]], &v1 = layer.points[corners[1]],
                 &vLast = layer.points[corners[polygon.cornerCount - 1]];
  const double a[3] = {v1[0] - v0[0], v1[1] - v0[1], v1[2] - v0[2]};
  const double b[3] = {vLast[0] - v0[0], vLast[1] - v0[1], vLast[2] - v0[2]};
  const Position cross{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                       a[0] * b[1] - a[1] * b[0]};
  // A polygon without area has length 0 and so a NaN normal, which fails the caller's check that y
  // is above 0.
  const double length = std::hypot(cross[0], cross[1], cross[2]);
  return {cross[0] / length, cross[1] / length, cross[2] / length};
}

TEST(DemoScene, HillyGroundFacingUpWithSteepPlaces) {
  const Scene scene = makeDemoScene();
  ASSERT_EQ(scene.layers.size(), 1u);
  const Layer &layer = scene.layers[0];
  EXPECT_EQ(layer.points.size(), 25u * 25u);
  ASSERT_EQ(layer.polygons.size(), 24u * 24u);
  int steep = 0;
  for (const ScenePolygon &polygon : layer.polygons) {
    ASSERT_EQ(polygon.cornerCount, 4u);
    EXPECT_EQ(scene.tags[size_t(polygon.surfaceTag)], "Ground");
    const Position normal = polygonNormal(layer, polygon);
    EXPECT_GT(normal[1], 0.0);
    // The y of a unit normal is the cosine of its tilt, so a value below about 0.866 means more
    // than 30 degrees.
    if (normal[1] < std::cos(30.0 * M_PI / 180.0)) ++steep;
  }
  EXPECT_GT(steep, 20);
  EXPECT_LT(steep, 24 * 24 / 2);
  for (const Position &point : layer.points) {
    EXPECT_LE(std::max(std::fabs(point[0]), std::fabs(point[2])), 2.0);
  }
}

TEST(DemoScene, DensityFadesFromTheMiddleAndPathIsASecondMap) {
  const Scene scene = makeDemoScene();
  const Layer &layer = scene.layers[0];
  const VertexMap *density = layer.findVertexMap(LWVMAP_WGHT, "Density");
  const VertexMap *path = layer.findVertexMap(LWVMAP_WGHT, "Path");
  ASSERT_NE(density, nullptr);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(layer.vertexMaps[0].name, "Density");
  EXPECT_EQ(density->size(), layer.points.size());
  // Row 12, column 12 of the 25 by 25 grid is index 312, the point IsAlwaysTheSame expects at x =
  // z = 0.
  const uint32_t middle = 12 * 25 + 12, corner = 0;
  EXPECT_FLOAT_EQ(*density->find(middle), 1.0f);
  EXPECT_FLOAT_EQ(*density->find(corner), -0.5f);
  const auto [low, high] = std::minmax_element(path->entryValues.begin(), path->entryValues.end());
  EXPECT_EQ(*low, 0.0f);
  EXPECT_GT(*high, 0.9f);
}

TEST(DemoScene, IsAlwaysTheSame) {
  const Scene first = makeDemoScene(), second = makeDemoScene();
  EXPECT_EQ(first.layers[0].points, second.layers[0].points);
  EXPECT_EQ(first.layers[0].corners, second.layers[0].corners);
  const std::vector<Position> &points = first.layers[0].points;
  // Two opposite corners and the centre are compared without tolerance, so even reordering the
  // height arithmetic can fail here.
  EXPECT_EQ(points[0], (Position{-2.0, 0.20036405529585277, -2.0}));
  EXPECT_EQ(points[312], (Position{0.0, 0.080000000000000002, 0.0}));
  EXPECT_EQ(points[624], (Position{2.0, -0.041454468294541955, 2.0}));
}

}  // namespace
