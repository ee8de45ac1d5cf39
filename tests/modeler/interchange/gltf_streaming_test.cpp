// The glTF writer streams its buffer from the scene, numbering vertices in a
// walk of its own and encoding blocks on several threads; the files must be
// the bytes of the plain path, which builds the whole document in memory and
// has tinygltf write it, for .glb and .gltf and any thread count.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "formats/gltf_writer.h"
#include "modeler/formats/format_test_support.h"
#include "modeler/formats/writer_threads_support.h"
#include "modeler/interchange/gltf_model_reference.h"
#include "scene/blade_attributes.h"

namespace {

void addFace(Layer &layer, std::initializer_list<uint32_t> points, int32_t surface) {
  addPolygon(layer, LWPOLTYPE_FACE, points, surface);
}

// A field of strips long enough that vertices and polygons are shared among
// threads: quads of two surfaces interleaved (so a surface's vertex numbers
// drift from its point numbers), triangles without a surface, now and then a
// corner with a UV of its polygon's own (a vertex of its own, and a second
// polygon with the same values sharing it), pairs of faces back to back
// (normals of their own per polygon), a triangle back to point 0 (far from
// its neighbours' numbers), curves left out, a zero of each sign in the
// positions, blade roots and two weight maps, one of them sparse. Without
// values of their own (no own UVs, no faces back to back), a surface's
// vertices are just its points in the order its polygons reach them.
Scene fieldScene(uint32_t columns, bool ownValues = true) {
  Scene scene;
  const int32_t grass = scene.tagIndex("grass");
  const int32_t moss = scene.tagIndex("moss");
  scene.surface("grass").colour = {0.2f, 0.6f, 0.1f};
  Layer &field = scene.layers.emplace_back();
  field.number = 1;
  field.name = "Field";
  field.vertexMap(LWVMAP_TXUV, "UV", 2);
  field.vertexMap(LWVMAP_WGHT, "SW_thick", 1);
  field.vertexMap(LWVMAP_WGHT, "Every third", 1);
  field.vertexMap(kBladeRootMapType, "blade_root", 3);
  VertexMap &uv = field.vertexMaps[0];
  VertexMap &weight = field.vertexMaps[1];
  VertexMap &sparse = field.vertexMaps[2];
  VertexMap &roots = field.vertexMaps[3];
  for (uint32_t k = 0; k < 2 * columns; ++k) {
    const double y = k % 2 ? 0.5 : (k % 4 ? -0.0 : 0.0);
    const double z = k % 7 == 0 ? (k % 2 ? -0.0 : 0.0) : -0.25 * (k % 1000);
    field.addPoint({k * 0.01, y, z});
    const float values[3] = {static_cast<float>(k % 2), static_cast<float>(k) / 7.0f, 0.5f};
    uv.set(k, values);
    weight.set(k, values + 1);
    roots.set(k, values);
    if (k % 3 == 0) sparse.set(k, values);
  }
  for (uint32_t column = 0; column + 1 < columns; ++column) {
    const uint32_t a = 2 * column;
    if (column % 40000 >= 39970) {
      addPolygon(field, LWPOLTYPE_CURV, {a, a + 1, a + 3, a + 2}, grass);
      continue;
    }
    addFace(field, {a, a + 1, a + 3, a + 2}, column % 3 ? grass : moss);
    if (ownValues && column % 1000 == 0) {
      const float own[2] = {1.0f, static_cast<float>(column)};
      const auto polygon = static_cast<uint32_t>(field.polygons.size() - 1);
      field.discontinuousMap(LWVMAP_TXUV, "UV", 2).set(a, polygon, own);
      addFace(field, {a, a + 3, a + 2}, column % 3 ? grass : moss);
      field.discontinuousMap(LWVMAP_TXUV, "UV", 2).set(a, polygon + 1, own);
    }
    if (column % 5 == 0) addFace(field, {a + 1, a + 3, a + 2}, kNoTag);
    if (column % 700 == 3) {
      addFace(field, {a, a + 1, a + 3}, grass);
      addFace(field, {a + 3, a + 1, a}, grass);
    }
    if (column % 50000 == 7) addFace(field, {0, a + 1, a + 3}, grass);
  }
  // Blades of two outline points, closed: faces back to back, whose points
  // take each face's own normal.
  for (uint32_t blade = 0; ownValues && blade < columns / 50; ++blade) {
    const auto first = static_cast<uint32_t>(field.points.size());
    for (uint32_t k = 0; k < 3; ++k) {
      field.addPoint({blade * 0.5, k * 0.25, k % 2 * 0.1});
      const float values[3] = {0.5f, k * 0.5f, 1.0f};
      uv.set(first + k, values);
    }
    addFace(field, {first, first + 1, first + 2}, grass);
    addFace(field, {first + 2, first + 1, first}, grass);
  }
  return scene;
}

// A grid whose points are numbered all over (k * 7919 modulo the count), so
// that every stretch of points is reached by polygons from everywhere.
Scene scatteredScene(uint32_t side) {
  Scene scene;
  const int32_t ground = scene.tagIndex("ground");
  Layer &layer = scene.layers.emplace_back();
  layer.number = 1;
  const uint32_t count = side * side;
  auto pointAt = [&](uint32_t x, uint32_t z) {
    return static_cast<uint32_t>((uint64_t{z * side + x} * 7919) % count);
  };
  layer.points.resize(count);
  for (uint32_t z = 0; z < side; ++z) {
    for (uint32_t x = 0; x < side; ++x)
      layer.points[pointAt(x, z)] = {x * 0.1, (x * z % 5) * 0.01, z * 0.1};
  }
  for (uint32_t z = 0; z + 1 < side; ++z) {
    for (uint32_t x = 0; x + 1 < side; ++x) {
      addFace(layer, {pointAt(x, z), pointAt(x, z + 1), pointAt(x + 1, z + 1), pointAt(x + 1, z)},
              ground);
    }
  }
  return scene;
}

// Two layers as the tests of the writer know them: a closed blade whose
// closing polygons give corners a UV of their own, beside a ground quad and a
// curve; an unnamed layer with a pentagon; a layer with no faces at all.
Scene bladeScene() {
  Scene scene;
  const int32_t grass = scene.tagIndex("grass");
  const int32_t ground = scene.tagIndex("ground");
  const int32_t rock = scene.tagIndex("rock");
  scene.surface("ground").colour = {0.4f, 0.3f, 0.2f};
  Layer &blade = scene.layers.emplace_back();
  blade.number = 1;
  blade.name = "grass";
  const Position points[] = {
      {0, 0, 0}, {0.1, 0, 0}, {0, 0.5, 0.05}, {0.1, 0.5, 0.05}, {0.05, 1, 0.1}};
  for (uint32_t p = 0; p < 5; ++p) {
    blade.addPoint(points[p]);
    const float uv[2] = {p % 2 * 0.5f, p * 0.25f};
    blade.vertexMap(LWVMAP_TXUV, "grass", 2).set(p, uv);
  }
  addFace(blade, {2, 0, 1, 3}, grass);
  addFace(blade, {3, 1, 0, 2}, grass);
  const float closing[2] = {1, 0.5f};
  blade.discontinuousMap(LWVMAP_TXUV, "grass", 2).set(2, 1, closing);
  blade.discontinuousMap(LWVMAP_TXUV, "grass", 2).set(0, 1, closing);
  addFace(blade, {4, 2, 3}, grass);
  addFace(blade, {4, 3, 2}, grass);
  blade.discontinuousMap(LWVMAP_TXUV, "grass", 2).set(2, 3, closing);
  for (const Position &corner : {Position{-1, 0, 1}, {1, 0, 1}, {1, 0, -1}, {-1, 0, -1}}) {
    blade.addPoint(corner);
  }
  addFace(blade, {5, 6, 7, 8}, ground);
  addPolygon(blade, LWPOLTYPE_CURV, {5, 7}, ground);

  Layer &stones = scene.layers.emplace_back();
  stones.number = 2;
  for (const Position &corner : {Position{3, 0, 0}, {4, 0, 0}, {4.5, 0.5, 0}, {3.5, 1.25, 0}}) {
    stones.addPoint(corner);
  }
  addFace(stones, {0, 1, 2, 3}, rock);
  Layer &empty = scene.layers.emplace_back();
  empty.number = 3;
  empty.addPoint({0, 0, 0});
  return scene;
}

std::vector<uint8_t> streamed(const Scene &scene, const char *name, const char *threads) {
  ScratchDirectory directory;
  ScopedWriterThreads scoped(threads);
  std::string error;
  EXPECT_TRUE(writeGltfFile(directory.file(name), scene, error)) << error;
  return fileBytes(directory.file(name));
}

TEST(GltfStreaming, FilesAreThePlainPathsBytesOnAnyThreadCount) {
  const struct {
    const char *label;
    Scene scene;
  } cases[] = {
      {"field", fieldScene(150000)},
      {"field without values of polygons' own", fieldScene(150000, false)},
      {"small field", fieldScene(40)},
      {"blade and stones", bladeScene()},
      {"scattered points", scatteredScene(300)},
      {"no faces", Scene{}},
  };
  for (const auto &entry : cases) {
    for (const bool binary : {true, false}) {
      const std::vector<uint8_t> expected = referenceGltfBytes(entry.scene, binary);
      ASSERT_FALSE(expected.empty());
      for (const char *threads : {"1", "5"}) {
        SCOPED_TRACE(std::string(entry.label) + (binary ? " .glb" : " .gltf") + ", threads " +
                     threads);
        EXPECT_TRUE(streamed(entry.scene, binary ? "out.glb" : "out.gltf", threads) == expected);
      }
    }
  }
}

// A .gltf's base64 ends in every way three-byte groups can: an index buffer
// of n triangles leaves the whole buffer at each remainder.
TEST(GltfStreaming, EmbeddedBufferIsThePlainPathsForEveryLengthRemainder) {
  for (uint32_t columns = 2; columns < 10; ++columns) {
    SCOPED_TRACE(std::to_string(columns) + " columns");
    Scene scene = fieldScene(columns);
    scene.layers[0].vertexMaps.resize(1);
    EXPECT_TRUE(streamed(scene, "out.gltf", nullptr) == referenceGltfBytes(scene, false));
  }
}

}  // namespace
