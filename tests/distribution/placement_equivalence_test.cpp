// placeBlades, with its spacing index, flattened polygons and one sort at
// the end, against the plain reference that walks and inserts into the
// x-sorted list: on many random scenes and settings the two must leave the
// same list node for node and bit for bit, take the same draws and make the
// same host calls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "distribution/placement.h"
#include "support/distribution_scene.h"

namespace {

constexpr double kPi = kSystemPi;

// Builds random scenes in the recording host. It shares the test's generator, so one seed fixes
// the whole series and an extra draw changes the scenes that follow. It keeps references only, so
// host and generator must outlive it.
class SceneMaker {
 public:
  SceneMaker(RecordingHost &host, std::mt19937 &rng) : host_(host), rng_(rng) {}

  // The standard does not fix how its distributions use the generator, so the scenes can differ
  // between libraries. The tests allow for that, as both placements run on the same scene.
  double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
  int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  template <typename T>
  T pick(const std::vector<T> &values) {
    // The list must not be empty. A value listed twice comes up twice as often: in {0, 0, 1, 2,
    // 3}, 0 is taken in two picks of five on average.
    return values[static_cast<size_t>(integer(0, static_cast<int>(values.size()) - 1))];
  }

  // Quads facing up over a height field, as on a hillside.
  void hillyGrid(int cells, double size) {
    // Heights depend on the grid corner, not on the cell, so neighbouring quads meet along their
    // shared edge.
    auto height = [&](int i, int k) { return std::sin(i * 0.7) * std::cos(k * 0.5) * size * 0.2; };
    for (int i = 0; i < cells; ++i) {
      for (int k = 0; k < cells; ++k) {
        const double x = i * size, z = k * size;
        // Going along z first and then x turns the normal up: on level ground (0, 0, s) x (s, 0,
        // s) is (0, s * s, 0).
        addScenePolygon(host_, {{x, height(i, k), z},
                                {x, height(i, k + 1), z + size},
                                {x + size, height(i + 1, k + 1), z + size},
                                {x + size, height(i + 1, k), z}});
      }
    }
  }
  void randomTriangles(int count) {
    for (int i = 0; i < count; ++i) {
      const Vector3D c{uniform(-3, 3), uniform(-1, 1), uniform(-3, 3)};
      const double r = uniform(0.05, 2.0);
      const int polygon = addScenePolygon(
          host_, {c, c.sum({uniform(-r, r), uniform(-r, r), uniform(-r, r)}),
                  c.sum({uniform(-r, r), uniform(-r, r), uniform(-r, r)})});
      // About one triangle in five has its normal replaced, so it need not fit the corners; the
      // picks can even give a normal of zero length.
      if (integer(0, 4) == 0) {
        host_.setSceneNormal(polygon, pick<double>({0, 1, -1}), pick<double>({0, 1, -1}), 0);
      }
    }
  }
  // Level floors and walls in the plane x = 4, whose roots share one x.
  void floorsAndWalls() {
    for (int i = 0; i < 3; ++i) {
      addScenePolygon(host_, {{double(i), 0, 0}, {double(i), 0, 1}, {i + 1.0, 0, 1}, {i + 1.0, 0, 0}});
      // With equal x, the place in the x-sorted list depends on the tie rule alone, and both
      // placements must settle ties alike.
      const int wall = addScenePolygon(host_, {{4, 0, double(i)}, {4, 1, double(i)}, {4, 1, i + 1.0}});
      host_.setSceneNormal(wall, 1, 0, 0);
    }
  }
  void degenerate() {
    const int a = host_.addScenePoint(0.5, 0, 0.5), b = host_.addScenePoint(1.5, 0, 0.5);
    // Two corners enclose no area, and the polygon after it goes back over its own edge, so its
    // area is zero as well.
    host_.addScenePolygon({a, b});
    host_.addScenePolygon({a, b, a});
  }
  void notFinite() {
    addScenePolygon(host_, {{0, 0, 0}, {1, 0, 0}, {std::numeric_limits<double>::quiet_NaN(), 0, 1}});
    // 1e300 is finite, but its square is beyond the range of a double, so a length or area
    // computed from it can overflow.
    addScenePolygon(host_, {{2, 0, 0}, {3, 0, 0}, {3, 0, 1e300}});
  }

