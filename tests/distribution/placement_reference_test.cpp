// Three small scenes whose placement was traced by hand: the raw values of
// the generator stepped from the seed, what each one is spent on, every
// spacing decision and the resulting roots and angles, worked out from the
// placement rules alone and written down here as numbers. Both placement
// paths must reproduce them, draw for draw. A change in the order of draws,
// the candidate counting, the spacing formula or the lottery shows up here
// as a wrong number rather than as two paths agreeing on the same mistake.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "distribution/placement.h"
#include "support/distribution_scene.h"

namespace {

struct TracedSpot {
  int placedAs;  // the blade's number in placement order
  Vector3D position;
  double tilt, heading, spin;
  Vector3D start;  // segments[0]
};

// Roots on the floor quad are exact: the frame there is the scene's, so a
// root is (raw / 32767, 0, raw' / 32767) to the last bit. Roots on a sloped
// polygon pass through sines and cosines and are held to rounding.
struct Tolerances {
  double position;
};

class TracedPlacement : public ::testing::Test {
 protected:
  void SetUp() override {
    settings = makeDefaultSettings();  // "Crook" 0.1, "Segmens" 5
  }

  int addPolygon(const std::vector<Vector3D> &corners, const Vector3D &normal) {
    const int polygon = addScenePolygon(host, corners);
    host.setSceneNormal(polygon, normal.x, normal.y, normal.z);
    return polygon;
  }
  void addFloorQuad() { addPolygon({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {0, 1, 0}); }

  static const LWMonitorFuncs *monitorService() {
    return static_cast<const LWMonitorFuncs *>(RecordingHost::globalFunc()(LWMONITOR_SERVICE, 0));
  }

  // Runs both placement paths from a generator state the seed overrides and
  // checks each against the traced spots, the draw count and the state after.
  void expectBothPathsGive(const std::vector<TracedSpot> &traced, uint64_t draws, uint32_t stateAfter,
                           const Tolerances &tolerance, const DensityMapList *maps = nullptr) {
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass == 0 ? "indexed placement" : "list-walk placement");
      RandomSource random(5);
      host.clearRecordings();
      BladeList list;
      meanArea = placeInto(pass == 0 ? placeBlades : placeBladesReference, store, monitorService(),
                           settings, random, maps, list);
      EXPECT_EQ(random.drawCount(), draws);
      EXPECT_EQ(random.state(), stateAfter);
      const std::vector<const BladeSpot *> nodes = listNodes(list.head());
      ASSERT_EQ(nodes.size(), traced.size());
      for (size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE("node " + std::to_string(i) + ", placed as blade " +
                     std::to_string(traced[i].placedAs));
        expectSpot(*nodes[i], traced[i], tolerance);
      }
    }
  }

  void expectSpot(const BladeSpot &spot, const TracedSpot &t, const Tolerances &tolerance) const {
    if (tolerance.position == 0.0) {
      EXPECT_EQ(spot.position.x, t.position.x);
      EXPECT_EQ(spot.position.y, t.position.y);
      EXPECT_EQ(spot.position.z, t.position.z);
    } else {
      EXPECT_NEAR(spot.position.x, t.position.x, tolerance.position);
      EXPECT_NEAR(spot.position.y, t.position.y, tolerance.position);
      EXPECT_NEAR(spot.position.z, t.position.z, tolerance.position);
    }
    EXPECT_NEAR(spot.tilt, t.tilt, 1e-15);
    EXPECT_NEAR(spot.heading, t.heading, 1e-15);
    EXPECT_EQ(spot.spin, t.spin);  // -pi + raw / 32767 * 2pi, no trigonometry
    EXPECT_NEAR(spot.segments[0].x, t.start.x, 1e-15);
    EXPECT_NEAR(spot.segments[0].y, t.start.y, 1e-15);
    EXPECT_NEAR(spot.segments[0].z, t.start.z, 1e-15);
    EXPECT_EQ(spot.turns[0], settings.crook);
    EXPECT_EQ(spot.turnCarry, settings.crook / 2);
  }

  RecordingHost host;
  GrassSettings settings;
  CaptureStore store;
  double meanArea = 0.0;  // of the last placement
};

