/*
 * Checks what one grown blade adds to a recording host: element counts, the order of the calls,
 * texture and weight values, positions, and the cases where nothing may be added. Settings are
 * changed first, then a spot is grown and emitted, and the assertions read what the host recorded.
 * Emitting takes its size draw from the same random source that the tests copy or count, so the
 * order of these steps matters. The index arithmetic rests on one layout: with n points in a ring
 * and N segments, point k of level i is i * n + k, and the single tip point is n * N.
 */
#include "blade/mesh_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "blade/blade_fixture.h"
#include "blade/blade_outline.h"
#include "support/case_name.h"

namespace {

// Keeps the grown spot after emitting, so that a test can map outline points through the same spot
// and compare them with the recorded positions.
class MeshOutputTest : public BladeTest {
 protected:
  bool emitGrownBlade() {
    spot = grownSpot();
    return emitMesh(host.editOp(), *spot);
  }

  // The blade's own value of point p in a map (not a per-polygon value).
  std::vector<float> pointValue(int point, LWID type) const {
    // A negative polygon index marks a value that belongs to the point itself. Closing polygons
    // record further values for the same point, and without this test one of those could be
    // returned instead.
    for (const RecordedMapValue &v : host.mapValues) {
      if (v.point == point && v.polygon < 0 && v.type == type) return v.values;
    }
    // An empty vector means no value was recorded; it never equals the one- or two-element vectors
    // the tests expect, so a missing value fails the comparison.
    return {};
  }

  int triangleCount() const {
    int triangles = 0;
    // The comparison adds 1 for a three-cornered polygon and 0 for any other.
    for (const RecordedPolygon &p : host.addedPolygons) triangles += p.points.size() == 3;
    return triangles;
  }

  std::unique_ptr<BladeSpot> spot;
};

// ---- What one blade adds

struct CountCase {
  // The values 0 to 5 go to the settings as they are; a negative value leaves the setting alone
  // and puts three points in the background layer instead.
  int32_t shapeType;  // -1: a three-point template
  int32_t closed;
  int32_t segments;
  // Points in one ring of the outline. It must match the outline that shapeType selects, since all
  // the expected counts are derived from it.
  int ringSize;
};

std::string countCaseName(const ::testing::TestParamInfo<CountCase> &info) {
  const CountCase &c = info.param;
  // The name joins shape, closing and segment count, so CountCase{1, 0, 5, 4} becomes
  // shape1_open_5. Two rows that differ only in ringSize would get the same name.
  return (c.shapeType < 0 ? std::string("template") : "shape" + std::to_string(c.shapeType)) +
         (c.closed ? "_closed_" : "_open_") + std::to_string(c.segments);
}

class MeshCounts : public MeshOutputTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(MeshCounts, PointsPolygonsTagsAndSurface) {
  const CountCase &c = GetParam();
  if (c.shapeType < 0) {
    host.addScenePoint(0.0, 0.0, -0.01, OPLYR_BG);
    host.addScenePoint(-0.002, 0.0, 0.0, OPLYR_BG);
    host.addScenePoint(0.0, 0.0, 0.01, OPLYR_BG);
  } else {
    settings.shapeType = c.shapeType;
  }
  settings.closed = c.closed;
  settings.segmentCount = c.segments;
  std::strcpy(settings.surfaceName, "turf");
  ASSERT_TRUE(emitGrownBlade());

