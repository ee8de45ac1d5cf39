// Common start of the panel, preset and picture tests: a fresh module
// started as a host starts it, against a recording host offering the fake
// panel, shelf and image services, with the host's tool record filled. The
// binding's callbacks are seen as the host sees them: the panel it makes,
// the shelf client and presets, the pictures, the messages, and the values
// the panel's data callbacks report.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <variant>
#include <vector>

#include "host/activation.h"
#include "host/module_state.h"
#include "host/panel_callbacks.h"
#include "settings/grass_settings.h"
#include "support/preset_items.h"
#include "support/recording_host.h"
#include "support/ui_fakes.h"
#include "ui/preset_shelf.h"
#include "ui/tool_panel.h"

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fresh module for every case: the binding's state lives from load to unload.
    resetModuleState();
    fakes.install(host);
    ASSERT_EQ(activate(), AFUNC_OK);
    fakes.trace.clear();
  }

  int activate() {
    return activateGrassTool(LWMESHEDITTOOL_VERSION, RecordingHost::globalFunc(), &local, nullptr);
  }
  // A later start of the tool, after the host ended and released it.
  void restart() {
    local.end(local.instance, 1);
    tool.done(local.instance);
    ASSERT_EQ(activate(), AFUNC_OK);
    fakes.trace.clear();
  }

  void *instance() const { return local.instance; }
  int test() { return local.test(local.instance); }
  int dirty() { return tool.dirty(local.instance); }
  LWXPanelID makePanel() { return tool.panel(local.instance); }
  LWShelfCltID shelfClient() const { return fakes.subscriptions.back().client; }

  // ---- The panel's view of the tool record, through its data callbacks.
  int32_t intValue(uint32_t cid) const {
    return *static_cast<const int32_t *>(panelDataGet(local.instance, cid));
  }
  double doubleValue(uint32_t cid) const {
    return *static_cast<const double *>(panelDataGet(local.instance, cid));
  }
  int setInt(uint32_t cid, int32_t value) { return panelDataSet(local.instance, cid, &value); }
  // Every value the panel shows, gathered into a record of plain values.
  GrassSettings valuesShown() const {
    GrassSettings shown = makeDefaultSettings();
    for (uint32_t cid = kIdAbout; cid <= kIdDependencePower; ++cid) {
      const SettingField field = fieldForControl(shown, cid);
      if (field.intField) *field.intField = intValue(cid);
      if (field.doubleField) *field.doubleField = doubleValue(cid);
    }
    return shown;
  }
  int setDouble(uint32_t cid, double value) { return panelDataSet(local.instance, cid, &value); }

  // ---- A preset applied as the shelf applies it: the stored items of
  // `settings` (as the module saves them), loaded through the subscription.
  void applySettings(const GrassSettings &settings) {
    FakeStateStore store;
    const LWSaveState writer = store.writer();
    GrassSettings copy = settings;
    savePreset(&copy, &writer, "test preset", nullptr);
    applyStore(store);
  }
  void applyStore(FakeStateStore &store) {
    ASSERT_FALSE(fakes.subscriptions.empty());
    const RecordedSubscription &client = fakes.subscriptions.back();
    ASSERT_EQ(client.loadOk(client.userData), 1);
    const LWLoadState reader = store.reader();
    client.load(client.userData, &reader, "test preset", nullptr);
  }
  // The panel a preset load refreshes: the tool's current panel, or null.
  LWXPanelID panelRefreshedByALoad() {
    const int before = fakes.viewRefreshes;
    fakes.lastRefreshed = nullptr;
    applySettings(makeDefaultSettings());
    return fakes.viewRefreshes > before ? fakes.lastRefreshed : nullptr;
  }

  RecordingHost host;
  UiFakes fakes;
  LWToolFuncs tool{};
  LWMeshEditTool local{nullptr, &tool, nullptr, nullptr, nullptr};
};
