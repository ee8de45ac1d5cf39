/*
 * Tests writeGltfFile by building small scenes, writing them as .glb or .gltf, and checking the
 * result either through tinygltf or as the raw bytes of the file. bladeScene supplies the shared
 * input, and its triangle, vertex and material counts are worked out by hand in the tests, so a
 * change to that scene has to be carried into those numbers. Triangles are sorted before they are
 * compared, so the order in which the writer emits them is free. Files go into the fixture's
 * directory, whose entries some tests count to see that nothing else was left behind. Two tests
 * also hand their files to the external validator, when it can run.
 */
#include "formats/gltf_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <utility>
#include <limits>

#include "formats/lwo2_reader.h"
#include "formats/lwo2_writer.h"
#include "modeler/interchange/gltf_validation.h"
#include "modeler/interchange/mesh_corners.h"

namespace {

// GoogleTest constructs a fixture object anew for each test, so a test has a ScratchDirectory of
// its own and can expect an exact number of entries in it.
class GltfWriterTest : public ::testing::Test {
 protected:
  std::string path(const std::string &name) const { return directory_.file(name); }

  ScratchDirectory directory_;
};

// Sets the UV that a point has in whichever polygon uses it, unless setPolygonUv overrides it
// there. The map is looked up by type and name on each call, so the name must stay the same as in
// setPolygonUv for the override to apply.
void setUv(Layer &layer, uint32_t point, float u, float v) {
  const float uv[2] = {u, v};
  layer.vertexMap(LWVMAP_TXUV, "grass", 2).set(point, uv);
}

// A weight map has one component, so the address of the single float serves as the value array.
void setThickness(Layer &layer, uint32_t point, float weight) {
  layer.vertexMap(LWVMAP_WGHT, "SW_thick", 1).set(point, &weight);
}

// Overrides a point's UV in one polygon only, which forces the writer to split the vertex where
// the value differs from the point's own. Point and polygon are both uint32_t, so swapping them
// compiles without complaint.
void setPolygonUv(Layer &layer, uint32_t point, uint32_t polygon, float u, float v) {
  const float uv[2] = {u, v};
  layer.discontinuousMap(LWVMAP_TXUV, "grass", 2).set(point, polygon, uv);
}

// Returns the new polygon's index in the layer, which setPolygonUv needs. It accepts fewer than
// three points too; bladeScene uses that for its two-point line.
uint32_t addFace(Layer &layer, std::initializer_list<uint32_t> points, int32_t surface) {
  const std::vector<uint32_t> corners(points);
  return layer.addPolygon(LWPOLTYPE_FACE, corners.data(), uint32_t(corners.size()), surface);
}

// Layer "grass": one two-sided blade of two segments as the grass tool makes
// it (a ribbon of two outline points, each level's side polygon doubled by a
// closing polygon whose outline-start corners carry u = 1), and beside it a
// ground quad of another surface without maps, and a curve. Layer 2, unnamed:
// a pentagon and a two-point line.
Scene bladeScene() {
  Scene scene;
  // Three tags but only two colours set below: "rock" gets none, so its material has to fall back
  // on the default surface colour.
  const int32_t grass = scene.tagIndex("grass");
  const int32_t ground = scene.tagIndex("ground");
  const int32_t rock = scene.tagIndex("rock");
  scene.surface("grass").colour = {0.2f, 0.6f, 0.1f};
  scene.surface("ground").colour = {0.4f, 0.3f, 0.2f};

  Layer &blade = scene.layers.emplace_back();
  blade.number = 1;
  blade.name = "grass";
  const Position points[] = {
      {0, 0, 0}, {0.1, 0, 0}, {0, 0.5, 0.05}, {0.1, 0.5, 0.05}, {0.05, 1, 0.1}};
  // The front runs from u = 0 to 0.5 across the ribbon. Its back goes on from 0.5 to 1, which is
  // why the outline-start points 0 and 2 need a second u on the closing polygons.
  const float u[] = {0, 0.5f, 0, 0.5f, 0.5f}, v[] = {0, 0, 0.5f, 0.5f, 1};
  const float thickness[] = {0, 0, 0, 0, 0.5f};
  for (uint32_t p = 0; p < 5; ++p) {
    blade.addPoint(points[p]);
    setUv(blade, p, u[p], v[p]);
    setThickness(blade, p, thickness[p]);
  }
  addFace(blade, {2, 0, 1, 3}, grass);
  // The same four points in reverse order, so this quad faces the other way and cancels the open
  // edges of the first one.
  const uint32_t closingQuad = addFace(blade, {3, 1, 0, 2}, grass);
  setPolygonUv(blade, 2, closingQuad, 1, 0.5f);
  setPolygonUv(blade, 0, closingQuad, 1, 0);
  addFace(blade, {4, 2, 3}, grass);
  const uint32_t closingTip = addFace(blade, {4, 3, 2}, grass);
  setPolygonUv(blade, 4, closingTip, 1, 1);
  // Point 2 gets (1, 0.5) here just as it did in the closing quad. Equal values on the same side
  // share one vertex, so the four overrides add three vertices, not four: one each for points 0, 2
  // and 4.
  setPolygonUv(blade, 2, closingTip, 1, 0.5f);

  // Naming Position on the first element is what lets the loop deduce the list's type; the other
  // elements are bare braces and could not supply it.
  for (const Position &corner : {Position{-1, 0, 1}, {1, 0, 1}, {1, 0, -1}, {-1, 0, -1}}) {
    blade.addPoint(corner);
  }
  // The order makes the quad face up: the edges from point 5 to 6 and to 7 are (2,0,0) and
  // (2,0,-2), whose cross product is (0,4,0).
  addFace(blade, {5, 6, 7, 8}, ground);
  // The curve carries the ground's surface and reuses its points, so a writer that failed to leave
  // it out would disturb the ground's counts.
  const uint32_t curve[] = {5, 7};
  blade.addPolygon(LWPOLTYPE_CURV, curve, 2, ground);

  // Nothing is written through the reference to the first layer after this point, since adding an
  // element may move the earlier ones in a container such as a vector.
  Layer &stones = scene.layers.emplace_back();
  stones.number = 2;
  for (const Position &corner :
       {Position{3, 0, 0}, {4, 0, 0}, {4.5, 0.5, 0}, {3.5, 1.25, 0}, {2.5, 0.5, 0}}) {
    stones.addPoint(corner);
  }
  addFace(stones, {0, 1, 2, 3, 4}, rock);
  // This one is typed as a face, so its type does not rule it out; it yields no triangle because
  // it has only two corners.
  addFace(stones, {0, 2}, rock);
  return scene;
}

// Takes its argument by value so that temporaries and named lists can both be passed. Duplicates
// are kept, so comparing two sorted lists also catches a triangle written twice.
std::vector<MeshTriangle> sorted(std::vector<MeshTriangle> triangles) {
  std::sort(triangles.begin(), triangles.end());
  return triangles;
}

// Copies the bytes instead of casting the pointer, so the offset need not be aligned. The value is
// read in the host's byte order, which matches GLB's little-endian fields on a little-endian host.
// The caller must make sure that four bytes exist at the offset.
uint32_t readUint32(const std::vector<unsigned char> &bytes, size_t offset) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, sizeof(value));
  return value;
}

