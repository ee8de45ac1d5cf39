// Settings that no panel allows, brought in by a preset (a load stores what
// it reads) and driven through everything that uses them: the make pass, the
// viewport preview, the preset picture and the panel thumbnail. None of them
// may crash, hang or hand the host a coordinate, texture value or line end
// that single precision cannot hold; a blade that would carry one is left
// out and counted, and the blades that stay are all the blades asked for.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "distribution/placement.h"
#include "grass_tool_fixture.h"
#include "host/panel_callbacks.h"
#include "support/case_name.h"
#include "support/preset_items.h"
#include "support/ui_fakes.h"
#include "ui/panel_preview.h"
#include "ui/preset_image.h"
#include "ui/preset_shelf.h"

namespace {

constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
// These are floats because a preset stores floats; the tests that write to the record directly
// widen them to double.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// Side length of both the preset picture and the thumbnail, and so also the upper bound for the
// thumbnail's line ends.
constexpr int kPictureSize = 128;

using namespace preset;

// How many of the grassCount blades a make pass must leave in the mesh; every
// blade placed and not added is counted as left out.
enum class Blades {
  all,   // every blade asked for
  none,  // not one
  some,  // at least one, and at least one left out
  any,   // no more than that every placed blade is added or counted
};

// One row of the tables below: the preset items that differ from the defaults, and how many blades
// the make pass must then leave in the mesh.
struct HostileCase {
  const char *name;
  std::vector<ItemSetting> items;
  Blades blades;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HostileCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const HostileCase &c, std::ostream *out) { *out << c.name; }

// Coordinates are recorded as doubles, so being finite is not enough: 1e39 is finite as a double
// but above FLT_MAX, about 3.4e38. NaN and infinities fail the first test.
bool fitsInFloat(double v) { return std::isfinite(v) && std::fabs(v) <= FLT_MAX; }

// Recognises the texture coordinate (0.5, 1) of a blade's tip. bladesMade depends on a blade
// writing this value once and on no other point carrying it; both numbers are exact in binary, so
// plain equality works.
bool isTipUv(const RecordedMapValue &value) {
  return value.type == LWVMAP_TXUV && value.polygon == -1 && value.values.size() == 2 &&
         value.values[0] == 0.5f && value.values[1] == 1.0f;
}

// An item holds either an int32_t or a float, so once get_if has ruled out the integer the
// std::get cannot throw.
std::string describe(const ItemValue &value) {
  if (const int32_t *i = std::get_if<int32_t>(&value)) return std::to_string(*i);
  return std::to_string(std::get<float>(value));
}

}  // namespace

// Carries the steps shared by the tests below: load a preset, run every consumer of the settings,
// then check what each handed to the host. Tests start with three captured unit quads and empty
// recordings.
class HostileSettingsTest : public GrassToolTest {
 public:
  // The order matters. The base resets the module first, the fakes are installed before activation
  // so that the tool finds their services, and the quads exist before the build that captures
  // them. With the capture done, the first makeGrass of a test goes straight to the make pass.
  void SetUp() override {
    GrassToolTest::SetUp();
    fakes.install(host);
    addThreeQuads();
    ASSERT_EQ(activate(), AFUNC_OK);
    serveBuildRequest();
    host.clearRecordings();
  }

  // The defaults as a preset stores them, with `changes` written over them.
  FakeStateStore presetWith(const std::vector<ItemSetting> &changes) {
    // Items are written in preset order and each in its own type, because the loader reads them
    // back by position. An integer stored as a float would upset that item and possibly those
    // after it.
    FakeStateStore store;
    for (const ItemValue &value : itemsWith(changes)) {
      if (const int32_t *i = std::get_if<int32_t>(&value)) {
        store.appendInt(*i);
      } else {
        store.appendFloat(std::get<float>(value));
      }
    }
    return store;
  }

