/*
 * Tests how grass blades are placed on captured scene polygons: the order and number of generator
 * draws, the spacing and lottery rules, slope and density limits, the x-sorted blade list and the
 * progress monitor. A fixture holds one host, capture store, settings, generator and blade list; a
 * test adds polygons, captures them, adjusts the settings and then places. Expected results mostly
 * come from a second generator with the same seed, stepped by hand through the same draws, so a
 * replay must match placement draw for draw. The spacing tests skip placement and question the
 * rule directly against one root.
 */
#include "distribution/placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "distribution/point_sampler.h"
#include "support/distribution_scene.h"

namespace {

constexpr double kPi = kSystemPi;

// The x-z triangle (0,0), (2,0), (0,2) facing up: its local frame is the
// scene's, so a root is (x, 0, z) with x drawn in [0, 2] and z in [0, 2 - x].
const std::vector<Vector3D> kFloorTriangle = {{0, 0, 0}, {2, 0, 0}, {0, 0, 2}};

// Polygons must be added before capture(), since placement reads only the store. The nodes
// returned by place() belong to the shared list, and the next place() replaces that list's
// content, so pointers from an earlier call must not be used afterwards.
class Placement : public ::testing::Test {
 protected:
  void SetUp() override { settings = makeDefaultSettings(); }

  static const LWMonitorFuncs *monitorService() {
    return static_cast<const LWMonitorFuncs *>(RecordingHost::globalFunc()(LWMONITOR_SERVICE, 0));
  }
  RandomSource &random() { return randomSource; }

  int addPolygon(const std::vector<Vector3D> &corners, const Vector3D &normal = {0, 1, 0}) {
    const int polygon = addScenePolygon(host, corners);
    host.setSceneNormal(polygon, normal.x, normal.y, normal.z);
    return polygon;
  }
  void capture() { store = captureScene(host); }

  // Places through the indexed path with the fixture's own generator, which is not reset here.
  // When settings.randomSeed is 0 the draws continue from wherever the last call stopped; any
  // other seed overrides that state.
  std::vector<const BladeSpot *> place(const DensityMapList *maps = nullptr) {
    meanArea = placeInto(placeBlades, store, monitorService(), settings, randomSource, maps, list);
    return listNodes(list.head());
  }
  // Runs the list-walk path into a list the caller supplies, so its result can exist beside the
  // one from place(). It still overwrites the shared meanArea and advances the same generator.
  std::vector<const BladeSpot *> placeReference(BladeList &into,
                                                const DensityMapList *maps = nullptr) {
    meanArea = placeInto(placeBladesReference, store, monitorService(), settings, randomSource,
                         maps, into);
    return listNodes(into.head());
  }

  // A density map list over the host's weight maps, attached to its edit op.
  DensityMapChoices densityMaps(const std::vector<std::string> &names) {
    host.setWeightMapNames(names);
    DensityMapChoices choices = createDensityMapList(
        *static_cast<const LWObjectFuncs *>(RecordingHost::globalFunc()(LWOBJECTFUNCS_SERVICE, 0)));
    // Weights are read through the attached edit op; once it is detached, densityWeight gives 0
    // even for a weighted polygon. The position in names matters as well, because
    // settings.densityMapIndex counts from 1: index 1 selects names[0].
    choices.list->attach(host.editOp());
    return choices;
  }

  // Length of a blade's turns and segments arrays. With 5 segments there are 6 entries: entry 0 is
  // the start that placement fills in, and 1 to 5 stay zero at this stage.
  int entries() const { return settings.segmentCount + 1; }