TEST_F(GltfWriterTest, GlbAndGltfHoldEveryTriangleCornerOfTheScene) {
  const Scene scene = bladeScene();
  const std::vector<MeshTriangle> expected = sorted(sceneTriangles(scene));
  // Grass has two quads and two tips, 2 + 2 + 1 + 1 = 6; the ground quad gives 2 and the pentagon
  // 5 - 2 = 3. The curve and the two-point line add none. Checking this first keeps two equally
  // wrong lists from passing as equal.
  ASSERT_EQ(expected.size(), 6u + 2u + 3u);
  // The upper-case name checks that the extension is recognised whatever its case.
  for (const char *name : {"blade.glb", "blade.gltf", "BLADE.GLB"}) {
    std::string error;
    ASSERT_TRUE(writeGltfFile(path(name), scene, error)) << error;
    const tinygltf::Model model = loadGltf(path(name));
    EXPECT_EQ(sorted(gltfTriangles(model)), expected) << name;
  }
}

// Sends one scene through both writers and compares what comes back, so the glTF is measured
// against a scene that has itself been through a file, not against the one in memory.
TEST_F(GltfWriterTest, GlbHoldsWhatTheLwo2OfTheSameSceneHolds) {
  std::string error;
  ASSERT_TRUE(writeLwo2File(path("blade.lwo"), bladeScene(), error)) << error;
  ASSERT_TRUE(writeGltfFile(path("blade.glb"), bladeScene(), error)) << error;
  Scene lwo;
  ASSERT_TRUE(readLwo2File(path("blade.lwo"), lwo, error)) << error;
  const tinygltf::Model glb = loadGltf(path("blade.glb"));
  EXPECT_EQ(sorted(gltfTriangles(glb)), sorted(sceneTriangles(lwo)));
  // The two-sided blade's back faces its own way: besides the corners with
  // their own UV, its points 1 and 3 take a vertex of their own for its normal.
  EXPECT_EQ(gltfVertexCount(glb), expectedGltfVertexCount(lwo) + 2);
  // The total pins the count independently of the helper: 10 for grass, 4 for the ground and 5 for
  // the pentagon, whose points are not split. The helper's share of the 19 is therefore 17.
  EXPECT_EQ(gltfVertexCount(glb), 10u + 4u + 5u);
}

