/*
 * Exercises the preview draw through the tool fixture: when it must refuse, what it draws and what
 * it may change. A test fills the scene, activates the tool and serves the build request, so that
 * a capture exists, then edits the settings record and draws. Results are read from the lines the
 * host recorded, the module's preview list and redrawNeeded, which a completed draw clears and a
 * refused one leaves set.
 */
#include "host/preview_driver.h"

#include <cstring>
#include <vector>

#include "blade/blade_model.h"
#include "blade/wireframe.h"
#include "distribution/placement.h"
#include "grass_tool_fixture.h"
#include "support/distribution_scene.h"

namespace {

// Order matters and coordinates must match byte for byte, with no tolerance, because both sides
// are meant to run the same arithmetic on the same random numbers.
bool sameLines(const std::vector<RecordedLine> &a, const std::vector<RecordedLine> &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::memcmp(a[i].from, b[i].from, sizeof a[i].from) != 0) return false;
    if (std::memcmp(a[i].to, b[i].to, sizeof a[i].to) != 0) return false;
  }
  return true;
}

int spotsIn(const BladeList &list) {
  int n = 0;
  for (const BladeSpot *spot = list.head(); spot; spot = spot->next) ++n;
  return n;
}

}  // namespace

class PreviewDriverTest : public GrassToolTest {
 public:
  // The scene must be filled before this call, as the capture pass reads it here. Recordings are
  // cleared last so that later checks see only what the draw did.
  void startAndCapture() {
    ASSERT_EQ(activate(), AFUNC_OK);
    serveBuildRequest();
    host.clearRecordings();
  }
};

// Each gate stops the draw before placement: nothing drawn, the preview list
// and the pending redraw as they were.
TEST_F(PreviewDriverTest, TheGatesStopTheDrawAndKeepTheRedrawPending) {
  struct Case {
    const char *name;
    void (*prepare)(PreviewDriverTest &);
  };
  const Case cases[] = {
      {"inactive tool",
       [](PreviewDriverTest &t) {
         t.addThreeQuads();
         t.startAndCapture();
         t.end();
       }},
      {"dropped tool",
       [](PreviewDriverTest &t) {
         t.addThreeQuads();
         t.startAndCapture();
         t.event(LWT_EVENT_DROP);
       }},
      {"no capture pass yet",
       [](PreviewDriverTest &t) {
         t.addThreeQuads();
         ASSERT_EQ(t.activate(), AFUNC_OK);
       }},
      {"after done",
       [](PreviewDriverTest &t) {
         t.addThreeQuads();
         t.startAndCapture();
         t.done();
       }},
      {"capture found no face",
       [](PreviewDriverTest &t) {
         // Here the capture pass does run but has only a curve to read, unlike the case where no
         // pass has run.
         t.addCurve(0, 0);
         t.startAndCapture();
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one fixture, so module state and scene are both reset; quads left from an
    // earlier case would give the curve case faces to capture.
    resetModuleState();
    host.scenePoints.clear();
    host.scenePolygons.clear();
    c.prepare(*this);
    host.clearRecordings();
    record().redrawNeeded = 1;

    draw();

    EXPECT_TRUE(host.lines.empty());
    EXPECT_TRUE(host.trace.empty());
    EXPECT_TRUE(state().previewList.empty());
    EXPECT_EQ(record().redrawNeeded, 1);
  }
}

// The draw is the plain path run on a copy of the record with the preview
// count and one iteration: the same spots, the same lines, point for point.
TEST_F(PreviewDriverTest, TheDrawPlacesAndDrawsFromAWorkingCopy) {
  addThreeQuads();
  startAndCapture();
  // The record's 70 and 9 differ from the working 6 and 1, so a draw that used the record directly
  // would not place the expected six spots.
  record().grassCount = 70;
  record().iterations = 9;
  record().previewGrassCount = 6;
  record().redrawNeeded = 1;
  const GrassSettings before = record();

  GrassSettings copy = record();
  copy.grassCount = 6;
  copy.iterations = 1;
  BladeList expectedList;
  // The expected pass works on a copy of the random source, leaving the module's own at the same
  // starting point for the real draw. Placement, then skeleton and wireframe spot by spot, share
  // it, so this call order must match the driver's.
  RandomSource random = state().randomSource;
  const double meanArea = placeInto(placeBlades, state().capture, state().hostGlobals.monitorFuncs,
                                    copy, random, nullptr, expectedList);
  for (BladeSpot *spot = expectedList.head(); spot; spot = spot->next) {
    buildBladeSkeleton(copy, *spot, random);
    drawBladeWireframe(copy, host.wireAccess(), *spot, meanArea, random);
  }
  const std::vector<RecordedLine> expectedLines = host.lines;
  ASSERT_FALSE(expectedLines.empty());
  host.clearRecordings();

  draw();

  EXPECT_TRUE(sameLines(host.lines, expectedLines));
  EXPECT_EQ(spotsIn(state().previewList), spotsIn(expectedList));
  EXPECT_EQ(spotsIn(state().previewList), 6);
  EXPECT_TRUE(host.addedPoints.empty());
  EXPECT_EQ(record().redrawNeeded, 0);
  // Only redrawNeeded may differ afterwards; the working count and iterations must not leak back
  // into the record.
  GrassSettings expectedRecord = before;
  expectedRecord.redrawNeeded = 0;
  EXPECT_EQ(std::memcmp(&record(), &expectedRecord, sizeof expectedRecord), 0);
}

TEST_F(PreviewDriverTest, NoPreviewBladesDrawNothingButCompleteTheDraw) {
  addThreeQuads();
  startAndCapture();
  record().previewGrassCount = 0;
  record().redrawNeeded = 1;

  draw();

  EXPECT_TRUE(host.lines.empty());
  EXPECT_TRUE(state().previewList.empty());
  // A count of zero is no gate: the draw finishes and clears the flag.
  EXPECT_EQ(record().redrawNeeded, 0);
}

TEST_F(PreviewDriverTest, ThePreviewReadsNoWeightMapValues) {
  addThreeQuads();
  host.setWeightMapNames({"Moss"});
  for (int i = 0; i < static_cast<int>(host.scenePoints.size()); ++i) {
    host.setSceneWeight("Moss", i, 1.0f);
  }
  startAndCapture();
  record().densityMapIndex = 1;

  draw();

  EXPECT_EQ(host.pointVSetCalls, 0);
  EXPECT_TRUE(host.traceOf("polyInfo").empty());
}

TEST_F(PreviewDriverTest, EachDrawReplacesThePreviewList) {
  addThreeQuads();
  startAndCapture();
  record().previewGrassCount = 5;
  draw();
  const std::vector<RecordedLine> first = host.lines;
  host.clearRecordings();
  record().previewGrassCount = 2;

  draw();

  // Five spots then two must leave two; appending would give seven.
  EXPECT_EQ(spotsIn(state().previewList), 2);
  EXPECT_FALSE(host.lines.empty());
  EXPECT_LT(host.lines.size(), first.size());
}