  RecordingHost host;
  GrassSettings settings;
  CaptureStore store;
  RandomSource randomSource;
  double meanArea = 0.0;  // of the last placement
  BladeList list;
};

// What one blade on a single up-facing polygon draws once its root is
// chosen: heading (vertical normal), spin, start azimuth.
struct Orientation {
  double heading, spin, azimuth;
};
// The draws must stay in this order, since each takes the next value of the sequence; swapping two
// would shift the expected angles while the final generator state still agreed.
Orientation replayOrientation(RandomSource &replay) {
  const double heading = replay.randomRange(-kPi, kPi);
  const double spin = replay.randomRange(-kPi, kPi);
  return {heading, spin, replay.randomRange(-kPi, kPi)};
}

// The upper bound for z follows the slanted edge and reduces to 2 - x: for x = 0.5 it is (-1.5 /
// 2) * (-2) = 1.5. So x has to be drawn first. Roots are not spread evenly over the area: half the
// draws give x above 1, where only a quarter of the triangle lies.
Vector3D replayTriangleRoot(RandomSource &replay) {
  const double x = replay.randomRange(0.0, 2.0);
  return {x, 0.0, replay.randomRange(0.0, 0.0 + (x - 2.0) / (2.0 - 0.0) * (0.0 - 2.0))};
}

// ---------------------------------------------------------------- draw order

TEST_F(Placement, OneTriangleDrawsPointHeadingSpinAzimuthPerBlade) {
  addPolygon(kFloorTriangle);
  capture();
  settings.grassCount = 4;
  // With no iterations the first candidate is taken untested, so a blade costs exactly five draws:
  // x, z, heading, spin and azimuth. A lone polygon needs no draw to choose it.
  settings.iterations = 0;
  settings.randomSeed = 1;
  const auto nodes = place();

  RandomSource replay(1);
  struct Expected {
    Vector3D root;
    Orientation o;
  };
  std::vector<Expected> expected;
  for (int j = 0; j < 4; ++j) {
    const Vector3D root = replayTriangleRoot(replay);
    expected.push_back({root, replayOrientation(replay)});
  }
  // The blade list is ordered by x, not by placement order, so the replayed blades are sorted the
  // same way. A stable sort keeps equal x in placement order, as the list does.
  std::stable_sort(expected.begin(), expected.end(),
                   [](const Expected &a, const Expected &b) { return a.root.x < b.root.x; });
  ASSERT_EQ(nodes.size(), 4u);
  EXPECT_EQ(random().drawCount(), 4u * 5u);
  EXPECT_EQ(random().state(), replay.state());
  for (size_t i = 0; i < 4; ++i) {
    const BladeSpot &spot = *nodes[i];
    EXPECT_NEAR(spot.position.x, expected[i].root.x, 1e-15);
    EXPECT_EQ(spot.position.y, 0.0);
    EXPECT_NEAR(spot.position.z, expected[i].root.z, 1e-15);
    EXPECT_EQ(spot.tilt, 0.0);
    EXPECT_EQ(spot.heading, expected[i].o.heading);
    EXPECT_EQ(spot.spin, expected[i].o.spin);
    // The start direction is the up vector tilted by the crook and then turned by the azimuth. The
    // comparison is exact, so both rotations must be made in this order: a crook of 0.1 gives y =
    // cos(0.1), about 0.995, whatever the azimuth.
    const Vector3D start = Vector3D{0, 1, 0}.rotateZ(settings.crook).rotateY(expected[i].o.azimuth);
    EXPECT_EQ(spot.segments[0].x, start.x);
    EXPECT_EQ(spot.segments[0].y, start.y);
    EXPECT_EQ(spot.segments[0].z, start.z);
    EXPECT_EQ(spot.turns[0], settings.crook);
    EXPECT_EQ(spot.turnCarry, settings.crook / 2);
    for (int k = 1; k < entries(); ++k) {
      EXPECT_EQ(spot.turns[static_cast<size_t>(k)], 0.0);
      EXPECT_EQ(spot.segments[static_cast<size_t>(k)].length(), 0.0);
    }
  }
}

// Seed 56 puts the second blade's first candidate within D0 / 2 of the first
// blade, so it is rejected and the second candidate is taken untested.
TEST_F(Placement, RejectedCandidateIsFollowedByAFreshPointDraw) {
  addPolygon(kFloorTriangle);
  capture();
  settings.grassCount = 2;
  settings.iterations = 1;
  settings.randomSeed = 56;
  const auto nodes = place();

  RandomSource replay(56);
  const Vector3D first = replayTriangleRoot(replay);
  replayOrientation(replay);
  const Vector3D rejected = replayTriangleRoot(replay);
  const double d = std::sqrt(2.0 / 2) * settings.distributionPower / 2;  // D0 / (1/1 + 1)
  // The rest of the test means nothing unless the candidate really falls too close, so a changed
  // generator or sampler stops it here instead of giving a confusing mismatch below.
  ASSERT_LT(rejected.distanceTo(first), d) << "seed 56 no longer rejects; pick another";
  const Vector3D second = replayTriangleRoot(replay);
  replayOrientation(replay);

  // A rejected candidate costs only the two draws of its point. Orientation is drawn once a
  // candidate has been accepted, which makes 12 draws here and not 15.
  EXPECT_EQ(random().drawCount(), 5u + 2u + 5u);
  EXPECT_EQ(random().state(), replay.state());
  ASSERT_EQ(nodes.size(), 2u);
  const Vector3D &low = first.x <= second.x ? first : second;
  EXPECT_NEAR(nodes[0]->position.x, low.x, 1e-15);
  EXPECT_NEAR(nodes[0]->position.z, low.z, 1e-15);
}

// A floor triangle and a wall facing +x: one polygon draw per candidate, the
// wall's blades take no heading draw.
TEST_F(Placement, TwoPolygonsDrawThePolygonFirst) {
  addPolygon(kFloorTriangle);
  addPolygon({{5, 0, 0}, {5, 0, 1}, {5, 1, 0}}, {1, 0, 0});
  capture();
  settings.grassCount = 12;
  settings.iterations = 0;
  settings.randomSeed = 9;
  const auto nodes = place();

  // The wall does not lie in the floor's frame, so its points cannot be replayed with the plain
  // triangle formula. They go through the sampler's own flattened form and are mapped back from
  // it, hence the looser 1e-12 below.
  const FlatPolygon wallFlat = flattenPolygon(store.polygons[1]);
  RandomSource replay(9);
  int onWall = 0;
  std::vector<Vector3D> roots;
  for (int j = 0; j < 12; ++j) {
    // Both bounds are inclusive, so this picks polygon 0 or 1. The draw comes before the point,
    // and the replay has to take it even when the same polygon comes up again.
    const int polygon = replay.randomInt(0, 1);
    if (polygon == 0) {
      roots.push_back(replayTriangleRoot(replay));
      replayOrientation(replay);
    } else {
      ++onWall;
      roots.push_back(randomPointOnFlatPolygon(wallFlat, replay));
      // The two results are thrown away, but the draws must be made to keep the replay in step. No
      // heading is drawn, because a wall's normal has a horizontal direction that fixes it.
      replay.randomRange(-kPi, kPi);  // spin
      replay.randomRange(-kPi, kPi);  // azimuth
    }
  }
  // Both kinds of blade must occur, or one branch of the replay would go unchecked.
  ASSERT_GT(onWall, 0);
  ASSERT_LT(onWall, 12);
  EXPECT_EQ(random().state(), replay.state());
  // A floor blade takes six draws and a wall blade five. With 5 blades on the wall, for example,
  // the total would be 72 - 5 = 67.
  EXPECT_EQ(random().drawCount(), 12u * 6u - static_cast<unsigned>(onWall));
  std::stable_sort(roots.begin(), roots.end(),
                   [](const Vector3D &a, const Vector3D &b) { return a.x < b.x; });
  ASSERT_EQ(nodes.size(), 12u);
  for (size_t i = 0; i < nodes.size(); ++i) {
    EXPECT_NEAR(nodes[i]->position.x, roots[i].x, 1e-12);
    const bool wallBlade = nodes[i]->position.x > 4.0;
    EXPECT_EQ(nodes[i]->tilt, wallBlade ? std::acos(0.0) : 0.0);
    if (wallBlade) {
      EXPECT_EQ(nodes[i]->heading, 0.0);
    }
  }
}

// ---------------------------------------------------------------- pinned layout

// Two quads, one level and one sloped, default settings, seed 7: the roots
// are pinned to the last bit of the printed digits. A change here changes
// every artist's seeded grass.
TEST_F(Placement, SeededLayoutIsPinned) {
  addPolygon({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}});
  addPolygon({{1, 0, 0}, {2, 0.5, 0}, {2, 0.5, 1}, {1, 0, 1}},
             Vector3D{-0.5, 1, 0}.normalized());
  capture();
  settings.grassCount = 6;
  settings.randomSeed = 7;
  const double pinned[6][5] = {
      // x, y, z, heading, spin
      {0.078737754448072753, 0, 0.28031250953703424, 2.3147517756721854, -1.3253039719635762},
      {0.53169347209082307, 0, 0.4643391216772973, -1.7916483631688742, -0.16538735091059564},
      {0.99853511154515218, 0, 0.9506820886867885, 0.92875783667880807, -0.99069420113576179},
      {1.0016479995117038, 0.00082399975585192419, 0.061433759575182351, kPi, -1.2346045899569538},
      {1.3599353007599109, 0.17996765037995544, 0.84618671224097419, kPi, 0.759439540036424},
      {1.7642445142979217, 0.38212225714896086, 0.54325998718222601, kPi, -0.83249760461258271},
  };
  for (int pass = 0; pass < 2; ++pass) {
    // The seed of 7 overrides this state. A new source for each pass also starts the draw count at
    // zero, so both paths can be held to the same total.
    random() = RandomSource(123);
    BladeList reference;
    const auto nodes = pass == 0 ? place() : placeReference(reference);
    ASSERT_EQ(nodes.size(), 6u);
    // Without a retry the three level blades need 6 draws each and the three sloped ones 5, as
    // their heading of pi comes from the normal. That makes 33; the other 18 are spent on retries.
    EXPECT_EQ(random().drawCount(), 51u);
    for (size_t i = 0; i < 6; ++i) {
      SCOPED_TRACE("pass " + std::to_string(pass) + " node " + std::to_string(i));
      EXPECT_EQ(nodes[i]->position.x, pinned[i][0]);
      EXPECT_EQ(nodes[i]->position.y, pinned[i][1]);
      EXPECT_EQ(nodes[i]->position.z, pinned[i][2]);
      EXPECT_EQ(nodes[i]->heading, pinned[i][3]);
      EXPECT_EQ(nodes[i]->spin, pinned[i][4]);
    }
  }
}

