// Drives the tool as a host would: activation through the server's function,
// then the callbacks of the filled LWMeshEditTool record, against a recording
// host that supplies the polygons and records what the module adds and draws.
// The tests see the tool only as the host does: its answers to test and
// dirty, the values its panel data callbacks report and accept, presets
// applied from the shelf, and the mesh edits, lines, monitor steps and
// messages the recording host keeps.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "blade/blade_model.h"
#include "blade/wireframe.h"
#include "distribution/placement.h"
#include "distribution/random_source.h"
#include "geometry/source_polygons.h"
#include "host/activation.h"
#include "settings/grass_settings.h"
#include "host/module_state.h"
#include "host/panel_callbacks.h"
#include "support/preset_items.h"
#include "support/recording_host.h"
#include "support/ui_fakes.h"
#include "ui/tool_panel.h"

// A capture as plain values: unit quads in the plane y = 0, corner (x, 0, z)
// each, facing +y, with the ids of scene polygons 0, 1, ... in order.
struct QuadCorner {
  double x, z;
};
inline CaptureStore unitQuadStore(const std::vector<QuadCorner> &quads) {
  CaptureStore store;
  if (quads.empty()) return store;
  const int32_t count = static_cast<int32_t>(quads.size());
  if (allocateSourcePolygons(store, count)) return store;
  store.count = count;
  for (int32_t i = 0; i < count; ++i) {
    const QuadCorner &q = quads[static_cast<size_t>(i)];
    SourcePolygon &polygon = store.at(i);
    polygon.vertexCount = 4;
    polygon.vertices = std::make_unique<Vector3D[]>(4);
    polygon.vertices[0] = {q.x, 0, q.z};
    polygon.vertices[1] = {q.x, 0, q.z + 1};
    polygon.vertices[2] = {q.x + 1, 0, q.z + 1};
    polygon.vertices[3] = {q.x + 1, 0, q.z};
    polygon.normal = {0, 1, 0};
    polygon.polygonId = scenePolygonId(i);
  }
  store.totalArea = sumSourceAreas(store);
  return store;
}

// The viewport preview the core draws for a capture and a tool record (with a
// non-zero seed): the record's preview count placed with one spacing pass.
inline std::vector<RecordedLine> corePreview(RecordingHost &host, const CaptureStore &store,
                                             const GrassSettings &record) {
  GrassSettings preview = record;
  preview.grassCount = record.previewGrassCount;
  preview.iterations = 1;
  RandomSource random(1);
  Placement placement = placeBlades(store, preview, random, nullptr, Progress{});
  const std::vector<RecordedLine> kept = host.lines;
  host.lines.clear();
  for (BladeSpot *spot = placement.blades.head(); spot; spot = spot->next) {
    buildBladeSkeleton(preview, *spot, random);
    drawBladeWireframe(preview, host.wireAccess(), *spot, placement.meanPolygonArea, random);
  }
  std::vector<RecordedLine> lines = host.lines;
  host.lines = kept;
  return lines;
}

inline bool sameLines(const std::vector<RecordedLine> &a, const std::vector<RecordedLine> &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::memcmp(a[i].from, b[i].from, sizeof a[i].from) != 0) return false;
    if (std::memcmp(a[i].to, b[i].to, sizeof a[i].to) != 0) return false;
  }
  return true;
}

// What a host can see of the tool between its calls.
struct ToolView {
  std::map<uint32_t, int32_t> ints;     // every integer value the panel reports
  std::map<uint32_t, double> doubles;   // every number value the panel reports
  int test = 0;
  int dirty = 0;
  bool operator==(const ToolView &) const = default;
};

class GrassToolTest : public ::testing::Test {
 public:
  void SetUp() override {
    // A fresh module for every case: the binding's state lives from load to unload.
    resetModuleState();
    fakes.install(host);
  }

  int activate(int version = LWMESHEDITTOOL_VERSION) {
    return activateGrassTool(version, RecordingHost::globalFunc(), &local, nullptr);
  }