  // Applied as the host applies a preset from the shelf.
  void loadPresetWith(const std::vector<ItemSetting> &changes) {
    // The store is a local that lives until the load is over, as the reader made from it is used
    // during the call.
    FakeStateStore store = presetWith(changes);
    const RecordedSubscription &client = fakes.subscriptions.back();
    ASSERT_EQ(client.loadOk(client.userData), 1);
    const LWLoadState reader = store.reader();
    client.load(client.userData, &reader, "hostile", nullptr);
  }

  void makeGrass() {
    pressMakeGrass();
    serveBuildRequest();
  }

  // Counts tips rather than polygons, because the number of polygons per blade changes with the
  // segment and shape settings.
  int bladesMade() const {
    int tips = 0;
    for (const RecordedMapValue &value : host.mapValues) tips += isTipUv(value) ? 1 : 0;
    return tips;
  }

  // Also checks the polygons' point indices: a blade that is left out must not leave a face that
  // refers to points never added.
  void expectSoundMesh() const {
    for (const RecordedPoint &p : host.addedPoints) {
      ASSERT_TRUE(fitsInFloat(p.position[0]) && fitsInFloat(p.position[1]) &&
                  fitsInFloat(p.position[2]))
          << p.position[0] << " " << p.position[1] << " " << p.position[2];
    }
    for (const RecordedMapValue &value : host.mapValues) {
      for (float v : value.values) ASSERT_TRUE(std::isfinite(v)) << value.name;
    }
    for (const RecordedPolygon &polygon : host.addedPolygons) {
      for (int point : polygon.points) {
        ASSERT_GE(point, 0);
        ASSERT_LT(point, static_cast<int>(host.addedPoints.size()));
      }
    }
  }

  // Every blade asked for must be either in the mesh or counted as left out. With 100 asked and 40
  // left out, 60 tips must be found. The table's expectation then narrows how the two may be
  // divided.
  void expectBlades(Blades expected, int32_t asked) {
    const int made = bladesMade();
    const int leftOut = state().skippedBladeCount;
    // A zero or negative count places nothing, so made and left out must both come to 0.
    const int placed = asked > 0 ? asked : 0;
    EXPECT_EQ(made + leftOut, placed);
    switch (expected) {
      case Blades::all:
        EXPECT_EQ(made, placed);
        break;
      case Blades::none:
        EXPECT_EQ(made, 0);
        EXPECT_TRUE(host.addedPolygons.empty());
        break;
      case Blades::some:
        EXPECT_GT(made, 0);
        EXPECT_GT(leftOut, 0);
        break;
      case Blades::any:
        break;
    }
    if (leftOut > 0) {
      ASSERT_FALSE(host.messages.empty());
      // The text is compared only up to "blade", which fits the singular and the plural alike.
      EXPECT_EQ(host.messages.back().rfind("info: " + std::to_string(leftOut) + " blade", 0), 0u)
          << host.messages.back();
    }
  }

  void expectFiniteLines() const {
    for (const RecordedLine &line : host.lines) {
      for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(std::isfinite(line.from[k]) && std::isfinite(line.to[k]));
      }
    }
  }

  // The picture, when there is one, holds only coverages of 0 to 1.
  void renderAndCheckPicture() {
    const LWPixmapID picture = renderPresetImage(
        fakes.imageUtil, record(), moduleState().randomSource, kPictureSize, kPictureSize);
    // Settings may yield no picture at all, which is an accepted result here.
    // BillionsOfSegmentsAreRefusedEverywhere checks a case where null is required.
    if (!picture) return;
    const FakeImage *image = fakes.image(picture);
    ASSERT_NE(image, nullptr);
    // Written as two comparisons joined by "and", so that NaN fails as well: every comparison with
    // NaN is false.
    for (float v : image->pixels) ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << v;
    fakes.imageUtil.destroy(picture);
  }

  void drawAndCheckThumbnail() {
    // Drops the lines of any earlier sketch, so that the checks below see this drawing alone.
    fakes.drawnLines.clear();
    drawPanelBladePreview(nullptr, 0x801b, nullptr, kPictureSize, kPictureSize);
    for (const RecordedDrawLine &line : fakes.drawnLines) {
      for (int v : {line.x0, line.y0, line.x1, line.y1}) {
        ASSERT_GE(v, 0);
        // The far edge itself is allowed, so 128 passes and 129 does not.
        ASSERT_LE(v, kPictureSize);
      }
    }
  }

  // The make pass, the viewport preview and both sketches for the tool record as it stands.
  void runEverything(Blades expected) {
    // The blade checks add up everything recorded since the last clearRecordings. A test that
    // calls runEverything twice must clear in between, or the blades of both passes are counted
    // against one request.
    const int32_t asked = record().grassCount;
    makeGrass();
    EXPECT_EQ(record().testCode, LWT_TEST_NOTHING);
    EXPECT_EQ(state().buildRunning, false);
    expectSoundMesh();
    expectBlades(expected, asked);
    draw();
    expectFiniteLines();
    renderAndCheckPicture();
    drawAndCheckThumbnail();
  }

  UiFakes fakes;
};