// ---------------------------------------------------------------- spacing test

// One placed root at the origin and a candidate r away along x.
class SpacingTest : public Placement {
 protected:
  void SetUp() override {
    Placement::SetUp();
    insertByX({0, 0, 0}, list);
  }
  // The argument order differs from spacingTest, which takes area and weight before the spacing.
  // The area and the shared meanArea matter only while settings.sizeByArea is on.
  bool accepts(double r, double spacing, double area = 0.0, double weight = 0.0) {
    return spacingTest({r, 0, 0}, area, weight, spacing, settings, meanArea, random(), list.head());
  }
};

TEST_F(SpacingTest, DensityScalesTheSpacingAndDrawsTheLottery) {
  settings.densityMapIndex = 1;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char *what;
    double weight, spacing, r;
    int raw;  // the lottery's raw value
    bool accepted;
    uint64_t draws;
  };
  // A positive percentage p divides the spacing by 1 + p / 10, and a negative one multiplies it by
  // 1 + |p| / 10: 1.2 at 50 % becomes 0.2. Half a percent changes nothing; dividing by 1.05 would
  // have let 1.09 pass. A raw value of 32767 draws the top of the lottery's range, leaving the
  // distance to decide. Raw 1158 gives 1 + 1158 / 32767 * 99 = 4.499, rounded to 4 and rejected,
  // while 1159 gives 4.502, rounded to 5.
  const Case cases[] = {
      {"100 % divides by 11", 1.0, 1.1, 0.0999, 32767, false, 1},
      {"100 % divides by 11", 1.0, 1.1, 0.1001, 32767, true, 1},
      {"50 % divides by 6", 0.5, 1.2, 0.1999, 32767, false, 1},
      {"50 % divides by 6", 0.5, 1.2, 0.2001, 32767, true, 1},
      {"-85 % multiplies by 9.5", -0.85, 1.0, 9.49, 32767, false, 1},
      {"-85 % multiplies by 9.5", -0.85, 1.0, 9.51, 32767, true, 1},
      {"0.5 % leaves it", 0.005, 1.1, 1.09, 32767, false, 1},
      {"0.5 % leaves it", 0.005, 1.1, 1.11, 32767, true, 1},
      {"-90 % always rejects, no draw", -0.9, 1.0, 1000, 32767, false, 0},
      {"-95 % always rejects, no draw", -0.95, 1.0, 1000, 32767, false, 0},
      {"-89 % still draws", -0.89, 1.0, 1000, 32767, true, 1},
      {"lottery: raw 1158 gives 4 of 100", 0.0, 1.0, 1000, 1158, false, 1},
      {"lottery: raw 1159 gives 5 of 100", 0.0, 1.0, 1000, 1159, true, 1},
      {"a negative spacing counts as its size", 0.0, -1.1, 1.0, 32767, false, 1},
      {"a huge weight: bound held at the largest int", 1e12, 1.0, 1e-9, 32767, true, 1},
      {"a huge weight: raw 0 draws 1", 1e12, 1.0, 1000, 0, false, 1},
      {"an infinite weight: spacing 0", inf, 1.0, 0.0, 32767, true, 1},
      {"a NaN weight counts as 0: spacing kept", nan, 1.1, 1.09, 32767, false, 1},
      {"a NaN weight counts as 0: its lottery", nan, 1.1, 1000, 1158, false, 1},
  };
  for (const Case &c : cases) {
    // Sets the generator so that its next draw yields the wanted raw value. Replacing it for each
    // case also restarts the count, so the draws checked below belong to this case alone.
    random() = randomSourceBeforeRaw(c.raw);
    EXPECT_EQ(accepts(c.r, c.spacing, 0.0, c.weight), c.accepted) << c.what << " at " << c.r;
    EXPECT_EQ(random().drawCount(), c.draws) << c.what;
  }
}