TEST_F(GltfWriterTest, EachLayerIsANodeAndEachSurfaceAPrimitiveWithItsMaterial) {
  std::string error;
  ASSERT_TRUE(writeGltfFile(path("blade.glb"), bladeScene(), error)) << error;
  const tinygltf::Model model = loadGltf(path("blade.glb"));

  ASSERT_EQ(model.scenes.size(), 1u);
  ASSERT_EQ(model.nodes.size(), 2u);
  EXPECT_EQ(model.nodes[0].name, "grass");
  // A layer without a name is called after its number, not its position in the list.
  EXPECT_EQ(model.nodes[1].name, "Layer 2");
  // Without a transform on the nodes, the stored positions are the final ones, and the other tests
  // can read them straight from the accessors.
  for (const tinygltf::Node &node : model.nodes) {
    EXPECT_TRUE(node.matrix.empty() && node.translation.empty() && node.rotation.empty());
  }

  struct ExpectedPrimitive {
    const char *material;
    std::array<double, 3> colour;
    size_t vertices;  // points, plus one per distinct polygon-own UV or normal of a point
    size_t triangles;
    bool mapped;
  };
  const Surface defaults;
  // Grass has its 5 points, plus 3 vertices for the distinct own UVs of points 0, 2 and 4, plus 2
  // for the back-side normals of points 1 and 3. Colours are float literals widened to double and
  // compared exactly, so the JSON has to keep enough digits to restore them.
  const ExpectedPrimitive expected[] = {
      {"grass", {0.2f, 0.6f, 0.1f}, 5 + 5, 6, true},
      {"ground", {0.4f, 0.3f, 0.2f}, 4, 2, false},
      {"rock", {defaults.colour[0], defaults.colour[1], defaults.colour[2]}, 5, 3, false}};
  // Flattens the primitives in mesh order, which the expected table follows. The pointers refer
  // into model, so it must stay unchanged while they are used.
  std::vector<const tinygltf::Primitive *> primitives;
  for (const tinygltf::Mesh &mesh : model.meshes) {
    for (const tinygltf::Primitive &primitive : mesh.primitives) primitives.push_back(&primitive);
  }
  ASSERT_EQ(primitives.size(), std::size(expected));
  // The first layer's two surfaces are two primitives of one mesh, not two meshes.
  EXPECT_EQ(model.meshes[0].primitives.size(), 2u);

  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].material);
    const tinygltf::Primitive &primitive = *primitives[i];
    EXPECT_EQ(primitive.mode, TINYGLTF_MODE_TRIANGLES);
    const tinygltf::Material &material = model.materials.at(primitive.material);
    EXPECT_EQ(material.name, expected[i].material);
    const std::vector<double> &colour = material.pbrMetallicRoughness.baseColorFactor;
    EXPECT_EQ(colour, (std::vector<double>{expected[i].colour[0], expected[i].colour[1],
                                           expected[i].colour[2], 1.0}));
    EXPECT_EQ(material.pbrMetallicRoughness.metallicFactor, 0.0);

    const tinygltf::Accessor &position = model.accessors.at(primitive.attributes.at("POSITION"));
    EXPECT_EQ(position.type, TINYGLTF_TYPE_VEC3);
    EXPECT_EQ(position.componentType, TINYGLTF_COMPONENT_TYPE_FLOAT);
    EXPECT_EQ(position.count, expected[i].vertices);
    // Both bounds start inverted, low at plus and high at minus infinity, so the first vertex sets
    // them. The later comparison is exact: the accessor's bounds have to equal the stored floats,
    // not the scene's doubles.
    std::vector<double> low(3, std::numeric_limits<double>::infinity()), high(3, -low[0]);
    for (size_t v = 0; v < position.count; ++v) {
      const auto point = gltfElement<float, 3>(model, primitive.attributes.at("POSITION"), v);
      for (int axis = 0; axis < 3; ++axis) {
        low[axis] = std::min<double>(low[axis], point[axis]);
        high[axis] = std::max<double>(high[axis], point[axis]);
      }
    }
    EXPECT_EQ(position.minValues, low);
    EXPECT_EQ(position.maxValues, high);

    // Grass and ground share a layer and therefore its maps, yet only grass has points in them.
    // The attributes must follow the points a primitive uses, not the layer.
    EXPECT_EQ(primitive.attributes.count("TEXCOORD_0"), expected[i].mapped ? 1u : 0u);
    EXPECT_EQ(primitive.attributes.count("_SW_THICK"), expected[i].mapped ? 1u : 0u);
    EXPECT_EQ(primitive.attributes.count("TEXCOORD_1"), 0u);
    if (expected[i].mapped) {
      const tinygltf::Accessor &uv = model.accessors.at(primitive.attributes.at("TEXCOORD_0"));
      EXPECT_EQ(uv.type, TINYGLTF_TYPE_VEC2);
      EXPECT_EQ(uv.componentType, TINYGLTF_COMPONENT_TYPE_FLOAT);
      EXPECT_EQ(uv.count, position.count);
      const tinygltf::Accessor &weight = model.accessors.at(primitive.attributes.at("_SW_THICK"));
      EXPECT_EQ(weight.type, TINYGLTF_TYPE_SCALAR);
      EXPECT_EQ(weight.componentType, TINYGLTF_COMPONENT_TYPE_FLOAT);
      EXPECT_EQ(weight.count, position.count);
    }

    const tinygltf::Accessor &indices = model.accessors.at(primitive.indices);
    EXPECT_EQ(indices.type, TINYGLTF_TYPE_SCALAR);
    EXPECT_EQ(indices.componentType, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT);
    EXPECT_EQ(indices.count, 3 * expected[i].triangles);
    std::vector<bool> used(position.count, false);
    for (size_t k = 0; k < indices.count; ++k) {
      const uint32_t vertex = gltfElement<uint32_t, 1>(model, primitive.indices, k)[0];
      // Indices count from the start of the primitive's own vertices. This has to stop the test
      // before the next line, because indexing the vector does no range check.
      ASSERT_LT(vertex, position.count);
      used[vertex] = true;
    }
    EXPECT_EQ(std::count(used.begin(), used.end(), false), 0) << "unreferenced vertices";
  }
}

