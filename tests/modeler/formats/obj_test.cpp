/*
 * Checks that OBJ text becomes the expected Scene, that a Scene written as OBJ comes back with its
 * points, corners, UVs and surfaces, and that bad input is refused without side effects. Malformed
 * text is parsed straight from memory, while round trips write into a scratch directory and read
 * the result into a second Scene. The reader returns one layer and names its UV map "txuv", so
 * comparisons look up the source map under its own name and count points on through the layers.
 * Corner values are compared through small helpers that resolve a corner to its points, its
 * surface name or its UV.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "formats/obj_reader.h"
#include "formats/obj_writer.h"
#include "modeler/formats/format_test_support.h"

namespace {

std::vector<uint32_t> cornersOf(const Layer &layer, uint32_t polygon) {
  const ScenePolygon &record = layer.polygons[polygon];
  // The two pointers select the vector's range constructor, so the result is a copy of the
  // polygon's cornerCount indices, in order.
  return {layer.cornersOf(record), layer.cornersOf(record) + record.cornerCount};
}

std::string surfaceOf(const Scene &scene, const ScenePolygon &polygon) {
  return polygon.surfaceTag == kNoTag ? "" : scene.tags[size_t(polygon.surfaceTag)];
}

// The corner's UV as a renderer sees it: the per-polygon value, else the point's.
std::vector<float> cornerUv(const Layer &layer, const std::string &map, uint32_t point,
                            uint32_t polygon) {
  // Either map may be absent, and a per-polygon map holds no entry for a corner without a seam, so
  // both cases fall through to the point's value. With neither value the result is an empty
  // vector, which differs from a UV of 0, 0.
  const DiscontinuousMap *perPolygon = layer.findDiscontinuousMap(LWVMAP_TXUV, map);
  const float *uv = perPolygon ? perPolygon->find(point, polygon) : nullptr;
  const VertexMap *perPoint = layer.findVertexMap(LWVMAP_TXUV, map);
  if (!uv && perPoint) uv = perPoint->find(point);
  return uv ? std::vector<float>{uv[0], uv[1]} : std::vector<float>{};
}

TEST(ObjReader, KeepsFacesCornerOrderSurfacesAndPerCornerUvs) {
  Scene scene;
  std::string error;
  ASSERT_TRUE(readObjFile(SWARDSMITH_TEST_DATA "/seam_quads.obj", scene, error)) << error;
  ASSERT_EQ(scene.layers.size(), 1u);
  const Layer &layer = scene.layers[0];
  EXPECT_EQ(layer.name, "Ground");
  ASSERT_EQ(layer.points.size(), 6u);
  EXPECT_EQ(layer.points[2], (Position{1, 0, 1}));
  ASSERT_EQ(layer.polygons.size(), 4u);
  EXPECT_EQ(cornersOf(layer, 0), (std::vector<uint32_t>{0, 3, 2, 1}));
  EXPECT_EQ(cornersOf(layer, 1), (std::vector<uint32_t>{1, 2, 5, 4}));
  EXPECT_EQ(cornersOf(layer, 2), (std::vector<uint32_t>{5, 4, 2}));
  EXPECT_EQ(cornersOf(layer, 3), (std::vector<uint32_t>{0, 1, 4, 5, 3}));
  // Polygons 0 and 3 share a surface, as do 1 and 2, yet the tag list checked below holds two
  // names: a name met again must reuse its tag.
  const char *surfaces[] = {"Ground", "grass", "grass", "Ground"};
  for (uint32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(surfaceOf(scene, layer.polygons[k]), surfaces[k]);
    EXPECT_EQ(lwidText(layer.polygons[k].type), "FACE");
    EXPECT_TRUE(layer.polygons[k].selected);
  }
  EXPECT_EQ(scene.tags, (std::vector<std::string>{"Ground", "grass"}));
  ASSERT_EQ(scene.surfaces.size(), 2u);

  // Point 1 has one UV in polygon 0 and another in polygon 1. One can be the point's own value and
  // the other needs a per-polygon entry, hence the size of 1 expected below; more entries would
  // mean that corners agreeing with their point were stored again.
  EXPECT_EQ(cornerUv(layer, "txuv", 1, 0), (std::vector<float>{1, 0}));
  EXPECT_EQ(cornerUv(layer, "txuv", 1, 1), (std::vector<float>{0.5f, 0.5f}));
  EXPECT_EQ(cornerUv(layer, "txuv", 2, 1), (std::vector<float>{1, 1}));
  EXPECT_EQ(cornerUv(layer, "txuv", 5, 1), (std::vector<float>{0, 1}));
  ASSERT_NE(layer.findDiscontinuousMap(LWVMAP_TXUV, "txuv"), nullptr);
  EXPECT_EQ(layer.findDiscontinuousMap(LWVMAP_TXUV, "txuv")->size(), 1u);
}

TEST(ObjReader, SplitsLinesAsTheParserDoes) {
  // One text mixes CRLF, a lone CR and LF as line ends, a tab after the keyword, an empty line, an
  // indented face and a last line without an end. If the lone CR did not end its line, the third
  // point would be lost and the face would refer to nothing.
  const std::string text = "v\t0 0 0\r\nv 1 0 0\rv 0 1 0\n\n  f 1 2 3\n# end";
  Scene scene;
  std::string error;
  ASSERT_TRUE(readObjBytes(reinterpret_cast<const uint8_t *>(text.data()), text.size(), "ok.obj",
                           scene, error))
      << error;
  ASSERT_EQ(scene.layers[0].points.size(), 3u);
  ASSERT_EQ(scene.layers[0].polygons.size(), 1u);
  // Without vt lines the reader must add no UV map at all, not even an empty one.
  EXPECT_TRUE(scene.layers[0].vertexMaps.empty());
}

TEST(ObjReader, RefusesMalformedFilesNamingTheLine) {
  const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
  struct Case {
    std::string text;
    const char *message;
  };
  const Case cases[] = {
      {"v 1 abc 3\n", "line 1: \"abc\" is not a finite number"},
      {"v 1 2\n", "line 1: 'v' needs 3 numbers"},
      {"v nan 0 0\n", "not a finite number"},
      {"v 1e39 0 0\n", "not a finite number"},
      {"v 3.4028236e38 0 0\n", "not a finite number"},  // above FLT_MAX and half its last place
      {triangle + "f 1 2 4\n", "line 4: face corner \"4\" does not refer"},
      {triangle + "f 0 1 2\n", "line 4"},
      {triangle + "f -4 1 2\n", "line 4"},
      {triangle + "vt 0 0\nf 1/2 2/1 3/1\n", "line 5: face corner \"1/2\""},
      {triangle + "f 1/1/1/1 2 3\n", "line 4"},
      {triangle + "f 1/ 2 3\n", "line 4"},
      {triangle + "f 1 2 3 # comment\n", "line 4"},
      {triangle + "f\n", "line 4: a face without corners"},
      {triangle + "vt 0 0\n" + std::string("f 1\0", 4) + " 2 3\n", "line 5: a NUL byte"},
      {"\x89PNG\r\n\x1a\n" + std::string(1, '\0'), "NUL byte"},
  };
  for (const Case &testCase : cases) {
    SCOPED_TRACE(testCase.text);
    Scene scene;
    // A marker for the check at the end of the loop: a failed read must leave the caller's scene
    // as it was, not half filled.
    scene.tags = {"untouched"};
    std::string error;
    EXPECT_FALSE(readObjBytes(reinterpret_cast<const uint8_t *>(testCase.text.data()),
                              testCase.text.size(), "bad.obj", scene, error));
    // rfind with position 0 can match only at the start, so the message must begin with the given
    // file name and a line number.
    EXPECT_EQ(error.rfind("bad.obj: line ", 0), 0u) << error;
    EXPECT_NE(error.find(testCase.message), std::string::npos) << error;
    EXPECT_EQ(scene.tags, std::vector<std::string>{"untouched"});
  }
}

// Layer 0: a quad, a curve, a triangle with a seam corner, a two-point polygon
// and a triangle without a surface; layer 1: a triangle without UVs.
Scene makeObjScene() {
  Scene scene;
  const int32_t ground = scene.tagIndex("Ground"), grass = scene.tagIndex("grass");
  Layer &first = scene.layers.emplace_back();
  first.name = "First";
  for (int k = 0; k < 5; ++k) first.addPoint({k * 0.25, k * 1.5, -k * 0.125});
  // The arrays are shared between polygons below. The curve takes the corners of the triangle, so
  // only its type keeps it out of the file, and the two-point polygon is a face, so only its
  // corner count does.
  const uint32_t quad[] = {0, 1, 2, 3}, curve[] = {0, 4}, triangle[] = {2, 3, 4};
  first.addPolygon(LWPOLTYPE_FACE, quad, 4, ground);
  first.addPolygon(LWPOLTYPE_CURV, triangle, 3, ground);
  first.addPolygon(LWPOLTYPE_FACE, triangle, 3, grass);
  first.addPolygon(LWPOLTYPE_FACE, curve, 2, grass);
  first.addPolygon(LWPOLTYPE_FACE, quad + 1, 3, kNoTag);
  VertexMap &uv = first.vertexMap(LWVMAP_TXUV, "grass", 2);
  for (uint32_t point = 0; point < 5; ++point) {
    const float value[2] = {point * 0.25f, 0.5f};
    uv.set(point, value);
  }
  const float seam[2] = {1.0f, 0.75f};
  // Polygon 2 sees 1, 0.75 at point 2, while polygons 0 and 4 see the point's own 0.5, 0.5 there.
  // The written file therefore needs two UVs for one point.
  first.discontinuousMap(LWVMAP_TXUV, "grass", 2).set(2, 2, seam);
  first.vertexMap(LWVMAP_WGHT, "SW_thick", 1);

  Layer &second = scene.layers.emplace_back();
  // The layer gets a number but no name, which is what makes the writer fall back to "Layer 1" as
  // the object name.
  second.number = 1;
  for (int k = 0; k < 3; ++k) second.addPoint({10.0 + k, 0.0, 0.5});
  const uint32_t corners[] = {2, 1, 0};
  second.addPolygon(LWPOLTYPE_FACE, corners, 3, ground);
  return scene;
}

TEST(ObjRoundTrip, KeepsPointsCornersUvsAndSurfacesOfTheFaces) {
  ScratchDirectory directory;
  const std::string path = directory.file("scene.obj");
  const Scene scene = makeObjScene();
  std::string error;
  ASSERT_TRUE(writeObjFile(path, scene, error)) << error;
  Scene read;
  ASSERT_TRUE(readObjFile(path, read, error)) << error;

  const Layer &first = scene.layers[0], &second = scene.layers[1], &layer = read.layers[0];
  // Both layers land in one: 5 points from the first and 3 from the second. Point k of the second
  // layer becomes 5 + k, so its corners 2, 1, 0 are expected as 7, 6, 5.
  ASSERT_EQ(layer.points.size(), 8u);
  for (uint32_t k = 0; k < 5; ++k) EXPECT_EQ(layer.points[k], first.points[k]);
  EXPECT_EQ(layer.points[5], second.points[0]);
  ASSERT_EQ(layer.polygons.size(), 4u);
  // Polygons 1 and 3 are the curve and the two-point face, which are not written, so polygons read
  // back as 0, 1 and 2 were 0, 2 and 4.
  const uint32_t writtenPolygons[] = {0, 2, 4};
  for (uint32_t k = 0; k < 3; ++k) {
    const uint32_t original = writtenPolygons[k];
    SCOPED_TRACE("polygon " + std::to_string(original));
    EXPECT_EQ(cornersOf(layer, k), cornersOf(first, original));
    for (uint32_t corner : cornersOf(first, original)) {
      EXPECT_EQ(cornerUv(layer, "txuv", corner, k), cornerUv(first, "grass", corner, original));
    }
  }
  EXPECT_EQ(cornersOf(layer, 3), (std::vector<uint32_t>{7, 6, 5}));
  EXPECT_TRUE(cornerUv(layer, "txuv", 5, 3).empty());
  EXPECT_EQ(surfaceOf(read, layer.polygons[0]), "Ground");
  EXPECT_EQ(surfaceOf(read, layer.polygons[1]), "grass");
  // A polygon without a surface does not come back without one; it returns under the name
  // "Default".
  EXPECT_EQ(surfaceOf(read, layer.polygons[2]), "Default");
  EXPECT_EQ(surfaceOf(read, layer.polygons[3]), "Ground");

  const std::vector<uint8_t> bytes = fileBytes(path);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("# Curves, patches and polygons of fewer than three corners are left out."),
            std::string::npos);
  EXPECT_NE(text.find("o First\n"), std::string::npos);
  EXPECT_NE(text.find("o Layer 1\n"), std::string::npos);
}

// Points without a UV in runs and scattered over several hundred points, so
// that the vt numbers of the others are counted across many words of points.
TEST(ObjRoundTrip, GivesEachCornerTheVtOfItsPointWhenSomePointsHaveNone) {
  ScratchDirectory directory;
  const std::string path = directory.file("some.obj");
  Scene scene;
  Layer &layer = scene.layers.emplace_back();
  constexpr uint32_t kPoints = 700;
  VertexMap &uv = layer.vertexMap(LWVMAP_TXUV, "grass", 2);
  // Points 64 to 191 form a run of 128 without UVs, every fifth point from 2 on is a scattered
  // gap, and 699 makes the last point one too. Gaps make vt numbers fall behind point numbers:
  // with one vt per point that has a UV, point 3 is the fourth v but the third vt.
  const auto hasUv = [](uint32_t k) { return !(k >= 64 && k < 192) && k % 5 != 2 && k != 699; };
  for (uint32_t k = 0; k < kPoints; ++k) {
    layer.addPoint({k * 0.125, (k % 3) * 0.5, 0.0});
    // Eighths of these small integers are exact in a float and differ for each point, so a vt
    // number off by one shows up as a wrong u.
    const float value[2] = {static_cast<float>(k) / 8.0f, 0.25f};
    if (hasUv(k)) uv.set(k, value);
  }
  // The overlapping triangles reach every point, 699 included, and many mix corners with and
  // without a UV.
  for (uint32_t k = 0; k + 2 < kPoints; ++k) addPolygon(layer, LWPOLTYPE_FACE, {k, k + 1, k + 2}, kNoTag);
  std::string error;
  ASSERT_TRUE(writeObjFile(path, scene, error)) << error;
  Scene read;
  ASSERT_TRUE(readObjFile(path, read, error)) << error;
  const VertexMap *readUv = read.layers[0].findVertexMap(LWVMAP_TXUV, "txuv");
  ASSERT_NE(readUv, nullptr);
  for (uint32_t k = 0; k < kPoints; ++k) {
    SCOPED_TRACE("point " + std::to_string(k));
    const float *got = readUv->find(k);
    ASSERT_EQ(got != nullptr, hasUv(k));
    if (got) {
      EXPECT_EQ(got[0], static_cast<float>(k) / 8.0f);
    }
  }
}

TEST(ObjWriter, RefusesNonFiniteCoordinatesAndKeepsTheOldFile) {
  ScratchDirectory directory;
  const std::string path = directory.file("kept.obj");
  writeText(path, "old content");
  Scene scene = makeObjScene();
  // The bad value sits in the second layer, so the error must count the point within its own
  // layer, as point 1, and not as point 6 of the whole file.
  scene.layers[1].points[1][2] = NAN;
  std::string error;
  EXPECT_FALSE(writeObjFile(path, scene, error));
  EXPECT_NE(error.find("point 1 of layer 1 has a non-finite coordinate"), std::string::npos)
      << error;
  const std::vector<uint8_t> old = fileBytes(path);
  EXPECT_EQ(std::string(old.begin(), old.end()), "old content");
  // The old file must be the only entry: a failed write may leave no temporary file beside it.
  EXPECT_EQ(directory.entries().size(), 1u);
}

}  // namespace

// Grass points are doubles that no float holds; the round trip must return
// each of them bit for bit, and the UVs as the floats they were. The last
// point and UV take the longest texts a double and a float have.
TEST(ObjRoundTrip, ReturnsEveryDoubleAndFloatExactly) {
  ScratchDirectory directory;
  const std::string path = directory.file("exact.obj");
  Scene scene;
  Layer &layer = scene.layers.emplace_back();
  // Some values sit next to a rounder one, such as -0.30000000000000004 beside -0.3, and would
  // collapse onto it if written with too few digits. 5e-324 is the smallest positive double. The
  // last coordinate needs 17 digits, a sign and a three-digit exponent, 24 characters in all,
  // three times on one line.
  const Position points[] = {{0.1, 1.0 / 3.0, -2.718281828459045},
                             {1e-300, 123456789.123456789, -0.30000000000000004},
                             {5e-324, -1.7976931348623157e308 / 1e300, 0.7071067811865476},
                             {-2.2250738585072014e-308, -2.2250738585072014e-308,
                              -2.2250738585072014e-308}};
  const float uvs[][2] = {
      {0.1f, 1.0f / 3.0f}, {0.7f, 0.99999994f}, {1e-38f, 0.5f}, {-1.17549435e-38f, -3.4028235e38f}};
  VertexMap &uv = layer.vertexMap(LWVMAP_TXUV, "grass", 2);
  for (uint32_t k = 0; k < 4; ++k) {
    layer.addPoint(points[k]);
    uv.set(k, uvs[k]);
  }
  // An OBJ file ties a UV to a point only through face corners, so the two triangles together must
  // use all four points for every UV to come back.
  const uint32_t corners[] = {0, 1, 2}, moreCorners[] = {0, 2, 3};
  layer.addPolygon(LWPOLTYPE_FACE, corners, 3, scene.tagIndex("grass"));
  layer.addPolygon(LWPOLTYPE_FACE, moreCorners, 3, scene.tagIndex("grass"));
  std::string error;
  ASSERT_TRUE(writeObjFile(path, scene, error)) << error;
  Scene read;
  ASSERT_TRUE(readObjFile(path, read, error)) << error;
  ASSERT_EQ(read.layers.at(0).points.size(), 4u);
  const VertexMap *readUv = read.layers[0].findVertexMap(LWVMAP_TXUV, "txuv");
  ASSERT_NE(readUv, nullptr);
  for (uint32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(read.layers[0].points[k], points[k]) << "point " << k;
    ASSERT_NE(readUv->find(k), nullptr);
    EXPECT_EQ(readUv->find(k)[0], uvs[k][0]) << "u of point " << k;
    EXPECT_EQ(readUv->find(k)[1], uvs[k][1]) << "v of point " << k;
  }
}
