// Making room for a build's additions ahead of time, and finding the vertex
// map a value goes to: neither may change what the layer holds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scene/edit_state.h"

namespace {

// A foreground with two points, a triangle's worth of corners and a weight
// map "Wet" on point 0.
Scene smallScene() {
  Scene scene;
  Layer &layer = scene.layers.emplace_back();
  layer.number = 1;
  layer.addPoint({0, 0, 0});
  layer.addPoint({1, 0, 0});
  const uint32_t pair[] = {0, 1};
  layer.addPolygon(LWPOLTYPE_FACE, pair, 2, kNoTag);
  const float wet = 0.5f;
  layer.vertexMap(LWVMAP_WGHT, "Wet", 1).set(0, &wet);
  return scene;
}

// One "blade": three points with UVs and weights, a triangle with a corner UV
// of its own; "Wet" gets a value for the first new point.
void addBlade(MeshEditOp &op, double x) {
  LWPntID points[3];
  for (int k = 0; k < 3; ++k) {
    const double position[3] = {x, double(k), 0};
    points[k] = op.addPoint(op.state, position);
    const float uv[2] = {float(k), 0.5f}, weight = float(k) / 2;
    ASSERT_EQ(op.pntVMap(op.state, points[k], LWVMAP_TXUV, "grass", 2, uv), EDERR_NONE);
    ASSERT_EQ(op.pntVMap(op.state, points[k], LWVMAP_WGHT, "SW_thick", 1, &weight), EDERR_NONE);
  }
  const float wet = 1.0f, seam[2] = {1.0f, 1.0f};
  ASSERT_EQ(op.pntVMap(op.state, points[0], LWVMAP_WGHT, "Wet", 1, &wet), EDERR_NONE);
  const LWPolID triangle = op.addFace(op.state, "grass", 3, points);
  ASSERT_NE(triangle, nullptr);
  ASSERT_EQ(op.pntVPMap(op.state, points[0], triangle, LWVMAP_TXUV, "grass", 2, seam), EDERR_NONE);
}

TEST(EditStateGrowth, RoomForMoreOfTheSameKeepsEveryValue) {
  Scene scene = smallScene();
  Scene plain = smallScene();
  MeshEditState edit(scene, scene.layers[0], nullptr);
  MeshEditState plainEdit(plain, plain.layers[0], nullptr);
  edit.markGrowth();
  addBlade(*edit.op(), 0.0);
  addBlade(*plainEdit.op(), 0.0);
  edit.reserveRepeats(10);
  const Layer &layer = scene.layers[0];
  // One blade added 3 points, 3 corners, 1 polygon; ten more fit without growing.
  EXPECT_GE(layer.points.capacity(), 5u + 30u);
  EXPECT_GE(layer.corners.capacity(), 5u + 30u);
  EXPECT_GE(layer.polygons.capacity(), 2u + 10u);
  // The UVs go point after point, so their map holds its values alone; the
  // weights of "Wet" skip points and need their index arrays too.
  const VertexMap &uv = *layer.findVertexMap(LWVMAP_TXUV, "grass");
  EXPECT_GE(uv.entryValues.capacity(), 6u + 60u);
  EXPECT_EQ(uv.entryPoint.capacity(), 0u);
  EXPECT_EQ(uv.entryOfPoint.capacity(), 0u);
  const VertexMap &wet = *layer.findVertexMap(LWVMAP_WGHT, "Wet");
  EXPECT_GE(wet.entryPoint.capacity(), 2u + 10u);
  const DiscontinuousMap &seams = *layer.findDiscontinuousMap(LWVMAP_TXUV, "grass");
  EXPECT_GE(seams.entryPolygon.capacity(), 1u + 10u);
  EXPECT_GE(seams.firstEntryOfPolygon.capacity(), 2u + 10u);

  const size_t room = layer.points.capacity();
  for (int blade = 1; blade <= 10; ++blade) {
    addBlade(*edit.op(), blade);
    addBlade(*plainEdit.op(), blade);
  }
  const Layer &want = plain.layers[0];
  EXPECT_EQ(layer.points, want.points);
  EXPECT_EQ(layer.corners, want.corners);
  ASSERT_EQ(layer.vertexMaps.size(), want.vertexMaps.size());
  for (size_t m = 0; m < want.vertexMaps.size(); ++m) {
    const VertexMap &map = layer.vertexMaps[m], &wanted = want.vertexMaps[m];
    ASSERT_EQ(map.size(), wanted.size());
    for (size_t entry = 0; entry < map.size(); ++entry) {
      EXPECT_EQ(map.pointOf(entry), wanted.pointOf(entry));
    }
    EXPECT_EQ(map.entryValues, wanted.entryValues);
  }
  EXPECT_EQ(layer.discontinuousMaps[0].entryValues, want.discontinuousMaps[0].entryValues);
  EXPECT_EQ(layer.points.capacity(), room) << "the ten blades fit the room made";
}

// Repeats that ask for nothing, or for more than memory holds, leave the arrays as they are.
TEST(EditStateGrowth, ImpossibleOrEmptyRequestsChangeNothing) {
  for (const double repeats : {0.0, -3.0, std::nan(""), 1e30, std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(repeats);
    Scene scene = smallScene();
    MeshEditState edit(scene, scene.layers[0], nullptr);
    edit.markGrowth();
    addBlade(*edit.op(), 0.0);
    const size_t capacity = scene.layers[0].points.capacity();
    edit.reserveRepeats(repeats);
    EXPECT_EQ(scene.layers[0].points.capacity(), capacity);
    EXPECT_EQ(scene.layers[0].points.size(), 5u);
  }
}

// Values go to the map of their own type and name, however the calls alternate,
// and a map found again with another dimension refuses the value.
TEST(EditStateGrowth, EachValueFindsItsOwnMap) {
  Scene scene = smallScene();
  MeshEditState edit(scene, scene.layers[0], nullptr);
  MeshEditOp &op = *edit.op();
  const double origin[3] = {0, 0, 0};
  const LWPntID point = op.addPoint(op.state, origin);
  struct Call {
    LWID type;
    const char *name;
    int dimension;
    float value;
    bool accepted;
  };
  const Call calls[] = {
      {LWVMAP_TXUV, "grass", 2, 1.0f, true},   {LWVMAP_WGHT, "SW_thick", 1, 2.0f, true},
      {LWVMAP_WGHT, "grass", 1, 3.0f, true},   {LWVMAP_TXUV, "grass", 2, 4.0f, true},
      {LWVMAP_WGHT, "Wet", 1, 5.0f, true},     {LWVMAP_WGHT, "SW_thick", 2, 6.0f, false},
      {LWVMAP_TXUV, "grass", 1, 7.0f, false},  {LWVMAP_WGHT, "SW_thick", 1, 8.0f, true},
      // Names that one found last begins or ends are other maps.
      {LWVMAP_WGHT, "SW_thic", 1, 9.0f, true}, {LWVMAP_WGHT, "SW_thickest", 1, 10.0f, true},
  };
  for (const Call &call : calls) {
    const float values[2] = {call.value, call.value};
    const EDError result = op.pntVMap(op.state, point, call.type, call.name, call.dimension, values);
    EXPECT_EQ(result == EDERR_NONE, call.accepted) << lwidText(call.type) << " " << call.name;
  }
  const Layer &layer = scene.layers[0];
  ASSERT_EQ(layer.vertexMaps.size(), 6u);
  EXPECT_EQ(layer.findVertexMap(LWVMAP_WGHT, "SW_thic")->find(2)[0], 9.0f);
  EXPECT_EQ(layer.findVertexMap(LWVMAP_WGHT, "SW_thickest")->find(2)[0], 10.0f);
  EXPECT_EQ(layer.findVertexMap(LWVMAP_TXUV, "grass")->find(2)[0], 4.0f);
  EXPECT_EQ(layer.findVertexMap(LWVMAP_WGHT, "grass")->find(2)[0], 3.0f);
  EXPECT_EQ(layer.findVertexMap(LWVMAP_WGHT, "SW_thick")->find(2)[0], 8.0f);
  EXPECT_EQ(layer.findVertexMap(LWVMAP_WGHT, "Wet")->find(2)[0], 5.0f);
  EXPECT_EQ(layer.findVertexMap(LWVMAP_WGHT, "Wet")->find(0)[0], 0.5f);
}

}  // namespace
