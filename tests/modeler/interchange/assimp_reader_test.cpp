/*
 * Checks what readAssimpFile makes of model files: points, polygons, surfaces, UVs and weight
 * maps. PLY and STL inputs are written out as text, while glTF inputs come from the project's own
 * writer or from small tinygltf models assembled here. Each file goes into a scratch directory, is
 * read into a Scene and is compared with values worked out from the input. Broken files must give
 * an error and leave the scene as it was. The last test looks at the list of extensions.
 */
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
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // the path is handed out. Binary mode keeps the line ends as given.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  std::string path(const std::string &name) const { return directory_.file(name); }

  Scene read(const std::string &path) {
    Scene scene;
    std::string error;
    // ASSERT cannot be used in a function that returns a value. After a failed read the test goes
    // on with whatever the scene holds, which is why several tests take the layer with at(0): it
    // throws if there is none.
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
  // A missing value becomes an empty vector, so a comparison fails with a message instead of
  // reading through a null pointer.
  return values ? std::vector<float>(values, values + dimension) : std::vector<float>{};
}

std::string surfaceOf(const Scene &scene, const ScenePolygon &polygon) {
  // A negative tag means the polygon has no surface, and gives an empty name.
  return polygon.surfaceTag >= 0 ? scene.tags.at(size_t(polygon.surfaceTag)) : "";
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
    // The file names no material, so the polygons get this surface name.
    EXPECT_EQ(surfaceOf(scene, polygon), "Default");
  }
  EXPECT_EQ(layer.points[6], (Position{3, 0, -1}));

  const VertexMap *uv = layer.findVertexMap(LWVMAP_TXUV, "txuv");
  ASSERT_NE(uv, nullptr);
  EXPECT_EQ(uv->dimension, 2);
  // Vertex 1 has s = 0.5 and t = 0 in the file; neither is flipped or scaled.
  EXPECT_EQ(valuesOf(uv->find(1), 2), (std::vector<float>{0.5f, 0}));
  EXPECT_EQ(valuesOf(uv->find(6), 2), (std::vector<float>{1, 0.5f}));
  const VertexMap *colour = layer.findVertexMap(LWVMAP_WGHT, "colour");
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->dimension, 1);
  EXPECT_FLOAT_EQ(colour->find(3)[0], 0.4f);  // (0.2 + 0.4 + 0.6) / 3
  EXPECT_FLOAT_EQ(colour->find(5)[0], 1.0f);
  // Every vertex has a position of its own here, so no point needs a second UV.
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
  // Eight vertices make six points: vertex 4 repeats vertex 1, and vertex 7 repeats vertex 2
  // although its y is written as -0. Negative zero must therefore count as equal to zero.
  ASSERT_EQ(layer.points.size(), 6u);
  // The file's corners 4 7 6 5: vertices 4 and 7 fall onto points 1 and 2, and vertices 5 and 6
  // become points 4 and 5.
  EXPECT_EQ(cornersOf(layer, 1), (std::vector<uint32_t>{1, 2, 5, 4}));
  const VertexMap *uv = layer.findVertexMap(LWVMAP_TXUV, "txuv");
  ASSERT_NE(uv, nullptr);
  // The first quad's value stays as the point's own; the second quad's differing values go to the
  // discontinuous map.
  EXPECT_EQ(valuesOf(uv->find(1), 2), (std::vector<float>{1, 0}));
  const DiscontinuousMap *seam = layer.findDiscontinuousMap(LWVMAP_TXUV, "txuv");
  ASSERT_NE(seam, nullptr);
  EXPECT_EQ(seam->size(), 2u);
  EXPECT_EQ(valuesOf(seam->find(1, 1), 2), (std::vector<float>{0, 0}));
  EXPECT_EQ(valuesOf(seam->find(2, 1), 2), (std::vector<float>{0, 1}));
  // Quad 0 agrees with the point's value, so it has no entry.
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
  // STL repeats the corners for each facet. The six vertices listed hold only four different
  // positions, which are numbered as they first appear.
  EXPECT_EQ(layer.points.size(), 4u);
  ASSERT_EQ(layer.polygons.size(), 2u);
  EXPECT_EQ(cornersOf(layer, 0), (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(cornersOf(layer, 1), (std::vector<uint32_t>{0, 2, 3}));
}

// Our own glTF output read back as a ground: materials become surfaces with
// their colours again, and the UVs come back as they were.
TEST_F(AssimpReaderTest, GltfGroundBringsItsSurfacesAndUvs) {
  Scene ground;
  // These components are binary fractions, which a float holds exactly, so the colours can be
  // compared for equality after the round trip.
  ground.surface("ground").colour = {0.25f, 0.5f, 0.125f};
  ground.surface("moss").colour = {0.125f, 0.75f, 0.25f};
  Layer &layer = ground.layers.emplace_back();
  layer.number = 1;
  for (double x : {0.0, 1.0, 2.0}) {
    for (double z : {0.0, -1.0}) {
      const uint32_t point = layer.addPoint({x, 0, z});
      // The UV follows from the position alone, so the check below can work it out again for any
      // point, however the reader numbers them.
      const float uv[2] = {float(x / 2), float(-z)};
      layer.vertexMap(LWVMAP_TXUV, "txuv", 2).set(point, uv);
    }
  }
  // Points run through z first: 0 and 1 at x = 0, 2 and 3 at x = 1, 4 and 5 at x = 2. The quads
  // meet along points 2 and 3.
  const uint32_t left[] = {0, 1, 3, 2}, right[] = {2, 3, 5, 4};
  layer.addPolygon(LWPOLTYPE_FACE, left, 4, ground.tagIndex("ground"));
  layer.addPolygon(LWPOLTYPE_FACE, right, 4, ground.tagIndex("moss"));
  std::string error;
  ASSERT_TRUE(writeGltfFile(path("ground.glb"), ground, error)) << error;

  const Scene scene = read(path("ground.glb"));
  // From here on this name hides the fixture's read(), so another file cannot be read by that name
  // below.
  const Layer &read = scene.layers.at(0);
  // The middle edge belongs to both surfaces, yet its points come back once: six, not eight.
  EXPECT_EQ(read.points.size(), 6u);
  ASSERT_EQ(read.polygons.size(), 4u);  // glTF holds triangles only
  // Each quad becomes two triangles, so polygons 0 and 1 are "ground", 2 and 3 "moss".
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

// Appends the values to the model's one buffer as an accessor of their own.
template <typename T>
int addAccessor(tinygltf::Model &model, const std::vector<T> &values, int type, int componentType,
                size_t count) {
  if (model.buffers.empty()) model.buffers.emplace_back();
  std::vector<unsigned char> &data = model.buffers[0].data;
  tinygltf::BufferView view;
  view.buffer = 0;
  // Taken before the buffer grows, so it is where the new bytes begin. No padding is added: each
  // array used here is a multiple of four bytes long, which keeps the next one aligned for its
  // component type.
  view.byteOffset = data.size();
  view.byteLength = values.size() * sizeof(T);
  data.resize(data.size() + view.byteLength);
  std::memcpy(data.data() + view.byteOffset, values.data(), view.byteLength);
  model.bufferViews.push_back(view);
  tinygltf::Accessor accessor;
  accessor.bufferView = int(model.bufferViews.size() - 1);
  accessor.type = type;
  accessor.componentType = componentType;
  // Counts elements, not single numbers: nine floats as VEC3 make a count of 3.
  accessor.count = count;
  model.accessors.push_back(accessor);
  return int(model.accessors.size() - 1);
}

// One triangle (0,0,0), (1,0,0), (0,0,1) as the model's mesh 0.
tinygltf::Primitive &addTriangleMesh(tinygltf::Model &model) {
  tinygltf::Primitive primitive;
  primitive.mode = TINYGLTF_MODE_TRIANGLES;
  primitive.attributes["POSITION"] =
      addAccessor(model, std::vector<float>{0, 0, 0, 1, 0, 0, 0, 0, 1}, TINYGLTF_TYPE_VEC3,
                  TINYGLTF_COMPONENT_TYPE_FLOAT, 3);
  // glTF requires bounds on positions. They must be set before the indices are added, while back()
  // is still the position accessor.
  model.accessors.back().minValues = {0, 0, 0};
  model.accessors.back().maxValues = {1, 0, 1};
  primitive.indices = addAccessor(model, std::vector<uint32_t>{0, 1, 2}, TINYGLTF_TYPE_SCALAR,
                                  TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, 3);
  model.meshes.emplace_back().primitives.push_back(primitive);
  // The reference points into the model and holds only until another mesh or primitive is added;
  // adding accessors does not disturb it.
  return model.meshes.back().primitives.back();
}

std::string writeModel(tinygltf::Model &model, const std::string &path) {
  // Node 0 is the scene's only root, so callers must place their outermost node first and hang the
  // others below it.
  model.scenes.emplace_back().nodes = {0};
  model.defaultScene = 0;
  tinygltf::TinyGLTF writer;
  // Compares the last four characters, so the path must have at least four; "moved.gltf" ends in
  // "gltf" and is written as text.
  const bool binary = path.substr(path.size() - 4) == ".glb";
  // The first two flags embed images and buffers, so a .gltf is complete without a .bin file
  // beside it.
  EXPECT_TRUE(writer.WriteGltfSceneToFile(&model, path, true, true, true, binary));
  return path;
}

// The triangle under two nodes: the outer moves it up, the inner moves it
// along x and mirrors it.
std::string writeTransformedTriangle(const std::string &path) {
  tinygltf::Model model;
  addTriangleMesh(model);
  tinygltf::Node outer, inner;
  outer.translation = {0, 5, 0};
  // Children are given by their place in model.nodes, where inner is number 1.
  outer.children = {1};
  inner.translation = {10, 0, 0};
  // A negative scale on one axis reverses the winding, so the reader has to turn the corners round
  // to keep the same side visible.
  inner.scale = {-1, 1, 1};
  inner.mesh = 0;
  model.nodes = {outer, inner};
  return writeModel(model, path);
}

// The triangle skinned to two joints, "root" and "tip", with or without the
// inverse bind matrices (identities), which glTF leaves optional.
std::string writeSkinnedTriangle(const std::string &path, bool bindMatrices) {
  tinygltf::Model model;
  tinygltf::Primitive &primitive = addTriangleMesh(model);
  // Four joint slots per vertex. The numbers index skin.joints, not the nodes: 0 is "root" and 1
  // is "tip".
  primitive.attributes["JOINTS_0"] =
      addAccessor(model, std::vector<uint16_t>{0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0},
                  TINYGLTF_TYPE_VEC4, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, 3);
  // Vertex 0 hangs wholly on "root", vertex 1 takes 0.25 from "root" and 0.75 from "tip", vertex 2
  // hangs wholly on "tip".
  primitive.attributes["WEIGHTS_0"] =
      addAccessor(model, std::vector<float>{1, 0, 0, 0, 0.25f, 0.75f, 0, 0, 1, 0, 0, 0},
                  TINYGLTF_TYPE_VEC4, TINYGLTF_COMPONENT_TYPE_FLOAT, 3);
  tinygltf::Node mesh, root, tip;
  mesh.mesh = 0;
  mesh.skin = 0;
  // The joints hang below the mesh's node so that they are reached from the scene's one root.
  mesh.children = {1};
  root.name = "root";
  root.children = {2};
  tip.name = "tip";
  model.nodes = {mesh, root, tip};
  tinygltf::Skin &skin = model.skins.emplace_back();
  skin.joints = {1, 2};
  if (bindMatrices) {
    std::vector<float> identities(32, 0.0f);
    // Two 4 by 4 matrices in a row: the diagonal of the first is at 0, 5, 10 and 15, that of the
    // second 16 further on.
    for (size_t i : {0u, 5u, 10u, 15u, 16u, 21u, 26u, 31u}) identities[i] = 1;
    skin.inverseBindMatrices =
        addAccessor(model, identities, TINYGLTF_TYPE_MAT4, TINYGLTF_COMPONENT_TYPE_FLOAT, 2);
  }
  return writeModel(model, path);
}

TEST_F(AssimpReaderTest, NodeTransformsMovePointsAndMirroringKeepsTheVisibleSide) {
  const Scene scene = read(writeTransformedTriangle(path("moved.gltf")));
  const Layer &layer = scene.layers.at(0);
  ASSERT_EQ(layer.points.size(), 3u);
  ASSERT_EQ(layer.polygons.size(), 1u);
  const std::vector<uint32_t> corners = cornersOf(layer, 0);
  std::vector<Position> placed;
  // Compares places rather than point numbers. The nodes take x to 10 - x and y to y + 5, so the
  // file's corner (1, 0, 0) lands on (9, 5, 0).
  for (uint32_t point : corners) placed.push_back(layer.points[point]);
  // The file's corners 2, 1, 0, moved and mirrored.
  EXPECT_EQ(placed, (std::vector<Position>{{10, 5, 1}, {9, 5, 0}, {10, 5, 0}}));
}

TEST_F(AssimpReaderTest, SkinWeightsBecomeWeightMapsNamedAfterTheirJoints) {
  const Scene scene = read(writeSkinnedTriangle(path("skinned.gltf"), true));
  const Layer &layer = scene.layers.at(0);
  ASSERT_EQ(layer.points.size(), 3u);
  const VertexMap *root = layer.findVertexMap(LWVMAP_WGHT, "root");
  const VertexMap *tip = layer.findVertexMap(LWVMAP_WGHT, "tip");
  ASSERT_NE(root, nullptr);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(valuesOf(root->find(0), 1), std::vector<float>{1});
  EXPECT_EQ(valuesOf(root->find(1), 1), std::vector<float>{0.25f});
  // The unused slots of vertex 2 name joint 0 with weight 0, and such a weight must leave no entry
  // in the map.
  EXPECT_EQ(root->find(2), nullptr);
  EXPECT_EQ(tip->find(0), nullptr);
  EXPECT_EQ(valuesOf(tip->find(1), 1), std::vector<float>{0.75f});
  EXPECT_EQ(valuesOf(tip->find(2), 1), std::vector<float>{1});
}

TEST_F(AssimpReaderTest, FailuresNameTheFileAndLeaveTheSceneAlone) {
  Scene scene;
  // The number marks the layer, so that a scene that was cleared, replaced or added to shows up
  // below.
  scene.layers.emplace_back().number = 7;
  const std::string missing = path("missing.ply");
  // The header breaks off inside its closing keyword, so no vertex data follows.
  const std::string cutOff = file("cut.ply", "ply\nformat ascii 1.0\nelement vertex 3\nend_");
  const std::string empty = file("empty.ply", "");
  // The importer would hang on the first and crash on the last two.
  const std::string unbound = writeSkinnedTriangle(path("unbound.gltf"), false);
  const std::string unboundBinary = writeSkinnedTriangle(path("unbound.glb"), false);
  // All five go into the same scene, so it has to survive each failure in turn.
  for (const std::string &target : {cutOff, missing, empty, unbound, unboundBinary}) {
    std::string error;
    EXPECT_FALSE(readAssimpFile(target, scene, error)) << target;
    // rfind with position 0 tests only the start, so this asks whether the message begins with the
    // path and a colon.
    EXPECT_EQ(error.rfind(target + ": ", 0), 0u) << error;
    // The 2 stands for the colon and space; anything longer has a reason after them.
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
  // In a sorted list equal entries are neighbours, so this finds any duplicate.
  EXPECT_EQ(std::adjacent_find(extensions.begin(), extensions.end()), extensions.end());
  for (const std::string &extension : extensions) {
    // For an empty string this reads the terminating zero, so an empty extension fails the check
    // too.
    EXPECT_EQ(extension[0], '.');
    EXPECT_TRUE(std::none_of(extension.begin(), extension.end(), ::isupper)) << extension;
  }
}

}  // namespace
