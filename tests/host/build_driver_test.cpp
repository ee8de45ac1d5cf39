/*
 * Drives the module through whole request cycles against a recording host and checks what each
 * build call asks of the host, adds to the mesh and leaves in the module state. The first build
 * after activation copies the selected foreground faces into the capture; a later one, if grass
 * was requested, refills those records, places blades on them and builds them. Most tests
 * therefore set up a scene, run startAndCapture, change the settings record and call makeGrass, in
 * that order. Recordings are cleared between passes so that each expectation sees one pass alone.
 */
#include "host/build_driver.h"

#include <string>
#include <vector>

#include "array_allocation_failure.h"
#include "build_monitor_probe.h"
#include "grass_tool_fixture.h"

namespace {

// Counts the blades placed, which can differ from the blades in the mesh: after a cancelled build
// the list still holds 100 spots for nine blades built.
int spotsIn(const BladeList &list) {
  int n = 0;
  for (const BladeSpot *spot = list.head(); spot; spot = spot->next) ++n;
  return n;
}

// Gives the three components as a vector so that one EXPECT_EQ compares them exactly and prints
// all three on failure.
std::vector<double> coordinates(const Vector3D &v) { return {v.x, v.y, v.z}; }

// The mesh calls of one complete capture pass, in order. The two scans have different work: the
// first comes before the record array is allocated and the second fills it, so a capture that has
// no records to fill, or gets no memory for them, shows a single polyScan.
const std::vector<std::string> kCaptureCalls = {"polyCount 1 1", "polyCount 2 0", "polyScan 1",
                                                "polyScan 1"};
const std::string kNoPolygonsMessage =
    "error: NURBS not supported. | Need some polys in foreground layer.";

}  // namespace

class BuildDriverTest : public GrassToolTest {
 public:
  // The host's trace without the monitor entries of placement.
  std::vector<std::string> meshCalls() const {
    // rfind with position 0 matches only at the start of an entry, so an entry that merely
    // contained "monitor." further on would be kept.
    std::vector<std::string> calls;
    for (const std::string &entry : host.trace) {
      if (entry.rfind("monitor.", 0) != 0) calls.push_back(entry);
    }
    return calls;
  }

  // Activation and its capture pass over the scene as it stands.
  void startAndCapture() {
    // A failed ASSERT leaves only this helper and the calling test carries on, so later failures
    // in a test may stem from here.
    ASSERT_EQ(activate(), AFUNC_OK);
    serveBuildRequest();
    ASSERT_EQ(state().captureNeeded, false);
    host.clearRecordings();
    probe.calls.clear();
  }

  // Needs a finished capture pass. Without one the build call spends itself on capturing and the
  // request for grass stays open.
  void makeGrass() {
    pressMakeGrass();
    serveBuildRequest();
  }

  // The host is a member of the base class, so it exists before the probe is constructed around it
  // and outlives it. Construction also comes before the test body activates the tool, as the probe
  // requires.
  BuildMonitorProbe probe{host};
};

// Two decoys stand beside the three selected quads: one unselected in the foreground, one selected
// in the background. If either were captured, the count would be 4 and the area 4.0.
TEST_F(BuildDriverTest, TheCapturePassCopiesTheSelectedFacesAndAddsNothing) {
  addThreeQuads();
  addQuad(5, 5, 0);
  addQuad(0, 0, EDDF_SELECT, OPLYR_BG);
  ASSERT_EQ(activate(), AFUNC_OK);

  serveBuildRequest();

  EXPECT_EQ(host.trace, kCaptureCalls);
  EXPECT_TRUE(host.addedPoints.empty());
  EXPECT_TRUE(host.addedPolygons.empty());
  EXPECT_TRUE(probe.calls.empty());
  EXPECT_EQ(record().testCode, LWT_TEST_NOTHING);
  EXPECT_EQ(state().buildRunning, false);
  EXPECT_EQ(state().captureNeeded, false);
  EXPECT_EQ(record().bgPolyCount, 1);
  EXPECT_EQ(record().noBgPolys, 0);
  ASSERT_EQ(state().capture.count, 3);
  EXPECT_DOUBLE_EQ(state().capture.totalArea, 3.0);
  const SourcePolygon &second = state().capture.polygons[1];
  EXPECT_EQ(second.polygonId, scenePolygonId(1));
  ASSERT_EQ(second.vertexCount, 4);
  // The second quad starts at (1, 0, 0) and runs through (1, 0, 1) to (2, 0, 1), so its vertex 2
  // is (2, 0, 1). Its first two edges, (0, 0, 1) and (1, 0, 0), have the cross product (0, 1, 0),
  // the expected normal.
  EXPECT_EQ(coordinates(second.vertices[2]), (std::vector<double>{2, 0, 1}));
  EXPECT_EQ(coordinates(second.normal), (std::vector<double>{0, 1, 0}));
  // The edit operation belongs to the host and ends with the build call, so the list must not keep
  // the pointer.
  EXPECT_EQ(state().densityMaps->editOp, nullptr);
}