  void weighVertices(const std::vector<std::string> &maps) {
    // Includes weights below 0 and far above 1, since the two placements must agree on those as
    // well.
    const std::vector<float> palette = {-2.0f, -0.95f, -0.5f, 0.0f, 0.05f, 0.3f, 1.0f, 5.0f, 1e12f};
    // Runs over the points already in the host, so the polygons have to be added first.
    for (size_t p = 0; p < host_.scenePoints.size(); ++p) {
      for (const std::string &map : maps) {
        if (integer(0, 5) == 0) continue;  // no value
        host_.setSceneWeight(map, static_cast<int>(p), pick(palette));
      }
    }
  }

 private:
  RecordingHost &host_;
  std::mt19937 &rng_;
};

struct RunResult {
  // A copy, because the next run clears the host's recordings.
  std::vector<std::string> trace;
  uint64_t draws;
  // Shows that the draws not only match in number but leave the generator at the same place.
  uint32_t state;
  double meanPolygonArea;
};

// One placement into `list` from a random source in startState.
struct PlacementRunner {
  const CaptureStore &store;
  const LWMonitorFuncs *monitor;
  const GrassSettings &settings;
  const DensityMapList *densityMaps;
  RecordingHost &host;
  uint32_t startState;

  RunResult operator()(PlaceFunction place, BladeList &list) const {
    host.clearRecordings();
    RandomSource random(startState);
    const double mean = placeInto(place, store, monitor, settings, random, densityMaps, list);
    return {host.trace, random.drawCount(), random.state(), mean};
  }
};

GrassSettings randomSettings(SceneMaker &make) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  GrassSettings s = makeDefaultSettings();
  s.grassCount = make.pick<int32_t>({0, 1, 2, 17, 60, 150, 300});
  s.iterations = make.pick<int32_t>({-2, 0, 1, 2, 5, 20});
  // 1e200 * 1e200 overflows to infinity, so the list holds NaN and infinity beside zero and a
  // negative power. 0.8 is listed twice to come up more often.
  s.distributionPower =
      make.pick<double>({0.8, 0.8, 0.0, -0.8, 0.3, 2.0, 1e-3, 1e4, nan, 1e200 * 1e200});
  s.randomSeed = make.pick<int32_t>({0, 1, 7, make.integer(1, 1 << 30)});
  s.sizeByArea = make.integer(0, 1);
  s.densityMapIndex = make.pick<int32_t>({0, 0, 1, 2, 3});
  // acos(0) is half of pi, the angle between a wall's normal (1, 0, 0) and straight up, so the
  // list includes that exact boundary.
  s.polygonAngleLimit = make.pick<double>({kPi, 0.3, 1.0, std::acos(0.0), 0.0});
  s.crook = make.uniform(-0.5, 0.5);
  s.segmentCount = make.integer(2, 6);
  return s;
}

// The order a list keeps beside its links, if any, is the links' own.
bool keptOrderIsTheLinks(const BladeList &list) {
  const std::vector<BladeSpot *> &kept = list.nodesInOrder();
  if (kept.empty()) return true;
  size_t k = 0;
  for (BladeSpot *spot = list.head(); spot; spot = spot->next, ++k) {
    if (k == kept.size() || kept[k] != spot) return false;
  }
  return k == kept.size();
}

