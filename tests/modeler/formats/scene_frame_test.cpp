// Coordinates at the file boundary: handedness between LWO2 and the
// right-handed formats, the up axis, the unit an FBX file states, and the
// warning for a ground that faces sideways.
#include "formats/scene_frame.h"

#include <gtest/gtest.h>

#include <cmath>

#include "formats/demo_scene.h"
#include "formats/obj_writer.h"
#include "formats/scene_io.h"
#include "modeler/formats/format_test_support.h"
#include "modeler/formats/writer_threads_support.h"

namespace {

std::vector<uint32_t> cornersOf(const Layer &layer, size_t polygon) {
  const ScenePolygon &p = layer.polygons.at(polygon);
  return {layer.cornersOf(p), layer.cornersOf(p) + p.cornerCount};
}

// A tilted quad and a triangle off the origin, a curve, a UV map and a
// morph map: everything a mirror touches or must leave alone.
Scene mixedScene(bool withCurveAndMorph = true) {
  Scene scene;
  Layer &layer = scene.layers.emplace_back();
  layer.number = 1;
  layer.pivot = {0.5, 0, 0.25};
  for (const Position &p : std::vector<Position>{
           {0, 0, 0.5}, {1, 0.125, 0.75}, {1, 0.25, -1.25}, {0, 0.125, -1.5}, {2, 0, 3}}) {
    layer.addPoint(p);
  }
  const int32_t soil = scene.tagIndex("Soil");
  const uint32_t quad[] = {0, 1, 2, 3}, triangle[] = {1, 4, 2}, curve[] = {0, 4, 3};
  layer.addPolygon(LWPOLTYPE_FACE, quad, 4, soil);
  layer.addPolygon(LWPOLTYPE_FACE, triangle, 3, soil);
  if (withCurveAndMorph) layer.addPolygon(LWPOLTYPE_CURV, curve, 3, kNoTag);
  VertexMap &uv = layer.vertexMap(LWVMAP_TXUV, "txuv", 2);
  for (uint32_t point = 0; point < 5; ++point) {
    const float value[] = {0.25f * float(point), 0.5f};
    uv.set(point, value);
  }
  const float offset[] = {0.5f, 1.0f, -2.0f};
  if (withCurveAndMorph) layer.vertexMap(LWID_('M', 'O', 'R', 'F'), "lift", 3).set(4, offset);
  return scene;
}

TEST(Handedness, MirrorNegatesZReversesFacesAndKeepsCurvesAndUvs) {
  const Scene before = mixedScene();
  Scene mirrored = before;
  mirrorHandedness(mirrored);
  const Layer &layer = mirrored.layers[0];
  for (size_t i = 0; i < layer.points.size(); ++i) {
    const Position &p = before.layers[0].points[i];
    EXPECT_EQ(layer.points[i], (Position{p[0], p[1], -p[2]}));
  }
  EXPECT_EQ(layer.pivot, (Position{0.5, 0, -0.25}));
  EXPECT_EQ(cornersOf(layer, 0), (std::vector<uint32_t>{3, 2, 1, 0}));
  EXPECT_EQ(cornersOf(layer, 1), (std::vector<uint32_t>{2, 4, 1}));
  EXPECT_EQ(cornersOf(layer, 2), (std::vector<uint32_t>{0, 4, 3}));
  EXPECT_EQ(layer.vertexMaps[0].entryValues, before.layers[0].vertexMaps[0].entryValues);
  EXPECT_EQ(layer.vertexMaps[1].entryValues, (std::vector<float>{0.5f, 1.0f, 2.0f}));

  mirrorHandedness(mirrored);
  EXPECT_EQ(mirrored.layers[0].points, before.layers[0].points);
  EXPECT_EQ(mirrored.layers[0].corners, before.layers[0].corners);
  EXPECT_EQ(mirrored.layers[0].vertexMaps[1].entryValues,
            before.layers[0].vertexMaps[1].entryValues);
}

// Enough points and polygons to be shared among threads, faces of three to
// five corners between curves: each thread's share is mirrored as one thread
// would, and a face or curve at the edge of a share is no exception.
TEST(Handedness, MirrorOnSeveralThreadsIsTheMirrorOnOne) {
  Scene scene;
  Layer &layer = scene.layers.emplace_back();
  constexpr uint32_t kPoints = 300000;
  for (uint32_t k = 0; k < kPoints; ++k) layer.addPoint({k * 0.5, -(k % 7) * 0.25, k % 11 - 5.0});
  for (uint32_t first = 0; first + 5 <= kPoints; first += 2) {
    const uint32_t corners[] = {first, first + 1, first + 2, first + 3, first + 4};
    const LWID type = first % 1000 == 0 ? LWPOLTYPE_CURV : LWPOLTYPE_FACE;
    layer.addPolygon(type, corners, 3 + first % 3, kNoTag);
  }
  const auto mirroredOn = [&](const char *threads) {
    ScopedWriterThreads scoped(threads);
    Scene mirrored = scene;
    mirrorHandedness(mirrored);
    return mirrored;
  };
  const Scene one = mirroredOn("1");
  const Scene several = mirroredOn("8");
  EXPECT_EQ(several.layers[0].points, one.layers[0].points);
  EXPECT_EQ(several.layers[0].corners, one.layers[0].corners);
  EXPECT_EQ(one.layers[0].points[kPoints - 1], (Position{(kPoints - 1) * 0.5, 0.0, -2.0}));
  EXPECT_EQ(cornersOf(one.layers[0], 1), (std::vector<uint32_t>{6, 5, 4, 3, 2}));
  EXPECT_EQ(cornersOf(one.layers[0], 500), (std::vector<uint32_t>{1000, 1001, 1002, 1003}));
}

TEST(Handedness, Lwo2ToObjToLwo2KeepsPointsAndCornerOrder) {
  ScratchDirectory directory;
  const Scene original = mixedScene(false);  // OBJ has no curves or morph maps
  std::string error;
  ASSERT_TRUE(writeSceneFile(directory.file("ground.lwo"), original, error)) << error;

  Scene fromLwo;
  SceneRead read;
  ASSERT_TRUE(readSceneFile(directory.file("ground.lwo"), ReadOptions{}, fromLwo, read, error))
      << error;
  EXPECT_EQ(read.format->handedness, Handedness::left);
  ASSERT_TRUE(writeSceneFile(directory.file("ground.obj"), fromLwo, Handedness::left, error))
      << error;
  // Mirrored for the write only, and given back exactly.
  EXPECT_EQ(fromLwo.layers[0].points, original.layers[0].points);
  EXPECT_EQ(fromLwo.layers[0].corners, original.layers[0].corners);

  // In the OBJ the same surface, mirrored into its right-handed frame.
  Scene fromObj;
  ASSERT_TRUE(readSceneFile(directory.file("ground.obj"), ReadOptions{}, fromObj, read, error))
      << error;
  EXPECT_EQ(read.format->handedness, Handedness::right);
  EXPECT_EQ(fromObj.layers[0].points[1], (Position{1, 0.125, -0.75}));
  EXPECT_EQ(cornersOf(fromObj.layers[0], 0), (std::vector<uint32_t>{3, 2, 1, 0}));

  ASSERT_TRUE(writeSceneFile(directory.file("again.lwo"), fromObj, Handedness::right, error))
      << error;
  Scene again;
  ASSERT_TRUE(readSceneFile(directory.file("again.lwo"), again, error)) << error;
  EXPECT_EQ(again.layers[0].points, original.layers[0].points);
  EXPECT_EQ(again.layers[0].corners, original.layers[0].corners);
  const VertexMap *uv = again.layers[0].findVertexMap(LWVMAP_TXUV, "txuv");
  ASSERT_NE(uv, nullptr);
  for (uint32_t point = 0; point < 5; ++point) {
    const float *value = uv->find(point);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value[0], original.layers[0].vertexMaps[0].find(point)[0]);
  }
}

