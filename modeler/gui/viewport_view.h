// The window's viewport: the scene and the tool's preview lines as the
// picture renderer draws them, from a perspective camera that orbits, pans
// and zooms with the mouse, or from the top, the front or the right.
#pragma once

#include "gui/gui_state.h"
#include "gui/panel_view.h"

void drawViewportWindow(GuiState &state, const WindowArea &area);
