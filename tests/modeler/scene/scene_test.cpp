/*
 * Checks the scene's storage directly: vertex maps by point, discontinuous maps by point and
 * polygon, layers with a shared corner array, and the scene's tags, surfaces and layers by name or
 * number. The map tests keep a simple record of the latest value beside the map and compare the
 * two. Throughout, setting or asking for something that exists must reuse it, since other data
 * refers to entries by index.
 */
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(VertexMap, SetReplacesAndFindsByPoint) {
  VertexMap map;
  // The dimension comes before the first value, as it tells set how many floats to read.
  map.dimension = 2;
  const float first[2] = {1, 2}, second[2] = {3, 4}, replaced[2] = {5, 6};
  // Point 7 is set twice but keeps entry 0: a replacement changes the value and not the order.
  map.set(7, first);
  map.set(2, second);
  map.set(7, replaced);
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(map.pointOf(0), 7u);
  EXPECT_EQ(map.pointOf(1), 2u);
  EXPECT_EQ(map.find(7)[1], 6.0f);
  EXPECT_EQ(map.find(2)[0], 3.0f);
  EXPECT_EQ(map.find(3), nullptr);
  EXPECT_EQ(map.find(1000), nullptr);
}

// Values set point after point are held as a run, with no index arrays,
// until one breaks it; either way every point finds its value, the entries
// keep their order and cutting keeps the points below the cut.
TEST(VertexMap, ARunAndWhatBreaksItFindTheSameValues) {
  // Replacing a value inside the run does not break it. A skipped point, a step backwards or a
  // first point that the next does not follow does.
  const struct {
    const char *name;
    std::vector<uint32_t> points;  // set in this order, value = 10 * step
    bool run;
  } cases[] = {
      {"a run from 0", {0, 1, 2, 3, 4}, true},
      {"a run from 5 with a value replaced", {5, 6, 7, 6, 8}, true},
      {"a gap", {0, 1, 3, 4}, false},
      {"an earlier point", {4, 5, 6, 2}, false},
      {"a run after a break", {9, 0, 1, 2, 3}, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    VertexMap map;
    map.dimension = 1;
    std::vector<uint32_t> order;  // the points in the order of their first value
    // Stored values start at 0, so -1 is free to mean no value; 16 slots cover the largest point,
    // 9.
    std::vector<float> latest(16, -1.0f);
    for (size_t step = 0; step < c.points.size(); ++step) {
      const float value = 10.0f * static_cast<float>(step);
      map.set(c.points[step], &value);
      if (latest[c.points[step]] < 0) order.push_back(c.points[step]);
      latest[c.points[step]] = value;
    }
    // An empty entryPoint is how a map shows that it is still a run.
    EXPECT_EQ(map.entryPoint.empty(), c.run);
    ASSERT_EQ(map.size(), order.size());
    for (size_t entry = 0; entry < order.size(); ++entry) {
      EXPECT_EQ(map.pointOf(entry), order[entry]);
      EXPECT_EQ(map.entryOf(order[entry]), static_cast<int32_t>(entry));
    }
    for (uint32_t point = 0; point < latest.size(); ++point) {
      const float *found = map.find(point);
      EXPECT_EQ(found ? *found : -1.0f, latest[point]) << "point " << point;
    }
    EXPECT_LE(map.pointsCovered(), 10u);

    // The cut falls differently in each case: the run from 5 loses everything, {4, 5, 6, 2} keeps
    // just its last entry, and {9, 0, 1, 2, 3} loses its first, so entries behind it must move up.
    map.keepPointsBelow(4);
    std::vector<uint32_t> kept;
    for (uint32_t point : order) {
      if (point < 4) kept.push_back(point);
    }
    ASSERT_EQ(map.size(), kept.size());
    for (size_t entry = 0; entry < kept.size(); ++entry) {
      EXPECT_EQ(map.pointOf(entry), kept[entry]);
      EXPECT_EQ(*map.find(kept[entry]), latest[kept[entry]]);
    }
    EXPECT_EQ(map.find(4), nullptr);
    // With dimension 1 there is one float per entry, so values of dropped points must be gone too.
    EXPECT_EQ(map.entryValues.size(), kept.size());
  }
}

// Entries of many polygons interleaved, some replaced: each (point, polygon)
// pair finds its own latest value and no other pair's.
TEST(DiscontinuousMap, FindsEachPointInEachPolygon) {
  DiscontinuousMap map;
  map.dimension = 1;
  // Rounds step by 1, 2 and 3 polygons, so later rounds replace part of what the first one set.
  for (uint32_t round = 0; round < 3; ++round) {
    for (uint32_t polygon = 0; polygon < 50; polygon += 1 + round) {
      for (uint32_t point = 0; point < 4; ++point) {
        const float value = static_cast<float>(round * 1000 + polygon * 10 + point);
        // Neighbouring polygons share points: point 3 lies in polygons 0 to 3. The point alone
        // therefore cannot identify an entry.
        map.set(point + polygon, polygon, &value);
      }
    }
  }
  for (uint32_t polygon = 0; polygon < 50; ++polygon) {
    // The last round to reach a polygon: 6 gives 2, 4 gives 1, and 5 gives 0.
    const uint32_t lastRound = polygon % 3 == 0 ? 2 : polygon % 2 == 0 ? 1 : 0;
    for (uint32_t point = 0; point < 4; ++point) {
      const float *value = map.find(point + polygon, polygon);
      ASSERT_NE(value, nullptr);
      EXPECT_EQ(*value, static_cast<float>(lastRound * 1000 + polygon * 10 + point));
    }
    // One past this polygon's four points; up to polygon 48 that point does have a value, but in
    // the next polygon.
    EXPECT_EQ(map.find(polygon + 4, polygon), nullptr);
  }
  EXPECT_EQ(map.find(0, 50), nullptr);
  EXPECT_EQ(map.size(), 50u * 4u);
}

TEST(Layer, PolygonsShareOneCornerArray) {
  Layer layer;
  for (int k = 0; k < 4; ++k) layer.addPoint({double(k), 0, 0});
  const uint32_t quad[] = {0, 1, 2, 3}, triangle[] = {3, 2, 1};
  EXPECT_EQ(layer.addPolygon(LWPOLTYPE_FACE, quad, 4, 0), 0u);
  EXPECT_EQ(layer.addPolygon(LWPOLTYPE_PTCH, triangle, 3, kNoTag), 1u);
  EXPECT_EQ(layer.corners, (std::vector<uint32_t>{0, 1, 2, 3, 3, 2, 1}));
  EXPECT_EQ(layer.cornersOf(layer.polygons[1])[0], 3u);
  EXPECT_EQ(layer.polygons[1].type, LWPOLTYPE_PTCH);
  EXPECT_TRUE(layer.polygons[1].selected);
  EXPECT_EQ(layer.polygons[1].cornerCount, 3u);
  // The count shares its word with the selection: a larger one is refused, not cut.
  EXPECT_THROW(layer.addPolygon(LWPOLTYPE_FACE, quad, kMaxPolygonCorners + 1, kNoTag),
               std::length_error);
  EXPECT_EQ(layer.polygons.size(), 2u);
  EXPECT_EQ(layer.corners.size(), 7u);

  layer.vertexMap(LWVMAP_WGHT, "SW_thick", 1);
  // Same address: a second request finds the map instead of adding one. The type is part of the
  // key, as the next line shows.
  EXPECT_EQ(&layer.vertexMap(LWVMAP_WGHT, "SW_thick", 1), &layer.vertexMaps[0]);
  EXPECT_EQ(layer.findVertexMap(LWVMAP_TXUV, "SW_thick"), nullptr);
}

TEST(Scene, TagsAndSurfacesAreAddedOnce) {
  Scene scene;
  EXPECT_EQ(scene.tagIndex("grass"), 0);
  EXPECT_EQ(scene.tagIndex("Green"), 1);
  EXPECT_EQ(scene.tagIndex("grass"), 0);
  scene.surface("grass").colour = {0, 1, 0};
  EXPECT_EQ(scene.surface("grass").colour[1], 1.0f);
  EXPECT_EQ(scene.surfaces.size(), 1u);
  scene.layers.emplace_back().number = 3;
  EXPECT_EQ(scene.findLayer(3), &scene.layers[0]);
  // Layers are found by number; 0 is this layer's position and matches nothing.
  EXPECT_EQ(scene.findLayer(0), nullptr);
  EXPECT_EQ(lwidText(LWPOLTYPE_CURV), "CURV");
}

}  // namespace
