// The threaded blade loop against the plain one, call for call: the same
// placement is built both ways over the recording host, and the host's
// trace (every point with its position, every polygon, tag and map value, in
// order), the monitor steps, the blades left out, the random source and the
// grown spines must all agree.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "blade/blade_model.h"
#include "blade/blade_pipeline.h"
#include "blade/mesh_output.h"
#include "distribution/placement.h"
#include "support/distribution_scene.h"

namespace {

// Counts the steps and cancels at step cancelAt (0: never).
struct StepCounter {
  int steps = 0;
  int cancelAt = 0;
  static bool step(void *context) {
    StepCounter &c = *static_cast<StepCounter *>(context);
    ++c.steps;
    return c.cancelAt != 0 && c.steps >= c.cancelAt;
  }
};

// What one run of a blade loop left behind.
struct LoopRun {
  std::vector<std::string> trace;
  int steps = 0;
  int32_t skipped = 0;
  uint32_t randomState = 0;
  uint64_t draws = 0;
  int32_t segmentCount = 0;
  BladeList blades;
};

struct Case {
  const char *name;
  void (*adjust)(GrassSettings &);
  int32_t placed;     // blades placed
  int32_t grassCount;  // steps of the blade loop (more than placed: steps without a blade)
  int cancelAt = 0;
  int32_t threads = 4;
};

void PrintTo(const Case &c, std::ostream *out) { *out << c.name; }

const Case kCases[] = {
    {"defaults", [](GrassSettings &) {}, 700, 700},
    {"closed_outline", [](GrassSettings &s) { s.closed = 1; s.shapeType = 2; }, 500, 500},
    {"open_v_seven_segments",
     [](GrassSettings &s) { s.closed = 0; s.shapeType = 4; s.segmentCount = 7; }, 500, 500},
    {"size_by_area", [](GrassSettings &s) { s.sizeByArea = 1; s.dependencePower = 0.4; }, 600, 600},
    {"variations_that_take_no_draw",
     [](GrassSettings &s) {
       s.sizeVariation = 0;
       s.crook = 0;
       s.curlingVariation = 1e-30;  // 1 - v == 1 + v: no draw either
       s.bendVariation = 0;
     },
     600, 600},
    {"seed_zero_goes_on_from_the_source", [](GrassSettings &s) { s.randomSeed = 0; }, 600, 600},
    {"segment_count_below_two", [](GrassSettings &s) { s.segmentCount = 1; }, 400, 400},
    {"blades_without_shape_are_left_out", [](GrassSettings &s) { s.bladeWidth = 0; }, 400, 400},
    {"more_steps_than_blades", [](GrassSettings &) {}, 400, 650},
    {"cancel_inside_a_block", [](GrassSettings &) {}, 700, 700, 301},
    {"cancel_at_the_first_step", [](GrassSettings &) {}, 700, 700, 1},
    {"two_threads", [](GrassSettings &) {}, 700, 700, 0, 2},
    {"more_threads_than_blocks", [](GrassSettings &) {}, 300, 300, 0, 16},
    {"one_thread_is_the_plain_loop", [](GrassSettings &) {}, 300, 300, 0, 1},
};

class BladePipelineTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    // Quads of two sizes, so that the size by area has something to scale.
    for (int i = 0; i < 6; ++i) {
      for (int k = 0; k < 6; ++k) {
        const double x = i * 0.5, z = k * 0.5, h = 0.05 * std::sin(i + 2.0 * k);
        const double size = (i + k) % 3 == 0 ? 0.5 : 0.3;
        addScenePolygon(host, {{x, h, z}, {x, h, z + size}, {x + size, h, z + size},
                               {x + size, h, z}});
      }
    }
    store = captureScene(host);
  }

  LoopRun run(const Case &c, bool threaded, const BladeOutline &bladeTemplate = {}) {
    GrassSettings settings = makeDefaultSettings();
    settings.randomSeed = 7;
    c.adjust(settings);
    settings.grassCount = c.placed;
    RandomSource random(90210);
    LoopRun result;
    Placement placement = placeBlades(store, settings, random, nullptr, Progress{});
    result.blades = std::move(placement.blades);
    settings.grassCount = c.grassCount;
    host.clearRecordings();
    StepCounter counter{0, c.cancelAt};
    const BladeBuild build{settings,
                           *host.editOp(),
                           result.blades,
                           bladeTemplate,
                           placement.meanPolygonArea,
                           random,
                           {&counter, StepCounter::step}};
    result.skipped = threaded ? buildBladesOnThreads(build, c.threads) : buildBladesInOrder(build);
    result.trace = host.trace;
    result.steps = counter.steps;
    result.randomState = random.state();
    result.draws = random.drawCount();
    result.segmentCount = settings.segmentCount;
    return result;
  }

  void expectSameRuns(const LoopRun &plain, const LoopRun &threaded, bool spinesToo) {
    EXPECT_EQ(threaded.steps, plain.steps);
    EXPECT_EQ(threaded.skipped, plain.skipped);
    EXPECT_EQ(threaded.randomState, plain.randomState);
    EXPECT_EQ(threaded.draws, plain.draws);
    EXPECT_EQ(threaded.segmentCount, plain.segmentCount);
    ASSERT_EQ(threaded.trace.size(), plain.trace.size());
    for (size_t i = 0; i < plain.trace.size(); ++i) {
      ASSERT_EQ(threaded.trace[i], plain.trace[i]) << "host call " << i;
    }
    if (spinesToo) {
      EXPECT_EQ(listDifference(threaded.blades.head(), plain.blades.head(),
                               plain.segmentCount + 1),
                "");
    }
  }

  RecordingHost host;
  CaptureStore store;
};

