#include "formats/assimp_reader.h"

#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <fstream>

#include "formats/gltf_writer.h"
#include "modeler/formats/format_test_support.h"

namespace {

class AssimpReaderTest : public ::testing::Test {
 protected:
  std::string file(const std::string &name, const std::string &content) const {
    const std::string path = directory_.file(name);
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  std::string path(const std::string &name) const { return directory_.file(name); }

  Scene read(const std::string &path) {
    Scene scene;
    std::string error;
    EXPECT_TRUE(readAssimpFile(path, scene, error)) << error;
    return scene;
  }

  ScratchDirectory directory_;
};

std::vector<uint32_t> cornersOf(const Layer &layer, size_t polygon) {
  const ScenePolygon &p = layer.polygons.at(polygon);
  return {layer.cornersOf(p), layer.cornersOf(p) + p.cornerCount};
}

std::vector<float> valuesOf(const float *values, int dimension) {
  return values ? std::vector<float>(values, values + dimension) : std::vector<float>{};
}

std::string surfaceOf(const Scene &scene, const ScenePolygon &polygon) {
  return polygon.surfaceTag >= 0 ? scene.tags.at(polygon.surfaceTag) : "";
}

// Two quads and a triangle, each vertex with its own texture coordinate,
// colour and a property of the file's own that the importer does not pass on.
const char *const kQuadsPly = R"(ply
format ascii 1.0
element vertex 7
property float x
property float y
property float z
property float s
property float t
property float weight
property uchar red
property uchar green
property uchar blue
element face 3
property list uchar int vertex_indices
end_header
0 0 0 0 0 0.1 255 0 0
1 0 0 0.5 0 0.2 0 255 0
1 0 -1 0.5 1 0.3 0 0 255
0 0 -1 0 1 0.4 51 102 153
2 0 0 1 0 0.5 0 0 0
2 0 -1 1 1 0.6 255 255 255
3 0 -1 1 0.5 0.7 30 60 90
4 0 3 2 1
4 1 2 5 4
3 4 5 6
)";

TEST_F(AssimpReaderTest, PlyKeepsItsQuadsAndCornerOrderWithUvsAndColourWeights) {
  const Scene scene = read(file("ground.ply", kQuadsPly));
  ASSERT_EQ(scene.layers.size(), 1u);
  const Layer &layer = scene.layers[0];
  EXPECT_EQ(layer.number, 1);
  ASSERT_EQ(layer.points.size(), 7u);
  ASSERT_EQ(layer.polygons.size(), 3u);
  EXPECT_EQ(cornersOf(layer, 0), (std::vector<uint32_t>{0, 3, 2, 1}));
  EXPECT_EQ(cornersOf(layer, 1), (std::vector<uint32_t>{1, 2, 5, 4}));
  EXPECT_EQ(cornersOf(layer, 2), (std::vector<uint32_t>{4, 5, 6}));
  for (const ScenePolygon &polygon : layer.polygons) {
    EXPECT_EQ(polygon.type, LWPOLTYPE_FACE);
    EXPECT_EQ(surfaceOf(scene, polygon), "Default");
  }
  EXPECT_EQ(layer.points[6], (Position{3, 0, -1}));

  const VertexMap *uv = layer.findVertexMap(LWVMAP_TXUV, "txuv");
  ASSERT_NE(uv, nullptr);
  EXPECT_EQ(uv->dimension, 2);
  EXPECT_EQ(valuesOf(uv->find(1), 2), (std::vector<float>{0.5f, 0}));
  EXPECT_EQ(valuesOf(uv->find(6), 2), (std::vector<float>{1, 0.5f}));
  const VertexMap *colour = layer.findVertexMap(LWVMAP_WGHT, "colour");
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->dimension, 1);
  EXPECT_FLOAT_EQ(colour->find(3)[0], 0.4f);  // (0.2 + 0.4 + 0.6) / 3
  EXPECT_FLOAT_EQ(colour->find(5)[0], 1.0f);
  EXPECT_TRUE(layer.discontinuousMaps.empty());
}

