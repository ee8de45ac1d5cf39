/*
 * Drives the mesh edit callbacks as a tool would, through the op table and its state pointer, then
 * looks at the scene underneath to see what they did. The fixture builds a known two-layer scene,
 * a test lays a MeshEditState over it, and the scan helpers turn callback-style scans into
 * vectors. Ids come from a scan or from an addition, so a test obtains them first and passes them
 * back to the same edit state. Expected indices follow the order in which SetUp adds points and
 * polygons, with new elements numbered after those.
 */
#include "scene/edit_state.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Foreground (layer 1):            Background (layer 2):
//   p0 (0,0,0)  p1 (1,0,0)           b0 (0,0,0) b1 (1,0,0) b2 (0,0,1)
//   p2 (1,0,1)  p3 (0,0,1)           one triangle, selected
//   p4 (2,0,0)  p5 (3,0,0)
// polygons, in file order:
//   0 quad p0 p1 p2 p3, "Ground", selected
//   1 triangle p1 p4 p2, "Rock", not selected
//   2 curve p4 p5 (CURV), selected
//   3 two-corner FACE p4 p5, selected
// Weight map "Wet": p0 = 0.25, p2 = 0.75; the background has its own "Wet": b1 = 0.5.
class EditStateTest : public ::testing::Test {
 protected:
  // Order matters: points and polygons are known by the position at which they were added, so p4
  // is index 4 and the "Rock" triangle is polygon 1. Inserting something in between shifts the
  // numbers the tests expect.
  void SetUp() override {
    Layer &fg = scene.layers.emplace_back();
    fg.number = 1;
    for (const Position &p : std::vector<Position>{
             {0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {2, 0, 0}, {3, 0, 0}}) {
      fg.addPoint(p);
    }
    const uint32_t quad[] = {0, 1, 2, 3};
    const uint32_t triangle[] = {1, 4, 2};
    const uint32_t pair[] = {4, 5};
    fg.addPolygon(LWPOLTYPE_FACE, quad, 4, scene.tagIndex("Ground"));
    fg.addPolygon(LWPOLTYPE_FACE, triangle, 3, scene.tagIndex("Rock"));
    // A polygon is selected when it is added, so this one is cleared by hand; that leaves 3 of the
    // 4 selected.
    fg.polygons[1].selected = false;
    // Without a tag there is no surface name to report, and a scan gives "Default" for this
    // polygon and the next.
    fg.addPolygon(LWPOLTYPE_CURV, pair, 2, kNoTag);
    fg.addPolygon(LWPOLTYPE_FACE, pair, 2, kNoTag);
    const float quarter = 0.25f, threeQuarters = 0.75f, half = 0.5f;
    // Asking again for the same type and name returns the map made the first time, so both values
    // land in one map. The other four points have no entry in it.
    fg.vertexMap(LWVMAP_WGHT, "Wet", 1).set(0, &quarter);
    fg.vertexMap(LWVMAP_WGHT, "Wet", 1).set(2, &threeQuarters);

    Layer &bg = scene.layers.emplace_back();
    bg.number = 2;
    for (const Position &p : std::vector<Position>{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}) bg.addPoint(p);
    const uint32_t tri[] = {0, 1, 2};
    bg.addPolygon(LWPOLTYPE_FACE, tri, 3, kNoTag);
    // The value sits on point 1, where the foreground's map has none, so a lookup that reads the
    // wrong layer gives a different answer.
    bg.vertexMap(LWVMAP_WGHT, "Wet", 1).set(1, &half);
  }

  // These index by position, not by layer number: the foreground is number 1 at index 0. Both
  // accessors depend on SetUp adding the foreground first.
  Layer &fg() { return scene.layers[0]; }
  Layer &bg() { return scene.layers[1]; }

  Scene scene;
};

// Holds copies, with the surface name as a string of its own, so the results do not depend on how
// long the scan's info lasts.
struct ScannedPolygon {
  LWPolID id;
  int flags;
  int corners;
  std::string surface;
  LWID type;
};

// The untyped data pointer must be the vector that scanPolygons passes. Returning EDERR_NONE keeps
// the scan going; another value would end it early.
EDError collectPolygon(void *data, const EDPolygonInfo *info) {
  static_cast<std::vector<ScannedPolygon> *>(data)->push_back(
      {info->pol, info->flags, info->numPnts, info->surface, info->type});
  return EDERR_NONE;
}

// The copy is shallow: vmapVec still points at storage outside this vector, so it is good only as
// long as that storage is.
EDError collectPoint(void *data, const EDPointInfo *info) {
  static_cast<std::vector<EDPointInfo> *>(data)->push_back(*info);
  return EDERR_NONE;
}

// Layers is a mask of OPLYR bits. For a single layer, element i of the result is polygon i of that
// layer, which lets tests pick an id by file position.
std::vector<ScannedPolygon> scanPolygons(MeshEditOp &op, int layers) {
  std::vector<ScannedPolygon> seen;
  op.polyScan(op.state, collectPolygon, &seen, layers);
  return seen;
}

// With both layer bits set the foreground's points come first, so background point k is found at
// the foreground's count plus k.
std::vector<EDPointInfo> scanPoints(MeshEditOp &op, int layers) {
  std::vector<EDPointInfo> seen;
  op.pointScan(op.state, collectPoint, &seen, layers);
  return seen;
}

// Layer bits add up: 4 foreground polygons and 1 background polygon make 5.
TEST_F(EditStateTest, CountsFollowLayersAndSelection) {
  MeshEditState edit(scene, fg(), &bg());
  MeshEditOp &op = *edit.op();
  EXPECT_EQ(op.polyCount(op.state, OPLYR_FG, EDCOUNT_ALL), 4);
  EXPECT_EQ(op.polyCount(op.state, OPLYR_FG, EDCOUNT_SELECT), 3);  // any type, if selected
  EXPECT_EQ(op.polyCount(op.state, OPLYR_BG, EDCOUNT_ALL), 1);
  EXPECT_EQ(op.polyCount(op.state, OPLYR_FG | OPLYR_BG, EDCOUNT_ALL), 5);
  EXPECT_EQ(op.pointCount(op.state, OPLYR_FG, EDCOUNT_ALL), 6);
  EXPECT_EQ(op.pointCount(op.state, OPLYR_BG, EDCOUNT_ALL), 3);
  // Selected polygons do not make their corners count as selected points.
  EXPECT_EQ(op.pointCount(op.state, OPLYR_FG, EDCOUNT_SELECT), 0);

  // A missing background counts as an empty layer rather than as an error.
  MeshEditState noBackground(scene, fg(), nullptr);
  MeshEditOp &alone = *noBackground.op();
  EXPECT_EQ(alone.polyCount(alone.state, OPLYR_BG, EDCOUNT_ALL), 0);
  EXPECT_EQ(alone.pointCount(alone.state, OPLYR_BG, EDCOUNT_ALL), 0);
}

TEST_F(EditStateTest, ScansVisitFileOrderWithEveryField) {
  MeshEditState edit(scene, fg(), &bg());
  MeshEditOp &op = *edit.op();
  const auto polygons = scanPolygons(op, OPLYR_FG);
  ASSERT_EQ(polygons.size(), 4u);
  // Indexed by file position: only polygon 1, cleared in SetUp, lacks the select flag.
  const int expectedFlags[] = {EDDF_SELECT, 0, EDDF_SELECT, EDDF_SELECT};
  const int expectedCorners[] = {4, 3, 2, 2};
  const char *expectedSurface[] = {"Ground", "Rock", "Default", "Default"};
  const LWID expectedType[] = {LWPOLTYPE_FACE, LWPOLTYPE_FACE, LWPOLTYPE_CURV, LWPOLTYPE_FACE};
  for (size_t i = 0; i < polygons.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(polygons[i].flags, expectedFlags[i]);
    EXPECT_EQ(polygons[i].corners, expectedCorners[i]);
    EXPECT_EQ(polygons[i].surface, expectedSurface[i]);
    EXPECT_EQ(polygons[i].type, expectedType[i]);
  }
  // The corners a scan hands out are the points' own ids, in corner order.
  const EDPolygonInfo *quad = op.polyInfo(op.state, polygons[0].id);
  ASSERT_NE(quad, nullptr);
  // The x coordinates of p0, p1, p2 and p3 in corner order. The quad's info is still read after
  // calls to pointInfo, so polyInfo's result has to survive them.
  const double expectedX[] = {0, 1, 1, 0};
  for (int i = 0; i < 4; ++i) {
    const LWPntID corner = quad->points[i];
    const EDPointInfo *point = op.pointInfo(op.state, corner);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->position[0], expectedX[i]);
    EXPECT_EQ(point->flags, 0);
  }

