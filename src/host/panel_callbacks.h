// The callbacks of the tool's panel and of the preset shelf: what the host
// calls when the panel is made, a button is pressed, the thumbnail is drawn,
// the panel goes away, and a preset is loaded or saved. Each reads the module
// state and hands the panel, preset and picture code what it needs.
#pragma once

#include <cstdint>

#include "swardsmith/host_services.h"

// Looks up "LWXPanel", "Info Messages 2", "LWShelfFuncs" and "Image Utility"
// into the host globals and, when the shelf exists, subscribes to it anew
// (ending a subscription an earlier start left open). Returns 1 when the
// panel and message services were found, else 0.
int subscribePresetShelf(GlobalFunc *global);

// The tool's panel callback. Makes a new panel and keeps it as the tool
// panel; null when the host cannot make one (the tool then runs without a
// panel). The instance is not read: the host hands the tool record to the
// data operations itself.
LWXPanelID createToolPanel(void *instance);

// "About": a two-line information message, when the message service exists.
void onAbout(LWXPanelID panel, uint32_t cid);
// "Make grass": the next build call makes the grass.
void onMakeGrass(LWXPanelID panel, uint32_t cid);
// "Presets": opens the shelf window, or closes it when it is open.
void onPresets(LWXPanelID panel, uint32_t cid);
// "Add preset": opens the shelf window if needed and adds the current settings
// as a preset with its picture; adds nothing when no picture can be made.
void onAddPreset(LWXPanelID panel, uint32_t cid);
// The thumbnail's draw callback; the panel and control id are not read.
void drawPanelBladePreview(LWXPanelID panel, uint32_t cid, LWXPDrAreaID area, int width,
                           int height);
// The panel's destroy notification: ends the shelf subscription and forgets
// the panel.
void onPanelDestroyed(void *panelData);

// Shelf callbacks. userData is the tool record.
int presetLoadAllowed(void *userData);
// Reads the preset into the record as it stands (no entry rules), then
// testCode 0, active 1, and the panel re-reads its values.
void loadPreset(void *userData, const LWLoadState *state, const char *presetName, void *reserved);
void savePreset(void *userData, const LWSaveState *state, const char *presetName, void *reserved);
