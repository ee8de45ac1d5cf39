#include "host/preview_driver.h"

#include <vector>

#include "grass_tool_fixture.h"

class PreviewDriverTest : public GrassToolTest {
 public:
  void startAndCapture() {
    ASSERT_EQ(activate(), AFUNC_OK);
    serveBuildRequest();
    host.clearRecordings();
  }
};

// Each gate stops the draw before placement: nothing drawn, nothing asked of
// the host, and the pending redraw as it was.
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
         t.addCurve(0, 0);
         t.startAndCapture();
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    resetModuleState();
    host.scenePoints.clear();
    host.scenePolygons.clear();
    c.prepare(*this);
    // An edit leaves a redraw pending.
    ASSERT_EQ(setInt(kIdIterations, intValue(kIdIterations)), LWXPRC_DRAW);
    host.clearRecordings();

    draw();

    EXPECT_TRUE(host.lines.empty());
    EXPECT_TRUE(host.trace.empty());
    EXPECT_EQ(dirty(), LWT_DIRTY_WIREFRAME | LWT_DIRTY_HELPTEXT);
  }
}

// The draw is the plain path run on a copy of the record with the preview
// count and one iteration: the same lines, point for point, and the record
// as it was but for the redraw done.
TEST_F(PreviewDriverTest, TheDrawPlacesAndDrawsFromAWorkingCopy) {
  addThreeQuads();
  startAndCapture();
  ASSERT_EQ(setInt(kIdGrasses, 70), LWXPRC_DRAW);
  ASSERT_EQ(setInt(kIdIterations, 9), LWXPRC_DRAW);
  ASSERT_EQ(setInt(kIdPreviewGrasses, 6), LWXPRC_DRAW);
  ToolView expectedView = view();
  expectedView.dirty = 0;
  GrassSettings settings = makeDefaultSettings();
  settings.grassCount = 70;
  settings.iterations = 9;
  settings.previewGrassCount = 6;
  const std::vector<RecordedLine> expectedLines =
      corePreview(host, unitQuadStore({{0, 0}, {1, 0}, {0, 1}}), settings);
  ASSERT_FALSE(expectedLines.empty());

  draw();

  EXPECT_TRUE(sameLines(host.lines, expectedLines));
  EXPECT_TRUE(host.addedPoints.empty());
  EXPECT_EQ(view(), expectedView);
}

TEST_F(PreviewDriverTest, NoPreviewBladesDrawNothingButCompleteTheDraw) {
  addThreeQuads();
  startAndCapture();
  ASSERT_EQ(setInt(kIdPreviewGrasses, 0), LWXPRC_DRAW);
  ASSERT_NE(dirty(), 0);

  draw();

  EXPECT_TRUE(host.lines.empty());
  EXPECT_EQ(dirty(), 0);
}

TEST_F(PreviewDriverTest, ThePreviewReadsNoWeightMapValues) {
  addThreeQuads();
  host.setWeightMapNames({"Moss"});
  for (int i = 0; i < static_cast<int>(host.scenePoints.size()); ++i) {
    host.setSceneWeight("Moss", i, 1.0f);
  }
  startAndCapture();
  ASSERT_EQ(setInt(kIdDensityMap, 1), LWXPRC_DRAW);

  draw();

  EXPECT_FALSE(host.lines.empty());
  EXPECT_EQ(host.pointVSetCalls, 0);
  EXPECT_TRUE(host.traceOf("polyInfo").empty());
  EXPECT_EQ(host.callsOnEndedEdit, 0);
}

// Each draw places anew: the lines of the last draw's count only.
TEST_F(PreviewDriverTest, EachDrawReplacesThePreviewList) {
  addThreeQuads();
  startAndCapture();
  ASSERT_EQ(setInt(kIdPreviewGrasses, 5), LWXPRC_DRAW);
  draw();
  const std::vector<RecordedLine> first = host.lines;
  host.clearRecordings();
  ASSERT_EQ(setInt(kIdPreviewGrasses, 2), LWXPRC_DRAW);

  draw();

  GrassSettings settings = makeDefaultSettings();
  settings.previewGrassCount = 2;
  EXPECT_TRUE(
      sameLines(host.lines, corePreview(host, unitQuadStore({{0, 0}, {1, 0}, {0, 1}}), settings)));
  EXPECT_FALSE(host.lines.empty());
  EXPECT_LT(host.lines.size(), first.size());
}
