// Everything the module keeps from load to unload, in one place, so that the
// host binding reads as the lifecycle it is and tests can start every case
// from a fresh state (resetModuleState).
#pragma once

#include <cstdint>
#include <memory>

#include "distribution/blade_list.h"
#include "distribution/random_source.h"
#include "geometry/source_polygons.h"
#include "host/density_map_list.h"
#include "swardsmith/host_services.h"
#include "settings/grass_settings.h"

// The host's service tables, kept from activation on; null when not offered.
struct HostGlobals {
  const LWMonitorFuncs *monitorFuncs = nullptr;
  const LWXPanelFuncs *panelFuncs = nullptr;
  const LWMessageFuncs *messageFuncs = nullptr;
  const LWShelfFuncs *shelfFuncs = nullptr;
  const LWImageUtil *imageUtil = nullptr;
};

struct ModuleState {
  // The tool record: the instance handed to the host at every activation.
  GrassSettings toolRecord{};
  const GrassSettings defaultSettings = makeDefaultSettings();
  bool firstActivationDone = false;
  bool captureNeeded = true;  // the next build is a capture pass
  bool buildRunning = false;
  RandomSource randomSource;  // seeded from the clock at load
  HostGlobals hostGlobals;

  // From activation to done.
  std::unique_ptr<DensityMapList> densityMaps;
  std::unique_ptr<const char *[]> densityMapNames;

  CaptureStore capture;  // the captured foreground polygons

  BladeList bladeList;    // placed by the make pass
  BladeList previewList;  // placed by the viewport preview
  // Blades of the last make pass that had no sound shape and were left out
  // of the mesh; the stand-in host reports them.
  int32_t skippedBladeCount = 0;

  LWXPanelID toolPanel = nullptr;     // the last panel made
  LWShelfCltID shelfClient = nullptr;  // the preset shelf subscription
};

ModuleState &moduleState();
// Back to the state of a freshly loaded module (the clock seeds the random source).
void resetModuleState();