  const int n = c.ringSize, N = c.segments;
  // There are N full rings, the root included, and one tip point. A ring of 5 over 5 segments
  // gives 5 * 5 + 1 = 26 points.
  EXPECT_EQ(host.addedPoints.size(), static_cast<size_t>(n * N + 1));
  // An open ring of n points has n - 1 sides per level, and closing adds one more. For n = 4 and N
  // = 3 that is 9 polygons open and 12 closed.
  EXPECT_EQ(host.addedPolygons.size(), static_cast<size_t>((n - 1) * N + c.closed * N));
  EXPECT_EQ(triangleCount(), n - 1 + c.closed) << "only the tip level has triangles";
  // Has to be an ASSERT: the loop below indexes addedTags with polygon numbers.
  ASSERT_EQ(host.addedTags.size(), host.addedPolygons.size());
  for (size_t p = 0; p < host.addedPolygons.size(); ++p) {
    EXPECT_EQ(host.addedPolygons[p].surface, "turf");
    EXPECT_EQ(host.addedTags[p].polygon, static_cast<int>(p));
    EXPECT_EQ(host.addedTags[p].type, LWPTAG_COLR);
    EXPECT_EQ(host.addedTags[p].tag, "Green");
  }
  // Only the closing polygon needs values of its own, so the vertex map is selected for it once
  // per level when closed and not at all when open.
  EXPECT_EQ(host.pointVSetCalls, c.closed * N);
}

INSTANTIATE_TEST_SUITE_P(Outlines, MeshCounts,
                         ::testing::Values(CountCase{0, 0, 5, 5}, CountCase{0, 1, 5, 5},
                                           CountCase{1, 0, 5, 4}, CountCase{1, 1, 3, 4},
                                           CountCase{2, 0, 4, 5}, CountCase{2, 1, 2, 5},
                                           CountCase{3, 0, 5, 4}, CountCase{3, 1, 5, 4},
                                           CountCase{4, 0, 2, 3}, CountCase{4, 1, 6, 3},
                                           CountCase{5, 0, 5, 2}, CountCase{5, 1, 2, 2},
                                           CountCase{-1, 0, 5, 3}, CountCase{-1, 1, 4, 3}),
                         countCaseName);

// The defaults give the same numbers as the row for shape 0, open, with 5 segments: 5 * 5 + 1
// points, 4 * 5 polygons, and one triangle for each of the 4 sides at the tip.
TEST_F(MeshOutputTest, DefaultBladeIsTwentySixPointsAndTwentyPolygons) {
  ASSERT_TRUE(emitGrownBlade());
  EXPECT_EQ(host.addedPoints.size(), 26u);
  EXPECT_EQ(host.addedPolygons.size(), 20u);
  EXPECT_EQ(triangleCount(), 4);
}

// ---- The exact host calls of a two-point outline over two segments, closed

TEST_F(MeshOutputTest, HostCallsComeLevelByLevelInTheirFixedOrder) {
  // The smallest ring keeps the trace short: points 0 and 1 are the root, 2 and 3 are level 1, and
  // 4 is the tip.
  settings.shapeType = 5;
  settings.segmentCount = 2;
  settings.closed = 1;
  std::strcpy(settings.surfaceName, "turf");
  std::strcpy(settings.uvMapName, "blades");
  ASSERT_TRUE(emitGrownBlade());

  // A level's points come before its faces, as the faces refer to them by index. A side lists
  // upper k, lower k, lower k + 1, upper k + 1, hence 2 0 1 3; the closing face wraps from the
  // last point to the first, hence 3 1 0 2. The weight is 0 at the root and (i - 1) / N at level
  // i, so level 1 also has 0 and the tip has (2 - 1) / 2 = 0.5.
  const std::vector<std::string> expected = {
      "pointCount 2",
      // root; closed, the second point is half way round the outline
      "addPoint",
      "pntVMap 0 TXUV blades 0 0",
      "pntVMap 0 WGHT SW_thick 0",
      "addPoint",
      "pntVMap 1 TXUV blades 0.5 0",
      "pntVMap 1 WGHT SW_thick 0",
      // level 1
      "addPoint",
      "pntVMap 2 TXUV blades 0 0.5",
      "pntVMap 2 WGHT SW_thick 0",
      "addPoint",
      "pntVMap 3 TXUV blades 0.5 0.5",
      "pntVMap 3 WGHT SW_thick 0",
      "addFace turf 2 0 1 3",
      "polTag 0 COLR Green",
      "pointVSet TXUV blades",
      "addFace turf 3 1 0 2",
      "pntVPMap 2 1 TXUV blades 1 0.5",
      "pntVPMap 0 1 TXUV blades 1 0",
      "polTag 1 COLR Green",
      // tip
      "addPoint",
      "pntVMap 4 TXUV blades 0.5 1",
      "pntVMap 4 WGHT SW_thick 0.5",
      "addFace turf 4 2 3",
      "polTag 2 COLR Green",
      "pointVSet TXUV blades",
      "addFace turf 4 3 2",
      "pntVPMap 4 3 TXUV blades 1 1",
      "pntVPMap 2 3 TXUV blades 1 0.5",
      "polTag 3 COLR Green",
  };
  ASSERT_EQ(host.trace.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    // Only the call's name is compared here, because the recorded line goes on after it. rfind
    // with position 0 can match at the start alone, which makes it a prefix test.
    if (expected[i] == "addPoint") {
      EXPECT_EQ(host.trace[i].rfind("addPoint ", 0), 0u) << i << ": " << host.trace[i];
    } else {
      EXPECT_EQ(host.trace[i], expected[i]) << i;
    }
  }
}

// ---- Texture and weight values

std::vector<double> expectedOutlineU(const BladeOutline &outline, bool closed) {
  const auto &p = outline.points;
  // The total is the length of the whole path, and a closed outline includes the edge back to the
  // start. Edges of 0.1 and 0.3 with a closing edge of 0.4 give u = 0, 0.125, 0.5; without the
  // closing edge they give 0, 0.25, 1.
  double total = 0.0;
  for (size_t k = 1; k < p.size(); ++k) total += p[k - 1].distanceTo(p[k]);
  if (closed) total += p.back().distanceTo(p.front());
  std::vector<double> u{0.0};
  for (size_t k = 1; k < p.size(); ++k) u.push_back(u.back() + p[k - 1].distanceTo(p[k]) / total);
  // Summed fractions can miss 1 by a rounding error, while the tests compare the last u of an open
  // outline with exactly 1.
  if (!closed) u.back() = 1.0;
  return u;
}

TEST_F(MeshOutputTest, UvAndWeightOfEveryPoint) {
  for (const int32_t closed : {0, 1}) {
    SCOPED_TRACE(closed);
    host.clearRecordings();
    settings.closed = closed;
    settings.segmentCount = 3;
    ASSERT_TRUE(emitGrownBlade());
    // Width 1.0 will do although the blade has another width, because u is a ratio of lengths.
    const std::vector<double> u = expectedOutlineU(builtInOutline(0, 1.0), closed == 1);
    for (int i = 0; i < 3; ++i) {
      for (int k = 0; k < 5; ++k) {
        const int point = i * 5 + k;
        EXPECT_EQ(pointValue(point, LWVMAP_TXUV),
                  (std::vector<float>{static_cast<float>(u[static_cast<size_t>(k)]),
                                      static_cast<float>(i / 3.0)}))
            << "level " << i << " point " << k;
        // The weight lags one level behind v: with 3 segments the levels have 0, 0 and 1/3, and
        // the tip has 2/3.
        EXPECT_EQ(pointValue(point, LWVMAP_WGHT),
                  std::vector<float>{i == 0 ? 0.0f : static_cast<float>((i - 1) / 3.0)});
      }
    }
    EXPECT_EQ(pointValue(15, LWVMAP_TXUV), (std::vector<float>{0.5f, 1.0f})) << "the tip";
    EXPECT_EQ(pointValue(15, LWVMAP_WGHT), std::vector<float>{static_cast<float>(2 / 3.0)});
    if (closed) {
      EXPECT_LT(pointValue(4, LWVMAP_TXUV)[0], 1.0f) << "the closing edge takes the rest";
    } else {
      EXPECT_EQ(pointValue(4, LWVMAP_TXUV)[0], 1.0f);
    }
  }
}

// Inside each closing polygon the two points at outline position 0 take u = 1.
TEST_F(MeshOutputTest, ClosingPolygonsCarryTheirOwnUvAtOutlinePositionZero) {
  settings.closed = 1;
  settings.segmentCount = 3;
  ASSERT_TRUE(emitGrownBlade());
  std::vector<RecordedMapValue> perPolygon;
  for (const RecordedMapValue &v : host.mapValues) {
    if (v.polygon >= 0) perPolygon.push_back(v);
  }
  // Polygons per level: four sides, then the closing one.
  const struct {
    // Each closing polygon gives its upper point first, then its lower one. With five polygons per
    // level the closing ones are 4, 9 and 14. Point 5 appears in two of them with the same values,
    // since the override is stored per polygon.
    int point, polygon;
    float u, v;
  } expected[] = {
      {5, 4, 1.0f, static_cast<float>(1 / 3.0)},
      {0, 4, 1.0f, 0.0f},
      {10, 9, 1.0f, static_cast<float>(2 / 3.0)},
      {5, 9, 1.0f, static_cast<float>(1 / 3.0)},
      {15, 14, 1.0f, 1.0f},  // the tip, (0.5, 1) everywhere else
      {10, 14, 1.0f, static_cast<float>(2 / 3.0)},
  };
  ASSERT_EQ(perPolygon.size(), std::size(expected));
  for (size_t i = 0; i < perPolygon.size(); ++i) {
    EXPECT_EQ(perPolygon[i].point, expected[i].point) << i;
    EXPECT_EQ(perPolygon[i].polygon, expected[i].polygon) << i;
    EXPECT_EQ(perPolygon[i].type, LWVMAP_TXUV);
    EXPECT_EQ(perPolygon[i].values, (std::vector<float>{expected[i].u, expected[i].v})) << i;
  }
  // Point 14 needs no override: its own u already lies just before the closing edge, and only the
  // corners at the far end of that edge must read 1.
  EXPECT_EQ(host.addedPolygons[14].points, (std::vector<int>{15, 14, 10}));
}

// ---- Positions

TEST_F(MeshOutputTest, RootRingIsTheOutlineAtTheRootWidthMappedIntoTheScene) {
  spot = grownSpot();
  // A copy of the source reveals the size factor that emitting will draw, without using up the
  // draw. It must be taken after growing and before emitMesh.
  RandomSource ahead = random;
  const double s = ahead.randomRange(0.75, 1.25);
  const double w0 = bladeWidthAt(settings.bladeLength, settings) * s;
  ASSERT_TRUE(emitMesh(host.editOp(), *spot));
  const BladeOutline outline = builtInOutline(0, w0);
  for (int k = 0; k < 5; ++k) {
    const Vector3D expected = plainBladeToWorld(outline.points[static_cast<size_t>(k)], *spot);
    EXPECT_EQ(host.addedPoints[static_cast<size_t>(k)].position[0], expected.x) << k;
    EXPECT_EQ(host.addedPoints[static_cast<size_t>(k)].position[1], expected.y) << k;
    EXPECT_EQ(host.addedPoints[static_cast<size_t>(k)].position[2], expected.z) << k;
  }
}

// Seed 4242, default settings, the fixture's spot.
TEST_F(MeshOutputTest, SeededBladePositionsArePinned) {
  ASSERT_TRUE(emitGrownBlade());
  const struct {
    // In rings of five, index 7 is point 2 of level 1, and 25 is the tip after five rings.
    int point;
    double x, y, z;
  } pinned[] = {
      {0, 1.4930945552600792, -0.24728512979984618, 2.9937956145254971},
      {7, 1.5140428168890394, -0.21465631893114859, 3.0043216198224996},
      {25, 1.5820607222908771, -0.16024628025205592, 2.9713117268009257},  // the tip
  };
  for (const auto &p : pinned) {
    SCOPED_TRACE(p.point);
    EXPECT_DOUBLE_EQ(host.addedPoints[static_cast<size_t>(p.point)].position[0], p.x);
    EXPECT_DOUBLE_EQ(host.addedPoints[static_cast<size_t>(p.point)].position[1], p.y);
    EXPECT_DOUBLE_EQ(host.addedPoints[static_cast<size_t>(p.point)].position[2], p.z);
  }
}

TEST_F(MeshOutputTest, TemplateIsUsedUnscaledWithUFromItsOwnEdges) {
  // The points are added from high z to low and at y = 5, yet the expected outline runs from low z
  // to high at y = 0.
  host.addScenePoint(0.0, 5.0, 0.3, OPLYR_BG);
  host.addScenePoint(0.0, 5.0, 0.0, OPLYR_BG);
  host.addScenePoint(0.0, 5.0, -0.1, OPLYR_BG);
  // A built-in outline would be scaled by these two values, so equality with the raw template
  // coordinates shows that neither is applied.
  settings.bladeWidth = 3.0;
  settings.sizeVariation = 0.5;
  for (const int32_t closed : {0, 1}) {
    SCOPED_TRACE(closed);
    host.clearRecordings();
    settings.closed = closed;
    ASSERT_TRUE(emitGrownBlade());
    const float expected[2][3] = {{0.0f, 0.25f, 1.0f}, {0.0f, 0.125f, 0.5f}};
    const Vector3D outline[3] = {{0, 0, -0.1}, {0, 0, 0}, {0, 0, 0.3}};
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(pointValue(k, LWVMAP_TXUV)[0], expected[closed][k]) << k;
      const Vector3D root = plainBladeToWorld(outline[k], *spot);
      EXPECT_EQ(host.addedPoints[static_cast<size_t>(k)].position[0], root.x) << k;
      EXPECT_EQ(host.addedPoints[static_cast<size_t>(k)].position[2], root.z) << k;
    }
  }
}