TEST_F(BuildDriverTest, CurvesOnlyGiveTheMessageAndAddNothing) {
  addCurve(0, 0);
  addCurve(0, 2);
  addQuad(0, 0, EDDF_SELECT, OPLYR_BG);
  ASSERT_EQ(activate(), AFUNC_OK);

  serveBuildRequest();

  EXPECT_EQ(host.messages, std::vector<std::string>{kNoPolygonsMessage});
  // Two selected polygons less two curves leave no records, so the filling scan never runs.
  EXPECT_EQ(host.traceOf("polyScan").size(), 1u);
  EXPECT_TRUE(host.addedPoints.empty());
  EXPECT_EQ(state().capture.count, 0);
  EXPECT_EQ(state().buildRunning, false);
  EXPECT_EQ(state().captureNeeded, false);
  EXPECT_EQ(record().testCode, LWT_TEST_UPDATE);
  EXPECT_EQ(record().bgPolyCount, 1);

  // "Make grass" on that capture: the message again, the request cleared,
  // the background not counted again.
  addQuad(4, 4, EDDF_SELECT, OPLYR_BG);
  host.clearRecordings();
  makeGrass();
  EXPECT_EQ(host.messages, std::vector<std::string>{kNoPolygonsMessage});
  EXPECT_TRUE(host.trace.empty());
  EXPECT_TRUE(probe.calls.empty());
  EXPECT_EQ(record().makeRequested, 0);
  EXPECT_EQ(record().bgPolyCount, 1);
  EXPECT_EQ(record().testCode, LWT_TEST_UPDATE);
  EXPECT_EQ(state().buildRunning, false);

  // The request still standing is closed by the next call, which does nothing.
  host.clearRecordings();
  serveBuildRequest();
  EXPECT_TRUE(host.trace.empty());
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(record().testCode, LWT_TEST_NOTHING);
}

