// Layers too big for one LWO2 layer, split at a small limit so that the cuts
// fall between polygons of every kind: shared points, several polygon types,
// tags, per-point and per-polygon map values, points no polygon uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "formats/lwo2_reader.h"
#include "formats/lwo2_writer.h"
#include "modeler/formats/format_test_support.h"

namespace {

constexpr uint32_t kLimit = 100;
constexpr uint32_t kStripColumns = 61;  // two rows: 122 points, 60 quadrilaterals
constexpr uint32_t kLoosePoints = 150;

// Point k of the meadow sits at x = k, so that a point read back names its
// original index.
uint32_t originalIndex(const Position &position) { return static_cast<uint32_t>(position[0]); }

// Layer 0 "Base" and layer 7 "Rocks" are small; layer 2 "Meadow" holds 272
// points and 70 polygons. Without the scattered extras (triangles back to
// point 0, a per-polygon value of a point that is no corner, points no
// polygon uses) the meadow is a plain strip of 122 points and 60 polygons.
Scene makeMeadowScene(bool scattered = true) {
  Scene scene;
  const int32_t ground = scene.tagIndex("Ground");
  const int32_t grass = scene.tagIndex("grass");
  const int32_t green = scene.tagIndex("Green");
  const int32_t tuft = scene.tagIndex("Tuft");

  Layer &base = scene.layers.emplace_back();
  base.number = 0;
  base.name = "Base";
  for (int k = 0; k < 3; ++k) base.addPoint({k * 1.0, 0.0, 0.0});
  addPolygon(base, LWPOLTYPE_FACE, {0, 1, 2}, ground);

  Layer &meadow = scene.layers.emplace_back();
  meadow.number = 2;
  meadow.name = "Meadow";
  meadow.flags = 1;
  meadow.pivot = {0.5, 1.5, -2.0};
  const uint32_t stripPoints = 2 * kStripColumns;
  for (uint32_t k = 0; k < stripPoints + (scattered ? kLoosePoints : 0); ++k) {
    meadow.addPoint({static_cast<double>(k), k % 2 * 0.5, -0.25 * k});
  }
  for (uint32_t column = 0; column + 1 < kStripColumns; ++column) {
    const uint32_t a = 2 * column;
    addPolygon(meadow, column % 7 == 3 ? LWPOLTYPE_CURV : LWPOLTYPE_FACE, {a, a + 1, a + 3, a + 2},
               grass);
    if (column % 3 == 0) meadow.polygons.back().colourTag = green;
    if (column % 5 == 0) meadow.polygons.back().partTag = tuft;
    if (scattered && column % 6 == 0) {
      // Triangles that reach back to the strip's start share points with earlier parts.
      addPolygon(meadow, LWPOLTYPE_FACE, {0, a + 2, a + 3}, kNoTag);
    }
  }
  VertexMap &uv = meadow.vertexMap(LWVMAP_TXUV, "grass", 2);
  for (uint32_t k = 0; k < meadow.points.size(); ++k) {
    const float value[2] = {k * 0.01f, 1.0f - k * 0.001f};
    uv.set(meadow.points.size() - 1 - k, value);  // set back to front: entry order is not point order
  }
  VertexMap &thickness = meadow.vertexMap(LWVMAP_WGHT, "SW_thick", 1);
  for (uint32_t k = 0; k < meadow.points.size(); k += 3) {
    const float weight = k * 0.5f;
    thickness.set(k, &weight);
  }
  meadow.vertexMap(LWVMAP_WGHT, "unused", 1);
  DiscontinuousMap &seams = meadow.discontinuousMap(LWVMAP_TXUV, "grass", 2);
  for (uint32_t polygon = 0; polygon < meadow.polygons.size(); polygon += 4) {
    const float value[2] = {1.0f, polygon * 0.125f};
    seams.set(meadow.cornersOf(meadow.polygons[polygon])[0], polygon, value);
  }
  // A per-polygon value of a point that is not a corner of its polygon: the
  // point goes with the polygon all the same.
  const float stray[2] = {0.5f, 0.5f};
  if (scattered) seams.set(stripPoints + 3, 50, stray);
  meadow.discontinuousMap(LWVMAP_TXUV, "no seams", 2);

  Layer &rocks = scene.layers.emplace_back();
  rocks.number = 7;
  rocks.name = "Rocks";
  rocks.parent = 0;
  for (int k = 0; k < 4; ++k) rocks.addPoint({k * 2.0, 1.0, 0.0});
  addPolygon(rocks, LWPOLTYPE_FACE, {0, 1, 2, 3}, ground);
  return scene;
}

bool writeSplit(const std::string &path, const Scene &scene, std::string &error) {
  return writeLwo2FileWithLayerLimit(path, scene, kLimit, error);
}

Scene readBack(const std::string &path) {
  Scene read;
  std::string error;
  EXPECT_TRUE(readLwo2File(path, read, error)) << error;
  return read;
}

template <typename Map>
const Map *sameMap(const std::vector<Map> &maps, const Map &wanted) {
  for (const Map &map : maps) {
    if (map.type == wanted.type && map.name == wanted.name) return &map;
  }
  return nullptr;
}

void expectSameValues(const float *expected, const float *actual, int dimension) {
  ASSERT_EQ(actual == nullptr, expected == nullptr);
  for (int k = 0; expected && k < dimension; ++k) EXPECT_EQ(actual[k], expected[k]);
}

// Each of the part's points: its position and every map value of the original point.
void expectPartPointsFromTheMeadow(const Layer &meadow, const Layer &part) {
  for (uint32_t k = 0; k < part.points.size(); ++k) {
    const uint32_t original = originalIndex(part.points[k]);
    ASSERT_LT(original, meadow.points.size());
    if (k > 0) {
      EXPECT_LT(originalIndex(part.points[k - 1]), original) << "points keep their order";
    }
    for (size_t axis = 0; axis < 3; ++axis) {
      EXPECT_EQ(part.points[k][axis], static_cast<float>(meadow.points[original][axis]));
    }
    for (const VertexMap &map : meadow.vertexMaps) {
      const VertexMap *read = sameMap(part.vertexMaps, map);
      ASSERT_NE(read, nullptr) << map.name;
      expectSameValues(map.find(original), read->find(k), map.dimension);
    }
  }
}

// The part's polygons are the meadow's from firstPolygon on, with the same
// corners, tags and per-polygon values.
void expectPartPolygonsFromTheMeadow(const Layer &meadow, const Layer &part,
                                     uint32_t firstPolygon) {
  ASSERT_LE(firstPolygon + part.polygons.size(), meadow.polygons.size());
  for (uint32_t k = 0; k < part.polygons.size(); ++k) {
    const uint32_t original = firstPolygon + k;
    const ScenePolygon &want = meadow.polygons[original], &got = part.polygons[k];
    SCOPED_TRACE("polygon " + std::to_string(original));
    EXPECT_EQ(lwidText(got.type), lwidText(want.type));
    EXPECT_EQ(got.surfaceTag, want.surfaceTag);
    EXPECT_EQ(got.partTag, want.partTag);
    EXPECT_EQ(got.colourTag, want.colourTag);
    ASSERT_EQ(got.cornerCount, want.cornerCount);
    for (uint32_t c = 0; c < want.cornerCount; ++c) {
      EXPECT_EQ(originalIndex(part.points[part.cornersOf(got)[c]]), meadow.cornersOf(want)[c]);
    }
  }
  for (const DiscontinuousMap &map : meadow.discontinuousMaps) {
    const DiscontinuousMap *read = sameMap(part.discontinuousMaps, map);
    ASSERT_NE(read, nullptr) << map.name;
    size_t entriesInPart = 0;
    for (size_t entry = 0; entry < map.size(); ++entry) {
      const uint32_t polygon = map.entryPolygon[entry];
      if (polygon < firstPolygon || polygon >= firstPolygon + part.polygons.size()) continue;
      ++entriesInPart;
      const uint32_t point = map.entryPoint[entry];
      const auto local = std::find_if(part.points.begin(), part.points.end(), [&](const Position &p) {
        return originalIndex(p) == point;
      });
      ASSERT_NE(local, part.points.end()) << "point " << point << " of a per-polygon value";
      expectSameValues(map.find(point, polygon),
                       read->find(static_cast<uint32_t>(local - part.points.begin()),
                                  polygon - firstPolygon),
                       map.dimension);
    }
    EXPECT_EQ(read->size(), entriesInPart) << map.name;
  }
}

// Writes the scene split at the limit and reads it back: the meadow's parts,
// checked against the meadow point by point and polygon by polygon, between
// the layers before and after it.
std::vector<Layer> splitMeadow(const Scene &scene) {
  ScratchDirectory directory;
  const Layer &meadow = scene.layers[1];
  std::string error;
  EXPECT_TRUE(writeSplit(directory.file("meadow.lwo"), scene, error)) << error;
  const Scene read = readBack(directory.file("meadow.lwo"));
  if (read.layers.size() < 4) {
    ADD_FAILURE() << "no split: " << read.layers.size() << " layers";
    return {};
  }
  EXPECT_EQ(read.tags, scene.tags);
  EXPECT_EQ(read.layers.front().name, "Base");
  EXPECT_EQ(read.layers.back().name, "Rocks");
  EXPECT_EQ(read.layers.back().number, 7);
  EXPECT_EQ(read.layers.back().parent, 0);
  EXPECT_EQ(read.layers.back().points.size(), 4u);

  const std::vector<Layer> parts(read.layers.begin() + 1, read.layers.end() - 1);
  uint32_t nextPolygon = 0;
  std::vector<bool> pointSeen(meadow.points.size(), false);
  for (size_t k = 0; k < parts.size(); ++k) {
    const Layer &part = parts[k];
    SCOPED_TRACE("part " + std::to_string(k + 1));
    EXPECT_EQ(part.name, k == 0 ? "Meadow" : "Meadow (" + std::to_string(k + 1) + ")");
    EXPECT_EQ(part.number, k == 0 ? 2 : 8 + static_cast<int>(k) - 1);
    EXPECT_EQ(part.parent, k == 0 ? -1 : 2);
    EXPECT_EQ(part.flags, meadow.flags);
    EXPECT_EQ(part.pivot, meadow.pivot);
    EXPECT_LE(part.points.size(), kLimit);
    EXPECT_LE(part.polygons.size(), kLimit);
    expectPartPointsFromTheMeadow(meadow, part);
    expectPartPolygonsFromTheMeadow(meadow, part, nextPolygon);
    nextPolygon += static_cast<uint32_t>(part.polygons.size());
    for (const Position &position : part.points) pointSeen[originalIndex(position)] = true;
  }
  EXPECT_EQ(nextPolygon, meadow.polygons.size());
  EXPECT_TRUE(std::all_of(pointSeen.begin(), pointSeen.end(), [](bool seen) { return seen; }));
  return parts;
}

TEST(Lwo2Split, BigLayerBecomesConsecutiveLayersOfWholePolygons) {
  const std::vector<Layer> parts = splitMeadow(makeMeadowScene());
  // Part 1 ends before the quadrilateral of column 48, which would make 101
  // points (the strip's first 98 and the stray point of polygon 50). Part 2
  // has the strip's last 26 points, point 0 (for the triangles) and the first
  // 73 points no polygon uses; part 3 the other 76.
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].points.size(), 99u);
  EXPECT_EQ(parts[1].points.size(), 100u);
  EXPECT_EQ(parts[2].points.size(), 76u);
  EXPECT_TRUE(parts[2].polygons.empty());
}

