#include "host/tool_callbacks.h"

#include <cstring>
#include <functional>
#include <vector>

#include "grass_tool_fixture.h"

namespace {

constexpr int kRedraw = LWT_DIRTY_WIREFRAME | LWT_DIRTY_HELPTEXT;

// A MeshEditOp that polls test from inside the build, as a host's redraw
// might while the build runs.
struct TestPollDuringBuild {
  static inline MeshEditOp *realOp = nullptr;
  static inline void *instance = nullptr;
  static inline std::vector<int> answers;
  static int polyCount(EDStateRef state, int layers, int mode) {
    answers.push_back(toolTest(instance));
    answers.push_back(toolTest(nullptr));
    return realOp->polyCount(state, layers, mode);
  }
};

}  // namespace

class ToolCallbacksTest : public GrassToolTest {
 public:
  // An active, idle tool after its capture pass over three quads (and four
  // background ones), with settings the user changed and no redraw pending.
  void startIdleTool() {
    addThreeQuads();
    for (int i = 0; i < 4; ++i) addQuad(5.0 * i, 9, 0, OPLYR_BG);
    ASSERT_EQ(activate(), AFUNC_OK);
    serveBuildRequest();
    ASSERT_EQ(setInt(kIdGrasses, 5), LWXPRC_DRAW);
    ASSERT_EQ(setInt(kIdPreviewGrasses, 3), LWXPRC_DRAW);
    ASSERT_EQ(setInt(kIdRandomSeed, 7), LWXPRC_DRAW);
    ASSERT_EQ(setInt(kIdDensityMap, 1), LWXPRC_DRAW);
    serveBuildRequest();
    draw();
    ASSERT_EQ(test(), LWT_TEST_NOTHING);
    ASSERT_EQ(dirty(), 0);
    ASSERT_EQ(intValue(kIdBgPolyCount), 4);
    host.clearRecordings();
  }

  GrassSettings idleSettings() const {
    GrassSettings s = makeDefaultSettings();
    s.grassCount = 5;
    s.previewGrassCount = 3;
    s.randomSeed = 7;
    s.densityMapIndex = 1;
    return s;
  }
};

TEST_F(ToolCallbacksTest, TestAnswersTheRequestAndRejectsWhileABuildRuns) {
  EXPECT_EQ(toolTest(nullptr), LWT_TEST_NOTHING);
  addThreeQuads();
  ASSERT_EQ(activate(), AFUNC_OK);
  EXPECT_EQ(test(), LWT_TEST_UPDATE);

  MeshEditOp probe = *host.editOp();
  probe.polyCount = TestPollDuringBuild::polyCount;
  TestPollDuringBuild::realOp = host.editOp();
  TestPollDuringBuild::instance = local.instance;
  TestPollDuringBuild::answers.clear();
  ASSERT_EQ(local.build(local.instance, &probe), nullptr);

  ASSERT_FALSE(TestPollDuringBuild::answers.empty());
  for (int answer : TestPollDuringBuild::answers) EXPECT_EQ(answer, LWT_TEST_REJECT);
  EXPECT_EQ(test(), LWT_TEST_NOTHING);
  EXPECT_EQ(editGrassCount(9), LWXPRC_DRAW);
  EXPECT_EQ(test(), LWT_TEST_UPDATE);
  event(LWT_EVENT_DROP);
  EXPECT_EQ(test(), LWT_TEST_REJECT);
}