TEST_F(SpacingTest, WithoutADensityMapOnlyDistanceCounts) {
  struct Case {
    double spacing, r;
    bool accepted;
  };
  // Only a distance strictly below the spacing rejects. A NaN spacing makes that comparison false
  // and so accepts. With an infinite spacing 1e100 still squares to a finite number and is
  // rejected, whereas 1e300 squares to infinity, which is not below infinity.
  const Case cases[] = {
      {1.1, 1.1, true},  // exactly d away passes
      {1.1, 1.0999, false},
      {1.1, -1.0999, false},
      {0.0, 0.0, true},  // no spacing: even the same point passes
      {-1.1, 0.0, true},  // a negative spacing rejects nothing
      {std::numeric_limits<double>::quiet_NaN(), 0.0, true},
      {std::numeric_limits<double>::infinity(), 1e100, false},
      {std::numeric_limits<double>::infinity(), 1e300, true},  // the squared distance overflows
  };
  for (const Case &c : cases) {
    EXPECT_EQ(accepts(c.r, c.spacing), c.accepted) << c.spacing << " at " << c.r;
  }
  EXPECT_EQ(random().drawCount(), 0u);
  // With no blades placed yet there is nothing to be too close to, so a null list head accepts.
  EXPECT_TRUE(spacingTest({0, 0, 0}, 0, 0, 1.0, settings, meanArea, random(), nullptr));
}

TEST_F(SpacingTest, SmallPolygonsAllowCloserBlades) {
  settings.sizeByArea = 1;
  struct Case {
    double mean, area, r;
    bool accepted;
  };
  // The spacing is scaled by area / mean, held between 0.7 and 1. An area of 1 against a mean of 2
  // gives 0.5, raised to 0.7; 1.8 gives 0.9; 3 gives 1.5, cut to 1. A mean of 0 must leave the
  // spacing whole instead of letting 0 / 0 into it.
  const Case cases[] = {
      {2.0, 1.0, 0.699, false}, {2.0, 1.0, 0.701, true},  // half the mean: held at 0.7
      {2.0, 1.8, 0.899, false}, {2.0, 1.8, 0.901, true},  // 0.9 of the mean
      {2.0, 3.0, 0.999, false}, {2.0, 3.0, 1.001, true},  // larger: unchanged
      {0.0, 0.0, 0.999, false}, {0.0, 0.0, 1.001, true},  // every polygon degenerate
  };
  for (const Case &c : cases) {
    meanArea = c.mean;
    EXPECT_EQ(accepts(c.r, 1.0, c.area), c.accepted) << c.mean << " " << c.area << " " << c.r;
  }
  // With the flag off, the same half-size polygon keeps the full spacing, so 0.999 is rejected
  // although 0.701 was enough above.
  settings.sizeByArea = 0;
  meanArea = 2.0;
  EXPECT_FALSE(accepts(0.999, 1.0, 1.0));
}