const tinygltf::Primitive &primitiveOf(const tinygltf::Model &model, const std::string &material) {
  for (const tinygltf::Mesh &mesh : model.meshes) {
    for (const tinygltf::Primitive &primitive : mesh.primitives) {
      if (primitive.material >= 0 && model.materials.at(primitive.material).name == material) {
        return primitive;
      }
    }
  }
  // Records the failure without ending the test, then returns the first primitive so that there is
  // something to refer to. If the model has no mesh at all, at() throws instead.
  ADD_FAILURE() << "no primitive of material " << material;
  return model.meshes.at(0).primitives.at(0);
}

std::array<float, 3> minus(const std::array<float, 3> &a, const std::array<float, 3> &b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

double dot(const std::array<float, 3> &a, const std::array<float, 3> &b) {
  return double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2];
}

// The order of the arguments decides the sign, and with it which side counts as the front in the
// normal test.
std::array<float, 3> cross(const std::array<float, 3> &a, const std::array<float, 3> &b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Every vertex has a unit normal on the side its triangles face: the flat
// two-sided blade's front and back each shade as their own side, the ground
// faces up.
TEST_F(GltfWriterTest, EveryVertexHasAUnitNormalOnTheSideItsTrianglesFace) {
  std::string error;
  ASSERT_TRUE(writeGltfFile(path("blade.glb"), bladeScene(), error)) << error;
  const tinygltf::Model model = loadGltf(path("blade.glb"));
  for (const char *material : {"grass", "ground", "rock"}) {
    SCOPED_TRACE(material);
    const tinygltf::Primitive &primitive = primitiveOf(model, material);
    ASSERT_EQ(primitive.attributes.count("NORMAL"), 1u);
    const int normals = primitive.attributes.at("NORMAL"), positions = primitive.attributes.at("POSITION");
    EXPECT_EQ(model.accessors.at(normals).type, TINYGLTF_TYPE_VEC3);
    const size_t indexCount = model.accessors.at(primitive.indices).count;
    for (size_t first = 0; first + 2 < indexCount; first += 3) {
      std::array<uint32_t, 3> vertex{};
      std::array<std::array<float, 3>, 3> corner{};
      for (size_t c = 0; c < 3; ++c) {
        vertex[c] = gltfElement<uint32_t, 1>(model, primitive.indices, first + c)[0];
        corner[c] = gltfElement<float, 3>(model, positions, vertex[c]);
      }
      // The facing side comes from the index order alone, so a triangle with reversed winding
      // fails even if its normals are right. The blade is flat, both segments leaning 0.05 in z
      // per 0.5 in y, so normals averaged over one side still agree with each triangle there.
      std::array<float, 3> facing = cross(minus(corner[1], corner[0]), minus(corner[2], corner[0]));
      const double size = std::sqrt(dot(facing, facing));
      for (float &component : facing) component = float(component / size);
      for (uint32_t v : vertex) {
        const std::array<float, 3> normal = gltfElement<float, 3>(model, normals, v);
        EXPECT_NEAR(dot(normal, normal), 1.0, 1e-5);
        // A vertex shared between front and back could agree with only one of them; for the other
        // the dot product would be negative or near zero.
        EXPECT_GT(dot(normal, facing), 0.99) << "vertex " << v;
      }
    }
  }
  const tinygltf::Primitive &ground = primitiveOf(model, "ground");
  EXPECT_EQ((gltfElement<float, 3>(model, ground.attributes.at("NORMAL"), 0)),
            (std::array<float, 3>{0, 1, 0}));
}

// COLOR_0 is the grey of the first weight map that covers the point, white
// where none does; every weight map is a custom attribute of its own, named
// after it in the characters every reader takes.
TEST_F(GltfWriterTest, WeightsGoOutAsGreyColourAndEveryWeightMapAsItsOwnAttribute) {
  Scene scene = bladeScene();
  Layer &layer = scene.layers[0];
  const float wet = 0.75f, dry = 0.125f, height = 2.0f;
  // Points 5, 6 and 7 are ground corners, each put in a different map, while point 8 stays in
  // none. "wet" and "Wet" become the same name in capitals, so the second takes the suffix _2. The
  // two bytes of the UTF-8 letter in the third name turn into one underscore each, giving _H__HE.
  layer.vertexMap(LWVMAP_WGHT, "wet", 1).set(5, &wet);
  layer.vertexMap(LWVMAP_WGHT, "Wet", 1).set(6, &dry);
  layer.vertexMap(LWVMAP_WGHT, "h\xC3\xB6he", 1).set(7, &height);
  std::string error;
  ASSERT_TRUE(writeGltfFile(path("weights.glb"), scene, error)) << error;
  const tinygltf::Model model = loadGltf(path("weights.glb"));

  struct Expected {
    const char *material;
    std::vector<std::string> attributes;
  };
  for (const Expected &expected :
       {Expected{"grass", {"_SW_THICK"}}, Expected{"ground", {"_WET", "_WET_2", "_H__HE"}}}) {
    SCOPED_TRACE(expected.material);
    const tinygltf::Primitive &primitive = primitiveOf(model, expected.material);
    for (const std::string &attribute : {std::string("_SW_THICK"), std::string("_WET"),
                                         std::string("_WET_2"), std::string("_H__HE")}) {
      const bool wanted = std::count(expected.attributes.begin(), expected.attributes.end(), attribute);
      EXPECT_EQ(primitive.attributes.count(attribute), wanted ? 1u : 0u) << attribute;
    }
    ASSERT_EQ(primitive.attributes.count("COLOR_0"), 1u);
    const int colours = primitive.attributes.at("COLOR_0");
    EXPECT_EQ(model.accessors.at(colours).type, TINYGLTF_TYPE_VEC3);
    EXPECT_EQ(model.accessors.at(colours).componentType, TINYGLTF_COMPONENT_TYPE_FLOAT);
    const int positions = primitive.attributes.at("POSITION");
    for (size_t v = 0; v < model.accessors.at(positions).count; ++v) {
      const std::array<float, 3> colour = gltfElement<float, 3>(model, colours, v);
      EXPECT_EQ(colour[0], colour[1]);
      EXPECT_EQ(colour[1], colour[2]);
      if (primitive.attributes.count("_SW_THICK")) {
        // The thickness map comes first in the layer, so it decides the grey. A weight of 0 still
        // counts as covered: the blade's lower points are black, not white.
        EXPECT_EQ(colour[0], (gltfElement<float, 1>(model, primitive.attributes.at("_SW_THICK"), v)[0]));
      }
    }
  }
  // The ground's corners (-1,0,1), (1,0,1), (1,0,-1), (-1,0,-1): "wet" first
  // in map order, then "Wet", then the height of 2 held to white, then none.
  const tinygltf::Primitive &ground = primitiveOf(model, "ground");
  // Reads the vertices as points 5 to 8 in turn, which relies on the writer numbering them in the
  // order the quad reaches them.
  std::vector<float> greys;
  for (size_t v = 0; v < 4; ++v) {
    greys.push_back(gltfElement<float, 3>(model, ground.attributes.at("COLOR_0"), v)[0]);
  }
  EXPECT_EQ(greys, (std::vector<float>{0.75f, 0.125f, 1.0f, 1.0f}));
  // Only the colour is held to 1; the custom attribute keeps the weight of 2 as it was set.
  EXPECT_EQ((gltfElement<float, 1>(model, ground.attributes.at("_H__HE"), 2)[0]), 2.0f);

  const GltfValidation validation = validateGltf(path("weights.glb"));
  // A plain condition instead of a skip, so the checks above still count as a pass where the
  // validator cannot run.
  if (validation.available) {
    EXPECT_TRUE(validation.clean) << validation.report;
  }
}

// Polygons that leave an edge open show their backs; a closed shell does not.
TEST_F(GltfWriterTest, MaterialsAreDoubleSidedWhereTheirPolygonsLeaveEdgesOpen) {
  Scene scene = bladeScene();
  // An open blade beside the rest: one quad and its tip, each face once.
  Layer &layer = scene.layers[1];
  const int32_t leaf = scene.tagIndex("leaf");
  for (const Position &point : {Position{0, 0, 5}, {0.1, 0, 5}, {0, 0.5, 5}, {0.1, 0.5, 5}, {0.05, 1, 5}}) {
    layer.addPoint(point);
  }
  // The layer already holds points 0 to 4, so the leaf's are 5 to 9. Both faces share the edge
  // between 7 and 8, but the outline has nothing on its other side and stays open.
  addFace(layer, {7, 5, 6, 8}, leaf);
  addFace(layer, {9, 7, 8}, leaf);
  std::string error;
  ASSERT_TRUE(writeGltfFile(path("sides.glb"), scene, error)) << error;
  const tinygltf::Model model = loadGltf(path("sides.glb"));
  for (const auto &[material, doubleSided] : {std::pair{"grass", false}, std::pair{"ground", true},
                                              std::pair{"rock", true}, std::pair{"leaf", true}}) {
    const tinygltf::Primitive &primitive = primitiveOf(model, material);
    EXPECT_EQ(model.materials.at(primitive.material).doubleSided, doubleSided) << material;
  }
}

TEST_F(GltfWriterTest, GlbContainerHasItsHeaderAndTwoAlignedChunks) {
  std::string error;
  ASSERT_TRUE(writeGltfFile(path("blade.glb"), bladeScene(), error)) << error;
  const std::vector<unsigned char> bytes = fileBytes(path("blade.glb"));
  // The least a file with two chunks can be: 12 bytes of header and two chunk headers of 8 bytes.
  // It covers the fixed offsets read below.
  ASSERT_GE(bytes.size(), 28u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "glTF");
  EXPECT_EQ(readUint32(bytes, 4), 2u);
  EXPECT_EQ(readUint32(bytes, 8), bytes.size());
  const uint32_t jsonLength = readUint32(bytes, 12);
  EXPECT_EQ(std::string(bytes.begin() + 16, bytes.begin() + 20), "JSON");
  EXPECT_EQ(jsonLength % 4, 0u);
  // The first chunk's data starts at byte 20, after the 12-byte header and its own length and
  // type, so the second chunk's header lies jsonLength further on.
  const size_t binary = 20 + size_t(jsonLength);
  ASSERT_LE(binary + 8, bytes.size());
  const uint32_t binaryLength = readUint32(bytes, binary);
  EXPECT_EQ(std::string(bytes.begin() + binary + 4, bytes.begin() + binary + 8),
            std::string("BIN\0", 4));
  EXPECT_EQ(binaryLength % 4, 0u);
  // The second chunk has to end exactly where the file does, with no bytes after it.
  EXPECT_EQ(binary + 8 + binaryLength, bytes.size());
}

TEST_F(GltfWriterTest, GltfIsOneJsonFileWithItsBufferEmbedded) {
  std::string error;
  ASSERT_TRUE(writeGltfFile(path("blade.gltf"), bladeScene(), error)) << error;
  // A single entry shows that no separate buffer file was written beside the .gltf.
  EXPECT_EQ(directory_.entries().size(), 1u);
  const std::vector<unsigned char> bytes = fileBytes(path("blade.gltf"));
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.front(), '{');
  const tinygltf::Model model = loadGltf(path("blade.gltf"));
  ASSERT_EQ(model.buffers.size(), 1u);
  EXPECT_EQ(model.buffers[0].uri.rfind("data:application/octet-stream;base64,", 0), 0u);
}