// ---------------------------------------------------------------- one field at a time

class HostilePresetValue : public HostileSettingsTest,
                           public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostilePresetValue, LoadsAsReadAndEveryUseStaysSound) {
  const HostileCase &c = GetParam();
  std::string loaded;
  for (const ItemSetting &item : c.items) {
    // The items are spelled out before the load, so a failure anywhere in the run names the values
    // that caused it.
    loaded += " item " + std::to_string(item.item) + " = " + describe(item.value);
  }
  SCOPED_TRACE("the preset brings" + loaded);
  loadPresetWith(c.items);
  runEverything(c.blades);
}

// Whatever the preset brought, a second make pass with the defaults back is
// the ordinary one: nothing hostile lingers in the module.
TEST_P(HostilePresetValue, LeavesNothingBehindForTheNextBuild) {
  // The second load passes no changes and so writes the default of every stored item. Anything
  // still wrong afterwards would have to sit outside those items, for instance in the capture, the
  // blade list or the count of blades left out.
  loadPresetWith(GetParam().items);
  runEverything(GetParam().blades);
  host.clearRecordings();
  loadPresetWith({});
  runEverything(Blades::all);
}

// Each row changes one field, with a helper field where the value needs one. 20001 grasses and 26
// segments lie just above the panel's 20000 and 25. Both signs of a large value are listed because
// they can end differently: Curling at FLT_MAX loses every blade, at -FLT_MAX none. Nor does the
// outcome follow the size of the value: bladeShape keeps all blades at 0 and 2 but none at 1.
const HostileCase kSingleValues[] = {
    {"GrassesMostNegative", {{grassCount, kIntMin}}, Blades::none},
    {"GrassesNegative", {{grassCount, -5}}, Blades::none},
    {"GrassesZero", {{grassCount, 0}}, Blades::none},
    {"GrassesAboveThePanel", {{grassCount, 20001}, {segmentCount, 2}, {shapeType, 5}},
     Blades::all},
    {"SegmensMostNegative", {{segmentCount, kIntMin}}, Blades::all},
    {"SegmensNegative", {{segmentCount, -1}}, Blades::all},
    {"SegmensZero", {{segmentCount, 0}}, Blades::all},
    {"SegmensOne", {{segmentCount, 1}}, Blades::all},
    {"SegmensAboveThePanel", {{segmentCount, 26}}, Blades::all},
    {"SegmensTwoThousand", {{segmentCount, 2000}, {grassCount, 3}}, Blades::all},
    {"LengthZero", {{bladeLength, 0.0f}}, Blades::none},
    {"LengthNegative", {{bladeLength, -0.2f}}, Blades::all},
    {"LengthTiny", {{bladeLength, 1e-30f}}, Blades::all},
    {"LengthLargestFloat", {{bladeLength, FLT_MAX}}, Blades::all},
    {"WidthZero", {{bladeWidth, 0.0f}}, Blades::none},
    {"WidthNegative", {{bladeWidth, -0.01f}}, Blades::all},
    {"WidthLargestFloat", {{bladeWidth, FLT_MAX}}, Blades::some},
    {"SizeVariationOne", {{sizeVariation, 1.0f}}, Blades::all},
    {"SizeVariationFive", {{sizeVariation, 5.0f}}, Blades::all},
    {"SizeVariationNegative", {{sizeVariation, -3.0f}}, Blades::all},
    {"SizeVariationLargestFloat", {{sizeVariation, FLT_MAX}}, Blades::all},
    {"SizeFlagTwo", {{sizeByArea, 2}}, Blades::all},
    {"SizeFlagNegative", {{sizeByArea, -1}}, Blades::all},
    {"ClosedSeven", {{closed, 7}}, Blades::all},
    {"ClosedNegative", {{closed, -1}}, Blades::all},
    {"ShapeZero", {{bladeShape, 0.0f}}, Blades::all},
    {"ShapeOne", {{bladeShape, 1.0f}}, Blades::none},
    {"ShapeTwo", {{bladeShape, 2.0f}}, Blades::all},
    {"ShapeNegative", {{bladeShape, -0.5f}}, Blades::none},
    {"ShapeLargestFloat", {{bladeShape, FLT_MAX}}, Blades::none},
    {"CrookLargestFloat", {{crook, FLT_MAX}}, Blades::all},
    {"CrookMostNegative", {{crook, -FLT_MAX}}, Blades::all},
    {"CrookHuge", {{crook, 1e10f}}, Blades::all},
    {"GrowPowerLargestFloat", {{growPower, FLT_MAX}}, Blades::all},
    {"GrowPowerMostNegative", {{growPower, -FLT_MAX}}, Blades::all},
    {"BendLargestFloat", {{bend, FLT_MAX}}, Blades::all},
    {"BendNegative", {{bend, -5.0f}}, Blades::all},
    {"BendVariationLargestFloat", {{bendVariation, FLT_MAX}}, Blades::all},
    {"CurlingLargestFloat", {{curling, FLT_MAX}}, Blades::none},
    {"CurlingMostNegative", {{curling, -FLT_MAX}}, Blades::all},
    {"CurlingVariationLargestFloat", {{curlingVariation, FLT_MAX}}, Blades::some},
    {"AngleLimitNegative", {{polygonAngleLimit, -1.0f}}, Blades::all},
    {"AngleLimitLargestFloat", {{polygonAngleLimit, FLT_MAX}}, Blades::all},
    {"DistributionPowerLargestFloat", {{distributionPower, FLT_MAX}}, Blades::all},
    {"DistributionPowerMostNegative", {{distributionPower, -FLT_MAX}}, Blades::all},
    {"IterationsMostNegative", {{iterations, kIntMin}}, Blades::all},
    {"IterationsZero", {{iterations, 0}}, Blades::all},
    {"RandomSeedMostNegative", {{randomSeed, kIntMin}}, Blades::all},
    {"RandomSeedLargest", {{randomSeed, kIntMax}}, Blades::all},
    {"ShapeTypeNegative", {{shapeType, -1}}, Blades::all},
    {"ShapeTypeSix", {{shapeType, 6}}, Blades::all},
    {"ShapeTypeLargest", {{shapeType, kIntMax}}, Blades::all},
    {"ShapeTypeMostNegative", {{shapeType, kIntMin}}, Blades::all},
    {"DependencePowerLargestFloat", {{sizeByArea, 1}, {dependencePower, FLT_MAX}}, Blades::all},
    {"DependencePowerMostNegative", {{sizeByArea, 1}, {dependencePower, -FLT_MAX}}, Blades::all},
};

