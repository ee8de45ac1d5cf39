// The panel's thumbnail: the blade sketch drawn with the panel's own line
// operation in three entries of the host's palette, without anti-aliasing.
#pragma once

#include <cstdint>

#include "swardsmith/host_services.h"

inline constexpr int kPreviewBackgroundPalette = 0;
inline constexpr int kPreviewOuterLinePalette = 2;  // low and high blades, profile cross lines
inline constexpr int kPreviewMainLinePalette = 3;   // middle blade, profile edges

// The thumbnail's draw callback; the panel and control id are not read. Draws
// nothing while the tool is inactive (the area keeps what the host shows), or
// when the sketch's scratch placement cannot be made. Blades are drawn without
// their random crook.
void drawPanelBladePreview(LWXPanelID panel, uint32_t cid, LWXPDrAreaID area, int width,
                           int height);
