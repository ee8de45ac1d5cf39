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

// What a write gives: the file's bytes, or the error.
struct Written {
  bool ok = false;
  std::vector<uint8_t> bytes;
  std::string error;
  bool operator==(const Written &) const = default;
};

Written writeOn(const char *threads, const Scene &scene, uint32_t layerLimit) {
  ScratchDirectory directory;
  ScopedWriterThreads scoped(threads);
  Written written;
  written.ok = writeLwo2FileWithLayerLimit(directory.file("s.lwo"), scene, layerLimit, written.error);
  if (written.ok) written.bytes = fileBytes(directory.file("s.lwo"));
  written.error.erase(0, directory.file("s.lwo").size());  // the scratch path differs
  return written;
}

Layer &fieldLayer(Scene &scene, uint32_t points) {
  Layer &layer = scene.layers.emplace_back();
  layer.number = 2;
  layer.name = "Meadow";
  for (uint32_t k = 0; k < points; ++k) layer.addPoint({k * 1.0, k % 3 * 0.5, -0.25 * k});
  return layer;
}

// Small layers that a low limit splits, with polygons that extend a part's
// run of points, leave gaps in it and fill them, reach back before it, use
// points far after it, have per-polygon values at points the corners do not
// use, and points that no polygon uses.
Scene smallSplitScene(int kind) {
  Scene scene;
  const int32_t grass = scene.tagIndex("grass");
  Layer &layer = fieldLayer(scene, 300);
  const float values[2] = {0.5f, 0.25f};
  for (uint32_t a = 0; a + 4 < 290; a += 2) {
    switch (kind) {
      case 0:  // a strip: quads sharing their edge across a cut
        addPolygon(layer, LWPOLTYPE_FACE, {a, a + 1, a + 3, a + 2}, grass);
        break;
      case 1:  // blades of 4 points: the first polygon leaves a gap, the second fills it
        if (a % 4 == 0) {
          addPolygon(layer, LWPOLTYPE_FACE, {a + 1, a + 4}, grass);
          addPolygon(layer, LWPOLTYPE_CURV, {a + 2, a + 3, a + 4}, kNoTag);
        }
        break;
      case 2:  // such blades reaching back to point 0 while the gap is open: scattered points
        if (a % 4 == 0) {
          addPolygon(layer, LWPOLTYPE_FACE, {a + 1, a + 4}, grass);
          if (a % 12 == 4) addPolygon(layer, LWPOLTYPE_FACE, {0, a + 2}, grass);
          addPolygon(layer, LWPOLTYPE_CURV, {a + 2, a + 3, a + 4}, kNoTag);
        }
        if (a % 10 == 6) addPolygon(layer, LWPOLTYPE_FACE, {0, a + 1, a + 3}, grass);
        break;
      case 3: {  // per-polygon values after, before and far after the corners
        addPolygon(layer, LWPOLTYPE_FACE, {a, a + 1, a + 2}, grass);
        DiscontinuousMap &seams = layer.discontinuousMap(LWVMAP_TXUV, "Seams", 2);
        const auto polygon = static_cast<uint32_t>(layer.polygons.size() - 1);
        if (a % 6 == 0) seams.set(a + 3, polygon, values);
        if (a % 10 == 4) seams.set(a - 4, polygon, values);
        if (a == 20) seams.set(89, polygon, values);
        seams.set(a + 1, polygon, values);
        break;
      }
      case 4:  // polygons far apart, points between them used by none
        if (a % 8 == 0) addPolygon(layer, LWPOLTYPE_FACE, {a, a + 1, a + 3}, grass);
        if (a == 40) addPolygon(layer, LWPOLTYPE_FACE, {a, a + 70 - a / 2}, grass);
        break;
    }
  }
  addPolygon(layer, LWPOLTYPE_FACE, {}, kNoTag);  // no corners
  VertexMap &weight = layer.vertexMap(LWVMAP_WGHT, "Weight", 1);
  for (uint32_t k = 0; k < 300; k += 3) weight.set(k, values);
  return scene;
}

TEST(Lwo2Threads, SplitsOfSmallLayersGiveTheBytesOfOneThread) {
  for (int kind = 0; kind < 5; ++kind) {
    const Scene scene = smallSplitScene(kind);
    // Parts that end at a gap, at and around the points 64 and 128.
    for (const uint32_t limit : {3u, 4u, 5u, 7u, 8u, 13u, 62u, 63u, 64u, 89u, 127u, 299u}) {
      SCOPED_TRACE("scene " + std::to_string(kind) + ", layer limit " + std::to_string(limit));
      const Written plain = writeOn("1", scene, limit);
      EXPECT_EQ(writeOn("4", scene, limit), plain);
    }
  }
}

// Many blocks of polygons, checked on several threads: the first polygon
// that cannot be written, in polygon order, names the problem.
TEST(Lwo2Threads, TheFirstPolygonThatCannotBeWrittenNamesTheProblem) {
  constexpr uint32_t kPolygons = 600000;
  struct Case {
    std::vector<uint32_t> missingPoint;
    std::vector<uint32_t> strayTag;
    const char *message;
  };
  const Case cases[] = {
      {{300001, 500000}, {}, "layer 2, polygon 300001 refers to a missing point"},
      {{500000}, {299999, 599999}, "layer 2, polygon 299999 has a tag that is not in the tag list"},
      {{kPolygons - 1}, {}, "layer 2, polygon 599999 refers to a missing point"},
      {{131072}, {131071}, "layer 2, polygon 131071 has a tag that is not in the tag list"},
  };
  for (const Case &testCase : cases) {
    Scene scene;
    Layer &layer = fieldLayer(scene, 3);
    for (uint32_t k = 0; k < kPolygons; ++k) addPolygon(layer, LWPOLTYPE_FACE, {0, 1, 2}, kNoTag);
    for (uint32_t polygon : testCase.missingPoint) {
      layer.corners[layer.polygons[polygon].firstCorner + 1] = 3;
    }
    for (uint32_t polygon : testCase.strayTag) layer.polygons[polygon].partTag = 1;
    for (const char *threads : {"1", "3", "16"}) {
      SCOPED_TRACE(std::string(testCase.message) + ", " + threads + " threads");
      const Written written = writeOn(threads, scene, 16777216);
      EXPECT_FALSE(written.ok);
      EXPECT_EQ(written.error, std::string(": ") + testCase.message);
    }
  }
}

}  // namespace
