// The tool's panel in the window, drawn from the panel layout: the buttons,
// the thumbnail and the loose controls on top, the tabs below. Values are
// read through the tool's get callback every frame; every edit is queued for
// the tool's data-set.
#pragma once

#include "gui/gui_state.h"

struct WindowArea {
  float x = 0, y = 0, width = 0, height = 0;
};

void drawPanelWindow(GuiState &state, const WindowArea &area);
