// An LWO2 file written on several threads is the file written on one, byte
// for byte: whole layers, and layers split into parts of consecutive or of
// scattered points, with every kind of map and tag.
#include <gtest/gtest.h>

#include <string>

#include "formats/lwo2_writer.h"
#include "modeler/formats/format_test_support.h"
#include "modeler/formats/writer_threads_support.h"

namespace {

constexpr uint32_t kColumns = 350000;  // two rows: 700000 points, enough to share among threads

// A strip of quadrilaterals, each with a triangle over it, a few of them
// curves; now and then a triangle back to point 0, so that a split leaves
// parts of scattered points. Runs and parts are long enough to be shared.
Scene makeFieldScene() {
  Scene scene;
  const int32_t grass = scene.tagIndex("grass");
  const int32_t green = scene.tagIndex("Green");
  const int32_t tuft = scene.tagIndex("Tuft");
  scene.surface("grass");
  Layer &field = scene.layers.emplace_back();
  field.number = 1;
  field.name = "Field";
  field.vertexMap(LWVMAP_TXUV, "UV", 2);
  field.vertexMap(LWVMAP_WGHT, "Weight", 1);
  field.vertexMap(LWVMAP_WGHT, "Every third", 1);
  VertexMap &uv = field.vertexMaps[0];
  VertexMap &weight = field.vertexMaps[1];
  VertexMap &sparse = field.vertexMaps[2];
  for (uint32_t k = 0; k < 2 * kColumns; ++k) {
    field.addPoint({k * 0.01, k % 2 * 0.5, -0.25 * (k % 1000)});
    const float values[2] = {static_cast<float>(k % 2), static_cast<float>(k) / 7.0f};
    uv.set(k, values);
    weight.set(k, values + 1);
    if (k % 3 == 0) sparse.set(k, values);
  }
  DiscontinuousMap &seams = field.discontinuousMap(LWVMAP_TXUV, "UV", 2);
  for (uint32_t column = 0; column + 1 < kColumns; ++column) {
    const uint32_t a = 2 * column;
    const bool curve = column % 300000 < 40;
    addPolygon(field, curve ? LWPOLTYPE_CURV : LWPOLTYPE_FACE, {a, a + 1, a + 3, a + 2}, grass);
    addPolygon(field, LWPOLTYPE_FACE, {a, a + 1, a + 3}, column % 2 ? grass : kNoTag);
    if (column % 3 == 0) field.polygons.back().colourTag = green;
    if (column % 5000 == 0) field.polygons.back().partTag = tuft;
    if (column % 1000 == 0) {
      const float values[2] = {1.0f, static_cast<float>(column)};
      seams.set(a, static_cast<uint32_t>(field.polygons.size() - 1), values);
    }
    if (column % 50000 == 7) addPolygon(field, LWPOLTYPE_FACE, {0, a + 1, a + 3}, grass);
  }
  return scene;
}

std::vector<uint8_t> writtenOn(const char *threads, const Scene &scene, uint32_t layerLimit) {
  ScratchDirectory directory;
  ScopedWriterThreads scoped(threads);
  std::string error;
  EXPECT_TRUE(writeLwo2FileWithLayerLimit(directory.file("field.lwo"), scene, layerLimit, error))
      << error;
  return fileBytes(directory.file("field.lwo"));
}

TEST(Lwo2Threads, EveryThreadCountWritesTheBytesOfOneThread) {
  const Scene scene = makeFieldScene();
  // Whole; split into parts of consecutive points; split where the
  // triangles back to point 0 leave parts of scattered points.
  for (const uint32_t limit : {uint32_t{16777216}, uint32_t{300000}, uint32_t{280000}}) {
    const std::vector<uint8_t> plain = writtenOn("1", scene, limit);
    ASSERT_FALSE(plain.empty());
    for (const char *threads : {"2", "7", "16"}) {
      SCOPED_TRACE("layer limit " + std::to_string(limit) + ", " + threads + " threads");
      EXPECT_EQ(writtenOn(threads, scene, limit), plain);
    }
  }
}

}  // namespace
