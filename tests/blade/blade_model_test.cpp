/*
 * Checks how a blade's spine grows from its placed start, how wide and large the blade becomes,
 * and how its rings and points are moved into the scene. The skeleton tests set the fields of the
 * fixture's settings first, then take a placed spot, then grow it, because the arrays and the
 * start tilt are sized and computed from those settings. Growth is checked by counting random
 * draws, by recomputing the first step by hand, by pinned numbers and by isolating single terms of
 * the formula. The ring and transform tests need no settings and compare against the same
 * arithmetic written out point by point.
 */
#include "blade/blade_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "blade/blade_fixture.h"
#include "support/case_name.h"

namespace {

// ---- Draw counts

struct DrawCase {
  const char *name;
  double curlingVariation;
  double bendVariation;
  double crook;
  int32_t segmentCount;
  // Draws expected from the skeleton alone: one for each variation that is not zero, then four per
  // step, or one per step when the crook is zero. Five steps with both variations and a crook give
  // 2 + 4 * 5 = 22.
  uint64_t skeletonDraws;
};

class SkeletonDraws : public BladeTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(SkeletonDraws, TakesTwoPlusFourPerStepLessWhatCollapses) {
  const DrawCase &c = GetParam();
  settings.curlingVariation = c.curlingVariation;
  settings.bendVariation = c.bendVariation;
  settings.crook = c.crook;
  settings.segmentCount = c.segmentCount;
  // The spot must be placed after the settings are final: its arrays get one entry more than the
  // segment count, and its start tilt is the crook.
  auto spot = placedSpot();
  const uint64_t before = draws();
  buildBladeSkeleton(settings, *spot, random);
  EXPECT_EQ(draws() - before, c.skeletonDraws);
  // The returned factor is dropped; the call is made for its effect on the draw count.
  bladeSizeFactor(settings, *spot, meanArea, random);
  EXPECT_EQ(draws() - before, c.skeletonDraws + 1) << "the size factor takes one more";
}

// A zero crook removes three of the four draws per step and leaves the length draw, so no_crook
// expects 2 + 5. With both variations at zero too, seven segments take seven draws. A negative
// crook still spans a range, so it draws like a positive one.
INSTANTIATE_TEST_SUITE_P(
    Ranges, SkeletonDraws,
    ::testing::Values(DrawCase{"defaults", 0.1, 0.1, 0.1, 5, 2 + 4 * 5},
                      DrawCase{"two_segments", 0.1, 0.1, 0.1, 2, 2 + 4 * 2},
                      DrawCase{"no_curling_variation", 0.0, 0.1, 0.1, 5, 1 + 4 * 5},
                      DrawCase{"no_bend_variation", 0.1, 0.0, 0.1, 5, 1 + 4 * 5},
                      DrawCase{"no_crook", 0.1, 0.1, 0.0, 5, 2 + 5},
                      DrawCase{"nothing_varies", 0.0, 0.0, 0.0, 7, 7},
                      DrawCase{"negative_crook_still_draws", 0.1, 0.1, -0.2, 3, 2 + 4 * 3}),
    CaseName());

TEST_F(BladeTest, SizeFactorTakesNoDrawWithoutVariation) {
  settings.sizeVariation = 0.0;
  auto spot = placedSpot();
  const uint64_t before = draws();
  EXPECT_EQ(bladeSizeFactor(settings, *spot, meanArea, random), 1.0);
  EXPECT_EQ(draws(), before);
}

// ---- The first grown segment against an independent hand calculation

struct HandCase {
  const char *name;
  double bladeLength;
  // The first grown segment is 1.125 * d times the plain segment length, with d at most 1. Length
  // 0.2 gives at most 0.05625, which can't pass 0.5; length 4.0 gives up to 1.125, which can.
  bool wandersAboutX;  // the crooked segment is longer than 0.5 and points up
};

class FirstSegment : public BladeTest, public ::testing::WithParamInterface<HandCase> {};

TEST_P(FirstSegment, FollowsTheDrawsAndFormulasStepByStep) {
  const HandCase &c = GetParam();
  settings.segmentCount = 4;
  settings.bladeLength = c.bladeLength;
  settings.curlingVariation = 0.2;
  settings.bendVariation = 0.3;
  const double K = settings.crook, G = settings.growPower, B = settings.bend;
  const double CU = settings.curling, CV = settings.curlingVariation;
  const double BV = settings.bendVariation, N = 4.0, u = 0.7;
  auto spot = placedSpot();

  // A second source with the fixture's seed replays the same sequence, since placing the spot
  // draws nothing. The six draws below must stay in this order, or each value would go to the
  // wrong term.
  RandomSource raw(4242);
  auto unit = [&raw] { return raw.rawValue() / 32767.0; };
  // The factor is centred on 1: with CV = 0.2 a draw of 0 gives 0.8 and a draw of 1 gives 1.2.
  const double curlVar = (1 - CV) + unit() * 2 * CV;
  const double bendVar = (1 - BV) + unit() * 2 * BV;
  const double d = 0.6 + unit() * 0.4;
  const double j = unit() * K;
  // Both wander angles are drawn although one of them is used, so the number of draws per step
  // doesn't depend on which way the segment points.
  const double a = unit() * K - K / 2;
  const double b = unit() * K - K / 2;

  const double segLen = c.bladeLength / N;
  // The placed direction has length 1; growing scales it to one segment's share of the blade
  // length, and entry 0 is expected in that scaled form.
  const double sx = std::sin(K) * std::cos(u) * segLen, sy = std::cos(K) * segLen,
               sz = std::sin(K) * std::sin(u) * segLen;
  // For step 1 of 4 the bracket is 3.5 / 4 + 0.25 = 1.125, and d then shortens it at random.
  const double len = segLen * ((N - 0.5) / N + 0.25) * d;
  // Grow power lifts the previous segment before it is normalised, so it changes the new segment's
  // direction but not its length, which comes from len alone.
  const double px = sx, py = sy + G * segLen / 4, pz = sz;
  const double pl = std::sqrt(px * px + py * py + pz * pz);
  double x = px / pl * len, y = py / pl * len, z = pz / pl * len;
  const double m = (1 - CU) * curlVar;
  // Each rotation turns clockwise by its angle: x' = x cos + y sin about Z.
  auto turnZ = [&](double angle) {
    const double nx = x * std::cos(angle) + y * std::sin(angle);
    y = y * std::cos(angle) - x * std::sin(angle);
    x = nx;
  };
  // The curl comes before the random lean. For step 1 the exponent is m / 3 - m, so the first turn
  // is the weakest when m is positive.
  turnZ(B * 100 * bendVar * std::pow(20.0, m / (N - 1) - m) * 3.1415926535 / 180);
  turnZ(j - K / 2);
  // Stops the test if the chosen length no longer leads into the intended branch, since the
  // comparison would then cover the other wander axis.
  ASSERT_EQ(y > 0.5, c.wandersAboutX);
  if (y > 0.5) {
    const double ny = y * std::cos(a) + z * std::sin(a);
    z = z * std::cos(a) - y * std::sin(a);
    y = ny;
  } else {
    const double nx = x * std::cos(b) - z * std::sin(b);
    z = z * std::cos(b) + x * std::sin(b);
    x = nx;
  }
  // Half the change of direction in the XY plane, plus the K / 2 that placement left in turnCarry.
  const double turn = (std::atan2(sy, sx) - std::atan2(y, x)) / 2 + K / 2;

  buildBladeSkeleton(settings, *spot, random);
  EXPECT_NEAR(spot->segments[0].x, sx, 1e-15);
  EXPECT_NEAR(spot->segments[0].y, sy, 1e-15);
  EXPECT_NEAR(spot->segments[0].z, sz, 1e-15);
  EXPECT_NEAR(spot->segments[1].x, x, 1e-13);
  EXPECT_NEAR(spot->segments[1].y, y, 1e-13);
  EXPECT_NEAR(spot->segments[1].z, z, 1e-13);
  EXPECT_NEAR(spot->turns[1], turn, 1e-13);
  EXPECT_EQ(spot->turns[0], K) << "the start turn stays";
}

INSTANTIATE_TEST_SUITE_P(Wander, FirstSegment,
                         ::testing::Values(HandCase{"short_segments_about_y", 0.2, false},
                                           HandCase{"long_segments_about_x", 4.0, true}),
                         CaseName());

// ---- Pinned spine of a grown blade

// Seed 4242, default settings, the fixture's spot: segments and turns, entries 0 to N.
TEST_F(BladeTest, SeededSpineIsPinned) {
  // Columns are x, y, z and turn; rows run from the placed start to the last segment. Row 0 holds
  // the start turn 0.1, and row 1's turn is the carried 0.05 plus half of the first change, about
  // 0.088. A change in draw order or in the formulas moves these values.
  const double expected[6][4] = {
      {0.0030542723500897487, 0.039800166611121034, 0.0025725781112502575, 0.1},
      {0.008111468228059875, 0.031361516493482886, 0.0021977445850711597, 0.13825371401035819},
      {0.013603732736530313, 0.024687305065840295, 0.0012203029726477951, 0.2135262473562427},
      {0.018673202027546361, 0.013895874780631359, 8.5281467915262294e-05, 0.33897247403845454},
      {0.027524936738808528, -0.00024586825241955292, -0.0011411985031475446, 0.53804304030315597},
      {0.01146351296118767, -0.015171739164229869, -0.0012868726574372172, 0.78174266792272762},
  };
  auto spot = grownSpot();
  for (int i = 0; i <= 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(spot->segments[static_cast<size_t>(i)].x, expected[static_cast<size_t>(i)][0]);
    EXPECT_DOUBLE_EQ(spot->segments[static_cast<size_t>(i)].y, expected[static_cast<size_t>(i)][1]);
    EXPECT_DOUBLE_EQ(spot->segments[static_cast<size_t>(i)].z, expected[static_cast<size_t>(i)][2]);
    EXPECT_DOUBLE_EQ(spot->turns[static_cast<size_t>(i)], expected[static_cast<size_t>(i)][3]);
  }
  // What is left over is half of the last change: 0.457 here, which together with the 0.324 of the
  // step before makes the last turn 0.782.
  EXPECT_DOUBLE_EQ(spot->turnCarry, 0.45739956831214168);
}

// ---- The curl law

// Without crook and grow power each segment is the previous one's direction
// turned by that step's curl angle alone, so the angle can be read back.
double stepAngle(const Vector3D &from, const Vector3D &to) {
  // Positive for a clockwise turn: from straight up to +X is 90 - 0 degrees. It ignores z and does
  // not unwrap, so both directions must lie on the same side of atan2's jump at 180 degrees.
  return std::atan2(from.y, from.x) - std::atan2(to.y, to.x);
}

TEST_F(BladeTest, CurlAngleGrowsAsTwentyToTheExponent) {
  for (const double curling : {0.0, 0.5, 1.0}) {
    SCOPED_TRACE(curling);
    // With no crook the start points straight up and no wander is added; with no variation both
    // random factors are exactly 1.
    settings.crook = 0.0;
    settings.growPower = 0.0;
    settings.curlingVariation = 0.0;
    settings.bendVariation = 0.0;
    settings.curling = curling;
    settings.segmentCount = 4;
    auto spot = grownSpot();
    const double m = 1.0 - curling;
    for (int i = 1; i <= 4; ++i) {
      // With curling 0, m is 1 and the four steps turn by about 4.7, 12.9, 35 and 95 degrees. They
      // add up to about 148 from straight up, short of the atan2 jump. With curling 1, m is 0 and
      // each step turns by 35.
      const double e = i * (m / 3.0) - m;
      const double radians = 35.0 * std::pow(20.0, e) * kSystemPi / 180.0;
      EXPECT_NEAR(stepAngle(spot->segments[static_cast<size_t>(i - 1)],
                            spot->segments[static_cast<size_t>(i)]),
                  radians, 1e-12)
          << i;
    }
  }
}

TEST_F(BladeTest, NoBendMeansNoCurlButBothFactorsAreDrawn) {
  settings.crook = 0.0;
  settings.growPower = 0.0;
  settings.bend = 0.0;
  auto spot = placedSpot();
  const uint64_t before = draws();
  buildBladeSkeleton(settings, *spot, random);
  // Two variation factors, then one length draw for each of the five steps, as the crook is zero.
  EXPECT_EQ(draws() - before, 2u + 5u);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(spot->segments[static_cast<size_t>(i)].x, 0.0);
    EXPECT_GT(spot->segments[static_cast<size_t>(i)].y, 0.0);
    EXPECT_EQ(spot->turns[static_cast<size_t>(i)], 0.0);
  }
}