// Each file goes to a folder of its own under the same name, since an OBJ
// names its material library after itself.
TEST(Handedness, SameHandedWritesAreTheWritersOwnBytes) {
  ScratchDirectory direct, table;
  Scene scene = mixedScene(false);
  std::string error;
  ASSERT_TRUE(writeObjFile(direct.file("grass.obj"), scene, error)) << error;
  ASSERT_TRUE(writeSceneFile(table.file("grass.obj"), scene, Handedness::right, error)) << error;
  EXPECT_EQ(fileBytes(table.file("grass.obj")), fileBytes(direct.file("grass.obj")));
}

TEST(UpAxis, ZUpTurnsYUpWithoutMirroring) {
  Scene scene = mixedScene();
  const Position before = scene.layers[0].points[4];
  const std::vector<uint32_t> corners = scene.layers[0].corners;
  reorient(scene, kZUpFrame);
  EXPECT_EQ(scene.layers[0].points[4], (Position{before[0], before[2], -before[1]}));
  EXPECT_EQ(scene.layers[0].corners, corners);

  // A frame that mirrors (x taken as -x) turns each face over as well.
  AxisFrame mirroring;
  mirroring.right.sign = -1;
  reorient(scene, mirroring);
  EXPECT_EQ(cornersOf(scene.layers[0], 0), (std::vector<uint32_t>{3, 2, 1, 0}));
  EXPECT_EQ(cornersOf(scene.layers[0], 2), (std::vector<uint32_t>{0, 4, 3}));
}

