// Common start of the panel, preset and picture tests: a fresh module, a
// recording host offering the fake panel, shelf and image services, the tool
// record at its defaults and active, and the services looked up.
#pragma once

#include <gtest/gtest.h>

#include "host/module_state.h"
#include "host/panel_callbacks.h"
#include "support/recording_host.h"
#include "support/ui_fakes.h"
#include "ui/preset_shelf.h"

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetModuleState();
    fakes.install(host);
    record() = moduleState().defaultSettings;
    record().active = 1;
    ASSERT_EQ(subscribePresetShelf(RecordingHost::globalFunc()), 1);
    fakes.trace.clear();
  }

  static GrassSettings &record() { return moduleState().toolRecord; }

  RecordingHost host;
  UiFakes fakes;
};