// ---------------------------------------------------------------- insertion and the list

TEST_F(Placement, InsertByXKeepsEqualXInInsertionOrder) {
  const Vector3D points[] = {{1, 0, 0}, {0, 0, 0}, {1, 0, 1}, {2, 0, 0}, {1, 0, 2}, {-1, 0, 0},
                             {-0.0, 0, 5}};
  std::vector<const BladeSpot *> inserted;
  for (const Vector3D &p : points) {
    const BladeSpot *node = insertByX(p, list);
    EXPECT_EQ(node->position.z, p.z);
    inserted.push_back(node);
  }
  // A new node goes behind those with the same x, which keeps placement order among equals.
  // Negative zero compares equal to zero, so the last point lands after the one at 0 and not
  // before it.
  const std::vector<const BladeSpot *> expected = {inserted[5], inserted[1], inserted[6],
                                                   inserted[0], inserted[2], inserted[4],
                                                   inserted[3]};
  EXPECT_EQ(listNodes(list.head()), expected);
}

TEST_F(Placement, AMillionNodeListIsReleasedWithoutDeepRecursion) {
  constexpr int kNodes = 1000000;
  for (int i = 0; i < kNodes; ++i) {
    insertByX({double(kNodes - i), 0, 0}, list, 2);  // each a new head
  }
  EXPECT_EQ(list.head()->position.x, 1.0);
  // Nodes are linked through next, so a release that called itself for each following node would
  // go a million calls deep and could exhaust the stack.
  list.release();
  EXPECT_TRUE(list.empty());
}


// Long enough that every pool passes many blocks of the largest size, which
// are made ahead on another thread: each node and array comes zeroed and
// none overlaps another.
TEST_F(Placement, ManyBlocksOfNodesAndArraysStayZeroedAndApart) {
  constexpr int kNodes = 300000;
  constexpr size_t kEntries = 7;
  std::vector<BladeSpot *> nodes;
  bool zeroed = true;
  for (int i = 0; i < kNodes; ++i) {
    // The node comes from the list's storage but is not linked in by x, so next must still be null
    // on arrival.
    BladeSpot *node = list.newSpot({double(i), 0, 0}, kEntries);
    zeroed = zeroed && node->heading == 0.0 && node->next == nullptr;
    for (size_t k = 0; k < kEntries; ++k) {
      zeroed = zeroed && node->turns[k] == 0.0 && node->segments[k].z == 0.0;
      // These values are non-zero even for node 0 and differ from node to node, so memory handed
      // out twice shows up either as a new array that is not zeroed or as a changed value in the
      // second loop.
      node->turns[k] = i + 0.5;
      node->segments[k].z = -i - 0.5;
    }
    node->heading = i;
    nodes.push_back(node);
  }
  EXPECT_TRUE(zeroed);
  bool apart = true;
  // This check runs only after the last node has been written, so a later node overwriting an
  // earlier one is noticed too.
  for (int i = 0; i < kNodes; ++i) {
    const BladeSpot &node = *nodes[static_cast<size_t>(i)];
    apart = apart && node.position.x == i && node.heading == i;
    for (size_t k = 0; k < kEntries; ++k) {
      apart = apart && node.turns[k] == i + 0.5 && node.segments[k].z == -i - 0.5;
    }
  }
  EXPECT_TRUE(apart);
}
// ---------------------------------------------------------------- settings

TEST_F(Placement, SlopeLimitSteersBladesOffTheWall) {
  addPolygon({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}});
  addPolygon({{5, 0, 0}, {5, 0, 1}, {5, 1, 1}, {5, 1, 0}}, {1, 0, 0});
  capture();
  settings.grassCount = 200;
  settings.polygonAngleLimit = 0.5;
  settings.distributionPower = 0.0;  // keep the count of candidates out of it
  auto onWall = [&] {
    const auto nodes = place();
    return std::count_if(nodes.begin(), nodes.end(),
                         [](const BladeSpot *n) { return n->position.x > 4.0; });
  };
  // A candidate that lands on the wall draws its polygon again, up to 20 times. To stay there it
  // would have to draw the wall 21 times in a row, a chance of about one in two million per blade.
  settings.iterations = 20;
  EXPECT_EQ(onWall(), 0);
  settings.iterations = 0;
  const auto wall = onWall();
  // Without redraws each polygon is equally likely, so about 100 of the 200 blades stand on the
  // wall. The limits lie roughly four standard deviations (of about 7) to either side.
  EXPECT_GT(wall, 70);
  EXPECT_LT(wall, 130);
}