TEST_F(AssimpReaderTest, CornersAtOnePositionBecomeOnePointAndKeepTheirOwnUvs) {
  // Two quads side by side, each with its own copy of the shared edge and
  // another u there: a UV seam as exporters write it.
  const Scene scene = read(file("seam.ply", R"(ply
format ascii 1.0
element vertex 8
property float x
property float y
property float z
property float s
property float t
element face 2
property list uchar int vertex_indices
end_header
0 0 0 0 0
1 0 0 1 0
1 0 -1 1 1
0 0 -1 0 1
1 0 0 0 0
2 0 0 1 0
2 0 -1 1 1
1 -0 -1 0 1
4 0 3 2 1
4 4 7 6 5
)"));
  const Layer &layer = scene.layers.at(0);
  ASSERT_EQ(layer.points.size(), 6u);
  EXPECT_EQ(cornersOf(layer, 1), (std::vector<uint32_t>{1, 2, 5, 4}));
  const VertexMap *uv = layer.findVertexMap(LWVMAP_TXUV, "txuv");
  ASSERT_NE(uv, nullptr);
  EXPECT_EQ(valuesOf(uv->find(1), 2), (std::vector<float>{1, 0}));
  const DiscontinuousMap *seam = layer.findDiscontinuousMap(LWVMAP_TXUV, "txuv");
  ASSERT_NE(seam, nullptr);
  EXPECT_EQ(seam->size(), 2u);
  EXPECT_EQ(valuesOf(seam->find(1, 1), 2), (std::vector<float>{0, 0}));
  EXPECT_EQ(valuesOf(seam->find(2, 1), 2), (std::vector<float>{0, 1}));
  EXPECT_EQ(seam->find(1, 0), nullptr);
}

TEST_F(AssimpReaderTest, StlTrianglesShareTheirCommonEdge) {
  const Scene scene = read(file("ground.stl", R"(solid ground
facet normal 0 1 0
 outer loop
  vertex 0 0 0
  vertex 0 0 -1
  vertex 1 0 -1
 endloop
endfacet
facet normal 0 1 0
 outer loop
  vertex 0 0 0
  vertex 1 0 -1
  vertex 1 0 0
 endloop
endfacet
endsolid ground
)"));
  const Layer &layer = scene.layers.at(0);
  EXPECT_EQ(layer.points.size(), 4u);
  ASSERT_EQ(layer.polygons.size(), 2u);
  EXPECT_EQ(cornersOf(layer, 0), (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(cornersOf(layer, 1), (std::vector<uint32_t>{0, 2, 3}));
}

// Our own glTF output read back as a ground: materials become surfaces with
// their colours again, and the UVs come back as they were.
TEST_F(AssimpReaderTest, GltfGroundBringsItsSurfacesAndUvs) {
  Scene ground;
  ground.surface("ground").colour = {0.25f, 0.5f, 0.125f};
  ground.surface("moss").colour = {0.125f, 0.75f, 0.25f};
  Layer &layer = ground.layers.emplace_back();
  layer.number = 1;
  for (double x : {0.0, 1.0, 2.0}) {
    for (double z : {0.0, -1.0}) {
      const uint32_t point = layer.addPoint({x, 0, z});
      const float uv[2] = {float(x / 2), float(-z)};
      layer.vertexMap(LWVMAP_TXUV, "txuv", 2).set(point, uv);
    }
  }
  const uint32_t left[] = {0, 1, 3, 2}, right[] = {2, 3, 5, 4};
  layer.addPolygon(LWPOLTYPE_FACE, left, 4, ground.tagIndex("ground"));
  layer.addPolygon(LWPOLTYPE_FACE, right, 4, ground.tagIndex("moss"));
  std::string error;
  ASSERT_TRUE(writeGltfFile(path("ground.glb"), ground, error)) << error;

  const Scene scene = read(path("ground.glb"));
  const Layer &read = scene.layers.at(0);
  EXPECT_EQ(read.points.size(), 6u);
  ASSERT_EQ(read.polygons.size(), 4u);  // glTF holds triangles only
  EXPECT_EQ(surfaceOf(scene, read.polygons[0]), "ground");
  EXPECT_EQ(surfaceOf(scene, read.polygons[3]), "moss");
  for (const char *name : {"ground", "moss"}) {
    const Surface *surface = scene.findSurface(name);
    ASSERT_NE(surface, nullptr) << name;
    EXPECT_EQ(surface->colour, ground.findSurface(name)->colour) << name;
  }
  const VertexMap *uv = read.findVertexMap(LWVMAP_TXUV, "txuv");
  ASSERT_NE(uv, nullptr);
  for (uint32_t point = 0; point < read.points.size(); ++point) {
    const Position &position = read.points[point];
    EXPECT_EQ(valuesOf(uv->find(point), 2),
              (std::vector<float>{float(position[0] / 2), float(-position[2])}))
        << "point " << point;
  }
  EXPECT_TRUE(read.discontinuousMaps.empty());
}

// A triangle under two nodes: the outer moves it up, the inner moves it
// along x and mirrors it.
std::string writeTransformedTriangle(const std::string &path) {
  tinygltf::Model model;
  const float positions[] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
  const uint32_t indices[] = {0, 1, 2};
  tinygltf::Buffer buffer;
  buffer.data.resize(sizeof(positions) + sizeof(indices));
  std::memcpy(buffer.data.data(), positions, sizeof(positions));
  std::memcpy(buffer.data.data() + sizeof(positions), indices, sizeof(indices));
  model.buffers.push_back(buffer);
  tinygltf::BufferView positionView, indexView;
  positionView.buffer = indexView.buffer = 0;
  positionView.byteLength = sizeof(positions);
  indexView.byteOffset = sizeof(positions);
  indexView.byteLength = sizeof(indices);
  model.bufferViews = {positionView, indexView};
  tinygltf::Accessor positionAccessor, indexAccessor;
  positionAccessor.bufferView = 0;
  positionAccessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
  positionAccessor.count = 3;
  positionAccessor.type = TINYGLTF_TYPE_VEC3;
  positionAccessor.minValues = {0, 0, 0};
  positionAccessor.maxValues = {1, 0, 1};
  indexAccessor.bufferView = 1;
  indexAccessor.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
  indexAccessor.count = 3;
  indexAccessor.type = TINYGLTF_TYPE_SCALAR;
  model.accessors = {positionAccessor, indexAccessor};
  tinygltf::Primitive primitive;
  primitive.attributes["POSITION"] = 0;
  primitive.indices = 1;
  primitive.mode = TINYGLTF_MODE_TRIANGLES;
  model.meshes.emplace_back().primitives.push_back(primitive);
  tinygltf::Node outer, inner;
  outer.translation = {0, 5, 0};
  outer.children = {1};
  inner.translation = {10, 0, 0};
  inner.scale = {-1, 1, 1};
  inner.mesh = 0;
  model.nodes = {outer, inner};
  model.scenes.emplace_back().nodes = {0};
  model.defaultScene = 0;
  tinygltf::TinyGLTF writer;
  EXPECT_TRUE(writer.WriteGltfSceneToFile(&model, path, true, true, true, false));
  return path;
}

TEST_F(AssimpReaderTest, NodeTransformsMovePointsAndMirroringKeepsTheVisibleSide) {
  const Scene scene = read(writeTransformedTriangle(path("moved.gltf")));
  const Layer &layer = scene.layers.at(0);
  ASSERT_EQ(layer.points.size(), 3u);
  ASSERT_EQ(layer.polygons.size(), 1u);
  const std::vector<uint32_t> corners = cornersOf(layer, 0);
  std::vector<Position> placed;
  for (uint32_t point : corners) placed.push_back(layer.points[point]);
  // The file's corners 2, 1, 0, moved and mirrored.
  EXPECT_EQ(placed, (std::vector<Position>{{10, 5, 1}, {9, 5, 0}, {10, 5, 0}}));
}

TEST_F(AssimpReaderTest, FailuresNameTheFileAndLeaveTheSceneAlone) {
  Scene scene;
  scene.layers.emplace_back().number = 7;
  const std::string missing = path("missing.ply");
  const std::string broken = file("broken.ply", "ply\nformat ascii 1.0\nelement vertex 3\nend_");
  const std::string empty = file("empty.ply", "");
  for (const std::string &target : {missing, broken, empty}) {
    std::string error;
    EXPECT_FALSE(readAssimpFile(target, scene, error)) << target;
    EXPECT_EQ(error.rfind(target + ": ", 0), 0u) << error;
    EXPECT_GT(error.size(), target.size() + 2) << "no reason given";
    ASSERT_EQ(scene.layers.size(), 1u);
    EXPECT_EQ(scene.layers[0].number, 7);
  }
}

TEST(AssimpExtensions, ListsTheCommonFormatsSortedInLowerCase) {
  const std::vector<std::string> extensions = assimpExtensions();
  for (const char *common : {".fbx", ".gltf", ".glb", ".ply", ".stl", ".dae", ".3ds"}) {
    EXPECT_NE(std::find(extensions.begin(), extensions.end(), common), extensions.end()) << common;
  }
  EXPECT_TRUE(std::is_sorted(extensions.begin(), extensions.end()));
  EXPECT_EQ(std::adjacent_find(extensions.begin(), extensions.end()), extensions.end());
  for (const std::string &extension : extensions) {
    EXPECT_EQ(extension[0], '.');
    EXPECT_TRUE(std::none_of(extension.begin(), extension.end(), ::isupper)) << extension;
  }
}

}  // namespace
