// The tool's panel: a view panel on the tool record. The host reads every
// value through panelDataGet and writes every edit through panelDataSet; the
// buttons, the thumbnail and the destroy notice call the binding's handlers.
#pragma once

#include <cstdint>

#include "settings/control_ids.h"
#include "settings/grass_settings.h"
#include "swardsmith/host_services.h"

inline constexpr const char *kAboutCredit = "Swardsmith2 grass tool by the Swardsmith developers";
inline constexpr const char *kAboutHomePage = "Home page: https://swardsmith.example.org";

// What the panel's buttons, its thumbnail and its destroy notice call.
struct PanelHandlers {
  LWXPanelBtnClickFunc *about = nullptr;
  LWXPanelBtnClickFunc *makeGrass = nullptr;
  LWXPanelBtnClickFunc *presets = nullptr;
  LWXPanelBtnClickFunc *addPreset = nullptr;
  LWXPanelDrawFunc *drawThumbnail = nullptr;
  LWXPanelDestroyNotifyFunc *destroyed = nullptr;
};

// Makes a new panel with its controls, hints and data description; the
// "Density map" pop-up lists densityMapNames ("none", the names, null), or
// only "none" when it is null. Null when the host cannot make one.
LWXPanelID makeToolPanel(const LWXPanelFuncs &panelFuncs, const PanelHandlers &handlers,
                         const char *const *densityMapNames);

// The address of the field of the tool record `instance` behind the control
// vid (an int32_t or a double), or null for a control without a value.
void *panelDataGet(void *instance, uint32_t vid);

// Stores the value at `value` (int32_t or double by the control's data type)
// with the field's entry rule, marks the record for a build call and a
// redraw, and returns LWXPRC_DRAW. Returns LWXPRC_NONE and changes nothing for
// a control without a field, for the three hidden state controls, and for a
// value that is not a finite number.
int panelDataSet(void *instance, uint32_t vid, void *value);

// "Make grass" on the tool record: the next build call makes the grass.
void requestMake(GrassSettings &record);