TEST_F(Placement, OrientationFollowsTheNormal) {
  struct Case {
    Vector3D normal;
    double tilt, heading;  // NaN: drawn
    uint64_t drawsPerBlade;
  };
  const double drawn = std::numeric_limits<double>::quiet_NaN();
  // Tilt is the normal's angle from the vertical, with a downward normal counted as level. Heading
  // is the direction of its horizontal part, measured from +x and signed by z, so +z gives pi / 2
  // and -z gives -pi / 2. A vertical normal has no such direction, so the heading is drawn, which
  // costs the fifth draw.
  const Case cases[] = {
      {{0, 1, 0}, 0.0, drawn, 5},
      {{0, -1, 0}, 0.0, drawn, 5},
      {{1, 0, 0}, std::acos(0.0), 0.0, 4},
      {{-1, 0, 0}, std::acos(0.0), kPi, 4},
      {{0, 0, 1}, std::acos(0.0), std::acos(0.0), 4},
      {{0, 0, -1}, std::acos(0.0), -std::acos(0.0), 4},
  };
  settings.grassCount = 3;
  settings.iterations = 0;
  for (const Case &c : cases) {
    random() = RandomSource();
    // A fresh host holds a single polygon, so no draw is spent on choosing one. The triangle's
    // corners do not match the normals set on it, which shows that the orientation follows the
    // stored normal and not the corners.
    RecordingHost fresh;
    const int polygon = addScenePolygon(fresh, {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}});
    fresh.setSceneNormal(polygon, c.normal.x, c.normal.y, c.normal.z);
    store = captureScene(fresh);
    const auto nodes = place();
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(random().drawCount(), 3 * c.drawsPerBlade);
    for (const BladeSpot *spot : nodes) {
      EXPECT_EQ(spot->tilt, c.tilt);
      if (std::isnan(c.heading)) {
        EXPECT_GE(spot->heading, -kPi);
        EXPECT_LE(spot->heading, kPi);
      } else {
        EXPECT_EQ(spot->heading, c.heading);
      }
    }
  }
}

TEST_F(Placement, NoCrookStartsStraightUpAndStillDrawsTheAzimuth) {
  addPolygon(kFloorTriangle);
  capture();
  settings.grassCount = 3;
  settings.iterations = 0;
  settings.crook = 0.0;
  for (const BladeSpot *spot : place()) {
    EXPECT_EQ(spot->segments[0].x, 0.0);
    EXPECT_EQ(spot->segments[0].y, 1.0);
    EXPECT_EQ(spot->segments[0].z, 0.0);
    EXPECT_EQ(spot->turns[0], 0.0);
    EXPECT_EQ(spot->turnCarry, 0.0);
  }
  // Turning a vertical start about y changes nothing, yet the azimuth is still drawn. This way
  // setting the crook to 0 does not shift the draws of the blades that follow.
  EXPECT_EQ(random().drawCount(), 3u * 5u);
}

// Without a density map, I <= 0, a spacing factor of 0 and a negative one all
// take every blade's first candidate: the same draws, the same grass.
TEST_F(Placement, SettingsThatTestNothingTakeTheFirstCandidate) {
  addPolygon(kFloorTriangle);
  addPolygon({{3, 0, 0}, {4, 0, 0}, {4, 0, 1}, {3, 0, 1}});
  capture();
  settings.grassCount = 60;
  settings.iterations = 0;
  BladeList firstCandidates;
  placeInto(placeBlades, store, monitorService(), settings, random(), nullptr, firstCandidates);
  const uint64_t draws = random().drawCount();
  struct Case {
    int32_t iterations;
    double power;
  };
  // The first case tests no candidate at all. The other two do test, but a spacing of zero or less
  // rejects nothing, so no second point is drawn and the draw count has to agree as well.
  for (const Case c : {Case{-3, 0.8}, Case{20, 0.0}, Case{20, -0.8}}) {
    settings.iterations = c.iterations;
    settings.distributionPower = c.power;
    random() = RandomSource(0);
    place();
    EXPECT_EQ(listDifference(list.head(), firstCandidates.head(), entries()), "")
        << c.iterations << " " << c.power;
    EXPECT_EQ(random().drawCount(), draws);
  }
}

TEST_F(Placement, SizeFlagStoresTheAreaAndDegeneratePolygonsStayFinite) {
  addPolygon({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}});
  addPolygon({{3, 0, 0}, {5, 0, 0}, {5, 0, 2}, {3, 0, 2}});
  capture();
  settings.grassCount = 40;
  for (int flag : {0, 1}) {
    settings.sizeByArea = flag;
    for (const BladeSpot *spot : place()) {
      const double area = spot->position.x < 2.0 ? 1.0 : 4.0;
      EXPECT_NEAR(spot->polygonArea, flag ? area : 0.0, 1e-12);
    }
    // The mean is computed whether or not the flag is set: (1 + 4) / 2 = 2.5. The flag only
    // decides whether a blade records its polygon's area.
    EXPECT_DOUBLE_EQ(meanArea, 2.5);
  }

  // Every polygon without area: the mean is 0, roots stand at the origin.
  RecordingHost degenerate;
  // One polygon has two corners and the other returns to its first corner, so neither encloses an
  // area. The size flag is still 1 from the loop above, which means the zeros below are real areas
  // and not the result of a switched-off flag.
  const int a = degenerate.addScenePoint(1, 1, 1), b = degenerate.addScenePoint(2, 2, 2);
  degenerate.addScenePolygon({a, b});
  degenerate.addScenePolygon({a, b, a});
  store = captureScene(degenerate);
  for (const BladeSpot *spot : place()) {
    EXPECT_TRUE(std::isfinite(spot->position.x) && std::isfinite(spot->position.z));
    EXPECT_EQ(spot->polygonArea, 0.0);
  }
  EXPECT_EQ(meanArea, 0.0);
}