// ---- Direction change and carry

TEST_F(BladeTest, RisingAfterALevelSegmentCountsAsNoTurn) {
  settings.crook = 0.0;
  settings.bend = 0.0;
  settings.growPower = 1.0;  // pulls the level start direction upwards
  auto spot = placedSpot();
  // Overwrites the placed start after placing. The grow power lifts it by a quarter of its length,
  // a change of about -0.245 radians; counted normally, that would make the turn about 0.18
  // instead of 0.3.
  spot->segments[0] = {1.0, 0.0, 0.0};
  spot->turnCarry = 0.3;
  buildBladeSkeleton(settings, *spot, random);
  ASSERT_GT(spot->segments[1].y, 0.0);
  EXPECT_EQ(spot->turns[1], 0.3) << "half of a zero change plus the carried start turn";
}

TEST_F(BladeTest, EachTurnIsTheMeanOfTwoSuccessiveChanges) {
  auto spot = grownSpot();
  double previousHalf = settings.crook / 2.0;
  for (int i = 1; i <= 5; ++i) {
    const Vector3D &a = spot->segments[static_cast<size_t>(i - 1)];
    const Vector3D &b = spot->segments[static_cast<size_t>(i)];
    // A segment that goes from level or falling to level or rising counts as no change. The zero
    // is also what gets carried into the next turn.
    const double half = (a.y <= 0.0 && b.y >= 0.0) ? 0.0 : stepAngle(a, b) / 2.0;
    EXPECT_DOUBLE_EQ(spot->turns[static_cast<size_t>(i)], half + previousHalf) << i;
    previousHalf = half;
  }
  EXPECT_DOUBLE_EQ(spot->turnCarry, previousHalf);
}