TEST_F(ToolCallbacksTest, EventsChangeTheToolStateByTheirCode) {
  struct Case {
    int code;
    std::function<void(ToolView &)> expect;
    bool captureNeeded;
  };
  const Case cases[] = {
      {LWT_EVENT_DROP,
       [](ToolView &v) {
         v.ints[kIdActive] = 0;
         v.test = LWT_TEST_REJECT;
       },
       1},
      {LWT_EVENT_RESET,
       [](ToolView &v) {
         v = firstActivationView();
         v.dirty = kRedraw;
       },
       1},
      {LWT_EVENT_ACTIVATE,
       [](ToolView &v) {
         v.test = LWT_TEST_UPDATE;
         v.ints[kIdActive] = 1;
         v.dirty = kRedraw;
       },
       1},
      {3, [](ToolView &) {}, 0},
      {4, [](ToolView &) {}, 0},
      {-1, [](ToolView &) {}, 0},
      {1000, [](ToolView &) {}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    resetModuleState();
    host.scenePolygons.clear();
    host.scenePoints.clear();
    startIdleTool();
    pressMakeGrass();
    ToolView expected = view();
    c.expect(expected);

    event(c.code);

    EXPECT_EQ(view(), expected);
    EXPECT_EQ(buildCaptures(), c.captureNeeded);
    // The "Make grass" waiting is served by the next build after an edit,
    // unless the reset brought back the defaults' state.
    if (c.captureNeeded) {
      ASSERT_EQ(setInt(kIdIterations, intValue(kIdIterations)), LWXPRC_DRAW);
      EXPECT_EQ(build(), nullptr);
    }
    EXPECT_EQ(bladesMade() > 0, c.code != LWT_EVENT_RESET);
  }
}

TEST_F(ToolCallbacksTest, DirtyAsksForARedrawUntilADrawCompletes) {
  startIdleTool();
  EXPECT_EQ(dirty(), 0);
  event(LWT_EVENT_ACTIVATE);
  EXPECT_EQ(dirty(), kRedraw);
  EXPECT_EQ(dirty(), kRedraw);

  // The event asks for a fresh capture, so the store still holds the polygons
  // but an inactive tool stops the draw at its gate.
  end();
  draw();
  EXPECT_TRUE(host.lines.empty());
  EXPECT_EQ(dirty(), kRedraw);

  EXPECT_EQ(tool.start(local.instance, nullptr), 1);
  draw();
  EXPECT_FALSE(host.lines.empty());
  EXPECT_EQ(dirty(), 0);
}

TEST_F(ToolCallbacksTest, EndThenStartGivesAnIdleActiveTool) {
  startIdleTool();
  EXPECT_EQ(editGrassCount(5), LWXPRC_DRAW);
  ASSERT_EQ(test(), LWT_TEST_UPDATE);
  end();
  EXPECT_EQ(intValue(kIdActive), 0);
  EXPECT_EQ(test(), LWT_TEST_NOTHING);

  EXPECT_EQ(tool.start(local.instance, nullptr), 1);
  EXPECT_EQ(intValue(kIdActive), 1);
  EXPECT_EQ(test(), LWT_TEST_NOTHING);
  EXPECT_EQ(tool.start(local.instance, nullptr), 1);
  EXPECT_EQ(intValue(kIdActive), 1);
  // The polygons of the capture pass are still there to grow on.
  expectCaptureOf({{0, 0}, {1, 0}, {0, 1}}, idleSettings());
}

TEST_F(ToolCallbacksTest, TheToolHasNoHandlesAndOneHelpText) {
  startIdleTool();
  const ToolView before = view();
  LWDVector position = {1, 2, 3};
  EXPECT_EQ(tool.count(local.instance, nullptr), 0);
  EXPECT_EQ(tool.handle(local.instance, nullptr, 0, position), 0);
  EXPECT_EQ(tool.adjust(local.instance, nullptr, 2, nullptr), 0);
  EXPECT_STREQ(tool.help(local.instance, nullptr), "Swardsmith2");
  EXPECT_EQ(view(), before);
  EXPECT_TRUE(host.trace.empty());
}

TEST_F(ToolCallbacksTest, DoneReleasesWhatTheToolMadeAndKeepsTheRecord) {
  startIdleTool();
  ASSERT_EQ(setInt(kIdPreviewGrasses, 4), LWXPRC_DRAW);
  draw();
  ASSERT_FALSE(host.lines.empty());
  pressMakeGrass();
  serveBuildRequest();
  ASSERT_EQ(bladesMade(), 5);
  const ToolView before = view();

  done();

  // The next activation serves the record as the user left it, active and
  // asking for a build, and finds no captured polygons: nothing is drawn
  // until a build has captured again.
  ASSERT_EQ(activate(), AFUNC_OK);
  ToolView expected = before;
  expected.test = LWT_TEST_UPDATE;
  EXPECT_EQ(view(), expected);
  EXPECT_EQ(editGrassCount(5), LWXPRC_DRAW);
  host.clearRecordings();
  draw();
  EXPECT_TRUE(host.lines.empty());
  EXPECT_EQ(dirty(), kRedraw);
  ASSERT_EQ(test(), LWT_TEST_UPDATE);
  EXPECT_TRUE(buildCaptures());
  draw();
  EXPECT_FALSE(host.lines.empty());
  EXPECT_EQ(dirty(), 0);
}
