// "Random seed" 0 asks for a new layout. The module then lets its random
// source run on from wherever it stands, and it seeds that source from the
// clock's whole second when it is loaded: two runs started in one second
// would grow the same "new" layout, and nothing could make it again. A run
// whose settings hold 0 (from a flag, a preset or the defaults) therefore
// draws a fresh seed of its own and sets it through the panel, so every run
// is new and its summary can name the layout.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "services/panel_model.h"

// The seed set in place of 0, or none when the settings already hold a
// seed (or the panel has no "Random seed"). A seed is never 0.
std::optional<int32_t> replaceNewLayoutSeed(PanelModel &panel);

// The summary's words for a layout the run chose: which seed, and the flag
// that grows it again.
std::string chosenSeedText(int32_t seed);