// A 4 m square ground made Z up, as PLY and STL files come from Blender.
const char kZUpGroundPly[] = R"(ply
format ascii 1.0
element vertex 4
property float x
property float y
property float z
element face 1
property list uchar int vertex_indices
end_header
-2 -2 0
2 -2 0
2 2 0
-2 2 0
4 0 1 2 3
)";

TEST(UpAxis, UpZTurnsAGroundThatDoesNotStateItsAxisAndTheWarningGoes) {
  ScratchDirectory directory;
  const std::string path = directory.file("ground.ply");
  writeText(path, kZUpGroundPly);
  struct Case {
    UpAxis up;
    Position firstPoint;
    bool sideways;
  };
  for (const Case &c : {Case{UpAxis::y, {-2, -2, 0}, true}, Case{UpAxis::z, {-2, 0, 2}, false}}) {
    SCOPED_TRACE(c.up == UpAxis::y ? "--up y" : "--up z");
    ReadOptions options;
    options.up = c.up;
    Scene scene;
    SceneRead read;
    std::string error;
    ASSERT_TRUE(readSceneFile(path, options, scene, read, error)) << error;
    EXPECT_EQ(read.turnedUp, c.up == UpAxis::z);
    EXPECT_EQ(scene.layers[0].points[0], c.firstPoint);
    const std::string warning = sidewaysWarning(scene.layers[0], path);
    EXPECT_EQ(!warning.empty(), c.sideways) << warning;
    if (c.sideways) {
      EXPECT_EQ(warning, "warning: " + path +
                             ": 1 of 1 selected polygons, 100% of their area, face sideways, so "
                             "the grass grows along the ground, not up; a ground made Z up "
                             "needs --up z");
    }
  }
}

