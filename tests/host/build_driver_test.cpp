#include "host/build_driver.h"

#include <string>
#include <vector>

#include "settings/grass_settings.h"

#include "array_allocation_failure.h"
#include "build_monitor_probe.h"
#include "grass_tool_fixture.h"

namespace {

const std::vector<std::string> kCaptureCalls = {"polyCount 1 1", "polyCount 2 0", "polyScan 1",
                                                "polyScan 1"};
const std::string kNoPolygonsMessage =
    "error: NURBS not supported. | Need some polys in foreground layer.";

}  // namespace

class BuildDriverTest : public GrassToolTest {
 public:
  // The host's trace without the monitor entries of placement.
  std::vector<std::string> meshCalls() const {
    std::vector<std::string> calls;
    for (const std::string &entry : host.trace) {
      if (entry.rfind("monitor.", 0) != 0) calls.push_back(entry);
    }
    return calls;
  }

  // Activation and its capture pass over the scene as it stands.
  void startAndCapture() {
    ASSERT_EQ(activate(), AFUNC_OK);
    ASSERT_EQ(test(), LWT_TEST_UPDATE);
    ASSERT_TRUE(buildCaptures());
    host.clearRecordings();
    probe.calls.clear();
  }

  // Blade sizes then follow each polygon's area against the mean, so the
  // preview shows the capture's total area too.
  void sizeByArea() {
    settings.sizeByArea = 1;
    ASSERT_EQ(setInt(kIdSizeByArea, 1), LWXPRC_DRAW);
  }

  void setGrasses(int32_t count) {
    settings.grassCount = count;
    ASSERT_EQ(setInt(kIdGrasses, count), LWXPRC_DRAW);
  }

  void makeGrass() {
    pressMakeGrass();
    serveBuildRequest();
  }

  BuildMonitorProbe probe{host};
  // The tool record as the test has set it through the panel.
  GrassSettings settings = makeDefaultSettings();
};

const std::vector<QuadCorner> kThreeQuads = {{0, 0}, {1, 0}, {0, 1}};

TEST_F(BuildDriverTest, TheCapturePassCopiesTheSelectedFacesAndAddsNothing) {
  addThreeQuads();
  addQuad(5, 5, 0);
  addQuad(0, 0, EDDF_SELECT, OPLYR_BG);
  ASSERT_EQ(activate(), AFUNC_OK);
  sizeByArea();

  serveBuildRequest();

  EXPECT_EQ(host.trace, kCaptureCalls);
  EXPECT_TRUE(host.addedPoints.empty());
  EXPECT_TRUE(host.addedPolygons.empty());
  EXPECT_TRUE(probe.calls.empty());
  EXPECT_EQ(test(), LWT_TEST_NOTHING);
  EXPECT_EQ(intValue(kIdBgPolyCount), 1);
  EXPECT_EQ(intValue(kIdNoBgPolys), 0);
  // The selected faces, their corners, normals and areas, in scan order.
  expectCaptureOf(kThreeQuads, settings);
  EXPECT_EQ(host.callsOnEndedEdit, 0);
  // The capture is done: the next call is no capture pass.
  EXPECT_FALSE(buildCaptures());
}

TEST_F(BuildDriverTest, CurvesOnlyGiveTheMessageAndAddNothing) {
  addCurve(0, 0);
  addCurve(0, 2);
  addQuad(0, 0, EDDF_SELECT, OPLYR_BG);
  ASSERT_EQ(activate(), AFUNC_OK);

  serveBuildRequest();

  EXPECT_EQ(host.messages, std::vector<std::string>{kNoPolygonsMessage});
  EXPECT_EQ(host.traceOf("polyScan").size(), 1u);
  EXPECT_TRUE(host.addedPoints.empty());
  expectNoCapture();
  EXPECT_EQ(test(), LWT_TEST_UPDATE);
  EXPECT_EQ(intValue(kIdBgPolyCount), 1);

  // "Make grass" on that capture: no capture pass again, the message again,
  // the request cleared, the background not counted again.
  addQuad(4, 4, EDDF_SELECT, OPLYR_BG);
  host.clearRecordings();
  makeGrass();
  EXPECT_EQ(host.messages, std::vector<std::string>{kNoPolygonsMessage});
  EXPECT_TRUE(host.trace.empty());
  EXPECT_TRUE(probe.calls.empty());
  EXPECT_EQ(intValue(kIdBgPolyCount), 1);
  EXPECT_EQ(test(), LWT_TEST_UPDATE);

  // The request still standing is closed by the next call, which does
  // nothing: the make request is gone.
  host.clearRecordings();
  serveBuildRequest();
  EXPECT_TRUE(host.trace.empty());
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(test(), LWT_TEST_NOTHING);
}

