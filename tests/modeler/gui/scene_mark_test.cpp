/*
 * Checks that a mark taken of a scene lets everything added later be cut off again. A small scene
 * is built and marked, grown with points, a polygon, tags, a surface and map values, then cut back
 * and compared with a copy. The mark has to be taken before the scene grows, since it is what
 * growth is measured against. Other tests grow the scene again after a cut, keep a late tag that
 * an older polygon uses, and offer marks that do not fit the scene.
 */
#include "gui/scene_mark.h"

#include <gtest/gtest.h>

namespace {

// Two triangles with a UV map (per point and per polygon) and a weight map.
Scene smallScene() {
  Scene scene;
  Layer &layer = scene.layers.emplace_back();
  // Points 0 to 3 zigzag between z = 0 and z = 1, so the two triangles share the edge from 1 to 2.
  for (int i = 0; i < 4; ++i) layer.addPoint({double(i), 0, double(i % 2)});
  const uint32_t first[] = {0, 1, 2}, second[] = {1, 2, 3};
  layer.addPolygon(LWPOLTYPE_FACE, first, 3, scene.tagIndex("Ground"));
  layer.addPolygon(LWPOLTYPE_FACE, second, 3, scene.tagIndex("Ground"));
  scene.surface("Ground");
  const float uv[] = {0.5f, 0.25f}, weight = 1;
  for (uint32_t p = 0; p < 4; ++p) layer.vertexMap(LWVMAP_TXUV, "uv", 2).set(p, uv);
  layer.vertexMap(LWVMAP_WGHT, "wet", 1).set(2, &weight);
  layer.discontinuousMap(LWVMAP_TXUV, "uv", 2).set(1, 1, uv);
  return scene;
}

// What a build adds: points and a polygon with a new surface and colour tag,
// values in an existing map and in a new one, a discontinuous value.
void grow(Scene &scene) {
  Layer &layer = scene.layers[0];
  // On a fresh smallScene() a is point 4, b is point 5 and the polygon below is number 2; the
  // tests look values up by these numbers.
  const uint32_t a = layer.addPoint({5, 1, 0});
  const uint32_t b = layer.addPoint({6, 1, 0});
  const uint32_t quad[] = {a, b, 3, 2};
  const uint32_t polygon = layer.addPolygon(LWPOLTYPE_FACE, quad, 4, scene.tagIndex("grass"));
  layer.polygons[polygon].colourTag = scene.tagIndex("Green");
  scene.surface("grass");
  const float uv[] = {1, 1}, thick = 0.5f;
  layer.vertexMap(LWVMAP_TXUV, "uv", 2).set(a, uv);
  layer.vertexMap(LWVMAP_WGHT, "SW_thick", 1).set(b, &thick);
  // Point 2 is older than the mark and only the polygon is new, so a cut that went by points alone
  // would leave this value behind.
  layer.discontinuousMap(LWVMAP_TXUV, "uv", 2).set(2, polygon, uv);
  layer.discontinuousMap(LWVMAP_TXUV, "uv", 2).set(a, polygon, uv);
}

// Maps are compared entry by entry, so their order counts too. A failed ASSERT leaves only this
// helper; the calling test runs on.
void expectSameLayer(const Layer &actual, const Layer &expected) {
  EXPECT_EQ(actual.points, expected.points);
  EXPECT_EQ(actual.corners, expected.corners);
  ASSERT_EQ(actual.polygons.size(), expected.polygons.size());
  ASSERT_EQ(actual.vertexMaps.size(), expected.vertexMaps.size());
  for (size_t i = 0; i < actual.vertexMaps.size(); ++i) {
    EXPECT_EQ(actual.vertexMaps[i].name, expected.vertexMaps[i].name);
    ASSERT_EQ(actual.vertexMaps[i].size(), expected.vertexMaps[i].size());
    for (size_t entry = 0; entry < actual.vertexMaps[i].size(); ++entry) {
      EXPECT_EQ(actual.vertexMaps[i].pointOf(entry), expected.vertexMaps[i].pointOf(entry));
    }
    EXPECT_EQ(actual.vertexMaps[i].entryValues, expected.vertexMaps[i].entryValues);
  }
  ASSERT_EQ(actual.discontinuousMaps.size(), expected.discontinuousMaps.size());
  for (size_t i = 0; i < actual.discontinuousMaps.size(); ++i) {
    EXPECT_EQ(actual.discontinuousMaps[i].entryPoint, expected.discontinuousMaps[i].entryPoint);
    EXPECT_EQ(actual.discontinuousMaps[i].entryPolygon, expected.discontinuousMaps[i].entryPolygon);
  }
}

TEST(SceneMarkTest, CuttingBackRemovesEverythingABuildAppended) {
  const Scene original = smallScene();
  Scene scene = original;
  const SceneMark mark = markScene(scene, 0);
  EXPECT_FALSE(sceneGrewSince(scene, mark));
  grow(scene);
  EXPECT_TRUE(sceneGrewSince(scene, mark));

  ASSERT_TRUE(cutBackToMark(scene, mark));
  expectSameLayer(scene.layers[0], original.layers[0]);
  EXPECT_EQ(scene.tags, original.tags);
  EXPECT_EQ(scene.surfaces.size(), original.surfaces.size());
  // Look-ups find what stayed and nothing of what went.
  const Layer &layer = scene.layers[0];
  EXPECT_NE(layer.vertexMaps[0].find(3), nullptr);
  // Point 4 is the first that grow() added, point 3 the last of the original.
  EXPECT_EQ(layer.vertexMaps[0].find(4), nullptr);
  EXPECT_NE(layer.discontinuousMaps[0].find(1, 1), nullptr);
  EXPECT_EQ(layer.discontinuousMaps[0].find(2, 2), nullptr);
}

TEST(SceneMarkTest, TheCutSceneGrowsAsBefore) {
  Scene scene = smallScene();
  const SceneMark mark = markScene(scene, 0);
  grow(scene);
  const Scene grown = scene;
  ASSERT_TRUE(cutBackToMark(scene, mark));
  // The second growth must give what the first gave, so nothing of the first may linger in the
  // maps' look-ups.
  grow(scene);
  expectSameLayer(scene.layers[0], grown.layers[0]);
  const float *value = scene.layers[0].discontinuousMaps[0].find(2, 2);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value[0], 1);
}