// Each row runs through both TEST_P bodies above. googletest needs the generated names to be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(OneField, HostilePresetValue, ::testing::ValuesIn(kSingleValues),
                         CaseName());

// ---------------------------------------------------------------- combinations

const HostileCase kCombinations[] = {
    {"EveryFloatLargest",
     {{bladeLength, FLT_MAX}, {bladeWidth, FLT_MAX}, {sizeVariation, FLT_MAX},
      {bladeShape, FLT_MAX}, {crook, FLT_MAX}, {growPower, FLT_MAX}, {bend, FLT_MAX},
      {bendVariation, FLT_MAX}, {curling, FLT_MAX}, {curlingVariation, FLT_MAX},
      {polygonAngleLimit, FLT_MAX}, {distributionPower, FLT_MAX}, {dependencePower, FLT_MAX},
      {sizeByArea, 1}, {closed, 1}},
     Blades::none},
    {"EveryFloatMostNegative",
     {{bladeLength, -FLT_MAX}, {bladeWidth, -FLT_MAX}, {sizeVariation, -FLT_MAX},
      {bladeShape, -FLT_MAX}, {crook, -FLT_MAX}, {growPower, -FLT_MAX}, {bend, -FLT_MAX},
      {bendVariation, -FLT_MAX}, {curling, -FLT_MAX}, {curlingVariation, -FLT_MAX},
      {polygonAngleLimit, -FLT_MAX}, {distributionPower, -FLT_MAX}, {dependencePower, -FLT_MAX},
      {sizeByArea, 1}},
     Blades::none},
    {"EveryFloatZero",
     {{bladeLength, 0.0f}, {bladeWidth, 0.0f}, {sizeVariation, 0.0f}, {bladeShape, 0.0f},
      {crook, 0.0f}, {growPower, 0.0f}, {bend, 0.0f}, {bendVariation, 0.0f}, {curling, 0.0f},
      {curlingVariation, 0.0f}, {polygonAngleLimit, 0.0f}, {distributionPower, 0.0f},
      {dependencePower, 0.0f}},
     Blades::none},
    {"OneSegmentOfNoLengthFromAnyShape",
     {{segmentCount, 1}, {bladeLength, 0.0f}, {shapeType, 99}, {closed, 1}}, Blades::none},
    {"NegativeLengthAndWidthClosed",
     {{bladeLength, -1.0f}, {bladeWidth, -1.0f}, {closed, 1}, {shapeType, 3}}, Blades::all},
    {"ManyIterationsOfAFewBladesNeverSpaced",
     {{grassCount, 10}, {iterations, 100000}, {distributionPower, FLT_MAX}}, Blades::all},
    {"ManyIterationsOfAFewBladesOnNoPolygonSteepEnough",
     {{grassCount, 3}, {iterations, 2000}, {polygonAngleLimit, -1.0f}}, Blades::all},
};

