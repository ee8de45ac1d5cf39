/*
 * Links the host's panel and preset shelf to the module state. subscribePresetShelf comes first:
 * it stores the service tables that the later callbacks read, and callbacks that depend on a table
 * check it for null before use. The shelf client is shared state: the subscription opens it, the
 * preset buttons work through it, and destroying the panel ends it, after which those buttons do
 * nothing until the next subscription. Settings changes travel through the one tool record, which
 * the shelf also receives as its user data.
 */
#include "host/panel_callbacks.h"

#include "host/module_state.h"
#include "ui/panel_preview.h"
#include "ui/preset_image.h"
#include "ui/preset_shelf.h"
#include "ui/tool_panel.h"

namespace {

// Every shelf client of this host subscribes with these flags.
constexpr int kShelfClientFlags = 4;

template <typename Table>
const Table *lookUp(GlobalFunc *global, const char *name) {
  // The cast is unchecked, so Table must be the type that belongs to the service name.
  return static_cast<const Table *>(global(name, GFUSE_TRANSIENT));
}

// The shelf and a live subscription to it, or null.
const LWShelfFuncs *subscribedShelf(const ModuleState &m) {
  return m.shelfClient ? m.hostGlobals.shelfFuncs : nullptr;
}

void endSubscription(ModuleState &m) {
  if (m.shelfClient && m.hostGlobals.shelfFuncs)
    m.hostGlobals.shelfFuncs->unsubscribe(m.shelfClient);
  // Clearing the client makes a second call do nothing, which matters because both a new start and
  // the panel's destruction end the subscription.
  m.shelfClient = nullptr;
}

// The preset picture of the tool record, or null without the image service.
LWPixmapID presetPicture(ModuleState &m) {
  const LWImageUtil *imageUtil = m.hostGlobals.imageUtil;
  if (!imageUtil) return nullptr;
  return renderPresetImage(*imageUtil, m.toolRecord, m.randomSource, kPresetPictureSize,
                           kPresetPictureSize);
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
    // The shelf hands this record address back to loadPreset and savePreset, so the module state
    // must stay in place while the subscription lives.
    m.shelfClient =
        g.shelfFuncs->subscribe("MasterHandler", "Swardsmith", &m.toolRecord, kShelfClientFlags,
                                presetLoadAllowed, loadPreset, savePreset);
  }
  // The shelf and image services are optional: without them the tool still starts, only without
  // presets or their pictures.
  return g.panelFuncs && g.messageFuncs ? 1 : 0;
}

LWXPanelID createToolPanel(void *) {
  ModuleState &m = moduleState();
  const LWXPanelFuncs *panelFuncs = m.hostGlobals.panelFuncs;
  if (!panelFuncs) return nullptr;
  const PanelHandlers handlers{onAbout,     onMakeGrass,           onPresets,
                               onAddPreset, drawPanelBladePreview, onPanelDestroyed};
  // The name list is lent, not given away; the module state owns it until toolDone releases it.
  m.toolPanel = makeToolPanel(*panelFuncs, handlers, m.densityMapNames.get());
  return m.toolPanel;
}

void onAbout(LWXPanelID, uint32_t) {
  const LWMessageFuncs *messages = moduleState().hostGlobals.messageFuncs;
  if (messages && messages->info) messages->info(kAboutCredit, kAboutHomePage);
}

void onMakeGrass(LWXPanelID, uint32_t) { requestMake(moduleState().toolRecord); }

void onPresets(LWXPanelID, uint32_t) {
  const ModuleState &m = moduleState();
  const LWShelfFuncs *shelf = subscribedShelf(m);
  if (!shelf) return;
  const LWShelfCltID client = m.shelfClient;
  if (shelf->isOpen(client)) {
    shelf->close(client);
  } else {
    shelf->open(client);
  }
}

void onAddPreset(LWXPanelID, uint32_t) {
  ModuleState &m = moduleState();
  const LWShelfFuncs *shelf = subscribedShelf(m);
  if (!shelf) return;
  const LWShelfCltID client = m.shelfClient;
  // The window opens before the picture is tried, so a press shows the shelf even when no preset
  // gets added.
  if (!shelf->isOpen(client)) shelf->open(client);
  const LWPixmapID picture = presetPicture(m);
  if (!picture) return;
  shelf->addPreset(client, picture, nullptr);
  // A picture exists only if presetPicture found imageUtil, so the table needs no second check
  // here.
  m.hostGlobals.imageUtil->destroy(picture);
}

void drawPanelBladePreview(LWXPanelID, uint32_t, LWXPDrAreaID area, int width, int height) {
  ModuleState &m = moduleState();
  const LWXPanelFuncs *panelFuncs = m.hostGlobals.panelFuncs;
  // drawf is a pointer to a table of its own and is dereferenced below, hence the separate check.
  if (!panelFuncs || !panelFuncs->drawf) return;
  drawBladeThumbnail(*panelFuncs->drawf, area, width, height, m.toolRecord, m.randomSource);
}

void onPanelDestroyed(void *) {
  ModuleState &m = moduleState();
  endSubscription(m);
  // A load after this must not refresh a panel the host has already freed.
  m.toolPanel = nullptr;
}

int presetLoadAllowed(void *) { return 1; }

void loadPreset(void *userData, const LWLoadState *state, const char *, void *) {
  if (!userData) return;
  auto &record = *static_cast<GrassSettings *>(userData);
  if (state) readPresetItems(record, *state);
  // Loading asks for no build by itself: toolTest reports this code at the next poll, in place of
  // any update still pending.
  record.testCode = LWT_TEST_NOTHING;
  record.active = 1;
  const ModuleState &m = moduleState();
  if (m.toolPanel && m.hostGlobals.panelFuncs) m.hostGlobals.panelFuncs->viewRefresh(m.toolPanel);
}

void savePreset(void *userData, const LWSaveState *state, const char *, void *) {
  if (!userData || !state) return;
  writePresetItems(*static_cast<GrassSettings *>(userData), *state);
}
