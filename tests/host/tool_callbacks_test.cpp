/*
 * Drives the grass tool's callbacks through the fixture's host and checks what each changes in the
 * settings record and the module state. Most tests begin with startIdleTool, which activates the
 * tool and serves a build request, so three polygons are captured and no request is pending. From
 * there a test sends an event, polls, draws or ends the tool, then compares the whole record or
 * single fields.
 */
#include "host/tool_callbacks.h"

#include <cstring>
#include <functional>
#include <vector>

#include "grass_tool_fixture.h"

namespace {

// memcmp covers padding as well as fields, so the expected side should start as a copy of the live
// record and be edited, not filled field by field.
bool sameBytes(const GrassSettings &a, const GrassSettings &b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// A MeshEditOp that polls test from inside the build, as a host's redraw
// might while the build runs.
struct TestPollDuringBuild {
  // polyCount stands in a table of plain function pointers and can capture nothing, so what it
  // needs is static. The test must set realOp and instance and clear answers before it builds.
  static inline MeshEditOp *realOp = nullptr;
  static inline void *instance = nullptr;
  static inline std::vector<int> answers;
  // Polls with and without an instance, since a running build must be reported either way, then
  // passes the call on so the build still gets the true count.
  static int polyCount(EDStateRef state, int layers, int mode) {
    answers.push_back(toolTest(instance));
    answers.push_back(toolTest(nullptr));
    return realOp->polyCount(state, layers, mode);
  }
};

}  // namespace

class ToolCallbacksTest : public GrassToolTest {
 public:
  // An active, idle tool after its capture pass, with settings the user changed.
  void startIdleTool() {
    addThreeQuads();
    ASSERT_EQ(activate(), AFUNC_OK);
    serveBuildRequest();
    // Both asserts guard the starting point: a request or capture left pending here would blur
    // what a later event changes.
    ASSERT_EQ(record().testCode, 0);
    ASSERT_EQ(state().captureNeeded, false);
    record().grassCount = 5;
    record().previewGrassCount = 3;
    record().randomSeed = 0;
    record().densityMapIndex = 1;
    record().makeRequested = 1;
    record().bgPolyCount = 4;
    record().noBgPolys = 1;
    std::strcpy(record().uvMapName, "blades");
  }
};

TEST_F(ToolCallbacksTest, TestAnswersTheRequestAndRejectsWhileABuildRuns) {
  EXPECT_EQ(toolTest(nullptr), LWT_TEST_NOTHING);
  ASSERT_EQ(activate(), AFUNC_OK);
  for (int32_t code : {LWT_TEST_NOTHING, LWT_TEST_UPDATE, LWT_TEST_REJECT}) {
    record().testCode = code;
    EXPECT_EQ(test(), code);
  }

  addThreeQuads();
  // A copy of the host's table with one entry swapped, so the build does its real work and the
  // host's own table stays as it was.
  MeshEditOp probe = *host.editOp();
  probe.polyCount = TestPollDuringBuild::polyCount;
  TestPollDuringBuild::realOp = host.editOp();
  TestPollDuringBuild::instance = local.instance;
  TestPollDuringBuild::answers.clear();
  // With no request pending, a reject seen during the build can come only from the build itself,
  // and the last check shows that it ends with it.
  record().testCode = LWT_TEST_NOTHING;
  ASSERT_EQ(local.build(local.instance, &probe), nullptr);

  // An empty list would let the loop below pass without checking an answer.
  ASSERT_FALSE(TestPollDuringBuild::answers.empty());
  for (int answer : TestPollDuringBuild::answers) EXPECT_EQ(answer, LWT_TEST_REJECT);
  EXPECT_EQ(test(), LWT_TEST_NOTHING);
}

TEST_F(ToolCallbacksTest, EventsChangeTheToolStateByTheirCode) {
  struct Case {
    int code;
    std::function<void(GrassSettings &)> expect;
    bool captureNeeded;
  };
  // Each expect function applies the event's changes to a copy of the record. Reset copies the
  // defaults first and then sets its three request fields, as the copy would overwrite them. Codes
  // other than drop, reset and activate change nothing and ask for no capture.
  const Case cases[] = {
      {LWT_EVENT_DROP,
       [](GrassSettings &r) {
         r.active = 0;
         r.testCode = LWT_TEST_REJECT;
       },
       1},
      {LWT_EVENT_RESET,
       [](GrassSettings &r) {
         r = moduleState().defaultSettings;
         r.testCode = LWT_TEST_UPDATE;
         r.active = 1;
         r.redrawNeeded = 1;
       },
       1},
      {LWT_EVENT_ACTIVATE,
       [](GrassSettings &r) {
         r.testCode = LWT_TEST_UPDATE;
         r.active = 1;
         r.redrawNeeded = 1;
       },
       1},
      {3, [](GrassSettings &) {}, 0},
      {4, [](GrassSettings &) {}, 0},
      {-1, [](GrassSettings &) {}, 0},
      {1000, [](GrassSettings &) {}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    // Without a fresh state and an empty scene, each case would inherit the last one's settings
    // and add three more quads to its polygons.
    resetModuleState();
    host.scenePolygons.clear();
    host.scenePoints.clear();
    startIdleTool();
    GrassSettings expected = record();
    c.expect(expected);

    event(c.code);

    EXPECT_TRUE(sameBytes(record(), expected));
    EXPECT_EQ(state().captureNeeded, c.captureNeeded);
  }
}

TEST_F(ToolCallbacksTest, DirtyAsksForARedrawUntilADrawCompletes) {
  startIdleTool();
  EXPECT_EQ(dirty(), 0);
  event(LWT_EVENT_ACTIVATE);
  EXPECT_EQ(dirty(), LWT_DIRTY_WIREFRAME | LWT_DIRTY_HELPTEXT);
  // Asked twice because the answer must not use up the request; only a completed draw does.
  EXPECT_EQ(dirty(), LWT_DIRTY_WIREFRAME | LWT_DIRTY_HELPTEXT);

  // The event asks for a fresh capture, so the store still holds the polygons
  // but an inactive tool stops the draw at its gate.
  record().active = 0;
  draw();
  EXPECT_EQ(dirty(), LWT_DIRTY_WIREFRAME | LWT_DIRTY_HELPTEXT);

  record().active = 1;
  draw();
  EXPECT_EQ(dirty(), 0);
}

TEST_F(ToolCallbacksTest, EndThenStartGivesAnIdleActiveTool) {
  startIdleTool();
  record().testCode = LWT_TEST_UPDATE;
  end();
  EXPECT_EQ(record().active, 0);
  EXPECT_EQ(record().testCode, LWT_TEST_NOTHING);
  EXPECT_EQ(test(), LWT_TEST_NOTHING);
  // Ending the tool drops the request but keeps the captured polygons.
  EXPECT_EQ(state().capture.count, 3);

  EXPECT_EQ(tool.start(local.instance, nullptr), 1);
  EXPECT_EQ(record().active, 1);
  EXPECT_EQ(test(), LWT_TEST_NOTHING);
  EXPECT_EQ(tool.start(local.instance, nullptr), 1);
  EXPECT_EQ(record().active, 1);
}

TEST_F(ToolCallbacksTest, TheToolHasNoHandlesAndOneHelpText) {
  startIdleTool();
  const GrassSettings before = record();
  LWDVector position = {1, 2, 3};
  EXPECT_EQ(tool.count(local.instance, nullptr), 0);
  EXPECT_EQ(tool.handle(local.instance, nullptr, 0, position), 0);
  EXPECT_EQ(tool.adjust(local.instance, nullptr, 2, nullptr), 0);
  EXPECT_STREQ(tool.help(local.instance, nullptr), "Swardsmith2");
  EXPECT_TRUE(sameBytes(record(), before));
}

TEST_F(ToolCallbacksTest, DoneReleasesWhatTheToolMadeAndKeepsTheRecord) {
  startIdleTool();
  // A drawn preview and a real build fill both lists first, otherwise finding them empty after
  // done would prove nothing.
  record().previewGrassCount = 4;
  draw();
  ASSERT_FALSE(state().previewList.empty());
  pressMakeGrass();
  serveBuildRequest();
  ASSERT_FALSE(state().bladeList.empty());
  const GrassSettings before = record();
  const HostGlobals services = state().hostGlobals;

  done();

  EXPECT_EQ(state().densityMaps, nullptr);
  EXPECT_EQ(state().densityMapNames, nullptr);
  EXPECT_TRUE(state().previewList.empty());
  EXPECT_EQ(state().capture.polygons, nullptr);
  EXPECT_EQ(state().capture.count, 0);
  EXPECT_TRUE(state().bladeList.empty());
  EXPECT_TRUE(sameBytes(record(), before));
  EXPECT_EQ(state().hostGlobals.monitorFuncs, services.monitorFuncs);
  EXPECT_EQ(state().hostGlobals.messageFuncs, services.messageFuncs);
  EXPECT_EQ(state().hostGlobals.panelFuncs, services.panelFuncs);
  EXPECT_EQ(state().firstActivationDone, true);

  // A new activation finds no captured polygons: nothing is drawn until a
  // build has captured again.
  ASSERT_EQ(activate(), AFUNC_OK);
  record().redrawNeeded = 1;
  host.clearRecordings();
  draw();
  EXPECT_TRUE(host.lines.empty());
  EXPECT_EQ(record().redrawNeeded, 1);
  serveBuildRequest();
  draw();
  EXPECT_FALSE(host.lines.empty());
  EXPECT_EQ(record().redrawNeeded, 0);
}
