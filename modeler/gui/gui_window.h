// The window itself: GLFW and OpenGL under Dear ImGui, the frame with its
// menu, panel, viewport, shelf, dialogs and status line, and the loop that
// polls the tool between frames.
#pragma once

#include "gui/gui_state.h"

// Opens the window on the state's session (the tool already started), runs
// until the window is closed or the script quits, and returns the exit
// status. Prints why and returns 1 when no window can be opened.
int runWindow(GuiState &state);
