#include "distribution/point_sampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "support/distribution_scene.h"

namespace {

SourcePolygon polygonOf(const std::vector<Vector3D> &corners, const Vector3D &normal) {
  SourcePolygon polygon;
  polygon.vertexCount = static_cast<int32_t>(corners.size());
  if (!corners.empty()) polygon.vertices.reset(new Vector3D[corners.size()]);
  for (size_t i = 0; i < corners.size(); ++i) polygon.vertices[i] = corners[i];
  polygon.normal = normal;
  return polygon;
}

bool sameBits(const Vector3D &a, const Vector3D &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool isFinite(const Vector3D &v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class PointSampler : public ::testing::Test {
 protected:
  RandomSource &random() { return randomSource; }
  uint64_t draws() const { return randomSource.drawCount(); }
  RandomSource randomSource;
};

const Vector3D kUp{0, 1, 0};

TEST_F(PointSampler, TriangleInTheSceneFrameDrawsXThenZAlongTheChord) {
  const SourcePolygon triangle = polygonOf({{0, 0, 0}, {2, 0, 0}, {0, 0, 2}}, kUp);
  random() = RandomSource(1234);
  RandomSource replay(1234);
  for (int i = 0; i < 20; ++i) {
    const uint64_t before = draws();
    const Vector3D p = randomPointInPolygon(triangle, random());
    const double x = replay.randomRange(0.0, 2.0);
    const double z = replay.randomRange(0.0, 2.0 - x);
    EXPECT_NEAR(p.x, x, 1e-15);
    EXPECT_EQ(p.y, 0.0);
    EXPECT_NEAR(p.z, z, 1e-15);
    EXPECT_EQ(draws() - before, 2u);
  }
}

TEST_F(PointSampler, LastRawValueAtTheTriangleTipTakesNoZDraw) {
  const SourcePolygon triangle = polygonOf({{0, 0, 0}, {2, 0, 0}, {0, 0, 2}}, kUp);
  random() = randomSourceBeforeRaw(32767);
  const Vector3D p = randomPointInPolygon(triangle, random());
  EXPECT_EQ(draws(), 1u);
  EXPECT_EQ(p.x, 2.0);
  EXPECT_EQ(p.z, 0.0);
}

TEST_F(PointSampler, SquareFacingZIsRolledFlatAndBack) {
  const SourcePolygon square = polygonOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, 1});
  random() = RandomSource(77);
  RandomSource replay(77);
  for (int i = 0; i < 20; ++i) {
    const Vector3D p = randomPointInPolygon(square, random());
    const double x = replay.randomRange(0.0, 1.0);
    const double zz = replay.randomRange(-1.0, 0.0);  // crossings 0 and -1, exchanged
    EXPECT_NEAR(p.x, x, 1e-12);
    EXPECT_NEAR(p.y, -zz, 1e-12);
    EXPECT_NEAR(p.z, 0.0, 1e-12);
  }
}

TEST_F(PointSampler, PolygonsWithoutAreaYieldTheOriginWithoutADraw) {
  SourcePolygon countWithoutArray;
  countWithoutArray.vertexCount = 3;
  const SourcePolygon cases[] = {polygonOf({}, kUp), polygonOf({{1, 2, 3}}, kUp),
                                 polygonOf({{1, 2, 3}, {4, 5, 6}}, kUp),
                                 std::move(countWithoutArray)};
  for (const SourcePolygon &polygon : cases) {
    EXPECT_TRUE(sameBits(randomPointInPolygon(polygon, random()), Vector3D{}));
  }
  EXPECT_EQ(draws(), 0u);
}

// An edge lying on the drawn x has every z on it; its first end is taken,
// never the 0/0 of the crossing formula.
TEST_F(PointSampler, EdgeOnTheDrawnXGivesItsFirstEnd) {
  const SourcePolygon square = polygonOf({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, kUp);
  random() = randomSourceBeforeRaw(32767);
  const Vector3D p = randomPointInPolygon(square, random());
  EXPECT_TRUE(isFinite(p));
  EXPECT_EQ(p.x, 1.0);
  EXPECT_EQ(p.z, 0.0);
  EXPECT_EQ(draws(), 1u);  // both crossings 0: no z draw

  // Seen edge-on in its own frame (a zero first edge): no draw at all.
  const SourcePolygon edgeOn = polygonOf({{0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}}, {1, 0, 0});
  const uint64_t before = draws();
  EXPECT_TRUE(isFinite(randomPointInPolygon(edgeOn, random())));
  EXPECT_EQ(draws(), before);
}

// With the last raw value, min + |max - min| can round one step past max.
// The x is held at max, where the edges do cross.
TEST_F(PointSampler, XRoundedPastTheLargestXIsHeldAtIt) {
  const double a = -2.5878909945987472, b = 7.7684062491141823;
  ASSERT_GT(a + (32767 / 32767.0) * std::fabs(b - a), b);
  const SourcePolygon quad = polygonOf({{0, 0, 0}, {1, 0, 0}, {b, 0, 1}, {a, 0, 1}}, kUp);
  random() = randomSourceBeforeRaw(32767);
  const Vector3D p = randomPointInPolygon(quad, random());
  EXPECT_EQ(p.x, b);
  EXPECT_EQ(p.z, 1.0);
  EXPECT_EQ(draws(), 1u);
}

std::vector<Vector3D> cornersXZ(const std::vector<std::pair<double, double>> &xz) {
  std::vector<Vector3D> corners;
  for (const auto &[x, z] : xz) corners.push_back({x, 0.0, z});
  return corners;
}

TEST_F(PointSampler, OnlyTheFirstTwoCrossingsInVertexOrderCount) {
  // A C opening towards +x: right of x = 1 the line crosses four edges, and
  // the first two in vertex order bound the lower arm; the upper arm
  // (z from 2 to 3) is never chosen there.
  const SourcePolygon c = polygonOf(
      cornersXZ({{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 2}, {3, 2}, {3, 3}, {0, 3}}), kUp);
  // A notch cut in from the left side after the top edge: the first two
  // crossings are bottom and top, so the chord runs through the notch.
  const SourcePolygon notched = polygonOf(
      cornersXZ({{0, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 2}, {2, 2}, {2, 1}, {0, 1}}), kUp);
  random() = RandomSource(5);
  int inNotch = 0;
  for (int i = 0; i < 2000; ++i) {
    const Vector3D p = randomPointInPolygon(c, random());
    if (p.x > 1.0) {
      EXPECT_LE(p.z, 1.0) << p.x;
    }
    const Vector3D q = randomPointInPolygon(notched, random());
    EXPECT_GE(q.z, 0.0);
    EXPECT_LE(q.z, 3.0);
    inNotch += q.x < 2.0 && q.z > 1.0 && q.z < 2.0;
  }
  EXPECT_GT(inNotch, 100);
}

// Random convex polygons in random planes: every root is finite, on the
// polygon's plane and inside its bounds; the flattened polygon gives the same
// roots bit for bit and draw for draw.
TEST_F(PointSampler, RandomPolygonsStayOnThePlaneAndFlatSamplingMatches) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int trial = 0; trial < 400; ++trial) {
    const int n = 3 + trial % 6;
    const Vector3D normal = Vector3D{unit(rng), unit(rng), unit(rng)}.normalized();
    const Vector3D u = normal.cross({0.3, 0.9, -0.2}).normalized();
    const Vector3D w = normal.cross(u);
    const Vector3D centre{unit(rng) * 10, unit(rng) * 10, unit(rng) * 10};
    const double radius = 0.1 + std::fabs(unit(rng)) * 5;
    std::vector<Vector3D> corners;
    for (int i = 0; i < n; ++i) {
      const double t = 2 * 3.14159265358979 * i / n;
      corners.push_back(centre.sum(u.scaled(radius * std::cos(t))).sum(w.scaled(radius * std::sin(t))));
    }
    const SourcePolygon polygon = polygonOf(corners, normal);
    const FlatPolygon flat = flattenPolygon(polygon);
    for (int raw : {0, 32767, 16384, -1}) {
      const uint32_t seed = 1000u * static_cast<uint32_t>(trial) + static_cast<uint32_t>(raw + 1);
      random() = raw >= 0 ? randomSourceBeforeRaw(raw) : RandomSource(seed);
      RandomSource flatRandom = random();
      const Vector3D p = randomPointInPolygon(polygon, random());
      const Vector3D q = randomPointOnFlatPolygon(flat, flatRandom);
      ASSERT_TRUE(sameBits(p, q)) << "trial " << trial;
      ASSERT_EQ(random().drawCount(), flatRandom.drawCount());
      ASSERT_TRUE(isFinite(p));
      EXPECT_NEAR(p.difference(centre).x * normal.x + p.difference(centre).y * normal.y +
                      p.difference(centre).z * normal.z,
                  0.0, 1e-9);
      EXPECT_LE(p.distanceTo(centre), radius * (1 + 1e-9));
    }
  }
}

}  // namespace
