// How the window lays out a tool panel: read once from the panel model the
// tool built (controls, groups, tabs, dividers, pop-up entries, ranges,
// hidden controls), and the conversions between what a control shows and
// what the tool stores. Nothing here needs a window, so it is tested on the
// module's real panel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/panel_model.h"

enum class WidgetKind {
  button,
  thumbnail,  // a drawn control
  choice,     // a pop-up of entries
  integer,
  distance,  // model units
  percent,   // shown as percent, stored as the fraction
  angle,     // shown in degrees, stored in radians
  real,
  boolean,
  unknown,  // a control class this host does not know: shown as text only
};

struct LayoutControl {
  uint32_t id = 0;
  std::string label;
  WidgetKind kind = WidgetKind::unknown;
  bool dividerAfter = false;
  bool bounded = false;  // minimum and maximum bound what can be entered
  double minimum = 0;    // in the shown unit
  double maximum = 0;
  std::vector<std::string> choices;
};

struct LayoutTab {
  uint32_t groupId = 0;
  std::string label;
  std::vector<LayoutControl> controls;  // the group's members in display order
};

struct PanelLayout {
  std::string title;
  // Controls in no group, in the order of the control list.
  std::vector<LayoutControl> header;
  // One tab per group of the tab sets, in order.
  std::vector<LayoutTab> tabs;
  // Groups in no tab set, shown as sections after the tabs.
  std::vector<LayoutTab> sections;
};

// Hidden controls are left out.
PanelLayout buildPanelLayout(const PanelModel &model);

WidgetKind widgetKind(const PanelControl &control);
// The value a control shows for a stored value, and back.
double shownValue(WidgetKind kind, double stored);
double storedValue(WidgetKind kind, double shown);

// An edit made in the panel: the shown value is held to the control's bounds,
// converted to the stored unit and handed to the tool's data-set, exactly as
// typing into the panel. Returns the tool's answer (LWXPRC_DRAW asks for the
// panel to be redrawn), or LWXPRC_NONE when the control takes no such value.
int editInteger(PanelModel &model, const LayoutControl &control, int32_t value);
int editReal(PanelModel &model, const LayoutControl &control, double shown);

// The messages of the rules that disable the controls now, each once, in
// the order of the controls.
std::vector<std::string> disablingMessages(const PanelModel &model,
                                           const std::vector<LayoutControl> &controls);