// Runs the combinations through the same two test bodies; the prefix keeps their names apart from
// the OneField ones.
INSTANTIATE_TEST_SUITE_P(Combined, HostilePresetValue, ::testing::ValuesIn(kCombinations),
                         CaseName());

// ---------------------------------------------------------------- counts beyond memory

const char *const kOversizedMessage =
    "error: Too many grasses or segments for one build. | Lower Grasses or Segmens and try again.";

// The accepted runs come to 20000 x 25 = 500,000 and 1,000,000 x 5 = 5,000,000 blade segments. The
// largest count is refused even at the fewest segments, where it needs more than four billion, a
// product that no longer fits in 32 bits.
TEST(PlacementMemory, ThePanelsLargestRunFitsAndNoBillionBladeOrSegmentRunDoes) {
  GrassSettings s = makeDefaultSettings();
  s.grassCount = 20000;
  s.segmentCount = 25;
  EXPECT_TRUE(placementFitsMemory(s));
  s.grassCount = 1000000;
  s.segmentCount = 5;
  EXPECT_TRUE(placementFitsMemory(s));
  for (int32_t segments : {kIntMin, -1, 0, 2, 25}) {
    s.segmentCount = segments;
    s.grassCount = kIntMax;
    EXPECT_FALSE(placementFitsMemory(s)) << segments;
    // No blades need no memory, so zero and negative counts fit with each of these segment counts.
    s.grassCount = 0;
    EXPECT_TRUE(placementFitsMemory(s)) << segments;
    s.grassCount = kIntMin;
    EXPECT_TRUE(placementFitsMemory(s)) << segments;
  }
  // The segments alone can be too many, even for a single blade.
  s.grassCount = 1;
  s.segmentCount = kIntMax;
  EXPECT_FALSE(placementFitsMemory(s));
}

