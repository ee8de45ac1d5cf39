// Drives the tool as a host would: activation through the server's function,
// then the callbacks of the filled LWMeshEditTool record, against a recording
// host that supplies the polygons and records what the module adds and draws.
#pragma once

#include <gtest/gtest.h>

#include "host/activation.h"
#include "host/module_state.h"
#include "host/panel_callbacks.h"
#include "support/recording_host.h"
#include "ui/tool_panel.h"

class GrassToolTest : public ::testing::Test {
 public:
  void SetUp() override {
    resetModuleState();
    // The panel service must exist for the tool to start; these tests never
    // ask for the panel, so an empty table serves.
    host.offerService(LWXPANEL_SERVICE, &panelFuncs);
  }

  int activate(int version = LWMESHEDITTOOL_VERSION) {
    return activateGrassTool(version, RecordingHost::globalFunc(), &local, nullptr);
  }

  // ---- The host's calls.
  int test() { return local.test(local.instance); }
  const char *build() { return local.build(local.instance, host.editOp()); }
  void draw() { tool.draw(local.instance, host.wireAccess()); }
  int dirty() { return tool.dirty(local.instance); }
  void event(int code) { tool.event(local.instance, code); }
  void end() { local.end(local.instance, 1); }
  void done() { tool.done(local.instance); }

  void pressMakeGrass() { onMakeGrass(nullptr, 0x801c); }
  int editGrassCount(int32_t count) { return panelDataSet(local.instance, 0x8002, &count); }

  // Polls test as the host does and builds while it asks for an update.
  void serveBuildRequest() {
    ASSERT_EQ(test(), LWT_TEST_UPDATE);
    ASSERT_EQ(build(), nullptr);
  }

  GrassSettings &record() { return moduleState().toolRecord; }
  ModuleState &state() { return moduleState(); }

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
  LWXPanelFuncs panelFuncs{};
  LWToolFuncs tool{};
  LWMeshEditTool local{nullptr, &tool, nullptr, nullptr, nullptr};
};
