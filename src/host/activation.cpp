#include "host/activation.h"

#include "host/build_driver.h"
#include "host/module_state.h"
#include "host/panel_callbacks.h"
#include "host/preview_driver.h"
#include "host/tool_callbacks.h"

namespace {

// The record keeps what the user last set from one activation to the next;
// only the first activation after load starts it from the defaults.
void prepareToolRecord(ModuleState &m) {
  if (!m.firstActivationDone) {
    m.firstActivationDone = true;
    m.toolRecord = m.defaultSettings;
  }
  m.toolRecord.active = 1;
}

// The monitor is kept for the builds; the object service serves only the
// density map choices, collected now and not refreshed until the next activation.
bool acquireRequiredServices(ModuleState &m, GlobalFunc *global) {
  if (!global) return false;
  m.hostGlobals.monitorFuncs =
      static_cast<const LWMonitorFuncs *>(global(LWMONITOR_SERVICE, GFUSE_TRANSIENT));
  const auto *objects =
      static_cast<const LWObjectFuncs *>(global(LWOBJECTFUNCS_SERVICE, GFUSE_TRANSIENT));
  if (!m.hostGlobals.monitorFuncs || !objects) return false;
  DensityMapChoices choices = createDensityMapList(*objects);
  m.densityMaps = std::move(choices.list);
  m.densityMapNames = std::move(choices.names);
  return true;
}

// down, move and up stay as the host gave them: the tool takes no mouse input.
void fillToolRecord(LWMeshEditTool &local, GrassSettings &record) {
  local.instance = &record;
  LWToolFuncs &tool = *local.tool;
  tool.done = toolDone;
  tool.draw = drawGrassPreview;
  tool.help = toolHelp;
  tool.dirty = toolDirty;
  tool.count = toolCount;
  tool.handle = toolHandle;
  tool.start = toolStart;
  tool.adjust = toolHandle;
  tool.event = toolEvent;
  tool.panel = createToolPanel;
  local.test = toolTest;
  local.build = buildGrass;
  local.end = toolEnd;
}

int activate(int version, GlobalFunc *global, LWMeshEditTool *local) {
  if (version != LWMESHEDITTOOL_VERSION || !local || !local->tool) return AFUNC_BADVERSION;
  ModuleState &m = moduleState();
  prepareToolRecord(m);
  if (!acquireRequiredServices(m, global)) return AFUNC_BADGLOBAL;
  m.toolRecord.testCode = LWT_TEST_UPDATE;
  m.captureNeeded = true;
  if (!subscribePresetShelf(global)) return AFUNC_BADGLOBAL;
  fillToolRecord(*local, m.toolRecord);
  return AFUNC_OK;
}

}  // namespace

int activateGrassTool(int version, GlobalFunc *global, void *local, void *) {
  // Running out of memory is the one way activation can fail unannounced;
  // the host learns it as a start that cannot be served.
  try {
    return activate(version, global, static_cast<LWMeshEditTool *>(local));
  } catch (...) {
    return AFUNC_BADGLOBAL;
  }
}