TEST_F(Placement, SameSeedSameGrassAndSeedZeroRunsOn) {
  addPolygon(kFloorTriangle);
  addPolygon({{1, 0, 1}, {3, 1, 1}, {3, 1, 3}}, Vector3D{-1, 2, 0}.normalized());
  capture();
  settings.grassCount = 80;
  settings.randomSeed = 7;
  BladeList first;
  placeInto(placeBlades, store, monitorService(), settings, random(), nullptr, first);
  random() = RandomSource(99);
  place();
  EXPECT_EQ(listDifference(first.head(), list.head(), entries()), "");

  settings.randomSeed = 0;
  // Seed 0 leaves the generator as it stands, so one started at 7 gives the same grass as the
  // setting 7 did. The next call goes on from where this one stopped and must therefore differ.
  random() = RandomSource(7);
  place();
  EXPECT_EQ(listDifference(first.head(), list.head(), entries()), "");
  place();
  EXPECT_NE(listDifference(first.head(), list.head(), entries()), "");
}

// ---------------------------------------------------------------- density maps in placement

class DensityPlacement : public Placement {
 protected:
  void SetUp() override {
    Placement::SetUp();
    addPolygon({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}});
    capture();
    choices = densityMaps({"Moss", "Path", "Edge"});
    settings.densityMapIndex = 1;
  }
  // Placement uses the mean over the polygon's vertices, so all four corners of the quad get the
  // value to make it the polygon's weight.
  void weighAllVertices(float value) {
    for (int i = 0; i < 4; ++i) host.setSceneWeight("Moss", i, value);
  }
  // Owns the density map list for the whole test; placement is handed only the raw pointer from
  // choices.list.get().
  DensityMapChoices choices;
};

TEST_F(DensityPlacement, UntestedCandidatesStillReadTheirWeight) {
  weighAllVertices(-0.95f);
  settings.grassCount = 7;
  for (int32_t iterations : {0, -2}) {
    settings.iterations = iterations;
    host.clearRecordings();
    place(choices.list.get());
    EXPECT_EQ(listNodes(list.head()).size(), 7u);
    // At -95 % a tested candidate would always be rejected, but with iterations of 0 or less none
    // is tested. Each of the 7 blades takes its first point and then its three orientation draws,
    // and still reads its weight once.
    EXPECT_EQ(random().drawCount(), 7u * 5u);  // no lottery
    EXPECT_EQ(host.pointVSetCalls, 7);
    random() = RandomSource(0);
  }
}

TEST_F(DensityPlacement, AWeightOfMinus95RejectsEveryTestedCandidate) {
  weighAllVertices(-0.95f);
  settings.grassCount = 5;
  settings.iterations = 3;
  place(choices.list.get());
  EXPECT_EQ(listNodes(list.head()).size(), 5u);
  // Three tested candidates are rejected and the fourth is taken untested, with two draws for each
  // point and three for the orientation. That is 11 draws per blade, 55 in all, and one weight
  // read per candidate, 20 in all.
  EXPECT_EQ(random().drawCount(), 5u * (4 * 2 + 3));  // four candidates each, no lottery
  EXPECT_EQ(host.pointVSetCalls, 5 * 4);
  EXPECT_EQ(host.traceOf("pointVSet").front(), "pointVSet WGHT Moss");
}

TEST_F(DensityPlacement, AMapPastTheEndReadsNothingButKeepsTheLottery) {
  settings.densityMapIndex = 5;
  settings.grassCount = 1;
  settings.iterations = 1;
  settings.randomSeed = 4;
  place(choices.list.get());
  RandomSource replay(4);
  replay.randomRange(0.0, 1.0);
  replay.randomRange(0.0, 1.0);
  // A single blade has no neighbours, so only the lottery can reject its one tested candidate.
  // That adds the two draws of a second point, which is taken without a lottery: 6 draws in total,
  // or 8 after a rejection.
  const bool lotteryRejects = replay.randomInt(1, 100) <= 4;
  EXPECT_EQ(random().drawCount(), 2u + 1u + (lotteryRejects ? 2u : 0u) + 3u);
  EXPECT_EQ(host.pointVSetCalls, 0);
}

// The spacing's sign does not matter once a map is chosen.
TEST_F(DensityPlacement, NegativePowerWithAMapActsAsItsSize) {
  weighAllVertices(0.3f);
  settings.grassCount = 50;
  BladeList positive;
  placeInto(placeBlades, store, monitorService(), settings, random(), choices.list.get(), positive);
  // The generator is not reset between the two runs, so equal grass also depends on the default
  // settings carrying a seed other than 0.
  settings.distributionPower = -settings.distributionPower;
  place(choices.list.get());
  EXPECT_EQ(listDifference(positive.head(), list.head(), entries()), "");
}