TEST(SceneMarkTest, TagsStillInUseStay) {
  Scene scene = smallScene();
  const SceneMark mark = markScene(scene, 0);
  grow(scene);
  // "Green" came after the mark, but polygon 0 came before it. Removing the tag would leave that
  // polygon with an index to nothing.
  scene.layers[0].polygons[0].colourTag = scene.tagIndex("Green");  // an older polygon tagged
  ASSERT_TRUE(cutBackToMark(scene, mark));
  EXPECT_EQ(scene.tags[size_t(scene.layers[0].polygons[0].colourTag)], "Green");
  EXPECT_EQ(scene.layers[0].polygons.size(), 2u);
}

TEST(SceneMarkTest, AMarkTheSceneCannotHoldChangesNothing) {
  Scene scene = smallScene();
  SceneMark mark = markScene(scene, 0);
  // The mark now claims five points where the scene has four.
  mark.points += 1;
  EXPECT_FALSE(cutBackToMark(scene, mark));
  EXPECT_EQ(scene.layers[0].points.size(), 4u);
  mark = markScene(scene, 0);
  // There is only layer 0; a mark for a layer that does not exist is refused, and counts as no
  // growth.
  mark.layerIndex = 3;
  EXPECT_FALSE(cutBackToMark(scene, mark));
  EXPECT_FALSE(sceneGrewSince(scene, mark));
}

}  // namespace