// The host's selected count less every non-FACE polygon fixes the number of
// records; the capture stores the selected faces in scan order up to that
// number and drops the rest.
TEST_F(BuildDriverTest, TheCaptureNeverStoresMoreThanTheCountedRecords) {
  struct Case {
    const char *name;
    int selectedCountOverride;  // 0: the true count
    int unselectedCurves;
    size_t expectedCount;
  };
  const Case cases[] = {
      {"true count", 0, 0, 3},
      {"host counts fewer", 2, 0, 2},
      {"unselected curves lower the count", 0, 2, 1},
      {"host counts one", 1, 0, 1},
      {"host counts more than it scans", 5, 0, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    resetModuleState();
    host.scenePoints.clear();
    host.scenePolygons.clear();
    host.selectedCountOverride_.reset();
    addThreeQuads();
    for (int i = 0; i < c.unselectedCurves; ++i) addCurve(10, 2.0 * i, 0);
    if (c.selectedCountOverride) host.overrideSelectedCount(c.selectedCountOverride);
    ASSERT_EQ(activate(), AFUNC_OK);
    sizeByArea();
    const std::vector<QuadCorner> stored(kThreeQuads.begin(),
                                         kThreeQuads.begin() + static_cast<long>(c.expectedCount));

    serveBuildRequest();
    expectCaptureOf(stored, settings);

    // The make pass fills the same records and stops at the same number.
    makeGrass();
    expectCaptureOf(stored, settings);
  }
}

TEST_F(BuildDriverTest, ACountOfPolygonsTheScanDoesNotDeliverFindsNoPolygons) {
  addQuad(0, 0, 0);
  addQuad(1, 0, 0);
  host.overrideSelectedCount(2);
  ASSERT_EQ(activate(), AFUNC_OK);

  serveBuildRequest();

  EXPECT_EQ(host.messages, std::vector<std::string>{kNoPolygonsMessage});
  EXPECT_NE(test(), LWT_TEST_REJECT);
  expectNoCapture();
}

// Handles of polygons the make pass no longer scans belong to an edit the
// host has ended; placement must not see them.
TEST_F(BuildDriverTest, AMakePassDropsTheRecordsItCannotRefill) {
  addThreeQuads();
  startAndCapture();
  setGrasses(40);
  sizeByArea();
  host.scenePolygons[2].flags = 0;

  makeGrass();

  expectCaptureOf({{0, 0}, {1, 0}}, settings);
  EXPECT_EQ(bladesMade(), 40);
  // Every root ring lies in the plane of the quads, on the first two (z <= 1).
  int rootPoints = 0;
  for (const RecordedPoint &point : host.addedPoints) {
    if (point.position[1] != 0.0) continue;
    ++rootPoints;
    EXPECT_LE(point.position[2], 1.0 + settings.bladeWidth);
  }
  EXPECT_GT(rootPoints, 0);

  for (auto &polygon : host.scenePolygons) polygon.flags = 0;
  host.clearRecordings();
  makeGrass();
  EXPECT_EQ(host.messages, std::vector<std::string>{kNoPolygonsMessage});
  EXPECT_TRUE(host.addedPoints.empty());
  expectNoCapture();
  EXPECT_NE(test(), LWT_TEST_REJECT);
}

TEST_F(BuildDriverTest, ACaptureWithoutMemoryLeavesTheStoreEmptyAndSaysSo) {
  addThreeQuads();
  ASSERT_EQ(activate(), AFUNC_OK);

  failNextNothrowArrayAllocation();
  serveBuildRequest();

  EXPECT_EQ(host.traceOf("polyScan").size(), 1u);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0], kNoPolygonsMessage);
  EXPECT_EQ(test(), LWT_TEST_NOTHING);

  // Nothing to draw, nothing to make on; the next build captures again.
  expectNoCapture();
  EXPECT_EQ(editGrassCount(4), LWXPRC_DRAW);
  ASSERT_EQ(test(), LWT_TEST_UPDATE);
  EXPECT_TRUE(buildCaptures());
  expectCaptureOf(kThreeQuads);
}

