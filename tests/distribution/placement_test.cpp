#include "distribution/placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "distribution/point_sampler.h"
#include "host/module_state.h"
#include "support/distribution_scene.h"

namespace {

constexpr double kPi = kSystemPi;

// The x-z triangle (0,0), (2,0), (0,2) facing up: its local frame is the
// scene's, so a root is (x, 0, z) with x drawn in [0, 2] and z in [0, 2 - x].
const std::vector<Vector3D> kFloorTriangle = {{0, 0, 0}, {2, 0, 0}, {0, 0, 2}};

class Placement : public ::testing::Test {
 protected:
  void SetUp() override {
    resetModuleState();
    settings = makeDefaultSettings();
  }

  static const LWMonitorFuncs *monitorService() {
    return static_cast<const LWMonitorFuncs *>(RecordingHost::globalFunc()(LWMONITOR_SERVICE, 0));
  }
  static RandomSource &random() { return moduleState().randomSource; }

  int addPolygon(const std::vector<Vector3D> &corners, const Vector3D &normal = {0, 1, 0}) {
    const int polygon = addScenePolygon(host, corners);
    host.setSceneNormal(polygon, normal.x, normal.y, normal.z);
    return polygon;
  }
  void capture() { captureScene(host); }

  std::vector<const BladeSpot *> place(const DensityMapList *maps = nullptr) {
    placeBlades(monitorService(), settings, maps, list);
    return listNodes(list.head());
  }
  std::vector<const BladeSpot *> placeReference(BladeList &into,
                                                const DensityMapList *maps = nullptr) {
    placeBladesReference(monitorService(), settings, maps, into);
    return listNodes(into.head());
  }

  // A density map list over the host's weight maps, attached to its edit op.
  DensityMapChoices densityMaps(const std::vector<std::string> &names) {
    host.setWeightMapNames(names);
    DensityMapChoices choices = createDensityMapList(
        *static_cast<const LWObjectFuncs *>(RecordingHost::globalFunc()(LWOBJECTFUNCS_SERVICE, 0)));
    choices.list->attach(host.editOp());
    return choices;
  }

  int entries() const { return settings.segmentCount + 1; }

  RecordingHost host;
  GrassSettings settings;
  BladeList list;
};

// What one blade on a single up-facing polygon draws once its root is
// chosen: heading (vertical normal), spin, start azimuth.
struct Orientation {
  double heading, spin, azimuth;
};
Orientation replayOrientation(RandomSource &replay) {
  const double heading = replay.randomRange(-kPi, kPi);
  const double spin = replay.randomRange(-kPi, kPi);
  return {heading, spin, replay.randomRange(-kPi, kPi)};
}

Vector3D replayTriangleRoot(RandomSource &replay) {
  const double x = replay.randomRange(0.0, 2.0);
  return {x, 0.0, replay.randomRange(0.0, 0.0 + (x - 2.0) / (2.0 - 0.0) * (0.0 - 2.0))};
}

// ---------------------------------------------------------------- draw order

TEST_F(Placement, OneTriangleDrawsPointHeadingSpinAzimuthPerBlade) {
  addPolygon(kFloorTriangle);
  capture();
  settings.grassCount = 4;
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
    const Vector3D start = Vector3D{0, 1, 0}.rotateZ(settings.crook).rotateY(expected[i].o.azimuth);
    EXPECT_EQ(spot.segments[0].x, start.x);
    EXPECT_EQ(spot.segments[0].y, start.y);
    EXPECT_EQ(spot.segments[0].z, start.z);
    EXPECT_EQ(spot.turns[0], settings.crook);
    EXPECT_EQ(spot.turnCarry, settings.crook / 2);
    for (int k = 1; k < entries(); ++k) {
      EXPECT_EQ(spot.turns[k], 0.0);
      EXPECT_EQ(spot.segments[k].length(), 0.0);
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
  ASSERT_LT(rejected.distanceTo(first), d) << "seed 56 no longer rejects; pick another";
  const Vector3D second = replayTriangleRoot(replay);
  replayOrientation(replay);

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

  const FlatPolygon wallFlat = flattenPolygon(moduleState().sourcePolygons[1]);
  RandomSource replay(9);
  int onWall = 0;
  std::vector<Vector3D> roots;
  for (int j = 0; j < 12; ++j) {
    const int polygon = replay.randomInt(0, 1);
    if (polygon == 0) {
      roots.push_back(replayTriangleRoot(replay));
      replayOrientation(replay);
    } else {
      ++onWall;
      roots.push_back(randomPointOnFlatPolygon(wallFlat, replay));
      replay.randomRange(-kPi, kPi);  // spin
      replay.randomRange(-kPi, kPi);  // azimuth
    }
  }
  ASSERT_GT(onWall, 0);
  ASSERT_LT(onWall, 12);
  EXPECT_EQ(random().state(), replay.state());
  EXPECT_EQ(random().drawCount(), 12u * 6u - onWall);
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
    random() = RandomSource(123);
    BladeList reference;
    const auto nodes = pass == 0 ? place() : placeReference(reference);
    ASSERT_EQ(nodes.size(), 6u);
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

}  // namespace