TEST(PlacementEquivalence, IndexedPlacementEqualsTheListWalk) {
  std::mt19937 rng(20240607);
  for (int trial = 0; trial < 400; ++trial) {
    RecordingHost host;
    SceneMaker make(host, rng);
    const int kind = trial % 7;
    switch (kind) {
      case 0: make.hillyGrid(make.integer(1, 8), make.uniform(0.1, 3.0)); break;
      case 1: make.randomTriangles(make.integer(1, 30)); break;
      case 2: make.randomTriangles(1); break;
      case 3: make.floorsAndWalls(); break;
      case 4: make.floorsAndWalls(); make.degenerate(); break;
      case 5: make.hillyGrid(3, 1.0); make.degenerate(); break;
      default: make.notFinite(); break;
    }
    const std::vector<std::string> maps = {"Moss", "Path"};
    make.weighVertices(maps);
    const CaptureStore store = captureScene(host);
    DensityMapChoices choices;
    host.setWeightMapNames(maps);
    choices = createDensityMapList(
        *static_cast<const LWObjectFuncs *>(RecordingHost::globalFunc()(LWOBJECTFUNCS_SERVICE, 0)));
    choices.list->attach(host.editOp());
    const DensityMapList *densityMaps = make.integer(0, 3) ? choices.list.get() : nullptr;
    const GrassSettings settings = randomSettings(make);
    if (make.integer(0, 5) == 0) host.cancelAtStep(make.integer(1, 40));
    const auto *monitor =
        static_cast<const LWMonitorFuncs *>(RecordingHost::globalFunc()(LWMONITOR_SERVICE, 0));
    const uint32_t start = static_cast<uint32_t>(rng());

    BladeList fast, plain;
    const PlacementRunner run{store, monitor, settings, densityMaps, host, start};
    const RunResult a = run(placeBlades, fast);
    const RunResult b = run(placeBladesReference, plain);
    SCOPED_TRACE("trial " + std::to_string(trial) + " kind " + std::to_string(kind));
    ASSERT_EQ(listDifference(fast.head(), plain.head(), settings.segmentCount + 1), "");
    ASSERT_TRUE(keptOrderIsTheLinks(fast));
    ASSERT_EQ(a.draws, b.draws);
    ASSERT_EQ(a.state, b.state);
    ASSERT_EQ(a.trace, b.trace);
    ASSERT_EQ(std::memcmp(&a.meanPolygonArea, &b.meanPolygonArea, sizeof(double)), 0);
  }
}

// Polygons the grids and triangles above never make: many corners, notches
// (the chord between the first two crossings runs outside), corners off the
// plane, corners all at one point (every root on it, so roots coincide),
// normals that are not unit or point down, at scales from the subnormal
// squares of 1e-160 to 1e99 and far from the origin, where the spacing is a
// few units in the last place of the coordinates.
class AwkwardScene {
 public:
  AwkwardScene(RecordingHost &host, SceneMaker &make) : host_(host), make_(make) {}

  void add(int polygons, double scale, const Vector3D &offset) {
    for (int i = 0; i < polygons; ++i) {
      // 0 puts the corners on one point, 1 is a star, 2 a flat rounded outline, 3 leaves the plane
      // and 4 is a tilted outline.
      const int kind = make_.integer(0, 4);
      const Vector3D centre = offset.sum(
          Vector3D{make_.uniform(-4, 4), make_.uniform(-1, 1), make_.uniform(-4, 4)}.scaled(scale));
      std::vector<Vector3D> corners;
      if (kind == 0) {
        corners.assign(static_cast<size_t>(make_.integer(3, 6)), centre);
      } else {
        const int n = make_.integer(5, 16);
        const double tilt = kind == 4 ? make_.uniform(0.2, 1.5) : 0.0;
        for (int k = 0; k < n; ++k) {
          // 16 corners are about 0.39 apart in angle, so shifts of up to 0.2 each way can bring
          // neighbours together or just past each other.
          const double angle = 2 * kPi * k / n + (kind == 3 ? make_.uniform(-0.2, 0.2) : 0.0);
          // The odd corners of a star are pulled in to between 0.05 and 0.4 while the even ones
          // stay near 1, which makes the notches.
          const double radius = (kind == 1 && k % 2) ? make_.uniform(0.05, 0.4) : make_.uniform(0.8, 1.2);
          const double lift = kind == 3 ? make_.uniform(-0.3, 0.3) : 0.0;
          const Vector3D local{radius * std::cos(angle), lift, radius * std::sin(angle)};
          // Tilted about its own centre and scaled before it is moved; turning it after the move
          // would swing it round the origin.
          corners.push_back(centre.sum(local.rotateX(tilt).scaled(scale)));
        }
      }
      const int polygon = addScenePolygon(host_, corners);
      if (make_.integer(0, 2) == 0) {
        host_.setSceneNormal(polygon, make_.uniform(-3, 3), make_.pick<double>({-2, 0, 1e-3, 0.5, 4}),
                             make_.uniform(-3, 3));
      }
    }
  }