TEST_F(BuildDriverTest, MakeGrassWithNoBladesOpensTheMonitorAndAddsNothing) {
  addThreeQuads();
  startAndCapture();
  loadPresetWith({{preset::grassCount, int32_t{0}}});

  makeGrass();

  EXPECT_EQ(probe.calls,
            (std::vector<std::string>{"create |Creating grasses....", "init 0", "done", "destroy"}));
  EXPECT_TRUE(host.addedPoints.empty());
  EXPECT_TRUE(host.addedPolygons.empty());
  EXPECT_EQ(bladesMade(), 0);
  EXPECT_EQ(test(), LWT_TEST_NOTHING);
  expectNoMakePending();
}

TEST_F(BuildDriverTest, MakeGrassBeforeTheCapturePassIsServedByTheNextCall) {
  addThreeQuads();
  ASSERT_EQ(activate(), AFUNC_OK);
  pressMakeGrass();

  serveBuildRequest();
  EXPECT_EQ(meshCalls(), kCaptureCalls);
  EXPECT_TRUE(host.addedPoints.empty());
  EXPECT_EQ(test(), LWT_TEST_NOTHING);

  // The request stands: the next build call, after an edit, makes the grass.
  EXPECT_EQ(editGrassCount(6), LWXPRC_DRAW);
  serveBuildRequest();
  EXPECT_FALSE(host.addedPolygons.empty());
  EXPECT_EQ(probe.steps(), 6);
  EXPECT_EQ(bladesMade(), 6);
  expectNoMakePending();
}

TEST_F(BuildDriverTest, TheMakePassPlacesAndBuildsEveryBladeUnderItsMonitor) {
  addThreeQuads();
  addQuad(0, 0, EDDF_SELECT, OPLYR_BG);
  startAndCapture();
  setGrasses(20);

  makeGrass();

  const std::vector<std::string> calls = meshCalls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], "polyCount 2 0");
  EXPECT_EQ(calls[1], "polyScan 1");
  EXPECT_TRUE(host.traceOf("polyCount 1").empty());
  std::vector<std::string> expected = {"create |Creating grasses....", "init 20"};
  expected.insert(expected.end(), 20, "step 1");
  expected.push_back("done");
  expected.push_back("destroy");
  EXPECT_EQ(probe.calls, expected);
  EXPECT_EQ(bladesMade(), 20);
  EXPECT_FALSE(host.addedPolygons.empty());
  EXPECT_EQ(host.addedPolygons.size() % 20, 0u);
  EXPECT_EQ(test(), LWT_TEST_NOTHING);
  draw();
  EXPECT_EQ(host.callsOnEndedEdit, 0);
}

TEST_F(BuildDriverTest, ACancelAtTheTenthStepLeavesNineBlades) {
  addThreeQuads();
  startAndCapture();
  ASSERT_EQ(intValue(kIdGrasses), 100);
  makeGrass();
  ASSERT_EQ(bladesMade(), 100);
  const std::vector<RecordedPoint> allPoints = host.addedPoints;
  const size_t allFaces = host.addedPolygons.size();
  ASSERT_EQ(allFaces % 100, 0u);
  host.clearRecordings();
  probe.calls.clear();

  probe.cancelAtStep(10);
  makeGrass();

  std::vector<std::string> expected = {"create |Creating grasses....", "init 100"};
  expected.insert(expected.end(), 10, "step 1");
  expected.push_back("done");
  expected.push_back("destroy");
  EXPECT_EQ(probe.calls, expected);
  EXPECT_EQ(bladesMade(), 9);
  EXPECT_EQ(host.addedPolygons.size(), allFaces / 100 * 9);
  ASSERT_EQ(host.addedPoints.size(), allPoints.size() / 100 * 9);
  for (size_t i = 0; i < host.addedPoints.size(); ++i) {
    for (int k = 0; k < 3; ++k) {
      ASSERT_EQ(host.addedPoints[i].position[k], allPoints[i].position[k]) << i;
    }
  }
  EXPECT_EQ(test(), LWT_TEST_NOTHING);
}