// --up z turns only files that leave their axis open; a format that defines
// or states its axis reads as without it, and the read says --up was ignored.
TEST(UpAxis, UpZIsIgnoredWithANoteForFormatsThatStateTheirAxis) {
  ScratchDirectory directory;
  const std::string ply = directory.file("ground.ply");
  writeText(ply, kZUpGroundPly);
  const std::string lwo = directory.file("ground.lwo"), glb = directory.file("ground.glb");
  std::string error;
  for (const std::string &path : {lwo, glb}) {
    ASSERT_TRUE(writeSceneFile(path, makeDemoScene(), error)) << error;
  }
  const std::string fbx = SWARDSMITH_TEST_DATA "/blender_ground.fbx";
  struct Case {
    std::string path;
    const char *note;  // "" where --up z applies
  };
  for (const Case &c : {
           Case{lwo, ": --up z is ignored: LWO2 files are Y up by their format's definition"},
           Case{glb, ": --up z is ignored: glTF 2.0 files are Y up by their format's definition"},
           Case{fbx, ": --up z is ignored: FBX files state their own up axis, which is turned Y "
                     "up as they are read"},
           Case{ply, ""},
       }) {
    SCOPED_TRACE(c.path);
    Scene turned, plain;
    SceneRead read, plainRead;
    ReadOptions upZ;
    upZ.up = UpAxis::z;
    ASSERT_TRUE(readSceneFile(c.path, upZ, turned, read, error)) << error;
    ASSERT_TRUE(readSceneFile(c.path, ReadOptions{}, plain, plainRead, error)) << error;
    EXPECT_EQ(ignoredUpNote(c.path, plainRead), "");
    if (*c.note == '\0') {
      EXPECT_FALSE(read.upIgnored);
      EXPECT_NE(turned.layers[0].points, plain.layers[0].points);
      EXPECT_EQ(ignoredUpNote(c.path, read), "");
    } else {
      EXPECT_TRUE(read.upIgnored);
      EXPECT_EQ(turned.layers[0].points, plain.layers[0].points);
      EXPECT_EQ(read.turnedUp, plainRead.turnedUp);
      EXPECT_EQ(ignoredUpNote(c.path, read), c.path + c.note);
    }
  }
}