TEST_F(DensityPlacement, DensityWeightIsTheSinglePrecisionMeanOfTheVertices) {
  host.setSceneWeight("Moss", 0, 0.1f);
  host.setSceneWeight("Moss", 1, 0.2f);
  host.setSceneWeight("Moss", 2, 0.4f);  // vertex 3 has no value and counts as 0
  const DensityMapList &maps = *choices.list;
  host.clearRecordings();
  // The sum and the division are made in float and widened only at the end; doing them in double
  // would give a slightly different number and fail this exact comparison. The vertex without a
  // value still counts in the divisor of 4.
  EXPECT_EQ(densityWeight(maps, scenePolygonId(0), "Moss"),
            static_cast<double>((0.1f + 0.2f + 0.4f) / 4.0f));
  EXPECT_EQ(host.trace, (std::vector<std::string>{"pointVSet WGHT Moss", "polyInfo"}));
  EXPECT_EQ(densityWeight(maps, scenePolygonId(0), "Path"), 0.0);
  EXPECT_EQ(densityWeight(maps, scenePolygonId(0), nullptr), 1.0);
  EXPECT_EQ(densityWeight(maps, scenePolygonId(42), "Moss"), 0.0);  // the host knows no such polygon

  // A polygon with no vertices must give 0 and not the result of dividing by a vertex count of
  // zero.
  const int empty = host.addScenePolygon({});
  EXPECT_EQ(densityWeight(maps, scenePolygonId(empty), "Moss"), 0.0);

  // With no map to read, because the name is null or the list is empty, the weight is 1. A map
  // that exists but yields no value gives 0 instead.
  DensityMapList noMaps;
  noMaps.attach(host.editOp());
  EXPECT_EQ(densityWeight(noMaps, scenePolygonId(0), "Moss"), 1.0);
  choices.list->attach(nullptr);
  EXPECT_EQ(densityWeight(maps, scenePolygonId(0), "Moss"), 0.0);
}

// ---------------------------------------------------------------- monitor

TEST_F(Placement, MonitorShowsEveryBladeAndCancelKeepsWhatWasPlaced) {
  addPolygon(kFloorTriangle);
  capture();
  settings.grassCount = 5;
  place();
  EXPECT_EQ(host.trace, (std::vector<std::string>{
                            "monitor.create Please wait|Randomising positions...",
                            "monitor.init 5", "monitor.step 1", "monitor.step 1", "monitor.step 1",
                            "monitor.step 1", "monitor.step 1", "monitor.done",
                            "monitor.destroy"}));

  for (int pass = 0; pass < 2; ++pass) {
    host.clearRecordings();
    // The monitor is stepped after a blade has been inserted, so cancelling at step 3 keeps three
    // blades and not two. The list is already in x order at that point, and the monitor is still
    // finished and destroyed once.
    host.cancelAtStep(3);
    BladeList reference;
    const auto nodes = pass == 0 ? place() : placeReference(reference);
    EXPECT_EQ(nodes.size(), 3u);
    EXPECT_TRUE(std::is_sorted(nodes.begin(), nodes.end(), [](const BladeSpot *a, const BladeSpot *b) {
      return a->position.x < b->position.x;
    }));
    EXPECT_EQ(host.monitorSteps, 3);
    EXPECT_EQ(host.traceOf("monitor.done").size(), 1u);
    EXPECT_EQ(host.monitorsDestroyed, 1);
  }
}

TEST_F(Placement, NoBladesStillOpensAndClosesTheMonitor) {
  addPolygon(kFloorTriangle);
  capture();
  settings.grassCount = 0;
  EXPECT_TRUE(place().empty());
  EXPECT_EQ(host.trace, (std::vector<std::string>{
                            "monitor.create Please wait|Randomising positions...",
                            "monitor.init 0", "monitor.done", "monitor.destroy"}));
}

TEST_F(Placement, WithoutAMonitorPlacementRunsToTheEnd) {
  addPolygon(kFloorTriangle);
  capture();
  settings.grassCount = 4;
  // The cancel request has no way in without a monitor service. Further down the service exists
  // but refuses to create a monitor, and placement must treat that the same way and place all four
  // blades.
  host.cancelAtStep(1);
  placeInto(placeBlades, store, nullptr, settings, random(), nullptr, list);
  EXPECT_EQ(listNodes(list.head()).size(), 4u);
  host.refuseMonitors();
  place();
  EXPECT_EQ(listNodes(list.head()).size(), 4u);
  EXPECT_EQ(host.monitorSteps, 0);
}

TEST_F(Placement, AnEmptyStorePlacesNothingAndOpensNoProgress) {
  for (PlaceFunction placement : {placeBlades, placeBladesReference}) {
    // A blade is put into the list first to show that placement empties it even when there are no
    // polygons. Nothing was captured, so the store is as constructed, and both paths must return
    // before opening a monitor.
    insertByX({1, 2, 3}, list);
    meanArea = placeInto(placement, store, monitorService(), settings, random(), nullptr, list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(meanArea, 0.0);
    EXPECT_TRUE(host.trace.empty());
  }
}

}  // namespace