TEST_F(BuildDriverTest, APlacementCutShortStillStepsTheMonitorForEveryBlade) {
  addThreeQuads();
  startAndCapture();
  setGrasses(30);
  ASSERT_EQ(setInt(kIdSegments, 2), LWXPRC_DRAW);
  host.cancelAtStep(5);

  makeGrass();

  const int blades = bladesMade();
  EXPECT_GT(blades, 0);
  EXPECT_LT(blades, 30);
  EXPECT_EQ(probe.steps(), 30);
  setGrasses(1);
  const size_t faces = host.addedPolygons.size();
  host.clearRecordings();
  host.cancelAtStep(0);
  makeGrass();
  EXPECT_EQ(faces, host.addedPolygons.size() * static_cast<size_t>(blades));
}

TEST_F(BuildDriverTest, WithoutAMonitorEveryBladeIsBuilt) {
  addThreeQuads();
  host.refuseMonitors();
  probe.refuseBuildMonitor();
  startAndCapture();
  setGrasses(12);

  makeGrass();

  EXPECT_EQ(probe.calls, std::vector<std::string>{"create |Creating grasses...."});
  EXPECT_EQ(bladesMade(), 12);
  EXPECT_FALSE(host.addedPolygons.empty());
  EXPECT_EQ(host.addedPolygons.size() % 12, 0u);
  EXPECT_EQ(test(), LWT_TEST_NOTHING);
}

TEST_F(BuildDriverTest, TwoMakePassesInARowUseTheSameCountAndAreaAndGrass) {
  addThreeQuads();
  startAndCapture();
  setGrasses(15);
  sizeByArea();
  // The selection changes after the capture pass; the make passes keep its
  // count and area.
  addQuad(3, 3);
  host.overrideSelectedCount(4);

  makeGrass();
  const std::vector<RecordedPoint> first = host.addedPoints;
  expectCaptureOf(kThreeQuads, settings);
  host.clearRecordings();

  makeGrass();
  expectCaptureOf(kThreeQuads, settings);
  ASSERT_EQ(host.addedPoints.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) {
    for (int k = 0; k < 3; ++k) ASSERT_EQ(host.addedPoints[i].position[k], first[i].position[k]);
  }
}

TEST_F(BuildDriverTest, AMakePassReadsTheChosenWeightMapThroughTheBuildsOp) {
  addThreeQuads();
  host.setWeightMapNames({"Moss"});
  for (int i = 0; i < static_cast<int>(host.scenePoints.size()); ++i) {
    host.setSceneWeight("Moss", i, 1.0f);
  }
  startAndCapture();
  setGrasses(5);
  ASSERT_EQ(setInt(kIdDensityMap, 1), LWXPRC_DRAW);

  makeGrass();

  EXPECT_FALSE(host.traceOf("pointVSet WGHT Moss").empty());
  EXPECT_EQ(bladesMade(), 5);
  // The op was the build's only: nothing reaches for it once the call is over.
  draw();
  EXPECT_EQ(host.callsOnEndedEdit, 0);
}

TEST_F(BuildDriverTest, ACallWithNothingToDoOnlyClosesTheRequest) {
  addThreeQuads();
  startAndCapture();
  EXPECT_EQ(editGrassCount(8), LWXPRC_DRAW);

  serveBuildRequest();

  EXPECT_TRUE(host.trace.empty());
  EXPECT_TRUE(probe.calls.empty());
  EXPECT_EQ(test(), LWT_TEST_NOTHING);
}

TEST_F(BuildDriverTest, BladesWithoutASoundShapeAreCountedPerMakePass) {
  addThreeQuads();
  startAndCapture();
  loadPresetWith({{preset::grassCount, int32_t{8}}, {preset::bladeWidth, 0.0f}});

  makeGrass();
  EXPECT_TRUE(host.addedPolygons.empty());
  EXPECT_EQ(bladesLeftOut(), 8);
  EXPECT_EQ(probe.steps(), 8);
  EXPECT_EQ(host.messages,
            std::vector<std::string>{"info: 8 blades were left out of the mesh. | Their size or "
                                     "width is 0, or their points would not be finite."});

  ASSERT_EQ(setDouble(kIdWidth, 0.01), LWXPRC_DRAW);
  host.clearRecordings();
  makeGrass();
  EXPECT_FALSE(host.addedPolygons.empty());
  EXPECT_EQ(bladesMade(), 8);
  EXPECT_EQ(bladesLeftOut(), 0);
  EXPECT_TRUE(host.messages.empty());
}
