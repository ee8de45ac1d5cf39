// How the window lays out a tool panel: read once from the panel model the
// tool built (controls, groups, tabs, dividers, pop-up entries, ranges,
// hidden controls). What a control shows, its bounds and how an edit is
// stored come from the panel model, which the command line shares. Nothing
// here needs a window, so it is tested on the module's real panel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/panel_model.h"

struct LayoutControl {
  uint32_t id = 0;
  std::string label;
  ControlKind kind = ControlKind::unknown;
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

// An edit made in the window, in the unit the control shows, entered as the
// panel model enters every edit. Returns the tool's answer (LWXPRC_DRAW asks
// for the panel to be redrawn), or LWXPRC_NONE when nothing was stored.
int editInteger(PanelModel &model, const LayoutControl &control, int32_t value);
int editReal(PanelModel &model, const LayoutControl &control, double shown);

// The messages of the rules that disable the controls now, each once, in
// the order of the controls.
std::vector<std::string> disablingMessages(const PanelModel &model,
                                           const std::vector<LayoutControl> &controls);

// What hovering the control shows: the panel's help for it (the text the
// command line's flag help starts with), the range the window holds it to,
// and the rule that turns it off now. Empty when there is nothing to say.
std::string controlTooltip(const PanelModel &model, const LayoutControl &control);