// One unit quad, seed 1, three blades, two iterations, spacing factor 2.5:
// D0 = sqrt(1 / 3) * 2.5 = 1.4434, so the first candidate of a blade must
// keep D0 / 1.5 = 0.9623 and the second D0 / 2 = 0.7217; a third is taken
// untested. A single polygon takes no polygon draw and the level normal
// draws its heading. Raw values from seed 1:
//   41 18467 | 6334 26500 19169                 blade 0: x z | heading spin azimuth
//   15724 11478 (0.524 from blade 0: rejected) 29358 26962 (0.931: kept)
//   | 24464 5705 28145                          blade 1
//   23281 16827 (0.709 from blade 0: rejected) 9961 491 (0.627 < 0.7217:
//   rejected) 2995 11942 (third candidate, untested) | 4827 5436 32391
TEST_F(TracedPlacement, OneQuadThreeBladesTwoIterations) {
  addFloorQuad();
  store = captureScene(host);
  settings.grassCount = 3;
  settings.iterations = 2;
  settings.distributionPower = 2.5;
  settings.randomSeed = 1;
  const std::vector<TracedSpot> traced = {
      {0, {41 / 32767.0, 0, 18467 / 32767.0}, 0.0, -1.927026299102649, 1.9398737802748345,
       {0.08592784510186087, 0.9950041652780258, 0.05082436930774241}},
      {2, {2995 / 32767.0, 0, 11942 / 32767.0}, 0.0, -2.2159987487516557, -2.0992208975,
       {-0.09957404657464342, 0.9950041652780258, 0.007191684651730084}},
      {1, {29358 / 32767.0, 0, 26962 / 32767.0}, 0.0, 1.5494637554006623, -2.047639219360927,
       {-0.06312416280835258, 0.9950041652780258, 0.07734372081251187}},
  };
  expectBothPathsGive(traced, 21, 4270317332u, {0.0});
  EXPECT_EQ(host.trace, (std::vector<std::string>{
                            "monitor.create Please wait|Randomising positions...", "monitor.init 3",
                            "monitor.step 1", "monitor.step 1", "monitor.step 1", "monitor.done",
                            "monitor.destroy"}));
}

// A level floor (area 1 by the fan, 0.9999999999999996 through Heron's
// rounding) and a wall of area 2 facing (0.6, 0, 0.8), slope limit 0.5 with
// two iterations: a candidate that draws the wall draws the polygon again,
// at most twice, and its tilt and heading come from the last polygon drawn.
// The size flag scales a floor candidate's spacing by 0.7 (its area is below
// the mean 1.5). Seed 49; the polygon draws per candidate, by raw value:
//   blade 0: 198 (floor)
//   blade 1: 29803 19921 (wall, wall) 318 (floor): tilt 0, heading drawn
//   blade 2: 26609 (wall) 13519 (floor), rejected at 0.068 from blade 0;
//            27166 20509 23280 (wall three times: kept), tested and kept,
//            heading acos(0.6) without a draw
//   blade 3: 18915 24424 23117 (wall) rejected at 0.72 < 0.866 from blade 2,
//            18420 20482 28101 (wall) rejected at 0.195 < 0.650,
//            21876 26039 27637 (wall) taken untested
TEST_F(TracedPlacement, SlopeLimitRedrawsAndTheLastPolygonDrawOrientsTheBlade) {
  addFloorQuad();
  addPolygon({{3, 0, 0}, {3.8, 0, -0.6}, {3.8, 2, -0.6}, {3, 2, 0}}, {0.6, 0, 0.8});
  store = captureScene(host);
  settings.grassCount = 4;
  settings.iterations = 2;
  settings.distributionPower = 1.5;
  settings.polygonAngleLimit = 0.5;
  settings.sizeByArea = 1;
  settings.randomSeed = 49;
  const double wallTilt = 1.5707963267948966, wallHeading = 0.9272952180016123;
  const std::vector<TracedSpot> traced = {
      {0, {10103 / 32767.0, 0, 11846 / 32767.0}, 0.0, -2.778986878923841, 1.2206065880827817,
       {-0.011322834810192004, 0.9950041652780258, -0.09918923576296114}},
      {1, {24269 / 32767.0, 0, 31374 / 32767.0}, 0.0, 2.660675000069536, -2.2589515216258276,
       {-0.0008375140134424903, 0.9950041652780258, 0.09982990358432924}},
      {2, {3.098269600512711, 1.7730643635364849, -0.0737022003845333}, wallTilt, wallHeading,
       -1.382638253612583, {0.08076918105734363, 0.9950041652780258, -0.05867751247884686}},
      {3, {3.181939146092105, 0.9496749778740807, -0.1364543595690787}, wallTilt, wallHeading,
       1.0125540944735096, {0.09801637413897815, 0.9950041652780258, 0.01896052425506848}},
  };
  expectBothPathsGive(traced, 42, 1139065467u, {1e-12});
  EXPECT_EQ(meanArea, 1.4999999999999998);
  BladeList list;
  RandomSource random;
  placeInto(placeBlades, store, nullptr, settings, random, nullptr, list);
  const std::vector<double> areas = {0.9999999999999996, 0.9999999999999996, 2.0, 2.0};
  std::vector<double> stored;
  for (const BladeSpot *spot : listNodes(list.head())) stored.push_back(spot->polygonArea);
  EXPECT_EQ(stored, areas);
}