TEST_P(BladePipelineTest, HostReceivesThePlainLoopsCallsInOrder) {
  const Case &c = GetParam();
  const LoopRun plain = run(c, false);
  const LoopRun threaded = run(c, true);
  if (c.cancelAt == 0) {
    EXPECT_EQ(plain.steps, c.grassCount);
    EXPECT_FALSE(plain.trace.empty() && plain.skipped == 0);
  }
  // Blades shaped ahead of a cancel keep their grown spines; only an
  // uncancelled run leaves every spine as the plain loop does.
  expectSameRuns(plain, threaded, c.cancelAt == 0);
}

INSTANTIATE_TEST_SUITE_P(Settings, BladePipelineTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &testInfo) {
                           return std::string(testInfo.param.name);
                         });

TEST_F(BladePipelineTest, TemplateFromTheBackgroundGivesThePlainLoopsCalls) {
  const BladeOutline bladeTemplate{{{-0.01, 0, -0.02}, {0.01, 0, -0.005}, {0, 0, 0.01}}};
  const Case c{"template", [](GrassSettings &) {}, 500, 500};
  const LoopRun plain = run(c, false, bladeTemplate);
  const LoopRun threaded = run(c, true, bladeTemplate);
  expectSameRuns(plain, threaded, true);
}

// The threaded loop relies on this count; a blade's skeleton and mesh must
// take exactly as many draws, whatever collapses.
TEST(BladeDrawCount, EqualsTheDrawsOneBladeTakes) {
  struct CountCase {
    const char *name;
    void (*adjust)(GrassSettings &);
  };
  const CountCase cases[] = {
      {"defaults", [](GrassSettings &) {}},
      {"no_crook", [](GrassSettings &s) { s.crook = 0; }},
      {"negative_zero_crook", [](GrassSettings &s) { s.crook = -0.0; }},
      {"no_variations",
       [](GrassSettings &s) { s.sizeVariation = s.curlingVariation = s.bendVariation = 0; }},
      {"variations_too_small_to_open_a_range",
       [](GrassSettings &s) { s.sizeVariation = s.curlingVariation = s.bendVariation = 1e-17; }},
      {"nan_crook", [](GrassSettings &s) { s.crook = std::nan(""); }},
      {"many_segments", [](GrassSettings &s) { s.segmentCount = 40; }},
      {"one_segment", [](GrassSettings &s) { s.segmentCount = 1; }},
      {"no_width", [](GrassSettings &s) { s.bladeWidth = 0; }},
  };
  for (const CountCase &c : cases) {
    GrassSettings settings = makeDefaultSettings();
    c.adjust(settings);
    const uint64_t expected = bladeDrawCount(settings);
    BladeList list;
    BladeSpot &spot = *list.newSpot({}, static_cast<size_t>(bladeSegmentCount(settings)) + 1);
    spot.segments[0] = {0.0, 1.0, 0.0};
    RandomSource random(31337);
    buildBladeSkeleton(settings, spot, random);
    BladeMesh mesh;
    prepareBladeMesh(settings, spot, {}, 1.0, random, mesh);
    EXPECT_EQ(random.drawCount(), expected) << c.name;
  }
}

}  // namespace
