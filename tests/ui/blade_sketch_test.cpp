#include "ui/blade_sketch.h"

#include <cmath>
#include <vector>

#include "blade/blade_model.h"
#include "ui_test_fixture.h"

namespace {

class BladeSketchTest : public UiTest {
 protected:
  std::vector<SketchLine> sketch(int width, int height, bool zeroCrook) {
    std::vector<SketchLine> lines;
    std::unique_ptr<BladeSpot> spot = makeSketchSpot(record());
    EXPECT_NE(spot, nullptr);
    if (!spot) return lines;
    const SketchLineSink sink{[](void *context, const SketchLine &line) {
                                static_cast<std::vector<SketchLine> *>(context)->push_back(line);
                              },
                              &lines};
    drawBladeSketch(record(), *spot, width, height, zeroCrook, random, sink);
    return lines;
  }

  static std::vector<SketchLine> ofKind(const std::vector<SketchLine> &lines, SketchLineKind kind) {
    std::vector<SketchLine> out;
    for (const SketchLine &l : lines) {
      if (l.kind == kind) out.push_back(l);
    }
    return out;
  }

  RandomSource random;
};

TEST_F(BladeSketchTest, DefaultLayoutAt128) {
  const SketchLayout layout = sketchLayout(record(), 128, 128);
  EXPECT_EQ(layout.bladeColumn, 25);
  EXPECT_EQ(layout.profileColumn, 100);
  EXPECT_EQ(layout.bladeScale, 640.0);
  EXPECT_EQ(layout.profileScale, 118.0);
}

TEST_F(BladeSketchTest, LayoutDividesWholePixelsTowardZero) {
  record().bladeLength = 0.5;
  const SketchLayout layout = sketchLayout(record(), 99, 60);
  EXPECT_EQ(layout.bladeColumn, 19);
  EXPECT_EQ(layout.profileColumn, 76);
  EXPECT_EQ(layout.bladeScale, 120.0);
  EXPECT_EQ(layout.profileScale, 50.0);
}

// The blade scale keeps its fraction: 128 / 0.3 is 426.67 pixels per unit, not 426.
TEST_F(BladeSketchTest, BladeScaleIsTheUnroundedHeightPerLength) {
  record().bladeLength = 0.3;
  const SketchLayout layout = sketchLayout(record(), 128, 128);
  EXPECT_EQ(layout.bladeScale, 128 / 0.3);
  EXPECT_NE(layout.bladeScale, std::trunc(layout.bladeScale));
}

TEST_F(BladeSketchTest, ThreeBladesThenTheProfileInDrawingOrder) {
  const std::vector<SketchLine> lines = sketch(128, 128, false);
  ASSERT_EQ(lines.size(), 30u);
  const SketchLineKind blades[] = {SketchLineKind::lowBlade, SketchLineKind::highBlade,
                                   SketchLineKind::middleBlade};
  for (int b = 0; b < 3; ++b) {
    for (int k = 0; k < 5; ++k)
      EXPECT_EQ(lines[static_cast<size_t>(b * 5 + k)].kind, blades[static_cast<size_t>(b)])
          << b << " " << k;
  }
  for (int level = 0; level < 5; ++level) {
    EXPECT_EQ(lines[static_cast<size_t>(15 + 3 * level)].kind, SketchLineKind::profileCross);
    EXPECT_EQ(lines[static_cast<size_t>(16 + 3 * level)].kind, SketchLineKind::profileEdge);
    EXPECT_EQ(lines[static_cast<size_t>(17 + 3 * level)].kind, SketchLineKind::profileEdge);
  }
}

// Each blade is a polyline from the root at (25, 128); the first segment is
// the start direction (0, 1, 0) at a fifth of the length: 0.04 * 640 = 25.6
// pixels, truncated.
TEST_F(BladeSketchTest, BladesArePolylinesFromTheRoot) {
  const std::vector<SketchLine> lines = sketch(128, 128, false);
  for (SketchLineKind kind :
       {SketchLineKind::lowBlade, SketchLineKind::highBlade, SketchLineKind::middleBlade}) {
    const std::vector<SketchLine> blade = ofKind(lines, kind);
    ASSERT_EQ(blade.size(), 5u);
    EXPECT_EQ(blade[0].ends.x0, 25.0);
    EXPECT_EQ(blade[0].ends.y0, 128.0);
    EXPECT_EQ(blade[0].ends.x1, 25.0);
    EXPECT_EQ(blade[0].ends.y1, 103.0);
    for (size_t k = 1; k < blade.size(); ++k) {
      EXPECT_EQ(blade[k].ends.x0, blade[k - 1].ends.x1);
      EXPECT_EQ(blade[k].ends.y0, blade[k - 1].ends.y1);
      EXPECT_EQ(blade[k].ends.x1, std::trunc(blade[k].ends.x1));
      EXPECT_EQ(blade[k].ends.y1, std::trunc(blade[k].ends.y1));
    }
  }
}

// The profile of the default shape 0.5 at length 1 and width 0.2, scaled by
// 118 around column 100: half-width 0.2 (1 - 0.5^(10 t + 0.001)) at t from
// the root (1) to the tip (0) in steps of a fifth, rows t * 118 + 10.
TEST_F(BladeSketchTest, ProfileOfTheDefaultShapeHasFiveLevelsFromRootToTip) {
  const std::vector<SketchLine> lines = sketch(128, 128, false);
  const auto halfWidth = [](double t) { return 0.2 * (1.0 - std::pow(0.5, t * 10.0 + 0.001)); };
  double t = 1.0;
  double left = std::trunc(100 - halfWidth(t) * 118);
  double right = std::trunc(100 + halfWidth(t) * 118);
  double row = std::trunc(t * 118) + 10;
  EXPECT_EQ(row, 128.0);
  for (int level = 0; level < 5; ++level) {
    SCOPED_TRACE(level);
    t -= 0.2;
    const double nleft = std::trunc(100 - halfWidth(t) * 118);
    const double nright = std::trunc(100 + halfWidth(t) * 118);
    const double nrow = std::trunc(t * 118) + 10;
    const SketchLine &cross = lines[static_cast<size_t>(15 + 3 * level)];
    const SketchLine &leftEdge = lines[static_cast<size_t>(16 + 3 * level)];
    const SketchLine &rightEdge = lines[static_cast<size_t>(17 + 3 * level)];
    EXPECT_EQ(cross.ends.x0, nright);
    EXPECT_EQ(cross.ends.x1, nleft);
    EXPECT_EQ(cross.ends.y0, nrow);
    EXPECT_EQ(cross.ends.y1, nrow);
    EXPECT_EQ(leftEdge.ends.x0, left);
    EXPECT_EQ(leftEdge.ends.y0, row);
    EXPECT_EQ(leftEdge.ends.x1, nleft);
    EXPECT_EQ(leftEdge.ends.y1, nrow);
    EXPECT_EQ(rightEdge.ends.x0, right);
    EXPECT_EQ(rightEdge.ends.y0, row);
    EXPECT_EQ(rightEdge.ends.x1, nright);
    EXPECT_EQ(rightEdge.ends.y1, nrow);
    left = nleft;
    right = nright;
    row = nrow;
  }
  EXPECT_EQ(lines[15].ends.y0, 104.0) << "the first cross line is one level above the root";
  EXPECT_EQ(row, 10.0) << "the tip is on row 10";
}

// Per blade, the skeleton draws a length factor per segment and, unless
// crook is 0, three angles; the copies have no bend or curling variation,
// so nothing else is drawn. The sketch never reseeds.
TEST_F(BladeSketchTest, DrawsFromTheGivenSourceWithoutReseeding) {
  random.reseed(77);
  const uint64_t start = random.drawCount();
  sketch(128, 128, false);
  EXPECT_EQ(random.drawCount() - start, 3u * 5u * 4u);
  const uint32_t after = random.state();
  sketch(128, 128, true);
  EXPECT_EQ(random.drawCount() - start, 3u * 5u * 4u + 3u * 5u);
  EXPECT_NE(random.state(), after);
}

// The low and high blades take the least and greatest bend and curling the
// variations allow (0.35 -+ 50 % is 0.175 and 0.525), the middle one the
// settings' own; each is the skeleton of such a copy drawn from the same
// random state.
TEST_F(BladeSketchTest, LowHighAndMiddleBladesBendAsTheVariationsAllow) {
  record().bend = 0.35;
  record().bendVariation = 0.5;
  record().curling = 0.4;
  record().curlingVariation = 0.25;
  random.reseed(31);
  const std::vector<SketchLine> lines = sketch(128, 128, true);

  random.reseed(31);
  std::unique_ptr<BladeSpot> spot = makeSketchSpot(record());
  const double bends[] = {0.175, 0.525, 0.35};
  const double curlings[] = {0.3, 0.5, 0.4};
  for (int b = 0; b < 3; ++b) {
    SCOPED_TRACE(b);
    GrassSettings cp = record();
    cp.bend = bends[b];
    cp.curling = curlings[b];
    cp.bendVariation = cp.curlingVariation = cp.sizeVariation = cp.crook = 0.0;
    spot->segments[0] = Vector3D{0, 1, 0};
    buildBladeSkeleton(cp, *spot, random);
    Vector3D pen;
    for (int k = 0; k < 5; ++k) {
      pen.addInPlace(spot->segments[static_cast<size_t>(k)]);
      const SketchLine &line = lines[static_cast<size_t>(b * 5 + k)];
      EXPECT_EQ(line.ends.x1, std::trunc(pen.x * 640) + 25) << k;
      EXPECT_EQ(line.ends.y1, 128 - std::trunc(pen.y * 640)) << k;
    }
  }
}

// A blade that leans left walks the pen to negative x, where whole pixels are
// cut toward zero (-1.6 gives -1, not -2). Each blade is the skeleton of its
// copy, crook kept, drawn from the same random state as the sketch.
TEST_F(BladeSketchTest, PenPositionsLeftOfTheRootTruncateTowardZero) {
  record().bend = -0.9;
  record().bladeLength = 0.3;
  random.reseed(31);
  const std::vector<SketchLine> lines = sketch(128, 128, false);

  random.reseed(31);
  std::unique_ptr<BladeSpot> spot = makeSketchSpot(record());
  const double scale = 128 / 0.3;
  int cutTowardZero = 0;
  for (int b = 0; b < 3; ++b) {
    SCOPED_TRACE(b);
    GrassSettings cp = record();
    const double sign = b == 0 ? -1.0 : b == 1 ? 1.0 : 0.0;
    cp.bend = -0.9 + sign * (-0.9 * 0.1);
    cp.curling = 0.5 + sign * (0.5 * 0.1);
    cp.bendVariation = cp.curlingVariation = cp.sizeVariation = 0.0;
    spot->segments[0] = Vector3D{0, 1, 0};
    buildBladeSkeleton(cp, *spot, random);
    Vector3D pen;
    double px = 0.0;
    double py = 0.0;
    for (int k = 0; k < 5; ++k) {
      pen.addInPlace(spot->segments[static_cast<size_t>(k)]);
      const double x = pen.x * scale;
      if (x < 0.0 && std::floor(x) != std::trunc(x)) ++cutTowardZero;
      const SketchLine &line = lines[static_cast<size_t>(b * 5 + k)];
      EXPECT_EQ(line.ends.x0, px + 25) << k;
      EXPECT_EQ(line.ends.y0, 128 - py) << k;
      EXPECT_EQ(line.ends.x1, std::trunc(x) + 25) << k;
      EXPECT_EQ(line.ends.y1, 128 - std::trunc(pen.y * scale)) << k;
      px = std::trunc(x);
      py = std::trunc(pen.y * scale);
    }
  }
  EXPECT_GT(cutTowardZero, 0) << "the blades must reach left of the root";
}

TEST_F(BladeSketchTest, ScratchSpotHoldsTheBladeSegmentCountPlusOneZeroedEntries) {
  record().segmentCount = 7;
  std::unique_ptr<BladeSpot> spot = makeSketchSpot(record());
  ASSERT_NE(spot, nullptr);
  for (int i = 0; i <= 7; ++i) {
    EXPECT_EQ(spot->segments[static_cast<size_t>(i)].x + spot->segments[static_cast<size_t>(i)].y +
                  spot->segments[static_cast<size_t>(i)].z,
              0.0);
    EXPECT_EQ(spot->turns[static_cast<size_t>(i)], 0.0);
  }
  EXPECT_EQ(spot->turnCarry, 0.0);
  EXPECT_EQ(spot->next, nullptr);
  record().segmentCount = kMaxSketchSegments + 1;
  EXPECT_EQ(makeSketchSpot(record()), nullptr);
}

}  // namespace
