/*
 * Checks which cross-section a blade gets: a built-in outline picked by shape type, or a template
 * made from the host's background points. The fixture runs collection and choice together, as a
 * make pass would, and compares points exactly; some tests also compare the recorded host calls.
 * The last tests feed the collector more or fewer points than it has slots for.
 */
#include "blade/blade_outline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blade/blade_fixture.h"

namespace {

struct XZ {
  double x, z;
};

// The count is a fatal check because the loop indexes the outline by the expected size.
// Coordinates are compared without tolerance, so expected values must use the same arithmetic as
// the outline code, and y must be zero everywhere.
void expectOutline(const BladeOutline &outline, const std::vector<XZ> &expected) {
  ASSERT_EQ(outline.count(), static_cast<int32_t>(expected.size()));
  for (size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(outline.points[k].x, expected[k].x) << "point " << k;
    EXPECT_EQ(outline.points[k].y, 0.0) << "point " << k;
    EXPECT_EQ(outline.points[k].z, expected[k].z) << "point " << k;
  }
}

TEST(ShapeTypes, PopUpLabelsInIndexOrder) {
  const char *const expected[] = {"Standard: M",       "Med Resolution: U", "Med Resolution: W",
                                  "Med Resolution: V", "Low Resolution: V", "Low Resoulution: -"};
  for (int i = 0; i < 6; ++i) EXPECT_STREQ(kShapeTypeNames[i], expected[i]);
  // A null entry ends the list after the six names.
  EXPECT_EQ(kShapeTypeNames[6], nullptr);
}

TEST(ShapeTypes, BuiltInOutlinesRunFromMinusWToPlusW) {
  const double w = 1.3;
  // Types 3 and 4 trace the same V, but type 3 has its middle point twice, so the point count
  // tells them apart.
  const std::vector<std::vector<XZ>> expected = {
      {{-w / 6.5, -w}, {-w / 10, -w / 8}, {0, 0}, {-w / 10, w / 8}, {-w / 6.5, w}},
      {{-w / 4, -w}, {0, -w / 3}, {0, w / 3}, {-w / 4, w}},
      {{-w / 4, -w}, {0, -w / 3}, {-w / 4, 0}, {0, w / 3}, {-w / 4, w}},
      {{-w / 4, -w}, {0, 0}, {0, 0}, {-w / 4, w}},
      {{-w / 4, -w}, {0, 0}, {-w / 4, w}},
      {{0, -w}, {0, w}},
  };
  for (int32_t type = 0; type < 6; ++type) {
    SCOPED_TRACE(kShapeTypeNames[type]);
    expectOutline(builtInOutline(type, w), expected[static_cast<size_t>(type)]);
  }
  // Any type outside 0 to 5 yields the outline of type 0.
  for (const int32_t unknown : {-1, 6, 1000}) {
    SCOPED_TRACE(unknown);
    expectOutline(builtInOutline(unknown, w), expected[0]);
  }
}

class TemplateOutline : public BladeTest {
 protected:
  void addTemplatePoint(double x, double y, double z) { host.addScenePoint(x, y, z, OPLYR_BG); }
  // The outline a blade of root half-width w gets in a make pass over op.
  BladeOutline outlineFor(const MeshEditOp *op, double w) {
    return bladeOutline(settings, collectBladeTemplate(op), w);
  }
};

TEST_F(TemplateOutline, BuiltInWhenTheBackgroundHasNoPoints) {
  host.addScenePoint(5, 5, 5, OPLYR_FG);
  settings.shapeType = 4;
  expectOutline(outlineFor(host.editOp(), 2.0), {{-0.5, -2}, {0, 0}, {-0.5, 2}});
  // A count of zero settles it: the host is asked once and no scan follows.
  EXPECT_EQ(host.trace, (std::vector<std::string>{"pointCount 2"}));
}

// Points without polygons are a template; they keep x and z as modelled,
// unscaled by the width and not re-centred, and run against the scan order.
TEST_F(TemplateOutline, ReversesTheScanOrderAndFlattens) {
  addTemplatePoint(0.5, 3.0, -1.0);
  host.addScenePoint(9, 9, 9, OPLYR_FG);
  addTemplatePoint(0.25, -2.0, 0.0);
  addTemplatePoint(0.5, 7.0, 2.0);
  settings.shapeType = 5;
  settings.bladeWidth = 40.0;
  // Had the width been applied, z would reach 40; instead the modelled values come back, last
  // scanned point first.
  expectOutline(outlineFor(host.editOp(), 40.0), {{0.5, 2.0}, {0.25, 0.0}, {0.5, -1.0}});
  EXPECT_EQ(host.trace, (std::vector<std::string>{"pointCount 2", "pointCount 2", "pointScan 2"}));
}

TEST_F(TemplateOutline, UnusableTemplatesFallBackToTheShapeType) {
  // Each case lacks a usable length or too few points for its closed state. In the last, 1e308 -
  // (-1e308) exceeds the largest double and becomes infinite.
  const struct {
    const char *name;
    std::vector<XZ> points;
    int32_t closed;
  } cases[] = {
      {"one point", {{1, 1}}, 0},
      {"two points, closed", {{0, -1}, {0, 1}}, 1},
      {"coincident points", {{0.2, 0.3}, {0.2, 0.3}, {0.2, 0.3}}, 1},
      {"overflowing length", {{-1e308, 0}, {1e308, 0}}, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    host.scenePoints.clear();
    for (const XZ &p : c.points) addTemplatePoint(p.x, 0.0, p.z);
    settings.closed = c.closed;
    settings.shapeType = 5;
    expectOutline(outlineFor(host.editOp(), 1.0), {{0, -1}, {0, 1}});
  }
  host.scenePoints.clear();
  addTemplatePoint(0, 0, -1);
  addTemplatePoint(0, 0, 1);
  settings.closed = 0;
  SCOPED_TRACE("two points make an open template");
  // The result shows its source: the built-in type 5 at width 7 would run from z -7 to 7, while
  // the template gives 1, then -1.
  expectOutline(outlineFor(host.editOp(), 7.0), {{0, 1}, {0, -1}});
}

// A host whose count disagrees with its scan.
int gCountAnswer = 0;
// The host callback is a plain function without a context argument, so its answer sits in a global
// that must be set before each outline is built.
int countingHostPointCount(EDStateRef, int, int) { return gCountAnswer; }

TEST_F(TemplateOutline, HostScanningMoreOrFewerPointsThanItCounted) {
  for (int z = 1; z <= 4; ++z) addTemplatePoint(0.0, 0.0, z);
  // Work on a copy, so the fixture's host keeps its true count.
  MeshEditOp op = *host.editOp();
  op.pointCount = countingHostPointCount;

  gCountAnswer = 2;  // the first two scanned fill both slots; the rest are dropped
  expectOutline(outlineFor(&op, 1.0), {{0, 2}, {0, 1}});

  gCountAnswer = 6;  // the two slots nobody filled are left out
  expectOutline(outlineFor(&op, 1.0), {{0, 4}, {0, 3}, {0, 2}, {0, 1}});
}

TEST(TemplateSlots, CollectingNeverWritesOutsideTheSlots) {
  // The 7s on either side are guards around the two slots in the middle.
  Vector3D memory[4] = {{7, 7, 7}, {}, {}, {7, 7, 7}};
  // Filling starts at the last slot, index 1, and runs down, which is what reverses the scan
  // order.
  TemplateScan scan{memory + 1, 2, 1};
  // Points 0 and 1 land in slots 1 and 0; the other three find the index at -1 and must change
  // nothing.
  for (int i = 0; i < 5; ++i) {
    EDPointInfo info{};
    info.position[0] = 10.0 + i;
    info.position[1] = 50.0;
    info.position[2] = -10.0 - i;
    EXPECT_EQ(collectTemplatePoint(&scan, &info), EDERR_NONE);
  }
  EXPECT_EQ(memory[0].x, 7.0);
  EXPECT_EQ(memory[3].x, 7.0);
  EXPECT_EQ(memory[2].x, 10.0) << "the first point scanned fills the last slot";
  EXPECT_EQ(memory[1].x, 11.0);
  EXPECT_EQ(memory[1].y, 0.0);
  EXPECT_EQ(memory[1].z, -11.0);
  // A null point or a null scan is ignored and still reports no error.
  EXPECT_EQ(collectTemplatePoint(&scan, nullptr), EDERR_NONE);
  const EDPointInfo unused{};
  EXPECT_EQ(collectTemplatePoint(nullptr, &unused), EDERR_NONE);
  EXPECT_EQ(scan.next, -1) << "the index stops below the slots";
}

}  // namespace