  // ---- The host's calls.
  int test() { return local.test(local.instance); }
  // The edit operation is valid only for the length of the call.
  const char *build() {
    host.editOpen = true;
    const char *problem = local.build(local.instance, host.editOp());
    host.editOpen = false;
    return problem;
  }
  void draw() { tool.draw(local.instance, host.wireAccess()); }
  int dirty() { return tool.dirty(local.instance); }
  void event(int code) { tool.event(local.instance, code); }
  void end() { local.end(local.instance, 1); }
  void done() { tool.done(local.instance); }

  void pressMakeGrass() { onMakeGrass(nullptr, kIdMakeGrass); }
  int editGrassCount(int32_t count) { return setInt(kIdGrasses, count); }

  // Polls test as the host does and builds while it asks for an update.
  void serveBuildRequest() {
    ASSERT_EQ(test(), LWT_TEST_UPDATE);
    ASSERT_EQ(build(), nullptr);
  }

  // One build call; whether it was a capture pass, the one call that asks
  // for the count of the selected foreground polygons.
  bool buildCaptures() {
    const size_t before = host.traceOf("polyCount 1 1").size();
    EXPECT_EQ(build(), nullptr);
    return host.traceOf("polyCount 1 1").size() > before;
  }

  // The capture the module holds, seen through its preview: the lines drawn
  // are the core's preview of `quads`, point for point.
  void expectCaptureOf(const std::vector<QuadCorner> &quads,
                       const GrassSettings &settings = makeDefaultSettings()) {
    const std::vector<RecordedLine> kept = host.lines;
    host.lines.clear();
    draw();
    const std::vector<RecordedLine> drawn = host.lines;
    host.lines = kept;
    const CaptureStore expected = unitQuadStore(quads);
    const std::vector<RecordedLine> wanted = corePreview(host, expected, settings);
    ASSERT_FALSE(drawn.empty());
    EXPECT_TRUE(sameLines(drawn, wanted)) << drawn.size() << " lines, " << wanted.size()
                                          << " expected";
  }
  // No "Make grass" waits: an edit's build call adds nothing.
  void expectNoMakePending() {
    host.clearRecordings();
    ASSERT_EQ(setInt(kIdIterations, intValue(kIdIterations)), LWXPRC_DRAW);
    serveBuildRequest();
    EXPECT_TRUE(host.addedPoints.empty());
    EXPECT_TRUE(host.trace.empty());
  }
  void expectNoCapture() {
    host.lines.clear();
    draw();
    EXPECT_TRUE(host.lines.empty());
  }

  // ---- The panel's view of the tool record, through its data callbacks.
  int32_t intValue(uint32_t cid) const {
    return *static_cast<const int32_t *>(panelDataGet(local.instance, cid));
  }
  double doubleValue(uint32_t cid) const {
    return *static_cast<const double *>(panelDataGet(local.instance, cid));
  }
  int setInt(uint32_t cid, int32_t value) { return panelDataSet(local.instance, cid, &value); }
  int setDouble(uint32_t cid, double value) { return panelDataSet(local.instance, cid, &value); }

  // The "Density map" choices of a panel the host has the tool make.
  std::vector<std::string> densityChoices() {
    fakes.hints.clear();
    EXPECT_NE(tool.panel(local.instance), nullptr);
    for (const RecordedHint &hint : fakes.hints) {
      if (hint.role != XPH_STRLIST || hint.values.size() < 2 ||
          hint.values[0] != LWXPanelHint{kIdDensityMap}) {
        continue;
      }
      std::vector<std::string> names;
      for (auto entry = reinterpret_cast<const char *const *>(hint.values[1]); *entry; ++entry) {
        names.emplace_back(*entry);
      }
      return names;
    }
    return {};
  }