// The host's selected count less every non-FACE polygon fixes the number of
// records; the capture stores the selected faces in scan order up to that
// number and drops the rest.
TEST_F(BuildDriverTest, TheCaptureNeverStoresMoreThanTheCountedRecords) {
  struct Case {
    const char *name;
    int selectedCountOverride;  // 0: the true count
    int unselectedCurves;
    int expectedCount;
  };
  // The true selected count is 3. Two unselected curves lower it to 1, since the subtraction
  // covers curves whether selected or not. A host count of 5 makes room for five records, but the
  // scan delivers three and the capture ends at 3.
  const Case cases[] = {
      {"true count", 0, 0, 3},
      {"host counts fewer", 2, 0, 2},
      {"unselected curves lower the count", 0, 2, 1},
      {"host counts one", 1, 0, 1},
      {"host counts more than it scans", 5, 0, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once for the whole test, so each round has to reset the module and the scene
    // itself. Old polygons left in the host would shift the ids that the loop below compares.
    resetModuleState();
    host.scenePoints.clear();
    host.scenePolygons.clear();
    host.selectedCountOverride_.reset();
    addThreeQuads();
    for (int i = 0; i < c.unselectedCurves; ++i) addCurve(10, 2.0 * i, 0);
    if (c.selectedCountOverride) host.overrideSelectedCount(c.selectedCountOverride);
    ASSERT_EQ(activate(), AFUNC_OK);

    serveBuildRequest();

    ASSERT_EQ(state().capture.count, c.expectedCount);
    EXPECT_DOUBLE_EQ(state().capture.totalArea, c.expectedCount);
    for (int i = 0; i < c.expectedCount; ++i) {
      EXPECT_EQ(state().capture.polygons[static_cast<size_t>(i)].polygonId, scenePolygonId(i));
    }

    // The make pass fills the same records and stops at the same number.
    makeGrass();
    EXPECT_EQ(state().capture.count, c.expectedCount);
  }
}

// Here the records are allocated, because the host claims two selected polygons, yet the scan
// finds none selected. The capture must end at what was filled, not at what was promised.
TEST_F(BuildDriverTest, ACountOfPolygonsTheScanDoesNotDeliverFindsNoPolygons) {
  addQuad(0, 0, 0);
  addQuad(1, 0, 0);
  host.overrideSelectedCount(2);
  ASSERT_EQ(activate(), AFUNC_OK);

  serveBuildRequest();

  EXPECT_EQ(host.messages, std::vector<std::string>{kNoPolygonsMessage});
  EXPECT_EQ(state().capture.count, 0);
  EXPECT_EQ(state().buildRunning, false);
  record().redrawNeeded = 1;
  draw();
  EXPECT_TRUE(host.lines.empty());
}

// Handles of polygons the make pass no longer scans belong to an edit the
// host has ended; placement must not see them.
TEST_F(BuildDriverTest, AMakePassDropsTheRecordsItCannotRefill) {
  addThreeQuads();
  startAndCapture();
  record().grassCount = 40;
  // Deselects the quad at z 1 to 2 after it was captured. The two that remain cover z 0 to 1, so a
  // blade beyond z = 1 would show that the stale record was still in use.
  host.scenePolygons[2].flags = 0;

  makeGrass();

  EXPECT_EQ(state().capture.count, 2);
  EXPECT_DOUBLE_EQ(state().capture.totalArea, 2.0);
  ASSERT_FALSE(state().bladeList.empty());
  for (const BladeSpot *spot = state().bladeList.head(); spot; spot = spot->next) {
    EXPECT_LE(spot->position.z, 1.0);
  }

  for (auto &polygon : host.scenePolygons) polygon.flags = 0;
  host.clearRecordings();
  makeGrass();
  EXPECT_EQ(host.messages, std::vector<std::string>{kNoPolygonsMessage});
  EXPECT_TRUE(host.addedPoints.empty());
  EXPECT_EQ(state().capture.count, 0);
  EXPECT_EQ(state().buildRunning, false);
}

TEST_F(BuildDriverTest, ACaptureWithoutMemoryLeavesTheStoreEmptyAndSaysSo) {
  addThreeQuads();
  ASSERT_EQ(activate(), AFUNC_OK);

  // Set immediately before the build, since the first non-throwing array allocation that follows
  // uses the failure up.
  failNextNothrowArrayAllocation();
  serveBuildRequest();

  EXPECT_EQ(state().capture.polygons, nullptr);
  EXPECT_EQ(state().capture.count, 0);
  EXPECT_EQ(state().capture.totalArea, 0.0);
  EXPECT_EQ(host.traceOf("polyScan").size(), 1u);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0], kNoPolygonsMessage);
  EXPECT_EQ(state().buildRunning, false);
  EXPECT_EQ(record().testCode, LWT_TEST_NOTHING);

  // Nothing to draw, nothing to make on; the next build captures again.
  record().redrawNeeded = 1;
  draw();
  EXPECT_TRUE(host.lines.empty());
  EXPECT_EQ(state().captureNeeded, true);
  // The failed capture closed its request, so an edit is needed to make test ask for another
  // build.
  EXPECT_EQ(editGrassCount(4), LWXPRC_DRAW);
  serveBuildRequest();
  EXPECT_EQ(state().capture.count, 3);
}

// With zero blades the monitor still goes through its full cycle, with a total of 0 and no step.
TEST_F(BuildDriverTest, MakeGrassWithNoBladesOpensTheMonitorAndAddsNothing) {
  addThreeQuads();
  startAndCapture();
  record().grassCount = 0;

  makeGrass();

  EXPECT_EQ(probe.calls,
            (std::vector<std::string>{"create |Creating grasses....", "init 0", "done", "destroy"}));
  EXPECT_TRUE(host.addedPoints.empty());
  EXPECT_TRUE(host.addedPolygons.empty());
  EXPECT_TRUE(state().bladeList.empty());
  EXPECT_EQ(record().testCode, LWT_TEST_NOTHING);
  EXPECT_EQ(record().makeRequested, 0);
}

