// The OBJ writer works its vn lines out a window of points at a time on the
// writer threads; every face corner must still name the normal the plain
// rule (pointNormals, over the whole layer) gives it, bit for bit.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "formats/obj_writer.h"
#include "formats/point_normals.h"
#include "modeler/formats/format_test_support.h"
#include "modeler/formats/writer_threads_support.h"

namespace {

using Normal = std::array<float, 3>;

// Strips of quads over several windows of points, with triangles over them
// facing both ways, now and then a face reaching back to point 0, curves
// (which have no normals) and ribbons whose two faces lie back to back (each
// corner takes its face's own normal); then a grid whose points are numbered all
// over, so that every stretch of points is reached from everywhere.
Scene normalScene(uint32_t columns, uint32_t side) {
  Scene scene;
  Layer &strips = scene.layers.emplace_back();
  strips.number = 1;
  for (uint32_t k = 0; k < 2 * columns; ++k) {
    strips.addPoint({k * 0.01, k % 2 * 0.5, -0.25 * (k % 1000)});
  }
  for (uint32_t column = 0; column + 1 < columns; ++column) {
    const uint32_t a = 2 * column;
    addPolygon(strips, column % 900 == 5 ? LWPOLTYPE_CURV : LWPOLTYPE_FACE, {a, a + 1, a + 3, a + 2},
               kNoTag);
    if (column % 700 == 3) {
      addPolygon(strips, LWPOLTYPE_FACE, {a, a + 1, a + 3}, kNoTag);
      addPolygon(strips, LWPOLTYPE_FACE, {a + 3, a + 1, a}, kNoTag);
    }
    if (column % 5000 == 7) addPolygon(strips, LWPOLTYPE_FACE, {0, a + 1, a + 3}, kNoTag);
  }
  // Ribbons of their own points whose two faces lie back to back.
  for (uint32_t ribbon = 0; ribbon < columns / 50; ++ribbon) {
    const auto first = static_cast<uint32_t>(strips.points.size());
    for (uint32_t k = 0; k < 3; ++k) strips.addPoint({ribbon * 0.5, k * 0.25, k % 2 * 0.1});
    addPolygon(strips, LWPOLTYPE_FACE, {first, first + 1, first + 2}, kNoTag);
    addPolygon(strips, LWPOLTYPE_FACE, {first + 2, first + 1, first}, kNoTag);
  }

  Layer &grid = scene.layers.emplace_back();
  grid.number = 2;
  const uint32_t count = side * side;
  const auto pointAt = [&](uint32_t x, uint32_t z) {
    return static_cast<uint32_t>((uint64_t{z} * side + x) * 7919 % count);
  };
  grid.points.resize(count);
  for (uint32_t z = 0; z < side; ++z) {
    for (uint32_t x = 0; x < side; ++x) grid.points[pointAt(x, z)] = {x * 0.1, (x * z % 5) * 0.01, z * 0.1};
  }
  for (uint32_t z = 0; z + 1 < side; ++z) {
    for (uint32_t x = 0; x + 1 < side; ++x) {
      addPolygon(grid, LWPOLTYPE_FACE, {pointAt(x, z), pointAt(x, z + 1), pointAt(x + 1, z + 1), pointAt(x + 1, z)},
                 kNoTag);
    }
  }
  return scene;
}

// Every face corner's normal, in file order, as the file names it.
std::vector<Normal> cornerNormals(const std::string &path) {
  const std::vector<uint8_t> bytes = fileBytes(path);
  std::istringstream stream(std::string(bytes.begin(), bytes.end()));
  std::vector<Normal> normals, corners;
  for (std::string line; std::getline(stream, line);) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "vn") {
      Normal normal{};
      for (float &value : normal) {
        words >> word;
        value = std::strtof(word.c_str(), nullptr);
      }
      normals.push_back(normal);
    } else if (word == "f") {
      while (words >> word) {
        const size_t slash = word.rfind('/');
        corners.push_back(normals.at(std::stoul(word.substr(slash + 1)) - 1));
      }
    }
  }
  return corners;
}

// The plain rule's normal of every written corner, layer after layer, and
// how many corners take their face's own.
std::vector<Normal> plainCornerNormals(const Scene &scene, size_t &ownNormals) {
  std::vector<Normal> corners;
  ownNormals = 0;
  for (const Layer &layer : scene.layers) {
    const PointNormals plain = pointNormals(layer);
    for (uint32_t polygon = 0; polygon < layer.polygons.size(); ++polygon) {
      const ScenePolygon &record = layer.polygons[polygon];
      if (record.type != LWPOLTYPE_FACE || record.cornerCount < 3) continue;
      for (uint32_t k = 0; k < record.cornerCount; ++k) {
        const uint32_t point = layer.cornersOf(record)[k];
        const float *own = plain.perPolygon.find(point, polygon);
        const float *value = own ? own : plain.perPoint.find(point);
        ownNormals += own ? 1 : 0;
        corners.push_back({value[0], value[1], value[2]});
      }
    }
  }
  return corners;
}

TEST(ObjNormals, EveryCornerNamesThePlainRulesNormalOnAnyThreadCount) {
  const Scene scene = normalScene(40000, 120);
  size_t ownNormals = 0;
  const std::vector<Normal> expected = plainCornerNormals(scene, ownNormals);
  ASSERT_GT(ownNormals, 0u);
  ScratchDirectory directory;
  for (const char *threads : {"1", "3", "8"}) {
    SCOPED_TRACE(threads);
    const ScopedWriterThreads scoped(threads);
    std::string error;
    ASSERT_TRUE(writeObjFile(directory.file("normals.obj"), scene, error)) << error;
    EXPECT_EQ(cornerNormals(directory.file("normals.obj")), expected);
  }
}

}  // namespace