// The raised count is written back to the settings. The mesh then has 2 * 2 + 1 = 5 points and,
// with one side per level, 2 polygons.
TEST_F(MeshOutputTest, SegmentCountBelowTwoIsRaisedInTheRecord) {
  settings.segmentCount = 1;
  settings.shapeType = 5;
  ASSERT_TRUE(emitGrownBlade());
  EXPECT_EQ(settings.segmentCount, 2);
  EXPECT_EQ(host.addedPoints.size(), 5u);
  EXPECT_EQ(host.addedPolygons.size(), 2u);
}

// ---- Blades without a sound shape are left out, their draws kept

struct SkipCase {
  const char *name;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  void (*spoil)(GrassSettings &);
};

class UnsoundBlade : public MeshOutputTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(UnsoundBlade, AddsNothingAndTakesOnlyTheSizeDraw) {
  GetParam().spoil(settings);
  spot = grownSpot();
  // Counted after growing, so that only the draws taken by emitMesh enter the difference.
  const uint64_t before = draws();
  EXPECT_FALSE(emitMesh(host.editOp(), *spot));
  EXPECT_TRUE(host.addedPoints.empty());
  EXPECT_TRUE(host.addedPolygons.empty());
  EXPECT_TRUE(host.mapValues.empty());
  // NaN is not equal to 0.0, so the NaN variation row expects one draw. Only a variation of
  // exactly zero skips it, as in the overflowing width row.
  EXPECT_EQ(draws() - before, settings.sizeVariation == 0.0 ? 0u : 1u);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    HostilePresets, UnsoundBlade,
    ::testing::Values(
        // s = s * 1 * -1 + s is exactly 0
        SkipCase{"size_factor_zero",
                 [](GrassSettings &s) {
                   s.sizeByArea = 1;
                   s.dependencePower = -1.0;
                 }},
        SkipCase{"zero_width", [](GrassSettings &s) { s.bladeWidth = 0.0; }},
        SkipCase{"shape_one_has_no_width", [](GrassSettings &s) { s.bladeShape = 1.0; }},
        SkipCase{"nan_grow_power", [](GrassSettings &s) { s.growPower = kNaN; }},
        SkipCase{"nan_crook", [](GrassSettings &s) { s.crook = kNaN; }},
        SkipCase{"nan_size_variation", [](GrassSettings &s) { s.sizeVariation = kNaN; }},
        SkipCase{"infinite_length", [](GrassSettings &s) { s.bladeLength = kInfinity; }},
        SkipCase{"overflowing_width",
                 [](GrassSettings &s) {
                   // By the formula noted above, s = 1 becomes 1e10 + 1, and 1e308 times that
                   // exceeds the largest double, about 1.8e308.
                   s.bladeWidth = 1e308;
                   s.sizeVariation = 0.0;
                   s.sizeByArea = 1;
                   s.dependencePower = 1e10;
                 }}),
    CaseName());

TEST_F(MeshOutputTest, NoEditOperationAddsNothing) {
  spot = grownSpot();
  EXPECT_FALSE(emitMesh(nullptr, *spot));
}

}  // namespace