TEST(UpAxis, SidewaysCountsOnlySelectedFacesAndNeedsAMajority) {
  Scene scene;
  Layer &layer = scene.layers.emplace_back();
  // Two walls (normals along x and z), one floor and one slope of 40 degrees.
  for (const Position &p : std::vector<Position>{{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1},
                                                 {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}) {
    layer.addPoint(p);
  }
  const uint32_t wallX[] = {0, 1, 2, 3}, wallZ[] = {0, 4, 5, 1}, floor[] = {0, 3, 4};
  layer.addPolygon(LWPOLTYPE_FACE, wallX, 4, kNoTag);
  layer.addPolygon(LWPOLTYPE_FACE, wallZ, 4, kNoTag);
  layer.addPolygon(LWPOLTYPE_FACE, floor, 3, kNoTag);
  const double rise = std::tan(40 * M_PI / 180);
  const uint32_t base = layer.addPoint({1, 0, 1});
  const uint32_t top = layer.addPoint({2, rise, 1});
  const uint32_t back = layer.addPoint({2, rise, 0});
  const uint32_t slope[] = {4, base, top, back};
  layer.addPolygon(LWPOLTYPE_FACE, slope, 4, kNoTag);

  FacingCount count = countSidewaysFaces(layer);
  EXPECT_EQ(count.sideways, 2u);
  EXPECT_EQ(count.selected, 4u);
  EXPECT_DOUBLE_EQ(count.sidewaysArea, 2.0);
  EXPECT_NEAR(count.selectedArea, 2.5 + 1 / std::cos(40 * M_PI / 180), 1e-12);
  EXPECT_NE(sidewaysWarning(layer, "g.obj"), "");  // 2 of 3.8 square units

  layer.polygons[0].selected = false;  // 1 of 2.8 square units: not most
  count = countSidewaysFaces(layer);
  EXPECT_EQ(count.selected, 3u);
  EXPECT_EQ(sidewaysWarning(layer, "g.obj"), "");
  layer.polygons[0].selected = true;

  // Where --up does not apply, the warning does not suggest it.
  for (const char *file : {"g.glb", "g.fbx", "g.LWO"}) {
    SCOPED_TRACE(file);
    const std::string warning = sidewaysWarning(layer, file);
    EXPECT_EQ(warning.find("needs --up z"), std::string::npos) << warning;
    EXPECT_NE(warning.find("; --up does not apply to "), std::string::npos) << warning;
    EXPECT_NE(warning.find(" files, which state their axis: check the ground's orientation"),
              std::string::npos)
        << warning;
  }
}

// Grass already grown on a ground: most polygons stand up, but the ground's
// area lies flat, so the ground is not taken for one made Z up.
TEST(UpAxis, ThinUprightBladesDoNotOutweighTheGround) {
  Scene scene;
  Layer &layer = scene.layers.emplace_back();
  const uint32_t a = layer.addPoint({0, 0, 0}), b = layer.addPoint({0, 0, 4}),
                 c = layer.addPoint({4, 0, 4}), d = layer.addPoint({4, 0, 0});
  const uint32_t ground[] = {a, b, c, d};
  layer.addPolygon(LWPOLTYPE_FACE, ground, 4, kNoTag);
  for (int i = 0; i < 50; ++i) {
    const double x = 0.05 * i;
    const uint32_t p = layer.addPoint({x, 0, 1}), q = layer.addPoint({x + 0.01, 0, 1}),
                   r = layer.addPoint({x + 0.01, 0.3, 1}), s = layer.addPoint({x, 0.3, 1});
    const uint32_t blade[] = {p, q, r, s};
    layer.addPolygon(LWPOLTYPE_FACE, blade, 4, kNoTag);
  }
  const FacingCount count = countSidewaysFaces(layer);
  EXPECT_EQ(count.sideways, 50u);
  EXPECT_EQ(count.selected, 51u);
  EXPECT_EQ(sidewaysWarning(layer, "grown.lwo"), "");
}

Bounds boundsOf(const std::string &path, SceneRead &read) {
  Scene scene;
  std::string error;
  EXPECT_TRUE(readSceneFile(path, ReadOptions{}, scene, read, error)) << error;
  return scene.layers.empty() ? Bounds{} : layerBounds(scene.layers[0]);
}

// Blender's FBX export with default options writes its 4 m plane as 400
// centimetres; with Z up chosen at export the file states that too.
TEST(UnitScale, BlenderFbxGroundsComeInMetresAndYUp) {
  for (const char *name : {"blender_ground.fbx", "blender_ground_z_up.fbx"}) {
    SCOPED_TRACE(name);
    SceneRead read;
    const Bounds bounds = boundsOf(std::string(SWARDSMITH_TEST_DATA "/") + name, read);
    EXPECT_TRUE(read.unitStated);
    EXPECT_DOUBLE_EQ(read.metresPerUnit, 0.01);
    EXPECT_EQ(unitText(read), "metres, scaled by 0.01 from the file's unit");
    for (size_t axis : {0u, 2u}) {
      EXPECT_NEAR(bounds.min[axis], -2, 1e-6);
      EXPECT_NEAR(bounds.max[axis], 2, 1e-6);
    }
    EXPECT_NEAR(bounds.min[1], 0, 1e-6);
    EXPECT_NEAR(bounds.max[1], 0, 1e-6);
  }
}

TEST(UnitScale, FormatsThatStateNoUnitAreTakenAsMetresUnscaled) {
  ScratchDirectory directory;
  writeText(directory.file("ground.ply"), kZUpGroundPly);
  SceneRead read;
  const Bounds bounds = boundsOf(directory.file("ground.ply"), read);
  EXPECT_FALSE(read.unitStated);
  EXPECT_EQ(read.metresPerUnit, 1);
  EXPECT_EQ(unitText(read), "metres, assumed: the file states no unit");
  EXPECT_EQ(bounds.max, (Position{2, 2, 0}));
}

}  // namespace