TEST_F(BuildDriverTest, MakeGrassBeforeTheCapturePassIsServedByTheNextCall) {
  addThreeQuads();
  ASSERT_EQ(activate(), AFUNC_OK);
  pressMakeGrass();

  serveBuildRequest();
  EXPECT_EQ(meshCalls(), kCaptureCalls);
  EXPECT_TRUE(host.addedPoints.empty());
  // One build call either captures or makes grass, never both here. The press survives the capture
  // in makeRequested, but test no longer asks for a build, so the edit below has to raise the next
  // one.
  EXPECT_EQ(record().makeRequested, 1);
  EXPECT_EQ(test(), LWT_TEST_NOTHING);

  EXPECT_EQ(editGrassCount(6), LWXPRC_DRAW);
  serveBuildRequest();
  EXPECT_EQ(record().makeRequested, 0);
  EXPECT_FALSE(host.addedPolygons.empty());
  EXPECT_EQ(probe.steps(), 6);
}

TEST_F(BuildDriverTest, TheMakePassPlacesAndBuildsEveryBladeUnderItsMonitor) {
  addThreeQuads();
  addQuad(0, 0, EDDF_SELECT, OPLYR_BG);
  startAndCapture();
  record().grassCount = 20;

  makeGrass();

  const std::vector<std::string> calls = meshCalls();
  ASSERT_GE(calls.size(), 2u);
  // The make pass counts the background again but does not ask for the selected count; the number
  // of records stays as the capture pass fixed it.
  EXPECT_EQ(calls[0], "polyCount 2 0");
  EXPECT_EQ(calls[1], "polyScan 1");
  EXPECT_TRUE(host.traceOf("polyCount 1").empty());
  std::vector<std::string> expected = {"create |Creating grasses....", "init 20"};
  expected.insert(expected.end(), 20, "step 1");
  expected.push_back("done");
  expected.push_back("destroy");
  EXPECT_EQ(probe.calls, expected);
  EXPECT_EQ(spotsIn(state().bladeList), 20);
  EXPECT_FALSE(host.addedPolygons.empty());
  // With one setting for all blades each has the same number of polygons, so the total divides by
  // 20 without a remainder.
  EXPECT_EQ(host.addedPolygons.size() % 20, 0u);
  EXPECT_EQ(record().testCode, LWT_TEST_NOTHING);
  EXPECT_EQ(state().buildRunning, false);
  EXPECT_EQ(state().densityMaps->editOp, nullptr);
}

TEST_F(BuildDriverTest, ACancelAtTheTenthStepLeavesNineBlades) {
  addThreeQuads();
  startAndCapture();
  ASSERT_EQ(record().grassCount, 100);
  makeGrass();
  ASSERT_EQ(spotsIn(state().bladeList), 100);
  // The uncancelled pass is the reference: both passes draw the same random sequence, so the
  // cancelled one must repeat its first blades point for point.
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
  // The tenth step reports the cancel before its blade is built, so ten steps go with nine blades.
  // The full pass gives the faces of 100 blades; a hundredth of them times 9 is what must remain.
  EXPECT_EQ(host.addedPolygons.size(), allFaces / 100 * 9);
  ASSERT_EQ(host.addedPoints.size(), allPoints.size() / 100 * 9);
  for (size_t i = 0; i < host.addedPoints.size(); ++i) {
    for (int k = 0; k < 3; ++k) {
      ASSERT_EQ(host.addedPoints[i].position[k], allPoints[i].position[k]) << i;
    }
  }
  EXPECT_EQ(spotsIn(state().bladeList), 100);
  EXPECT_EQ(state().buildRunning, false);
  EXPECT_EQ(record().testCode, LWT_TEST_NOTHING);
  EXPECT_EQ(test(), LWT_TEST_NOTHING);
}

