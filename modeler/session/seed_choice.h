// "Random seed" 0 asks for a new layout. The module then lets its random
// source run on from wherever it stands, and it seeds that source from the
// clock's whole second when it is loaded: two runs started in one second
// would grow the same "new" layout, and nothing could make it again. A build
// whose settings hold 0 (from a flag, a preset, the defaults or the window's
// panel) therefore draws a fresh seed of its own and sets it through the
// panel, so every build is new and its summary can name the layout. The
// command line and the window both grow this way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "services/panel_model.h"

inline constexpr char kRandomSeedName[] = "Random seed";

// The seed set in place of 0, or none when the settings already hold a
// seed (or the panel has no "Random seed"). A seed is never 0.
std::optional<int32_t> replaceNewLayoutSeed(PanelModel &panel);

// Sets "Random seed" back to 0, so the next build is a new layout again
// (the window keeps the artist's 0 after each "Make grass").
void restoreNewLayoutSeed(PanelModel &panel);

// The summary's words for a layout the build chose: which seed, and how to
// grow it again, with the seed named as the face names it ("--random-seed",
// "\"Random seed\"").
std::string chosenSeedText(int32_t seed, const std::string &seedName);