  // What the host sees of the tool after its activation: every panel value,
  // test and dirty.
  ToolView view() {
    ToolView v = panelViewOf(local.instance);
    v.test = test();
    v.dirty = dirty();
    return v;
  }
  // The panel values the data callback reports for a tool record.
  static ToolView panelViewOf(void *instance) {
    ToolView v;
    for (uint32_t cid : {kIdGrasses, kIdSegments, kIdSizeByArea, kIdClosed, kIdIterations,
                         kIdRandomSeed, kIdShapeType, kIdPreviewGrasses, kIdDensityMap, kIdActive,
                         kIdBgPolyCount, kIdNoBgPolys}) {
      v.ints[cid] = *static_cast<const int32_t *>(panelDataGet(instance, cid));
    }
    for (uint32_t cid : {kIdLength, kIdWidth, kIdSizeVariation, kIdShape, kIdCrook, kIdGrowPower,
                         kIdBend, kIdBendVariation, kIdCurling, kIdCurlingVariation,
                         kIdPolygonAngleLimit, kIdDistributionPower, kIdDependencePower}) {
      v.doubles[cid] = *static_cast<const double *>(panelDataGet(instance, cid));
    }
    return v;
  }
  // A first activation's view: the defaults, active, asking for a build.
  static ToolView firstActivationView() {
    GrassSettings expected = makeDefaultSettings();
    expected.active = 1;
    ToolView v = panelViewOf(&expected);
    v.test = LWT_TEST_UPDATE;
    return v;
  }

  // ---- A preset applied from the shelf: the defaults with `changes` over
  // them, stored as read (no panel entry rules), so values no panel allows.
  void loadPresetWith(const std::vector<preset::ItemSetting> &changes) {
    FakeStateStore store = presetStore(preset::itemsWith(changes));
    ASSERT_FALSE(fakes.subscriptions.empty());
    const RecordedSubscription &client = fakes.subscriptions.back();
    ASSERT_EQ(client.loadOk(client.userData), 1);
    const LWLoadState reader = store.reader();
    client.load(client.userData, &reader, "test preset", nullptr);
  }

  // ---- The mesh as the host holds it.
  // Every blade carries one tip point with the texture value (0.5, 1).
  int bladesMade() const {
    int tips = 0;
    for (const RecordedMapValue &value : host.mapValues) {
      tips += value.type == LWVMAP_TXUV && value.polygon == -1 && value.values.size() == 2 &&
              value.values[0] == 0.5f && value.values[1] == 1.0f;
    }
    return tips;
  }
  // The count the make pass reported as left out of the mesh, 0 without a report.
  int bladesLeftOut() const {
    for (const std::string &message : host.messages) {
      if (message.rfind("info: ", 0) == 0 && message.find(" left out of the mesh.") !=
                                                 std::string::npos) {
        return std::stoi(message.substr(6));
      }
    }
    return 0;
  }

  // ---- The scene.
  // A selected unit quad in the plane y = 0 with its corner at (x, 0, z).
  int addQuad(double x, double z, int flags = EDDF_SELECT, int layer = OPLYR_FG) {
    const int a = host.addScenePoint(x, 0, z, layer);
    const int b = host.addScenePoint(x, 0, z + 1, layer);
    const int c = host.addScenePoint(x + 1, 0, z + 1, layer);
    const int d = host.addScenePoint(x + 1, 0, z, layer);
    return host.addScenePolygon({a, b, c, d}, LWPOLTYPE_FACE, flags, layer);
  }
  int addCurve(double x, double z, int flags = EDDF_SELECT) {
    const int a = host.addScenePoint(x, 0, z);
    const int b = host.addScenePoint(x + 1, 0.5, z);
    const int c = host.addScenePoint(x + 2, 0, z);
    return host.addScenePolygon({a, b, c}, LWPOLTYPE_CURV, flags);
  }
  void addThreeQuads() {
    addQuad(0, 0);
    addQuad(1, 0);
    addQuad(0, 1);
  }

  RecordingHost host;
  UiFakes fakes;
  LWToolFuncs tool{};
  LWMeshEditTool local{nullptr, &tool, nullptr, nullptr, nullptr};
};