  const auto points = scanPoints(op, OPLYR_FG | OPLYR_BG);
  // 6 foreground points plus 3 background points; index 7 is therefore 6 + 1, the background's b1.
  ASSERT_EQ(points.size(), 9u);
  EXPECT_EQ(points[5].position[0], 3.0);  // the foreground first
  EXPECT_EQ(points[7].position[0], 1.0);  // then the background, b1
  EXPECT_EQ(scanPolygons(op, OPLYR_BG).size(), 1u);
}

TEST_F(EditStateTest, ScanStopsAtTheFirstErrorAndSkipsWhatItAdds) {
  MeshEditState edit(scene, fg(), nullptr);
  MeshEditOp &op = *edit.op();
  // The callbacks are lambdas without captures, so that they convert to plain function pointers;
  // what they need travels through the data pointer.
  struct Counter {
    MeshEditOp *op;
    int visits = 0;
  } counter{&op};
  auto addWhileScanning = [](void *data, const EDPointInfo *) -> EDError {
    auto &c = *static_cast<Counter *>(data);
    const double p[3] = {9, 9, 9};
    c.op->addPoint(c.op->state, p);
    // A guard: a scan that followed its own additions would never run out of points, so the
    // hundredth visit ends it with 7 and the test fails instead of hanging.
    return ++c.visits == 100 ? 7 : EDERR_NONE;
  };
  EXPECT_EQ(op.pointScan(op.state, addWhileScanning, &counter, OPLYR_FG), EDERR_NONE);
  EXPECT_EQ(counter.visits, 6);  // the six points there when the scan began
  // The 5 is an arbitrary nonzero code. The scan must stop on it and hand the same value back,
  // after 2 of the 4 polygons.
  auto stopAtSecond = [](void *data, const EDPolygonInfo *) -> EDError {
    return ++*static_cast<int *>(data) == 2 ? 5 : EDERR_NONE;
  };
  int visits = 0;
  EXPECT_EQ(op.polyScan(op.state, stopAtSecond, &visits, OPLYR_FG), 5);
  EXPECT_EQ(visits, 2);
}