// A strip splits into two runs of consecutive points, as a field of blades
// does: points 0 to 99 (columns 0 to 48), then 98 to 121, the two points the
// quadrilaterals of columns 48 and 49 share written in both.
TEST(Lwo2Split, AStripSplitsIntoRunsOfConsecutivePoints) {
  const std::vector<Layer> parts = splitMeadow(makeMeadowScene(false));
  ASSERT_EQ(parts.size(), 2u);
  ASSERT_EQ(parts[0].points.size(), 100u);
  EXPECT_EQ(originalIndex(parts[0].points.back()), 99u);
  ASSERT_EQ(parts[1].points.size(), 24u);
  EXPECT_EQ(originalIndex(parts[1].points.front()), 98u);
  EXPECT_EQ(parts[0].polygons.size(), 49u);
}

// A layer at the limit is one layer; a split file read and written again at
// the same limit is the same file, each part now a layer of its own.
TEST(Lwo2Split, LayerAtTheLimitStaysWholeAndASplitFileWritesBackTheSame) {
  ScratchDirectory directory;
  const Scene scene = makeMeadowScene();
  std::string error;
  ASSERT_TRUE(writeLwo2FileWithLayerLimit(directory.file("whole.lwo"), scene,
                                          static_cast<uint32_t>(scene.layers[1].points.size()),
                                          error))
      << error;
  ASSERT_TRUE(writeLwo2File(directory.file("plain.lwo"), scene, error)) << error;
  EXPECT_EQ(fileBytes(directory.file("whole.lwo")), fileBytes(directory.file("plain.lwo")));
  EXPECT_EQ(readBack(directory.file("whole.lwo")).layers.size(), 3u);

  ASSERT_TRUE(writeSplit(directory.file("first.lwo"), scene, error)) << error;
  ASSERT_TRUE(writeSplit(directory.file("second.lwo"), readBack(directory.file("first.lwo")), error))
      << error;
  EXPECT_EQ(fileBytes(directory.file("first.lwo")), fileBytes(directory.file("second.lwo")));
}

TEST(Lwo2Split, RefusesWhatCannotBeSplitAndKeepsTheOldFile) {
  ScratchDirectory directory;
  const std::string path = directory.file("kept.lwo");
  writeText(path, "old content");
  struct Case {
    const char *name;
    uint32_t limit;
    void (*spoil)(Scene &);
    const char *message;
  };
  const Case cases[] = {
      {"a polygon with more corners than the limit", 3, [](Scene &) {}, "needs more points"},
      {"no layer number left", kLimit, [](Scene &scene) { scene.layers.back().number = 0xFFFF; },
       "layer numbers"},
  };
  for (const Case &testCase : cases) {
    SCOPED_TRACE(testCase.name);
    Scene scene = makeMeadowScene();
    testCase.spoil(scene);
    std::string error;
    EXPECT_FALSE(writeLwo2FileWithLayerLimit(path, scene, testCase.limit, error));
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(testCase.message), std::string::npos) << error;
    const std::vector<uint8_t> old = fileBytes(path);
    EXPECT_EQ(std::string(old.begin(), old.end()), "old content");
  }
  EXPECT_EQ(directory.entries().size(), 1u);
}

}  // namespace
