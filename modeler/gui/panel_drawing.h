// A drawn panel control (the tool's thumbnail) as pixels: the lines its draw
// callback drew, each one pixel wide in a shade of the panel's palette, with
// no anti-aliasing and clipped at the area's edges.
#pragma once

#include "services/panel_model.h"
#include "view/raster.h"

namespace panel_palette {
// The shades the palette indices stand for. The tool paints its background
// with 0 and its figure with 2 and 3; the others are there for any tool.
inline constexpr RasterColour kShades[] = {
    {24, 30, 40},     // 0: drawing background
    {90, 96, 108},    // 1
    {96, 178, 214},   // 2: secondary lines
    {248, 236, 170},  // 3: main lines
    {230, 110, 90},   // 4
};
inline constexpr int kShadeCount = sizeof kShades / sizeof kShades[0];
// Before the tool has drawn anything the area shows this.
inline constexpr RasterColour kUnpainted{52, 52, 56};
}  // namespace panel_palette

// An index outside the palette draws in its last shade.
RasterColour paletteShade(int paletteIndex);

RasterImage renderPanelDrawing(const PanelDrawing &drawing);