// Segment counts below 2 are costed as 2, so a negative one cannot make a huge run look small. The
// two answers are compared with each other over a range of blade counts, which avoids writing the
// limit down here.
TEST(PlacementMemory, SegmentCountsBelowTwoCostWhatTwoCosts) {
  GrassSettings two = makeDefaultSettings();
  two.segmentCount = 2;
  GrassSettings fewer = two;
  for (int32_t segments : {kIntMin, -7, 0, 1}) {
    fewer.segmentCount = segments;
    for (int32_t blades : {1000, 3000000, 4000000, 5000000, 6000000}) {
      two.grassCount = fewer.grassCount = blades;
      EXPECT_EQ(placementFitsMemory(fewer), placementFitsMemory(two)) << segments << " " << blades;
    }
  }
}

TEST_F(HostileSettingsTest, BillionsOfBladesAreRefusedWithAMessageAndAddNothing) {
  // An ordinary pass comes first so that there is a filled blade list for the refused one to
  // empty.
  makeGrass();
  ASSERT_GT(bladesMade(), 0);
  host.clearRecordings();

  loadPresetWith({{grassCount, kIntMax}});
  makeGrass();
  EXPECT_TRUE(host.addedPoints.empty());
  EXPECT_TRUE(host.addedPolygons.empty());
  EXPECT_TRUE(state().bladeList.empty());
  // A refused run places nothing, so its blades are not counted as left out; the message is the
  // only report.
  EXPECT_EQ(state().skippedBladeCount, 0);
  EXPECT_EQ(host.messages, std::vector<std::string>{kOversizedMessage});
  EXPECT_EQ(record().testCode, LWT_TEST_NOTHING);
  EXPECT_EQ(state().buildRunning, false);
  // The preview shows its own few blades, which fit.
  draw();
  // A preview blade takes 15 lines and ten are shown, which makes 150. The refused grassCount
  // plays no part in it.
  EXPECT_EQ(host.lines.size(), size_t{10 * 3 * 5});
}

// Unlike the number of grasses, the number of segments also applies to the preview, the picture
// and the thumbnail, so each of them has to refuse on its own.
TEST_F(HostileSettingsTest, BillionsOfSegmentsAreRefusedEverywhere) {
  loadPresetWith({{segmentCount, kIntMax}});
  makeGrass();
  EXPECT_TRUE(host.addedPoints.empty());
  EXPECT_EQ(host.messages, std::vector<std::string>{kOversizedMessage});
  record().redrawNeeded = 1;
  draw();
  EXPECT_TRUE(host.lines.empty());
  // The redraw request is cleared even though nothing could be drawn; otherwise it would stay open
  // for as long as these settings last.
  EXPECT_EQ(record().redrawNeeded, 0);
  EXPECT_EQ(renderPresetImage(fakes.imageUtil, record(), moduleState().randomSource, kPictureSize,
                              kPictureSize),
            nullptr);
  drawAndCheckThumbnail();
  EXPECT_TRUE(fakes.drawnLines.empty());
}

// previewGrassCount is not stored in presets but has no entry rule either.
TEST_F(HostileSettingsTest, PreviewCountsOfEverySignDrawNoBladeTheyCannotHold) {
  // The first three counts ask for no blade at all, while the last asks for more than memory can
  // hold. All four must draw nothing and still close the redraw request.
  for (int32_t count : {kIntMin, -3, 0, kIntMax}) {
    host.clearRecordings();
    record().previewGrassCount = count;
    record().redrawNeeded = 1;
    draw();
    EXPECT_TRUE(host.lines.empty()) << count;
    EXPECT_EQ(record().redrawNeeded, 0) << count;
  }
  // redrawNeeded is still 0 from the loop, and the draw produces its lines all the same: two
  // blades of 15 lines each.
  record().previewGrassCount = 2;
  draw();
  EXPECT_EQ(host.lines.size(), size_t{2 * 3 * 5});
  makeGrass();
  // The mesh gets the default 100 blades, whatever the preview count is.
  EXPECT_EQ(bladesMade(), 100);
}

