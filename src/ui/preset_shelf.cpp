#include "ui/preset_shelf.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "host/module_state.h"
#include "ui/preset_image.h"

namespace {

constexpr int kShelfClientFlags = 4;
constexpr int kPresetPictureSize = 128;

template <typename Table>
const Table *lookUp(GlobalFunc *global, const char *name) {
  return static_cast<const Table *>(global(name, GFUSE_TRANSIENT));
}

// A double beyond the float range is stored as the nearest float, where a
// plain conversion would be undefined.
float narrowToFloat(double value) {
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(value);
}

// Each item of a preset: an int32 field or a double field stored as a float.
// The reader and writer visit the same list, so the two can never disagree
// on the order.
template <typename Visitor>
void visitPresetItems(GrassSettings &s, Visitor &&item) {
  item(s.grassCount);
  item(s.segmentCount);
  item(s.bladeLength);
  item(s.bladeWidth);
  item(s.sizeVariation);
  item(s.sizeByArea);
  item(s.closed);
  item(s.bladeShape);
  item(s.crook);
  item(s.growPower);
  item(s.bend);
  item(s.bendVariation);
  item(s.curling);
  item(s.curlingVariation);
  item(s.polygonAngleLimit);
  item(s.distributionPower);
  item(s.iterations);
  item(s.randomSeed);
  item(s.shapeType);
  item(s.dependencePower);
}

// Reads one item; the field keeps its value when the data end, when the
// reader is missing, or when a float is not finite (no later use of the
// settings is prepared for one).
struct PresetReader {
  const LWLoadState *state;

  void operator()(int32_t &field) const {
    int32_t value = field;
    if (state->readI4 && state->readI4(state->readData, &value, 1) == 1) field = value;
  }
  void operator()(double &field) const {
    float value = 0.0f;
    if (state->readFP && state->readFP(state->readData, &value, 1) == 1 && std::isfinite(value)) {
      field = value;
    }
  }
};

struct PresetWriter {
  const LWSaveState *state;

  void operator()(int32_t &field) const {
    if (state->writeI4) state->writeI4(state->writeData, &field, 1);
  }
  void operator()(double &field) const {
    const float value = narrowToFloat(field);
    if (state->writeFP) state->writeFP(state->writeData, &value, 1);
  }
};

// The shelf and a live subscription to it, or null.
const LWShelfFuncs *subscribedShelf() {
  const ModuleState &m = moduleState();
  return m.shelfClient ? m.hostGlobals.shelfFuncs : nullptr;
}

void endSubscription(ModuleState &m) {
  if (m.shelfClient && m.hostGlobals.shelfFuncs)
    m.hostGlobals.shelfFuncs->unsubscribe(m.shelfClient);
  m.shelfClient = nullptr;
}

}  // namespace

int subscribePresetShelf(GlobalFunc *global) {
  ModuleState &m = moduleState();
  if (!global) return 0;
  // An earlier start whose panel was never destroyed left its client open;
  // it is ended before the old shelf table is replaced, so it cannot linger.
  endSubscription(m);
  HostGlobals &g = m.hostGlobals;
  g.panelFuncs = lookUp<LWXPanelFuncs>(global, LWXPANEL_SERVICE);
  g.messageFuncs = lookUp<LWMessageFuncs>(global, LWMESSAGEFUNCS_SERVICE);
  g.shelfFuncs = lookUp<LWShelfFuncs>(global, LWSHELFFUNCS_SERVICE);
  g.imageUtil = lookUp<LWImageUtil>(global, LWIMAGEUTIL_SERVICE);
  if (g.shelfFuncs) {
    m.shelfClient =
        g.shelfFuncs->subscribe("MasterHandler", "Swardsmith", &m.toolRecord, kShelfClientFlags,
                                presetLoadAllowed, loadPreset, savePreset);
  }
  return g.panelFuncs && g.messageFuncs ? 1 : 0;
}

void onPresets(LWXPanelID, uint32_t) {
  const LWShelfFuncs *shelf = subscribedShelf();
  if (!shelf) return;
  const LWShelfCltID client = moduleState().shelfClient;
  if (shelf->isOpen(client)) {
    shelf->close(client);
  } else {
    shelf->open(client);
  }
}

void onAddPreset(LWXPanelID, uint32_t) {
  const LWShelfFuncs *shelf = subscribedShelf();
  if (!shelf) return;
  const LWShelfCltID client = moduleState().shelfClient;
  if (!shelf->isOpen(client)) shelf->open(client);
  const LWPixmapID picture = renderPresetImage(kPresetPictureSize, kPresetPictureSize);
  if (!picture) return;
  shelf->addPreset(client, picture, nullptr);
  moduleState().hostGlobals.imageUtil->destroy(picture);
}

int presetLoadAllowed(void *) { return 1; }

void loadPreset(void *userData, const LWLoadState *state, const char *, void *) {
  if (!userData) return;
  auto &record = *static_cast<GrassSettings *>(userData);
  if (state) visitPresetItems(record, PresetReader{state});
  record.testCode = LWT_TEST_NOTHING;
  record.active = 1;
  const ModuleState &m = moduleState();
  if (m.toolPanel && m.hostGlobals.panelFuncs) m.hostGlobals.panelFuncs->viewRefresh(m.toolPanel);
}

void savePreset(void *userData, const LWSaveState *state, const char *, void *) {
  if (!userData || !state) return;
  visitPresetItems(*static_cast<GrassSettings *>(userData), PresetWriter{state});
}

void onPanelDestroyed(void *) {
  ModuleState &m = moduleState();
  endSubscription(m);
  // A load after this must not refresh a panel the host has already freed.
  m.toolPanel = nullptr;
}
