#include "blade/wireframe.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "blade/blade_fixture.h"
#include "blade/mesh_output.h"

namespace {

class WireframeTest : public BladeTest {
 protected:
  void drawGrownBlade() {
    spot = grownSpot();
    drawBladeWireframe(settings, host.wireAccess(), *spot, meanArea, random);
  }

  std::unique_ptr<BladeSpot> spot;
};

void expectPoint(const float *drawn, const float *expected) {
  // Exact equality is intended: the preview must give the same floats as the narrowed doubles of
  // the mesh, not merely close ones.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(drawn[k], expected[k]) << "component " << k;
}

TEST_F(WireframeTest, ThreeLinesPerLevelAndOnlyTheSizeDraw) {
  for (const int32_t segments : {2, 5, 9}) {
    host.clearRecordings();
    settings.segmentCount = segments;
    spot = grownSpot();
    // Taken after growing, so the single draw counted below belongs to the drawing.
    const uint64_t before = draws();
    drawBladeWireframe(settings, host.wireAccess(), *spot, meanArea, random);
    EXPECT_EQ(host.lines.size(), static_cast<size_t>(3 * segments)) << segments;
    EXPECT_EQ(draws() - before, 1u);
  }
}

// The edge pair of the preview is the mesh's "Standard: M" outer points
// (outline positions 0 and 4), both swept the same way, narrowed to floats.
TEST_F(WireframeTest, EdgesFollowTheMeshSweepNarrowedToFloats) {
  settings.segmentCount = 4;
  auto meshSpot = grownSpot();
  ASSERT_TRUE(emitMesh(host.editOp(), *meshSpot));
  // Growing and emitting have moved the source on; the seed puts it back so that the second spot
  // and its size factor repeat the first.
  random.reseed(4242);
  drawGrownBlade();

  auto meshPoint = [&](int index) {
    const double *p = host.addedPoints[static_cast<size_t>(index)].position;
    return std::array<float, 3>{static_cast<float>(p[0]), static_cast<float>(p[1]),
                                static_cast<float>(p[2])};
  };
  // Four levels of three lines. The loop covers levels 1 to 3, where the mesh has full rings of
  // five; the tip level is checked separately.
  ASSERT_EQ(host.lines.size(), 12u);
  for (int i = 1; i < 4; ++i) {
    SCOPED_TRACE(i);
    const RecordedLine *level = &host.lines[static_cast<size_t>(3 * (i - 1))];
    expectPoint(level[0].from, meshPoint(5 * (i - 1)).data());  // the edge at -Z
    expectPoint(level[0].to, meshPoint(5 * i).data());
    expectPoint(level[1].from, meshPoint(5 * (i - 1) + 4).data());  // the edge at +Z
    expectPoint(level[1].to, meshPoint(5 * i + 4).data());
    expectPoint(level[2].from, meshPoint(5 * i + 4).data());  // the cross line
    expectPoint(level[2].to, meshPoint(5 * i).data());
  }
  SCOPED_TRACE("the tip level meets the mesh's tip");
  // Point 20 is 4 * 5, the mesh's single tip. Only the end of the -Z edge is compared with it, as
  // the preview closes its top with a cross line instead of a point.
  expectPoint(host.lines[9].to, meshPoint(20).data());
}

TEST_F(WireframeTest, TopCrossLineIsTwiceTheTipWidth) {
  // Without variation the expected width needs no size factor, so bladeWidthAt can be used
  // directly.
  settings.sizeVariation = 0.0;
  settings.crook = 0.0;
  drawGrownBlade();
  const RecordedLine &top = host.lines.back();
  const double length =
      std::hypot(top.to[0] - top.from[0], top.to[1] - top.from[1], top.to[2] - top.from[2]);
  // The tolerance allows for coordinates that were narrowed to floats before being subtracted.
  EXPECT_NEAR(length, 2.0 * bladeWidthAt(0.0, settings), 1e-6);
}

TEST_F(WireframeTest, OutlineTemplateAndClosedDoNotChangeThePreview) {
  drawGrownBlade();
  // Has to be a copy, since clearRecordings and the second drawing change host.lines.
  const std::vector<RecordedLine> standard = host.lines;
  host.clearRecordings();
  random.reseed(4242);
  settings.shapeType = 3;
  settings.closed = 1;
  host.addScenePoint(0.0, 0.0, 1.0, OPLYR_BG);
  host.addScenePoint(0.0, 0.0, -1.0, OPLYR_BG);
  drawGrownBlade();
  ASSERT_EQ(host.lines.size(), standard.size());
  for (size_t i = 0; i < standard.size(); ++i) {
    expectPoint(host.lines[i].from, standard[i].from);
    expectPoint(host.lines[i].to, standard[i].to);
  }
  EXPECT_TRUE(host.trace.empty()) << "the preview reads no background points";
}

TEST_F(WireframeTest, UnsoundBladesDrawNothingAndKeepTheirDraws) {
  const struct {
    const char *name;
    void (*spoil)(GrassSettings &);
  } cases[] = {
      {"size factor zero",
       [](GrassSettings &s) {
         // The size factor becomes s * 1 * -1 + s = 0, which leaves the blade without any extent.
         s.sizeByArea = 1;
         s.dependencePower = -1.0;
       }},
      {"nan grow power",
       [](GrassSettings &s) { s.growPower = std::numeric_limits<double>::quiet_NaN(); }},
      // finite in double precision, not in single
      {"beyond float range", [](GrassSettings &s) { s.bladeLength = 1e39; }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    host.clearRecordings();
    // Starts every case from the defaults, so that one case's damage does not carry over into the
    // next.
    settings = makeDefaultSettings();
    c.spoil(settings);
    spot = grownSpot();
    const uint64_t before = draws();
    drawBladeWireframe(settings, host.wireAccess(), *spot, meanArea, random);
    EXPECT_TRUE(host.lines.empty());
    EXPECT_EQ(draws() - before, 1u);
  }
}

// Zero segments become 2 in the settings passed in, which gives 2 * 3 = 6 lines.
TEST_F(WireframeTest, SegmentCountBelowTwoIsRaisedInTheWorkingCopy) {
  settings.segmentCount = 0;
  drawGrownBlade();
  EXPECT_EQ(settings.segmentCount, 2);
  EXPECT_EQ(host.lines.size(), 6u);
}

}  // namespace
