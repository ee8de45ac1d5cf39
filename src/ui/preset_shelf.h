// The tool as a client of the host's preset shelf: the service look-ups the
// panel and the presets need, the subscription, the "Presets" and
// "Add preset" buttons, and the preset data of 20 items (no header, no count)
// written and read through the host's state I/O.
#pragma once

#include <cstdint>

#include "swardsmith/host_services.h"

// Looks up "LWXPanel", "Info Messages 2", "LWShelfFuncs" and "Image Utility"
// into moduleState().hostGlobals and, when the shelf exists, subscribes to it
// anew (ending a subscription an earlier start left open). Returns 1 when the
// panel and message services were found, else 0.
int subscribePresetShelf(GlobalFunc *global);

// "Presets": opens the shelf window, or closes it when it is open.
void onPresets(LWXPanelID panel, uint32_t cid);

// "Add preset": opens the shelf window if needed and adds the current settings
// as a preset with a 128 x 128 picture; adds nothing when no picture can be made.
void onAddPreset(LWXPanelID panel, uint32_t cid);

// Shelf callbacks. userData is the tool record.
int presetLoadAllowed(void *userData);
// Reads the 20 items into the record as they stand (no entry rules); an item
// that cannot be read, or a float that is not finite, keeps the record's
// value. Then testCode 0, active 1, and the panel re-reads its values.
void loadPreset(void *userData, const LWLoadState *state, const char *presetName, void *reserved);
// Writes the 20 items, doubles narrowed to float.
void savePreset(void *userData, const LWSaveState *state, const char *presetName, void *reserved);

// The panel's destroy notification: ends the shelf subscription and forgets
// the panel.
void onPanelDestroyed(void *panelData);