// A quad whose four vertices weigh 0.5 in "Moss": every tested candidate
// keeps a sixth of its spacing and draws the lottery randomInt(1, 150) right
// after its point, before any neighbour is looked at; 4 or less rejects.
// Five blades, three iterations, spacing factor 6, seed 8:
//   blade 0: 64 28170, lottery 311 gives 2: rejected with no blade placed;
//            31103 25835, lottery 10443 gives 48: kept
//   blade 2: three tested candidates, the third kept at D0 / 2 / 6 = 0.2236
//   blade 4: three tested candidates rejected by distance, then 20253 19158
//            taken untested: no lottery draw, but its weight is still read
// Eleven candidates in all, so eleven weight reads.
TEST_F(TracedPlacement, TheLotteryFollowsThePointAndPrecedesTheNeighbours) {
  addFloorQuad();
  store = captureScene(host);
  host.setWeightMapNames({"Moss"});
  for (int vertex = 0; vertex < 4; ++vertex) host.setSceneWeight("Moss", vertex, 0.5f);
  DensityMapChoices choices = createDensityMapList(
      *static_cast<const LWObjectFuncs *>(RecordingHost::globalFunc()(LWOBJECTFUNCS_SERVICE, 0)));
  choices.list->attach(host.editOp());
  settings.grassCount = 5;
  settings.iterations = 3;
  settings.distributionPower = 6.0;
  settings.densityMapIndex = 1;
  settings.randomSeed = 8;
  const std::vector<TracedSpot> traced = {
      {3, {2974 / 32767.0, 0, 24133 / 32767.0}, 0.0, 1.9308613681092721, -2.0209854897649007,
       {0.08945949887377737, 0.9950041652780258, -0.044313757915931846}},
      {1, {14195 / 32767.0, 0, 4670 / 32767.0}, 0.0, -0.37785017387748354, -2.8388139554271525,
       {-0.09591474905391666, 0.9950041652780258, -0.027696064581513725}},
      {4, {20253 / 32767.0, 0, 19158 / 32767.0}, 0.0, 0.40814721902980144, 1.5170574222947018,
       {-0.08499281505621453, 0.9950041652780258, -0.052373012785205474}},
      {2, {24666 / 32767.0, 0, 10702 / 32767.0}, 0.0, -2.3345023810562915, 1.5097707911821194,
       {-0.08635839733333917, 0.9950041652780258, -0.05008930314344874}},
      {0, {31103 / 32767.0, 0, 25835 / 32767.0}, 0.0, -3.0462911886854305, -1.4413148094139072,
       {0.05872009568747215, 0.9950041652780258, -0.08073822788390453}},
  };
  expectBothPathsGive(traced, 47, 188788825u, {0.0}, choices.list.get());
  EXPECT_EQ(host.pointVSetCalls, 11);
}

}  // namespace