TEST_F(BuildDriverTest, APlacementCutShortStillStepsTheMonitorForEveryBlade) {
  addThreeQuads();
  startAndCapture();
  record().grassCount = 30;
  record().segmentCount = 2;
  // This cancels the recording host's monitor, which placement uses, and not the build monitor
  // served by the probe. Fewer spots are placed, yet the build still steps 30 times.
  host.cancelAtStep(5);

  makeGrass();

  const int spots = spotsIn(state().bladeList);
  EXPECT_GT(spots, 0);
  EXPECT_LT(spots, 30);
  EXPECT_EQ(probe.steps(), 30);
  // A pass with a single blade measures the faces per blade; that number times the spots must
  // equal the faces of the shortened pass.
  record().grassCount = 1;
  const size_t faces = host.addedPolygons.size();
  host.clearRecordings();
  host.cancelAtStep(0);
  makeGrass();
  EXPECT_EQ(faces, host.addedPolygons.size() * static_cast<size_t>(spots));
}

TEST_F(BuildDriverTest, WithoutAMonitorEveryBladeIsBuilt) {
  addThreeQuads();
  host.refuseMonitors();
  probe.refuseBuildMonitor();
  startAndCapture();
  record().grassCount = 12;

  makeGrass();

  // After a null from create no other monitor function may be called, so the refused create is the
  // only entry.
  EXPECT_EQ(probe.calls, std::vector<std::string>{"create |Creating grasses...."});
  EXPECT_EQ(spotsIn(state().bladeList), 12);
  EXPECT_FALSE(host.addedPolygons.empty());
  EXPECT_EQ(host.addedPolygons.size() % 12, 0u);
  EXPECT_EQ(record().testCode, LWT_TEST_NOTHING);
}

TEST_F(BuildDriverTest, TwoMakePassesInARowUseTheSameCountAndAreaAndGrass) {
  addThreeQuads();
  startAndCapture();
  record().grassCount = 15;
  // The selection changes after the capture pass; the make passes keep its
  // count and area.
  addQuad(3, 3);
  // A pass that counted afresh would now find room for the fourth quad and reach an area of 4.0.
  host.overrideSelectedCount(4);

  makeGrass();
  const std::vector<RecordedPoint> first = host.addedPoints;
  EXPECT_EQ(state().capture.count, 3);
  EXPECT_DOUBLE_EQ(state().capture.totalArea, 3.0);
  host.clearRecordings();

  makeGrass();
  EXPECT_EQ(state().capture.count, 3);
  EXPECT_DOUBLE_EQ(state().capture.totalArea, 3.0);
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
  record().grassCount = 5;
  // Index 1 is the first weight map, because 0 stands for "none".
  record().densityMapIndex = 1;

  makeGrass();

  EXPECT_FALSE(host.traceOf("pointVSet WGHT Moss").empty());
  EXPECT_EQ(state().densityMaps->editOp, nullptr);
}

TEST_F(BuildDriverTest, ACallWithNothingToDoOnlyClosesTheRequest) {
  addThreeQuads();
  startAndCapture();
  // The edit makes test ask for a build although neither a capture nor grass is due.
  EXPECT_EQ(editGrassCount(8), LWXPRC_DRAW);

  serveBuildRequest();

  EXPECT_TRUE(host.trace.empty());
  EXPECT_TRUE(probe.calls.empty());
  EXPECT_EQ(record().testCode, LWT_TEST_NOTHING);
  EXPECT_EQ(state().buildRunning, false);
}

TEST_F(BuildDriverTest, BladesWithoutASoundShapeAreCountedPerMakePass) {
  addThreeQuads();
  startAndCapture();
  record().grassCount = 8;
  record().bladeWidth = 0.0;

  makeGrass();
  EXPECT_TRUE(host.addedPolygons.empty());
  // All 8 blades are placed and stepped, then left out for their zero width. The count starts
  // again with each pass, so the sound pass below brings it back to 0.
  EXPECT_EQ(state().skippedBladeCount, 8);
  EXPECT_EQ(probe.steps(), 8);
  EXPECT_EQ(host.messages,
            std::vector<std::string>{"info: 8 blades were left out of the mesh. | Their size or "
                                     "width is 0, or their points would not be finite."});

  record().bladeWidth = 0.01;
  host.clearRecordings();
  makeGrass();
  EXPECT_FALSE(host.addedPolygons.empty());
  EXPECT_EQ(state().skippedBladeCount, 0);
  EXPECT_TRUE(host.messages.empty());
}