TEST_F(EditStateTest, NormalFromFirstSecondAndLastVertices) {
  struct Case {
    const char *name;
    std::vector<Position> corners;
    int result;
    double normal[3];
  };
  // For the tilted triangle (4,0,0) x (0,4,4) = (0,-16,16), whose length is 16 times the root of
  // 2, which leaves (0,-s,s).
  const double s = 1.0 / std::sqrt(2.0);
  // The edges run from the first corner to the second and to the last. For the bent quad that is
  // (2,0,0) x (0,0,2) = (0,-4,0), so (5,7,3) has no say. In the last case the product of two 1e308
  // edges overflows to infinity, and the answer is 0 as for a polygon without area.
  const std::vector<Case> cases = {
      // (1,0,0) x (0,0,1) = (0,-1,0)
      {"square", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, 1, {0, -1, 0}},
      {"reversed square", {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}, 1, {0, 1, 0}},
      // the middle corners do not count: a bent quad gives the normal of v0, v1, vlast
      {"bent quad", {{0, 0, 0}, {2, 0, 0}, {5, 7, 3}, {0, 0, 2}}, 1, {0, -1, 0}},
      {"large tilted triangle", {{0, 0, 0}, {4, 0, 0}, {0, 4, 4}}, 1, {0, -s, s}},
      {"collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, 0, {0, 0, 0}},
      {"coincident", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 0, {0, 0, 0}},
      {"two corners", {{0, 0, 0}, {1, 0, 0}}, 0, {0, 0, 0}},
      {"one corner", {{0, 0, 0}}, 0, {0, 0, 0}},
      {"not finite", {{0, 0, 0}, {1e308, 0, 0}, {0, 0, 1e308}}, 0, {0, 0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A scene of its own for each case, so the polygon under test is the only one and the scan's
    // first id is its id.
    Scene one;
    Layer &layer = one.layers.emplace_back();
    std::vector<uint32_t> indices;
    for (const Position &p : c.corners) indices.push_back(layer.addPoint(p));
    layer.addPolygon(LWPOLTYPE_FACE, indices.data(), uint32_t(indices.size()), kNoTag);
    MeshEditState edit(one, layer, nullptr);
    MeshEditOp &op = *edit.op();
    const LWPolID id = scanPolygons(op, OPLYR_FG).at(0).id;
    // Starts at 7 so that a failing call is seen to write zeros and not just to leave the array
    // alone.
    double normal[3] = {7, 7, 7};
    EXPECT_EQ(op.polyNormal(op.state, id, normal), c.result);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(normal[i], c.normal[i], 1e-15) << i;
  }
}

// Ids returned by addPoint and addFace can be used at once by later calls in the same edit, before
// anything closes it.
TEST_F(EditStateTest, AdditionsGoToTheForegroundInCallOrder) {
  MeshEditState edit(scene, fg(), &bg());
  MeshEditOp &op = *edit.op();
  const double a[3] = {5, 0, 0}, b[3] = {6, 0, 0}, c[3] = {6, 1, 0};
  // The foreground already has points 0 to 5, so these three become 6, 7 and 8; the new face
  // becomes polygon 4.
  const LWPntID pa = op.addPoint(op.state, a);
  const LWPntID pb = op.addPoint(op.state, b);
  const LWPntID pc = op.addPoint(op.state, c);
  const LWPntID corners[] = {pa, pb, pc};
  const LWPolID face = op.addFace(op.state, "grass", 3, corners);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(op.polTag(op.state, face, LWPTAG_COLR, "Green"), EDERR_NONE);
  const float uv[2] = {0.5f, 1.0f}, weight = 0.25f, seam[2] = {1.0f, 1.0f};
  // The map does not exist yet; setting its first value makes it with the dimension given here.
  EXPECT_EQ(op.pntVMap(op.state, pc, LWVMAP_TXUV, "grass", 2, uv), EDERR_NONE);
  EXPECT_EQ(op.pntVMap(op.state, pa, LWVMAP_WGHT, "SW_thick", 1, &weight), EDERR_NONE);
  // Same map name as above but stored apart, for point pc as a corner of this one face.
  EXPECT_EQ(op.pntVPMap(op.state, pc, face, LWVMAP_TXUV, "grass", 2, seam), EDERR_NONE);

  EXPECT_EQ(edit.pointsAdded(), 3u);
  EXPECT_EQ(edit.polygonsAdded(), 1u);
  ASSERT_EQ(fg().points.size(), 9u);
  EXPECT_EQ(fg().points[6], (Position{5, 0, 0}));
  EXPECT_EQ(fg().points[8], (Position{6, 1, 0}));
  EXPECT_EQ(bg().points.size(), 3u);
  ASSERT_EQ(fg().polygons.size(), 5u);
  const ScenePolygon &added = fg().polygons[4];
  EXPECT_EQ(added.type, LWPOLTYPE_FACE);
  EXPECT_FALSE(added.selected);  // grass never joins the selection it grew on
  // Polygons hold indices into the scene's tag list, not names.
  EXPECT_EQ(scene.tags[size_t(added.surfaceTag)], "grass");
  EXPECT_EQ(scene.tags[size_t(added.colourTag)], "Green");
  EXPECT_NE(scene.findSurface("grass"), nullptr);
  EXPECT_EQ(std::vector<uint32_t>(fg().cornersOf(added), fg().cornersOf(added) + 3),
            (std::vector<uint32_t>{6, 7, 8}));
  const VertexMap *uvMap = fg().findVertexMap(LWVMAP_TXUV, "grass");
  ASSERT_NE(uvMap, nullptr);
  // One entry although the layer has nine points: a map holds just the points that were given a
  // value.
  ASSERT_EQ(uvMap->size(), 1u);
  EXPECT_EQ(uvMap->pointOf(0), 8u);
  EXPECT_EQ(fg().findVertexMap(LWVMAP_WGHT, "SW_thick")->find(6)[0], 0.25f);
  const DiscontinuousMap *seams = fg().findDiscontinuousMap(LWVMAP_TXUV, "grass");
  ASSERT_NE(seams, nullptr);
  // Looked up by point and polygon together: point 8 is pc, polygon 4 the new face.
  EXPECT_EQ(seams->find(8, 4)[0], 1.0f);
}

// A surface the build creates takes the colour its first COLR tag names; a
// surface the scene had keeps its own, and a tag that names no colour leaves
// the default.
TEST_F(EditStateTest, NewSurfacesTakeTheColourTheirColourTagNames) {
  // SetUp made just the tag "Ground". This makes the surface itself, before the edit begins, so it
  // counts as one the scene had.
  scene.surface("Ground").colour = {0.35f, 0.25f, 0.15f};
  MeshEditState edit(scene, fg(), &bg());
  MeshEditOp &op = *edit.op();
  const double a[3] = {5, 0, 0}, b[3] = {6, 0, 0}, c[3] = {6, 1, 0};
  // A braced list is evaluated from left to right, so the points are added in the order a, b, c.
  const LWPntID corners[] = {op.addPoint(op.state, a), op.addPoint(op.state, b),
                             op.addPoint(op.state, c)};
  struct Case {
    const char *surface;
    const char *tags[2];  // set in turn on two of its polygons
    std::array<float, 3> colour;
  };
  const Surface defaults;
  // The first tag decides: "Red" after "Green" changes nothing, and "Green" after the unknown
  // "Meadow" comes too late. The "moss" case shows that letter case is ignored.
  const Case cases[] = {
      {"grass", {"Green", "Red"}, {72 / 255.0f, 186 / 255.0f, 58 / 255.0f}},
      {"moss", {"gREEN", "Green"}, {72 / 255.0f, 186 / 255.0f, 58 / 255.0f}},
      {"Ground", {"Green", "Green"}, {0.35f, 0.25f, 0.15f}},
      {"stems", {"Meadow", "Green"}, defaults.colour},
  };
  for (const Case &run : cases) {
    SCOPED_TRACE(run.surface);
    for (const char *tag : run.tags) {
      const LWPolID face = op.addFace(op.state, run.surface, 3, corners);
      ASSERT_EQ(op.polTag(op.state, face, LWPTAG_COLR, tag), EDERR_NONE);
    }
    ASSERT_NE(scene.findSurface(run.surface), nullptr);
    // Checked after both tags have been set, so a second tag that overwrote the colour would be
    // noticed.
    EXPECT_EQ(scene.findSurface(run.surface)->colour, run.colour);
  }
}

TEST_F(EditStateTest, IdsThatNameNothingAreRefused) {
  MeshEditState edit(scene, fg(), &bg());
  MeshEditOp &op = *edit.op();
  // Real ids of the background: they can be read through the callbacks but not edited or built
  // upon.
  const LWPntID backgroundPoint = scanPoints(op, OPLYR_BG).at(0).pnt;
  const LWPolID backgroundPolygon = scanPolygons(op, OPLYR_BG).at(0).id;
  const LWPntID foregroundPoint = scanPoints(op, OPLYR_FG).at(0).pnt;
  const auto bogusPoint = reinterpret_cast<LWPntID>(uintptr_t{12345});
  const auto bogusPolygon = reinterpret_cast<LWPolID>(uintptr_t{1} << 50);

  EXPECT_EQ(op.pointInfo(op.state, bogusPoint), nullptr);
  EXPECT_EQ(op.pointInfo(op.state, nullptr), nullptr);
  EXPECT_EQ(op.polyInfo(op.state, bogusPolygon), nullptr);
  double normal[3];
  EXPECT_EQ(op.polyNormal(op.state, bogusPolygon, normal), 0);
  // One corner from another layer is enough to refuse the whole face.
  const LWPntID mixed[] = {foregroundPoint, backgroundPoint, foregroundPoint};
  EXPECT_EQ(op.addFace(op.state, "grass", 3, mixed), nullptr);
  const LWPntID bogus[] = {foregroundPoint, bogusPoint, foregroundPoint};
  EXPECT_EQ(op.addFace(op.state, "grass", 3, bogus), nullptr);
  EXPECT_EQ(op.addFace(op.state, "grass", 0, mixed), nullptr);
  const float value = 1.0f;
  EXPECT_NE(op.pntVMap(op.state, backgroundPoint, LWVMAP_WGHT, "w", 1, &value), EDERR_NONE);
  EXPECT_NE(op.polTag(op.state, backgroundPolygon, LWPTAG_COLR, "Green"), EDERR_NONE);
  // A map keeps the dimension it was made with.
  EXPECT_NE(op.pntVMap(op.state, foregroundPoint, LWVMAP_WGHT, "Wet", 2, &value), EDERR_NONE);
  // A refused call leaves nothing behind: no polygon, and no empty map "w" in the background.
  EXPECT_EQ(fg().polygons.size(), 4u);
  EXPECT_EQ(bg().vertexMaps.size(), 1u);
  EXPECT_EQ(edit.polygonsAdded(), 0u);
}

TEST_F(EditStateTest, ChosenMapValuesReachPointInfoInTheirOwnLayer) {
  MeshEditState edit(scene, fg(), &bg());
  MeshEditOp &op = *edit.op();
  const auto fgPoints = scanPoints(op, OPLYR_FG);
  const auto bgPoints = scanPoints(op, OPLYR_BG);
  EXPECT_EQ(op.pointInfo(op.state, fgPoints[0].pnt)->vmapVec, nullptr);  // nothing chosen yet

  // Called with a null point, this chooses the map that later infos report. The result tells
  // whether such a map exists, 0.25 at p0 being the first value read through it.
  EXPECT_NE(op.pointVSet(op.state, nullptr, LWVMAP_WGHT, "Wet"), nullptr);
  const float *p0 = op.pointInfo(op.state, fgPoints[0].pnt)->vmapVec;
  ASSERT_NE(p0, nullptr);
  EXPECT_EQ(*p0, 0.25f);
  EXPECT_EQ(*op.pointInfo(op.state, fgPoints[2].pnt)->vmapVec, 0.75f);
  // A point without an entry gives null, which differs from a stored zero.
  EXPECT_EQ(op.pointInfo(op.state, fgPoints[1].pnt)->vmapVec, nullptr);  // no value there
  EXPECT_EQ(*op.pointInfo(op.state, bgPoints[1].pnt)->vmapVec, 0.5f);
  EXPECT_EQ(op.pointInfo(op.state, bgPoints[0].pnt)->vmapVec, nullptr);
  // Scans carry the chosen map too.
  EXPECT_EQ(*scanPoints(op, OPLYR_FG)[2].vmapVec, 0.75f);

  // The same name of another type is another map.
  EXPECT_EQ(op.pointVSet(op.state, nullptr, LWVMAP_TXUV, "Wet"), nullptr);
  // Choosing a map that does not exist still replaces the earlier choice, so the weight at p0 is
  // no longer reported.
  EXPECT_EQ(op.pointInfo(op.state, fgPoints[0].pnt)->vmapVec, nullptr);
  // A map chosen before the tool makes it is read once it exists.
  EXPECT_EQ(op.pointVSet(op.state, nullptr, LWVMAP_WGHT, "SW_thick"), nullptr);
  const float weight = 0.125f;
  op.pntVMap(op.state, fgPoints[3].pnt, LWVMAP_WGHT, "SW_thick", 1, &weight);
  // The choice is kept by type and name, so the new map is found without choosing it again.
  EXPECT_EQ(*op.pointInfo(op.state, fgPoints[3].pnt)->vmapVec, 0.125f);
}

}  // namespace