// A point alone gives nothing to draw, so its layer must not become a node. The lists have to be
// absent rather than filled with empty items, and the write still succeeds.
TEST_F(GltfWriterTest, SceneWithoutFacesGivesAValidEmptyDocument) {
  Scene scene;
  Layer &layer = scene.layers.emplace_back();
  layer.number = 1;
  layer.addPoint({1, 2, 3});
  std::string error;
  ASSERT_TRUE(writeGltfFile(path("empty.glb"), scene, error)) << error;
  const tinygltf::Model model = loadGltf(path("empty.glb"));
  EXPECT_TRUE(model.meshes.empty());
  EXPECT_TRUE(model.nodes.empty());
  EXPECT_TRUE(model.buffers.empty());
  EXPECT_TRUE(model.scenes.empty());
}

TEST_F(GltfWriterTest, FailedWriteNamesTheFileAndLeavesNothing) {
  // The directory "missing" is never created, so the file cannot be opened. The empty listing at
  // the end shows that the writer neither made the directory nor left a partial file.
  const std::string target = path("missing/blade.glb");
  std::string error;
  EXPECT_FALSE(writeGltfFile(target, bladeScene(), error));
  EXPECT_NE(error.find(target), std::string::npos) << error;
  EXPECT_TRUE(directory_.entries().empty());
}