// A preset can bring a segment count below 2; the skeleton then grows the
// two segments that the sweep will use, with no division by zero.
TEST_F(BladeTest, SegmentCountBelowTwoGrowsLikeTwo) {
  settings.segmentCount = 2;
  auto reference = grownSpot();
  for (const int32_t count : {1, 0, -3}) {
    SCOPED_TRACE(count);
    // Growing the reference used up draws, so the source goes back to the seed the reference
    // started from; otherwise the blades would differ by chance.
    random.reseed(4242);
    settings.segmentCount = count;
    auto spot = grownSpot();
    for (int i = 0; i <= 2; ++i) {
      EXPECT_EQ(spot->segments[static_cast<size_t>(i)].x,
                reference->segments[static_cast<size_t>(i)].x);
      EXPECT_EQ(spot->segments[static_cast<size_t>(i)].y,
                reference->segments[static_cast<size_t>(i)].y);
      EXPECT_EQ(spot->turns[static_cast<size_t>(i)], reference->turns[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(settings.segmentCount, count) << "the skeleton leaves the record alone";
  }
}

// ---- Width profile and size factor

TEST_F(BladeTest, WidthProfileFromRootToTip) {
  // The distance t counts down from the blade length at the root to 0 at the tip. The exponent
  // falls from 10.002 to 0.002 along the way, which for shape 0.5 leaves about 0.0007 of width at
  // the tip.
  settings.bladeLength = 2.0;
  settings.bladeWidth = 0.5;
  const struct {
    double shape, t, width;
  } cases[] = {
      {0.5, 2.0, 0.5 * (1.0 - std::pow(0.5, 10.002))},
      {0.5, 0.0, 0.5 * (1.0 - std::pow(0.5, 0.002))},  // small but not zero at the tip
      {0.5, 1.0, 0.5 * (1.0 - std::pow(0.5, 5.002))},
      {0.98, 2.0, 0.5 * (1.0 - std::pow(0.98, 10.002))},
  };
  for (const auto &c : cases) {
    settings.bladeShape = c.shape;
    EXPECT_DOUBLE_EQ(bladeWidthAt(c.t, settings), c.width) << c.shape << " at " << c.t;
  }
  settings.bladeShape = 0.98;
  EXPECT_NEAR(bladeWidthAt(2.0, settings) / 0.5, 0.18, 0.01) << "a late-narrowing blade";
  EXPECT_GT(bladeWidthAt(0.0, settings), 0.0);
}

// With the variation off the factor takes no random part: it is 1 plus the power times the area
// over the mean, that ratio being held at 0.7 or more. Area 0.2 over mean 2.0 is 0.1, so 0.7 is
// used and the factor is 1.28.
TEST_F(BladeTest, SizeFactorRisesWithPolygonAreaFromSevenTenths) {
  settings.sizeVariation = 0.0;
  settings.dependencePower = 0.4;
  meanArea = 2.0;
  const struct {
    int32_t flag;
    double area, factor;
  } cases[] = {
      {1, 0.2, 0.7 * 0.4 + 1.0},   // small polygons shrink no further than 0.7
      {1, 2.0, 1.0 * 0.4 + 1.0},   // the mean
      {1, 10.0, 5.0 * 0.4 + 1.0},  // no upper bound
      {0, 10.0, 1.0},
      {2, 10.0, 1.0},  // only exactly 1 switches it on
  };
  auto spot = placedSpot();
  for (const auto &c : cases) {
    settings.sizeByArea = c.flag;
    spot->polygonArea = c.area;
    EXPECT_DOUBLE_EQ(bladeSizeFactor(settings, *spot, meanArea, random), c.factor)
        << c.flag << " " << c.area;
  }
}

// ---- Ring step and the blade-to-scene map

std::vector<Vector3D> randomPoints(std::mt19937 &random, int count, double scale) {
  std::uniform_real_distribution<double> coordinate(-scale, scale);
  std::vector<Vector3D> points;
  for (int i = 0; i < count; ++i) {
    // Braces evaluate their entries from left to right, so x, y and z take their values from the
    // generator in a fixed order.
    points.push_back({coordinate(random), coordinate(random), coordinate(random)});
  }
  return points;
}

void expectSameBits(const Vector3D &a, const Vector3D &b) {
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.z, b.z);
}

// advanceRing takes the turn's sine and cosine once per ring; it must give the
// doubles of the per-point formula.
TEST(RingStep, EqualsThePlainPerPointFormula) {
  std::mt19937 random(99);
  std::uniform_real_distribution<double> value(-3.0, 3.0);
  for (int trial = 0; trial < 500; ++trial) {
    std::vector<Vector3D> ring = randomPoints(random, 5, 2.0);
    std::vector<Vector3D> plain = ring;
    Vector3D centre = randomPoints(random, 1, 1.0)[0];
    const Vector3D segment = randomPoints(random, 1, 1.0)[0];
    const double ratio = value(random), turn = value(random), s = value(random);
    for (Vector3D &p : plain) {
      // A ratio of 1 keeps the point where it is and 0 would put it on the centre. Narrowing,
      // turning and moving must keep this order of operations, as the results are compared
      // exactly.
      p = p.sum(centre.difference(p).scaled(1.0 - ratio));
      p = p.difference(centre).rotateZ(turn).sum(centre);
      p = p.sum(segment.scaled(s));
    }
    // Taken before the call because advanceRing moves the centre as well, ready for the next ring.
    const Vector3D plainCentre = centre.sum(segment.scaled(s));
    advanceRing(ring.data(), 5, centre, ratio, turn, segment, s);
    for (int k = 0; k < 5; ++k)
      expectSameBits(ring[static_cast<size_t>(k)], plain[static_cast<size_t>(k)]);
    expectSameBits(centre, plainCentre);
  }
}

TEST(RingStep, NarrowsTowardsTheCentreTurnsAboutItThenMoves) {
  Vector3D ring[2] = {{1.0, 0.0, -2.0}, {1.0, 0.0, 2.0}};
  Vector3D centre{1.0, 0.0, 0.0};
  // Ratio 0.5 brings z from 2 to 1, the turn is zero, and half of the segment's 2.0 lifts ring and
  // centre by 1.
  advanceRing(ring, 2, centre, 0.5, 0.0, {0.0, 2.0, 0.0}, 0.5);
  expectSameBits(ring[0], {1.0, 1.0, -1.0});
  expectSameBits(ring[1], {1.0, 1.0, 1.0});
  expectSameBits(centre, {1.0, 1.0, 0.0});

  Vector3D point[1] = {{2.0, 0.0, 5.0}};
  Vector3D pivot{1.0, 0.0, 0.0};
  // The offset (1, 0, 5) from the pivot turns to (0, -1, 5), which lands on (1, -1, 5). The empty
  // segment adds no movement.
  advanceRing(point, 1, pivot, 1.0, kSystemPi / 2, {}, 1.0);
  EXPECT_NEAR(point[0].x, 1.0, 1e-10);
  EXPECT_NEAR(point[0].y, -1.0, 1e-10) << "clockwise about Z";
  EXPECT_EQ(point[0].z, 5.0);
}

TEST(BladeToWorld, TransformWithAnglesTakenOnceEqualsThePlainMap) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> angle(-4.0, 4.0);
  for (int trial = 0; trial < 200; ++trial) {
    BladeSpot spot;
    spot.position = randomPoints(random, 1, 100.0)[0];
    spot.heading = angle(random);
    spot.tilt = angle(random);
    spot.spin = angle(random);
    const BladeTransform transform(spot);
    for (const Vector3D &p : randomPoints(random, 10, 3.0)) {
      expectSameBits(transform.toWorld(p), plainBladeToWorld(p, spot));
    }
  }
}

// spin about Y, tilt about Z, heading about Y turn the blade's +Y onto the
// polygon normal that placement read the angles from.
TEST(BladeToWorld, TurnsTheBladeAxisOntoTheNormal) {
  const double half = kSystemPi / 2;
  const struct {
    double heading, tilt;
    Vector3D normal;
  } cases[] = {
      {0.0, 0.0, {0, 1, 0}},   {0.0, half, {1, 0, 0}},    {kSystemPi, half, {-1, 0, 0}},
      {half, half, {0, 0, 1}}, {-half, half, {0, 0, -1}},
  };
  for (const auto &c : cases) {
    BladeSpot spot;
    spot.position = {1.0, 2.0, 3.0};
    spot.heading = c.heading;
    spot.tilt = c.tilt;
    // An arbitrary spin: it turns about the blade's own +Y, so it can't move the tip and the
    // normal depends on tilt and heading alone. Tilt takes +Y to +X, and heading then swings that
    // round, a quarter turn giving +Z.
    spot.spin = 0.8;
    const Vector3D tip = plainBladeToWorld({0.0, 1.0, 0.0}, spot).difference(spot.position);
    EXPECT_NEAR(tip.x, c.normal.x, 1e-9) << c.heading << " " << c.tilt;
    EXPECT_NEAR(tip.y, c.normal.y, 1e-9) << c.heading << " " << c.tilt;
    EXPECT_NEAR(tip.z, c.normal.z, 1e-9) << c.heading << " " << c.tilt;
  }
}

}  // namespace
