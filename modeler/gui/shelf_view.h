// The preset shelf window: shown while the tool keeps the shelf open
// ("Presets" opens and closes it), one picture per preset, the read-only
// factory presets first and the user's own below; a click applies that
// preset to the tool through the shelf's load callbacks.
#pragma once

#include "gui/gui_state.h"

void drawShelfWindow(GuiState &state);