TEST_F(GltfWriterTest, ReplacesAnExistingFileWhole) {
  // The old content is long, so a writer that overwrote it without truncating would leave a tail
  // of x behind. The inner braces close the stream, which flushes it before the writer runs.
  const std::string target = path("blade.glb");
  { std::ofstream(target) << std::string(100000, 'x'); }
  std::string error;
  ASSERT_TRUE(writeGltfFile(target, bladeScene(), error)) << error;
  EXPECT_EQ(sorted(gltfTriangles(loadGltf(target))), sorted(sceneTriangles(bladeScene())));
  EXPECT_EQ(directory_.entries().size(), 1u);
}

// The Khronos validator, when node and npm can bring it; it must find neither
// errors nor warnings.
TEST_F(GltfWriterTest, OutputPassesTheGltfValidator) {
  std::string error;
  ASSERT_TRUE(writeGltfFile(path("blade.glb"), bladeScene(), error)) << error;
  ASSERT_TRUE(writeGltfFile(path("blade.gltf"), bladeScene(), error)) << error;
  ASSERT_TRUE(writeGltfFile(path("empty.glb"), Scene{}, error)) << error;
  for (const char *name : {"blade.glb", "blade.gltf", "empty.glb"}) {
    const GltfValidation validation = validateGltf(path(name));
    // Skipping returns from the test at once, so the remaining files are not tried when the
    // validator is unavailable.
    if (!validation.available) GTEST_SKIP() << validation.report;
    EXPECT_TRUE(validation.clean) << validation.report;
  }
}

}  // namespace
