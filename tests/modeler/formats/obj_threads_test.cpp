// An OBJ file written on several threads is the file written on one, byte
// for byte, and a point that cannot be written is named alike.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "formats/obj_writer.h"
#include "modeler/formats/format_test_support.h"
#include "modeler/formats/writer_threads_support.h"

namespace {

constexpr uint32_t kColumns = 60000;  // two rows: 120000 points, enough to share among threads

// A strip of quadrilaterals whose surface changes in runs of every length
// (so that blocks start inside a run, on a change, and after curves and
// lines that OBJ leaves out), with UVs and weights; with seams, a per-polygon
// UV now and then. A second layer continues in the first one's material.
Scene makeStripScene(bool seams) {
  Scene scene;
  const int32_t surfaces[] = {scene.tagIndex("grass"), scene.tagIndex("Ground"), kNoTag};
  for (int number = 1; number <= 2; ++number) {
    Layer &layer = scene.layers.emplace_back();
    layer.number = number;
    layer.name = "Strip " + std::to_string(number);
    const uint32_t columns = number == 1 ? kColumns : 1000;
    layer.vertexMap(LWVMAP_TXUV, "UV", 2);
    layer.vertexMap(LWVMAP_WGHT, "Weight", 1);
    VertexMap &uv = layer.vertexMaps[0];
    VertexMap &weight = layer.vertexMaps[1];
    for (uint32_t k = 0; k < 2 * columns; ++k) {
      layer.addPoint({k * 0.01, k % 2 * 0.5 + k % 7 * 0.125, -0.25 * (k % 1000)});
      const float values[2] = {static_cast<float>(k % 2), static_cast<float>(k) / 7.0f};
      uv.set(k, values);
      if (k % 5 != 0) weight.set(k, values + 1);
    }
    for (uint32_t column = 0; column + 1 < columns; ++column) {
      const uint32_t a = 2 * column;
      const int32_t surface = surfaces[(column / (column % 13 + 1)) % 3];
      const LWID type = column % 997 == 5 ? LWPOLTYPE_CURV : LWPOLTYPE_FACE;
      addPolygon(layer, type, {a, a + 1, a + 3, a + 2}, surface);
      if (column % 16384 == 1) addPolygon(layer, LWPOLTYPE_FACE, {a, a + 1}, surfaces[2]);
      if (seams && column % 100 == 0) {
        const float values[2] = {1.0f, static_cast<float>(column)};
        layer.discontinuousMap(LWVMAP_TXUV, "UV", 2)
            .set(a, static_cast<uint32_t>(layer.polygons.size() - 1), values);
      }
    }
  }
  return scene;
}

struct Written {
  bool ok = false;
  std::string error;
  std::vector<uint8_t> bytes;
};

Written writtenOn(const char *threads, const Scene &scene) {
  ScratchDirectory directory;
  ScopedWriterThreads scoped(threads);
  Written written;
  written.ok = writeObjFile(directory.file("strip.obj"), scene, written.error);
  written.bytes = fileBytes(directory.file("strip.obj"));
  const std::string path = directory.file("");
  if (size_t at = written.error.find(path); at != std::string::npos) {
    written.error.erase(at, path.size());  // each run has its own folder
  }
  return written;
}

TEST(ObjThreads, EveryThreadCountWritesTheBytesOfOneThread) {
  for (const bool seams : {false, true}) {
    const Scene scene = makeStripScene(seams);
    const Written plain = writtenOn("1", scene);
    ASSERT_TRUE(plain.ok) << plain.error;
    for (const char *threads : {"2", "7", "16"}) {
      SCOPED_TRACE(std::string(seams ? "with" : "without") + " seams, " + threads + " threads");
      const Written parallel = writtenOn(threads, scene);
      EXPECT_TRUE(parallel.ok) << parallel.error;
      EXPECT_TRUE(parallel.bytes == plain.bytes);
    }
  }
}

TEST(ObjThreads, TheFirstPointThatCannotBeWrittenIsNamedOnAnyThreadCount) {
  Scene scene = makeStripScene(false);
  scene.layers[0].points[90001][1] = NAN;
  scene.layers[0].points[110000][2] = INFINITY;
  for (const char *threads : {"1", "16"}) {
    SCOPED_TRACE(threads);
    const Written written = writtenOn(threads, scene);
    EXPECT_FALSE(written.ok);
    EXPECT_NE(written.error.find("point 90001 of layer 1 has a non-finite coordinate"),
              std::string::npos)
        << written.error;
  }
}

}  // namespace