// densityMapIndex is not stored either, and is kept across a load.
TEST_F(HostileSettingsTest, DensityMapIndicesPastEitherEndReadNoWeights) {
  // This host has no weight maps, so even index 1 is past the end. The one valid index, 0 for
  // "none", is left out of the list.
  for (int32_t index : {kIntMin, -1, 1, 2, kIntMax}) {
    host.clearRecordings();
    record().densityMapIndex = index;
    runEverything(Blades::all);
    EXPECT_EQ(host.pointVSetCalls, 0) << index;
  }
}

// ---------------------------------------------------------------- non-finite values

// A preset's non-finite float keeps the record's value, and the items after
// it still load in their places.
TEST_F(HostileSettingsTest, NonFiniteFloatsInAPresetKeepTheRecordsValues) {
  // Both values differ from what the preset brings and are exact in binary, so EXPECT_EQ can tell
  // a kept value from a converted one. The 7 that follows shows that the rejected floats were
  // still read past.
  record().bladeLength = 0.5;
  record().crook = 0.25;
  loadPresetWith({{bladeLength, kNaN}, {crook, -kInf}, {iterations, 7}});
  EXPECT_EQ(record().bladeLength, 0.5);
  EXPECT_EQ(record().crook, 0.25);
  EXPECT_EQ(record().iterations, 7);
  runEverything(Blades::all);
}

// Names one double field of the settings through a pointer to member, so a single test body can
// overwrite whichever field the row selects.
struct NonFiniteCase {
  const char *name;
  double GrassSettings::*field;
};

// Does for this type what the PrintTo above does for HostileCase, and likewise has to stay in the
// type's namespace.
void PrintTo(const NonFiniteCase &c, std::ostream *out) { *out << c.name; }

// Neither a load nor the panel lets a non-finite value into the record; should
// one get there all the same, it still reaches no output.
class NonFiniteInTheRecord : public HostileSettingsTest,
                             public ::testing::WithParamInterface<NonFiniteCase> {};

// Writes straight into the record, past the checks of the load and the panel, so that each
// consumer has to cope with the value by itself.
TEST_P(NonFiniteInTheRecord, ReachesNoOutput) {
  for (double value : {double(kNaN), double(kInf), -double(kInf)}) {
    SCOPED_TRACE(value);
    host.clearRecordings();
    // Replaces the whole record, which removes the bad value of the round before but also
    // overwrites active, so that is set again.
    record() = state().defaultSettings;
    record().active = 1;
    // dependencePower is paired with this flag in the tables above too; it is set for every row so
    // that one body serves all the fields.
    record().sizeByArea = 1;
    record().grassCount = 20;
    record().*GetParam().field = value;
    // The outcome differs with field and value, so it is only required that the blades made and
    // the blades left out add up to 20.
    runEverything(Blades::any);
  }
}

// Thirteen fields with three values each give 39 runs. Nothing derives this list from
// GrassSettings, so a new double field is covered only once it has a row here.
const NonFiniteCase kDoubleFields[] = {
    {"Length", &GrassSettings::bladeLength},
    {"Width", &GrassSettings::bladeWidth},
    {"SizeVariation", &GrassSettings::sizeVariation},
    {"Shape", &GrassSettings::bladeShape},
    {"Crook", &GrassSettings::crook},
    {"GrowPower", &GrassSettings::growPower},
    {"Bend", &GrassSettings::bend},
    {"BendVariation", &GrassSettings::bendVariation},
    {"Curling", &GrassSettings::curling},
    {"CurlingVariation", &GrassSettings::curlingVariation},
    {"AngleLimit", &GrassSettings::polygonAngleLimit},
    {"DistributionPower", &GrassSettings::distributionPower},
    {"DependencePower", &GrassSettings::dependencePower},
};

INSTANTIATE_TEST_SUITE_P(EachDoubleField, NonFiniteInTheRecord, ::testing::ValuesIn(kDoubleFields),
                         CaseName());
