// The panel's thumbnail: the blade sketch drawn with the panel's own line
// operation in three entries of the host's palette, without anti-aliasing.
#pragma once

#include <cstdint>

#include "distribution/random_source.h"
#include "settings/grass_settings.h"
#include "swardsmith/host_services.h"

inline constexpr int kPreviewBackgroundPalette = 0;
inline constexpr int kPreviewOuterLinePalette = 2;  // low and high blades, profile cross lines
inline constexpr int kPreviewMainLinePalette = 3;   // middle blade, profile edges

// Paints the thumbnail area and draws the sketch of the settings on it, the
// blades without their random crook, taking draws from `random`. Draws nothing
// while the tool is inactive (settings.active 0: the area keeps what the host
// shows), or when the sketch's scratch placement cannot be made.
void drawBladeThumbnail(const LWXPDrawFuncs &drawFuncs, LWXPDrAreaID area, int width, int height,
                        const GrassSettings &settings, RandomSource &random);