 private:
  RecordingHost &host_;
  SceneMaker &make_;
};

TEST(PlacementEquivalence, AwkwardPolygonsAtEveryScaleGiveTheListWalksGrass) {
  std::mt19937 rng(77);
  const double scales[] = {1e-200, 1e-160, 1e-100, 1e-9, 1.0, 3e5, 1e50, 1e99};
  for (int trial = 0; trial < 240; ++trial) {
    RecordingHost host;
    SceneMaker make(host, rng);
    const double scale = scales[trial % 8];
    const Vector3D offset = make.pick<Vector3D>(
        {{0, 0, 0}, {-1e8 * scale, 0, 3e7 * scale}, {scale * 1e15, -scale, -scale * 1e15}});
    AwkwardScene(host, make).add(make.integer(1, 12), scale, offset);
    const std::vector<std::string> maps = {"Moss", "Path"};
    make.weighVertices(maps);
    const CaptureStore store = captureScene(host);
    host.setWeightMapNames(maps);
    DensityMapChoices choices = createDensityMapList(
        *static_cast<const LWObjectFuncs *>(RecordingHost::globalFunc()(LWOBJECTFUNCS_SERVICE, 0)));
    choices.list->attach(host.editOp());
    // Settings that test most candidates: the settings' own edge cases are
    // the business of the test above.
    GrassSettings settings = randomSettings(make);
    settings.grassCount = make.pick<int32_t>({40, 150, 300});
    settings.iterations = make.pick<int32_t>({1, 3, 20});
    settings.distributionPower = make.pick<double>({0.3, 0.8, 2.0, 6.0});
    const DensityMapList *densityMaps = make.integer(0, 2) ? choices.list.get() : nullptr;
    const uint32_t start = static_cast<uint32_t>(rng());

    BladeList fast, plain;
    const PlacementRunner run{store, nullptr, settings, densityMaps, host, start};
    const RunResult a = run(placeBlades, fast);
    const RunResult b = run(placeBladesReference, plain);
    SCOPED_TRACE("trial " + std::to_string(trial) + " scale " + std::to_string(scale));
    ASSERT_EQ(listDifference(fast.head(), plain.head(), settings.segmentCount + 1), "");
    ASSERT_EQ(a.draws, b.draws);
    ASSERT_EQ(a.state, b.state);
    ASSERT_EQ(a.trace, b.trace);
  }
}

// A field dense enough that most candidates are rejected and the index is
// doing real work.
TEST(PlacementEquivalence, ThreeThousandBladesOnAHillside) {
  RecordingHost host;
  std::mt19937 rng(5);
  SceneMaker make(host, rng);
  make.hillyGrid(12, 0.5);
  const CaptureStore store = captureScene(host);
  GrassSettings settings = makeDefaultSettings();
  settings.grassCount = 3000;
  BladeList fast, plain;
  const PlacementRunner run{store, nullptr, settings, nullptr, host, 1};
  const RunResult a = run(placeBlades, fast);
  const RunResult b = run(placeBladesReference, plain);
  EXPECT_EQ(listDifference(fast.head(), plain.head(), settings.segmentCount + 1), "");
  EXPECT_EQ(a.draws, b.draws);
  EXPECT_GT(a.draws, 3000u * 10u);  // many rejected candidates
  // The make pass takes the nodes from the order the list keeps; a change to
  // the list forgets it, so a stale order is never read.
  ASSERT_FALSE(fast.nodesInOrder().empty());
  EXPECT_TRUE(keptOrderIsTheLinks(fast));
  fast.newSpot({0, 0, 0}, 1);
  EXPECT_TRUE(fast.nodesInOrder().empty());
}

}  // namespace
